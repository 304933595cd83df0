#pragma once

#include "core/RowIndex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ScannedRun;

/// For each pixel of an image, the cell of the data drawn there last, and what the cells of
/// the image share: what the value under the pointer is read from.
class CellMap {
public:
    struct Cell {
        std::int32_t row = 0; ///< data row, from 1; 0: no cell at this pixel
        std::int32_t col = 0; ///< column of the file, from 1; 0: a missing cell of no column
        double value = 0;
    };

    /// Forgets every cell; the map covers w x h pixels. The memory is taken when cells come.
    void reset(int w, int h)
    {
        w_ = w;
        h_ = h;
        cells_.clear();
    }
    void clear() { reset(w_, h_); }
    /// The cell at (x, y), or null where none was drawn.
    const Cell* at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || cells_.empty())
            return nullptr;
        const Cell& c = cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
                               static_cast<std::size_t>(x)];
        return c.row > 0 ? &c : nullptr;
    }
    /// Takes every cell of `cells` (w x h, row by row) that is there.
    void merge(std::vector<Cell>&& cells)
    {
        const std::size_t size = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_);
        if (cells_.empty() && cells.size() == size) {
            cells_ = std::move(cells);
            return;
        }
        if (cells_.empty())
            cells_.assign(size, Cell{});
        for (std::size_t i = 0; i < cells.size() && i < cells_.size(); ++i)
            if (cells[i].row > 0)
                cells_[i] = cells[i];
    }

    // Shared by the cells of the image.
    std::string units;       ///< units of the data set
    double thickness = 0;    ///< of a column, mm
    long long totalRows = 0; ///< the year of data row r is totalRows + 1 - r BP
    std::string path;        ///< the data file drawn
    FileStamp stamp;         ///< as it was when drawn
    int dataSet = 0;         ///< its data set, 1..5
    /// The run drawn when its file is not a text file: its cells are read through it.
    std::shared_ptr<const ScannedRun> run;
    /// The file's columns are drawn lower than their own depth (a shallower file pushed down
    /// on imgBIG): the depth scale beside a pixel row y reads (y - 20) * axisMmPerPixel mm.
    bool pushedDown = false;
    double axisMmPerPixel = 0;

private:
    int w_ = 0, h_ = 0;
    std::vector<Cell> cells_;
};
