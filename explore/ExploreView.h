#pragma once

#include "core/ClassLegend.h"
#include "core/RowIndex.h"
#include "data/DataFiles.h"
#include "data/ScannedRun.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// What a view shows: a window in years BP and millimetres, on a picture of pixels.
struct ViewWindow {
    double oldYear = 0, youngYear = 0; ///< years BP, oldYear > youngYear
    double topMm = 0, bottomMm = 0;    ///< depth in mm from the surface, topMm < bottomMm
    int width = 1, height = 1;         ///< px
};

/// The cells a view reads, at most one per pixel each way. A cell of a data row covers the
/// year of the row (totalRows + 1 - row, BP) and the one younger year after it, as the static
/// graphs draw it; a cell of a column covers its thickness, column 1 from 0 mm down.
struct ViewPlan {
    std::int64_t totalRows = 0;
    /// The data row each cell along the years shows, from the oldest; 0 where none. One per
    /// row when the rows fit the pixels, otherwise one per pixel column: the row left visible
    /// there (the last one), as the static graphs leave it.
    std::vector<std::int64_t> rowOfCell;
    /// The same for the columns, from the surface down.
    std::vector<std::int64_t> columnOfCell;
    double firstYear = 0, lastYear = 0;     ///< years BP of the centres of the first and last cell
    double firstMm = 0, lastMm = 0;         ///< depths of the centres of the first and last cell
    double cellYears = 1, cellMm = 0;       ///< the size of a cell along each axis
    bool thinnedRows = false;               ///< the rows are more than the pixels
    std::int64_t firstRow = 0, lastRow = 0; ///< the first and last row in the window
    bool empty() const { return rowOfCell.empty() || columnOfCell.empty(); }
};

/// The cells of `window` over a file of `totalRows` rows (years) and `columns` columns of
/// `thickness` mm. With `rows` (0 < rows < totalRows) the file ends after that many rows: its
/// years are still counted from `totalRows` (row 1 the oldest), and no cell lies past its end.
ViewPlan PlanView(std::int64_t totalRows, std::int64_t columns, double thickness,
                  const ViewWindow& window, std::int64_t rows = 0);

/// The cells of `window` over `run`: its years counted from `totalRows` (row 1 the year
/// totalRows) or as its file states them, its layers of one thickness or at their own edges.
/// Rows or layers of differing sizes take a cell per pixel: the row or layer begun last before
/// the pixel's end. `rowsShown`: as PlanView's `rows`, for a text file.
ViewPlan PlanRunView(const ScannedRun& run, std::int64_t totalRows, const ViewWindow& window,
                     std::int64_t rowsShown = 0);
/// The window that shows the whole of `run` (its years counted from `totalRows` when its file
/// does not state them): from its oldest year to the youngest end of its rows (0 for a text
/// file), from its top to its deepest layer. Its size in pixels is left at 1 x 1.
ViewWindow WholeRunWindow(const ScannedRun& run, std::int64_t totalRows);

/// The values of the cells of a plan: value(x, y) for x along the years, y down the depths.
/// Missing (-999 in the file, a row past the file's end or after a read error, a column past
/// its count): NaN.
struct ViewValues {
    int width = 0, height = 0;
    std::vector<double> first;  ///< of the file
    std::vector<double> second; ///< of the file compared with, when there is one
    /// first - second, when there is a file compared with: with a mean, the mean of the
    /// differences of the years where both files have a value (and `first` and `second` the
    /// means of those same years); NaN where none has both.
    std::vector<double> difference;
    /// Rows behind each cell along the years when a pixel shows the mean of its years (each
    /// missing value left out); 1 per cell otherwise; 0 for a cell with no row.
    std::vector<std::int64_t> rowsPerCell;
    /// The first row behind each cell (the oldest year it stands for); its last row is
    /// firstRowOfCell + rowsPerCell - 1.
    std::vector<std::int64_t> firstRowOfCell;
    /// Most decimals of the values read from the files (-1: one had an exponent): the
    /// decimals values and means are written with.
    int decimals = -1;
    std::string message; ///< empty when everything was read; otherwise why not, naming the file
    bool cancelled = false;
    bool fileChanged = false; ///< a file changed on disk since it was scanned: scan it again
    double at(const std::vector<double>& grid, int x, int y) const
    {
        return grid[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};

/// Reads the cells of `plan` from `run` (and from `other`, when not null, the cells paired
/// with them for a difference: the same row, the column holding the depth of the cell's
/// column centre). Each pixel shows its last row, or with `mean` the mean of every row behind
/// it. Reads on two threads when the cells are many; memory is the values and one reader per
/// thread. `cancel` is looked at every row; `progress` (may be empty) is called now and then on
/// the calling thread with the fraction done.
ViewValues ReadView(const ViewPlan& plan, const ScannedRun& run, const ScannedRun* other, bool mean,
                    const std::atomic<bool>& cancel,
                    const std::function<void(double)>& progress = {}, bool bothCores = true);

/// The title of a view of `run` (or of `run` - `other`): the files' bare names and the units
/// (both when they differ), any character that would not show written out.
std::string ViewTitle(const ScannedRun& run, const ScannedRun* other);
/// The units of a view: the file's, or of a difference "units - units2" when they differ.
std::string ViewUnits(const ScannedRun& run, const ScannedRun* other);
/// A warning that a difference subtracts numbers in other units, or empty when they agree.
std::string UnitsDifferNotice(const ScannedRun& run, const ScannedRun* other);
/// The label of its colour bar: the units, or "difference" and the units.
std::string BarLabel(const ScannedRun& run, const ScannedRun* other);
/// Why the depths of `run` cannot be drawn on an axis (its layers reach deeper than
/// kMostAxisValue mm), or empty.
std::string WhyNoDepthAxis(const ScannedRun& run);
/// Why a figure of `run` cannot be drawn (no value, no layer of a positive thickness), or
/// empty.
std::string WhyNoFigure(const ScannedRun& run);

/// The cell (x, y) of `values` whose centre lies nearest to year `year` and depth `mm`; none off
/// the cells.
std::optional<std::pair<int, int>> CellOfView(const ViewPlan& plan, const ViewValues& values,
                                              double year, double mm);

/// What the readout says of cell (x, y) of a view of `run` (of `run` - `other` when `other` is
/// given and `values` were read of both): its year, or the years its mean stands for, its depth
/// and its value or the two values and their difference; with `legend` (the legend map) the
/// class of the value too. `calendar`: the years as calendar years ("1850 AD").
std::string ViewReadout(const ViewPlan& plan, const ViewValues& values, int x, int y,
                        const ScannedRun& run, const ScannedRun* other, const ClassLegend* legend,
                        bool calendar = false);

/// The range of `run`'s values; of a difference with `other`, the widest the two ranges allow,
/// centred on 0.
std::pair<double, double> ViewRange(const ScannedRun& run, const ScannedRun* other);
