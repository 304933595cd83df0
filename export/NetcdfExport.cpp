#include "export/NetcdfExport.h"

#include "data/Paths.h"

#include "core/AppError.h"
#include "core/Constants.h"
#include "core/NumberText.h"
#include "data/RowSource.h"
#include "data/TextFile.h"
#include "data/WholeFile.h"
#include "explore/ExploreView.h"
#include "netcdf/NetcdfRun.h"

#include <H5public.h>
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

std::string NetcdfVariableName(const std::string& dataFile)
{
    std::string name = BareFileName(dataFile);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            c = '_';
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front())))
        name = "v_" + name;
    // Not the name of a coordinate or a dimension of the file.
    for (const char* taken : {"time", "depth", "depth_bnds", "bnds"})
        if (name == taken)
            name += "_values";
    // No longer than a netCDF-4 file keeps whole (a file name of 255 bytes made longer by
    // "v_"): a name of NC_MAX_NAME bytes is taken, but read back garbled.
    if (name.size() > NC_MAX_NAME - 1)
        name.resize(NC_MAX_NAME - 1);
    return name;
}

namespace {

/// Raises a netCDF error as ours, naming the file written. The library says only "HDF error"
/// when the system refused a write: the system's reason (a full disk, a quota) is said then,
/// as for every other file written. errno is cleared for the next call.
void check(int status, const std::string& out)
{
    const int error = errno;
    errno = 0;
    if (status == NC_NOERR)
        return;
    const bool systems = error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
    throw AppError(fileMessage("Unable to write to file", out) + ": " +
                   (systems ? std::strerror(error) : nc_strerror(status)));
}

/// A units text reads as a unit when it is short and holds no brackets ("g/kg", "%",
/// "g m-2 d-1"); a longer text is a description.
bool readsAsUnit(const std::string& units)
{
    return !units.empty() && units.size() <= 40 &&
           std::none_of(units.begin(), units.end(), [](char c) { return c == '(' || c == ')'; });
}

/// The first three lines of a file with a header, as they stand.
std::vector<std::string> headerLines(const std::string& path)
{
    TextFile file(path);
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i)
        lines.push_back(file.readLine());
    return lines;
}

/// An open netCDF file, closed on every path. On a failure its temporary file (`descriptor`)
/// is emptied first, so that the flush HDF5 makes to close it finds room on a full disk; the
/// file is removed anyway.
struct Dataset {
    int id = -1;
    int descriptor = -1;
    ~Dataset()
    {
        if (id < 0)
            return;
        if (descriptor >= 0 && ::ftruncate(descriptor, 0) != 0) {
            // The close below tries its best all the same.
        }
        nc_close(id);
    }
};

/// HDF5 cleans up at the program's exit, and crashes there on a file whose close failed (a
/// write refused on a full disk): its cleanup is left out, once, before the library starts.
/// The system takes back everything at exit anyway.
void keepHdf5FromCleaningUpAtExit()
{
    static const bool done = [] {
        H5dont_atexit();
        return true;
    }();
    (void)done;
}

void text(int nc, int var, const char* name, const std::string& value, const std::string& out)
{
    check(nc_put_att_text(nc, var, name, value.size(), value.data()), out);
}

} // namespace

bool WriteNetcdf(const std::string& dataFile, const std::string& out,
                 const std::atomic<bool>& cancel, const std::function<void(double)>& progress,
                 const std::string& longName)
{
    return WriteNetcdf(ScanRun(dataFile), out, cancel, progress, longName);
}

bool WriteNetcdf(const ScannedRun& run, const std::string& out, const std::atomic<bool>& cancel,
                 const std::function<void(double)>& progress, const std::string& longName)
{
    const std::string& dataFile = run.path;
    if (const std::string why = WhyNoFigure(run); !why.empty() && run.scanned.rows <= 0)
        throw AppError(why);
    const auto rows = static_cast<std::size_t>(std::max<long long>(run.scanned.rows, 0));
    const auto cols = static_cast<std::size_t>(std::max<long long>(run.scanned.cols, 0));
    if (rows == 0 || cols == 0)
        throw AppError(fileMessage("Nothing to write of", dataFile) +
                       ": it has no rows or no layers");
    if (!(run.thickness > 0) || !std::isfinite(run.thickness * static_cast<double>(cols)))
        throw AppError(fileMessage("Nothing to write of", dataFile) +
                       ": its layer thickness is not a positive number of mm");

    WholeFile target(out);
    // netCDF opens the file by a name: the temporary file's own descriptor, never a name in a
    // folder that someone could swap.
    const std::string through = "/proc/self/fd/" + std::to_string(target.descriptor());
    keepHdf5FromCleaningUpAtExit();
    // The library is not safe on two threads: held until the file is closed.
    const std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
    Dataset nc;
    nc.descriptor = target.descriptor();
    errno = 0;
    check(nc_create(through.c_str(), NC_NETCDF4 | NC_CLOBBER, &nc.id), out);

    int timeDim = 0, depthDim = 0, bndsDim = 0;
    check(nc_def_dim(nc.id, "time", rows, &timeDim), out);
    check(nc_def_dim(nc.id, "depth", cols, &depthDim), out);
    check(nc_def_dim(nc.id, "bnds", 2, &bndsDim), out);
    int timeVar = 0, depthVar = 0, bndsVar = 0, valueVar = 0;
    check(nc_def_var(nc.id, "time", NC_DOUBLE, 1, &timeDim, &timeVar), out);
    // Plain numbers, knowingly: a CF time needs "units since a date" in a calendar, which no
    // reader decodes for a run of a million years. Without that reference, no standard_name
    // or axis claims it is one; the attributes say what the numbers are.
    text(nc.id, timeVar, "units", "years", out);
    text(nc.id, timeVar, "long_name", "time relative to the present (negative: before present)",
         out);
    text(nc.id, timeVar, "present", "the model's present, 0 years before present (BP)", out);
    text(nc.id, timeVar, "comment",
         "years relative to the model's present: -2500 is 2500 years before present (BP); row r "
         "of the file is the year -(rows + 1 - r), its first row the oldest",
         out);
    check(nc_def_var(nc.id, "depth", NC_DOUBLE, 1, &depthDim, &depthVar), out);
    text(nc.id, depthVar, "units", "mm", out);
    text(nc.id, depthVar, "long_name", "depth of the layer centre below the surface", out);
    text(nc.id, depthVar, "standard_name", "depth", out);
    text(nc.id, depthVar, "positive", "down", out);
    text(nc.id, depthVar, "axis", "Z", out);
    text(nc.id, depthVar, "bounds", "depth_bnds", out);
    if (!run.scanned.hasHeader)
        text(nc.id, depthVar, "comment",
             "the file has no header: layers of 50 mm are assumed, as Vosterim draws it", out);
    const int bndsDims[2] = {depthDim, bndsDim};
    check(nc_def_var(nc.id, "depth_bnds", NC_DOUBLE, 2, bndsDims, &bndsVar), out);

    const std::string name = NetcdfVariableName(dataFile);
    const int valueDims[2] = {timeDim, depthDim};
    check(nc_def_var(nc.id, name.c_str(), NC_DOUBLE, 2, valueDims, &valueVar), out);
    // Blocks of up to 512 rows and about 4 MB: flat memory also for wide files. Chunks of the
    // rows that fit in 32 kB, deflate's window (20 rows of 200 layers): a view that shows one
    // row in hundreds inflates a small chunk for each.
    const std::size_t blockRows = std::clamp<std::size_t>(
        (std::size_t{4} << 20) / (cols * sizeof(double)), 1, std::min<std::size_t>(rows, 512));
    const std::size_t chunks[2] = {
        std::clamp<std::size_t>((std::size_t{32} << 10) / (cols * sizeof(double)), 1, blockRows),
        cols};
    check(nc_def_var_chunking(nc.id, valueVar, NC_CHUNKED, chunks), out);
    check(nc_def_var_deflate(nc.id, valueVar, 1, 1, 4), out);
    const double fill = kMissing;
    check(nc_def_var_fill(nc.id, valueVar, 0, &fill), out);
    const std::string units = TrimmedText(run.scanned.units);
    if (readsAsUnit(units))
        text(nc.id, valueVar, "units", units, out);
    else if (!units.empty())
        text(nc.id, valueVar, "comment", "units as the file states them: " + units, out);
    // The quantity's name; the units stay in `units`.
    text(nc.id, valueVar, "long_name", !longName.empty() ? longName : BareFileName(dataFile), out);
    text(nc.id, valueVar, "coordinates", "time depth", out);
    // The range of the values, as the scan found it: a reader need not read them all for it.
    if (run.scanned.anyValue) {
        const double range[2] = {run.scanned.low, run.scanned.high};
        check(nc_put_att_double(nc.id, valueVar, "actual_range", NC_DOUBLE, 2, range), out);
    }

    const std::string bare = BareFileName(dataFile);
    text(nc.id, NC_GLOBAL, "Conventions", "CF-1.8", out);
    text(nc.id, NC_GLOBAL, "title", bare, out);
    text(nc.id, NC_GLOBAL, "source_file", bare, out);
    text(nc.id, NC_GLOBAL, "history", "written by Vosterim from " + bare, out);
    if (run.scanned.hasHeader && !run.format) {
        const std::vector<std::string> header = headerLines(dataFile);
        for (std::size_t i = 0; i < header.size(); ++i)
            text(nc.id, NC_GLOBAL, ("source_header_line_" + std::to_string(i + 1)).c_str(),
                 header[i], out);
    }
    if (!run.scanned.endedBecause.empty())
        text(nc.id, NC_GLOBAL, "comment",
             "the rows of the file end early" +
                 (run.scanned.endedAtLine > 0
                      ? " at line " + std::to_string(run.scanned.endedAtLine)
                      : std::string()) +
                 ": " + run.scanned.endedBecause + "; the later years are fill values",
             out);
    check(nc_enddef(nc.id), out);

    // The coordinates.
    std::vector<double> years(rows), depths(cols), bounds(2 * cols);
    for (std::size_t r = 0; r < rows; ++r)
        years[r] = -run.yearOfRow(static_cast<long long>(r) + 1, static_cast<long long>(rows));
    for (std::size_t c = 0; c < cols; ++c) {
        const auto layer = static_cast<long long>(c) + 1;
        depths[c] = run.layerEdges.empty() ? (static_cast<double>(c) + 0.5) * run.thickness
                                           : (run.layerTop(layer) + run.layerBottom(layer)) / 2;
        bounds[2 * c] = run.layerTop(layer);
        bounds[2 * c + 1] = run.layerBottom(layer);
    }
    check(nc_put_var_double(nc.id, timeVar, years.data()), out);
    check(nc_put_var_double(nc.id, depthVar, depths.data()), out);
    check(nc_put_var_double(nc.id, bndsVar, bounds.data()), out);

    // The values, a block of rows at a time.
    const auto changed = [&] {
        return AppError(fileMessage("File changed while being read", dataFile) +
                        ": it is still being written or was replaced; nothing is written");
    };
    bool changedNow = false;
    const std::unique_ptr<RowSource> opened = OpenScannedRows(run, changedNow);
    if (changedNow)
        throw changed();
    RowSource& stream = *opened;
    std::vector<long long> columns(cols);
    for (std::size_t c = 0; c < cols; ++c)
        columns[c] = static_cast<long long>(c) + 1;
    std::vector<double> block(blockRows * cols);
    for (std::size_t first = 0; first < rows; first += blockRows) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        const std::size_t n = std::min(blockRows, rows - first);
        for (std::size_t i = 0; i < n; ++i) {
            const std::vector<double>& v =
                stream.values(static_cast<long long>(first + i) + 1, columns, kMissing);
            std::copy(v.begin(), v.end(), block.begin() + static_cast<std::ptrdiff_t>(i * cols));
        }
        const std::size_t start[2] = {first, 0}, count[2] = {n, cols};
        check(nc_put_vara_double(nc.id, valueVar, start, count, block.data()), out);
        if (progress)
            progress(static_cast<double>(first + n) / static_cast<double>(rows));
    }
    if (stream.changedOnDisk())
        throw changed();
    // Everything written out while a failure can still be handled (see Dataset); the close
    // then has next to nothing left to write.
    check(nc_sync(nc.id), out);
    const int closed = nc_close(nc.id);
    nc.id = -1;
    check(closed, out);
    target.commit();
    return true;
}
