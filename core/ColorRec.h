#pragma once

#include "core/Constants.h"

#include <string>

/// One class of a legend: values in (Low, High] take the colour Kleur.
struct ColorRec {
    double Low = 0.0;
    double High = 0.0;
    TColor Kleur = 0;
    std::string LegTxt; ///< as read: may be empty, may begin with blanks
};
