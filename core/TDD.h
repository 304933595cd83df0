#pragma once

#include "core/Constants.h"

#include <vector>

/// One data set in memory, addressed by column (1..MAXCOLS) and row (1..MAXROWS) as in the
/// files. Memory follows the cells actually written: rows are stored one after another, as
/// wide as the widest row written, and a cell never written reads as the background value, so
/// an empty grid costs nothing however large its addressable range.
class TDD {
public:
    /// Forgets every written cell; all cells read as `background` from now on.
    void reset(double background);
    double at(int col, int row) const
    {
        if (col < 1 || col > width_ || row < 1 || row > rows_)
            return background_;
        return cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(col - 1)];
    }
    void set(int col, int row, double value) { rowForWriting(row, col)[col - 1] = value; }
    /// The cells of row `row` from column 1, at least `width` of them, for writing; cells not
    /// written yet hold the background. Valid until the next write.
    double* rowForWriting(int row, int width);
    /// Makes room for `rows` rows of `width` cells without writing them: the memory is only
    /// taken as rows are written.
    void reserve(int rows, int width);
    double background() const { return background_; }
    int width() const { return width_; }
    int rows() const { return rows_; }

private:
    void widen(int width);

    double background_ = 0.0;
    int width_ = 0;
    int rows_ = 0;
    std::vector<double> cells_; ///< rows_ rows of width_ cells
};
