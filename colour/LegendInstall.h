#pragma once

#include <string>

/// Installs `source` as the legend file `target` (the one beside data file 1). Nothing is
/// written when both name the same file, however spelled (a relative path, "..", a link). The
/// copy goes to a temporary file in the target's folder that is then renamed over the target,
/// so a failed copy leaves the old legend whole. Throws AppError: "Unable to open file" (the
/// source), "Unable to create file" or "Unable to write to file" (the target), with the path.
void InstallLegendFile(const std::string& source, const std::string& target);
