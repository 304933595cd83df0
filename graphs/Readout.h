#pragma once

#include <string>

struct Session;

/// What the readout says of one cell: its year, the depth interval of its column, its value
/// with the units ("missing" for -999) and, with the class legend, the text of the value's
/// class. `col` 0 stands for a missing cell of no column of the file: no depth is given then.
/// `onScale` (0 or more) is the depth the depth scale shows beside the pointer, when the file
/// is drawn lower than its own depth (a shallower file pushed down): it is given too.
std::string ReadoutText(const Session& state, long long yearBP, long long col, double thickness,
                        double value, const std::string& units, double onScale = -1);
