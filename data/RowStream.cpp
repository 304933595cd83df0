#include "data/RowStream.h"

#include "core/AppError.h"
#include "data/DataRow.h"

#include <algorithm>

namespace {
/// Bytes kept from just before the reading position, to tell a rewrite from a touch.
constexpr std::size_t kRecent = 64;
} // namespace

RowStream::RowStream(std::unique_ptr<TextFile> file, long long cols, long long rows,
                     const RowIndex* scanned)
    : file_(std::move(file))
    , first_(file_->tell())
    , start_(first_)
    , cols_(cols)
    , rows_(rows)
    , opened_(file_->stamp())
    , stamp_(opened_)
{
    // The room first: the scan's entries then fit without another allocation.
    index_.reserveAll();
    recent_.reserve(kRecent);
    if (scanned && scanned->standsFor(file_->path(), stamp_, cols)) {
        index_ = *scanned;
        wholeRows_ = scanned->rowsComplete;
    }
}

long long RowStream::oneLineRowsAhead(long long last) const
{
    const long long row = current_ + 1;
    if (row > wholeRows_ || row > last)
        return 0;
    const RowIndex::Entry* noted = index_.at(row);
    if (!noted || noted + 1 == index_.entries().data() + index_.entries().size())
        return 0;
    const RowIndex::Entry* next = noted + 1;
    // As many lines as rows between two noted rows: every row there is one line. The reading
    // must also stand at the start of `row` on that count.
    if (next->line - next->row != noted->line - noted->row ||
        file_->line() != noted->line + (row - noted->row))
        return 0;
    return std::min({last, next->row - 1, wholeRows_}) - row + 1;
}

void RowStream::keepRecentBytes()
{
    // Right after a refill the buffer holds none of them: the bytes kept before stay (they
    // still say what the file held where they were read).
    const std::string_view bytes = file_->recent(kRecent);
    if (bytes.empty())
        return;
    recent_.assign(bytes.data(), bytes.size());
    recentEnd_ = file_->tell().offset;
}

bool RowStream::rewritten() const
{
    const FileStamp now = file_->stamp();
    if (now == stamp_)
        return false;
    if (now.size < stamp_.size)
        return true; // cut short: rows still to come are gone
    // The bytes read last are where they were, as they were: the file was touched or grew.
    if (recent_.empty())
        return false;
    std::string there(recent_.size(), '\0');
    const auto from = recentEnd_ - static_cast<std::int64_t>(recent_.size());
    return file_->readAt(there.data(), there.size(), from) != static_cast<long>(there.size()) ||
           there != recent_;
}

void RowStream::readRow(bool keep)
{
    start_ = file_->tell();
    index_.add(current_ + 1, start_.offset, start_.line);
    std::size_t next = 0;
    try {
        const auto take = [&](long long col, double value) {
            if (next < columns_.size() && columns_[next] == col) {
                values_[next++] = value;
                if (notingDecimals_)
                    decimals_.note(file_->lastToken());
            }
        };
        if (keep && lastWanted_ < cols_ && oneLineRowsAhead(current_ + 1) == 1) {
            // A row the loading scan read whole, on one line, holds no error: its numbers are
            // read up to the last column wanted, the rest of its line passed over (a view of
            // the top layers reads only those).
            for (long long col = 1; col <= lastWanted_; ++col)
                take(col, file_->readNumber());
            file_->skipLine();
        } else if (keep) {
            ReadDataRow(*file_, cols_, take);
        } else {
            SkipDataRow(*file_, cols_);
        }
        if (watching_)
            keepRecentBytes();
    } catch (const AppError&) {
        // The values read before the error stay; the rest of this row and every later row
        // are missing.
        endedAt_ = current_ + 1;
        if (keep)
            std::fill(values_.begin() + static_cast<std::ptrdiff_t>(next), values_.end(), missing_);
    }
}

const std::vector<double>& RowStream::values(long long row, const std::vector<long long>& columns,
                                             double missing)
{
    const long long target = std::clamp(row, 1LL, std::max(rows_, 1LL));
    const bool sameColumns = columns == columns_ && missing == missing_;
    if (changedAt_ < 0 && watching_) {
        if (const FileStamp now = file_->stamp(); !(now == stamp_)) {
            if (rewritten())
                changedAt_ = current_;
            else
                stamp_ = now; // touched or appended to: what was read stands, and so does the rest
        }
    }
    if (!sameColumns) {
        columns_ = columns;
        missing_ = missing;
        values_.assign(columns_.size(), missing_);
        lastWanted_ = 0;
        for (const long long c : columns_)
            if (c <= cols_)
                lastWanted_ = std::max(lastWanted_, c);
    }
    if (changedAt_ >= 0) {
        // The file changed: only the values already taken stand.
        if (target != current_ || !sameColumns)
            values_.assign(columns_.size(), missing_);
        current_ = std::max(current_, target);
        return values_;
    }
    const RowIndex::Entry* noted = index_.at(target);
    if (target < current_) {
        // A row read before: found again from the noted row start at or before it.
        if (noted)
            file_->seek({noted->offset, noted->line});
        else
            file_->seek(first_);
        current_ = noted ? noted->row - 1 : 0;
        endedAt_ = 0;
    } else if (noted && noted->row > current_ + 1 && endedAt_ == 0) {
        // A row far ahead whose start is known: no need to read the rows before it.
        file_->seek({noted->offset, noted->line});
        current_ = noted->row - 1;
    } else if (target == current_ && !sameColumns && (endedAt_ == 0 || endedAt_ == current_)) {
        // Other columns of the current row: it is read again from where it starts.
        file_->seek(start_);
        --current_;
        endedAt_ = 0;
    }
    while (current_ < target) {
        if (endedAt_ != 0) {
            values_.assign(columns_.size(), missing_);
            current_ = target;
            break;
        }
        // Rows the loading scan read whole, one line each, are passed over by their line
        // breaks: their values need no reading, and they hold no error.
        if (const long long lines = oneLineRowsAhead(target - 1); lines > 0) {
            for (long long i = 0; i < lines; ++i)
                file_->skipLine();
            current_ += lines;
            if (watching_)
                keepRecentBytes();
            continue;
        }
        readRow(current_ + 1 == target);
        ++current_;
        if (endedAt_ != 0 && current_ < target) {
            values_.assign(columns_.size(), missing_);
            current_ = target;
        }
    }
    // Columns past the file's own count are missing.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] > cols_ || columns_[i] < 1)
            values_[i] = missing_;
    return values_;
}
