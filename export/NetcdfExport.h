#pragma once

#include <atomic>
#include <functional>
#include <string>

struct ScannedRun;

/// Writes the whole data file `dataFile` as netCDF-4 following the CF conventions (1.8) to
/// `out`, through the one writer (a temporary file beside it, in its place when complete,
/// nothing left on any failure):
/// - dimensions `time` (one per row, the first row the oldest) and `depth` (layer centres in
///   mm, positive down, with `depth_bnds`). `time` holds years relative to the model's present,
///   negative before it (-2500 for 2500 years BP), rising toward the present: plain numbers, on
///   purpose without a calendar reference date, which CF readers could not decode for runs of a
///   million years;
/// - one variable named from the file, `long_name` the quantity's name (`longName`; empty: the
///   file's bare name), its units text as `units` where it reads as one (a description in a
///   comment otherwise), `_FillValue` -999 for missing cells (and for the years after a read
///   error ended the file's rows);
/// - the file's name and header lines as global attributes; a file without a header gets the
///   50 mm layers it is drawn with, said in an attribute;
/// - chunked by time, compressed (deflate level 4, shuffled).
/// The values are read and written a block of rows at a time: memory does not grow with the
/// file. `progress` (may be empty) gets the fraction done now and then; a set `cancel` stops
/// it (returns false, nothing written). Throws AppError naming the file.
bool WriteNetcdf(const std::string& dataFile, const std::string& out,
                 const std::atomic<bool>& cancel, const std::function<void(double)>& progress = {},
                 const std::string& longName = {});
/// The same of a file scanned already (`run`, from ScanRun): it is not scanned again.
bool WriteNetcdf(const ScannedRun& run, const std::string& out, const std::atomic<bool>& cancel,
                 const std::function<void(double)>& progress = {},
                 const std::string& longName = {});

/// The variable name netCDF gets for a data file: its bare name without the suffix, every
/// character but letters, digits and '_' made '_', starting with a letter.
std::string NetcdfVariableName(const std::string& dataFile);
