#include "data/LevelOfDetail.h"

#include "core/Round.h"

#include <algorithm>

std::vector<std::int64_t> RowPerPixel(std::int64_t first, std::int64_t last, int pixels,
                                      const std::function<double(std::int64_t)>& start,
                                      double width, bool closeGaps)
{
    std::vector<std::int64_t> shown(static_cast<std::size_t>(std::max(pixels, 0)), first - 1);
    if (first > last)
        return shown;
    for (int x = 0; x < pixels; ++x) {
        std::int64_t a = first, b = last, found = first - 1;
        while (a <= b) {
            const std::int64_t m = a + (b - a) / 2;
            if (Round(start(m)) <= x) {
                found = m;
                a = m + 1;
            } else {
                b = m - 1;
            }
        }
        // A cell ends where its start plus its width rounds to; between two cells whose
        // rounded edges miss each other by the rounding of the sum, the pixel may be left to
        // the last one begun (closeGaps).
        if (found >= first && (Round(start(found) + width) > x || (closeGaps && found < last)))
            shown[static_cast<std::size_t>(x)] = found;
    }
    return shown;
}

std::vector<std::int64_t> LastRowPerColumn(std::int64_t first, std::int64_t last, int pixels,
                                           const std::function<double(std::int64_t)>& start,
                                           double width)
{
    std::vector<std::int64_t> rows;
    for (const std::int64_t row : RowPerPixel(first, last, pixels, start, width))
        if (row >= first && (rows.empty() || rows.back() != row))
            rows.push_back(row);
    return rows;
}
