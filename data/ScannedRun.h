#pragma once

#include "core/AppError.h"
#include "core/RowIndex.h"
#include "data/RunAxes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// What the loading scan found in one data file, for the user to see.
struct ScannedFile {
    bool scanned = false;     ///< the scan reached this file
    bool hasHeader = false;   ///< the layout with a header
    long long cols = 0;       ///< columns: the header's count, or the fields of a headerless file
    long long rows = 0;       ///< rows: the header's count, or the rows read of a headerless file
    double thickness = 0;     ///< column thickness in mm (with a header)
    std::string units;        ///< the units of the data set (with a header)
    bool anyValue = false;    ///< a value other than -999 was read
    double low = 0, high = 0; ///< smallest and largest value read, before any widening
    /// Where a read error ended the file's rows early without stopping the scan: its line (0:
    /// the rows did not end early) and what was wrong there.
    long long endedAtLine = 0;
    std::string endedBecause;
    bool endedAtDecimalComma = false; ///< at a number written with a decimal comma ("10,00")
};

struct ScannedRun;
class RowSource;

/// How the rows of a run in another format than the text files are read.
class RunFormat {
public:
    virtual ~RunFormat() = default;
    /// Opens the run's rows as its scan found them; `changed`: the file is no longer the one
    /// scanned.
    virtual std::unique_ptr<RowSource> openRows(const ScannedRun& run, bool& changed) const = 0;
};

/// Which part of a file holding several fields is the run: chosen where the file cannot tell.
struct RunChoice {
    /// The index along each dimension that is neither time nor depth, by the dimension's name.
    std::vector<std::pair<std::string, long long>> select;
};

/// A data file as it was scanned: what every reader of it needs to place and read its cells
/// without reading it whole again. Made by ScanRun (or the loading scan's ScanDataFile).
struct ScannedRun {
    std::string path;
    FileStamp stamp;       ///< the file as scanned
    ScannedFile scanned;   ///< counts, thickness, units, range, where its rows ended early
    RowIndex index;        ///< where its rows start (with a header)
    double thickness = 50; ///< mm per layer: the header's, 50 for a file without one
    /// The range of its values the scan found; empty (low > high) when it holds none.
    double low = 0, high = -1;
    /// The read error that ended its rows early, if one did.
    std::optional<AppError> endedBy;

    /// The edges of its layers, mm below the surface, from the top of layer 1 to the bottom of
    /// the last, when they differ in thickness; empty when every layer is `thickness` thick.
    std::vector<double> layerEdges;
    /// The year BP at the start of each data row and, last, at the end of the last one, when
    /// the file states its times; empty when data row r is the year totalRows + 1 - r of the
    /// runs shown with it (the text files).
    std::vector<double> rowYears;
    /// Its years come from dates ("days since 1850-01-01"): they can be shown as calendar years.
    bool datedYears = false;
    /// Its values are single-precision floats: each is written as the shortest decimal that
    /// reads back as that float ("272.7076", not 272.707580566406).
    bool floatValues = false;
    /// The field of the file that is the run (a netCDF variable), empty for a text file, and
    /// the choice along its other dimensions, for the user ("lat=3 (45.5 degrees_north)").
    std::string variable, chosen;
    RunChoice choice; ///< the choice it was scanned with, to scan it again

    /// Reads the rows of a run in another format; null for a text file.
    std::shared_ptr<const RunFormat> format;

    /// The depth of the top and of the bottom of layer `layer` (from 1), mm below the surface.
    double layerTop(long long layer) const { return LayerTopOf(layerEdges, thickness, layer); }
    double layerBottom(long long layer) const
    {
        return LayerBottomOf(layerEdges, thickness, layer);
    }
    /// The depth of the bottom of its last layer, mm.
    double deepest() const { return layerBottom(scanned.cols); }
    /// The year BP at the start of data row `row` when the years are counted from `totalRows`
    /// (row 1 the year totalRows), or as the file states them.
    double yearOfRow(long long row, long long totalRows) const
    {
        return YearOfRow(rowYears, row, totalRows);
    }
    /// The name the user gave it: the path, and the field of the file after a colon.
    std::string name() const { return variable.empty() ? path : path + ":" + variable; }
};

/// The run for the user, in a title or a readout: the file's bare name, its field after a colon
/// and the choice along its other dimensions ("soil.nc:TSOI [lat=3 (45.5 degrees_north)]").
std::string RunLabel(const ScannedRun& run);

/// What a scanned run holds, in a few lines for the user (FileSummary for a text file); a run
/// that states its years and layers names them.
std::string RunSummary(const ScannedRun& run);

/// Reads runs of another format than the text files: `claims` tells a name of such a run
/// ("soil.nc", "soil.nc:tsl"), `scan` scans it as ScanRun does (errors as AppError).
struct RunReader {
    std::function<bool(const std::string& name)> claims;
    /// The file a name it claims reads ("soil.nc" of "soil.nc:TSOI").
    std::function<std::string(const std::string& name)> fileOf;
    std::function<ScannedRun(const std::string& name, const RunChoice& choice)> scan;
};
/// Adds a reader of another format; the programs add theirs at their start.
void AddRunReader(RunReader reader);
/// The reader that claims `name`, or null for a text file.
const RunReader* ReaderOf(const std::string& name);

/// Scans `path` as the main window's loading scan does (a read error in its rows ends them,
/// noted); its units without blanks at either end. Open and header errors propagate as
/// AppError.
/// A run of another format (a name a reader claims) is scanned by its reader, with `choice`.
ScannedRun ScanRun(const std::string& path, const RunChoice& choice = {});

/// The data rows of a scanned file, read as one: opened after its header, the scan's index
/// taken, not looked at for changes at every row. `changed` tells whether the file is no
/// longer the one scanned already now; RowStream::changedOnDisk() tells it at the end. A
/// reader drops everything it read when either holds.
/// A run of another format is opened by its format.
std::unique_ptr<RowSource> OpenScannedRows(const ScannedRun& run, bool& changed);
