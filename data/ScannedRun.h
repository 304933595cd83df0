#pragma once

#include "core/AppError.h"
#include "core/RowIndex.h"

#include <memory>
#include <optional>
#include <string>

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

    /// The depth of the top and of the bottom of layer `layer` (from 1), mm below the surface.
    /// Every layer of a text file is `thickness` thick.
    double layerTop(long long layer) const { return static_cast<double>(layer - 1) * thickness; }
    double layerBottom(long long layer) const { return static_cast<double>(layer) * thickness; }
};

/// Scans `path` as the main window's loading scan does (a read error in its rows ends them,
/// noted); its units without blanks at either end. Open and header errors propagate as
/// AppError.
ScannedRun ScanRun(const std::string& path);

class RowStream;

/// The data rows of a scanned file, read as one: opened after its header, the scan's index
/// taken, not looked at for changes at every row. `changed` tells whether the file is no
/// longer the one scanned already now; RowStream::changedOnDisk() tells it at the end. A
/// reader drops everything it read when either holds.
std::unique_ptr<RowStream> OpenScannedRows(const ScannedRun& run, bool& changed);
