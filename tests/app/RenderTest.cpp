#include "DataFileText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct RenderRun {
    int exitCode;
    std::string errors;
    std::string output; ///< standard output
};

/// Runs vosterim-render with `args` and waits for it.
RenderRun render(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(VOSTERIM_RENDER), args);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), process.readAllStandardError().toStdString(),
            process.readAllStandardOutput().toStdString()};
}

/// A copy of an examples/batch folder, so that the run writes only in temporary folders.
std::string copyOf(TempFolder& folder, const std::string& example)
{
    const fs::path target = folder.path() / example;
    fs::copy(fs::path(EXAMPLES) / "batch" / example, target, fs::copy_options::recursive);
    return target.string();
}

std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Render, StaticGraphsOfTheExample)
{
    TempFolder folder;
    const std::string batch = copyOf(folder, "graphs");
    const fs::path out = folder.path() / "out";
    const RenderRun run =
        render({QString::fromStdString(batch), QString::fromStdString(out.string())});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"Image1.png", "Image2.png", "Image4.png",
                                                      "drawing.png", "key.png"}));
    // What was written, a line per file.
    const std::string o = out.string();
    EXPECT_EQ(run.output, o + "/Image1.png\n" + o + "/Image2.png\n" + o + "/Image4.png\n" + o +
                              "/drawing.png\n" + o + "/key.png\n");
    // The key stands in the drawing as under the readout, 20 px above the drawing's images.
    const QImage key(QString::fromStdString((out / "key.png").string()));
    const QImage drawing(QString::fromStdString((out / "drawing.png").string()));
    EXPECT_EQ(key.size(), QSize(610, 30));
    EXPECT_EQ(drawing.copy(441, 0, 610, 30), key.convertToFormat(drawing.format()));
    // The drawing area only: none of the window's buttons ("Show graphs" stands left of the
    // key in the window), white where no image lies.
    for (const QPoint at : {QPoint(300, 10), QPoint(360, 20), QPoint(430, 28), QPoint(10, 5)})
        EXPECT_EQ(drawing.pixel(at), qRgb(255, 255, 255)) << at.x() << ", " << at.y();
    EXPECT_EQ(render({QStringLiteral("--quiet"), QString::fromStdString(batch),
                      QString::fromStdString(o)})
                  .output,
              "");
    const QImage image1(QString::fromStdString((out / "Image1.png").string()));
    EXPECT_EQ(image1.size(), QSize(1000, 200));
    EXPECT_EQ(image1.pixel(30, 100), qRgb(0, 0, 0)); // the frame
}

TEST(Render, AnimationFramesOrTheLastOne)
{
    TempFolder folder;
    const std::string batch = copyOf(folder, "animation");
    const fs::path all = folder.path() / "all";
    RenderRun run = render({QString::fromStdString(batch), QString::fromStdString(all.string())});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const auto frames = filesIn(all);
    // 2500 years at 10 a frame, two panels, and the key.
    ASSERT_EQ(frames.size(), 501u);
    EXPECT_EQ(frames.front(), "imgANIM1_00001.png");
    EXPECT_EQ(frames[499], "imgANIM_00250.png");
    EXPECT_EQ(frames.back(), "key.png");
    // One line per panel for its frames.
    const std::string a = all.string();
    EXPECT_EQ(run.output, a + "/imgANIM_00001.png ... " + a + "/imgANIM_00250.png: 250 frames\n" +
                              a + "/imgANIM1_00001.png ... " + a +
                              "/imgANIM1_00250.png: 250 frames\n" + a + "/key.png\n");

    const fs::path last = folder.path() / "last";
    run = render({QStringLiteral("--last"), QString::fromStdString(batch),
                  QString::fromStdString(last.string())});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(filesIn(last), (std::vector<std::string>{"imgANIM.png", "imgANIM1.png", "key.png"}));
    EXPECT_EQ(QImage(QString::fromStdString((last / "imgANIM.png").string())),
              QImage(QString::fromStdString((all / "imgANIM_00250.png").string())));
}

TEST(Render, ErrorsGoToStandardErrorWithAFailingExit)
{
    TempFolder folder;
    folder.write("TDGraphBatch.txt", "one\n");
    RenderRun run = render({QString::fromStdString(folder.path().string()),
                            QString::fromStdString((folder.path() / "out").string())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("vosterim-render: Invalid input"), std::string::npos) << run.errors;

    run = render({QString::fromStdString((folder.path() / "none").string()),
                  QString::fromStdString((folder.path() / "out").string())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("File not found"), std::string::npos) << run.errors;

    run = render({QStringLiteral("only-one")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("Usage:"), std::string::npos) << run.errors;

    run = render({QString(), QString::fromStdString((folder.path() / "out").string())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("The batch folder has an empty name."), std::string::npos)
        << run.errors;
}

/// Runs vosterim-render in `folder` with `args` passed as bytes (QProcess passes only text),
/// its written files at most `fileSizeLimit` bytes (0: no limit); its exit code, or -1 when it
/// had not ended by itself within 60 s (it is then killed).
int renderBytes(const fs::path& folder, std::vector<std::string> args, rlim_t fileSizeLimit = 0)
{
    args.insert(args.begin(), VOSTERIM_RENDER);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG
            const struct rlimit limit {
                fileSizeLimit, fileSizeLimit
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (::chdir(folder.c_str()) == 0)
            ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    for (int i = 0; i < 6000; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

// Names as given: folders, one that is not UTF-8, one named like a Qt option after "--"; a
// GIF, an MP4 and an output folder for an SVG whose names are not UTF-8 are written under
// exactly those names.
TEST(Render, NamesAsGiven)
{
    TempFolder folder;
    const fs::path batch = folder.path() / "caf\xE9";
    fs::rename(copyOf(folder, "graphs"), batch);
    EXPECT_EQ(renderBytes(folder.path(), {"--quiet", "--", batch.string(), "-reverse"}), 0);
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "-reverse" / "drawing.png"));

    const fs::path animation = folder.path() / "anim";
    fs::rename(copyOf(folder, "animation"), animation);
    for (const char* name : {"caf\xE9.gif", "caf\xE9.mp4", "caf\xE9.svg"}) {
        SCOPED_TRACE(name);
        const std::string suffix = fs::path(name).extension().string();
        if (suffix == ".mp4" && QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            continue;
        const fs::path out = folder.path() / name;
        if (suffix == ".svg") // into an output folder so named, beside the PNG files
            EXPECT_EQ(renderBytes(folder.path(), {"--quiet", "--svg", batch.string(), name}), 0);
        else
            EXPECT_EQ(renderBytes(folder.path(), {"--quiet", "--last", "--" + suffix.substr(1),
                                                  name, animation.string(), "out"}),
                      0);
        EXPECT_TRUE(fs::exists(suffix == ".svg" ? out / "drawing.svg" : out));
    }
}

std::string headOf(const fs::path& file, std::size_t n)
{
    std::ifstream in(file, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    return s;
}

// What vosterim-render is asked to write is written in the format asked for, or the run fails.
TEST(RenderExport, TheOptionDecidesTheFormatAndAnOptionThatCannotActFails)
{
    TempFolder folder;
    const std::string animation = copyOf(folder, "animation");
    const std::string graphs = copyOf(folder, "graphs");
    const fs::path out = folder.path() / "out";
    const fs::path gifNamedMp4 = folder.path() / "anim.mp4";
    const fs::path mp4NamedGif = folder.path() / "anim.gif";
    RenderRun run =
        render({"--last", "--gif", QString::fromStdString(gifNamedMp4.string()),
                QString::fromStdString(animation), QString::fromStdString(out.string())});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(headOf(gifNamedMp4, 6), "GIF89a"); // --gif writes a GIF, whatever the name

    const struct {
        const char* name;
        QStringList options;
        std::string batch;
    } cases[] = {
        {"a video of static graphs", {"--gif", "x.gif"}, graphs},
        {"a video of static graphs", {"--mp4", "x.mp4"}, graphs},
        {"a vector drawing of an animation", {"--pdf"}, animation},
        {"a vector drawing of an animation", {"--svg"}, animation},
    };
    // Refused before anything is drawn: nothing is written, and the option is named.
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path o2 = folder.path() / ("o" + std::to_string(++k));
        QStringList args = c.options;
        args << QString::fromStdString(c.batch) << QString::fromStdString(o2.string());
        run = render(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find(c.options.front().toStdString()), std::string::npos)
            << run.errors;
        EXPECT_EQ(run.output, "");
        EXPECT_TRUE(!fs::exists(o2) || filesIn(o2).empty());
    }
}

// The PNG files vosterim-render writes are put in place as every other saved file: a pipe or
// a device under the name of one is refused (not written into, not waited on), a link to one
// is left as it is, and a file that was there stays when the new one cannot be written whole.
TEST(RenderTargets, APngTargetIsTakenAsEveryOtherSavedFile)
{
    TempFolder folder;
    const std::string graphs = copyOf(folder, "graphs");
    const struct {
        const char* name;
        std::function<void(const fs::path& key)> make; ///< makes what stands at key.png
        std::function<bool(const fs::path& key)> kept; ///< whether it is still there afterwards
    } cases[] = {
        {"a pipe", [](const fs::path& key) { ASSERT_EQ(::mkfifo(key.c_str(), 0644), 0); },
         [](const fs::path& key) { return fs::is_fifo(fs::symlink_status(key)); }},
        {"a link to a device", [](const fs::path& key) { fs::create_symlink("/dev/full", key); },
         [](const fs::path& key) { return fs::is_symlink(fs::symlink_status(key)); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = folder.path() / ("out" + std::to_string(++n));
        fs::create_directories(out);
        c.make(out / "key.png");
        EXPECT_EQ(renderBytes(folder.path(), {"--quiet", graphs, out.string()}), 1)
            << "-1: it never ended";
        EXPECT_TRUE(c.kept(out / "key.png"));
    }

    // A disk filling up (here a file size limit): the drawing of an earlier run stays.
    const fs::path out = folder.path() / "full";
    fs::create_directories(out);
    const std::string earlier(5000, 'x');
    folder.write("full/drawing.png", earlier);
    EXPECT_EQ(renderBytes(folder.path(), {"--quiet", graphs, out.string()}, 8000), 1);
    ASSERT_TRUE(fs::exists(out / "drawing.png"));
    EXPECT_EQ(fs::file_size(out / "drawing.png"), earlier.size());
}

// No output is written over a file the run reads, however named: a data file called
// drawing.png in the output folder, or reached there through a link, stays as it was.
TEST(RenderTargets, NeverOverAFileTheRunReads)
{
    for (const bool throughALink : {false, true}) {
        SCOPED_TRACE(throughALink ? "through a link" : "by its name");
        TempFolder folder;
        const fs::path batch = copyOf(folder, "graphs");
        const fs::path out = folder.path() / "out";
        fs::create_directories(out);
        fs::path data = batch / "corg40.asg";
        if (throughALink) {
            fs::create_symlink(data, out / "drawing.png");
        } else {
            fs::rename(data, out / "drawing.png");
            data = out / "drawing.png";
            std::ofstream(batch / "TDGraphBatch.txt")
                << "2\n"
                << data.string() << "\nclay30.asg\ngrayscale\ngraphs\n";
        }
        const auto size = fs::file_size(data);
        const RenderRun run =
            render({QString::fromStdString(batch.string()), QString::fromStdString(out.string())});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find("it is a file this run reads"), std::string::npos) << run.errors;
        EXPECT_EQ(fs::file_size(data), size);
        std::ifstream in(data);
        std::string first;
        std::getline(in, first);
        EXPECT_NE(first.find("UNITS"), std::string::npos) << first;
    }
}

// Stopped by a signal at any moment of its run (here while it writes the frames' PNG files),
// vosterim-render ends with 128 + the signal and leaves no unfinished file; a signal ignored when
// it started (nohup) stays ignored and the run goes to its end.
TEST(RenderSignals, StoppedWhileWritingLeavesNoUnfinishedFile)
{
    const struct {
        int signal;
        bool ignoredAtStart;
        int exitCode;
    } cases[] = {{SIGINT, false, 128 + SIGINT},
                 {SIGTERM, false, 128 + SIGTERM},
                 {SIGHUP, false, 128 + SIGHUP},
                 {SIGHUP, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignoredAtStart ? " ignored" : ""));
        TempFolder folder;
        const std::string animation = copyOf(folder, "animation");
        const fs::path out = folder.path() / "out";
        std::string program = VOSTERIM_RENDER, quiet = "--quiet", a = animation, o = out.string();
        char* argv[] = {program.data(), quiet.data(), a.data(), o.data(), nullptr};
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(c.signal, c.ignoredAtStart ? SIG_IGN : SIG_DFL);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        // Once the frames are being written.
        for (int i = 0; i < 3000 && !fs::exists(out / "imgANIM_00020.png"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        std::vector<std::string> hidden;
        for (const std::string& name : filesIn(out))
            if (name.starts_with("."))
                hidden.push_back(name);
        EXPECT_EQ(hidden, std::vector<std::string>{});
        if (c.ignoredAtStart) {
            EXPECT_EQ(filesIn(out).size(), 501u);
        }
    }
}

// An MP4 export interrupted by Ctrl-C, or by a hangup (a remote session that drops), leaves no
// file, hidden or not, and no ffmpeg that goes on writing one: while frames go to ffmpeg, and
// while ffmpeg finishes the video after the last one. Stand-ins for ffmpeg copy their input
// slowly into the file they are given until it ends (as ffmpeg finishes a video when its input
// ends), or take it all and then a while to write the file, and say when the moment has come.
TEST(RenderExport, AnInterruptedMp4LeavesNothing)
{
    const char* const copying =
        ": > \"$out\"\ntouch \"$MARK\"\n"
        "while [ \"$(head -c 65536 | wc -c)\" -gt 0 ]; do echo . >> \"$out\"; sleep 0.01; done\n";
    const struct {
        const char* moment;
        const char* ffmpeg; ///< after "out" is set to the file to write and "$MARK" to the mark
        int signal;
    } cases[] = {
        {"Ctrl-C while frames go to it", copying, SIGINT},
        {"Ctrl-C while it finishes",
         "cat > /dev/null\ntouch \"$MARK\"\nsleep 2\nhead -c 100000 /dev/zero > \"$out\"\n",
         SIGINT},
        {"a hangup while frames go to it", copying, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        TempFolder folder;
        const fs::path bin = folder.path() / "bin";
        const fs::path mark = folder.path() / "mark";
        const fs::path ended = folder.path() / "ended";
        fs::create_directories(bin);
        std::ofstream(bin / "ffmpeg") << "#!/bin/sh\nfor out; do :; done\n"
                                      << c.ffmpeg << "touch \"$ENDED\"\n";
        fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
        const std::string animation = copyOf(folder, "animation");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   QString::fromStdString(bin.string()) + QStringLiteral(":/usr/bin:/bin"));
        env.insert(QStringLiteral("MARK"), QString::fromStdString(mark.string()));
        env.insert(QStringLiteral("ENDED"), QString::fromStdString(ended.string()));
        process.setProcessEnvironment(env);
        const fs::path target = folder.path() / "video" / "anim.mp4";
        fs::create_directories(target.parent_path());
        process.start(QStringLiteral(VOSTERIM_RENDER),
                      {QStringLiteral("--last"), QStringLiteral("--mp4"),
                       QString::fromStdString(target.string()), QString::fromStdString(animation),
                       QString::fromStdString((folder.path() / "out").string())});
        while (!fs::exists(mark) && process.state() != QProcess::NotRunning)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(mark)) << "the moment never came";
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 128 + c.signal);
        EXPECT_NE(process.readAllStandardError().indexOf("interrupted"), -1);
        // Time for a stand-in left running to see its input end and finish its file.
        if (c.signal == SIGHUP)
            for (int i = 0; i < 300 && !fs::exists(ended); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(filesIn(target.parent_path()), std::vector<std::string>{});
    }
}

} // namespace

namespace {

// vosterim-render --netcdf writes the whole data file as netCDF, listed; never over the data
// file; one data file only.
TEST(Render, NetcdfOfADataFile)
{
    TempFolder folder;
    const std::string data = folder.write("run.asg", "2 (UNITS: %)\n3\n10\n1 2\n3 4\n5 6\n");
    const std::string out = (folder.path() / "run.nc").string();
    const RenderRun run = render({QStringLiteral("--netcdf"), QString::fromStdString(out),
                                  QStringLiteral("--long-name"), QStringLiteral("clay content"),
                                  QString::fromStdString(data)});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, out + "\n");
    QProcess dump;
    dump.start(QStringLiteral("ncdump"), {QString::fromStdString(out)});
    ASSERT_TRUE(dump.waitForFinished(30000));
    const std::string text = dump.readAllStandardOutput().toStdString();
    EXPECT_NE(text.find(" run =\n  1, 2,\n  3, 4,\n  5, 6 ;"), std::string::npos) << text;
    EXPECT_NE(text.find("run:units = \"%\""), std::string::npos) << text;
    EXPECT_NE(text.find("run:long_name = \"clay content\""), std::string::npos) << text;
    EXPECT_NE(text.find(" time = -3, -2, -1 ;"), std::string::npos) << text;
    // --long-name names a netCDF variable only.
    EXPECT_EQ(render({QStringLiteral("--long-name"), QStringLiteral("x"),
                      QString::fromStdString(folder.path().string()), QString::fromStdString(out)})
                  .exitCode,
              1);

    const RenderRun over = render(
        {QStringLiteral("--netcdf"), QString::fromStdString(data), QString::fromStdString(data)});
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_NE(over.errors.find("it is a file this run reads; the netCDF file is not saved over it"),
              std::string::npos)
        << over.errors;
    // Nor over the legend beside it, which the same guard as every other output knows.
    const std::string legend = folder.write("run.leg", "1\n1 0 10 255 sand\n");
    const RenderRun overLegend = render(
        {QStringLiteral("--netcdf"), QString::fromStdString(legend), QString::fromStdString(data)});
    EXPECT_EQ(overLegend.exitCode, 1);
    EXPECT_NE(overLegend.errors.find("not saved over it"), std::string::npos) << overLegend.errors;
    std::ifstream kept(legend);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "1\n1 0 10 255 sand\n");
    const RenderRun two = render({QStringLiteral("--netcdf"), QString::fromStdString(out),
                                  QString::fromStdString(data), QString::fromStdString(data)});
    EXPECT_EQ(two.exitCode, 1);
    EXPECT_NE(two.errors.find("one data file is needed"), std::string::npos) << two.errors;
}

// vosterim-render --panels writes runs side by side at a printed size; a reference not among
// them is shown first; a title only when one is given or implied; what cannot be drawn, and
// options that go with other forms, are said and end it with status 1.
TEST(Render, PanelsOfRuns)
{
    TempFolder folder;
    const auto run = [&](const char* name, int cols, int rows, const char* units = "mg") {
        return QString::fromStdString(folder.write(
            name, dataFileText(
                      cols, rows, 10, [](int r, int c) { return std::to_string(r + c); }, units)));
    };
    const QString a = run("a.asg", 6, 40), b = run("b.asg", 4, 30), c = run("c.asg", 5, 50);
    const QString over = run("over.png", 2, 5); // a data file, whatever its name
    const QString png = QString::fromStdString((folder.path() / "runs.png").string());
    RenderRun done = render({QStringLiteral("--panels"), png, QStringLiteral("--size"),
                             QStringLiteral("180x120mm"), QStringLiteral("--letters"),
                             QStringLiteral("--columns"), QStringLiteral("3"), a, b, c});
    EXPECT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_EQ(done.output, png.toStdString() + "\n");
    EXPECT_EQ(QImage(png).size(), QSize(2126, 1417)); // 180 x 120 mm at 300 dpi
    EXPECT_EQ(QImage(png).dotsPerMeterX(), 11811);

    // Differences from a reference: titled so unless --title "" says none.
    const QString svg = QString::fromStdString((folder.path() / "runs.svg").string());
    const auto svgText = [&] {
        QFile file(svg);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    done = render({QStringLiteral("--panels"), svg, QStringLiteral("--reference"), c, a, b});
    EXPECT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_NE(svgText().find("Differences from c.asg"), std::string::npos);
    EXPECT_NE(svgText().find("difference from c.asg, mg"), std::string::npos);
    done = render({QStringLiteral("--panels"), svg, QStringLiteral("--title"), QString(),
                   QStringLiteral("--reference"), c, a, b});
    EXPECT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_EQ(svgText().find("Differences from"), std::string::npos);
    EXPECT_NE(svgText().find("b.asg"), std::string::npos);
    // And a figure of one run with --title "": not its default title either.
    done = render({QStringLiteral("--figure"), svg, QStringLiteral("--title"), QString(), a});
    EXPECT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_EQ(svgText().find("a.asg (mg)"), std::string::npos);

    // Units that differ: said, each its own scale.
    const QString other = run("percent.asg", 3, 20, "%");
    done = render({QStringLiteral("--panels"), png, a, other});
    EXPECT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_NE(done.errors.find("The units differ (a.asg: mg, percent.asg: %): the runs cannot "
                               "share a scale, each has its own"),
              std::string::npos)
        << done.errors;

    const struct {
        QStringList args;
        const char* said;
    } refused[] = {
        {{QStringLiteral("--panels"), png, a}, "--panels: data files are needed, two or more"},
        {{QStringLiteral("--panels"), png, QStringLiteral("--columns"), QStringLiteral("0"), a, b},
         "--columns: \"0\" is not a whole number from 1 to 100"},
        {{QStringLiteral("--panels"), png, QStringLiteral("--figure"), png, a, b},
         "--figure and --panels do not go together"},
        {{QStringLiteral("--figure"), png, QStringLiteral("--letters"), a},
         "--letters goes with --panels only"},
        {{QStringLiteral("--panels"), a, a, b}, "--panels: \""},
        {{QStringLiteral("--panels"), over, a, over}, "it is a file this run reads"},
        {{QStringLiteral("--panels"), png, QStringLiteral("--years"), QStringLiteral("900:800"), a,
          b},
         "no year or layer of any run lies in the window asked for"},
        {{QStringLiteral("--panels"), png, a,
          QString::fromStdString((folder.path() / "none.asg").string())},
         "none.asg"},
    };
    for (const auto& r : refused) {
        done = render(r.args);
        EXPECT_EQ(done.exitCode, 1) << r.args.join(' ').toStdString();
        EXPECT_NE(done.errors.find(r.said), std::string::npos) << done.errors;
    }
}

// --histories and --profiles write the lines of several runs: as one CSV table of the files'
// values, or as a plot; the depth and the year are said when wrong or missing.
TEST(Render, HistoriesAndProfilesOfRuns)
{
    TempFolder folder;
    const auto write = [&](const char* name, int cols, int rows, double thickness) {
        return QString::fromStdString(
            folder.write(name, dataFileText(cols, rows, thickness, [](int r, int c) {
                             return std::to_string(r) + "." + std::to_string(c);
                         })));
    };
    const QString a = write("a.asg", 5, 40, 10), b = write("b.asg", 2, 30, 30);
    const QString csv = QString::fromStdString((folder.path() / "h.csv").string());
    RenderRun done = render({QStringLiteral("--histories"), csv, QStringLiteral("--depth"),
                             QStringLiteral("35"), a, b});
    EXPECT_EQ(done.exitCode, 0) << done.errors;
    std::ifstream in(csv.toStdString());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u + 40 + 30);
    EXPECT_EQ(lines[0], "run,series,year_bp,depth_top_mm,depth_bottom_mm,value,units");
    EXPECT_EQ(lines[1], "a.asg,history,40,30,40,1.4,mg");  // 35 mm: a's layer 4
    EXPECT_EQ(lines[41], "b.asg,history,40,30,60,1.2,mg"); // b's layer 2
    EXPECT_EQ(lines[70], "b.asg,history,11,30,60,30.2,mg");

    const QString profiles = QString::fromStdString((folder.path() / "p.csv").string());
    done = render({QStringLiteral("--profiles"), profiles, QStringLiteral("--year"),
                   QStringLiteral("5"), a, b});
    EXPECT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_NE(done.errors.find("b.asg does not hold the year 5 BP; it has no line"),
              std::string::npos)
        << done.errors;
    const std::string check = std::string("/usr/bin/python3 '") + CSV_CHECK + "' '" +
                              csv.toStdString() + "' '" + profiles.toStdString() + "' > /dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0);

    const QString pdf = QString::fromStdString((folder.path() / "p.pdf").string());
    done =
        render({QStringLiteral("--profiles"), pdf, QStringLiteral("--year"), QStringLiteral("20"),
                QStringLiteral("--size"), QStringLiteral("3.5x2.5in"), a, b});
    EXPECT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_TRUE(fs::exists(pdf.toStdString()));

    const struct {
        QStringList args;
        const char* said;
    } refused[] = {
        {{QStringLiteral("--histories"), csv, a}, "--histories needs --depth MM"},
        {{QStringLiteral("--histories"), csv, QStringLiteral("--depth"), QStringLiteral("0:10"), a},
         "--depth: \"0:10\" is not a depth in mm"},
        {{QStringLiteral("--profiles"), csv, QStringLiteral("--year"), QStringLiteral("-3"), a},
         "--year: no run holds the year -3 BP (the years run from 40 to 1 BP)"},
        {{QStringLiteral("--histories"), csv, QStringLiteral("--depth"), QStringLiteral("900"), a,
          b},
         "--depth: no run reaches 900 mm deep"},
        {{QStringLiteral("--profiles"), csv, QStringLiteral("--year"), QStringLiteral("1"),
          QStringLiteral("--cmap"), QStringLiteral("magma"), a},
         "--cmap goes with --figure or --panels only"},
        {{QStringLiteral("--profiles"), a, QStringLiteral("--year"), QStringLiteral("1"), a},
         "--profiles: \""},
    };
    for (const auto& r : refused) {
        done = render(r.args);
        EXPECT_EQ(done.exitCode, 1) << r.args.join(' ').toStdString();
        EXPECT_NE(done.errors.find(r.said), std::string::npos) << done.errors;
    }
}

// A write the system refuses, on a full disk or past the size limit (ulimit -f), is said with
// the system's reason and ends the run with status 1: no crash in the library's cleanup at
// exit, no kill by SIGXFSZ, nothing left behind.
TEST(Render, NetcdfOnAFullDiskOrPastTheSizeLimit)
{
    TempFolder folder;
    const std::string data = folder.write("big.asg", dataFileText(40, 3000, 50, [](int r, int c) {
                                              return std::to_string((r * 7919 + c * 31) % 1000) +
                                                     "." + std::to_string(r % 7);
                                          }));
    const fs::path full = folder.path() / "full";
    const fs::path limited = folder.path() / "limited";
    fs::create_directories(full);
    fs::create_directories(limited);
    const bool mounted =
        std::system(
            ("mount -t tmpfs -o size=12k tmpfs '" + full.string() + "' 2>/dev/null").c_str()) == 0;
    // Taken away on every way out of the test, before the folder is removed.
    const std::unique_ptr<const fs::path, void (*)(const fs::path*)> unmount(
        mounted ? &full : nullptr, [](const fs::path* at) {
            if (std::system(("umount '" + at->string() + "'").c_str()) != 0)
                std::printf("%s could not be unmounted\n", at->c_str());
        });
    const struct {
        const char* what;
        fs::path folder;
        QString shell; ///< how the program is started
        const char* said;
    } cases[] = {
        {"a full disk", full, QStringLiteral("exec \"$0\" \"$@\""), "No space left on device"},
        {"the size limit", limited, QStringLiteral("ulimit -f 100; exec \"$0\" \"$@\""),
         "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder == full && !mounted) {
            std::printf("no tmpfs could be mounted (not root?): the full disk is not tried\n");
            continue;
        }
        const std::string out = (c.folder / "big.nc").string();
        QProcess process;
        process.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"), c.shell, QStringLiteral(VOSTERIM_RENDER),
                       QStringLiteral("--netcdf"), QString::fromStdString(out),
                       QString::fromStdString(data)});
        ASSERT_TRUE(process.waitForFinished(120000));
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(process.exitCode(), 1) << said;
        EXPECT_NE(said.find("Unable to write to file \"" + out + "\": " + c.said),
                  std::string::npos)
            << said;
        EXPECT_TRUE(filesIn(c.folder).empty());
    }
}

} // namespace
