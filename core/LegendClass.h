#pragma once

#include "core/Constants.h"

#include <string>

/// One class of a legend: values in (low, high] take the colour colour.
struct LegendClass {
    double low = 0.0;
    double high = 0.0;
    TColor colour = 0;
    std::string text; ///< as read: may be empty, may begin with blanks
};
