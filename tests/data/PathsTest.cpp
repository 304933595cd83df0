#include "data/Paths.h"

#include <gtest/gtest.h>

TEST(Paths, BareFileNameAndClimateFile)
{
    const struct {
        const char* path;
        const char* bare;
        const char* climate;
    } cases[] = {
        // Only "/" separates: "\" is a legal character of a Linux file name (a batch file's
        // "\" has been turned into "/" when it was read).
        {R"(C:\data\runs\site1.asg)", R"(C:\data\runs\site1.asg)", "/work/Climate.txt"},
        {"/data/runs/site1.asg", "site1.asg", "/data/runs/Climate.txt"},
        {"runs/a\\b.asg", "a\\b.asg", "runs/Climate.txt"},
        {"site1.asg", "site1.asg", "/work/Climate.txt"},
        {"", "", "/work/Climate.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BareFileName(c.path), c.bare) << c.path;
        EXPECT_EQ(ClimateFileOf(c.path, "/work"), c.climate) << c.path;
    }
    EXPECT_EQ(ClimateFileOf("a.asg", "/work/"), "/work/Climate.txt");
}

// The name a save dialog offers: the data file's, its suffix replaced, in its folder.
TEST(Paths, WithSuffix)
{
    const struct {
        const char* path;
        const char* offered;
    } cases[] = {
        {"/data/runs/site1.asg", "/data/runs/site1.nc"},
        {"site1.asg", "site1.nc"},
        {"/data/runs.v2/site1", "/data/runs.v2/site1.nc"}, // a dot of the folder is no suffix
        {"/data/run.a.asg", "/data/run.a.nc"},
        {"/data/.hidden", "/data/.hidden.nc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithSuffix(c.path, "nc"), c.offered) << c.path;
}

TEST(Paths, ShortenedPath)
{
    const std::string p80(80, 'x');
    EXPECT_EQ(ShortenedPath(p80), p80);
    std::string p120;
    for (int i = 0; i < 120; ++i)
        p120 += static_cast<char>('a' + i % 26);
    const std::string s = ShortenedPath(p120);
    EXPECT_EQ(s.size(), 80u);
    EXPECT_EQ(s, p120.substr(0, 3) + "..." + p120.substr(46));
}

TEST(Paths, ShortenedPathCountsCharacters)
{
    // 80 characters, each of two bytes: whole.
    std::string eighty;
    for (int i = 0; i < 80; ++i)
        eighty += "\xc3\xa9"; // é
    EXPECT_EQ(ShortenedPath(eighty), eighty);
    const std::string longer = "\xc3\xa9" + eighty;
    EXPECT_EQ(ShortenedPath(longer),
              longer.substr(0, 6) + "..." + longer.substr(longer.size() - 148));
}
