// Throughput of the loading scan on a file of 100000 years x 200 layers (about 140 MB), beside
// two baselines over the same bytes in the same run: a bare std::from_chars loop and a strtod
// loop over the file mapped into memory. The file is generated once in the temporary folder
// (or VOSTERIM_BENCH_DIR) and kept for later runs.

#include "BenchFiles.h"
#include "BenchReport.h"
#include "data/DataFiles.h"
#include "data/Session.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Times one full pass over the generated file in three ways, each pass one benchmark iteration,
// and prints the throughputs and their ratios once all have run. The two baselines walk the bytes
// through this read-only mapping, made before their timed loop and released when the benchmark
// function returns, while the third hands the path to ScanDataFiles. The reporter finds the times
// by benchmark name, so the registered names and the keys in main must agree.
struct Mapped {
    explicit Mapped(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct stat st {};
        ::fstat(fd, &st);
        size = static_cast<std::size_t>(st.st_size);
        // The mapping stays valid after its descriptor is closed, so only the address and the size
        // are kept for munmap.
        data = static_cast<const char*>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
        ::close(fd);
    }
    ~Mapped() { ::munmap(const_cast<char*>(data), size); }
    const char* data;
    std::size_t size;
};

// ru_maxrss is the highest resident size of the process so far and never falls: a difference of
// two readings shows only growth beyond the earlier peak.
long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ScanDataFiles(benchmark::State& state)
{
    const std::string path = benchFile(1);
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    Session s;
    s.run(1).path = path;
    const long rssBefore = maxRssKb();
    for (auto _ : state) {
        ScanDataFiles(s, 1, true);
        benchmark::DoNotOptimize(s.run(1).high);
    }
    // Checked once after the loop, on the last scan's result, so that a partial read is reported
    // as an error and not as a high speed.
    if (s.totalRows != kRows || s.depthWindowEnd != kCols)
        state.SkipWithError("the scan did not read the whole file");
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_rss_growth_kB"] = static_cast<double>(maxRssKb() - rssBefore);
}

void BM_FromCharsLoop(benchmark::State& state)
{
    const Mapped file(benchFile(1));
    for (auto _ : state) {
        const char* p = file.data;
        const char* end = p + file.size;
        double sum = 0;
        while (p < end) {
            while (p < end && static_cast<unsigned char>(*p) <= 32)
                ++p;
            const char* t = p;
            while (p<end&& static_cast<unsigned char>(*p)> 32)
                ++p;
            double v = 0;
            // from_chars skips no leading space and needs an end, hence the token is delimited
            // first. Blanks at the end of the file give an empty token, which leaves v at 0: "12.5
            // 7" and a newline sum to 19.5.
            std::from_chars(t, p, v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size));
}

void BM_StrtodLoop(benchmark::State& state)
{
    const Mapped file(benchFile(1));
    for (auto _ : state) {
        const char* p = file.data;
        const char* end = p + file.size;
        double sum = 0;
        while (p < end) {
            while (p < end && static_cast<unsigned char>(*p) <= 32)
                ++p;
            // Blanks at the end of the file leave no token, and strtod must not start at the end
            // of the mapping.
            if (p >= end)
                break;
            char* next = nullptr;
            sum += std::strtod(p, &next);
            // strtod leaves next at p when it converts nothing; stepping one byte then keeps the
            // loop from standing still.
            p = next > p ? next : p + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size));
}

BENCHMARK(BM_FromCharsLoop)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_StrtodLoop)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ScanDataFiles)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const double megabytes = static_cast<double>(std::filesystem::file_size(benchFile(1))) / 1e6;
    SummaryReporter reporter([megabytes](std::map<std::string, double>& ms) {
        // Megabytes over milliseconds, times 1000: 140 MB in 700 ms gives 200 MB/s.
        const double scan = megabytes / ms["BM_ScanDataFiles"] * 1000;
        const double fromChars = megabytes / ms["BM_FromCharsLoop"] * 1000;
        const double strtod = megabytes / ms["BM_StrtodLoop"] * 1000;
        std::printf("\nScanDataFiles %.0f MB/s; bare from_chars loop %.0f MB/s; strtod loop "
                    "%.0f MB/s\n",
                    scan, fromChars, strtod);
        std::printf("scan / from_chars = %.2f (goal >= 0.8); scan / strtod = %.2f (goal >= 2)\n",
                    scan / fromChars, scan / strtod);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
