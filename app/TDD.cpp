/*
 * Grows the grid on demand, each column only as far as its own highest written row.
 */
#include "app/TDD.h"

#include <stdexcept>

void TDD::reset(double background) {
    background_ = background;
    columns_.clear();
    columns_.shrink_to_fit();
}

void TDD::set(int col, int row, double value) {
    if (col < 1 || row < 1 || col > MAXCOLS || row > MAXROWS)
        throw std::out_of_range("cell outside the data set grid");
    const auto c = static_cast<std::size_t>(col - 1);
    if (c >= columns_.size()) columns_.resize(c + 1);
    auto& column = columns_[c];
    const auto r = static_cast<std::size_t>(row - 1);
    // On an empty grid, set(2, 5, v) leaves column 1 empty and fills rows 1 to 4 of column 2 with
    // background_.
    if (r >= column.size()) column.resize(r + 1, background_);
    column[r] = value;
}
