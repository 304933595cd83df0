#pragma once

#include "core/Constants.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ClassLegend;

/// The colour maps a view can take. Grayscale is the main window's (white at the low end,
/// black at the high end); Legend the class legend loaded (exact colours); the others are
/// tables of 256 colours: perceptually uniform ones, and a diverging one for differences.
enum class ColourMap { Grayscale, Legend, Viridis, Cividis, Magma, Inferno, BlueWhiteRed };

/// The map's name as the user types it ("viridis", "blue-white-red"...), and back.
std::string ColourMapName(ColourMap map);
std::optional<ColourMap> ColourMapNamed(const std::string& name);
/// Every map, in the order a menu offers them.
const std::vector<ColourMap>& AllColourMaps();

/// The 256 entries (r, g, b) of a table map (Viridis to BlueWhiteRed), from the low end up.
const std::uint8_t (&ColourMapTable(ColourMap map))[256][3];

/// How values become colours in a view: a map over a range, linear or logarithmic, turned
/// round or not, with colours of their own for missing values and, on a log scale, for values
/// at or below 0.
struct ColourScale {
    ColourMap map = ColourMap::Viridis;
    bool reversed = false;
    bool logarithmic = false;
    double low = 0, high = 1;        ///< the ends of the scale (low < high)
    Colour missing = kMissingColour; ///< a missing value (-999)
    Colour underRange = 0x808080;    ///< on a log scale, a value at or below 0 (grey)

    /// The colour of `value` (00BBGGRR); values outside the range take the colour of the
    /// nearer end. `legend` gives the classes for the Legend map.
    Colour colourOf(double value, const ClassLegend* legend = nullptr) const;
    /// Where `value` lies on the scale, 0 (low end) to 1 (high end), before any reversal; NaN
    /// for a value the scale cannot place (missing, at or below 0 on a log scale).
    double position(double value) const;
};

/// The value below which `percent` of `values` lie (linear between neighbours), ignoring
/// missing values and NaN; nothing when no value is left.
std::optional<double> Percentile(std::vector<double> values, double percent);

/// The largest number an axis or a colour bar can show (QCustomPlot's limit).
constexpr double kMostAxisValue = 1e250;

/// Whether an axis or a colour bar can show `low`..`high`: QCustomPlot's own rule (a range it
/// refuses is silently not taken, and the axis keeps its last one): both ends strictly within
/// +-kMostAxisValue, a span below it and above 1e-280, and a finite ratio of the ends.
bool AxisCanShow(double low, double high);

/// Why `low`..`high` cannot be the range of a scale (one an axis cannot show; on a log scale,
/// no value above 0), or empty.
std::string WhyNotScaleRange(double low, double high, bool logarithmic);

/// Where the ends of a scale come from.
enum class RangeFrom { File, View, Percentiles, Typed };

/// The ends (low < high) of a scale: the file's range (`fileLow`..`fileHigh`, its scan's), the
/// range of the values in view (`shown`, NaN left out), their 2nd to 98th percentile, or
/// `typed` (used when low < high; otherwise the file's). A difference is centred on 0,
/// symmetric about it, unless typed. A log scale starts above 0: at the smallest value in view
/// above 0 and below the high end, or at a thousandth of the high end. The range is always one
/// an axis can show (AxisCanShow): ends beyond a quarter of kMostAxisValue are brought within
/// it (values beyond take the colour of the nearer end), ends too close together are widened.
std::pair<double, double> ScaleEnds(RangeFrom from, const std::vector<double>& shown,
                                    double fileLow, double fileHigh,
                                    std::optional<std::pair<double, double>> typed, bool difference,
                                    bool logarithmic);
