#include "data/CellSeries.h"

#include "core/AppError.h"
#include "core/Constants.h"
#include "core/Decimals.h"
#include "data/DataFiles.h"
#include "data/DataRow.h"
#include "data/TextFile.h"

#include "core/Threads.h"
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
/// Rows, and values within a long row, between two looks at the flags and at the file's stamp.
constexpr long long kPollRows = 1024;
constexpr long long kPollValues = 1 << 16;

/// Why a reader stopped before its last row, other than a read error.
enum class Halt { Cancelled, Stopped, Changed };
struct Halted {
    Halt why;
};

/// What the readers of one request share.
struct Plan {
    long long cols = 0;
    long long column = 0;     ///< the history's column; outside 1..cols: none kept
    long long profileRow = 0; ///< the profile's row; 0: none
    bool toEnd = false;       ///< rows up to the end of the file (a negative count)
    bool growHistory = false; ///< the history takes an entry per row read (with toEnd)
    FileStamp stamp;          ///< the file as it was drawn
    const std::atomic<bool>* cancel = nullptr;
};

/// Reads rows by the rules of the other readers (RowStream::readRow): a row is `cols` numbers
/// that may span lines, the rest of the last one's line skipped. Keeps the history's value of
/// each row and the profile row's values, each where it belongs in the vectors handed over
/// (which two readers of disjoint rows may share); a missing value stays NaN.
class RowReader {
public:
    enum class Ended { Done, ReadError, Halted };

    RowReader(TextFile& file, const Plan& plan, std::vector<double>& history,
              std::vector<double>& profile)
        : file_(file)
        , plan_(plan)
        , history_(history)
        , profile_(profile)
        , keepColumn_(plan.column >= 1 && plan.column <= plan.cols)
    {
    }

    /// Also stop when `stop` is set.
    void stopWith(const std::atomic<bool>* stop) { stop_ = stop; }
    /// Called at every look at the flags with the reader's offset in the file.
    std::function<void(std::int64_t)> onPoll;

    /// Reads rows `from`..`to` from where the file stands (the start of row `from`). A read
    /// error ends them: the values read before it stay.
    Ended read(long long from, long long to)
    {
        try {
            poll();
            for (long long row = from; row <= to; ++row) {
                // Rows up to the end of the file: blank lines at its end hold no row.
                if (plan_.toEnd && file_.onlyBlanksLeft())
                    break;
                readRow(row);
            }
        } catch (const AppError& e) {
            error_ = e;
            return Ended::ReadError;
        } catch (const Halted& h) {
            halt_ = h.why;
            return Ended::Halted;
        }
        return Ended::Done;
    }

    const std::optional<AppError>& error() const { return error_; }
    Halt halt() const { return halt_; }
    const Decimals& decimals() const { return decimals_; }

private:
    void readRow(long long row)
    {
        if (plan_.growHistory)
            history_.push_back(kNaN);
        const bool cell = keepColumn_ && static_cast<std::size_t>(row - 1) < history_.size();
        if (row == plan_.profileRow) {
            const auto kept = static_cast<long long>(profile_.size());
            ReadDataRow(file_, plan_.cols, [&](long long col, double value) {
                if (col <= kept)
                    keep(value, profile_[static_cast<std::size_t>(col - 1)]);
                if (cell && col == plan_.column)
                    keep(value, history_[static_cast<std::size_t>(row - 1)]);
                if (--budget_ == 0)
                    poll();
            });
        } else if (cell) {
            // A data row as ReadDataRow reads it, the numbers before and after the column of
            // the history read in runs, only to know that they are numbers: the hot path of a
            // history, faster than a look at every column.
            skip(plan_.column - 1);
            keep(file_.readNumber(), history_[static_cast<std::size_t>(row - 1)]);
            skip(plan_.cols - plan_.column);
            file_.skipLine();
        } else {
            skip(plan_.cols);
            file_.skipLine();
        }
        if (--rowBudget_ == 0)
            poll();
    }

    /// Reads `n` numbers, only to know they are numbers.
    void skip(long long n)
    {
        while (n > 0) {
            const long long k = std::min(n, budget_);
            for (long long i = 0; i < k; ++i)
                file_.readNumber();
            n -= k;
            budget_ -= k;
            if (budget_ == 0)
                poll();
        }
    }

    void keep(double value, double& into)
    {
        if (value == kMissing)
            return; // stays NaN
        into = value;
        decimals_.note(file_.lastToken());
    }

    void poll()
    {
        budget_ = kPollValues;
        rowBudget_ = kPollRows;
        if (plan_.cancel->load(std::memory_order_relaxed))
            throw Halted{Halt::Cancelled};
        if (stop_ && stop_->load(std::memory_order_relaxed))
            throw Halted{Halt::Stopped};
        // A file rewritten in place while it is read: its values are no longer the ones drawn.
        if (!(file_.stamp() == plan_.stamp))
            throw Halted{Halt::Changed};
        if (onPoll)
            onPoll(file_.tell().offset);
    }

    TextFile& file_;
    const Plan& plan_;
    std::vector<double>& history_;
    std::vector<double>& profile_;
    const bool keepColumn_;
    const std::atomic<bool>* stop_ = nullptr;
    long long budget_ = kPollValues;
    long long rowBudget_ = kPollRows;
    Decimals decimals_;
    std::optional<AppError> error_;
    Halt halt_ = Halt::Stopped;
};

/// How reading all the rows ended, for the series' message.
struct Outcome {
    RowReader::Ended ended = RowReader::Ended::Done;
    std::optional<AppError> error;
    Halt halt = Halt::Stopped;
    Decimals decimals;

    void take(const RowReader& reader, RowReader::Ended how)
    {
        ended = how;
        if (how == RowReader::Ended::ReadError)
            error = reader.error();
        if (how == RowReader::Ended::Halted)
            halt = reader.halt();
    }
};

std::string cancelledMessage(const std::string& path)
{
    return fileMessage("Reading cancelled", path);
}

std::string changedMessage(const std::string& path, const char* when)
{
    return fileMessage("File changed", path) + ": it changed on disk " + when +
           "; draw it again to see its values";
}

/// The request's file, open and past its header, with what the header says in `series`; null
/// with series.message saying why when it is gone, changed since it was drawn, headerless or
/// its header cannot be read.
std::unique_ptr<TextFile> openPastHeader(const CellRequest& req, CellSeries& series)
{
    auto file = std::make_unique<TextFile>();
    try {
        file->open(req.path);
    } catch (const AppError& e) {
        series.message = std::string(e.what()) + ": the file drawn is gone or cannot be read now";
        return nullptr;
    }
    if (!(file->stamp() == req.stamp)) {
        series.message = changedMessage(req.path, "since it was drawn");
        return nullptr;
    }
    try {
        const DataLayout layout = ReadLayout(*file, true);
        if (!layout.first.hasHeader) {
            // Without a header: as many columns as its first line has fields, rows up to the
            // end of the file, no thickness or units, as the static graphs draw it.
            if (!layout.first.hasValue) {
                series.message = NoValuesInFirstLine(req.path);
                return nullptr;
            }
            series.cols = layout.first.fields;
            series.rows = -1;
            return file;
        }
        series.cols = layout.header.layers;
        series.units = layout.header.units;
        // A header announcing no row (0 or fewer) has no data row to read.
        series.rows = std::max(layout.header.rows, 0LL);
        series.thickness = layout.header.thickness;
    } catch (const AppError& e) {
        series.message = e.what();
        series.cols = series.rows = 0;
        series.thickness = 0;
        series.units.clear();
        return nullptr;
    }
    return file;
}

/// The values the file can hold at most: every value takes a character and a separator (one
/// more may be read as 0 from the blanks at the end).
long long mostValuesOf(const FileStamp& stamp)
{
    return std::max<std::int64_t>(stamp.size, 0) / 2 + 1;
}

/// The rows of `cols` values the file can hold at most.
long long mostRowsOf(const FileStamp& stamp, long long cols)
{
    return std::max<std::int64_t>(stamp.size, 0) / (2 * std::max(cols, 1LL)) + 1;
}

/// The noted row start at or before the byte `middle`, among rows 2..rows; null when none.
const RowIndex::Entry* middleRow(const RowIndex& index, std::int64_t middle, long long rows)
{
    const std::vector<RowIndex::Entry>& entries = index.entries();
    const auto byOffset =
        std::upper_bound(entries.begin(), entries.end(), middle,
                         [](std::int64_t at, const RowIndex::Entry& e) { return at < e.offset; });
    const auto byRow =
        std::upper_bound(entries.begin(), entries.end(), rows,
                         [](long long row, const RowIndex::Entry& e) { return row < e.row; });
    const auto end = std::min(byOffset, byRow);
    if (end == entries.begin() || (end - 1)->row < 2)
        return nullptr;
    return &*(end - 1);
}

/// Sets the series' message, decimals and flags from how its reading ended; no values are
/// kept of a cancelled reading or of a file that changed while it was read.
void finish(CellSeries& series, const Outcome& outcome, const TextFile& file,
            const CellRequest& req)
{
    series.decimals = outcome.decimals.value();
    const bool halted = outcome.ended == RowReader::Ended::Halted;
    if (halted && outcome.halt == Halt::Cancelled) {
        series.cancelled = true;
        series.message = cancelledMessage(req.path);
    } else if ((halted && outcome.halt == Halt::Changed) || !(file.stamp() == req.stamp)) {
        series.message = changedMessage(req.path, "while it was read");
    } else {
        if (outcome.error)
            series.message = std::string(outcome.error->what()) + "; its rows end there";
        return;
    }
    series.history.clear();
    series.profile.clear();
    series.decimals = -1;
}

} // namespace

namespace {

/// The start both reads share: nothing when the read is cancelled or the file cannot be read
/// (`series` says why); otherwise the file open past its header, `plan` for its columns, the
/// rows it can hold in `rows`, and room for the profile.
std::unique_ptr<TextFile> startReading(const CellRequest& req, const std::atomic<bool>& cancel,
                                       CellSeries& series, Plan& plan, long long& rows)
{
    if (cancel.load()) {
        series.cancelled = true;
        series.message = cancelledMessage(req.path);
        return nullptr;
    }
    std::unique_ptr<TextFile> file = openPastHeader(req, series);
    if (!file)
        return nullptr;
    plan.cols = series.cols;
    plan.toEnd = series.rows < 0;
    plan.stamp = req.stamp;
    plan.cancel = &cancel;
    // Past what the file can hold every row is missing: no room is taken for it.
    rows = plan.toEnd ? std::numeric_limits<long long>::max()
                      : std::min<long long>(series.rows, mostRowsOf(req.stamp, series.cols));
    series.profile.assign(
        static_cast<std::size_t>(std::clamp(series.cols, 0LL, mostValuesOf(req.stamp))), kNaN);
    return file;
}

} // namespace

CellSeries ReadCellSeries(const CellRequest& req, const std::atomic<bool>& cancel,
                          const std::function<void(double)>& progress, const CellSplit& split)
{
    CellSeries series;
    Plan plan;
    long long rows = 0;
    const std::unique_ptr<TextFile> file = startReading(req, cancel, series, plan, rows);
    if (!file)
        return series;
    plan.column = req.column;
    plan.growHistory = plan.toEnd;
    plan.profileRow = req.row >= 1 && req.row <= rows ? req.row : 0;
    if (plan.toEnd)
        series.rows = 0;
    else
        series.history.assign(static_cast<std::size_t>(std::max(rows, 0LL)), kNaN);
    if (series.cols <= 0 || rows <= 0) {
        series.decimals = 0;
        return series; // no value to read, however many rows are announced
    }

    const TextFile::Position first = file->tell();
    const std::int64_t bytes = std::max<std::int64_t>(req.stamp.size - first.offset, 1);
    const RowIndex::Entry* join = nullptr;
    if (!plan.toEnd && split.fromBytes >= 0 && req.stamp.size - first.offset >= split.fromBytes &&
        SecondCore::available() && req.index.standsFor(req.path, req.stamp, series.cols))
        join = middleRow(req.index, first.offset + (req.stamp.size - first.offset) / 2, rows);

    // The second half's progress, read by the first, which alone calls `progress`.
    std::atomic<std::int64_t> secondDone{0};
    RowReader reader(*file, plan, series.history, series.profile);
    if (progress)
        reader.onPoll = [&](std::int64_t at) {
            const auto done = static_cast<double>(at - first.offset + secondDone.load());
            progress(std::clamp(done / static_cast<double>(bytes), 0.0, 1.0));
        };

    Outcome outcome;
    if (!join) {
        outcome.take(reader, reader.read(1, rows));
    } else {
        // Two halves, split at a noted row start near the middle of the rows' bytes, each read
        // by its own reader; the second half's values are taken when the first ends where the
        // second began, without a read error.
        std::atomic<bool> stop{false};
        std::optional<Outcome> second; // empty: the second half could not be read
        SecondCore worker([&, at = TextFile::Position{join->offset, join->line}] {
            try {
                TextFile half(req.path);
                if (!(half.stamp() == req.stamp))
                    return;
                half.seek(at);
                RowReader secondReader(half, plan, series.history, series.profile);
                secondReader.stopWith(&stop);
                secondReader.onPoll = [&](std::int64_t offset) {
                    secondDone.store(offset - at.offset, std::memory_order_relaxed);
                };
                Outcome o;
                o.take(secondReader, secondReader.read(join->row, rows));
                o.decimals = secondReader.decimals();
                second = std::move(o);
            } catch (...) {
                // The first half reads these rows itself.
            }
        });
        // Joined on every path, also when `progress` throws.
        struct Joiner {
            SecondCore& worker;
            std::atomic<bool>& stop;
            ~Joiner()
            {
                if (worker.started()) {
                    stop = true;
                    worker.join();
                }
            }
        } joiner{worker, stop};

        RowReader::Ended ended = reader.read(1, join->row - 1);
        const bool atJoin = ended == RowReader::Ended::Done && file->tell().offset == join->offset;
        if (!atJoin)
            stop = true;
        worker.join();
        if (atJoin && second) {
            outcome = *second;
        } else {
            // The second half's values are not taken: after a read error in the first half
            // every later value is missing; otherwise the first reads on alone.
            std::fill(series.history.begin() + (join->row - 1), series.history.end(), kNaN);
            if (plan.profileRow >= join->row)
                std::fill(series.profile.begin(), series.profile.end(), kNaN);
            secondDone = 0;
            if (ended == RowReader::Ended::Done)
                ended = reader.read(join->row, rows);
            outcome.take(reader, ended);
        }
    }
    outcome.decimals.add(reader.decimals());
    if (plan.toEnd)
        series.rows = static_cast<long long>(series.history.size());
    finish(series, outcome, *file, req);
    if (progress && !series.cancelled)
        progress(1.0);
    return series;
}

CellSeries ReadRowProfile(const CellRequest& req, const std::atomic<bool>& cancel)
{
    CellSeries series;
    Plan plan;
    long long rows = 0;
    const std::unique_ptr<TextFile> file = startReading(req, cancel, series, plan, rows);
    if (!file)
        return series;
    if (series.cols <= 0 || req.row < 1 || req.row > rows) {
        series.decimals = 0;
        return series;
    }
    plan.profileRow = req.row;

    long long from = 1;
    if (req.index.standsFor(req.path, req.stamp, series.cols)) {
        if (const RowIndex::Entry* noted = req.index.at(req.row)) {
            file->seek({noted->offset, noted->line});
            from = noted->row;
        }
    }
    std::vector<double> noHistory;
    RowReader reader(*file, plan, noHistory, series.profile);
    Outcome outcome;
    outcome.take(reader, reader.read(from, req.row));
    outcome.decimals = reader.decimals();
    finish(series, outcome, *file, req);
    return series;
}
