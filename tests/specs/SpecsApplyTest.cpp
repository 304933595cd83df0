/*
 * Checks the texts of a settings form both ways: FillSpecsTexts turns a Session into padded
 * strings, and ApplyRange, ApplyDepth and ApplyYears read typed strings back into it. Each of the
 * three returns whether it accepted the text, and a refusal must leave the Session's values as
 * they were. Most tests start from the same filled Session, so the numbers expected after a
 * refusal are the ones set in loaded().
 */
#include "specs/SpecsApply.h"
#include "data/Session.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

namespace {

// Under a German locale the fields still show and read a decimal point.
TEST(SpecsTexts, DecimalPointUnderACommaLocale)
{
    // Holds the comma locale for the rest of the test, so it has to stand before the first text is
    // made.
    CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    Session s;
    s.run(1).low = 0.5;
    s.run(1).high = 2;
    const SpecsTexts t = FillSpecsTexts(s, 0);
    // Numbers are padded to 12 characters with 5 decimals.
    EXPECT_EQ(t.min[1], "     0.50000");
    EXPECT_EQ(t.max[1], "     2.00000");
    EXPECT_TRUE(ApplyRange(s, 1, "1.5", "2.75"));
    EXPECT_EQ(s.run(1).low, 1.5);
    EXPECT_EQ(s.run(1).high, 2.75);
    // The comma is refused even while the locale itself would write one.
    EXPECT_FALSE(ApplyRange(s, 1, "1,5", "2.75"));
}

// The common starting point: two graphs with files, one path with slashes and one with
// backslashes, and a depth window of 40 layers of 50, which shows as 2000.
Session loaded()
{
    Session s;
    s.run(1).path = "/runs/site1.asg";
    s.run(2).path = R"(C:\runs\site2.asg)";
    s.run(1).low = 0.5;
    s.run(1).high = 12.345678;
    s.run(2).low = -3;
    s.run(2).high = 4;
    s.depthWindowEnd = 40;
    s.layerThickness = 50;
    s.oldestYear = 2500;
    s.youngestYear = 0;
    return s;
}

TEST(SpecsTexts, RefilledFromTheSettings)
{
    const SpecsTexts one = FillSpecsTexts(loaded(), 0);
    // 12.345678 is rounded to 5 decimals for display, so applying the text unchanged would store
    // 12.34568.
    EXPECT_EQ(one.min[1], "     0.50000");
    EXPECT_EQ(one.max[1], "    12.34568");
    EXPECT_EQ(one.caption[1], " Other min-max data values (site1.asg) ");
    // Indexed by graph number from 2 to 5; the two empty entries just fill places 0 and 1.
    const char* notChosen[] = {
        "", "", " No second TDD ", " No third TDD ", " No fourth TDD ", " No fifth TDD "};
    for (int g = 2; g <= 5; ++g) {
        EXPECT_EQ(one.min[g], "-");
        EXPECT_EQ(one.max[g], "-");
        EXPECT_EQ(one.caption[g], notChosen[g]);
    }
    EXPECT_EQ(one.maxDepth, " 2000");
    EXPECT_EQ(one.startYear, " 2500");
    EXPECT_EQ(one.endYear, "    0");

    // With 1 in place of 0 the second graph shows its numbers and file, while the third stays
    // unchosen.
    const SpecsTexts two = FillSpecsTexts(loaded(), 1);
    EXPECT_EQ(two.min[2], "    -3.00000");
    EXPECT_EQ(two.caption[2], " Other min-max data values (C:\\runs\\site2.asg) ");
    EXPECT_EQ(two.caption[3], " No third TDD ");

    Session wide = loaded();
    wide.depthWindowEnd = 200;
    wide.oldestYear = 123456;
    // 200 layers of 50 make 10000, which just fills the width of 5; a longer year widens the text
    // and is not cut.
    EXPECT_EQ(FillSpecsTexts(wide, 0).maxDepth, "10000");
    EXPECT_EQ(FillSpecsTexts(wide, 0).startYear, "123456");
}

TEST(ApplyRange, AcceptsOnlyALowerBelowAnUpperNumber)
{
    const struct {
        const char* name;
        int graph;
        const char* low;
        const char* high;
        bool ok;
        double min, max;
    } cases[] = {
        {"plain", 1, "1", "2", true, 1, 2},
        {"equal bounds", 1, "5", "5", false, 0, 0},
        {"reversed", 1, "6", "5", false, 0, 0},
        {"empty", 1, "", "5", false, 0, 0},
        {"decimal comma", 1, "0,5", "5", false, 0, 0},
        {"blanks at either end", 1, " 1", "5 \t", true, 1, 5},
        {"the refilled texts as they stand, at 5 decimals", 1, "     0.50000", "    12.34568", true,
         0.5, 12.34568},
        {"a graph not chosen takes typed numbers", 4, "-1", "1", true, -1, 1},
        {"a graph not chosen, as refilled", 4, "-", "-", false, 0, 0},
    };
    for (const auto& c : cases) {
        Session s = loaded();
        // A copy taken before the call, to show that a refusal changes neither bound and that the
        // widening stays the same either way.
        Session before = s;
        EXPECT_EQ(ApplyRange(s, c.graph, c.low, c.high), c.ok) << c.name;
        EXPECT_EQ(s.run(c.graph).low, c.ok ? c.min : before.run(c.graph).low) << c.name;
        EXPECT_EQ(s.run(c.graph).high, c.ok ? c.max : before.run(c.graph).high) << c.name;
        EXPECT_EQ(s.run(c.graph).widening, before.run(c.graph).widening) << c.name;
    }
}

TEST(ApplyDepth, ColumnsRoundedHalfToEven)
{
    // Depth divided by the layer thickness: 75 / 50 = 1.5 and 125 / 50 = 2.5 both become 2, the
    // even neighbour, and 130 / 50 = 2.6 becomes 3. 20 / 50 = 0.4 rounds to no column and is
    // refused, as is a thickness of 0, which cannot divide.
    const struct {
        const char* depth;
        double colSize;
        bool ok;
        int cols;
    } cases[] = {
        {"10000", 50, true, 200}, {"75", 50, true, 2},     {"125", 50, true, 2},
        {"130", 50, true, 3},     {" 2000", 50, true, 40}, {"0", 50, false, 0},
        {"-50", 50, false, 0},    {"deep", 50, false, 0},  {"20", 50, false, 0}, // 0.4 column
        {"100", 0, false, 0}, // no file with a header loaded yet
    };
    for (const auto& c : cases) {
        Session s = loaded();
        s.layerThickness = c.colSize;
        EXPECT_EQ(ApplyDepth(s, c.depth), c.ok) << c.depth;
        EXPECT_EQ(s.depthWindowEnd, c.ok ? c.cols : 40) << c.depth;
    }
}

TEST(ApplyYears, StartOlderThanEnd)
{
    // Years count back in time, so the start must be the larger number; equal years are refused.
    // The end may be negative, and "1e3" is not taken as a whole number.
    const struct {
        const char* start;
        const char* end;
        bool ok;
    } cases[] = {
        {"10000", "0", true},     {"0", "10000", false},    {"500", "500", false},
        {" 2500", "    0", true}, {"99999999", "-5", true}, {"1e3", "0", false},
    };
    for (const auto& c : cases) {
        Session s = loaded();
        EXPECT_EQ(ApplyYears(s, c.start, c.end), c.ok) << c.start << "/" << c.end;
        if (c.ok) {
            // std::stoi skips leading blanks, so it also reads the padded " 2500".
            EXPECT_EQ(s.oldestYear, std::stoi(c.start));
            EXPECT_EQ(s.youngestYear, std::stoi(c.end));
        } else {
            EXPECT_EQ(s.oldestYear, 2500);
            EXPECT_EQ(s.youngestYear, 0);
        }
    }
}

} // namespace
