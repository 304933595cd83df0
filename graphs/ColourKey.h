#pragma once

#include "core/Constants.h"

#include <string>
#include <vector>

class Canvas;
struct Session;

/// What the colours of the images on screen mean: with a class legend each class's colour and
/// text, with the grayscale the ramp from white to black over each shown graph's range as the
/// drawing used it; and always the colour of a missing value.
struct ColourKey {
    struct Swatch {
        Colour colour;
        std::string text;
        std::string tip; ///< more than the text: a class's bounds
        bool operator==(const Swatch&) const = default;
    };
    struct Ramp {
        std::string label; ///< the graph's file name
        double low, high;  ///< white at low, black at high
        bool operator==(const Ramp&) const = default;
    };
    std::vector<Swatch> classes; ///< class legend: classes 1..legend.count
    std::vector<Ramp> ramps;     ///< grayscale: one per shown graph
    Swatch missing{kMissingColour, "missing", "-999: no value"};
    bool operator==(const ColourKey&) const = default;
};

/// The key of the data sets `graphs` (numbers 1..5) as drawn with `state` now.
ColourKey MakeColourKey(const Session& state, const std::vector<int>& graphs);

/// A part of a drawn key and what to tell of it when pointed at.
struct KeyArea {
    int left, top, right, bottom;
    std::string tip;
};

/// Draws `key` over the whole of `canvas` (white first), its items left to right in up to two
/// lines, texts cut to fit. Returns where each item went.
std::vector<KeyArea> DrawColourKey(Canvas& canvas, const ColourKey& key);
