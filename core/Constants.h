#pragma once

#include <cstdint>

/// A colour in the encoding 00BBGGRR: red in the low byte.
using Colour = std::int32_t;

inline constexpr int kMostLegendClasses = 14;      ///< most legend classes
inline constexpr int kPlotLeft = 30;               ///< left margin of a graph's plot area, px
inline constexpr int kPlotRight = 15;              ///< right margin, px
inline constexpr int kPlotTop = 20;                ///< top margin, px
inline constexpr int kPlotBottom = 30;             ///< bottom margin, px
inline constexpr int kTimeTick = 5;                ///< tick length on the time axis, px
inline constexpr int kDepthTick = 5;               ///< tick length on the depth axis, px
inline constexpr int kMissing = -999;              ///< value of a missing cell in a data file
inline constexpr Colour kMissingColour = 16776960; ///< cyan, FFFF00 in 00BBGGRR

/// The colour a legend's number stands for: its low 24 bits, 00BBGGRR. Higher bits (a colour
/// written as -1) mean nothing, and so can never collide with a value a canvas keeps for itself.
inline constexpr Colour ColourOf(std::int64_t value)
{
    return static_cast<Colour>(value & 0xFFFFFF);
}

/// The grey of `level`, 0 (black) to 255 (white).
inline constexpr Colour Grey(int level)
{
    return level * 0x010101;
}
inline constexpr Colour kBlack = 0;
inline constexpr Colour kWhite = 16777215;

/// Number of data sets (graphs) the program handles at once.
inline constexpr int kMostGraphs = 5;
