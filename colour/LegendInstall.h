#pragma once

#include <string>
#include <vector>

/// Installs `source` as the legend file `target` (the one beside data file 1). Nothing is
/// written when both name the same file, however spelled (a relative path, "..", a link). The
/// copy is written as every saved file is (WholeFile): whole or not at all, through a link only
/// where the system would follow it, an existing legend keeping its owner and permissions or
/// refused, a write-protected one refused, a link staying a link. `inputs` are the files the run
/// reads (its data files, the batch file, the climate file): a target that is one of them is
/// refused, and nothing is written. The source is read as a legend first: a legend with an error is
/// reported against the source and its line, nothing written. Throws AppError: "Unable to open
/// file" (the source), "Invalid input" (the source's legend), "Unable to create file" or "Unable to
/// write to file" (the target, also one the user may not write), with the path.
void InstallLegendFile(const std::string& source, const std::string& target,
                       const std::vector<std::string>& inputs = {});

/// Whether the files `a` and `b` hold the same bytes (false when either cannot be read).
bool SameContent(const std::string& a, const std::string& b);
