// A small odd netCDF file opened as a run: its scan either refuses it with a message naming the
// file, or gives a run whose years fall and whose layers deepen from one row and layer to the
// next, whose values lie in the range it found, and whose cells, readout, history and profile
// read without a fault.
//
// Input: the file's bytes (seeds: small files of every netCDF format, written with libnetcdf
// by scripts/make_netcdf_seeds.py).
#include "core/AppError.h"
#include "core/Constants.h"
#include "data/RowSource.h"
#include "data/RunSeries.h"
#include "explore/ExploreView.h"
#include "FuzzInput.h"
#include "netcdf/NetcdfRun.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <netcdf.h>
#include <string>
#include <vector>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "disagreement: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        UseNetcdfRuns();
        return true;
    }();
    (void)ready;
    const std::string path = writeInput(data, size, "input.nc");
    if (!NetcdfNameOf(path))
        return 0; // a text file: the other targets read those
    // A header may claim millions of records that a short file does not hold; the library then
    // reads them as fill, in time in proportion. The fuzzer looks at files of small claims.
    // Only a file the reader opens (its header walked first: the library itself can fault on
    // a damaged one) is opened here to look at them.
    bool opens = true;
    try {
        NetcdfCandidates(path);
    } catch (const AppError&) {
        opens = false; // the scan below says why
    }
    if (opens) {
        int id = -1;
        if (nc_open(path.c_str(), NC_NOWRITE, &id) == NC_NOERR) {
            int dims = 0;
            nc_inq_ndims(id, &dims);
            double values = 1;
            for (int d = 0; d < dims; ++d) {
                std::size_t length = 0;
                nc_inq_dimlen(id, d, &length);
                values *= static_cast<double>(std::max<std::size_t>(length, 1));
            }
            nc_close(id);
            if (values > 1e6)
                return 0;
        }
    }
    try {
        const ScannedRun run = ScanRun(path);
        check(run.format != nullptr, "a netCDF run without its format");
        for (std::size_t k = 1; k < run.rowYears.size(); ++k)
            check(run.rowYears[k] < run.rowYears[k - 1], "years that do not fall row by row");
        for (std::size_t k = 1; k < run.layerEdges.size(); ++k)
            check(run.layerEdges[k] > run.layerEdges[k - 1], "layers that do not deepen");
        check(run.layerEdges.empty() ||
                  run.layerEdges.size() == static_cast<std::size_t>(run.scanned.cols) + 1,
              "layer edges for another count of layers");
        check(run.rowYears.size() == static_cast<std::size_t>(run.scanned.rows) + 1 ||
                  run.scanned.rows == 0,
              "years for another count of rows");
        if (run.scanned.rows <= 0 || run.scanned.cols <= 0)
            return 0;
        // Every value read lies in the range the scan found.
        bool changed = false;
        const auto rows = OpenScannedRows(run, changed);
        std::vector<long long> columns;
        for (long long c = 1; c <= run.scanned.cols && c <= 64; ++c)
            columns.push_back(c);
        for (long long r = 1; r <= run.scanned.rows && r <= 64; ++r)
            for (const double v : rows->values(r, columns, kMissing))
                check(v == kMissing || (v >= run.low && v <= run.high),
                      "a value outside the range of the scan");
        // A view of the whole, its readout, a history and a profile.
        if (!WhyNoFigure(run).empty())
            return 0;
        ViewWindow window = WholeRunWindow(run, run.scanned.rows);
        window.width = 40;
        window.height = 30;
        const ViewPlan plan = PlanRunView(run, run.scanned.rows, window);
        const std::atomic<bool> go{false};
        for (const bool mean : {false, true}) {
            const ViewValues values = ReadView(plan, run, nullptr, mean, go);
            for (int x = 0; x < values.width; x += 7)
                for (int y = 0; y < values.height; y += 5)
                    if (plan.rowOfCell[static_cast<std::size_t>(x)] > 0 &&
                        plan.columnOfCell[static_cast<std::size_t>(y)] > 0)
                        (void)ViewReadout(plan, values, x, y, run, nullptr, nullptr, true);
        }
        const std::vector<const ScannedRun*> runs{&run};
        const double mm = (run.layerTop(1) + run.layerBottom(1)) / 2;
        (void)ReadHistories(runs, {"run"}, mm, run.scanned.rows, go);
        (void)ReadProfiles(runs, {"run"}, run.yearOfRow(1, run.scanned.rows), run.scanned.rows, go);
    } catch (const AppError& e) {
        check(std::string(e.what()).find("input.nc") != std::string::npos,
              "a refusal that does not name the file");
    }
    return 0;
}
