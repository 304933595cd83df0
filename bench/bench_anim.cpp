// The animation's pace and memory, through the main window's worker on the offscreen platform.
//
// Playback: five graphs of 10000 years x 200 columns, YearStep 10, DelayStep 5: the time of the
// whole animation beside its waiting floor, (LastRow div YearStep) x DelayStep ms, and the time
// from the start to the first frame. Memory: the peak resident set of a run with two files of
// 2500 x 40 and of one with five files of 100000 x 200, each measured in a fresh process.

#include "animation/Pump.h"
#include "app/untTDGraph.h"
#include "BenchFiles.h"
#include "data/DataFiles.h"
#include "ui/QtPump.h"
#include "ui/RadioGroup.h"

#include <benchmark/benchmark.h>
#include <QApplication>

#include <chrono>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

/// The real pump, noting when the first frame lets its events through.
class TimingPump final : public Pump {
public:
    void processMessages() override
    {
        if (!firstFrame)
            firstFrame = Clock::now();
        pump_.processMessages();
    }
    void wait(int ms) override { pump_.wait(ms); }
    std::optional<Clock::time_point> firstFrame;

private:
    QtPump pump_;
};

struct Run {
    double totalMs, firstFrameMs, floorMs;
};

/// Loads `graphs` files of rows x cols and plays them.
Run animate(int graphs, int rows, int cols, int yearStep, int delayStep)
{
    auto pumpOwner = std::make_unique<TimingPump>();
    TimingPump* pump = pumpOwner.get();
    TfrmTDGraph window(nullptr, std::move(pumpOwner));
    SharedState& s = window.state();
    for (int g = 1; g <= graphs; ++g)
        s.TDDN(g) = benchFile(g, rows, cols);
    window.rdgrpNoGraphs->setItemIndex(graphs - 1);
    ScanDataFiles(s, graphs, true);
    s.ContLeg = true;
    s.YearStep = yearStep;
    s.DelayStep = delayStep;
    const auto start = Clock::now();
    window.Do_bttnShowAnimClick();
    const auto end = Clock::now();
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    return {ms(end - start), pump->firstFrame ? ms(*pump->firstFrame - start) : 0.0,
            double(rows / yearStep) * delayStep};
}

void BM_Playback(benchmark::State& state)
{
    Run run{};
    for (auto _ : state)
        run = animate(5, 10000, 200, 10, 5);
    state.counters["total_ms"] = run.totalMs;
    state.counters["floor_ms"] = run.floorMs;
    state.counters["ratio"] = run.totalMs / run.floorMs;
    state.counters["first_frame_ms"] = run.firstFrameMs;
    std::printf("Playback of five 10000 x 200: %.0f ms beside a waiting floor of %.0f ms: ratio "
                "%.2f (goal <= 1.3); first frame after %.0f ms\n",
                run.totalMs, run.floorMs, run.totalMs / run.floorMs, run.firstFrameMs);
}
BENCHMARK(BM_Playback)->Iterations(1)->Unit(benchmark::kMillisecond);

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

/// Runs this program again with `mode` and returns what it prints.
void inFreshProcess(const char* self, const char* mode)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && (std::strcmp(argv[1], "--peak-two-small") == 0 ||
                      std::strcmp(argv[1], "--peak-five-large") == 0)) {
        QApplication app(argc, argv);
        const bool small = std::strcmp(argv[1], "--peak-two-small") == 0;
        const Run run = small ? animate(2, 2500, 40, 10, 1) : animate(5, 100000, 200, 1000, 1);
        std::printf("%s: peak resident memory %ld MB; first frame after %.0f ms\n",
                    small ? "Two files of 2500 x 40" : "Five files of 100000 x 200", peakRssMb(),
                    run.firstFrameMs);
        return 0;
    }
    // Write the files before anything is timed or measured.
    for (int g = 1; g <= 5; ++g) {
        benchFile(g, 10000, 200);
        benchFile(g, 100000, 200);
    }
    benchFile(1, 2500, 40);
    benchFile(2, 2500, 40);
    std::fflush(stdout);
    inFreshProcess(argv[0], "--peak-two-small");
    inFreshProcess(argv[0], "--peak-five-large");

    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
