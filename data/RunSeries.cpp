/*
 * Finds the row or layer of each run that holds a given year or depth, reads the values there and
 * wraps them as plot lines, which can also be written out as one table. ReadHistories and
 * ReadProfiles take each run through the same steps: locate, read, refuse a failed read, then
 * build the line. A run with a format is read through its row source, a text file through
 * ReadCellSeries or ReadRowProfile. Rows and layers count from 1, so 0 serves as "none" both in
 * the lookups and in the requests to readOtherFormat.
 */
#include "data/RunSeries.h"

#include <algorithm>

#include "core/AppError.h"
#include "core/Constants.h"
#include "core/NumberText.h"
#include "data/RowSource.h"

#include <cmath>
#include <functional>
#include <memory>

std::string SeriesLine::label() const
{
    return kind == Kind::Profile ? run + ", " + YearText(yearOf(row)) + " BP" : run;
}

std::string SeriesTable(const std::vector<SeriesLine>& lines, TableStyle style)
{
    const char s = style == TableStyle::Csv ? ',' : '\t';
    std::string out;
    for (const char* name :
         {"run", "series", "year_bp", "depth_top_mm", "depth_bottom_mm", "value", "units"}) {
        if (!out.empty())
            out += s;
        out += name;
    }
    out += '\n';
    // Depths have no decimals of their own to keep, so they take -1, the shortest exact form.
    const auto mm = [](double v) { return TableNumber(v, -1); };
    for (const SeriesLine& line : lines) {
        const bool history = line.kind == SeriesLine::Kind::History;
        const std::string run = TableField(line.run, style);
        const std::string units = TableField(TrimmedText(line.units), style);
        const std::string kind = history ? "history" : "profile";
        // The index runs along rows in a history and along layers in a profile, while the other
        // coordinate stays fixed. With totalRows 100 and no stated years, index 4 of a history is
        // row 5, year 96.
        for (std::size_t i = 0; i < line.values.size(); ++i) {
            const auto at = static_cast<long long>(i) + 1;
            const long long row = history ? at : line.row;
            const long long column = history ? line.column : at;
            out += run;
            out += s;
            out += kind;
            out += s;
            out += YearText(line.yearOf(row));
            out += s;
            if (line.depthsKnown()) {
                out += mm(line.topOf(column));
                out += s;
                out += mm(line.bottomOf(column));
            } else {
                // This separator ends the empty top field and the one after the branch ends the
                // empty bottom field, so a row has seven fields either way.
                out += s; // depths not known: empty fields
            }
            out += s;
            out += TableNumber(line.values[i], line.decimals);
            out += s;
            out += units;
            out += '\n';
        }
    }
    return out;
}

std::pair<SeriesLine, SeriesLine> LinesOfCell(const CellSeries& read, const std::string& name,
                                              long long column, long long row, long long totalRows)
{
    SeriesLine history;
    history.kind = SeriesLine::Kind::History;
    history.run = name;
    history.units = read.units;
    history.column = column;
    history.totalRows = totalRows;
    history.thickness = read.thickness;
    history.years = read.years;
    history.edges = read.edges;
    history.decimals = read.decimals;
    // Copied before either line gets its values, so the shared axes are set once and the history's
    // values are not copied into the profile.
    SeriesLine profile = history;
    profile.kind = SeriesLine::Kind::Profile;
    profile.row = row;
    history.values = read.history;
    profile.values = read.profile;
    return {std::move(history), std::move(profile)};
}

long long RowAtYear(const ScannedRun& run, double year, long long totalRows)
{
    if (run.rowYears.empty()) {
        // Whole years only: a text file's rows are years.
        const double row = static_cast<double>(totalRows) + 1 - year;
        // The range is tested while the row is still a double, so a NaN or a huge year is turned
        // away before the cast. With totalRows 1000, year 998 is row 3, but 998.5 gives 2.5 and so
        // 0.
        return row >= 1 && row <= static_cast<double>(run.scanned.rows) && row == std::floor(row)
                   ? static_cast<long long>(row)
                   : 0;
    }
    // Years fall from row to row: the row begun at or before the year (older or equal) whose
    // end lies after it.
    const std::vector<double>& years = run.rowYears;
    // With std::greater the search finds the first stated year younger than the one asked for. For
    // years 300, 200, 100 (two rows and the end of the last), year 200 stops at index 2, which is
    // row 2. Year 301 stops at the beginning and year 100 at the end, and neither lies in a row.
    const auto after = std::upper_bound(years.begin(), years.end(), year, std::greater<double>());
    if (after == years.begin() || after == years.end())
        return 0;
    const auto row = static_cast<long long>(after - years.begin());
    return row <= run.scanned.rows ? row : 0;
}

long long LayerAtDepth(const ScannedRun& run, double mm)
{
    if (!run.layerEdges.empty()) {
        // The layer whose top lies at or above the depth and whose bottom lies below it.
        const std::vector<double>& edges = run.layerEdges;
        // Written as negated comparisons so that a NaN depth is refused too. For edges 0, 20, 50 a
        // depth of 20 belongs to layer 2, and 50 is already below the run.
        if (!(mm >= edges.front()) || !(mm < edges.back()))
            return 0;
        return static_cast<long long>(std::upper_bound(edges.begin(), edges.end(), mm) -
                                      edges.begin());
    }
    // An unknown thickness of 0 is refused here, before the division below.
    if (!(run.thickness > 0) || !(mm >= 0))
        return 0;
    // A depth on a boundary belongs to the layer beneath it: with 50 mm layers, 49.9 is layer 1
    // and 50 is layer 2.
    const double layer = std::floor(mm / run.thickness) + 1;
    return layer <= static_cast<double>(run.scanned.cols) ? static_cast<long long>(layer) : 0;
}

namespace {

CellRequest requestOf(const ScannedRun& run, long long column, long long row)
{
    CellRequest req;
    req.path = run.path;
    req.stamp = run.stamp;
    req.column = column;
    req.row = row;
    req.index = run.index;
    return req;
}

// Fills what both kinds of line share. The caller still sets the kind, the run's place, the column
// or row, and the values.
SeriesLine lineOf(const ScannedRun& run, const std::string& name, const CellSeries& read,
                  long long totalRows)
{
    SeriesLine line;
    line.run = name;
    line.units = run.scanned.units;
    line.totalRows = totalRows;
    line.thickness = run.thickness;
    line.years = run.rowYears;
    line.edges = run.layerEdges;
    line.decimals = read.decimals;
    return line;
}

/// The history at `column` (a column of 0: none) and the profile of `row` (0: none) of a run in
/// another format, read through its rows.
CellSeries readOtherFormat(const ScannedRun& run, long long column, long long row,
                           const std::atomic<bool>& cancel,
                           const std::function<void(double)>& progress = {})
{
    CellSeries read;
    read.cols = run.scanned.cols;
    read.rows = run.scanned.rows;
    read.thickness = run.thickness;
    read.units = run.scanned.units;
    read.years = run.rowYears;
    read.edges = run.layerEdges;
    bool changed = false;
    const std::unique_ptr<RowSource> rows = OpenScannedRows(run, changed);
    // Asked for before the first read, because the decimals are taken from the source once the
    // values have been read.
    rows->noteDecimals(true);
    // The same kMissing is passed to the source as its filler, so an exact comparison finds the
    // gaps.
    const auto value = [](double v) { return v == kMissing ? std::nan("") : v; };
    if (column > 0) {
        const std::vector<long long> columns{column};
        for (long long r = 1; r <= run.scanned.rows; ++r) {
            // Looked at every 1024 rows. A cancelled read returns the part of the history it has,
            // so callers must test `cancelled` before using the values.
            if ((r & 1023) == 0 && cancel.load(std::memory_order_relaxed)) {
                read.cancelled = true;
                return read;
            }
            read.history.push_back(value(rows->values(r, columns, kMissing)[0]));
            if ((r & 65535) == 0 && progress)
                progress(static_cast<double>(r) / static_cast<double>(run.scanned.rows));
        }
    }
    if (row > 0) {
        std::vector<long long> columns;
        for (long long c = 1; c <= run.scanned.cols; ++c)
            columns.push_back(c);
        for (const double v : rows->values(row, columns, kMissing))
            read.profile.push_back(value(v));
    }
    read.decimals = rows->decimals().value();
    // The file may have changed before it was opened or while it was read. Both series are
    // emptied, since refuseIfNotRead throws only when a message comes without values.
    if (changed || rows->changedOnDisk()) {
        read.history.clear();
        read.profile.clear();
        read.message = fileMessage("File changed on disk", run.path) +
                       ": it changed since it was loaded; open it again";
    }
    return read;
}

/// A read that did not give every value: said with the file's name.
void refuseIfNotRead(const CellSeries& read)
{
    // A message that comes with some values does not throw: the callers keep what was read and
    // fill the rest with NaN.
    if (!read.cancelled && !read.message.empty() && read.history.empty() && read.profile.empty())
        throw AppError(read.message);
}

} // namespace

// `names` runs parallel to `runs` and needs an entry for each run that gets a line. Lines can be
// fewer than runs, so runIndex, not the position in the result, tells which run a line belongs to.
std::vector<SeriesLine> ReadHistories(const std::vector<const ScannedRun*>& runs,
                                      const std::vector<std::string>& names, double mm,
                                      long long totalRows, const std::atomic<bool>& cancel,
                                      const std::function<void(double)>& progress)
{
    std::vector<SeriesLine> lines;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const ScannedRun& run = *runs[k];
        const long long column = LayerAtDepth(run, mm);
        if (column == 0)
            continue;
        const double done = static_cast<double>(k), all = static_cast<double>(runs.size());
        const CellSeries read =
            run.format ? readOtherFormat(run, column, 0, cancel)
                       : ReadCellSeries(requestOf(run, column, 1), cancel, [&](double f) {
                             // Each run counts for an equal share: the second of four runs, half
                             // read, reports (1 + 0.5) / 4 = 0.375.
                             if (progress)
                                 progress((done + f) / all);
                         });
        // `cancel` is tested as well because it may be set after the read last looked at it; the
        // run just read is then left out.
        if (read.cancelled || cancel)
            return lines;
        refuseIfNotRead(read);
        SeriesLine line = lineOf(run, names[k], read, totalRows);
        line.kind = SeriesLine::Kind::History;
        line.runIndex = static_cast<int>(k);
        line.column = column;
        line.values = read.history;
        // The rows the header announces, every one: past the file's end they are missing.
        if (run.scanned.rows > 0 && line.values.size() < static_cast<std::size_t>(run.scanned.rows))
            line.values.resize(static_cast<std::size_t>(run.scanned.rows), std::nan(""));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<SeriesLine> ReadProfiles(const std::vector<const ScannedRun*>& runs,
                                     const std::vector<std::string>& names, double year,
                                     long long totalRows, const std::atomic<bool>& cancel)
{
    std::vector<SeriesLine> lines;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const ScannedRun& run = *runs[k];
        const long long row = RowAtYear(run, year, totalRows);
        // Runs without stated years share the count from totalRows, so a short run may not reach
        // the year. With totalRows 1000, year 900 is row 101, and a run of 100 rows gets no line.
        if (row < 1 || row > run.scanned.rows)
            continue;
        const CellSeries read = run.format ? readOtherFormat(run, 0, row, cancel)
                                           : ReadRowProfile(requestOf(run, 1, row), cancel);
        if (read.cancelled || cancel)
            return lines;
        refuseIfNotRead(read);
        SeriesLine line = lineOf(run, names[k], read, totalRows);
        line.kind = SeriesLine::Kind::Profile;
        line.runIndex = static_cast<int>(k);
        line.row = row;
        line.values = read.profile;
        // Layers the read did not give become NaN, so that index i stays layer i + 1 and a short
        // row still spans the run's full depth.
        if (run.scanned.cols > 0 && line.values.size() < static_cast<std::size_t>(run.scanned.cols))
            line.values.resize(static_cast<std::size_t>(run.scanned.cols), std::nan(""));
        lines.push_back(std::move(line));
    }
    return lines;
}

CellSeries ReadCell(const PlotCell& cell, const std::atomic<bool>& cancel,
                    const std::function<void(double)>& progress)
{
    // Only another format needs the run itself; for a text file the request alone is enough.
    if (cell.run && cell.run->format)
        return readOtherFormat(*cell.run, cell.request.column, cell.request.row, cancel, progress);
    return ReadCellSeries(cell.request, cancel, progress);
}

CellSeries ReadCellProfile(const PlotCell& cell, const std::atomic<bool>& cancel)
{
    // Column 0 skips the pass over all rows, so just the one row is read.
    if (cell.run && cell.run->format)
        return readOtherFormat(*cell.run, 0, cell.request.row, cancel);
    return ReadRowProfile(cell.request, cancel);
}
