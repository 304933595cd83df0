#pragma once

#include "core/Decimals.h"

#include <vector>

/// The data rows of a run, whatever its file's format, read as they are asked for: the values
/// of one row at the columns asked for. Rows and columns count from 1.
class RowSource {
public:
    virtual ~RowSource() = default;

    /// The values of row `row` (clamped to 1..rows) at the columns `columns` (from 1,
    /// ascending), in their order; a missing value, and a column past the last, reads
    /// `missing`.
    virtual const std::vector<double>& values(long long row, const std::vector<long long>& columns,
                                              double missing) = 0;
    /// On: the decimals of every value kept are noted (decimals()). Off at first.
    virtual void noteDecimals(bool on) = 0;
    /// The decimals of the values kept while noteDecimals was on.
    virtual const Decimals& decimals() const = 0;
    virtual long long cols() const = 0;
    virtual long long rows() const = 0;
    /// The file changed on disk in any way since it was opened: a reader that must have read
    /// it as one, unchanged, drops what it read.
    virtual bool changedOnDisk() const = 0;
    /// Every row from `row` on reads as row `row` does: it is the last row or lies past it (a
    /// reader whose rows can end early knows more).
    virtual bool settledAt(long long row) const { return row >= rows(); }
    /// The row read last before the file was seen rewritten in place or cut short; -1: not
    /// seen (or a reader that drops its file's changes only at the end, by changedOnDisk).
    virtual long long changedAt() const { return -1; }
};
