#include "TempFolder.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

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
    EXPECT_EQ(filesIn(last),
              (std::vector<std::string>{"imgANIM.png", "imgANIM1.png", "key.png"}));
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
}

/// Runs vosterim-render in `folder` with `args` passed as bytes (QProcess passes only text);
/// its exit code, or -1 when it did not end by itself.
int renderBytes(const fs::path& folder, std::vector<std::string> args)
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
        if (::chdir(folder.c_str()) == 0)
            ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Folder names as given: one that is not UTF-8, one named like a Qt option after "--". A GIF
// named in bytes that are not UTF-8 is refused before the run, not written under another name.
TEST(Render, NamesAsGiven)
{
    TempFolder folder;
    const fs::path batch = folder.path() / "caf\xE9";
    fs::rename(copyOf(folder, "graphs"), batch);
    EXPECT_EQ(renderBytes(folder.path(), {"--quiet", "--", batch.string(), "-reverse"}), 0);
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "-reverse" / "drawing.png"));

    const fs::path animation = folder.path() / "anim";
    fs::rename(copyOf(folder, "animation"), animation);
    EXPECT_EQ(renderBytes(folder.path(), {"--quiet", "--last", "--gif", "caf\xE9.gif",
                                          animation.string(), "out"}),
              1);
    EXPECT_FALSE(fs::exists(folder.path() / "out"));
    EXPECT_FALSE(fs::exists(folder.path() / "caf\xE9.gif"));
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
    RenderRun run = render({"--last", "--gif", QString::fromStdString(gifNamedMp4.string()),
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = c.options;
        args << QString::fromStdString(c.batch) << QString::fromStdString((folder.path() / "o2").string());
        run = render(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.errors.empty());
    }
}

// An export interrupted by Ctrl-C leaves no file, hidden or not: a stand-in for ffmpeg copies
// its input slowly into the file it is given, and says when it has begun.
TEST(RenderExport, AnInterruptedMp4LeavesNothing)
{
    TempFolder folder;
    const fs::path bin = folder.path() / "bin";
    fs::create_directories(bin);
    {
        std::ofstream script(bin / "ffmpeg");
        script << "#!/bin/sh\nfor out; do :; done\n: > \"$out\"\ntouch \""
               << (folder.path() / "started").string()
               << "\"\nwhile [ \"$(head -c 65536 | wc -c)\" -gt 0 ]; do echo . >> \"$out\"; "
                  "sleep 0.01; done\n";
    }
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    const std::string animation = copyOf(folder, "animation");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), QString::fromStdString(bin.string()) + ":/usr/bin:/bin");
    process.setProcessEnvironment(env);
    const fs::path target = folder.path() / "video" / "anim.mp4";
    fs::create_directories(target.parent_path());
    process.start(QStringLiteral(VOSTERIM_RENDER),
                  {QStringLiteral("--last"), QStringLiteral("--mp4"),
                   QString::fromStdString(target.string()), QString::fromStdString(animation),
                   QString::fromStdString((folder.path() / "out").string())});
    while (!fs::exists(folder.path() / "started") && process.state() != QProcess::NotRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(folder.path() / "started")) << "the export never began";
    ::kill(static_cast<pid_t>(process.processId()), SIGINT); // Ctrl-C
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_NE(process.readAllStandardError().indexOf("interrupted"), -1);
    EXPECT_EQ(filesIn(target.parent_path()), std::vector<std::string>{});
}

} // namespace
