#include "graphs/StaticGraphs.h"

#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/NumberText.h"
#include "core/Round.h"
#include "data/DataFiles.h"
#include "data/DataRow.h"
#include "data/LevelOfDetail.h"
#include "data/Paths.h"
#include "data/RowSource.h"
#include "data/Session.h"
#include "data/TextFile.h"
#include "graphs/Canvas.h"
#include "graphs/CellMap.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

using i64 = std::int64_t;

/// What differs between the three blocks of the static graphs.
struct BlockTraits {
    int number;             ///< 1, 2 or 3, for the caller's visibility rules
    int dataSet;            ///< 1 or 2: the file, the title's units and the grey range
    bool legendStep;        ///< read the legend first (class mode)
    bool resetThickness;    ///< column thickness back to 50 mm first
    bool padMissingTop;     ///< file with a header: depthWindowEnd cells a row, the first SkipCols
                            ///< missing
    bool missingBackground; ///< file with a header: plot area filled with kMissingColour first, and
                            ///< a shallower data set pushed down unless alignTop
};
constexpr BlockTraits kBlock1{1, 1, true, true, false, true};
constexpr BlockTraits kBlock2{2, 1, false, false, true, false};
constexpr BlockTraits kBlock3{3, 2, true, true, true, false};

/// Height of a line of text on the graphs (11 px type), px.
constexpr int kTextHeight = 13;

/// Cells beyond this many per row are placed by formula instead of by repeated addition.
constexpr i64 kExactCellLimit = 50'000'000;

struct FileLayout {
    bool hasHeader = false;
    i64 layers = 0;
    i64 rows = 0; ///< with a header; a headerless file runs to its end
};

/// Reads the layout of an open data file: its header (the layer thickness into `thickness`),
/// or the layer count of a headerless file from its first line. Leaves the file at the first
/// data row.
FileLayout readLayout(TextFile& file, double& thickness)
{
    const DataLayout read = ReadLayout(file, false);
    FileLayout layout;
    if (read.first.hasHeader) {
        layout.hasHeader = true;
        layout.layers = read.header.layers;
        layout.rows = read.header.rows;
        thickness = read.header.thickness;
        return layout;
    }
    if (!read.first.hasValue)
        throw AppError(NoValuesInFirstLine(file.path()));
    layout.layers = read.first.fields;
    return layout;
}

/// The cells of one block, drawn into a buffer of pixels exactly as one filled rectangle per
/// cell drawn in file order would leave them (the last one drawn over a pixel wins). Rows and
/// columns are both placed monotonically, so for each pixel the winning cell is known before
/// any value is read: a row paints only where it is the last row over a pixel column, and
/// within a row only the columns that own a pixel are coloured.
class BlockRaster {
public:
    BlockRaster(const Session& s, const BlockTraits& traits, const FileLayout& layout, int W, int H,
                bool noteCells)
        : s_(s)
        , W_(W)
        , H_(H)
        , minV_(traits.dataSet == 1 ? s.run(1).low : s.run(2).low)
        , maxV_(traits.dataSet == 1 ? s.run(1).high : s.run(2).high)
        , pixels_(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), Canvas::kKeepPixel)
        , cellsDrawn_(noteCells ? static_cast<std::size_t>(W) * static_cast<std::size_t>(H) : 0)
    {
        const i64 colSpan = static_cast<i64>(s.depthWindowEnd) - s.depthWindowStart;
        const i64 rowSpan = static_cast<i64>(s.oldestYear) - s.youngestYear;
        HDist = static_cast<double>(W - 45) / static_cast<double>(rowSpan);
        VDist = static_cast<double>(H - 50) / static_cast<double>(colSpan);
        rowLo_ = static_cast<i64>(s.totalRows) + 1 - s.oldestYear;
        rowHi_ = static_cast<i64>(s.totalRows) + 1 - s.youngestYear;

        const i64 skipCols = static_cast<i64>(s.depthWindowEnd) - layout.layers;
        double y0 = 20.0;
        if (layout.hasHeader && traits.padMissingTop) {
            pad_ = std::max<i64>(skipCols, 0);
            cells_ = std::max<i64>(s.depthWindowEnd, 0);
            valuesPerRow_ = std::max<i64>(cells_ - pad_, 0);
        } else {
            cells_ = std::clamp<i64>(layout.layers, 0, std::max(s.depthWindowEnd, 0));
            valuesPerRow_ = std::max<i64>(layout.layers, 0);
            if (layout.hasHeader && traits.missingBackground && !s.alignTop)
                y0 = (H - 50) * (static_cast<double>(std::max<i64>(skipCols, 0)) /
                                 static_cast<double>(colSpan)) +
                     20.0;
        }
        y0_ = y0;
        findOwners();
    }

    double HDist = 0;
    double VDist = 0;
    /// The file's columns start lower than the top of the depth scale (pushed down on the
    /// large image, or below missing cells on the small ones).
    bool pushedDown() const { return y0_ > 20.0 || pad_ > 0; }

    /// Numbers this block reads per data row.
    i64 valuesPerRow() const { return valuesPerRow_; }

    /// Indices (within a row, from 0) of the values whose cells own a pixel, ascending.
    std::vector<i64> neededValues() const
    {
        std::vector<i64> needed;
        for (i64 cell : ownerCells_)
            if (cell >= pad_)
                needed.push_back(cell - pad_);
        return needed;
    }

    /// Where each needed value will be stored: `wanted` lists the stored indices, ascending.
    void setSlots(const std::vector<i64>& wanted)
    {
        ownerSlot_.clear();
        for (i64 cell : ownerCells_) {
            if (cell < pad_) {
                ownerSlot_.push_back(-1);
                continue;
            }
            const auto it = std::lower_bound(wanted.begin(), wanted.end(), cell - pad_);
            ownerSlot_.push_back(it - wanted.begin());
        }
    }

    /// Whether data row `row` (from 1) leaves any pixel of this block.
    bool paints(i64 row) const
    {
        if (row < rowLo_ || row > rowHi_ || ownerCells_.empty())
            return false;
        const auto [xa, xb] = span(row);
        return xa < xb;
    }

    /// Of the rows 1..lastRow, those that remain visible: for each pixel column, the last row
    /// drawn over it. Found without visiting the other rows, as the rows' cells start further
    /// right row by row.
    std::vector<i64> visibleRows(i64 lastRow) const
    {
        std::vector<i64> rows;
        const i64 lo = std::max<i64>(rowLo_, 1);
        const i64 hi = std::min(rowHi_, lastRow);
        if (lo > hi || ownerCells_.empty())
            return rows;
        return LastRowPerColumn(
            lo, hi, W_, [this](i64 row) { return rowStart(row); }, HDist);
    }

    /// Draws data row `row`: `valuesRead` numbers of it were read before the row ended (all of
    /// them, or fewer when a read failed), the needed ones stored in `slots`.
    void paintRow(i64 row, const double* slots, i64 valuesRead)
    {
        const i64 drawn = std::min(cells_, pad_ + valuesRead);
        if (drawn <= 0)
            return;
        const auto [xa, xb] = span(row);
        colours_.resize(ownerCells_.size());
        for (std::size_t k = 0; k < ownerCells_.size(); ++k) {
            if (ownerCells_[k] >= drawn)
                break;
            const double v =
                ownerSlot_[k] < 0 ? kMissing : slots[static_cast<std::size_t>(ownerSlot_[k])];
            colours_[k] = ColourOfValue(s_, v, minV_, maxV_);
        }
        for (int y = 0; y < H_; ++y) {
            const int k = owner_[static_cast<std::size_t>(y)];
            // A cell's pixel rows start where the previous cell's end, so each pixel row has
            // one cell at most: in a row cut short by a read error, the pixels of the cells
            // not drawn keep what lies beneath.
            if (k < 0 || ownerCells_[static_cast<std::size_t>(k)] >= drawn)
                continue;
            const Colour c = colours_[static_cast<std::size_t>(k)];
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(W_);
            std::fill(pixels_.data() + at + xa, pixels_.data() + at + xb, c);
            // What the readout tells of these pixels: the cell drawn there.
            const i64 cell = ownerCells_[static_cast<std::size_t>(k)];
            const CellMap::Cell drawnCell{
                static_cast<std::int32_t>(row),
                static_cast<std::int32_t>(cell < pad_ ? 0 : cell - pad_ + 1),
                ownerSlot_[static_cast<std::size_t>(k)] < 0
                    ? double(kMissing)
                    : slots[static_cast<std::size_t>(ownerSlot_[static_cast<std::size_t>(k)])]};
            if (!cellsDrawn_.empty())
                std::fill(cellsDrawn_.data() + at + xa, cellsDrawn_.data() + at + xb, drawnCell);
        }
    }

    /// Draws the cells on the canvas and hands them to `cells`, if given.
    void commit(Canvas& canvas, CellMap* cells)
    {
        canvas.putPixels(pixels_, W_, H_);
        if (cells)
            cells->merge(std::move(cellsDrawn_));
        cellsDrawn_.clear();
    }

private:
    /// Where the cells of a row start, px, before rounding.
    double rowStart(i64 row) const
    {
        // The product is formed in integers, then divided as reals.
        const i64 rowSpan = static_cast<i64>(s_.oldestYear) - s_.youngestYear;
        const i64 offset = (row - 1) - (static_cast<i64>(s_.totalRows) - s_.oldestYear);
        return static_cast<double>(static_cast<i64>(W_ - 45) * offset) /
                   static_cast<double>(rowSpan) +
               30.0;
    }

    /// The pixel columns [xa, xb) of a row's cells, clipped to the image.
    std::pair<int, int> span(i64 row) const
    {
        // The product is formed in integers, then divided as reals.
        const i64 rowSpan = static_cast<i64>(s_.oldestYear) - s_.youngestYear;
        const i64 offset = (row - 1) - (static_cast<i64>(s_.totalRows) - s_.oldestYear);
        const double X1 =
            static_cast<double>(static_cast<i64>(W_ - 45) * offset) / static_cast<double>(rowSpan) +
            30.0;
        const double X2 = X1 + HDist;
        return {std::max(Round(X1), 0), std::min(Round(X2), W_)};
    }

    /// Rounded top and bottom of cell `cell` (from 0) placed by formula: rows [top, bottom).
    std::pair<int, int> cellRowsByFormula(i64 cell) const
    {
        return {Round(y0_ + static_cast<double>(cell) * VDist),
                Round(y0_ + static_cast<double>(cell + 1) * VDist)};
    }

    /// For every pixel row, the last cell of a full row that covers it.
    void findOwners()
    {
        std::vector<i64> owner(static_cast<std::size_t>(H_), -1);
        auto cover = [&](i64 cell, int top, int bottom) {
            for (int y = std::max(top, 0); y < std::min(bottom, H_); ++y)
                owner[static_cast<std::size_t>(y)] = cell;
        };
        if (cells_ <= kExactCellLimit) {
            double y = y0_;
            for (i64 j = 0; j < cells_; ++j) {
                const double y2 = y + VDist;
                cover(j, Round(y), Round(y2));
                y = y2;
            }
        } else {
            // So many cells per row that no file holds them: place them by formula, pixel by
            // pixel, around the cell that the formula puts there.
            for (int y = 0; y < H_; ++y) {
                const i64 guess = static_cast<i64>((y + 0.5 - y0_) / VDist);
                for (i64 j = std::min(guess + 2, cells_ - 1); j >= std::max<i64>(guess - 2, 0);
                     --j) {
                    const auto [top, bottom] = cellRowsByFormula(j);
                    if (top <= y && y < bottom) {
                        owner[static_cast<std::size_t>(y)] = j;
                        break;
                    }
                }
            }
        }
        owner_.assign(static_cast<std::size_t>(H_), -1);
        for (int y = 0; y < H_; ++y) {
            const i64 cell = owner[static_cast<std::size_t>(y)];
            if (cell < 0)
                continue;
            if (ownerCells_.empty() || ownerCells_.back() != cell)
                ownerCells_.push_back(cell);
            owner_[static_cast<std::size_t>(y)] = static_cast<int>(ownerCells_.size()) - 1;
        }
    }

    const Session& s_;
    int W_, H_;
    double minV_, maxV_;
    double y0_ = 20.0;
    i64 rowLo_ = 0, rowHi_ = 0;
    i64 pad_ = 0;                 ///< leading missing cells of a row
    i64 cells_ = 0;               ///< cells placed per row
    i64 valuesPerRow_ = 0;        ///< numbers read per row
    std::vector<int> owner_;      ///< per pixel row: index into ownerCells_, or -1
    std::vector<i64> ownerCells_; ///< cells that own a pixel in a full row, ascending
    std::vector<std::ptrdiff_t> ownerSlot_;
    std::vector<Colour> colours_;
    std::vector<Colour> pixels_;
    std::vector<CellMap::Cell> cellsDrawn_;
};

/// The values any of `rasters` needs from a row, ascending; each raster learns where they lie.
std::vector<i64> wantedValues(const std::vector<BlockRaster*>& rasters)
{
    std::vector<i64> wanted;
    for (BlockRaster* raster : rasters) {
        const auto needed = raster->neededValues();
        wanted.insert(wanted.end(), needed.begin(), needed.end());
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    for (BlockRaster* raster : rasters)
        raster->setSlots(wanted);
    return wanted;
}

/// Of the rows 1..lastRow, those that remain visible on any of `rasters`, ascending.
std::vector<i64> visibleRows(const std::vector<BlockRaster*>& rasters, i64 lastRow)
{
    std::vector<i64> visible;
    for (BlockRaster* raster : rasters) {
        const auto some = raster->visibleRows(lastRow);
        visible.insert(visible.end(), some.begin(), some.end());
    }
    std::sort(visible.begin(), visible.end());
    visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
    return visible;
}

/// Reads data row `row` (`valuesPerRow` numbers and the rest of the line) and paints it on
/// every raster it leaves pixels on. A read error is passed on after the cells drawn before it
/// were painted.
void readAndPaintRow(TextFile& file, i64 row, i64 valuesPerRow, const std::vector<i64>& wanted,
                     std::vector<double>& slots, const std::vector<BlockRaster*>& rasters)
{
    bool paints = false;
    for (BlockRaster* raster : rasters)
        paints = paints || raster->paints(row);
    i64 read = 0;
    auto paint = [&] {
        for (BlockRaster* raster : rasters)
            if (raster->paints(row))
                raster->paintRow(row, slots.data(), read);
    };
    try {
        if (paints) {
            std::size_t next = 0;
            ReadDataRow(file, valuesPerRow, [&](long long col, double value) {
                if (next < wanted.size() && wanted[next] == read)
                    slots[next++] = value;
                read = col;
            });
        } else {
            // Rows that leave no pixel are still read number by number: a bad number ends the
            // drawing where it stands.
            SkipDataRow(file, valuesPerRow);
        }
    } catch (const AppError&) {
        if (paints)
            paint();
        throw;
    }
    if (paints)
        paint();
}

/// Reads `rows` data rows (a negative count: rows up to the end of the file) of
/// `valuesPerRow` numbers each and paints them on every raster. A read error is passed on
/// after the cells drawn before it were painted.
void readRows(TextFile& file, i64 rows, i64 valuesPerRow, const std::vector<BlockRaster*>& rasters)
{
    const std::vector<i64> wanted = wantedValues(rasters);
    std::vector<double> slots(wanted.size());

    const bool untilEnd = rows < 0;
    if (valuesPerRow <= 0 && !untilEnd) {
        // No number is read: the rows differ only in where they go, and however many the
        // header announces, only those left visible are drawn.
        for (const i64 row : visibleRows(rasters, rows))
            for (BlockRaster* raster : rasters)
                if (raster->paints(row))
                    raster->paintRow(row, slots.data(), 0);
        return;
    }
    for (i64 row = 1; untilEnd || row <= rows; ++row) {
        readAndPaintRow(file, row, valuesPerRow, wanted, slots, rasters);
        if (untilEnd && file.eof())
            break;
    }
}

/// The same as readRows for a file whose row starts the loading scan noted in `index`: only
/// the rows left visible are read, each from the noted row at or before it. The rows end where
/// the scan found them ending; the row a read error lies in is read to that error.
void readVisibleRows(TextFile& file, const RowIndex& index, i64 rows, i64 valuesPerRow,
                     const std::vector<BlockRaster*>& rasters)
{
    const std::vector<i64> wanted = wantedValues(rasters);
    std::vector<double> slots(wanted.size());
    const i64 whole = std::min<i64>(rows, index.rowsComplete);
    const i64 last = index.endedByError ? std::min<i64>(rows, whole + 1) : whole;
    std::vector<i64> visible = visibleRows(rasters, last);
    if (last > whole) {
        // A row cut short by a read error leaves the pixels of its cells not read to the rows
        // before it.
        const auto before = visibleRows(rasters, whole);
        visible.insert(visible.end(), before.begin(), before.end());
        std::sort(visible.begin(), visible.end());
        visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
    }
    i64 next = -1; // the row whose start the file stands at
    for (const i64 row : visible) {
        const RowIndex::Entry* from = index.at(row);
        if (!from)
            throw AppError(fileMessage("Disk read error", file.path()) + ": row " +
                           std::to_string(row) + " was not found again");
        if (next < from->row || next > row) {
            file.seek({from->offset, from->line});
            next = from->row;
        }
        for (; next < row; ++next)
            SkipDataRow(file, valuesPerRow);
        readAndPaintRow(file, row, valuesPerRow, wanted, slots, rasters);
        ++next;
    }
}

/// The same as readRows for a run of another format, read through `source`: only the rows left
/// visible are read, and only the values that own a pixel.
void readSourceRows(RowSource& source, i64 rows, i64 valuesPerRow,
                    const std::vector<BlockRaster*>& rasters)
{
    const std::vector<i64> wanted = wantedValues(rasters);
    std::vector<long long> columns(wanted.size());
    for (std::size_t k = 0; k < wanted.size(); ++k)
        columns[k] = wanted[k] + 1;
    for (const i64 row : visibleRows(rasters, rows)) {
        const std::vector<double>& values = source.values(row, columns, kMissing);
        for (BlockRaster* raster : rasters)
            if (raster->paints(row))
                raster->paintRow(row, values.data(), valuesPerRow);
    }
}

/// The row index of the loading scan for data set `dataSet`, when it describes the file open
/// in `file` as it is now and rows of `valuesPerRow` values; otherwise null.
const RowIndex* scannedIndex(const Session& s, int dataSet, const TextFile& file, i64 valuesPerRow)
{
    const RowIndex& index = s.run(dataSet).rowStarts;
    return index.standsFor(file.path(), file.stamp(), valuesPerRow) ? &index : nullptr;
}

/// Fixed-point text of `value` with no decimals, right-aligned in `width` characters.
std::string fixed(double value, int width)
{
    return FixedText(value, width, 0);
}

class BlockPainter {
public:
    BlockPainter(Session& s, Canvas& canvas, double HDist, double VDist)
        : s_(s)
        , c_(canvas)
        , W_(canvas.width())
        , H_(canvas.height())
        , HDist_(HDist)
        , VDist_(VDist)
    {
    }

    /// Frame, depth scale, time scale and title of a block, after its cells.
    void decorate(const std::string& path, const std::string& units, double thickness,
                  const std::string& note)
    {
        const int XR = Round((static_cast<double>(s_.oldestYear) - s_.youngestYear) * HDist_) + 30;
        const int YB =
            Round((static_cast<double>(s_.depthWindowEnd) - s_.depthWindowStart) * VDist_) + 20;
        DrawPlotOutline(c_, XR, YB);
        depthScale(path, thickness, YB);
        timeScale(YB);
        std::string title = ShortenedPath(VisibleText(path) + "   UNITS: " + units + note);
        c_.textOut(((W_ - 45) / 2) + 30 - c_.textWidth(title) / 2, 0, title);
    }

private:
    void line(int x1, int y1, int x2, int y2)
    {
        c_.moveTo(x1, y1);
        c_.lineTo(x2, y2);
    }

    /// Every 500 mm from 0 to 5000 mm, as deep as the depth window reaches.
    void depthScale(const std::string& path, double thickness, int YB)
    {
        if (thickness == 0.0)
            throw AppError(fileMessage("Invalid input", path) +
                           ", line 3: a column thickness of 0 mm gives no depth scale");
        for (int i = 0; i <= 10; ++i) {
            c_.textOut(0, 0, "DEPTH (mm)");
            const double cols = i * 500 / thickness;
            if (cols <= s_.depthWindowEnd) {
                const int y = Round(cols * VDist_) + 20;
                // A wide label ("1000") would hide its tick under its background: the tick then
                // starts just right of the label, shorter but whole.
                const std::string label = std::to_string(i * 500);
                // A label at the plot's bottom edge stands a little higher, clear of the time
                // labels below the frame (the corner's "1000" over "2500").
                c_.textOut(0, std::min(y - 6, YB + 5 - kTextHeight), label);
                line(std::clamp(c_.textWidth(label) + 1, 25, 29), y, 30, y);
                line(W_ - 15, y, W_ - 10, y);
            }
        }
    }

    void timeScale(int YB)
    {
        const i64 maxRows = s_.oldestYear;
        const i64 minRows = s_.youngestYear;
        const i64 span = maxRows - minRows;
        const i64 n = std::max<i64>(maxRows / 1000, 15);
        s_.tickInterval = static_cast<int>(n / 15);
        auto inWindow = [&](i64 t) { return minRows <= t && t <= maxRows; };
        auto xOf = [&](i64 t) { return Round(static_cast<double>(maxRows - t) * HDist_) + 30; };
        auto tick = [&](int x) {
            line(x, YB, x, YB + 5);
            line(x, 15, x, 20);
        };
        auto label = [&](int x, const std::string& text, int shift) {
            c_.textOut(x - c_.textWidth(text) / 2 + shift, YB + 5, text);
        };
        if (span > 3000 || span < 11) {
            // Thousands of years: a labelled tick every tickInterval thousand years, and "ky BP"
            // written over the label nearest the middle of the window (a labelled one: placed
            // between two labels it would run into the next one).
            const i64 every = 1000 * std::max<i64>(s_.tickInterval, 1);
            const i64 centre = (maxRows + minRows) / 2;
            i64 middle = (centre / every) * every;
            if (!inWindow(middle) && inWindow(middle + every))
                middle += every;
            for (i64 i = 0; i <= n; ++i) {
                const i64 t = i * 1000;
                if (!inWindow(t))
                    continue;
                const int x = xOf(t);
                if (i % s_.tickInterval == 0) {
                    tick(x);
                    label(x, fixed(static_cast<double>(t) / 1000, 5), 0);
                }
                if (t == middle)
                    label(x, "ky BP", 3);
            }
        } else {
            // Years: about ten ticks, "y BP" in place of the number at the middle one.
            const i64 step = span / 10;
            const i64 middle = ((maxRows + minRows) / (2 * step)) * step;
            for (i64 i = 0; i <= n; ++i) {
                const i64 t = (minRows / 10) * 10 + step * i;
                if (!inWindow(t))
                    continue;
                const int x = xOf(t);
                tick(x);
                label(x, t == middle ? std::string("y BP") : fixed(static_cast<double>(t), 5), 0);
            }
        }
    }

    Session& s_;
    Canvas& c_;
    int W_, H_;
    double HDist_, VDist_;
};

/// Draws one data file as one block, or as two blocks that share one reading of it.
double drawFile(Session& s, const std::vector<BlockTraits>& blocks,
                const std::vector<Canvas*>& canvases, const std::vector<CellMap*>& cellMaps,
                double& thickness, const std::function<void(int)>& blockDone)
{
    const BlockTraits& first = blocks.front();
    if (first.legendStep && !s.grayscale)
        ReadLegendFile(s);
    if (first.resetThickness)
        thickness = kDefaultColumnThickness;
    if (s.oldestYear - static_cast<i64>(s.youngestYear) <= 0 ||
        s.depthWindowEnd - static_cast<i64>(s.depthWindowStart) <= 0)
        throw AppError(fileMessage("No data to draw from", s.run(1).path) + ": the time window (" +
                       std::to_string(s.youngestYear) + " to " + std::to_string(s.oldestYear) +
                       " years BP) or the depth window (" + std::to_string(s.depthWindowEnd) +
                       " columns) is empty. Load a data file with a header first.");

    const RunSettings& run = s.run(first.dataSet);
    const std::string& path = run.path;
    const std::string& units = run.units;
    // A run of another format is read through its format, as the loading scan found it.
    const std::shared_ptr<const ScannedRun> other = OtherFormatRun(s, first.dataSet);
    std::optional<TextFile> file;
    FileLayout layout;
    FileStamp stamp;
    if (other) {
        layout = {true, other->scanned.cols, other->scanned.rows};
        thickness = other->thickness;
        stamp = other->stamp;
    } else {
        file.emplace(path);
        stamp = file->stamp();
        layout = readLayout(*file, thickness);
    }

    std::vector<BlockRaster> rasters;
    rasters.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        rasters.emplace_back(s, blocks[i], layout, canvases[i]->width(), canvases[i]->height(),
                             cellMaps[i] != nullptr);
    // Both blocks read the same numbers from each row unless the file has more columns than
    // the depth window, where the second block reads fewer: then the file is read again.
    const bool shared =
        rasters.size() == 2 && rasters[0].valuesPerRow() == rasters[1].valuesPerRow();

    auto drawOther = [&](const std::vector<BlockRaster*>& rs) {
        bool changed = false;
        const std::unique_ptr<RowSource> source = OpenScannedRows(*other, changed);
        if (changed)
            throw AppError(fileMessage("Unable to draw", path) +
                           ": the file changed on disk since it was loaded. Load it again.");
        if (layout.rows > 0)
            readSourceRows(*source, layout.rows, rs.front()->valuesPerRow(), rs);
    };
    auto drawRows = [&](TextFile& f, const FileLayout& l, const std::vector<BlockRaster*>& rs) {
        if (!l.hasHeader) {
            readRows(f, -1, rs.front()->valuesPerRow(), rs);
            return;
        }
        // A header announcing no row (0 or fewer): no data row is read, no cell of the file
        // drawn.
        if (l.rows <= 0)
            return;
        try {
            const i64 valuesPerRow = rs.front()->valuesPerRow();
            if (const RowIndex* index = scannedIndex(s, first.dataSet, f, valuesPerRow))
                readVisibleRows(f, *index, l.rows, valuesPerRow, rs);
            else
                readRows(f, l.rows, valuesPerRow, rs);
        } catch (const AppError&) {
            // A number that cannot be read ends the cells of a file with a header silently.
        }
    };
    auto commit = [&](std::size_t i) {
        CellMap* cells = cellMaps[i];
        if (cells) {
            cells->units = units;
            cells->thickness = thickness;
            cells->totalRows = s.totalRows;
            cells->path = path;
            cells->stamp = stamp;
            cells->dataSet = first.dataSet;
            cells->run = other;
            cells->pushedDown = rasters[i].pushedDown();
            cells->axisMmPerPixel = rasters[i].VDist > 0 ? thickness / rasters[i].VDist : 0;
        }
        rasters[i].commit(*canvases[i], cells);
    };
    auto finish = [&](std::size_t i) {
        Canvas& canvas = *canvases[i];
        commit(i);
        // A file shallower than the depth axis, drawn from lower down than its 0 mm, says so
        // where a reader of the saved picture sees it.
        std::string note;
        if (rasters[i].pushedDown())
            note = "   (0-" + GeneralText(static_cast<double>(layout.layers) * thickness, 10) +
                   " mm, drawn at the bottom)";
        BlockPainter(s, canvas, rasters[i].HDist, rasters[i].VDist)
            .decorate(other ? TitleOf(*other, path) : path, units, thickness, note);
        if (blockDone)
            blockDone(blocks[i].number);
    };

    if (layout.hasHeader && first.missingBackground) {
        Canvas& canvas = *canvases[0];
        canvas.setPenColour(kMissingColour);
        canvas.setBrushColour(kMissingColour);
        canvas.rectangle(30, 20, canvas.width() - 15, canvas.height() - 30);
    }
    std::vector<BlockRaster*> together = {&rasters[0]};
    if (shared)
        together.push_back(&rasters[1]);
    try {
        if (other)
            drawOther(together);
        else
            drawRows(*file, layout, together);
    } catch (const AppError&) {
        // An error that ends the drawing: the first block keeps what it drew, the second one,
        // which would have read the file afterwards, has drawn nothing.
        commit(0);
        throw;
    }
    file.reset();
    finish(0);
    if (rasters.size() == 2) {
        if (!shared && other) {
            drawOther({&rasters[1]});
        } else if (!shared) {
            TextFile again(path);
            const FileLayout layout2 = readLayout(again, thickness);
            drawRows(again, layout2, {&rasters[1]});
        }
        finish(1);
    }
    return rasters.back().HDist;
}

} // namespace

double DrawStaticGraphs(Session& s, const StaticGraphTargets& t)
{
    double thickness = kDefaultColumnThickness;
    double HDist = drawFile(s, {kBlock1, kBlock2}, {t.big, t.small1}, {t.bigCells, t.small1Cells},
                            thickness, t.blockDone);
    if (!s.run(2).path.empty())
        HDist = drawFile(s, {kBlock3}, {t.small2}, {t.small2Cells}, thickness, t.blockDone);
    return HDist;
}
