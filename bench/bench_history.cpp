// Reading one cell's history and one row's profile, as a click on a graph asks for them, from a
// file of 100000 years x 200 layers (about 140 MB), beside the loading scan of the same file in
// the same run: the history with the scan's row index must take no longer than the scan. The
// benchmarks run in interleaved rounds and each one's best round is compared, so that other
// work on a shared machine weighs on all of them alike. The file is generated once in the
// temporary folder (or VOSTERIM_BENCH_DIR) and kept for later runs.

#include "BenchFiles.h"
#include "data/CellSeries.h"
#include "data/DataFiles.h"
#include "data/Session.h"
#include "data/TextFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

namespace {

constexpr long long kColumn = 100;
constexpr long long kRow = 77777;
constexpr int kRounds = 5;

/// The file, its stamp and the row index of its loading scan.
struct Scanned {
    std::string path = benchFile(1);
    Session state;
    FileStamp stamp;
    Scanned()
    {
        state.run(1).path = path;
        ScanDataFiles(state, 1, true);
        stamp = TextFile(path).stamp();
    }
};

Scanned& scanned()
{
    static Scanned s;
    return s;
}

CellRequest request(bool withIndex)
{
    CellRequest req;
    req.path = scanned().path;
    req.stamp = scanned().stamp;
    req.column = kColumn;
    req.row = kRow;
    if (withIndex)
        req.index = scanned().state.run(1).rowStarts;
    return req;
}

/// The value benchFile(1) wrote at (row, col), as the text reads back; NaN for -999.
double written(int row, int col)
{
    const unsigned h =
        static_cast<unsigned>(row + 7919) * 2654435761u ^ static_cast<unsigned>(col) * 40503u;
    if (h % 997 == 0)
        return std::numeric_limits<double>::quiet_NaN();
    char cell[32];
    const auto [end, ec] = std::to_chars(cell, cell + sizeof cell, 0.5 + (h % 100000) / 1000.0,
                                         std::chars_format::fixed, 3);
    double value = 0;
    std::from_chars(cell, end, value);
    return value;
}

bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

/// Whether `series` holds the file's values at kColumn and in row kRow.
bool readRight(const CellSeries& series, bool history)
{
    if (!series.message.empty() || series.cancelled || series.decimals != 3 ||
        series.profile.size() != kCols)
        return false;
    for (int c = 1; c <= kCols; ++c)
        if (!same(series.profile[std::size_t(c - 1)], written(kRow, c)))
            return false;
    if (!history)
        return true;
    if (series.history.size() != kRows)
        return false;
    for (int r = 1; r <= kRows; ++r)
        if (!same(series.history[std::size_t(r - 1)], written(r, kColumn)))
            return false;
    return true;
}

void BM_ScanDataFiles(benchmark::State& state)
{
    const std::string path = scanned().path;
    Session s;
    s.run(1).path = path;
    for (auto _ : state) {
        ScanDataFiles(s, 1, true);
        benchmark::DoNotOptimize(s.run(1).high);
    }
    if (s.totalRows != kRows || s.depthWindowEnd != kCols)
        state.SkipWithError("the scan did not read the whole file");
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_ReadCellSeries(benchmark::State& state, bool withIndex)
{
    const CellRequest req = request(withIndex);
    const std::atomic<bool> cancel{false};
    long long reports = 0;
    CellSeries series;
    for (auto _ : state) {
        series = ReadCellSeries(req, cancel, [&](double) { ++reports; });
        benchmark::DoNotOptimize(series.history.data());
    }
    if (!readRight(series, true))
        state.SkipWithError("the history or the profile differs from the file's values");
    state.counters["progress_calls"] =
        static_cast<double>(reports) / static_cast<double>(state.iterations());
}

void BM_ReadRowProfile(benchmark::State& state)
{
    const CellRequest req = request(true);
    const std::atomic<bool> cancel{false};
    CellSeries series;
    for (auto _ : state) {
        series = ReadRowProfile(req, cancel);
        benchmark::DoNotOptimize(series.profile.data());
    }
    if (!readRight(series, false))
        state.SkipWithError("the profile differs from the file's values");
}

/// The console report, plus each benchmark's best round (ms, by the name before the "/").
class BestRoundReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                failed = true;
            const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
            const double ms = run.GetAdjustedRealTime();
            auto [it, fresh] = best.emplace(name, ms);
            if (!fresh)
                it->second = std::min(it->second, ms);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;
    bool failed = false;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    scanned(); // the file written and scanned before any timing
    for (int round = 1; round <= kRounds; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        for (benchmark::internal::Benchmark* b :
             {benchmark::RegisterBenchmark(("scan" + suffix).c_str(), BM_ScanDataFiles),
              benchmark::RegisterBenchmark(("history" + suffix).c_str(), BM_ReadCellSeries, true),
              benchmark::RegisterBenchmark(("history_without_index" + suffix).c_str(),
                                           BM_ReadCellSeries, false),
              benchmark::RegisterBenchmark(("profile" + suffix).c_str(), BM_ReadRowProfile)})
            b->Unit(benchmark::kMillisecond)->MinTime(1);
    }
    BestRoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& ms = reporter.best;
    if (ms.count("scan") && ms.count("history") && ms.count("history_without_index") &&
        ms.count("profile")) {
        std::printf("\nBest of %d rounds: scan %.1f ms; history with the scan's index %.1f ms; "
                    "without it %.1f ms; profile of row %lld through the index %.2f ms\n",
                    kRounds, ms["scan"], ms["history"], ms["history_without_index"], kRow,
                    ms["profile"]);
        std::printf("history / scan = %.2f (goal <= 1.0); history without the index / scan = "
                    "%.2f\n",
                    ms["history"] / ms["scan"], ms["history_without_index"] / ms["scan"]);
    }
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
