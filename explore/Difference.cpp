#include "explore/Difference.h"

#include "core/Constants.h"

#include <cmath>

std::int64_t PairedColumn(std::int64_t column, double thickness1, double thickness2,
                          std::int64_t columns2)
{
    if (column < 1 || !(thickness1 > 0) || !(thickness2 > 0))
        return 0;
    const double centre = (static_cast<double>(column) - 0.5) * thickness1; // mm below the top
    const double paired = std::floor(centre / thickness2) + 1;
    return paired <= static_cast<double>(columns2) ? static_cast<std::int64_t>(paired) : 0;
}

double DifferenceOf(double first, double second)
{
    if (first == MISSING || second == MISSING || std::isnan(first) || std::isnan(second))
        return MISSING;
    const double difference = first - second;
    return std::isfinite(difference) ? difference : MISSING;
}
