// Launch to drawn: vosterim-render running a batch folder that draws the static graph of one
// file, started as a process and timed to its end (the PNG files written included), beside
// the bare single-threaded std::from_chars program over the same file. The two run
// alternately, so that both meet the same machine; the medians are compared.
//
// Files: one of 100000 years x 200 layers (about 140 MB) and one of 1000000 x 200 (1.4 GB).
// With --numpy, the 100000 x 200 file is also drawn once by bench/numpy_reference.py (numpy and
// matplotlib), for comparison.
// Usage: bench_launch [runs] [--numpy]   (5 runs of each by default)

#include "BenchFiles.h"
#include "BenchProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Runs `argv` with its output thrown away; returns the wall time in ms.
double timed(const std::vector<std::string>& argv)
{
    const ProcessRun run = runProcess(argv);
    if (!run.ok) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return run.ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    bool numpy = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--numpy")
            numpy = true;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const std::string bare = (here / "bare_from_chars").string();
    const std::string render = (here.parent_path() / "vosterim-render").string();
    for (const int rows : {100000, 1000000}) {
        const std::string data = benchFile(1, rows, 200);
        const fs::path batch =
            fs::temp_directory_path() / ("vosterim-bench-launch-" + std::to_string(rows));
        const fs::path output = batch / "out";
        fs::create_directories(batch);
        std::ofstream(batch / "TDGraphBatch.txt") << "1\n" << data << "\ngrayscale\ngraphs\n";
        // One run of each first, to have the file in the page cache for both.
        timed({bare, data});
        timed({render, "--quiet", batch.string(), output.string()});
        std::vector<double> bareMs, renderMs;
        for (int i = 0; i < runs; ++i) {
            bareMs.push_back(timed({bare, data}));
            renderMs.push_back(timed({render, "--quiet", batch.string(), output.string()}));
        }
        std::printf("%d x 200 (%.0f MB): vosterim-render launch to drawn (PNG written) %.0f ms, "
                    "bare std::from_chars program %.0f ms: ratio %.2f (goal <= 0.6); medians of "
                    "%d alternate runs\n",
                    rows, static_cast<double>(fs::file_size(data)) / 1e6, median(renderMs),
                    median(bareMs), median(renderMs) / median(bareMs), runs);
        if (numpy && rows == 100000) {
            const std::string script =
                (fs::path(VOSTERIM_SOURCE_DIR) / "bench" / "numpy_reference.py").string();
            const double ms =
                timed({"/usr/bin/python3", script, data, (batch / "numpy.png").string()});
            std::printf("numpy.loadtxt + matplotlib over the same file: %.0f ms, %.1f times "
                        "vosterim-render's\n",
                        ms, ms / median(renderMs));
        }
        std::fflush(stdout);
    }
    return 0;
}
