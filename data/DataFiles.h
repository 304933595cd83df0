#pragma once

#include "data/ScannedRun.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Session;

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

/// What the three header lines of a data file say: the layers and their units (line 1), the
/// rows (line 2), the layer thickness in mm (line 3).
struct DataHeader {
    long long layers = 0;
    long long rows = 0;
    double thickness = 0;
    std::string units; ///< empty unless asked for
};

/// Reads the header of `file` from its start and leaves the file at the first data row: the one
/// reading of a header that every reader goes through. `withUnits`: the units are read too (the
/// rest of line 1 is then kept whole in memory for a moment, which the readers that show no
/// units spare themselves). A header that cannot be read throws AppError naming the line.
DataHeader ReadHeader(TextFile& file, bool withUnits);

/// How a data file is laid out: a header, or none and as many values a row as its first line
/// holds.
struct DataLayout {
    FirstLine first;
    DataHeader header; ///< with a header
};

/// Reads the first line of `file`, then its header if it has one, and leaves the file at the
/// first data row (the start of the file when it has no header).
DataLayout ReadLayout(TextFile& file, bool withUnits);

/// The message for a file without a header whose first line holds no value: its number of
/// layers is unknown.
std::string NoValuesInFirstLine(const std::string& path);

/// The units of a data set from the rest of its first header line (the text after the column
/// count): what follows "UNITS" and the one character after it, without "(" and ")". Without
/// "UNITS" the first five characters of the text are lost, as files written for this rule
/// expect ("12 (g/kg)" gives "g").
std::string UnitsOf(const std::string& headerText);

/// What a scanned file holds, in a few lines for the user: years and layers, column thickness,
/// units, value range, and where a read error ended its rows early.
std::string FileSummary(const ScannedFile& file);

/// "name: rows end at line 812: "1,5" is not a number" when the file's rows ended early;
/// empty otherwise.
std::string RowsEndedNotice(const std::string& name, const ScannedFile& file);

/// One data file scanned as the loading scan scans it: its layout, its values' range (before
/// any widening), its row index and where its rows end early and why (a read error in its rows
/// ends them, kept in `endedBy`). Takes what the scan kept or started ahead of time of the same,
/// unchanged file. Open and header errors propagate as AppError; a file that changes while it
/// is read, twice, is said to have changed.
ScannedRun ScanDataFile(const std::string& path);

/// Why a run of another format than the text files (a netCDF variable) cannot be drawn by the
/// static graphs and the animation, and where it is shown instead; empty when it can. They
/// count a run's years by its rows (the last one year 1 BP, one a year) and draw layers of one
/// thickness from the surface: a run whose file states other years, or layers that differ, is
/// not drawn there.
std::string WhyNotInMainWindow(const ScannedRun& run);

/// Run `k` of the session when it is in another format than the text files: the loading
/// scan's, or, when the run is named anew without a scan (a batch file's "0"), scanned now;
/// null for a text file. Throws AppError, saying why, when the static graphs and the
/// animation cannot draw it (also when the loading scan refused it).
std::shared_ptr<const ScannedRun> OtherFormatRun(const Session& s, int k);

/// A run of another format in a title: the name it was given, and the choice along the other
/// dimensions of its file ("soil.nc:TSOI [lat=3 (45.5 degrees_north)]").
std::string TitleOf(const ScannedRun& run, const std::string& name);

/// The loading scan: reads data files 1..noGraphs (the paths of runs 1..noGraphs) once and sets the
/// time and depth windows, totalRows, layerThickness, the units and the colour range of each data
/// set. Keeps no values. A headerless file gives its range (its rows to the end of the file, as
/// many values per row as its first line holds) but no counts; a read error in its rows ends them
/// silently. With `GuardRows` a read error in the data rows of a file with a header silently
/// ends that file's rows; without it the error propagates. Open and header errors always
/// propagate as AppError; the ranges are then left unwidened. Returns what each file held
/// (index 1..5; 0 unused).
std::array<ScannedFile, 6> ScanDataFiles(Session& state, int noGraphs, bool GuardRows);

/// The scan keeps what it found in the last few files it read, each with the file's stamp
/// (device, inode, size, modification and change time), and takes it again for a file whose
/// stamp still holds; a file changed less than `ScanStillForNs` ago (its change time) is not
/// kept, as it may change again under the same stamp. ForgetScans forgets all of it.
void ForgetScans();
extern std::int64_t ScanStillForNs;

/// Called when the scan has read a file (`attempt` 1, or 2 when it changed meanwhile), before
/// it checks that the file did not change while it was read; tests change the file there, as
/// a model still writing it would. Empty normally.
extern std::function<void(const std::string& path, int attempt)> ScanReadHook;

/// Starts the loading scan of the data files `paths` in the background, while the program does
/// other work (the window is being built): the next ScanDataFiles of one of them takes that
/// scan's result if the file is unchanged, and scans again otherwise, also after any error.
void PrefetchScan(const std::vector<std::string>& paths);
