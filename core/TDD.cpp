/*
 * Stores the grid row after row in one vector that grows as cells are written. rowForWriting()
 * widens first and adds rows second, because the start of a row depends on width_; both steps fill
 * new cells with the background and can move the memory, which invalidates pointers given out
 * earlier.
 */
#include "core/TDD.h"

#include <algorithm>
#include <stdexcept>

void TDD::reset(double background)
{
    background_ = background;
    width_ = 0;
    rows_ = 0;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<double>().swap(cells_);
}

void TDD::reserve(int rows, int width)
{
    if (rows < 1 || width < 1 || rows > MAXROWS || width > MAXCOLS)
        return;
    widen(width); // first: the layout depends on the width
    cells_.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(width_));
}

double* TDD::rowForWriting(int row, int width)
{
    if (row < 1 || row > MAXROWS || width < 1 || width > MAXCOLS)
        throw std::out_of_range("cell outside the data set grid");
    widen(width);
    if (row > rows_) {
        cells_.resize(static_cast<std::size_t>(row) * static_cast<std::size_t>(width_),
                      background_);
        rows_ = row;
    }
    return cells_.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_);
}

void TDD::widen(int width)
{
    if (width <= width_)
        return;
    // Re-lay the rows written so far at the new width.
    std::vector<double> wider(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(width),
                              background_);
    // Widening 2 rows from 3 to 5 cells moves the start of the second from index 3 to 5.
    for (int r = 0; r < rows_; ++r)
        std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(r) * width_, width_,
                    wider.begin() + static_cast<std::ptrdiff_t>(r) * width);
    cells_.swap(wider);
    width_ = width;
}
