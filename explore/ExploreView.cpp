#include "explore/ExploreView.h"

#include "core/AppError.h"
#include "core/Constants.h"
#include "core/NumberText.h"
#include "core/Threads.h"
#include "data/CellTables.h"
#include "data/LevelOfDetail.h"
#include "data/Paths.h"
#include "data/RowSource.h"
#include "data/RunSeries.h"
#include "data/Session.h"
#include "data/TextFile.h"
#include "explore/ColourScale.h"
#include "explore/Difference.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// The cells `first`..`last` (from 1, cells of `size` along an axis that starts at `from`,
/// counted in cells) laid over `pixels` pixels of the window [from, to): one per cell when they
/// fit, else the one left visible in each pixel.
struct Axis {
    std::vector<std::int64_t> cellOf;
    std::int64_t first = 0, last = 0;       ///< the first and last cell in the window
    double firstCentre = 0, lastCentre = 0; ///< in cells: cell c spans [c, c + 1)
    double size = 1;                        ///< of a cell of the view, in cells
    bool thinned = false;
};

Axis layAxis(double from, double to, std::int64_t count, int pixels)
{
    Axis axis;
    if (!(to > from) || count <= 0 || pixels <= 0)
        return axis;
    // Compared as doubles first: a window far past the file (1e300 mm) must not overflow the
    // cast to a cell number.
    const double firstCell = std::floor(from), lastCell = std::ceil(to) - 1;
    if (!(firstCell <= static_cast<double>(count)) || !(lastCell >= 1))
        return axis;
    const std::int64_t first = firstCell < 1 ? 1 : static_cast<std::int64_t>(firstCell);
    const std::int64_t last =
        lastCell > static_cast<double>(count) ? count : static_cast<std::int64_t>(lastCell);
    if (last < first)
        return axis;
    axis.first = first;
    axis.last = last;
    if (last - first + 1 <= pixels) {
        for (std::int64_t c = first; c <= last; ++c)
            axis.cellOf.push_back(c);
        axis.firstCentre = static_cast<double>(first) + 0.5;
        axis.lastCentre = static_cast<double>(last) + 0.5;
        return axis;
    }
    const double perCell = pixels / (to - from);
    axis.cellOf = RowPerPixel(
        first, last, pixels,
        [&](std::int64_t c) { return (static_cast<double>(c) - from) * perCell; }, perCell, true);
    for (std::int64_t& c : axis.cellOf)
        if (c < first)
            c = 0;
    axis.firstCentre = from + 0.5 / perCell;
    axis.lastCentre = from + (pixels - 0.5) / perCell;
    axis.size = 1 / perCell;
    axis.thinned = true;
    return axis;
}

/// The cells between `edges` (ascending: cell c spans [edges[c - 1], edges[c]), from 1) laid
/// over `pixels` pixels of the window [from, to), a cell per pixel: the last cell begun before
/// the pixel's end, when it reaches into the pixel. For cells of differing sizes, in the axis's
/// own unit.
Axis layEdges(double from, double to, const std::vector<double>& edges, int pixels)
{
    Axis axis;
    const auto count = static_cast<std::int64_t>(edges.size()) - 1;
    if (!(to > from) || count <= 0 || pixels <= 0)
        return axis;
    // The first cell ending after `from`, the last one starting before `to`.
    const auto first = static_cast<std::int64_t>(
        std::upper_bound(edges.begin() + 1, edges.end(), from) - edges.begin());
    const auto last = static_cast<std::int64_t>(
        std::lower_bound(edges.begin(), edges.end() - 1, to) - edges.begin());
    if (first > count || last < 1 || last < first)
        return axis;
    axis.first = first;
    axis.last = last;
    const double size = (to - from) / pixels;
    axis.cellOf.resize(static_cast<std::size_t>(pixels));
    for (int p = 0; p < pixels; ++p) {
        const double a = from + p * size, b = from + (p + 1) * size;
        const auto k = static_cast<std::int64_t>(
            std::lower_bound(edges.begin(), edges.end() - 1, b) - edges.begin());
        axis.cellOf[static_cast<std::size_t>(p)] =
            k >= 1 && edges[static_cast<std::size_t>(k)] > a ? k : 0;
    }
    axis.firstCentre = from + size / 2;
    axis.lastCentre = from + (pixels - 0.5) * size;
    axis.size = size;
    axis.thinned = true;
    return axis;
}

/// The years of a run's rows are evenly spaced, `step` apart.
bool evenYears(const std::vector<double>& years, double& step)
{
    if (years.size() < 2)
        return false;
    step = years[0] - years[1];
    if (!(step > 0))
        return false;
    for (std::size_t k = 1; k + 1 < years.size(); ++k)
        if (std::fabs((years[k] - years[k + 1]) - step) > 1e-9 * step)
            return false;
    return true;
}

} // namespace

ViewPlan PlanRunView(const ScannedRun& run, std::int64_t totalRows, const ViewWindow& window,
                     std::int64_t rowsShown)
{
    ViewPlan plan;
    plan.totalRows = totalRows;
    if (!(run.thickness > 0))
        return plan;
    // Along the years, in rows: row r spans [r, r + 1), the year Y = t1 - r at its start (t1 =
    // totalRows + 1 for a text file), so that a window from `oldYear` to `youngYear` spans
    // [t1 - old, t1 - young). Rows a file dates a whole number of years apart are laid out so
    // too, others at their own years.
    Axis years;
    double step = 1;
    double t1 = static_cast<double>(totalRows) + 1;
    bool even = run.rowYears.empty();
    std::int64_t count = run.scanned.rows;
    if (even)
        count = rowsShown > 0 && rowsShown < totalRows ? rowsShown : totalRows;
    else if (evenYears(run.rowYears, step)) {
        even = true;
        t1 = run.rowYears[0] + step;
    }
    if (even) {
        years = layAxis((t1 - window.oldYear) / step, (t1 - window.youngYear) / step, count,
                        window.width);
    } else {
        std::vector<double> edges(run.rowYears.size());
        for (std::size_t k = 0; k < edges.size(); ++k)
            edges[k] = -run.rowYears[k];
        years = layEdges(-window.oldYear, -window.youngYear, edges, window.width);
    }
    Axis depths;
    if (run.layerEdges.empty())
        depths = layAxis(window.topMm / run.thickness + 1, window.bottomMm / run.thickness + 1,
                         run.scanned.cols, window.height);
    else
        depths = layEdges(window.topMm, window.bottomMm, run.layerEdges, window.height);
    if (years.cellOf.empty() || depths.cellOf.empty())
        return plan;
    plan.rowOfCell = years.cellOf;
    plan.columnOfCell = depths.cellOf;
    plan.thinnedRows = years.thinned;
    plan.firstRow = years.first;
    plan.lastRow = years.last;
    if (even) {
        plan.firstYear = t1 - years.firstCentre * step;
        plan.lastYear = t1 - years.lastCentre * step;
        plan.cellYears = years.size * step;
    } else {
        plan.firstYear = -years.firstCentre;
        plan.lastYear = -years.lastCentre;
        plan.cellYears = years.size;
    }
    if (run.layerEdges.empty()) {
        plan.firstMm = (depths.firstCentre - 1) * run.thickness;
        plan.lastMm = (depths.lastCentre - 1) * run.thickness;
        plan.cellMm = depths.size * run.thickness;
    } else {
        plan.firstMm = depths.firstCentre;
        plan.lastMm = depths.lastCentre;
        plan.cellMm = depths.size;
    }
    return plan;
}

ViewWindow WholeRunWindow(const ScannedRun& run, std::int64_t totalRows)
{
    ViewWindow window;
    window.oldYear =
        run.scanned.rows > 0 ? run.yearOfRow(1, totalRows) : static_cast<double>(totalRows);
    window.youngYear = run.scanned.rows > 0 && !run.rowYears.empty()
                           ? run.yearOfRow(run.scanned.rows + 1, totalRows)
                           : 0;
    window.topMm = run.scanned.cols > 0 ? run.layerTop(1) : 0;
    window.bottomMm = run.scanned.cols > 0 ? run.deepest() : 0;
    return window;
}

ViewPlan PlanView(std::int64_t totalRows, std::int64_t columns, double thickness,
                  const ViewWindow& window, std::int64_t rows)
{
    // A text file's rows and layers, as a run of them plans them.
    ScannedRun run;
    run.scanned.cols = columns;
    run.thickness = thickness;
    return PlanRunView(run, totalRows, window, rows);
}

namespace {

/// The rows of one file, read in ascending order at the columns a view needs.
class RunRows {
public:
    RunRows(const ScannedRun& run, std::vector<long long> columns)
        : run_(run)
        , columns_(std::move(columns))
    {
        stream_ = OpenScannedRows(run, changed_);
        stream_->noteDecimals(true);
    }

    /// The values of `row` at the columns; a missing one is kMissing (-999).
    const std::vector<double>& values(std::int64_t row)
    {
        if (row < 1 || row > run_.scanned.rows || run_.scanned.cols <= 0) {
            none_.assign(columns_.size(), kMissing);
            return none_;
        }
        return stream_->values(row, columns_, kMissing);
    }
    const Decimals& decimals() const { return stream_->decimals(); }
    bool changed() const { return changed_ || stream_->changedOnDisk(); }

private:
    const ScannedRun& run_;
    std::vector<long long> columns_;
    std::unique_ptr<RowSource> stream_;
    std::vector<double> none_;
    bool changed_ = false;
};

/// Distinct columns of `wanted` (0: none) in ascending order, and for each cell the place of
/// its column in them (-1: none).
std::vector<long long> distinctColumns(const std::vector<std::int64_t>& wanted,
                                       std::vector<int>& placeOfCell)
{
    std::vector<long long> columns;
    for (const std::int64_t c : wanted)
        if (c > 0)
            columns.push_back(c);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    placeOfCell.clear();
    for (const std::int64_t c : wanted)
        placeOfCell.push_back(
            c > 0 ? static_cast<int>(std::lower_bound(columns.begin(), columns.end(), c) -
                                     columns.begin())
                  : -1);
    return columns;
}

struct Shared {
    const ViewPlan& plan;
    const ScannedRun& run;
    const ScannedRun* other;
    bool mean;
    const std::atomic<bool>& cancel;
    std::vector<long long> columns1, columns2;
    std::vector<int> place1, place2;
    ViewValues& out;
    std::atomic<std::int64_t> rowsDone{0};
    std::int64_t rowsToRead = 0;
    /// The row of the file compared with that holds the year of row `r` of the first: the same
    /// row for two text files, by the years a file states otherwise (0: none).
    std::int64_t pairedRow(std::int64_t r) const
    {
        if (run.rowYears.empty() && other->rowYears.empty())
            return r;
        return RowAtYear(*other, run.yearOfRow(r, plan.totalRows), plan.totalRows);
    }
};

/// What readPart found besides the values.
struct PartOutcome {
    std::string message; ///< why not everything was read, or empty
    bool fileChanged = false;
    Decimals decimals;
};

/// The first row behind cell x: the row after the one shown by the cell before it.
std::int64_t firstRowOf(const ViewPlan& plan, int x, std::int64_t firstRow)
{
    for (int before = x - 1; before >= 0; --before)
        if (plan.rowOfCell[static_cast<std::size_t>(before)] != 0)
            return plan.rowOfCell[static_cast<std::size_t>(before)] + 1;
    return firstRow;
}

/// Reads the cells x0..x1-1 into out.
PartOutcome readPart(Shared& s, int x0, int x1, const std::function<void(double)>& progress)
{
    const ViewPlan& plan = s.plan;
    const int height = s.out.height;
    const std::size_t width = static_cast<std::size_t>(s.out.width);
    PartOutcome outcome;
    try {
        RunRows rows1(s.run, s.columns1);
        std::unique_ptr<RunRows> rows2;
        if (s.other)
            rows2 = std::make_unique<RunRows>(*s.other, s.columns2);
        // A mean of a difference takes only the years where both files have a value: the mean
        // of the differences, and the two means of those same years. (A cell of one year
        // shows each file's value as it is.)
        const bool pairedMean = s.mean && rows2 && plan.thinnedRows;
        const std::int64_t firstRow = plan.firstRow;
        std::int64_t lastShown = 0;
        for (const std::int64_t r : plan.rowOfCell)
            lastShown = std::max(lastShown, r);
        const std::size_t h = static_cast<std::size_t>(height);
        // Sums in extended precision: the mean of values near the largest double does not
        // overflow on the way (four values of 1e308 have the mean 1e308, not infinity).
        std::vector<long double> sum1(h), sum2(h), sumD(h);
        std::vector<std::int64_t> n1(h), n2(h);
        std::int64_t sinceProgress = 0;
        for (int x = x0; x < x1; ++x) {
            const std::int64_t shownRow = plan.rowOfCell[static_cast<std::size_t>(x)];
            std::int64_t from = shownRow, row = shownRow;
            if (s.mean && row != 0 && plan.thinnedRows) {
                // A row shown by several cells (rows wider than a pixel) is a cell's own.
                from = std::min(firstRowOf(plan, x, firstRow), row);
                // The rows after the last one shown, hidden past the view's edge as the
                // static graphs hide them, count in the mean of the last cell.
                if (row == lastShown)
                    row = plan.lastRow;
            }
            std::fill(sum1.begin(), sum1.end(), 0.0L);
            std::fill(sum2.begin(), sum2.end(), 0.0L);
            std::fill(sumD.begin(), sumD.end(), 0.0L);
            std::fill(n1.begin(), n1.end(), 0);
            std::fill(n2.begin(), n2.end(), 0);
            for (std::int64_t r = row == 0 ? 1 : from; row != 0 && r <= row; ++r) {
                if (s.cancel.load(std::memory_order_relaxed))
                    return {};
                const std::vector<double>& v1 = rows1.values(r);
                if (pairedMean) {
                    const std::vector<double>& v2 = rows2->values(s.pairedRow(r));
                    for (std::size_t y = 0; y < h; ++y) {
                        const int at1 = s.place1[y], at2 = s.place2[y];
                        if (at1 < 0 || at2 < 0)
                            continue;
                        const double a = v1[static_cast<std::size_t>(at1)];
                        const double b = v2[static_cast<std::size_t>(at2)];
                        if (a == kMissing || b == kMissing)
                            continue;
                        sum1[y] += a;
                        sum2[y] += b;
                        sumD[y] += static_cast<long double>(a) - b;
                        ++n1[y];
                    }
                } else {
                    const auto add =
                        [&](const std::vector<double>& v, const std::vector<int>& place,
                            std::vector<long double>& sum, std::vector<std::int64_t>& n) {
                            for (std::size_t y = 0; y < h; ++y) {
                                const int at = place[y];
                                if (at >= 0 && v[static_cast<std::size_t>(at)] != kMissing) {
                                    sum[y] += v[static_cast<std::size_t>(at)];
                                    ++n[y];
                                }
                            }
                        };
                    add(v1, s.place1, sum1, n1);
                    if (rows2)
                        add(rows2->values(s.pairedRow(r)), s.place2, sum2, n2);
                }
                if (++sinceProgress == 256) {
                    s.rowsDone += sinceProgress;
                    sinceProgress = 0;
                    if (progress && s.rowsToRead > 0)
                        progress(static_cast<double>(s.rowsDone.load()) /
                                 static_cast<double>(s.rowsToRead));
                }
            }
            s.out.rowsPerCell[static_cast<std::size_t>(x)] = row == 0 ? 0 : row - from + 1;
            s.out.firstRowOfCell[static_cast<std::size_t>(x)] = row == 0 ? 0 : from;
            if (pairedMean)
                n2 = n1;
            for (std::size_t k = 0; k < h; ++k) {
                const std::size_t at = k * width + static_cast<std::size_t>(x);
                // One value, or the mean of those behind the cell.
                s.out.first[at] =
                    n1[k] > 0 ? static_cast<double>(sum1[k] / static_cast<long double>(n1[k]))
                              : kNaN;
                if (!rows2)
                    continue;
                s.out.second[at] =
                    n2[k] > 0 ? static_cast<double>(sum2[k] / static_cast<long double>(n2[k]))
                              : kNaN;
                double d = kNaN;
                if (pairedMean) {
                    if (n1[k] > 0)
                        d = static_cast<double>(sumD[k] / static_cast<long double>(n1[k]));
                } else {
                    d = DifferenceOf(s.out.first[at], s.out.second[at]);
                }
                s.out.difference[at] = std::isfinite(d) ? d : kNaN;
            }
        }
        s.rowsDone += sinceProgress;
        outcome.decimals = rows1.decimals();
        if (rows2)
            outcome.decimals.add(rows2->decimals());
        const std::string* changed = rows1.changed()             ? &s.run.path
                                     : rows2 && rows2->changed() ? &s.other->path
                                                                 : nullptr;
        if (changed) {
            outcome.message = fileMessage("File changed on disk", *changed) +
                              ": the view may show it only in part; it is read again";
            outcome.fileChanged = true;
        }
    } catch (const AppError& e) {
        outcome.message = e.what();
    }
    return outcome;
}

} // namespace

ViewValues ReadView(const ViewPlan& plan, const ScannedRun& run, const ScannedRun* other, bool mean,
                    const std::atomic<bool>& cancel, const std::function<void(double)>& progress,
                    bool bothCores)
{
    ViewValues out;
    if (plan.empty())
        return out;
    out.width = static_cast<int>(plan.rowOfCell.size());
    out.height = static_cast<int>(plan.columnOfCell.size());
    const std::size_t cells =
        static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
    out.first.assign(cells, kNaN);
    if (other)
        out.second.assign(cells, kNaN);
    if (other)
        out.difference.assign(cells, kNaN);
    out.rowsPerCell.assign(static_cast<std::size_t>(out.width), 0);
    out.firstRowOfCell.assign(static_cast<std::size_t>(out.width), 0);

    Shared s{plan, run, other, mean, cancel, {}, {}, {}, {}, out};
    s.columns1 = distinctColumns(plan.columnOfCell, s.place1);
    if (other) {
        std::vector<std::int64_t> paired;
        for (const std::int64_t c : plan.columnOfCell)
            paired.push_back(
                c <= 0 ? 0
                : run.layerEdges.empty() && other->layerEdges.empty()
                    ? PairedColumn(c, run.thickness, other->thickness, other->scanned.cols)
                    : LayerAtDepth(*other, (run.layerTop(c) + run.layerBottom(c)) / 2));
        s.columns2 = distinctColumns(paired, s.place2);
    }
    s.rowsToRead = mean && plan.thinnedRows ? plan.lastRow - plan.firstRow + 1 : out.width;

    // Two halves of the cells on two threads when there is much to read.
    const int split =
        bothCores && out.width >= 64 && s.rowsToRead >= 64 ? out.width / 2 : out.width;
    PartOutcome second;
    SecondCore helper;
    if (split < out.width)
        helper.start([&] { second = readPart(s, split, out.width, {}); });
    PartOutcome first = readPart(s, 0, split, progress);
    helper.join();
    out.cancelled = cancel.load();
    const PartOutcome& told = !first.message.empty() ? first : second;
    out.message = told.message;
    out.fileChanged = told.fileChanged;
    first.decimals.add(second.decimals);
    out.decimals = first.decimals.value();
    return out;
}

namespace {
} // namespace

std::string ViewUnits(const ScannedRun& run, const ScannedRun* other)
{
    const std::string& a = run.scanned.units;
    if (!other || other->scanned.units == a)
        return a;
    return (a.empty() ? "?" : a) + " - " +
           (other->scanned.units.empty() ? "?" : other->scanned.units);
}

std::string UnitsDifferNotice(const ScannedRun& run, const ScannedRun* other)
{
    if (!other || other->scanned.units == run.scanned.units)
        return {};
    const auto named = [](const std::string& u) { return u.empty() ? std::string("none") : u; };
    return VisibleText("The units differ (" + RunLabel(run) + ": " + named(run.scanned.units) +
                       ", " + RunLabel(*other) + ": " + named(other->scanned.units) +
                       "): the difference is of the numbers, not of one quantity");
}

std::string ViewTitle(const ScannedRun& run, const ScannedRun* other)
{
    const std::string units = ViewUnits(run, other);
    return VisibleText(RunLabel(run) + (other ? " - " + RunLabel(*other) : "") +
                       (units.empty() ? "" : " (" + units + ")"));
}

std::string BarLabel(const ScannedRun& run, const ScannedRun* other)
{
    const std::string units = ViewUnits(run, other);
    return VisibleText(other ? "difference" + (units.empty() ? "" : ", " + units) : units);
}

std::string WhyNoDepthAxis(const ScannedRun& run)
{
    const double deepest = static_cast<double>(run.scanned.cols) * run.thickness;
    if (run.scanned.cols > 0 && run.thickness > 0 && !AxisCanShow(0, deepest))
        return fileMessage("Unable to draw", run.path) + ": its " +
               std::to_string(run.scanned.cols) + " layers of " + GeneralText(run.thickness, 6) +
               " mm reach " + GeneralText(deepest, 6) +
               " mm deep, more than an axis can show (less than 1e250 mm and more than 1e-280 mm)";
    return {};
}

std::string WhyNoFigure(const ScannedRun& run)
{
    if (run.scanned.cols <= 0 || run.scanned.rows <= 0)
        return fileMessage("Nothing to draw in", run.path) + ": it has no rows or no layers";
    if (!(run.thickness > 0))
        return fileMessage("Nothing to draw in", run.path) +
               ": its layer thickness is not above 0 mm";
    if (std::string why = WhyNoDepthAxis(run); !why.empty())
        return why;
    if (!run.scanned.anyValue)
        return fileMessage("Nothing to draw in", run.path) +
               ": it holds no value (only missing ones)";
    return {};
}

std::optional<std::pair<int, int>> CellOfView(const ViewPlan& plan, const ViewValues& values,
                                              double year, double mm)
{
    const auto cellOf = [](double v, double first, double last, int n, double size) {
        if (n == 1)
            return std::abs(v - first) <= size / 2 ? 0 : -1;
        const double i = std::round((v - first) / (last - first) * (n - 1));
        return i < 0 || i > n - 1 ? -1 : static_cast<int>(i);
    };
    const int x = cellOf(year, plan.firstYear, plan.lastYear, values.width, plan.cellYears);
    const int y = cellOf(mm, plan.firstMm, plan.lastMm, values.height, plan.cellMm);
    if (x < 0 || y < 0)
        return std::nullopt;
    return std::pair{x, y};
}

std::string ViewReadout(const ViewPlan& plan, const ViewValues& values, int x, int y,
                        const ScannedRun& run, const ScannedRun* other, const ClassLegend* legend,
                        bool calendar)
{
    const std::int64_t row = plan.rowOfCell[static_cast<std::size_t>(x)];
    const std::int64_t col = plan.columnOfCell[static_cast<std::size_t>(y)];
    const std::int64_t rows = values.rowsPerCell[static_cast<std::size_t>(x)];
    // A mean with the decimals of the files' values.
    const auto valueText = [&](double v) {
        return std::isnan(v)     ? std::string("missing")
               : rows > 1        ? MeanNumber(v, values.decimals)
               : run.floatValues ? FloatText(static_cast<float>(v))
                                 : GeneralText(v, 15);
    };
    // A mean names the years it stands for, the last cell's hidden ones included.
    const std::int64_t firstRow = values.firstRowOfCell[static_cast<std::size_t>(x)];
    const auto yearOf = [&](std::int64_t r) {
        const double year = run.yearOfRow(r, plan.totalRows);
        return calendar ? CalendarYearText(year) : YearText(year);
    };
    const std::string bp = calendar ? "" : " BP";
    std::string text =
        rows > 1 ? "Mean of years " + yearOf(firstRow) + " to " + yearOf(firstRow + rows - 1) + bp
                 : "Year " + yearOf(row) + bp;
    text += ", depth " + GeneralText(run.layerTop(col), 10) + " to " +
            GeneralText(run.layerBottom(col), 10) + " mm";
    const double first = values.at(values.first, x, y);
    // Values read of one file while a second is already scanned (its read under way, or
    // stopped) are read out as one file's.
    if (other && values.second.empty())
        other = nullptr;
    if (other) {
        const double second = values.at(values.second, x, y);
        const double d = values.difference.empty() ? std::numeric_limits<double>::quiet_NaN()
                                                   : values.at(values.difference, x, y);
        // A mean's difference with the decimals of the files' values, not a binary rest.
        const std::string difference = std::isnan(d) ? valueText(d)
                                       : rows > 1    ? MeanNumber(d, values.decimals)
                                                     : DifferenceText(first, second);
        text += ": " + RunLabel(run) + " " + valueText(first) + ", " + RunLabel(*other) + " " +
                valueText(second) + ", difference " + difference;
    } else {
        text += ": " + valueText(first);
        if (!std::isnan(first) && legend) {
            const int k = legend->classOf(first);
            if (k >= 1 && k <= legend->count) {
                const LegendClass& r = legend->at(k);
                const std::string name = TrimmedText(r.text);
                text += " (class " + std::to_string(k) + (name.empty() ? "" : " " + name) + ": " +
                        GeneralText(r.low, 15) + " to " + GeneralText(r.high, 15) + ")";
            }
        }
    }
    const std::string units = other ? ViewUnits(run, other) : run.scanned.units;
    if (!units.empty() && !(std::isnan(first) && !other))
        text += " " + units;
    return VisibleText(text);
}

std::pair<double, double> ViewRange(const ScannedRun& run, const ScannedRun* other)
{
    if (!other)
        return {run.low, run.high};
    const double widest =
        std::max(std::abs(run.high - other->low), std::abs(other->high - run.low));
    return {-widest, widest};
}
