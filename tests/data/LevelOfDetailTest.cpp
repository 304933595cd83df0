#include "data/LevelOfDetail.h"

#include "core/Round.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

/// Every row drawn one after the other into a line of pixels, as a canvas would: the rows
/// the pixels show at the end.
std::vector<std::int64_t> drawnAll(std::int64_t first, std::int64_t last, int pixels)
{
    std::vector<std::int64_t> owner(static_cast<std::size_t>(pixels), 0);
    const std::int64_t count = last - first + 1;
    for (std::int64_t row = first; row <= last; ++row) {
        const double start =
            static_cast<double>((row - first) * pixels) / static_cast<double>(count);
        const double end = start + static_cast<double>(pixels) / static_cast<double>(count);
        for (int x = std::max(0, Round(start)); x < std::min(pixels, Round(end)); ++x)
            owner[static_cast<std::size_t>(x)] = row;
    }
    std::vector<std::int64_t> rows;
    for (const std::int64_t row : owner)
        if (row != 0 && (rows.empty() || rows.back() != row))
            rows.push_back(row);
    return rows;
}

// A view reads at most one row per pixel column, exactly the rows drawing every row would leave
// visible: zoomed in past one row a pixel, zoomed out, a window at the file's end, rows that do
// not divide the pixels evenly.
TEST(LevelOfDetail, TheRowsOfAViewAreThoseLeftVisible)
{
    // The rows side by side from pixel 0, placed as the static graphs place cells: the product
    // in integers, then divided as reals.
    const auto rowsOfView = [](std::int64_t first, std::int64_t last, int pixels) {
        if (first > last || pixels <= 0)
            return std::vector<std::int64_t>{};
        const std::int64_t count = last - first + 1;
        return LastRowPerColumn(
            first, last, pixels,
            [&](std::int64_t row) {
                return static_cast<double>((row - first) * pixels) / static_cast<double>(count);
            },
            static_cast<double>(pixels) / static_cast<double>(count));
    };
    const struct {
        const char* what;
        std::int64_t first, last;
        int pixels;
    } cases[] = {
        {"zoomed in: 7 rows over 100 pixels", 10, 16, 100},
        {"one row a pixel", 1, 100, 100},
        {"zoomed out: 2500 rows over 955 pixels", 1, 2500, 955},
        {"a million rows over 1200 pixels", 1, 1000000, 1200},
        {"a window at the file's end", 999001, 1000000, 700},
        {"rows that do not divide the pixels", 3, 1003, 997},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::int64_t> rows = rowsOfView(c.first, c.last, c.pixels);
        EXPECT_LE(rows.size(), static_cast<std::size_t>(c.pixels));
        if (c.last - c.first + 1 <= c.pixels) {
            EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.last - c.first + 1)); // every row
        }
        EXPECT_EQ(rows, drawnAll(c.first, c.last, c.pixels));
    }
    EXPECT_TRUE(rowsOfView(5, 4, 100).empty());
    EXPECT_TRUE(rowsOfView(1, 10, 0).empty());
}

} // namespace
