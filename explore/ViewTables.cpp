#include "explore/ViewTables.h"

#include "core/AppError.h"
#include "core/Constants.h"
#include "core/NumberText.h"
#include "data/RowStream.h"
#include "data/TextFile.h"
#include "explore/Difference.h"

#include <cmath>
#include <memory>

namespace {

std::string headerOf(const ExploredRun& run, const ExploredRun* other,
                     const std::vector<std::int64_t>& columns, const std::string& note)
{
    std::string title = ViewTitle(run, other);
    if (!note.empty())
        title += ", " + note;
    std::string line = TableField("year_bp (" + title + ")", TableStyle::Csv);
    for (const std::int64_t c : columns) {
        line += ',';
        line += c > 0 ? TableNumber(static_cast<double>(c - 1) * run.thickness, -1) + " to " +
                            TableNumber(static_cast<double>(c) * run.thickness, -1) + " mm"
                      : std::string("none");
    }
    return line + '\n';
}

} // namespace

std::string ViewTable(const ViewPlan& plan, const ViewValues& values, const ExploredRun& run,
                      const ExploredRun* other, bool mean)
{
    std::string note = plan.thinnedRows ? (mean ? "each line the mean of the years up to it"
                                                : "one year per pixel column")
                                        : std::string();
    std::string out = headerOf(run, other, plan.columnOfCell, note);
    for (int x = 0; x < values.width; ++x) {
        const std::int64_t row = plan.rowOfCell[static_cast<std::size_t>(x)];
        if (row <= 0)
            continue; // no year of the file there
        out += std::to_string(plan.totalRows + 1 - row);
        for (int y = 0; y < values.height; ++y) {
            const double v = values.at(values.first, x, y);
            out += ',';
            // A difference with the decimals of its values, not the binary rest.
            out += other ? DifferenceText(v, values.at(values.second, x, y)) : TableNumber(v, -1);
        }
        out += '\n';
    }
    return out;
}

bool WholeFileTable(const ExploredRun& run, const std::function<void(const std::string&)>& write,
                    const std::atomic<bool>& cancel)
{
    std::vector<std::int64_t> all;
    std::vector<long long> columns;
    for (long long c = 1; c <= run.scanned.cols; ++c) {
        all.push_back(c);
        columns.push_back(c);
    }
    write(headerOf(run, nullptr, all, "every year and layer"));
    const auto changed = [&] {
        return AppError(fileMessage("File changed on disk", run.path) +
                        ": it changed since it was loaded; nothing is written");
    };
    bool changedNow = false;
    const std::unique_ptr<RowStream> stream = OpenScannedRows(run, changedNow);
    if (changedNow)
        throw changed();
    RowStream& rows = *stream;
    std::string piece;
    for (long long r = 1; r <= run.scanned.rows; ++r) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        piece += std::to_string(run.scanned.rows + 1 - r);
        for (const double v : rows.values(r, columns, MISSING)) {
            piece += ',';
            if (v != MISSING)
                piece += TableNumber(v, -1);
        }
        piece += '\n';
        if (piece.size() > (1 << 20)) {
            write(piece);
            piece.clear();
        }
    }
    write(piece);
    if (rows.changedOnDisk())
        throw changed();
    return true;
}
