// Batch runs on two files of 100000 years x 200 columns through the main window on the
// offscreen platform: the time from the start of the run to the static graphs drawn, and to
// the first frame of the animation, each beside the loading scan of the same files.

#include "animation/Pump.h"
#include "app/MainWindow.h"
#include "BenchFiles.h"
#include "BenchReport.h"
#include "data/DataFiles.h"

#include <benchmark/benchmark.h>
#include <QApplication>

#include <chrono>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

/// Notes the first frame and closes the window there: the playback ends at once.
class FirstFramePump final : public Pump {
public:
    void processMessages() override
    {
        if (!first) {
            first = Clock::now();
            if (window)
                window->close();
        }
    }
    void wait(int) override {}
    std::optional<Clock::time_point> first;
    QWidget* window = nullptr;
};

/// A working folder holding a batch file that names the two bench files.
std::filesystem::path batchFolder(const std::string& mode)
{
    const auto folder = std::filesystem::temp_directory_path() / ("vosterim-bench-batch-" + mode);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "TDGraphBatch.txt") << "2\n"
                                               << benchFile(1) << "\n"
                                               << benchFile(2) << "\ngrayscale\n"
                                               << mode << "\n";
    return folder;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_ScanDataFiles(benchmark::State& state)
{
    Session s;
    s.run(1).path = benchFile(1);
    s.run(2).path = benchFile(2);
    for (auto _ : state) {
        ForgetScans(); // a first scan, every time
        ScanDataFiles(s, 2, false);
    }
}

/// The batch run as at the first activation: the files never scanned before.
void BM_FirstBatchToStaticGraphs(benchmark::State& state)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(batchFolder("graphs"));
    MainWindow window;
    for (auto _ : state) {
        ForgetScans();
        window.runBatch();
    }
    std::filesystem::current_path(previous);
}

/// The batch run again, its files unchanged: a click on the window.
void BM_BatchToStaticGraphs(benchmark::State& state)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(batchFolder("graphs"));
    MainWindow window;
    for (auto _ : state)
        window.runBatch();
    std::filesystem::current_path(previous);
}

void BM_BatchToFirstAnimationFrame(benchmark::State& state)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(batchFolder("animation"));
    for (auto _ : state) {
        auto pumpOwner = std::make_unique<FirstFramePump>();
        FirstFramePump& pump = *pumpOwner;
        MainWindow window(nullptr, std::move(pumpOwner));
        pump.window = &window;
        const auto start = Clock::now();
        window.runBatch();
        state.SetIterationTime(ms(*pump.first - start) / 1000.0);
    }
    std::filesystem::current_path(previous);
}

BENCHMARK(BM_ScanDataFiles)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_FirstBatchToStaticGraphs)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BatchToStaticGraphs)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BatchToFirstAnimationFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchFile(1);
    benchFile(2);
    SummaryReporter reporter([](std::map<std::string, double>& ms) {
        const double scan = ms["BM_ScanDataFiles"];
        std::printf("\nTwo files of 100000 x 200: loading scan %.0f ms; first batch run to the "
                    "static graphs drawn %.0f ms (%.2fx the scan); again, the files unchanged, "
                    "%.0f ms (%.2fx the first); to the first animation frame %.0f ms "
                    "(%.2fx the scan)\n",
                    scan, ms["BM_FirstBatchToStaticGraphs"],
                    ms["BM_FirstBatchToStaticGraphs"] / scan, ms["BM_BatchToStaticGraphs"],
                    ms["BM_BatchToStaticGraphs"] / ms["BM_FirstBatchToStaticGraphs"],
                    ms["BM_BatchToFirstAnimationFrame"],
                    ms["BM_BatchToFirstAnimationFrame"] / scan);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
