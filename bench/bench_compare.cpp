// Twelve runs of 100 000 years x 200 columns (about 1.6 GB of text) compared on the offscreen
// platform, beside the loading scan of the same twelve files: the first picture of all twelve
// panels with the files not scanned before, and with them scanned before and unchanged; 100
// random zoom and pan steps of the twelve linked panels, each from the request to the picture
// drawn with the new cells and painted (median and 95th percentile); the memory the window holds;
// and vosterim-render
// --panels of the twelve, its scans included.

#include "app/CompareWindow.h"
#include "BenchFiles.h"
#include "BenchReport.h"
#include "BenchWindows.h"
#include "data/DataFiles.h"
#include "ui/Dialogs.h"
#include "ui/Render.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <qcustomplot.h>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 12;

void toStderr(const QString& text, bool)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

const std::vector<std::string>& runFiles()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> made;
        for (int k = 1; k <= kRuns; ++k)
            made.push_back(benchFile(k));
        return made;
    }();
    return files;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

/// A compare window of 1600 x 1000 showing the twelve runs whole, painted.
std::unique_ptr<CompareWindow> openWindow(UnattendedDialogs& dialogs)
{
    auto w = std::make_unique<CompareWindow>(dialogs, nullptr, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1600, 1000);
    w->show();
    QApplication::processEvents();
    w->open(runFiles());
    settle(*w);
    w->plot->replot(QCustomPlot::rpImmediateRefresh);
    return w;
}

void BM_LoadingScan(benchmark::State& state)
{
    for (auto _ : state) {
        ForgetScans();
        for (const std::string& file : runFiles())
            benchmark::DoNotOptimize(ScanRun(file));
    }
}

void BM_FirstPicture(benchmark::State& state)
{
    UnattendedDialogs dialogs(toStderr);
    for (auto _ : state) {
        ForgetScans();
        const auto start = Clock::now();
        auto w = openWindow(dialogs);
        state.SetIterationTime(ms(Clock::now() - start) / 1000);
    }
}

void BM_FirstPictureScannedBefore(benchmark::State& state)
{
    for (const std::string& file : runFiles())
        ScanRun(file);
    UnattendedDialogs dialogs(toStderr);
    for (auto _ : state) {
        const auto start = Clock::now();
        auto w = openWindow(dialogs);
        state.SetIterationTime(ms(Clock::now() - start) / 1000);
    }
}

/// 100 random zooms and pans of all twelve panels; each from the request to the picture
/// painted.
void BM_ZoomAndPan(benchmark::State& state)
{
    for (const std::string& file : runFiles())
        ScanRun(file);
    UnattendedDialogs dialogs(toStderr);
    const double before = residentMb();
    auto w = openWindow(dialogs);
    std::mt19937 random(25);
    std::vector<double> steps;
    double held = 0;
    for (auto _ : state) {
        steps.clear();
        for (int i = 0; i < 100; ++i) {
            const RandomView v = randomView(random, double(kRows));
            const auto start = Clock::now();
            w->setView(v.oldest, v.youngest, v.top, v.bottom);
            settle(*w);
            w->plot->repaint(); // the picture the window drew on the screen

            steps.push_back(ms(Clock::now() - start));
        }
        held = std::max(held, residentMb() - before);
    }
    std::sort(steps.begin(), steps.end());
    state.counters["median_ms"] = steps[steps.size() / 2];
    state.counters["p95_ms"] = steps[steps.size() * 95 / 100];
    state.counters["held_MB"] = held;
}

void BM_RenderPanels(benchmark::State& state)
{
    const std::string out =
        (std::filesystem::temp_directory_path() / "vosterim-bench-panels.png").string();
    PanelsRender options;
    options.figure.setSize("180x240mm");
    for (auto _ : state) {
        ForgetScans(); // a new process scans them
        RenderPanels(out, runFiles(), options);
    }
    std::filesystem::remove(out);
}

BENCHMARK(BM_LoadingScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FirstPicture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_FirstPictureScannedBefore)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_ZoomAndPan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenderPanels)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Writing the twelve bench files (once) beside %s\n", runFiles().front().c_str());
    SummaryReporter reporter([](std::map<std::string, double>& ms) {
        const double scan = ms["BM_LoadingScan"];
        std::printf("\nTwelve runs of 100000 x 200: loading scan %.0f ms; first picture of the "
                    "twelve panels %.0f ms (%.2fx the scan); scanned before %.0f ms; "
                    "vosterim-render --panels %.0f ms (%.2fx the scan). Zoom and pan: see "
                    "median_ms, p95_ms and held_MB above.\n",
                    scan, ms["BM_FirstPicture"], ms["BM_FirstPicture"] / scan,
                    ms["BM_FirstPictureScannedBefore"], ms["BM_RenderPanels"],
                    ms["BM_RenderPanels"] / scan);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
