#include "explore/ColourScale.h"

#include "colour/Legend.h"
#include "core/Round.h"
#include "core/SharedState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Named {
    ColourMap map;
    const char* name;
};
constexpr Named kNames[] = {
    {ColourMap::Grayscale, "grayscale"}, {ColourMap::Legend, "legend"},
    {ColourMap::Viridis, "viridis"},     {ColourMap::Cividis, "cividis"},
    {ColourMap::Magma, "magma"},         {ColourMap::Inferno, "inferno"},
    {ColourMap::Diverging, "blue-white-red"},
};

TColor rgb(int r, int g, int b)
{
    return static_cast<TColor>(r | (g << 8) | (b << 16));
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
    if (value == MISSING || std::isnan(value))
        return std::nan("");
    if (logarithmic) {
        if (value <= 0 || low <= 0 || high <= 0)
            return std::nan("");
        return (std::log10(value) - std::log10(low)) / (std::log10(high) - std::log10(low));
    }
    // In long double: a range of -1e308 to 1e308 spans more than a double holds.
    const long double span = static_cast<long double>(high) - low;
    return static_cast<double>((static_cast<long double>(value) - low) / span);
}

TColor ColourScale::colourOf(double value, const SharedState* state) const
{
    if (value == MISSING || std::isnan(value))
        return missing;
    if (map == ColourMap::Legend) {
        // The legend's own classes: exact colours, whatever the range.
        if (!state)
            return missing;
        return ColourOf(state->Legend[static_cast<std::size_t>(ClassOfValue(*state, value))].Kleur);
    }
    const double at = position(value);
    if (std::isnan(at))
        return underRange;
    double t = std::clamp(at, 0.0, 1.0);
    if (reversed)
        t = 1 - t;
    const int i = std::clamp(Round(t * 255), 0, 255);
    if (map == ColourMap::Grayscale) {
        const int grey = 255 - i; // white at the low end, as the main window draws
        return rgb(grey, grey, grey);
    }
    const auto& entry = ColourMapTable(map)[i];
    return rgb(entry[0], entry[1], entry[2]);
}

std::optional<double> Percentile(std::vector<double> values, double percent)
{
    std::erase_if(values, [](double v) { return v == MISSING || std::isnan(v); });
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const double at = std::clamp(percent, 0.0, 100.0) / 100 * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

std::pair<double, double> ScaleEnds(RangeFrom from, const std::vector<double>& shown,
                                    double fileLow, double fileHigh,
                                    std::optional<std::pair<double, double>> typed,
                                    bool difference, bool logarithmic)
{
    double low = 0, high = 1;
    if (fileLow <= fileHigh) {
        low = fileLow;
        high = fileHigh;
    }
    if (typed && !(typed->first < typed->second))
        typed.reset();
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
    if (difference && !(from == RangeFrom::Typed && typed)) {
        // Centred on 0; two equal runs (every difference 0) still have white at 0.
        double m = std::max(std::abs(low), std::abs(high));
        if (!(m > 0))
            m = 1;
        low = -m;
        high = m;
    }
    if (logarithmic && low <= 0) {
        double smallest = std::numeric_limits<double>::infinity();
        for (const double v : shown)
            if (v > 0)
                smallest = std::min(smallest, v);
        low = std::isfinite(smallest) ? smallest : high > 0 ? high / 1000 : 1;
        high = std::max(high, low);
    }
    // Within what an axis can show; values beyond take the colour of the nearer end.
    low = std::clamp(low, -kMostAxisValue, kMostAxisValue);
    high = std::clamp(high, -kMostAxisValue, kMostAxisValue);
    if (!(high > low)) {
        if (low >= kMostAxisValue)
            low = kMostAxisValue / 1000;
        else if (high <= -kMostAxisValue)
            high = -kMostAxisValue / 1000;
        else
            high = low + (low == 0 ? 1 : std::abs(low) / 1000);
    }
    return {low, high};
}

std::string WhyNotScaleRange(double low, double high, bool logarithmic)
{
    if (!(std::abs(low) <= kMostAxisValue && std::abs(high) <= kMostAxisValue))
        return "reaches beyond -1e250 or 1e250, more than a colour bar can show";
    if (logarithmic && !(high > 0))
        return "has no value above 0, which a logarithmic scale needs";
    return {};
}
