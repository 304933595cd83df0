#pragma once

#include "core/Constants.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

/// One class of a legend: values in (low, high] take its colour.
struct LegendClass {
    double low = 0.0;
    double high = 0.0;
    Colour colour = 0;
    std::string text; ///< as read: may be empty, may begin with blanks
};

/// A class legend as its file gives it: classes 1..count, numbered as in the file. The one
/// rule of which class, and so which colour, a value takes, for the main window's drawings and
/// the explore window's scale alike.
struct ClassLegend {
    std::array<LegendClass, kMostLegendClasses + 1> classes{}; ///< entry 0 unused
    int count = 0;

    LegendClass& at(int k) { return classes[static_cast<std::size_t>(k)]; }
    const LegendClass& at(int k) const { return classes[static_cast<std::size_t>(k)]; }

    /// The class (1..count) a value that is not missing takes: the class (low, high] holding
    /// it, the last matching class winning; at or below class 1's low class 1; above the last
    /// class's high the last class; otherwise class 1.
    int classOf(double v) const
    {
        const int n = std::clamp(count, 1, kMostLegendClasses);
        int c = 1;
        // Class 1 is not tested here; of several matching classes the last one wins.
        for (int i = 2; i <= n; ++i)
            if (v <= at(i).high && at(i).low < v)
                c = i;
        if (v <= at(1).low)
            c = 1;
        if (v > at(n).high)
            c = n;
        return c;
    }

    /// The colour of the class `v` takes.
    Colour colourOf(double v) const { return ColourOf(at(classOf(v)).colour); }
};
