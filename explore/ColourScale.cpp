/*
 * Turns numbers into colours and picks the range those colours span. ScaleEnds() settles the low
 * and high end from the file's range, the values in view, their percentiles or a typed pair. Held
 * in a ColourScale, they are what position() measures a value against, and colourOf() turns that
 * place into one of 256 steps of the map. colourOf() expects low to lie below high, the order in
 * which ScaleEnds() returns them.
 */
#include "explore/ColourScale.h"

#include "colour/Legend.h"
#include "core/ClassLegend.h"
#include "core/Round.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Named {
    ColourMap map;
    const char* name;
};
// Names, typed input and the menu all read this table: a map without a row has an empty name,
// cannot be typed and is not offered. The order of the rows is the menu's.
constexpr Named kNames[] = {
    {ColourMap::Grayscale, "grayscale"},
    {ColourMap::Legend, "legend"},
    {ColourMap::Viridis, "viridis"},
    {ColourMap::Cividis, "cividis"},
    {ColourMap::Magma, "magma"},
    {ColourMap::Inferno, "inferno"},
    {ColourMap::BlueWhiteRed, "blue-white-red"},
};

// Red goes in the lowest byte, so rgb(255, 0, 0) is 0x0000FF. The parts are not masked: each must
// be 0 to 255 or it spills into the next.
Colour rgb(int r, int g, int b)
{
    return static_cast<Colour>(r | (g << 8) | (b << 16));
}

} // namespace

std::string ColourMapName(ColourMap map)
{
    for (const Named& n : kNames)
        if (n.map == map)
            return n.name;
    return {};
}

std::optional<ColourMap> ColourMapNamed(const std::string& name)
{
    for (const Named& n : kNames)
        if (name == n.name)
            return n.map;
    return std::nullopt;
}

const std::vector<ColourMap>& AllColourMaps()
{
    static const std::vector<ColourMap> all = [] {
        std::vector<ColourMap> maps;
        for (const Named& n : kNames)
            maps.push_back(n.map);
        return maps;
    }();
    return all;
}

double ColourScale::position(double value) const
{
    if (value == kMissing || std::isnan(value))
        return std::nan("");
    if (logarithmic) {
        if (value <= 0 || low <= 0 || high <= 0)
            return std::nan("");
        // The ratio of the logarithms: on a scale of 1 to 1000, 10 lies at 1/3. Nothing is clamped
        // here, so 10000 gives 4/3; colourOf() does the clamping.
        return (std::log10(value) - std::log10(low)) / (std::log10(high) - std::log10(low));
    }
    // In long double: a range of -1e308 to 1e308 spans more than a double holds.
    const long double span = static_cast<long double>(high) - low;
    return static_cast<double>((static_cast<long double>(value) - low) / span);
}

Colour ColourScale::colourOf(double value, const ClassLegend* legend) const
{
    // Tested before position(), which answers NaN for a missing value and for one at or below 0 on
    // a log scale alike; past this line a NaN can take underRange.
    if (value == kMissing || std::isnan(value))
        return missing;
    if (map == ColourMap::Legend) {
        // The legend's own classes: exact colours, whatever the range.
        if (!legend)
            return missing;
        return legend->colourOf(value);
    }
    const double at = position(value);
    if (std::isnan(at))
        return underRange;
    double t = std::clamp(at, 0.0, 1.0);
    // Turned after clamping, so a value below the range takes the colour that now stands at the
    // low end.
    if (reversed)
        t = 1 - t;
    // A place of 0.2 gives step 51, which in Grayscale is Grey(204).
    const int i = std::clamp(Round(t * 255), 0, 255);
    if (map == ColourMap::Grayscale) {
        return Grey(255 - i); // white at the low end, as the main window draws
    }
    const auto& entry = ColourMapTable(map)[i];
    return rgb(entry[0], entry[1], entry[2]);
}

// The values are taken as a copy, because they are filtered and sorted here.
std::optional<double> Percentile(std::vector<double> values, double percent)
{
    std::erase_if(values, [](double v) { return v == kMissing || std::isnan(v); });
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    // A fractional index into the sorted values: for 0, 10, 20, 30, 40 the 98th percentile is at
    // 3.92, so 30 + 10 * 0.92 = 39.2.
    const double at =
        std::clamp(percent, 0.0, 100.0) / 100 * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

std::pair<double, double> ScaleEnds(RangeFrom from, const std::vector<double>& shown,
                                    double fileLow, double fileHigh,
                                    std::optional<std::pair<double, double>> typed, bool difference,
                                    bool logarithmic)
{
    double low = 0, high = 1;
    if (fileLow <= fileHigh) {
        low = fileLow;
        high = fileHigh;
    }
    if (typed && !(typed->first < typed->second))
        typed.reset();
    // A source that yields nothing (no value in view, no usable typed pair) leaves the file's
    // range set above, or 0 to 1 when the file has none.
    switch (from) {
    case RangeFrom::File:
        break;
    case RangeFrom::View: {
        bool any = false;
        for (const double v : shown)
            if (!std::isnan(v)) {
                low = any ? std::min(low, v) : v;
                high = any ? std::max(high, v) : v;
                any = true;
            }
        break;
    }
    case RangeFrom::Percentiles:
        if (const auto a = Percentile(shown, 2), b = Percentile(shown, 98); a && b) {
            low = *a;
            high = *b;
        }
        break;
    case RangeFrom::Typed:
        if (typed) {
            low = typed->first;
            high = typed->second;
        }
        break;
    }
    // A range of -3 to 8 becomes -8 to 8, which puts 0 at the middle of the map.
    if (difference && !(from == RangeFrom::Typed && typed)) {
        // Centred on 0; two equal runs (every difference 0) still have white at 0.
        double m = std::max(std::abs(low), std::abs(high));
        if (!(m > 0))
            m = 1;
        low = -m;
        high = m;
    }
    if (logarithmic && low <= 0) {
        // The smallest value in view above 0 that lies below the high end: a typed range whose
        // high end is below every value must not become a scale of the values' own.
        double smallest = std::numeric_limits<double>::infinity();
        for (const double v : shown)
            if (v > 0 && v < high)
                smallest = std::min(smallest, v);
        // With no such value, a high end of 50 gives a low end of 0.05. A high end at or below 0
        // gives 1 for both, which the widening below turns into 1 to 1.001.
        low = std::isfinite(smallest) ? smallest : high > 0 ? high / 1000 : 1;
        high = std::max(high, low);
    }
    // Within what an axis can show; values beyond take the colour of the nearer end. A quarter
    // of the limit: the span then stays below it too.
    constexpr double kEnd = kMostAxisValue / 4, kLeastSpan = 1e-270;
    low = std::clamp(low, -kEnd, kEnd);
    high = std::clamp(high, -kEnd, kEnd);
    // Clamping can bring both ends to the same limit, so this comes after it. There the other end
    // moves towards 0, since going outwards would leave the limit; elsewhere 5 to 5 becomes 5 to
    // 5.005.
    if (!(high > low)) {
        if (low >= kEnd)
            low = kEnd / 1000;
        else if (high <= -kEnd)
            high = -kEnd / 1000;
        else
            high = low + (low == 0 ? 1 : std::abs(low) / 1000);
    }
    if (high - low < kLeastSpan)
        high = low + kLeastSpan;
    // Ends whose ratio overflows (1e-300 and 1e200) the axis cannot take either.
    if (low > 0 && !std::isfinite(high / low))
        low = high / 1e300;
    // The same for a range below 0: -1e200 to -1e-300 becomes -1e200 to -1e-100.
    if (high < 0 && !std::isfinite(low / high))
        high = low / 1e300;
    return {low, high};
}

bool AxisCanShow(double low, double high)
{
    // The span is taken without its sign, so the order of the ends is not judged here. A NaN end
    // fails the comparisons and gives false.
    const double span = std::abs(high - low);
    return low > -kMostAxisValue && high < kMostAxisValue && span > 1e-280 &&
           span < kMostAxisValue && !(low > 0 && std::isinf(high / low)) &&
           !(high < 0 && std::isinf(low / high));
}

// The text continues a sentence that the caller begins with the range. A low end at or below 0 is
// accepted on a log scale, as ScaleEnds() raises it.
std::string WhyNotScaleRange(double low, double high, bool logarithmic)
{
    if (!AxisCanShow(low, high))
        return "is more than a colour bar can show (ends within -1e250 and 1e250, less than "
               "1e250 and more than 1e-280 apart)";
    if (logarithmic && !(high > 0))
        return "has no value above 0, which a logarithmic scale needs";
    return {};
}
