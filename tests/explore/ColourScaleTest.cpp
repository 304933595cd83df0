#include "explore/ColourScale.h"

#include "core/ClassLegend.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

Colour rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

/// The entries of a colour map file of the source tree, as written there.
std::vector<Colour> entriesOf(const std::string& file)
{
    std::ifstream in(std::string(COLOURMAPS) + "/" + file);
    std::string line;
    std::getline(in, line); // the header
    std::vector<Colour> entries;
    while (std::getline(in, line)) {
        int r = 0, g = 0, b = 0;
        char comma = 0;
        std::istringstream fields(line);
        fields >> r >> comma >> g >> comma >> b;
        entries.push_back(rgb(r, g, b));
    }
    return entries;
}

// Each table map is its file, entry for entry, and a scale reaches its ends and its middle
// (half way rounds to entry 128: 127.5 to the even neighbour).
TEST(ColourScale, TableMapsAreTheirFiles)
{
    const struct {
        ColourMap map;
        const char* file;
        Colour low, high; ///< as the files' origin gives them
    } cases[] = {
        {ColourMap::Viridis, "viridis.csv", rgb(68, 1, 84), rgb(253, 231, 37)},
        {ColourMap::Cividis, "cividis.csv", 0, 0},
        {ColourMap::Magma, "magma.csv", 0, 0},
        {ColourMap::Inferno, "inferno.csv", 0, 0},
        {ColourMap::BlueWhiteRed, "blue-white-red.csv", rgb(59, 76, 192), rgb(180, 4, 38)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<Colour> entries = entriesOf(c.file);
        ASSERT_EQ(entries.size(), 256u);
        const auto& table = ColourMapTable(c.map);
        for (std::size_t i = 0; i < 256; ++i)
            ASSERT_EQ(rgb(table[i][0], table[i][1], table[i][2]), entries[i]) << i;
        ColourScale scale;
        scale.map = c.map;
        scale.low = -2;
        scale.high = 6;
        EXPECT_EQ(scale.colourOf(-2), entries[0]);
        EXPECT_EQ(scale.colourOf(6), entries[255]);
        EXPECT_EQ(scale.colourOf(2), entries[128]);
        EXPECT_EQ(scale.colourOf(-100), entries[0]); // beyond an end: that end
        EXPECT_EQ(scale.colourOf(1e300), entries[255]);
        if (c.low != 0) {
            EXPECT_EQ(entries.front(), c.low);
            EXPECT_EQ(entries.back(), c.high);
        }
        scale.reversed = true;
        EXPECT_EQ(scale.colourOf(-2), entries[255]);
        EXPECT_EQ(scale.colourOf(6), entries[0]);
    }
}

// The grayscale is the main window's (white at the low end, black at the high end); missing
// values take the missing colour in every map; a log scale places 1, 10 and 100 at its
// ends and middle, and values at or below 0 take the under-range colour.
TEST(ColourScale, GrayscaleMissingAndLogScale)
{
    ColourScale grey;
    grey.map = ColourMap::Grayscale;
    grey.low = 0;
    grey.high = 10;
    EXPECT_EQ(grey.colourOf(0), rgb(255, 255, 255));
    EXPECT_EQ(grey.colourOf(10), 0);
    EXPECT_EQ(grey.colourOf(5), rgb(127, 127, 127));
    for (const ColourMap map : AllColourMaps()) {
        ColourScale scale;
        scale.map = map;
        EXPECT_EQ(scale.colourOf(kMissing), kMissingColour) << ColourMapName(map);
        EXPECT_EQ(scale.colourOf(std::nan("")), kMissingColour) << ColourMapName(map);
    }
    ColourScale log;
    log.map = ColourMap::Viridis;
    log.logarithmic = true;
    log.low = 1;
    log.high = 100;
    const auto& table = ColourMapTable(ColourMap::Viridis);
    EXPECT_EQ(log.colourOf(1), rgb(table[0][0], table[0][1], table[0][2]));
    EXPECT_EQ(log.colourOf(10), rgb(table[128][0], table[128][1], table[128][2]));
    EXPECT_EQ(log.colourOf(100), rgb(table[255][0], table[255][1], table[255][2]));
    EXPECT_EQ(log.colourOf(0), log.underRange);
    EXPECT_EQ(log.colourOf(-3), log.underRange);
    EXPECT_EQ(log.colourOf(0.5), rgb(table[0][0], table[0][1], table[0][2])); // below: low end
    EXPECT_TRUE(std::isnan(log.position(0)));
}

// The legend map takes the class colours exactly, whatever the range.
TEST(ColourScale, TheLegendMapTakesTheClassColours)
{
    ClassLegend legend;
    legend.count = 2;
    legend.at(1) = {0, 5, 0x0000FF, "low"};
    legend.at(2) = {5, 10, 0x00FF00, "high"};
    ColourScale scale;
    scale.map = ColourMap::Legend;
    scale.low = 100; // no matter
    scale.high = 200;
    EXPECT_EQ(scale.colourOf(3, &legend), 0x0000FF);
    EXPECT_EQ(scale.colourOf(7, &legend), 0x00FF00);
    EXPECT_EQ(scale.colourOf(kMissing, &legend), kMissingColour);
}

TEST(ColourScale, NamesAndPercentiles)
{
    for (const ColourMap map : AllColourMaps())
        EXPECT_EQ(ColourMapNamed(ColourMapName(map)), map);
    EXPECT_EQ(ColourMapNamed("jet"), std::nullopt);
    std::vector<double> values;
    for (int i = 0; i <= 100; ++i)
        values.push_back(i);
    values.push_back(kMissing);
    values.push_back(std::nan(""));
    EXPECT_EQ(Percentile(values, 2), 2);
    EXPECT_EQ(Percentile(values, 98), 98);
    EXPECT_EQ(Percentile(values, 50), 50);
    EXPECT_EQ(Percentile({1, 2}, 50), 1.5);
    EXPECT_EQ(Percentile({kMissing}, 50), std::nullopt);
}

// The ends of a scale by where they come from; a difference centred on 0 (two equal runs
// too), a log scale above 0, a typed range only when its low end is below its high end.
TEST(ColourScale, TheEndsOfAScale)
{
    const std::vector<double> shown{3, NAN, 5, 4, kMissing + 0.5, 9};
    const std::vector<double> zeros{0, 0, NAN};
    using Typed = std::optional<std::pair<double, double>>;
    const struct {
        const char* what;
        RangeFrom from;
        const std::vector<double>* values;
        Typed typed;
        bool difference, log;
        double low, high;
    } cases[] = {
        {"the file's", RangeFrom::File, &shown, {}, false, false, 1, 20},
        {"the view's", RangeFrom::View, &shown, {}, false, false, kMissing + 0.5, 9},
        {"typed", RangeFrom::Typed, &shown, Typed{{2, 7}}, false, false, 2, 7},
        {"typed backwards: the file's", RangeFrom::Typed, &shown, Typed{{7, 2}}, false, false, 1,
         20},
        {"a difference", RangeFrom::View, &shown, {}, true, false, -998.5, 998.5},
        {"two equal runs", RangeFrom::View, &zeros, {}, true, false, -1, 1},
        {"a typed difference", RangeFrom::Typed, &zeros, Typed{{-2, 5}}, true, false, -2, 5},
        {"log from below 0", RangeFrom::View, &shown, {}, false, true, 3, 9},
    };
    for (const auto& c : cases) {
        const auto [low, high] = ScaleEnds(c.from, *c.values, 1, 20, c.typed, c.difference, c.log);
        EXPECT_DOUBLE_EQ(low, c.low) << c.what;
        EXPECT_DOUBLE_EQ(high, c.high) << c.what;
    }
    // Every scale is one an axis can show (QCustomPlot keeps its last range otherwise, and the
    // bar would contradict the cells): ends far out brought in, ends too close or too far
    // apart in ratio mended; a typed range it cannot show, or a log range of no value above 0,
    // is refused.
    const std::vector<double> tiny{1e-300, 1e200};
    const struct {
        const char* what;
        double fileLow, fileHigh;
        bool difference, log;
        const std::vector<double>* values;
    } far[] = {
        {"a value of 1e300", -5, 1e300, false, false, &shown},
        {"all values beyond", 1e260, 1e300, false, false, &shown},
        {"all below", -1e300, -1e260, false, false, &shown},
        {"a difference of 1e300 and -1e300", -INFINITY, INFINITY, true, false, &shown},
        {"values 1e-300 apart", 1e-300, 2e-300, false, false, &shown},
        {"a log scale from 1e-300 to 1e200", 1e-300, 1e200, false, true, &tiny},
    };
    for (const auto& c : far) {
        const auto [l, h] =
            ScaleEnds(RangeFrom::File, *c.values, c.fileLow, c.fileHigh, {}, c.difference, c.log);
        EXPECT_TRUE(AxisCanShow(l, h)) << c.what << ": " << l << " to " << h;
    }
    const auto [l, h] = ScaleEnds(RangeFrom::File, {}, -5, 1e300, {}, false, false);
    EXPECT_EQ(l, -5);
    EXPECT_EQ(h, kMostAxisValue / 4);
    // A typed log range whose high end is below every value: its own low end, not the values'.
    const std::vector<double> corg{2.005, 27.178};
    const auto [ll, lh] =
        ScaleEnds(RangeFrom::Typed, corg, 2.005, 27.178, std::pair{0.0, 0.5}, false, true);
    EXPECT_DOUBLE_EQ(ll, 0.0005);
    EXPECT_DOUBLE_EQ(lh, 0.5);
    EXPECT_EQ(WhyNotScaleRange(0, 1e249, false), "");
    for (const auto& [low, high] : {std::pair{0.0, 1e251}, {-6e249, 6e249}, {0.0, 1e-300}})
        EXPECT_NE(WhyNotScaleRange(low, high, false), "") << low << " to " << high;
    EXPECT_NE(WhyNotScaleRange(-5, -1, true), "");
    EXPECT_EQ(WhyNotScaleRange(-5, 1, true), "");
    // Values near the ends of a double still find their places.
    const ColourScale wide{ColourMap::Viridis, false, false, -1e308, 1e308};
    EXPECT_DOUBLE_EQ(wide.position(1e308), 1);
    EXPECT_DOUBLE_EQ(wide.position(0), 0.5);
}

} // namespace
