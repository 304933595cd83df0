/*
 * Pairs columns of two runs by depth, then subtracts paired values and writes the result as text.
 * DifferenceText lets DifferenceOf rule out missing values before it counts decimals.
 */
#include "explore/Difference.h"

#include "core/Constants.h"
#include "core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

std::int64_t PairedColumn(std::int64_t column, double thickness1, double thickness2,
                          std::int64_t columns2)
{
    // Written as negations so that a NaN thickness is refused too.
    if (column < 1 || !(thickness1 > 0) || !(thickness2 > 0))
        return 0;
    const double centre = (static_cast<double>(column) - 0.5) * thickness1; // mm below the top
    // Columns count from 1: column 3 of 10 mm has its centre at 25 mm, which over 20 mm columns
    // gives floor(1.25) + 1 = 2.
    const double paired = std::floor(centre / thickness2) + 1;
    // Compared as doubles first, so a quotient too large for the integer is never cast.
    return paired <= static_cast<double>(columns2) ? static_cast<std::int64_t>(paired) : 0;
}

double DifferenceOf(double first, double second)
{
    if (first == kMissing || second == kMissing || std::isnan(first) || std::isnan(second))
        return std::numeric_limits<double>::quiet_NaN();
    const double difference = first - second;
    return std::isfinite(difference) ? difference : std::numeric_limits<double>::quiet_NaN();
}

namespace {
/// Decimals of the shortest form of `v`, or -1 when it has an exponent.
int decimalsOf(double v)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    const std::string_view s(text, static_cast<std::size_t>(end - text));
    if (s.find_first_of("en") != std::string_view::npos)
        return -1;
    const auto point = s.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(s.size() - point - 1);
}
} // namespace

std::string DifferenceText(double first, double second)
{
    const double d = DifferenceOf(first, second);
    if (std::isnan(d))
        return {};
    const int a = decimalsOf(first), b = decimalsOf(second);
    if (a < 0 || b < 0) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, d).ptr;
        return std::string(text, end);
    }
    // A difference needs no more decimals than the longer operand: 5.5 - 5.03 takes two, giving
    // 0.47.
    return TrimmedText(FixedText(d, 0, std::max(a, b)));
}
