// A data file written whole as netCDF-4 (compressed, chunked by time) beside the loading scan
// of the same file, in one run: 100 000 x 200 by default, 1 000 000 x 200 (1.4 GB) with
// --big.

#include "BenchFiles.h"
#include "BenchReport.h"
#include "data/DataFiles.h"
#include "explore/ExploreView.h"
#include "export/NetcdfExport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::string file;

void BM_LoadingScan(benchmark::State& state)
{
    for (auto _ : state) {
        ForgetScans();
        benchmark::DoNotOptimize(ScanRun(file));
    }
}

void BM_Netcdf(benchmark::State& state)
{
    const std::string out = (std::filesystem::temp_directory_path() / "vosterim-bench.nc").string();
    const std::atomic<bool> go{false};
    for (auto _ : state) {
        ForgetScans(); // the export scans the file too, as a first export would
        WriteNetcdf(file, out, go);
    }
    std::filesystem::remove(out);
}

BENCHMARK(BM_LoadingScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Netcdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    bool big = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--big") == 0)
            big = true;
    file = big ? benchFile(1, 1000000, kCols) : benchFile(1);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter([&](std::map<std::string, double>& ms) {
        std::printf("\n%s: loading scan %.0f ms; written as netCDF %.0f ms (%.2fx the scan)\n",
                    file.c_str(), ms["BM_LoadingScan"], ms["BM_Netcdf"],
                    ms["BM_Netcdf"] / ms["BM_LoadingScan"]);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
