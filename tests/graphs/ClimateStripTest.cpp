/*
 * Checks how the names of climate periods are taken from a text of records and drawn as a strip of
 * ticks and labels along a time axis. The first test calls the name parser directly; the others go
 * through a fixture that writes a climate file, points a session at it and draws onto a canvas
 * that records lines and texts. The expectations then read those records back, so no real window
 * is needed.
 */
#include "graphs/ClimateStrip.h"
#include "data/Session.h"
#include "RecordingCanvas.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ClimateRecordName, DropsTheFirstWordAndEveryBlank)
{
    // The first word goes only when a blank follows it: " Holocene" stays whole, while " Holocene
    // " leaves nothing. A tab is no blank here, so "1\tBoreal" counts as one word.
    const struct {
        const char* rest;
        const char* name;
    } cases[] = {
        {" 3 Early Holocene", "EarlyHolocene"},
        {" Holocene", "Holocene"},
        {"   5 Late  Glacial ", "LateGlacial"},
        {" Holocene ", ""},
        {" 1\tBoreal", "1\tBoreal"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClimateRecordName(c.rest), c.name) << '"' << c.rest << '"';
}

class ClimateStrip : public testing::Test {
protected:
    // The default scale spreads 10000 years over 955 pixels, which from x = 30 ends at 985 on the
    // canvas 1000 wide.
    RecordingCanvas draw(const std::string& content, int maxRows = 10000,
                         double HDist = 955.0 / 10000)
    {
        s.climateFile = folder.write("Climate.txt", content);
        s.oldestYear = maxRows;
        RecordingCanvas canvas(1000, 50);
        DrawClimateStrip(s, canvas, HDist);
        return canvas;
    }
    std::vector<std::pair<int, std::string>> names(const RecordingCanvas& c)
    {
        std::vector<std::pair<int, std::string>> found;
        for (const auto& t : c.texts) {
            EXPECT_EQ(t.y, 10);
            found.emplace_back(t.x, t.text);
        }
        return found;
    }
    TempFolder folder;
    Session s;
};

const char* kHeader = "BPYear P PE JanT JulT PlantC ManureC Period\n";

TEST_F(ClimateStrip, TicksWhereTheNameChanges)
{
    // A name is compared with the one just before it, not with all earlier ones: the second 9000
    // record adds no label, but the return to Early Holocene at 5000 does, at 30 + 5000 * 0.0955 =
    // 507.5, so 508.
    const auto canvas = draw(std::string(kHeader) + "10000 1 2 3 4 5 6 1 Early Holocene\n"
                                                    "9000 1 2 3 4 5 6 1 Early Holocene\n"
                                                    "7500 1 2 3 4 5 6 2 Mid Holocene\n"
                                                    "5000 1 2 3 4 5 6 1 Early Holocene\n"
                                                    "2500\t1 2 3 4 5 6 3 Late\n");
    // Year 7500 BP lies 2500 years right of oldestYear: round(268.75) = 269.
    const std::vector<std::pair<int, std::string>> expected = {
        {30, "EarlyHolocene"}, {269, "MidHolocene"}, {508, "EarlyHolocene"}, {746, "Late"}};
    EXPECT_EQ(names(canvas), expected);
    ASSERT_FALSE(canvas.lines.empty());
    EXPECT_EQ(canvas.lines[0].x1, 30); // the baseline
    EXPECT_EQ(canvas.lines[0].x2, 985);
    EXPECT_EQ(canvas.lines[0].y1, 0);
    EXPECT_EQ(canvas.lines[2].x1, 269); // the tick of the second name, from y 1 to 10
    EXPECT_EQ(canvas.lines[2].y1, 1);
    EXPECT_EQ(canvas.lines[2].y2, 10);
}

TEST_F(ClimateStrip, SilentEnds)
{
    // A bad record ends the reading without an error: what came before stays drawn, and C after it
    // is not. A line break between numbers is no fault.
    const struct {
        const char* name;
        std::string records;
        std::size_t namesDrawn;
    } cases[] = {
        {"header only", "", 0},
        {"a malformed number",
         "9000 1 2 3 4 5 6 1 A\n8000 1 2,5 3 4 5 6 1 B\n7000 1 2 3 4 5 6 1 C\n", 1},
        {"a record without a name",
         "9000 1 2 3 4 5 6 1 A\n8000 1 2 3 4 5 6\n7000 1 2 3 4 5 6 1 C\n", 1},
        {"numbers over two lines", "9000 1 2 3\n4 5 6 1 A\n8000 1 2 3 4 5 6 1 B\n", 2},
        {"the file ends inside a record", "9000 1 2 3 4 5 6 1 A\n8000 1 2", 1},
        {"a trailing empty line", "9000 1 2 3 4 5 6 1 A\n\n", 1},
        {"a first name that is empty", "9000 1 2 3 4 5 6 Holocene \n8000 1 2 3 4 5 6 1 B\n", 1},
    };
    for (const auto& c : cases) {
        const auto canvas = draw(kHeader + c.records);
        EXPECT_EQ(canvas.texts.size(), c.namesDrawn) << c.name;
        EXPECT_FALSE(canvas.lines.empty()) << c.name << ": the baseline is drawn";
    }
}

TEST_F(ClimateStrip, NothingWithoutTheFile)
{
    // GoogleTest builds a new fixture for each test, so this folder holds no Climate.txt from the
    // others.
    s.climateFile = (folder.path() / "Climate.txt").string();
    RecordingCanvas canvas(1000, 50);
    DrawClimateStrip(s, canvas, 1.0);
    EXPECT_TRUE(canvas.lines.empty());
    EXPECT_TRUE(canvas.texts.empty());
}

} // namespace
