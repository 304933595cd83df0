// The animation's pace, first frame and memory, through the main window's worker on the
// offscreen platform.
//
// Memory and first frame, each run in a fresh process: the peak resident set of an animation
// of one tiny file, of five files of 100000 years x 200 columns and of one file of 1000000 x
// 200, and the time from the click to the first frame of each. Pace: five graphs of 100000 x
// 200 (and of 10000 x 200) at yearStep 10 and frameDelay 5: the time of the whole animation
// beside its waiting floor, (LastRow div yearStep) x frameDelay ms.

#include "animation/Pump.h"
#include "app/MainWindow.h"
#include "BenchFiles.h"
#include "data/DataFiles.h"
#include "ui/QtPump.h"
#include "ui/RadioGroup.h"

#include <benchmark/benchmark.h>
#include <QApplication>

#include <chrono>
#include <cstring>
#include <string>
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
    MainWindow window(nullptr, std::move(pumpOwner));
    Session& s = window.state();
    for (int g = 1; g <= graphs; ++g)
        s.run(g).path = benchFile(g, rows, cols);
    window.rdgrpNoGraphs->setItemIndex(graphs - 1);
    ScanDataFiles(s, graphs, true);
    s.grayscale = true;
    s.yearStep = yearStep;
    s.frameDelay = delayStep;
    const auto start = Clock::now();
    window.showAnimation();
    const auto end = Clock::now();
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    return {ms(end - start), pump->firstFrame ? ms(*pump->firstFrame - start) : 0.0,
            double(rows / yearStep) * delayStep};
}

void pace(benchmark::State& state, int rows)
{
    Run run{};
    for (auto _ : state)
        run = animate(5, rows, 200, 10, 5);
    state.counters["total_ms"] = run.totalMs;
    state.counters["floor_ms"] = run.floorMs;
    state.counters["ratio"] = run.totalMs / run.floorMs;
    state.counters["first_frame_ms"] = run.firstFrameMs;
    std::printf("Playback of five %d x 200 at yearStep 10, frameDelay 5: %.0f ms beside a waiting "
                "floor of %.0f ms: ratio %.3f (goal <= 1.1); first frame after %.1f ms\n",
                rows, run.totalMs, run.floorMs, run.totalMs / run.floorMs, run.firstFrameMs);
}

void BM_Playback10k(benchmark::State& state)
{
    pace(state, 10000);
}
void BM_Playback100k(benchmark::State& state)
{
    pace(state, 100000);
}
BENCHMARK(BM_Playback10k)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Playback100k)->Iterations(1)->Unit(benchmark::kMillisecond);

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Peak {
    long kb = 0;
    double firstFrameMs = 0;
};

/// Runs this program again with `mode` and reads the figures it prints.
Peak inFreshProcess(const char* self, const char* mode)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(self, self, "--peak", mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Peak peak;
    std::sscanf(text.c_str(), "%ld %lf", &peak.kb, &peak.firstFrameMs);
    return peak;
}

/// The animations whose memory is measured, by name.
Run animateNamed(const std::string& mode)
{
    if (mode == "tiny")
        return animate(1, 20, 5, 10, 1);
    if (mode == "five-100000")
        return animate(5, 100000, 200, 1000, 1);
    return animate(1, 1000000, 200, 10000, 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        QApplication app(argc, argv);
        const Run run = animateNamed(argv[2]);
        std::printf("%ld %.2f\n", peakRssKb(), run.firstFrameMs);
        return 0;
    }
    // Write the files before anything is timed or measured.
    for (int g = 1; g <= 5; ++g) {
        benchFile(g, 10000, 200);
        benchFile(g, 100000, 200);
    }
    benchFile(1, 20, 5);
    benchFile(1, 1000000, 200);
    const Peak tiny = inFreshProcess(argv[0], "tiny");
    std::printf("One file of 20 x 5: peak resident memory %.1f MB; first frame after %.1f ms\n",
                tiny.kb / 1024.0, tiny.firstFrameMs);
    for (const char* mode : {"five-100000", "one-1000000"}) {
        const Peak big = inFreshProcess(argv[0], mode);
        std::printf("%s: peak resident memory %.1f MB, %.1f MB above the tiny file's (goal < 30); "
                    "first frame after %.1f ms (goal <= 100)\n",
                    std::strcmp(mode, "five-100000") == 0 ? "Five files of 100000 x 200"
                                                          : "One file of 1000000 x 200",
                    big.kb / 1024.0, (big.kb - tiny.kb) / 1024.0, big.firstFrameMs);
    }
    std::fflush(stdout);

    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
