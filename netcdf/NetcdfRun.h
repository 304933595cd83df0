#pragma once

#include "data/ScannedRun.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

/// The netCDF library is not safe on two threads at once: every call into it, reading or
/// writing, holds this lock (a writer holds it throughout, and reads a netCDF run meanwhile).
std::recursive_mutex& NetcdfLock();

/// The file starts as a netCDF file does (classic, 64-bit offset, 64-bit data or HDF5).
bool IsNetcdfFile(const std::string& path);

/// A run named in a netCDF file: "soil.nc" or "soil.nc:TSOI" (the file, and the variable after
/// the last colon when the whole name is not a file).
struct NetcdfName {
    std::string path, variable;
};
/// The netCDF run a name stands for, or none when the name is not of a netCDF file.
std::optional<NetcdfName> NetcdfNameOf(const std::string& name);

/// A variable of a file that can be shown as a run: it has a time and a vertical dimension.
struct NetcdfCandidate {
    std::string name, longName, units;
    std::string shape; ///< its dimensions and their lengths, "time=1000, depth=10, lat=2"
};
/// The variables of `path` that can be shown as runs, in the file's order. Errors as AppError.
std::vector<NetcdfCandidate> NetcdfCandidates(const std::string& path);
/// "TSOI (soil temperature, K; time=1000, levgrnd=10)", one per line.
std::string CandidateList(const std::vector<NetcdfCandidate>& candidates);

/// A dimension of a variable besides time and depth, whose index the user chooses.
struct NetcdfOtherDimension {
    std::string name;
    long long length = 0;
    std::vector<std::string> labels; ///< its coordinate's value at each index, with units
};
/// The other dimensions of `variable` in `path` longer than 1.
std::vector<NetcdfOtherDimension> NetcdfOtherDimensions(const std::string& path,
                                                        const std::string& variable);

/// Scans the run `name` ("file.nc" or "file.nc:VARIABLE") as ScanRun scans a text file: finds
/// its time and vertical axes by the CF conventions, its layers' edges and its years, and the
/// range of its values. Without a variable the file must hold one candidate; each other
/// dimension is taken at the index `choice` gives (0 when it gives none). A file or variable
/// that cannot be shown throws AppError naming the file and saying why.
ScannedRun ScanNetcdfRun(const std::string& name, const RunChoice& choice);

/// Lets ScanRun and every reader of runs take netCDF runs.
void UseNetcdfRuns();

/// Years of a CF time, "<unit> since <date>" in `calendar`: the decimal year (AD, year 0 being
/// 1 BC) of each value, or an error saying why they cannot be read (empty when they can).
struct CfYears {
    std::vector<double> years;
    std::string error;
};
CfYears CalendarYears(const std::vector<double>& values, const std::string& units,
                      const std::string& calendar);
