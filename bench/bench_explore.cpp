// The explore window on a file of 1 000 000 years x 200 columns (about 1.4 GB) on the offscreen
// platform, its cells' area 1200 x 700 px, beside the loading scan of the same file: the first
// picture after the scan; 100 random zoom and pan steps, each from the request to the picture
// shown (median and 95th percentile); the memory the window holds; the mean of every year of
// the whole file.

#include "app/ExploreWindow.h"
#include "BenchFiles.h"
#include "BenchReport.h"
#include "BenchWindows.h"
#include "data/DataFiles.h"
#include "ui/Dialogs.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QComboBox>
#include <qcustomplot.h>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBigRows = 1000000;

/// No dialog: a message goes to standard error.
void toStderr(const QString& text, bool)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

const std::string& bigFile()
{
    static const std::string path = benchFile(1, kBigRows, kCols);
    return path;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

/// Resident memory of the process, MB.
double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

/// A window whose cells' area is 1200 x 700 px, showing the big file whole.
std::unique_ptr<ExploreWindow> openWindow(UnattendedDialogs& dialogs)
{
    auto w = sizedExploreWindow(dialogs);
    w->open(bigFile());
    settle(*w);
    return w;
}

void BM_LoadingScan(benchmark::State& state)
{
    for (auto _ : state) {
        ForgetScans();
        benchmark::DoNotOptimize(ScanRun(bigFile()));
    }
}

void BM_FirstPicture(benchmark::State& state)
{
    ScanRun(bigFile()); // the scan is the main window's, or kept from an earlier one
    UnattendedDialogs dialogs(toStderr);
    for (auto _ : state) {
        const auto start = Clock::now();
        auto w = openWindow(dialogs);
        state.SetIterationTime(ms(Clock::now() - start) / 1000);
    }
}

/// 100 random zooms and pans; the time of each from the request to the picture shown.
void BM_ZoomAndPan(benchmark::State& state)
{
    ScanRun(bigFile());
    UnattendedDialogs dialogs(toStderr);
    const double before = residentMb();
    auto w = openWindow(dialogs);
    std::mt19937 random(25);
    std::vector<double> steps;
    double held = 0;
    for (auto _ : state) {
        steps.clear();
        for (int i = 0; i < 100; ++i) {
            const RandomView v = randomView(random, double(kBigRows));
            steps.push_back(timedViewStep(*w, v));
        }
        held = std::max(held, residentMb() - before);
    }
    std::sort(steps.begin(), steps.end());
    state.counters["median_ms"] = steps[steps.size() / 2];
    state.counters["p95_ms"] = steps[steps.size() * 95 / 100];
    state.counters["held_MB"] = held;
}

void BM_MeanOfTheWholeFile(benchmark::State& state)
{
    ScanRun(bigFile());
    UnattendedDialogs dialogs(toStderr);
    auto w = openWindow(dialogs);
    for (auto _ : state) {
        w->cmbPixel->setCurrentIndex(0);
        settle(*w);
        const auto start = Clock::now();
        w->cmbPixel->setCurrentIndex(1);
        settle(*w);
        state.SetIterationTime(ms(Clock::now() - start) / 1000);
    }
}

BENCHMARK(BM_LoadingScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstPicture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ZoomAndPan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MeanOfTheWholeFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Writing the bench file (once): %s\n", bigFile().c_str());
    SummaryReporter reporter([](std::map<std::string, double>& ms) {
        const double scan = ms["BM_LoadingScan"];
        std::printf("\nA file of 1000000 x 200: loading scan %.0f ms; first picture after it "
                    "%.1f ms; mean of the whole file %.0f ms (%.2fx the scan). Zoom and pan: "
                    "see median_ms, p95_ms and held_MB above.\n",
                    scan, ms["BM_FirstPicture"], ms["BM_MeanOfTheWholeFile"],
                    ms["BM_MeanOfTheWholeFile"] / scan);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
