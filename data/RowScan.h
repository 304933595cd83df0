#pragma once

#include "core/RowIndex.h"

#include <cstdint>

class TextFile;

/// What reading the data rows of a file found.
struct RowScanResult {
    double low, high;   ///< the range widened by every value read that is not missing
    long long rows = 0; ///< whole rows read
};

/// How the rows are shared between the two cores; tests make both small.
struct RowScanSplit {
    std::int64_t fromBytes = 4 << 20; ///< rows after the header shorter than this: one core
    long long checkpointRows = 1024;  ///< rows between two points the halves are joined at
};

/// Reads up to `rows` data rows of `cols` numbers each from where `file` stands (the first data
/// row; a negative `rows`: rows up to the end of the file), widening [low, high] by every value
/// that is not missing, and notes where the rows start in `index`. A read error ends the rows: it
/// propagates as AppError after `result` holds what was read before it (the range of every value
/// before the error, the whole rows).
///
/// A large file is read by two threads: this one from the first row, another from the first
/// line after the middle of the rows, taken as the start of a row. When this thread reaches
/// that line as the start of a row, the other's rows are taken up to its last checkpoint within
/// the file's rows and this thread reads on from there; when it does not (rows spanning lines
/// put a row start elsewhere), it reads on alone. Either way every value is read as a single
/// reading from the start would read it, and the result and the errors are the same.
void ScanRows(TextFile& file, long long rows, long long cols, RowScanResult& result,
              RowIndex& index, const RowScanSplit& split = {});
