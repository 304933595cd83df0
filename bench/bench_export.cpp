// The export of an animation, beside playing it: two files of 10000 x 200 at yearStep 10
// (1000 frames), played in the main window at frameDelay 1 with the real pump, then exported
// off the screen to an animated GIF and to an MP4 (when ffmpeg is installed). Each is timed in
// the same process, alternately over a few rounds, and the best of each is compared: the GIF
// export should take no longer than the playback.

#include "app/MainWindow.h"
#include "BenchFiles.h"
#include "core/AppError.h"
#include "data/DataFiles.h"
#include "ui/QtPump.h"
#include "ui/RadioGroup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <QApplication>
#include <QStandardPaths>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void load(MainWindow& window)
{
    Session& s = window.state();
    for (int g = 1; g <= 2; ++g)
        s.run(g).path = benchFile(g, 10000, 200);
    window.rdgrpNoGraphs->setItemIndex(1);
    ScanDataFiles(s, 2, true);
    s.grayscale = true;
    s.yearStep = 10;
    s.frameDelay = 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchFile(1, 10000, 200);
    benchFile(2, 10000, 200);
    QApplication app(argc, argv);
    // --gif-only leaves the MP4 out (for profiling the GIF export alone).
    const bool gifOnly = argc > 1 && std::string_view(argv[1]) == "--gif-only";
    const bool ffmpeg =
        !gifOnly && !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / "vosterim-bench-export";
    std::filesystem::create_directories(out);
    double play = 1e300, gif = 1e300, mp4 = 1e300;
    for (int round = 0; round < 3; ++round) {
        {
            MainWindow window(nullptr, std::make_unique<QtPump>());
            load(window);
            const auto start = Clock::now();
            window.showAnimation();
            play = std::min(play, msSince(start));
        }
        {
            MainWindow window;
            load(window);
            const auto start = Clock::now();
            window.exportAnimation((out / "anim.gif").string(), {});
            gif = std::min(gif, msSince(start));
        }
        if (ffmpeg) {
            MainWindow window;
            load(window);
            const auto start = Clock::now();
            window.exportAnimation((out / "anim.mp4").string(), {});
            mp4 = std::min(mp4, msSince(start));
        }
    }
    std::printf(
        "Two files of 10000 x 200 at yearStep 10 (1000 frames), best of 3 rounds:\n"
        "  played at frameDelay 1: %.0f ms\n"
        "  exported to GIF:       %.0f ms, %.2f times the playback (goal <= 1.0), %.0f kB\n",
        play, gif, gif / play, std::filesystem::file_size(out / "anim.gif") / 1024.0);
    if (ffmpeg)
        std::printf("  exported to MP4:       %.0f ms, %.2f times the playback, %.0f kB\n", mp4,
                    mp4 / play, std::filesystem::file_size(out / "anim.mp4") / 1024.0);
    else
        std::printf("  MP4: ffmpeg is not installed\n");
    std::filesystem::remove_all(out);
    return 0;
}
