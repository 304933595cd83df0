#pragma once

#include "data/CellTables.h"
#include "explore/ExploreView.h"

#include <atomic>
#include <functional>
#include <string>

/// The values of a view as a CSV table: one line per cell along the years (oldest first, the
/// year of the row it shows), one field per cell down the depths; a header line names the
/// file (both, for a difference), the units and each cell's depths. Missing values are empty
/// fields; numbers with a point whatever the locale.
std::string ViewTable(const ViewPlan& plan, const ViewValues& values, const ScannedRun& run,
                      const ScannedRun* other, bool mean);

/// Every row and column of `run` as a CSV table of the same shape, handed to `write` piece by
/// piece (memory does not grow with the file). Throws AppError when the file changed since its
/// scan or cannot be read; stops, returning false, when `cancel` is set. `progress` (may be
/// empty) is called with the fraction done after every piece.
bool WholeFileTable(const ScannedRun& run, const std::function<void(const std::string&)>& write,
                    const std::atomic<bool>& cancel,
                    const std::function<void(double)>& progress = {});
