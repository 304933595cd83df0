#include "app/MainWindow.h"
#include "app/WindowFixture.h"
#include "core/AppError.h"
#include "data/DataFiles.h"
#include "FakePump.h"
#include "TempFolder.h"
#include "ui/ExportBand.h"
#include "ui/FrameSink.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(GifColours, ExactUpTo256ThenTheMostUsedExactly)
{
    // Three colours: every pixel keeps its own.
    QImage few(4, 2, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 255), qRgb(10, 20, 30)};
    for (int i = 0; i < 8; ++i)
        few.setPixel(i % 4, i / 4, colours[i % 3]);
    GifFrameColours c = GifColoursOf(few);
    EXPECT_TRUE(c.exact);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c.palette[c.indices[std::size_t(i)]], colours[i % 3] | 0xFF000000u);

    // 256 greys on two pixels each and 44 reddish colours on one: the greys stay exact, each
    // other colour becomes the grey nearest to it.
    QImage many(300 * 2, 1, QImage::Format_RGB32);
    many.fill(Qt::white);
    int x = 0;
    for (int g = 0; g < 256; ++g) {
        many.setPixel(x++, 0, qRgb(g, g, g));
        many.setPixel(x++, 0, qRgb(g, g, g));
    }
    for (int k = 0; k < 44; ++k)
        many.setPixel(x++, 0, qRgb(100 + k, 90 + k, 90 + k));
    c = GifColoursOf(many.copy(0, 0, x, 1));
    EXPECT_FALSE(c.exact);
    ASSERT_EQ(c.palette.size(), 256u);
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ(c.palette[c.indices[std::size_t(i)]], qRgb(i / 2, i / 2, i / 2));
    for (int k = 0; k < 44; ++k) {
        const QRgb got = c.palette[c.indices[std::size_t(512 + k)]];
        const int g = (100 + k + 90 + k + 90 + k + 1) / 3; // the nearest grey
        EXPECT_LE(std::abs(qRed(got) - g), 1) << k;
        EXPECT_EQ(qRed(got), qGreen(got));
    }
    EXPECT_EQ(GifDelayOf(5), 2); // the least viewers honour
    EXPECT_EQ(GifDelayOf(40), 4);
    EXPECT_EQ(GifDelayOf(0), 2);
}

/// A decoded GIF: its frames as images and their delays in hundredths of a second.
struct DecodedGif {
    std::vector<QImage> frames;
    std::vector<int> delays;
};
DecodedGif decodeGif(const std::string& path)
{
    DecodedGif out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "cannot decode " << path;
        return out;
    }
    // Each frame is drawn over the picture the frames before it left.
    QImage picture(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const ColorMapObject* map =
            saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        for (int y = 0; y < saved.ImageDesc.Height; ++y)
            for (int x = 0; x < saved.ImageDesc.Width; ++x) {
                const GifColorType c = map->Colors[saved.RasterBits[y * saved.ImageDesc.Width + x]];
                picture.setPixel(saved.ImageDesc.Left + x, saved.ImageDesc.Top + y,
                                 qRgb(c.Red, c.Green, c.Blue));
            }
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
        out.frames.push_back(picture.copy());
        out.delays.push_back(control.DelayTime);
    }
    DGifCloseFile(gif, &error);
    return out;
}

/// The pixels in which `a` and `b` (of one size) differ by more than a few levels in a colour
/// channel, or all of them when the sizes differ.
int farApart(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int far = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            far += std::abs(qRed(p) - qRed(q)) > 12 || std::abs(qGreen(p) - qGreen(q)) > 12 ||
                   std::abs(qBlue(p) - qBlue(q)) > 12;
        }
    return far;
}

/// Output of a program; empty when it failed.
std::string outputOf(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().toStdString();
}

class AnimationExport : public testing::Test, protected FakedWindow {
protected:
    AnimationExport()
    {
        // The examples with their class legend, 10 frames of 40 ms.
        Session& s = window->state();
        window->rdgrpNoGraphs->setItemIndex(1);
        for (const char* name : {"corg40.asg", "clay30.asg", "corg40.leg"})
            std::filesystem::copy_file(std::filesystem::path(EXAMPLES) / name,
                                       folder.path() / name);
        s.run(1).path = (folder.path() / "corg40.asg").string();
        s.run(2).path = (folder.path() / "clay30.asg").string();
        ScanDataFiles(s, 2, true);
        s.grayscale = false;
        s.yearStep = 250;
        s.frameDelay = 40;
    }
    /// The panels of the graphs in use as the window shows them at each frame of a playback.
    std::vector<std::pair<QImage, QImage>> playedFrames()
    {
        std::vector<std::pair<QImage, QImage>> frames;
        pump->atFrame = [&](int) {
            frames.emplace_back(window->imgANIM->image().convertToFormat(QImage::Format_RGB32),
                                window->imgANIM1->image().convertToFormat(QImage::Format_RGB32));
            playedRows.push_back(window->shownRow());
        };
        window->showAnimation();
        pump->atFrame = nullptr;
        return frames;
    }
    std::vector<std::string> filesIn() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    std::vector<int> playedRows; ///< the row shown at each frame of playedFrames()
};

TEST_F(AnimationExport, GifFramesAreThePanelsAsPlayed)
{
    const std::string gif = (folder.path() / "anim.gif").string();
    std::vector<int> progress;
    ASSERT_TRUE(window->exportAnimation(gif, [&](int p) {
        progress.push_back(p);
        return true;
    }));
    const DecodedGif decoded = decodeGif(gif);
    const auto played = playedFrames();
    ASSERT_EQ(played.size(), 10u);
    ASSERT_EQ(decoded.frames.size(), played.size());
    const int gap = window->imgANIM1->x() - window->imgANIM->x();
    for (std::size_t f = 0; f < played.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        const QImage& frame = decoded.frames[f];
        // The panels, the colour key beside them, the year and the progress under them.
        EXPECT_EQ(frame.width(), gap + 200 + 10 + 220);
        EXPECT_EQ(frame.height(), 400 + kExportBandHeight);
        // A frame with the key holds more than 256 colours: the few rare ones (edges of
        // letters) take the nearest colour of its table, every band's colour stays exact.
        EXPECT_EQ(farApart(frame.copy(0, 0, 200, 400), played[f].first), 0);
        EXPECT_EQ(farApart(frame.copy(gap, 0, 200, 400), played[f].second), 0);
        for (const int y : {40, 200, 360}) {
            EXPECT_EQ(frame.pixel(100, y), played[f].first.pixel(100, y)) << y;
            EXPECT_EQ(frame.pixel(gap + 100, y), played[f].second.pixel(100, y)) << y;
        }
        EXPECT_EQ(decoded.delays[f], 4);
        // "2251 BP - row 250 of 2500" ... as the window's readout says it at that frame.
        const QRect band(0, 400, frame.width(), kExportBandHeight);
        QImage expected(frame.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            DrawExportBand(painter, band, Workspace::yearLineOf(playedRows[f], 2500),
                           QStringLiteral("2500"), QStringLiteral("0"), playedRows[f] * 100 / 2500);
        }
        EXPECT_EQ(farApart(frame.copy(band), expected.copy(band)), 0);
        EXPECT_EQ(playedRows[f], 250 * int(f + 1));
        // The key: each class colour of the legend in its box, the missing colour last.
        const QImage key = frame.copy(gap + 210, 0, 220, 400);
        std::set<QRgb> colours;
        for (int y = 0; y < key.height(); ++y)
            for (int x = 0; x < key.width(); ++x)
                colours.insert(key.pixel(x, y) | 0xFF000000u);
        for (int k = 1; k <= window->state().legend.count; ++k) {
            const Colour c = window->state().legend.at(k).colour;
            EXPECT_TRUE(colours.count(qRgb(c & 255, (c >> 8) & 255, (c >> 16) & 255)))
                << "class " << k;
        }
        EXPECT_TRUE(colours.count(qRgb(0, 255, 255))) << "the missing colour";
    }
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(AnimationExport, Mp4OfEvenSizeAtThePaceSet)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string mp4 = (folder.path() / "anim.mp4").string();
    ASSERT_TRUE(window->exportAnimation(mp4, {}));
    const std::string probe =
        outputOf(QStringLiteral("ffprobe"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                  QStringLiteral("-show_entries"),
                  QStringLiteral("stream=codec_name,width,height,nb_read_frames,r_frame_rate"),
                  QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"),
                  QString::fromStdString(mp4)});
    // The panels, the key beside them (10 + 220 px), the year and progress band under them.
    const int width = window->imgANIM1->x() - window->imgANIM->x() + 200 + 10 + 220;
    EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=" + std::to_string(width + width % 2)), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=444"), std::string::npos) << probe;
    EXPECT_NE(probe.find("r_frame_rate=25/1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=10"), std::string::npos) << probe;

    // A pace faster than 20 ms a frame is slowed to it, as in a GIF: 50 frames a second.
    window->state().frameDelay = 1;
    ASSERT_TRUE(window->exportAnimation(mp4, {}));
    const std::string fast =
        outputOf(QStringLiteral("ffprobe"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                  QStringLiteral("stream=r_frame_rate"), QStringLiteral("-of"),
                  QStringLiteral("default=noprint_wrappers=1"), QString::fromStdString(mp4)});
    EXPECT_NE(fast.find("r_frame_rate=50/1"), std::string::npos) << fast;
}

TEST_F(AnimationExport, CancelledOrFailedLeavesNothingBehind)
{
    const std::vector<std::string> before = filesIn();
    for (const char* name : {"anim.gif", "anim.mp4"}) {
        SCOPED_TRACE(name);
        if (std::string(name).ends_with(".mp4") &&
            QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            continue;
        int calls = 0;
        EXPECT_FALSE(window->exportAnimation((folder.path() / name).string(),
                                             [&](int) { return ++calls < 4; }));
        EXPECT_EQ(filesIn(), before);
    }
    // Without ffmpeg on the PATH: the message names it, nothing is written.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", folder.path().c_str(), 1);
    try {
        window->exportAnimation((folder.path() / "anim.mp4").string(), {});
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find("ffmpeg"), std::string::npos) << e.what();
    }
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(filesIn(), before);
    // Never over a file the run reads.
    EXPECT_THROW(window->exportAnimation(window->state().run(1).path, {}), AppError);
    EXPECT_EQ(filesIn(), before);
}

/// The message of the export to `name`, or "" when it succeeds.
std::string failureOf(MainWindow& window, const std::string& name)
{
    try {
        window.exportAnimation(name, {});
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}

// A failed export says why, and is never taken for a success.
TEST_F(AnimationExport, AFailureSaysItsCause)
{
    const std::vector<std::string> before = filesIn();
    // A disk filling up: writes stop short, then fail (here through the file size limit).
    {
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 3000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string said = failureOf(*window, (folder.path() / "anim.gif").string());
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << said;
        EXPECT_EQ(filesIn(), before);
    }
    // ffmpeg stands in for one that fails: one ending with 0 after saying an error (as ffmpeg
    // 5 does on a full disk at the end), one ending with 3 silently, one killed.
    const TempFolder bin;
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
    const struct {
        const char* script;
        const char* expected;
    } fakes[] = {
        {"cat >/dev/null; eval last=\\${$#}; head -c 100 /dev/zero >\"$last\"; "
         "echo 'Error writing trailer: No space left on device' >&2; exit 0",
         "ffmpeg failed: Error writing trailer: No space left on device"},
        {"cat >/dev/null; exit 3", "ffmpeg failed (exit code 3)"},
        {"cat >/dev/null; kill -9 $$", "ffmpeg crashed"},
    };
    for (const auto& fake : fakes) {
        SCOPED_TRACE(fake.script);
        {
            std::ofstream script(bin.path() / "ffmpeg");
            script << "#!/bin/sh\n" << fake.script << "\n";
        }
        std::filesystem::permissions(bin.path() / "ffmpeg", std::filesystem::perms::owner_all);
        const std::string said = failureOf(*window, (folder.path() / "anim.mp4").string());
        EXPECT_NE(said.find(fake.expected), std::string::npos) << said;
        EXPECT_EQ(filesIn(), before);
    }
    setenv("PATH", path.c_str(), 1);
}

/// Puts a stand-in for ffmpeg, the shell script `body`, first on the PATH for its life.
class FakeFfmpeg {
public:
    explicit FakeFfmpeg(const std::string& body)
        : path_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        {
            std::ofstream script(bin_.path() / "ffmpeg");
            script << "#!/bin/sh\n" << body << "\n";
        }
        std::filesystem::permissions(bin_.path() / "ffmpeg", std::filesystem::perms::owner_all);
        setenv("PATH", (bin_.path().string() + ":" + path_).c_str(), 1);
    }
    ~FakeFfmpeg() { setenv("PATH", path_.c_str(), 1); }
    /// A file in the stand-in's own folder (where it notes what it did).
    std::string file(const char* name) const { return (bin_.path() / name).string(); }

private:
    TempFolder bin_;
    std::string path_;
};

// An ffmpeg that ends well without writing an MP4 file, or stops reading its frames on a full
// disk, never replaces the user's file: the export fails, quoting ffmpeg, and the old file
// stays as it was.
TEST_F(AnimationExport, AnMp4IsTakenOnlyWhenFfmpegWroteOne)
{
    const std::string mp4 = (folder.path() / "anim.mp4").string();
    std::ofstream(mp4) << "the user's old video";
    const std::vector<std::string> before = filesIn();
    const struct {
        const char* what;
        const char* script;
        const char* expected;
    } cases[] = {
        {"ends with 0, writes nothing", "cat >/dev/null; exit 0",
         "ffmpeg ended without writing an MP4 file"},
        {"ends with 0, writes an empty file",
         "cat >/dev/null; eval last=\\${$#}; : >\"$last\"; exit 0",
         "ffmpeg ended without writing an MP4 file"},
        {"ends with 0, writes no MP4",
         "cat >/dev/null; eval last=\\${$#}; echo not a video >\"$last\"; exit 0",
         "ffmpeg ended without writing an MP4 file"},
        {"stops reading on a full disk",
         "head -c 100000 >/dev/null; "
         "echo 'av_interleaved_write_frame(): No space left on device' >&2; exit 1",
         "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeFfmpeg ffmpeg(c.script);
        const std::string said = failureOf(*window, mp4);
        EXPECT_NE(said.find(c.expected), std::string::npos) << said;
        EXPECT_EQ(filesIn(), before);
        std::ifstream in(mp4);
        std::string content;
        std::getline(in, content);
        EXPECT_EQ(content, "the user's old video");
    }
    // ffmpeg writes the file through the descriptor it is given, never by a name in the folder
    // (which another user could replace with a link meanwhile); what it wrote there is taken.
    const FakeFfmpeg ffmpeg("cat >/dev/null; eval last=\\${$#}; case \"$last\" in "
                            "/proc/self/fd/*) printf '\\000\\000\\000\\040ftypisom' >\"$last\"; "
                            "exit 0;; esac; echo \"given $last\" >&2; exit 1");
    EXPECT_EQ(failureOf(*window, mp4), "");
    std::ifstream in(mp4, std::ios::binary);
    std::string head(12, '\0');
    in.read(head.data(), 12);
    EXPECT_EQ(head.substr(4), "ftypisom");
}

// An ffmpeg that stops reading (stalled), or a wrapper whose child writes the file later: a
// cancel is taken at once, not after a minute, and ffmpeg's whole process group is ended, so
// that nothing writes the file after the export gave it up.
TEST_F(AnimationExport, ACancelEndsAStalledFfmpegAndItsChildren)
{
    const std::vector<std::string> before = filesIn();
    const struct {
        const char* what;
        const char* script;
        int cancelAfterMs; ///< the user cancels this long after the start (stalled: while the
                           ///< export waits for ffmpeg), or else at the third frame
    } cases[] = {
        {"stalled", "echo $$ >\"$(dirname \"$0\")/pid\"; sleep 1000", 300},
        {"a wrapper whose child writes late",
         "eval last=\\${$#}; (sleep 1; echo late >\"$last\") & "
         "echo $$ >\"$(dirname \"$0\")/pid\"; sleep 0.5; exec cat >/dev/null",
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeFfmpeg ffmpeg(c.script);
        QElapsedTimer clock;
        clock.start();
        qint64 cancelledAt = -1;
        int calls = 0;
        const bool done = window->exportAnimation((folder.path() / "anim.mp4").string(), [&](int) {
            ++calls;
            // Once the stand-in runs (and has started its child).
            const bool running = std::filesystem::exists(ffmpeg.file("pid"));
            if (cancelledAt < 0 && running &&
                (c.cancelAfterMs >= 0 ? clock.elapsed() > c.cancelAfterMs : calls >= 3))
                cancelledAt = clock.elapsed();
            return cancelledAt < 0;
        });
        EXPECT_FALSE(done);
        ASSERT_GE(cancelledAt, 0);
        // Taken at once (a minute before); the bound leaves room for a busy machine.
        EXPECT_LT(clock.elapsed() - cancelledAt, 5000);
        std::ifstream pidFile(ffmpeg.file("pid"));
        pid_t pid = 0;
        pidFile >> pid;
        ASSERT_GT(pid, 0);
        EXPECT_NE(::kill(pid, 0), 0) << "ffmpeg still runs";
        QThread::msleep(1500); // when the wrapper's child would have written
        EXPECT_EQ(filesIn(), before);
    }
}

// A data file cut short or rewritten while the animation is exported would end its rows in
// missing values: the export fails naming the file, and writes nothing.
TEST_F(AnimationExport, AnInputThatChangesFailsTheExport)
{
    const std::vector<std::string> before = filesIn();
    const std::string data = window->state().run(2).path;
    std::string original;
    {
        std::ifstream in(data, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"cut short", [&] { std::filesystem::resize_file(data, original.size() / 3); }},
        {"rewritten in place",
         [&] {
             std::string other = original;
             std::replace(other.begin() + long(other.size() / 2), other.end(), '1', '2');
             std::ofstream(data, std::ios::binary | std::ios::in) << other;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(data, std::ios::binary) << original;
        ScanDataFiles(window->state(), 2, true);
        for (const char* name : {"anim.gif", "anim.mp4"}) {
            SCOPED_TRACE(name);
            std::ofstream(data, std::ios::binary) << original;
            if (std::string(name).ends_with(".mp4") &&
                QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
                continue;
            int calls = 0;
            try {
                window->exportAnimation((folder.path() / name).string(), [&](int) {
                    if (++calls == 3)
                        c.change();
                    return true;
                });
                ADD_FAILURE() << "written";
            } catch (const AppError& e) {
                EXPECT_NE(std::string(e.what()).find("\"" + data + "\" changed"), std::string::npos)
                    << e.what();
            }
            EXPECT_EQ(filesIn(), before);
        }
    }
}

// The target of an export is put in place the same way whatever the format: a pipe (or a
// device, as /dev/null is to root) is never replaced by a plain file, a link is written
// through with the linked file keeping its permissions, a write-protected file is refused,
// and a name as long as a folder takes is written.
TEST_F(AnimationExport, EveryFormatTreatsItsTargetAlike)
{
    namespace fs = std::filesystem;
    const bool ffmpeg = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    for (const std::string suffix : {".gif", ".mp4"}) {
        if (suffix == ".mp4" && !ffmpeg)
            continue;
        SCOPED_TRACE(suffix);
        // A pipe.
        const fs::path pipe = folder.path() / ("pipe" + suffix);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
        EXPECT_THROW(window->exportAnimation(pipe.string(), {}), AppError);
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
        fs::remove(pipe);

        // A link to a file: the file gets the animation and keeps its permissions.
        const fs::path real = folder.path() / ("real" + suffix);
        const fs::path link = folder.path() / ("link" + suffix);
        std::ofstream(real) << "old";
        fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::group_write |
                                  fs::perms::others_read);
        fs::create_symlink(real.filename(), link);
        ASSERT_TRUE(window->exportAnimation(link.string(), {}));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_GT(fs::file_size(real), 100u);
        EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::group_write | fs::perms::others_read);

        // A write-protected file (root may write anyway).
        if (::geteuid() != 0) {
            const fs::path kept = folder.path() / ("kept" + suffix);
            std::ofstream(kept) << "precious";
            fs::permissions(kept, fs::perms::owner_read);
            EXPECT_THROW(window->exportAnimation(kept.string(), {}), AppError);
            EXPECT_EQ(fs::file_size(kept), 8u);
        }

        // A name of 255 bytes, the most a folder entry holds.
        const fs::path longest = folder.path() / (std::string(255 - suffix.size(), 'x') + suffix);
        try {
            EXPECT_TRUE(window->exportAnimation(longest.string(), {}));
        } catch (const AppError& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_TRUE(fs::is_regular_file(longest));
    }
}

// When the GIF writer cannot start all its threads (a user at the limit of processes), the
// export fails with an error the window can show, and leaves no hidden file; the program goes
// on. Run as the user nobody, which root can limit (skipped otherwise).
TEST(GifSinkStart, TooFewThreadsFailAsAnError)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as a limited user";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    const std::string target = (folder.path() / "anim.gif").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const struct rlimit limit {
            2, 2
        }; // this process and one thread
        ::setrlimit(RLIMIT_NPROC, &limit);
        try {
            MakeGifSink(target);
        } catch (const std::exception&) {
            ::_exit(0);
        }
        ::_exit(3); // every thread started: the limit did not bite
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
}

} // namespace
