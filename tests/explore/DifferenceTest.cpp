#include "explore/Difference.h"

#include "core/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <vector>

namespace {

// Depths pair by millimetres: the column of the second run that holds the centre of a column of
// the first, other thicknesses and fewer columns alike; below the second run, none.
TEST(Difference, ColumnsPairByTheDepthOfTheirCentre)
{
    const struct {
        std::int64_t column;
        double thickness1, thickness2;
        std::int64_t columns2, paired;
    } cases[] = {
        {1, 25, 25, 40, 1},   {40, 25, 25, 40, 40}, {41, 25, 25, 40, 0}, // the same columns
        {1, 25, 50, 20, 1},   {2, 25, 50, 20, 1},   {3, 25, 50, 20, 2},  // thinner than the second
        {40, 25, 50, 20, 20}, {1, 50, 20, 30, 2},   {2, 50, 20, 30, 4},  // thicker
        {30, 50, 20, 30, 0},  {0, 25, 25, 40, 0},   {1, 25, 0, 40, 0}, // below, no column, no depth
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairedColumn(c.column, c.thickness1, c.thickness2, c.columns2), c.paired)
            << c.column << " of " << c.thickness1 << " mm in " << c.columns2 << " of "
            << c.thickness2 << " mm";
}

// The difference of two small runs (other thicknesses, other lengths, missing cells) against a
// plain reference: rows pair by index (the same year), a cell missing in either, or outside the
// second run, is missing.
TEST(Difference, OfTwoRunsCellByCell)
{
    const double M = kMissing;
    // Run 1: 3 rows of 4 columns of 25 mm; run 2: 2 rows of 2 columns of 50 mm.
    const std::vector<std::vector<double>> run1 = {{1, 2, 3, 4}, {5, M, 7, 8}, {9, 10, 11, 12}};
    const std::vector<std::vector<double>> run2 = {{10, 20}, {30, M}};
    // N: no difference (NaN).
    const double N = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> expected = {
        {-9, -8, -17, -16}, {-25, N, N, N}, {N, N, N, N}};
    const auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    for (std::size_t r = 0; r < run1.size(); ++r)
        for (std::size_t c = 0; c < run1[r].size(); ++c) {
            const std::int64_t paired = PairedColumn(static_cast<std::int64_t>(c + 1), 25, 50, 2);
            const double second =
                r < run2.size() && paired > 0 ? run2[r][static_cast<std::size_t>(paired - 1)] : M;
            EXPECT_TRUE(same(DifferenceOf(run1[r][c], second), expected[r][c]))
                << r << ", " << c << ": " << DifferenceOf(run1[r][c], second);
        }
    EXPECT_TRUE(std::isnan(DifferenceOf(std::nan(""), 1)));
    EXPECT_TRUE(std::isnan(DifferenceOf(1e308, -1e308))); // no finite difference
    // A difference of -999 is a difference, not a missing value.
    EXPECT_EQ(DifferenceOf(1, 1000), -999);
    EXPECT_EQ(DifferenceText(1, 1000), "-999");
}

TEST(Difference, TextWithTheDecimalsOfItsValues)
{
    EXPECT_EQ(DifferenceText(5.03, 5.02), "0.01");
    EXPECT_EQ(DifferenceText(1.5, 1.2), "0.3");
    EXPECT_EQ(DifferenceText(2, 0.25), "1.75");
    EXPECT_EQ(DifferenceText(1e-20, 0), "1e-20");
    EXPECT_EQ(DifferenceText(kMissing, 1), "");
}

} // namespace
