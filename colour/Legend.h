#pragma once

#include "data/Paths.h" // LegendFileName

#include "core/ClassLegend.h"
#include "core/Constants.h"

#include <string>

struct Session;

/// Reads the legend file at `path` into `legend`: a first line with the class count (1 to 14),
/// then per class the class number (ignored), low, high, the colour and the rest of the line as
/// its text. Throws AppError when the file cannot be opened or read, or announces a class count
/// outside 1..14 (then `legend` is untouched). Each field is stored as it is read: a file that
/// fails half-way leaves the classes read before the error in place.
void ReadLegendFileAt(ClassLegend& legend, const std::string& path);
/// The same from the legend beside run 1 into the session's legend.
void ReadLegendFile(Session& state);

/// The colour of a cell value in the current mode: kMissingColour for exactly -999; with the class
/// legend the class (low, high] containing v, the last matching class winning, values at or
/// below class 1's low taking class 1 and values above the last class's high the last class;
/// with the grayscale the value clamped to MinV..MaxV mapped from white (MinV) to black (MaxV).
Colour ColourOfValue(const Session& state, double v, double MinV, double MaxV);
