/*
 * Checks how a value is turned into a colour, by grey scale or by class legend, and how that
 * legend is read from the file beside data file 1. The colour tests fill a Session by hand and
 * compare ColourOfValue against tables of cases. The file tests write a legend into a temporary
 * folder, point run 1 at a data file next to it and let ReadLegendFile fill the Session. The error
 * tests also pin what the old legend looks like after a failed read.
 */
#include "colour/Legend.h"
#include "core/AppError.h"
#include "data/Session.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

constexpr Colour grey(int g)
{
    return Grey(g);
}

// Entries are numbered from 1, hence the increment before the store. Grayscale is turned off
// because otherwise ColourOfValue would not consult the classes.
Session withClasses(std::initializer_list<LegendClass> classes)
{
    Session s;
    s.grayscale = false;
    int i = 0;
    for (const LegendClass& c : classes)
        s.legend.at(++i) = c;
    s.legend.count = i;
    return s;
}

TEST(ColourOfValue, Grayscale)
{
    Session s;
    s.grayscale = true;
    // The level falls from 255 at min to 0 at max: 2.5 in 0..10 gives 255 * 7.5 / 10 = 191.25, so
    // 191. Only exactly -999 counts as missing; its close neighbours are scaled or clamped like
    // other values. In the last case the value equals max, yet it comes out white, since crossed
    // bounds take precedence over the upper clamp.
    const struct {
        double v, min, max;
        Colour expected;
    } cases[] = {
        {10, 0, 10, kBlack},
        {25, 0, 10, kBlack},
        {0, 0, 10, kWhite},
        {-3, 0, 10, kWhite},
        {5, 0, 10, 8421504},     // 127.5 rounds to the even 128
        {2.5, 0, 10, grey(191)}, // 191.25
        {-999, 0, 10, kMissingColour},
        {-999.0001, 0, 10, kWhite},
        {-998.9999, -1001, -997, grey(127)}, // a value like any other: g = 127.49
        {0, 0, 0, kWhite}, // equal bounds: drawn as the lower bound, no division by zero
        {7, 0, 0, kWhite},
        {3, 5, 2, kWhite}, // crossed bounds: every value ends up as the lower bound
        {-5.0025, -4.9975, -5.0025, kWhite},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColourOfValue(s, c.v, c.min, c.max), c.expected)
            << c.v << " in " << c.min << ".." << c.max;
}

TEST(ColourOfValue, ClassLegend)
{
    const LegendClass a{0, 10, 111, ""}, b{10, 20, 222, ""}, c{20, 30, 333, ""};
    // A class takes values above its low bound up to and including its high bound, so 10 belongs
    // to 0..10 and not to 10..20. Values that match nothing get class 1, even in a gap beside
    // class 2. A value above the high bound of the last class gets that last class, whatever
    // matched before: 50 lies in 10..100, but the last class ends at 5, so 333 wins.
    const struct {
        const char* name;
        Session s;
        double v;
        Colour expected;
    } cases[] = {
        {"upper bound belongs to the class", withClasses({a, b, c}), 10, 111},
        {"just above", withClasses({a, b, c}), 10.000001, 222},
        {"upper bound of class 2", withClasses({a, b, c}), 20, 222},
        {"upper bound of the last class", withClasses({a, b, c}), 30, 333},
        {"above the last class", withClasses({a, b, c}), 30.5, 333},
        {"lower bound of class 1", withClasses({a, b, c}), 0, 111},
        {"below class 1", withClasses({a, b, c}), -5, 111},
        {"missing", withClasses({a, b, c}), -999, kMissingColour},
        {"in a gap: class 1", withClasses({{0, 10, 111, ""}, {15, 20, 222, ""}}), 12, 111},
        {"overlap: the later class wins",
         withClasses({{0, 5, 111, ""}, {5, 15, 222, ""}, {10, 20, 333, ""}}), 12, 333},
        {"one class takes every value", withClasses({{0, 1, 444, ""}}), 1e6, 444},
        {"one class, below", withClasses({{0, 1, 444, ""}}), -1e6, 444},
        {"inside class 1 is never tested: still class 1",
         withClasses({{0, 100, 111, ""}, {20, 30, 222, ""}}), 10, 111},
        {"above the last high overrides an earlier match",
         withClasses({{0, 10, 111, ""}, {10, 100, 222, ""}, {0, 5, 333, ""}}), 50, 333},
    };
    // The bounds 0 and 1 have no influence here: 10 and 20 both lie above them and still get
    // different colours.
    for (const auto& t : cases)
        EXPECT_EQ(ColourOfValue(t.s, t.v, 0, 1), t.expected) << t.name;
}

TEST(LegendFileName, BesideDataFileOne)
{
    EXPECT_EQ(LegendFileName("/runs/site1.asg"), "/runs/site1.leg");
    EXPECT_EQ(LegendFileName(R"(C:\runs\site1.tdd)"), R"(C:\runs\site1.leg)");
    // With fewer than three characters the whole name is replaced, and no dot is added.
    EXPECT_EQ(LegendFileName("ab"), "leg");
    // Three characters, not bytes.
    EXPECT_EQ(LegendFileName("/runs/site1.td\xC3\xA9"), "/runs/site1.leg");
    // The ending is three characters but seven bytes (3 + 2 + 2); cutting three bytes would split
    // the name inside it.
    EXPECT_EQ(LegendFileName("/runs/\xC3\xA9t\xC3\xA9.\xE2\x82\xAC\xC3\xA9\xC3\xA9"),
              "/runs/\xC3\xA9t\xC3\xA9.leg");
}

// A colour is its low 24 bits: -1 is white, and high bits are dropped.
TEST(ColourOfValue, ColourIsItsLow24Bits)
{
    TempFolder folder;
    Session s;
    s.run(1).path = folder.write("run.asg", "");
    // 16777471 is 16777216 + 255, so its low 24 bits are 255; those of -16777216 are all zero,
    // which is black.
    folder.write("run.leg", "3\n1 0 1 -1 white\n2 1 2 16777471 red\n3 2 3 -16777216 black\n");
    ReadLegendFile(s);
    s.grayscale = false;
    EXPECT_EQ(ColourOfValue(s, 0.5, 0, 3), kWhite);
    EXPECT_EQ(ColourOfValue(s, 1.5, 0, 3), 255);
    EXPECT_EQ(ColourOfValue(s, 2.5, 0, 3), kBlack);
    // Stored after the read, so ColourOfValue has to drop the high bits itself.
    s.legend.at(1).colour = -1; // set by other code than the reader
    EXPECT_EQ(ColourOfValue(s, 0.5, 0, 3), kWhite);
}

class LegendFile : public testing::Test {
protected:
    // The data file stays empty because only its name matters, as the source of the legend's name.
    // An AppError from the reader passes through to the caller.
    Session read(const std::string& content)
    {
        Session s;
        s.run(1).path = folder.write("run.asg", "");
        folder.write("run.leg", content);
        // Seeds an entry beyond the classes of a short file, so that a test can see whether the
        // reader clears it.
        s.legend.at(5) = {1, 2, 3, "old"};
        ReadLegendFile(s);
        return s;
    }
    TempFolder folder;
};

TEST_F(LegendFile, ThreeClassExample)
{
    const Session s = read("3\n1 0 10.5 16777215  sand\n 2 10.5 20 8421504\n3 20 100 0  clay\n");
    EXPECT_EQ(s.legend.count, 3);
    EXPECT_EQ(s.legend.at(1).low, 0);
    EXPECT_EQ(s.legend.at(1).high, 10.5);
    EXPECT_EQ(s.legend.at(1).colour, kWhite);
    // The text begins right after the colour's last digit, so both blanks are kept.
    EXPECT_EQ(s.legend.at(1).text, "  sand");
    EXPECT_EQ(s.legend.at(2).colour, grey(128));
    EXPECT_EQ(s.legend.at(2).text, "");
    EXPECT_EQ(s.legend.at(3).text, "  clay");
    EXPECT_EQ(s.legend.at(5).text, "old"); // entries above legendCount keep what they held
}

TEST_F(LegendFile, FourteenClassesAreTheMost)
{
    std::string text = "14\n";
    for (int k = 1; k <= 14; ++k)
        text += std::to_string(k) + " " + std::to_string(k - 1) + " " + std::to_string(k) + " " +
                std::to_string(k * 1000) + " class " + std::to_string(k) + "\n";
    const Session s = read(text);
    EXPECT_EQ(s.legend.count, 14);
    EXPECT_EQ(s.legend.at(14).colour, 14000);
    EXPECT_EQ(s.legend.at(14).text, " class 14");
}

TEST_F(LegendFile, TrailingLinesAndLineEndsAreIgnored)
{
    // Words after the count are skipped, the carriage return does not end up in the text, and
    // reading stops after the announced two classes.
    const Session s = read("2 classes\r\n1 0 1 5 a\r\n2 1 2 6 b\r\nnot a class\r\n\r\n");
    EXPECT_EQ(s.legend.count, 2);
    EXPECT_EQ(s.legend.at(2).colour, 6);
    EXPECT_EQ(s.legend.at(2).text, " b");
}

TEST_F(LegendFile, Errors)
{
    // The count is stored before the class lines are parsed, so a bad class line leaves the
    // announced number behind: 3 in the first case. A count outside 1 to 14 is refused before
    // anything is stored.
    const struct {
        const char* name;
        std::string content;
        const char* message;
        int noLegendAfter; ///< -1: unchanged
    } cases[] = {
        {"fewer class lines than announced", "3\n1 0 1 5\n2 1 2 6\n", "Invalid input", 3},
        {"decimal comma", "1\n1 0 1,5 5\n", "Invalid input", 1},
        {"fraction in the colour", "1\n1 0 1 5.5\n", "Invalid input", 1},
        {"no classes", "0\n", "1 to 14", -1},
        {"fifteen classes", "15\n", "1 to 14", -1},
        {"negative count", "-2\n", "1 to 14", -1},
    };
    for (const auto& c : cases) {
        Session s;
        // No case announces 7, so finding it afterwards proves the count was not touched.
        s.legend.count = 7;
        s.legend.at(1) = {1, 2, 3, "old"};
        s.run(1).path = folder.write("bad.asg", "");
        const std::string path = folder.write("bad.leg", c.content);
        try {
            ReadLegendFile(s);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AppError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind("Invalid input \"" + path + "\"", 0), 0u) << c.name << ": " << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << c.name << ": " << msg;
        }
        EXPECT_EQ(s.legend.count, c.noLegendAfter < 0 ? 7 : c.noLegendAfter) << c.name;
        // Entry 1 is compared only when the count was refused; once class lines are being read it
        // may already be overwritten.
        if (c.noLegendAfter < 0) {
            EXPECT_EQ(s.legend.at(1).text, "old") << c.name;
        }
    }
}

TEST_F(LegendFile, MissingFileLeavesTheLegendAlone)
{
    Session s;
    s.legend.count = 2;
    // Neither file exists, and the error names the legend, not the data file.
    s.run(1).path = (folder.path() / "none.asg").string();
    try {
        ReadLegendFile(s);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "File not found \"" + (folder.path() / "none.leg").string() + "\"");
    }
    EXPECT_EQ(s.legend.count, 2);
}

} // namespace
