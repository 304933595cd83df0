#pragma once

#include <cstddef>
#include <vector>

// Where the rows and layers of a run lie: as a text file has them (rows counted in years from
// the oldest, layers of one thickness), or at the years and edges a file states.

/// The year BP at the start of data row `row` (from 1): `years[row - 1]` when the file states
/// its years, else the year totalRows + 1 - row.
inline double YearOfRow(const std::vector<double>& years, long long row, long long totalRows)
{
    return years.empty() ? static_cast<double>(totalRows + 1 - row)
                         : years[static_cast<std::size_t>(row - 1)];
}

/// The depth in mm of the top of layer `layer` (from 1): its edge when the file states them,
/// else `thickness` per layer above it.
inline double LayerTopOf(const std::vector<double>& edges, double thickness, long long layer)
{
    return edges.empty() ? static_cast<double>(layer - 1) * thickness
                         : edges[static_cast<std::size_t>(layer - 1)];
}

/// The depth in mm of the bottom of layer `layer` (from 1).
inline double LayerBottomOf(const std::vector<double>& edges, double thickness, long long layer)
{
    return LayerTopOf(edges, thickness, layer + 1);
}
