#pragma once

#include <atomic>
#include <functional>
#include <string>

/// Writes the whole data file `dataFile` as netCDF-4 following the CF conventions (1.8) to
/// `out`, through the one writer (a temporary file beside it, in its place when complete,
/// nothing left on any failure):
/// - dimensions `time` (one per row: years before present, the first row the oldest) and
///   `depth` (layer centres in mm, positive down, with `depth_bnds`);
/// - one variable named from the file, its units text as `units` where it reads as one and
///   always as `long_name`, `_FillValue` -999 for missing cells (and for the years after a
///   read error ended the file's rows);
/// - the file's name and header lines as global attributes; a file without a header gets the
///   50 mm layers it is drawn with, said in an attribute;
/// - chunked by time, compressed (deflate level 4, shuffled).
/// The values are read and written a block of rows at a time: memory does not grow with the
/// file. `progress` (may be empty) gets the fraction done now and then; a set `cancel` stops
/// it (returns false, nothing written). Throws AppError naming the file.
bool WriteNetcdf(const std::string& dataFile, const std::string& out,
                 const std::atomic<bool>& cancel,
                 const std::function<void(double)>& progress = {});

/// The variable name netCDF gets for a data file: its bare name without the suffix, every
/// character but letters, digits and '_' made '_', starting with a letter.
std::string NetcdfVariableName(const std::string& dataFile);
