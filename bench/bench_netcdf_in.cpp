// netCDF runs in the explore window beside the same values as a text file, on the offscreen
// platform, the cells' area 1200 x 700 px. Three files of 1 000 000 years x 200 layers:
// - the text file of BenchFiles (about 1.4 GB);
// - the same written by our netCDF writer (netCDF-4, deflated, chunks of 512 rows x all layers);
// - the same as a netCDF-3 file (64-bit offset format, values contiguous, 1.6 GB), made from
//   the netCDF-4 one with nccopy.
// Both netCDF files are made once beside the text file and kept for later runs.
//
// For each file: the scan alone; the first picture, from asking the window to open the file to
// the picture shown, the scan included (a netCDF run's scan is never kept, and the text file's
// is forgotten before each open), and for the text file also with its scan kept, as
// bench_explore measures it; 100 random zoom and pan steps (the same for the three files), each
// from the request to the picture shown: median and 95th percentile. Beside them, as processes:
// bench/xarray_reference.py, xarray opening a netCDF file and matplotlib drawing the whole
// variable with imshow to a PNG, from start to PNG written, the median of a few runs.
//
// Every file is read once before it is timed: the figures are of files in the page cache.
// Usage: bench_netcdf_in [--xarray-runs=N] [Google Benchmark options]
//        (3 runs of the script for each netCDF file by default; 0: none)

#include "app/ExploreWindow.h"
#include "BenchFiles.h"
#include "BenchProcess.h"
#include "BenchReport.h"
#include "BenchWindows.h"
#include "data/DataFiles.h"
#include "export/NetcdfExport.h"
#include "netcdf/NetcdfRun.h"
#include "ui/Dialogs.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <qcustomplot.h>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kBigRows = 1000000;
/// A view of at least this many years counts as wide: its pixel columns lie in different
/// chunks of the netCDF-4 file (512 rows each), so that it reads about one chunk per column.
constexpr double kWideSpan = 512.0 * 1200;

/// One of the three files, and what was measured of it.
struct BenchRun {
    std::string key;   ///< "text", "netcdf4", "netcdf3"
    std::string label; ///< for the table
    std::string path;
    bool netcdf = false;
};

std::vector<BenchRun> runs;
/// Figures the benchmarks leave for the table (zoom steps, the script's medians), by name.
std::map<std::string, double> figures;

/// No dialog: a message goes to standard error.
void toStderr(const QString& text, bool)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

fs::path benchFolder()
{
    const char* dir = std::getenv("VOSTERIM_BENCH_DIR");
    return dir ? fs::path(dir) : fs::temp_directory_path();
}

/// The text file written as netCDF-4 by our writer, once.
std::string netcdf4File(const std::string& text)
{
    // Named for the writer's layout (chunks of 32 kB, the range stated): a file an earlier
    // writer left is not taken for it.
    const fs::path path = benchFolder() / (fs::path(text).stem().string() + "-c32k.nc");
    if (!fs::exists(path)) {
        std::printf("Writing it as netCDF-4 (once): %s\n", path.c_str());
        std::fflush(stdout);
        const std::atomic<bool> go{false};
        // The writer puts the file in its place only when complete.
        WriteNetcdf(text, path.string(), go);
    }
    return path.string();
}

/// The netCDF-4 file copied to the 64-bit offset format of netCDF-3 by nccopy, once, as
/// another model writes it: without the range of its values stated (`actual_range`), so that
/// opening it reads them all.
std::string netcdf3File(const std::string& netcdf4)
{
    const fs::path path = benchFolder() / (fs::path(netcdf4).stem().string() + "-64bit-offset.nc");
    if (!fs::exists(path)) {
        std::printf("Copying it as netCDF-3, 64-bit offset (once): %s\n", path.c_str());
        const std::string partial = path.string() + ".part";
        const ProcessRun copy = runProcess({"/usr/bin/nccopy", "-k", "nc6", netcdf4, partial});
        if (!copy.ok) {
            fs::remove(partial);
            std::fprintf(stderr, "nccopy failed (netcdf-bin installed?)\n");
            std::exit(1);
        }
        const ProcessRun strip =
            runProcess({"/usr/bin/python3", "-c",
                        "import sys, netCDF4\n"
                        "with netCDF4.Dataset(sys.argv[1], 'a') as ds:\n"
                        "    for v in ds.variables.values():\n"
                        "        if 'actual_range' in v.ncattrs(): v.delncattr('actual_range')\n",
                        partial});
        if (!strip.ok) {
            fs::remove(partial);
            std::fprintf(stderr, "taking actual_range out failed (python3-netcdf4 installed?)\n");
            std::exit(1);
        }
        fs::rename(partial, path);
    }
    return path.string();
}

/// Opens `path` in `w` and waits for its first picture, painted. False (the window's status
/// said) when no picture came.
bool openAndShow(ExploreWindow& w, const std::string& path)
{
    w.open(path);
    settle(w);
    w.plot->replot(QCustomPlot::rpImmediateRefresh);
    if (w.run() && !w.figure().content().plan.empty())
        return true;
    std::fprintf(stderr, "%s: no picture: %s\n", path.c_str(), qPrintable(w.lblStatus->text()));
    return false;
}

/// The file scanned as a window scans it, into the page cache before anything is timed; the
/// text file's scan is not kept.
void warm(const BenchRun& run)
{
    ScanRun(run.path);
    ForgetScans();
}

void BM_Scan(benchmark::State& state, const BenchRun* run)
{
    warm(*run);
    for (auto _ : state) {
        ForgetScans();
        benchmark::DoNotOptimize(ScanRun(run->path));
    }
    ForgetScans();
}

/// From asking the window to open the file to the picture shown. `scanKept`: the text file's
/// scan is kept from before (the main window's, as bench_explore measures it); otherwise the
/// window scans the file itself.
void BM_FirstPicture(benchmark::State& state, const BenchRun* run, bool scanKept)
{
    warm(*run);
    if (scanKept)
        ScanRun(run->path);
    UnattendedDialogs dialogs(toStderr);
    for (auto _ : state) {
        if (!scanKept)
            ForgetScans();
        auto w = sizedExploreWindow(dialogs);
        const auto start = Clock::now();
        if (!openAndShow(*w, run->path)) {
            state.SkipWithError("no picture");
            break;
        }
        state.SetIterationTime(ms(Clock::now() - start) / 1000);
    }
    ForgetScans();
}

/// 100 random zooms and pans, the same for each file; the time of each from the request to
/// the picture shown.
void BM_ZoomAndPan(benchmark::State& state, const BenchRun* run)
{
    warm(*run);
    UnattendedDialogs dialogs(toStderr);
    auto w = sizedExploreWindow(dialogs);
    if (!openAndShow(*w, run->path)) {
        state.SkipWithError("no picture");
        return;
    }
    std::vector<double> steps, wide;
    for (auto _ : state) {
        std::mt19937 random(25);
        steps.clear();
        wide.clear();
        for (int i = 0; i < 100; ++i) {
            const RandomView v = randomView(random, double(kBigRows));
            steps.push_back(timedViewStep(*w, v));
            if (v.oldest - v.youngest >= kWideSpan)
                wide.push_back(steps.back());
        }
    }
    std::sort(steps.begin(), steps.end());
    const double p50 = steps[steps.size() / 2], p95 = steps[steps.size() * 95 / 100];
    state.counters["median_ms"] = p50;
    state.counters["p95_ms"] = p95;
    state.counters["max_ms"] = steps.back();
    state.counters["wide_n"] = static_cast<double>(wide.size());
    state.counters["wide_median_ms"] = median(wide);
    figures["zoom_median/" + run->key] = p50;
    figures["zoom_p95/" + run->key] = p95;
    figures["zoom_max/" + run->key] = steps.back();
    figures["zoom_wide_n/" + run->key] = static_cast<double>(wide.size());
    figures["zoom_wide_median/" + run->key] = median(wide);
}

/// bench/xarray_reference.py over the file, as a process: start to PNG written.
void BM_XarrayImshow(benchmark::State& state, const BenchRun* run)
{
    const std::string script =
        (fs::path(VOSTERIM_SOURCE_DIR) / "bench" / "xarray_reference.py").string();
    const std::string png =
        (benchFolder() / ("vosterim-bench-xarray-" + run->key + ".png")).string();
    std::vector<double> times;
    double peak = 0;
    for (auto _ : state) {
        fs::remove(png);
        const ProcessRun p = runProcess({"/usr/bin/python3", script, run->path, png});
        if (!p.ok || !fs::exists(png)) {
            state.SkipWithError("xarray_reference.py failed");
            break;
        }
        state.SetIterationTime(p.ms / 1000);
        times.push_back(p.ms);
        peak = std::max(peak, p.peakMb);
    }
    state.counters["median_ms"] = median(times);
    state.counters["peak_MB"] = peak;
    figures["xarray_median/" + run->key] = median(times);
    figures["xarray_peak/" + run->key] = peak;
}

double figure(const std::string& name)
{
    const auto it = figures.find(name);
    return it == figures.end() ? NAN : it->second;
}

/// The table: each file's figures, the ratios and the goals.
void printTable(std::map<std::string, double>& ms, int xarrayRuns)
{
    const auto first = [&](const BenchRun& r) { return ms["BM_FirstPicture/" + r.key] / 1000; };
    const double firstScanKept = ms["BM_FirstPictureScanKept/text"] / 1000;
    std::printf("\nExplore window, cells 1200 x 700 px, 1 000 000 years x 200 layers, files in the "
                "page cache; xarray + matplotlib the median of %d runs\n",
                xarrayRuns);
    std::printf("%-40s %7s %7s %13s %11s %11s %7s %12s %10s\n", "file", "size GB", "scan s",
                "1st picture s", "zoom med ms", "zoom p95 ms", "max ms", "xarray+mpl s",
                "xarray/1st");
    for (const BenchRun& r : runs) {
        const double xarray = figure("xarray_median/" + r.key) / 1000;
        std::printf("%-40s %7.2f %7.2f %13.2f %11.1f %11.1f %7.0f", r.label.c_str(),
                    static_cast<double>(fs::file_size(r.path)) / 1e9, ms["BM_Scan/" + r.key] / 1000,
                    first(r), figure("zoom_median/" + r.key), figure("zoom_p95/" + r.key),
                    figure("zoom_max/" + r.key));
        if (r.netcdf && xarrayRuns > 0)
            std::printf(" %12.1f %10.1f\n", xarray, xarray / first(r));
        else
            std::printf(" %12s %10s\n", "-", "-");
    }
    std::printf("(the first picture includes the scan; the text file's first picture with its "
                "scan kept: %.3f s)\n",
                firstScanKept);
    std::printf("\nWide views (at least %.0f years: about a chunk of the netCDF-4 file per pixel "
                "column), median step:\n",
                kWideSpan);
    for (const BenchRun& r : runs)
        std::printf("  %-40s %7.1f ms over %.0f of the 100 steps\n", r.label.c_str(),
                    figure("zoom_wide_median/" + r.key), figure("zoom_wide_n/" + r.key));
    std::printf("\nRatios and goals:\n");
    const BenchRun& text = runs[0];
    for (const BenchRun& r : runs) {
        if (!r.netcdf)
            continue;
        std::printf("  %s:\n", r.label.c_str());
        std::printf("    first picture / the text file's: %.2f (the scan included in both); / the "
                    "text file's with its scan kept: %.1f\n",
                    first(r) / first(text), first(r) / firstScanKept);
        if (xarrayRuns > 0) {
            const double ratio = figure("xarray_median/" + r.key) / 1000 / first(r);
            std::printf("    xarray + matplotlib / first picture: %.1f (goal >= 10: %s); the "
                        "script's peak memory %.0f MB\n",
                        ratio, ratio >= 10 ? "met" : "NOT met", figure("xarray_peak/" + r.key));
        }
        const double zoom = figure("zoom_median/" + r.key);
        std::printf("    zoom/pan median %.1f ms (goal <= 30 ms: %s), p95 %.1f ms; the text "
                    "file's: median %.1f ms, p95 %.1f ms\n",
                    zoom, zoom <= 30 ? "met" : "NOT met", figure("zoom_p95/" + r.key),
                    figure("zoom_median/" + text.key), figure("zoom_p95/" + text.key));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int xarrayRuns = 3;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--xarray-runs=", 14) == 0)
            xarrayRuns = std::max(0, std::atoi(argv[i] + 14));
    UseNetcdfRuns();

    std::printf("Writing the bench file (once): ");
    std::fflush(stdout);
    const std::string text = benchFile(1, kBigRows, kCols);
    std::printf("%s\n", text.c_str());
    const std::string nc4 = netcdf4File(text);
    const std::string nc3 = netcdf3File(nc4);
    runs = {{"text", "text", text, false},
            {"netcdf4", "netCDF-4, our writer (32 kB chunks)", nc4, true},
            {"netcdf3", "netCDF-3 (64-bit offset, no range stated)", nc3, true}};

    for (const BenchRun& r : runs) {
        const BenchRun* run = &r;
        benchmark::RegisterBenchmark(("BM_Scan/" + r.key).c_str(), BM_Scan, run)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("BM_FirstPicture/" + r.key).c_str(), BM_FirstPicture, run,
                                     false)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        if (!r.netcdf)
            benchmark::RegisterBenchmark(("BM_FirstPictureScanKept/" + r.key).c_str(),
                                         BM_FirstPicture, run, true)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(3);
        benchmark::RegisterBenchmark(("BM_ZoomAndPan/" + r.key).c_str(), BM_ZoomAndPan, run)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    if (xarrayRuns > 0)
        for (const BenchRun& r : runs)
            if (r.netcdf)
                benchmark::RegisterBenchmark(("BM_XarrayImshow/" + r.key).c_str(), BM_XarrayImshow,
                                             &r)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(xarrayRuns);

    SummaryReporter reporter(
        [&](std::map<std::string, double>& ms) { printTable(ms, xarrayRuns); });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
