#pragma once

#include "core/Constants.h"

#include <string>

struct Session;

/// The legend file of a run: data file 1's path with its last three characters replaced by
/// "leg" (site1.asg gives site1.leg).
std::string LegendFileName(const std::string& dataFile1);

/// Reads the legend file beside data file 1 into legendCount and Legend[1..legendCount]: a first
/// line with the class count (1 to 14), then per class the class number (ignored), low, high, the
/// colour and the rest of the line as its text. Throws AppError when the file cannot be opened
/// or read, or announces a class count outside 1..14 (then Legend and legendCount are untouched).
void ReadLegendFile(Session& state);
/// The same from the legend file at `path`.
void ReadLegendFileAt(Session& state, const std::string& path);

/// The legend class (1..legendCount) whose colour a value that is not missing takes in class
/// mode: the class (low, high] containing it, the last matching class winning; at or below
/// class 1's low class 1; above the last class's high the last class; otherwise class 1.
int ClassOfValue(const Session& state, double v);

/// The colour of a cell value in the current mode: CLMISSING for exactly -999; with the class
/// legend the class (low, high] containing v, the last matching class winning, values at or
/// below class 1's low taking class 1 and values above the last class's high the last class;
/// with the grayscale the value clamped to MinV..MaxV mapped from white (MinV) to black (MaxV).
TColor ColorOfValue(const Session& state, double v, double MinV, double MaxV);
