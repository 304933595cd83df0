#pragma once

#include <string>

struct SharedState;

/// Start of every colour range before a scan: in magnitude the largest double below 10^27,
/// so that the first value seen replaces both bounds.
inline constexpr double kRangeSentinel = 9.999999999999999e26;

/// A first line holding "(" marks a data file with a header; any other file is headerless.
bool HasHeader(const std::string& firstLine);

class TextFile;

/// What the first line of a data file tells, read piece by piece so that a line of any length
/// costs no memory.
struct FirstLine {
    bool hasHeader = false; ///< it holds "("
    bool hasValue = false;  ///< it holds a character above code 32
    /// The fields of a headerless file: runs of blanks count as one separator, and a blank at
    /// either end does not count. Tabs are no separators here.
    long long fields = 0;
};

/// Reads the rest of the current line of `file` (the first line, at the file's start) and
/// stays on it.
FirstLine ReadFirstLine(TextFile& file);

/// The units of a data set from the rest of its first header line (the text after the column
/// count): what follows "UNITS" and the one character after it, without "(" and ")". Without
/// "UNITS" the first five characters of the text are lost, as files written for this rule
/// expect ("12 (g/kg)" gives "g").
std::string UnitsOf(const std::string& headerText);

/// The loading scan: reads data files 1..noGraphs (paths TDDN1..TDDN5) once and sets the time
/// and depth windows, TotalRows, ColSize, the units and the colour range of each data set.
/// Keeps no values. With `GuardRows` a read error in the data rows of a file silently ends
/// that file's rows; without it the error propagates. Open and header errors always propagate
/// as AppError; the ranges are then left unwidened.
void ScanDataFiles(SharedState& state, int noGraphs, bool GuardRows);
