// Time of drawing the static graphs of two files of 100000 years x 200 columns in grayscale,
// through the main window's worker on the offscreen platform, beside the loading scan of the
// same two files in the same run.

#include "app/MainWindow.h"
#include "BenchFiles.h"
#include "BenchReport.h"
#include "data/DataFiles.h"
#include "ui/RadioGroup.h"

#include <benchmark/benchmark.h>
#include <QApplication>

#include <chrono>
#include <map>

namespace {

MainWindow* window = nullptr;

void loadTwo(Session& s)
{
    s.run(1).path = benchFile(1);
    s.run(2).path = benchFile(2);
    s.climateFile.clear();
    s.grayscale = true;
}

void BM_ScanDataFiles(benchmark::State& state)
{
    Session& s = window->state();
    loadTwo(s);
    for (auto _ : state)
        ScanDataFiles(s, 2, true);
}

void BM_ShowGraphs(benchmark::State& state)
{
    Session& s = window->state();
    loadTwo(s);
    ScanDataFiles(s, 2, true);
    window->rdgrpNoGraphs->setItemIndex(1);
    for (auto _ : state)
        window->showGraphs();
}

BENCHMARK(BM_ScanDataFiles)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ShowGraphs)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MainWindow frm;
    window = &frm;
    SummaryReporter reporter([](std::map<std::string, double>& ms) {
        const double scan = ms["BM_ScanDataFiles"];
        const double graphs = ms["BM_ShowGraphs"];
        if (scan > 0 && graphs > 0)
            std::printf("\nshowGraphs %.0f ms; ScanDataFiles %.0f ms; ratio %.2f "
                        "(goal <= 1.5)\n",
                        graphs, scan, graphs / scan);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
