#include "data/RowScan.h"

#include "core/AppError.h"
#include "core/Constants.h"
#include "core/Threads.h"
#include "data/DataRow.h"
#include "data/TextFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include <unistd.h>
#include <vector>

namespace {

/// Reads one row of `cols` numbers and the rest of its line, widening [lo, hi].
inline void readRow(TextFile& file, long long cols, double& lo, double& hi)
{
    ReadDataRow(file, cols, [&](long long, double value) {
        if (value != kMissing) {
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
    });
}

/// The offset of the first line start at or after `from`, or -1: the byte after the first LF.
std::int64_t lineStartAfter(const TextFile& file, std::int64_t from, std::int64_t size)
{
    char buffer[4096];
    for (std::int64_t at = from; at < size;) {
        const long n = file.readAt(buffer, sizeof buffer, at);
        if (n <= 0)
            return -1;
        if (const void* lf = std::memchr(buffer, '\n', static_cast<std::size_t>(n)))
            return at + (static_cast<const char*>(lf) - buffer) + 1;
        at += n;
    }
    return -1;
}

/// The second half: rows read from a line start taken as the start of a row, with the range
/// so far noted every few rows, until the file ends, a read error, or the first half no longer
/// needs them. Rows and lines count from 1 at that line.
struct SecondHalf {
    struct Checkpoint {
        long long rows;
        TextFile::Position at;
        double lo, hi;
    };
    std::vector<Checkpoint> checkpoints;
    RowIndex index;
    std::atomic<bool> stop{false};

    void run(const std::string& path, const FileStamp& stamp, std::int64_t start, long long cols,
             long long every, double lo, double hi)
    {
        checkpoints.push_back({0, {start, 1}, lo, hi});
        try {
            TextFile file(path);
            if (!(file.stamp() == stamp))
                return; // not the file the first half reads
            file.seek({start, 1});
            for (long long done = 0; !stop.load(std::memory_order_relaxed);) {
                const TextFile::Position at = file.tell();
                index.add(done + 1, at.offset, at.line);
                readRow(file, cols, lo, hi);
                ++done;
                if (done % every == 0)
                    checkpoints.push_back({done, file.tell(), lo, hi});
                if (file.eof())
                    break;
            }
        } catch (...) {
            // The rows end here for this half; the checkpoints before stand.
        }
    }
};

} // namespace

void ScanRows(TextFile& file, long long rows, long long cols, RowScanResult& result,
              RowIndex& index, const RowScanSplit& split)
{
    index.path = file.path();
    index.stamp = file.stamp();
    index.cols = cols;
    index.rowsComplete = 0;
    index.endedByError = false;
    result.rows = 0;
    if (cols <= 0 || rows == 0)
        return; // no value to read, however many rows are announced
    if (rows < 0) {
        // A negative count reads the rows up to the end of the file, as the static graphs draw
        // them; blank lines at the end hold no row. No row start is noted: such a file is
        // drawn by reading it whole.
        double lo = result.low;
        double hi = result.high;
        try {
            while (!file.onlyBlanksLeft()) {
                readRow(file, cols, lo, hi);
                ++result.rows;
            }
        } catch (const AppError&) {
            result.low = lo;
            result.high = hi;
            throw;
        }
        result.low = lo;
        result.high = hi;
        return;
    }

    // A second thread takes the rows from the first line after the middle, when the rows are
    // long enough to share.
    SecondHalf half;
    SecondCore worker;
    std::int64_t join = -1;
    const TextFile::Position first = file.tell();
    const std::int64_t size = index.stamp.size;
    if (size - first.offset >= split.fromBytes && split.fromBytes >= 0 && SecondCore::available()) {
        join = lineStartAfter(file, first.offset + (size - first.offset) / 2, size);
        if (join > first.offset) {
            const double lo = result.low;
            const double hi = result.high;
            const long long every = std::max<long long>(split.checkpointRows, 1);
            worker.start([&half, path = file.path(), stamp = index.stamp, join, cols, every, lo,
                          hi] { half.run(path, stamp, join, cols, every, lo, hi); });
        }
    }
    auto stopWorker = [&] {
        if (worker.started()) {
            half.stop = true;
            worker.join();
        }
    };

    double lo = result.low;
    double hi = result.high;
    try {
        for (long long row = 1; row <= rows; ++row) {
            TextFile::Position at = file.tell();
            if (worker.started() && at.offset >= join) {
                if (at.offset > join) {
                    stopWorker(); // rows spanning lines: no row starts there
                } else {
                    worker.join();
                    // The second half's rows, up to its last checkpoint within the file's rows.
                    const long long need = rows - (row - 1);
                    const SecondHalf::Checkpoint* last = &half.checkpoints.front();
                    for (const auto& c : half.checkpoints)
                        if (c.rows <= need)
                            last = &c;
                    for (const RowIndex::Entry& e : half.index.entries()) {
                        if (e.row > last->rows)
                            break;
                        index.add(row - 1 + e.row, e.offset, at.line + e.line - 1);
                    }
                    lo = std::min(lo, last->lo);
                    hi = std::max(hi, last->hi);
                    at = {last->at.offset, at.line + last->at.line - 1};
                    file.seek(at);
                    row += last->rows;
                    index.rowsComplete = row - 1;
                    result.rows = row - 1;
                    if (row > rows)
                        break;
                }
            }
            index.add(row, at.offset, at.line);
            readRow(file, cols, lo, hi);
            index.rowsComplete = row;
            result.rows = row;
        }
    } catch (const AppError&) {
        stopWorker();
        index.endedByError = true;
        result.low = lo;
        result.high = hi;
        throw;
    } catch (...) {
        stopWorker();
        throw;
    }
    stopWorker();
    result.low = lo;
    result.high = hi;
}
