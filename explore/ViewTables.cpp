/*
 * Writes runs as CSV text, either the cells of a view or a whole file, with a header line built by
 * the same helper. ViewTable works from values already in memory and returns the table as one
 * string, dropping cells that repeat the row or layer before them. WholeFileTable reads the file
 * again row by row and hands the text on in pieces, so its caller may hold part of a table when it
 * is cancelled or throws.
 */
#include "explore/ViewTables.h"

#include "core/AppError.h"
#include "core/Constants.h"
#include "core/NumberText.h"
#include "data/RowSource.h"
#include "data/TextFile.h"
#include "explore/Difference.h"

#include <cmath>
#include <memory>

namespace {

// `columns` holds layer numbers from 1, in the order of the fields to come; a number of 0 or less
// stands for a cell without a layer and is headed "none". With `spans` there are two year columns,
// so each line must then begin with two years.
std::string headerOf(const ScannedRun& run, const ScannedRun* other,
                     const std::vector<std::int64_t>& columns, const std::string& note, bool spans)
{
    std::string title = ViewTitle(run, other);
    if (!note.empty())
        title += ", " + note;
    std::string line =
        spans ? TableField("oldest_year_bp (" + title + ")", TableStyle::Csv) + ",youngest_year_bp"
              : TableField("year_bp (" + title + ")", TableStyle::Csv);
    for (const std::int64_t c : columns) {
        line += ',';
        line += c > 0 ? TableNumber(run.layerTop(c), -1) + " to " +
                            TableNumber(run.layerBottom(c), -1) + " mm"
                      : std::string("none");
    }
    return line + '\n';
}

} // namespace

std::string ViewTable(const ViewPlan& plan, const ViewValues& values, const ScannedRun& run,
                      const ScannedRun* other, bool mean)
{
    // A line of a mean stands for several years: it says the oldest and the youngest of them,
    // both included.
    const bool spans = plan.thinnedRows && mean;
    std::string note =
        plan.thinnedRows ? (mean ? "each line the mean of its years" : "one year per pixel column")
                         : std::string();
    // Layers or rows thicker than a pixel take several cells alike: written once.
    const auto again = [](const std::vector<std::int64_t>& cells, int k) {
        // Cells without a row or layer (0 or less) never count as repeats: layers 1, 1, 2, 0, 0
        // give the columns 1, 2, none, none.
        const auto at = static_cast<std::size_t>(k);
        return k > 0 && cells[at] > 0 && cells[at] == cells[at - 1];
    };
    std::vector<std::int64_t> columns;
    // The loop over the values below skips cells by this same test; if the two differed, fields
    // would no longer stand under their headings.
    for (int y = 0; y < values.height; ++y)
        if (!again(plan.columnOfCell, y))
            columns.push_back(plan.columnOfCell[static_cast<std::size_t>(y)]);
    std::string out = headerOf(run, other, columns, note, spans);
    const std::vector<double>& grid = other ? values.difference : values.first;
    for (int x = 0; x < values.width; ++x) {
        const std::size_t at = static_cast<std::size_t>(x);
        const std::int64_t row = plan.rowOfCell[at];
        if (row <= 0 || again(plan.rowOfCell, x))
            continue; // no year of the file there, or the year of the line before
        if (spans) {
            // Both ends are included, hence the - 1: a cell of 10 rows from row 11 runs to row 20.
            const std::int64_t from = values.firstRowOfCell[at];
            const std::int64_t to = from + values.rowsPerCell[at] - 1;
            out += YearText(run.yearOfRow(from, plan.totalRows)) + ',' +
                   YearText(run.yearOfRow(to, plan.totalRows));
        } else {
            out += YearText(run.yearOfRow(row, plan.totalRows));
        }
        for (int y = 0; y < values.height; ++y) {
            if (again(plan.columnOfCell, y))
                continue;
            // The order of the cases matters: a mean comes first, whatever the files hold. A
            // difference without a known number of decimals is written from its two original
            // values, and a single float value as a float, so that digits from the wider double do
            // not show.
            const double v = values.at(grid, x, y);
            out += ',';
            // A value, a mean or a difference with the decimals of the files' values, not
            // the binary rest.
            if (spans)
                out += MeanNumber(v, values.decimals);
            else if (other && values.decimals < 0)
                out +=
                    DifferenceText(values.at(values.first, x, y), values.at(values.second, x, y));
            else if (run.floatValues && values.decimals < 0 && !std::isnan(v))
                out += FloatText(static_cast<float>(v));
            else
                out += TableNumber(v, values.decimals);
        }
        out += '\n';
    }
    return out;
}

bool WholeFileTable(const ScannedRun& run, const std::function<void(const std::string&)>& write,
                    const std::atomic<bool>& cancel, const std::function<void(double)>& progress)
{
    std::vector<std::int64_t> all;
    std::vector<long long> columns;
    for (long long c = 1; c <= run.scanned.cols; ++c) {
        all.push_back(c);
        columns.push_back(c);
    }
    // Goes out before the file is opened, so `write` has been called even if the run turns out to
    // have changed.
    write(headerOf(run, nullptr, all, "every year and layer", false));
    const auto changed = [&] {
        return AppError(fileMessage("File changed on disk", run.path) +
                        ": it changed since it was loaded; nothing is written");
    };
    bool changedNow = false;
    const std::unique_ptr<RowSource> stream = OpenScannedRows(run, changedNow);
    // Tested before the stream is dereferenced below.
    if (changedNow)
        throw changed();
    RowSource& rows = *stream;
    // Values with the decimals the file writes them with (the most seen up to the row: never
    // fewer than a value has, so every value is written exactly, trailing zeros kept).
    rows.noteDecimals(true);
    std::string piece;
    for (long long r = 1; r <= run.scanned.rows; ++r) {
        // Looked at once per row, so a cancel takes effect within a row; pieces already handed
        // over are not taken back.
        if (cancel.load(std::memory_order_relaxed))
            return false;
        piece += YearText(run.yearOfRow(r, run.scanned.rows));
        const std::vector<double>& values = rows.values(r, columns, kMissing);
        // Asked after the row's values have been read, so that the count takes in this row as
        // well.
        const int decimals = rows.decimals().value();
        for (const double v : values) {
            piece += ',';
            // The same marker that values() was told to use for a missing value; its field stays
            // empty, but the comma before it keeps the columns in place.
            if (v != kMissing)
                piece += TableNumber(v, decimals);
        }
        piece += '\n';
        // Collects about 1 MB before writing, which bounds the memory and spares a call per row.
        if (piece.size() > (1 << 20)) {
            write(piece);
            piece.clear();
            if (progress)
                progress(static_cast<double>(r) / static_cast<double>(run.scanned.rows));
        }
    }
    // The rest below that size, which may be empty.
    write(piece);
    // A change during the reading shows up only now, after all pieces have gone out; the caller
    // has to discard them for the message to hold.
    if (rows.changedOnDisk())
        throw changed();
    return true;
}
