#pragma once

#include <cstdint>
#include <functional>
#include <vector>

/// Of the rows `first`..`last`, drawn one after the other as cells that start at `start(r)`
/// (pixels, rising with r) and are `width` pixels wide, those left visible in the pixel columns
/// 0..`pixels` - 1: for each column, the last row whose cell covers it, ascending and each once.
/// Found without visiting the other rows: a view of a million years reads at most one row per
/// pixel column, the same rows the static graphs leave visible. Cell edges are rounded as the
/// drawing rounds them (half to even).
std::vector<std::int64_t> LastRowPerColumn(std::int64_t first, std::int64_t last, int pixels,
                                           const std::function<double(std::int64_t)>& start,
                                           double width);

/// The same, pixel column by pixel column: the row left visible in each of the columns
/// 0..`pixels` - 1, or `first` - 1 where no row covers it. With `closeGaps`, a pixel left
/// between two rows by the rounding of their edges shows the last row begun before it.
std::vector<std::int64_t> RowPerPixel(std::int64_t first, std::int64_t last, int pixels,
                                      const std::function<double(std::int64_t)>& start,
                                      double width, bool closeGaps = false);
