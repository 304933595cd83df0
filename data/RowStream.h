#pragma once

#include "core/Decimals.h"
#include "data/RowSource.h"
#include "data/TextFile.h"

#include <memory>
#include <string>
#include <vector>

/// The data rows of a file with a header, read one after the other as they are asked for,
/// keeping only the values of the columns asked for: memory does not grow with the file.
///
/// Row r holds `cols` numbers read one by one (they may span lines), the rest of the line of
/// the last one skipped. A read error ends the rows: the row it lies in keeps the values read
/// before it, every later row reads as missing, and nothing is reported.
///
/// A file changed on disk while it is read plays on as it was where it can: touched, appended
/// to, its permissions changed, or replaced by a new file under its name (the open file keeps
/// the old content). A file rewritten in place (the bytes just before the reading position are
/// no longer those read there) or cut short ends its rows at the row read last, whose values
/// stand: no value of the rewritten file is ever taken (changedAt() tells the row).
class RowStream : public RowSource {
public:
    /// `file` stands at the first data row; rows past `rows` repeat row `rows`. `scanned`, the
    /// loading scan's row index, is taken over when it stands for this very file.
    RowStream(std::unique_ptr<TextFile> file, long long cols, long long rows,
              const RowIndex* scanned = nullptr);

    /// The values of row `row` (clamped to 1..rows) at the columns `columns` (from 1,
    /// ascending), in their order; a column past the row's end reads `missing`. Reading on is
    /// cheap; any other row is found again from the noted row start at or before it (the
    /// stream notes where rows start as it first reads them, in an index of bounded size that
    /// takes its room at once, so memory stays flat).
    const std::vector<double>& values(long long row, const std::vector<long long>& columns,
                                      double missing) override;

    /// Off: the file is not looked at for changes at every row (a look costs a system call,
    /// as much as reading a row); the reader that turns it off must drop every value it took
    /// when changedOnDisk() holds at its end. On at first.
    void watchEveryRow(bool on) { watching_ = on; }

    /// On: the decimals of every value kept are noted (decimals()). Off at first.
    void noteDecimals(bool on) override { notingDecimals_ = on; }
    /// The decimals of the values kept while noteDecimals was on.
    const Decimals& decimals() const override { return decimals_; }

    long long cols() const override { return cols_; }
    long long rows() const override { return rows_; }
    /// The row read last before the file was seen rewritten in place or cut short; -1: not seen.
    long long changedAt() const override { return changedAt_; }
    /// The file changed on disk in any way since it was opened (also only touched or appended
    /// to): for a reader that must have read the file as one, unchanged.
    bool changedOnDisk() const override { return changedAt_ >= 0 || !(file_->stamp() == opened_); }
    /// The row whose values were asked for last (0: none yet).
    long long current() const { return current_; }
    /// Every row from `row` on reads as row `row` does: it is the last row or lies past it,
    /// or a read error ended the rows before it. Known once the rows up to `row` were read.
    bool settledAt(long long row) const override
    {
        return row >= rows_ || (endedAt_ != 0 && endedAt_ < row && row <= current_) ||
               (changedAt_ >= 0 && changedAt_ < row && row <= current_);
    }

private:
    /// Reads the row at the file's position; keeps the asked columns when `keep`.
    void readRow(bool keep);
    /// The file's stamp changed since stamp_: whether it was rewritten in place or cut short,
    /// not only touched or appended to.
    bool rewritten() const;
    /// How many rows from current() + 1 on, up to `last`, are known to take one line each and
    /// to hold no read error (the loading scan read them whole, and its noted rows show one
    /// line per row around them): they may be passed over line by line. 0 when none is.
    long long oneLineRowsAhead(long long last) const;
    /// Notes the bytes just before the reading position, to tell a rewrite from a touch.
    void keepRecentBytes();

    std::unique_ptr<TextFile> file_;
    TextFile::Position first_; ///< start of row 1
    TextFile::Position start_; ///< start of the current row
    long long cols_, rows_;
    long long current_ = 0;
    long long endedAt_ = 0; ///< the row a read error ended the rows in (0: none yet)
    FileStamp opened_;      ///< the file as it was opened
    FileStamp stamp_;       ///< the file as it was last seen unchanged in what was read
    std::string recent_;    ///< bytes just before recentEnd_, as read
    std::int64_t recentEnd_ = 0;
    long long changedAt_ = -1; ///< the row read last before the file was seen changed
    bool watching_ = true;     ///< the file is looked at for changes at every row
    bool notingDecimals_ = false;
    Decimals decimals_;
    double missing_ = 0;
    std::vector<long long> columns_;
    long long lastWanted_ = 0; ///< the last of columns_ within the file's columns
    std::vector<double> values_;
    RowIndex index_;          ///< where rows read so far start
    long long wholeRows_ = 0; ///< rows the loading scan read whole (when its index was taken)
};
