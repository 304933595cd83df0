#pragma once

#include "app/Constants.h"

#include <vector>

/// One data set in memory, addressed by column (1..MAXCOLS) and row (1..MAXROWS) as in the
/// files. Memory follows the cells actually written: a cell never written reads as the
/// background value, so an empty grid costs nothing however large its addressable range.
class TDD {
public:
    /// Forgets every written cell; all cells read as `background` from now on.
    void reset(double background);
    double at(int col, int row) const {
        const auto c = static_cast<std::size_t>(col - 1);
        if (c >= columns_.size()) return background_;
        const auto& column = columns_[c];
        const auto r = static_cast<std::size_t>(row - 1);
        return r < column.size() ? column[r] : background_;
    }
    void set(int col, int row, double value);
    double background() const { return background_; }

private:
    double background_ = 0.0;
    std::vector<std::vector<double>> columns_;
};
