#include "graphs/ColourKey.h"
#include "data/Session.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

Session classLegend()
{
    Session s;
    s.grayscale = false;
    s.legend.count = 3;
    s.legend.at(1) = {0, 5, 0x0000FF, "  very low  "};
    s.legend.at(2) = {5, 10.5, -1, ""}; // no text; a colour of -1 is its low 24 bits: white
    s.legend.at(3) = {10.5, 99, 0x00FF00, std::string(120, 'x')}; // wider than the whole key
    return s;
}

TEST(ColourKey, ClassesWithTheirTextsAndBounds)
{
    const ColourKey key = MakeColourKey(classLegend(), {1, 2});
    ASSERT_EQ(key.classes.size(), 3u);
    EXPECT_EQ(key.classes[0].text, "very low");
    EXPECT_EQ(key.classes[0].tip, "class 1: 0 to 5");
    EXPECT_EQ(key.classes[0].colour, 0x0000FF);
    EXPECT_EQ(key.classes[1].text, "class 2");
    EXPECT_EQ(key.classes[1].tip, "class 2: 5 to 10.5");
    EXPECT_EQ(key.classes[1].colour, kWhite);
    EXPECT_TRUE(key.ramps.empty());
    EXPECT_EQ(key.missing.colour, kMissingColour);
    EXPECT_EQ(key.missing.text, "missing");
}

TEST(ColourKey, GreyRampsOverTheRangesAsDrawn)
{
    Session s;
    s.grayscale = true;
    s.run(1).path = "/runs/Corg(g per kg).asg";
    s.run(1).low = 0.5; // as the special effects window leaves them
    s.run(1).high = 12.25;
    s.run(2).low = -3;
    s.run(2).high = 1e6;
    const ColourKey key = MakeColourKey(s, {1, 2});
    ASSERT_EQ(key.ramps.size(), 2u);
    EXPECT_EQ(key.ramps[0].label, "Corg(g per kg).asg");
    EXPECT_EQ(key.ramps[0].low, 0.5);
    EXPECT_EQ(key.ramps[0].high, 12.25);
    EXPECT_EQ(key.ramps[1].label, "graph 2"); // no file name
    EXPECT_EQ(key.ramps[1].high, 1e6);
    EXPECT_TRUE(key.classes.empty());
}

TEST(ColourKey, DrawnInsideItsPlace)
{
    for (const bool classes : {true, false}) {
        SCOPED_TRACE(classes ? "classes" : "grayscale");
        Session s = classLegend();
        s.grayscale = !classes;
        s.run(1).path = "/runs/a very long file name of a model run (mg per kg).asg";
        s.run(1).high = 100;
        RecordingCanvas c(610, 30, 0x123456);
        const auto areas = DrawColourKey(c, MakeColourKey(s, {1}));
        ASSERT_EQ(areas.size(), classes ? 4u : 2u);
        for (const auto& t : c.texts) {
            EXPECT_GE(t.x, 0) << t.text;
            EXPECT_LE(t.x + c.textWidth(t.text), 610) << t.text;
            EXPECT_LE(t.y + 15, 30) << t.text;
        }
        for (const auto& a : areas) {
            EXPECT_GE(a.left, 0);
            EXPECT_LE(a.right, 610);
            EXPECT_LE(a.bottom, 30);
        }
        EXPECT_EQ(c.pixel(609, 29), kWhite); // the background, all of it
        // The missing colour's box, last, and the first item's colour.
        const KeyArea& last = areas.back();
        EXPECT_EQ(c.pixel(last.left + 5, last.top + 7), kMissingColour);
        if (classes) {
            EXPECT_EQ(c.pixel(areas[0].left + 5, areas[0].top + 7), 0x0000FF);
            EXPECT_NE(c.find("very low"), nullptr);
            EXPECT_EQ(c.find(std::string(120, 'x')), nullptr); // cut to fit
            bool cut = false;
            for (const auto& t : c.texts)
                cut =
                    cut || (t.text.size() > 3 && t.text.compare(t.text.size() - 3, 3, "...") == 0);
            EXPECT_TRUE(cut);
        } else {
            EXPECT_NE(areas[0].tip.find("white at 0, black at 100"), std::string::npos)
                << areas[0].tip;
        }
    }
}

// A data set without a value (every cell missing, or rows that ended at their first) has no
// range: its key says so instead of showing the scan's start values as bounds, and draws no
// ramp for it.
TEST(ColourKey, ADataSetWithoutValuesSaysSo)
{
    Session s;
    s.grayscale = true;
    s.run(1).path = "/runs/empty.asg";
    s.run(1).low = 1e27; // as the scan leaves a data set it found no value in
    s.run(1).high = -1e27;
    RecordingCanvas c(610, 30, 0x123456);
    const auto areas = DrawColourKey(c, MakeColourKey(s, {1}));
    ASSERT_EQ(areas.size(), 2u);
    ASSERT_NE(c.find("empty.asg: no values"), nullptr);
    for (const auto& t : c.texts)
        EXPECT_EQ(t.text.find("e+27"), std::string::npos) << t.text;
    EXPECT_NE(areas[0].tip.find("no values"), std::string::npos) << areas[0].tip;
    // No box and no ramp before the text: white up to it.
    const auto* text = c.find("empty.asg: no values");
    for (int x = 0; x < text->x; ++x)
        EXPECT_EQ(c.pixel(x, 8), kWhite) << x;
}

} // namespace
