#include "data/RunSeries.h"

#include "core/AppError.h"
#include "core/NumberText.h"

#include <cmath>

std::string SeriesLine::label() const
{
    return kind == Kind::Profile ? run + ", " + std::to_string(yearOf(row)) + " BP" : run;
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
    const auto mm = [](double v) { return TableNumber(v, -1); };
    for (const SeriesLine& line : lines) {
        const bool history = line.kind == SeriesLine::Kind::History;
        const std::string run = TableField(line.run, style);
        const std::string units = TableField(TrimmedText(line.units), style);
        const std::string kind = history ? "history" : "profile";
        for (std::size_t i = 0; i < line.values.size(); ++i) {
            const auto at = static_cast<long long>(i) + 1;
            const long long row = history ? at : line.row;
            const long long column = history ? line.column : at;
            out += run;
            out += s;
            out += kind;
            out += s;
            out += std::to_string(line.yearOf(row));
            out += s;
            if (line.thickness > 0) {
                out += mm(line.topOf(column));
                out += s;
                out += mm(line.bottomOf(column));
            } else {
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
    history.decimals = read.decimals;
    SeriesLine profile = history;
    profile.kind = SeriesLine::Kind::Profile;
    profile.row = row;
    history.values = read.history;
    profile.values = read.profile;
    return {std::move(history), std::move(profile)};
}

long long LayerAtDepth(const ScannedRun& run, double mm)
{
    if (!(run.thickness > 0) || !(mm >= 0))
        return 0;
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

SeriesLine lineOf(const ScannedRun& run, const std::string& name, const CellSeries& read,
                  long long totalRows)
{
    SeriesLine line;
    line.run = name;
    line.units = run.scanned.units;
    line.totalRows = totalRows;
    line.thickness = run.thickness;
    line.decimals = read.decimals;
    return line;
}

/// A read that did not give every value: said with the file's name.
void refuseIfNotRead(const CellSeries& read)
{
    if (!read.cancelled && !read.message.empty() && read.history.empty() && read.profile.empty())
        throw AppError(read.message);
}

} // namespace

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
        const CellSeries read = ReadCellSeries(requestOf(run, column, 1), cancel, [&](double f) {
            if (progress)
                progress((done + f) / all);
        });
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
                                     const std::vector<std::string>& names, long long year,
                                     long long totalRows, const std::atomic<bool>& cancel)
{
    std::vector<SeriesLine> lines;
    const long long row = totalRows + 1 - year;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const ScannedRun& run = *runs[k];
        if (row < 1 || row > run.scanned.rows)
            continue;
        const CellSeries read = ReadRowProfile(requestOf(run, 1, row), cancel);
        if (read.cancelled || cancel)
            return lines;
        refuseIfNotRead(read);
        SeriesLine line = lineOf(run, names[k], read, totalRows);
        line.kind = SeriesLine::Kind::Profile;
        line.runIndex = static_cast<int>(k);
        line.row = row;
        line.values = read.profile;
        if (run.scanned.cols > 0 && line.values.size() < static_cast<std::size_t>(run.scanned.cols))
            line.values.resize(static_cast<std::size_t>(run.scanned.cols), std::nan(""));
        lines.push_back(std::move(line));
    }
    return lines;
}
