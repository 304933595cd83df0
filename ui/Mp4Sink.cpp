#include "ui/FrameSink.h"

#include "core/AppError.h"
#include "data/WholeFile.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Whether the file open at `fd` starts as a finished MP4 file does: the size of its first
/// box, then "ftyp".
bool startsAsMp4(int fd)
{
    char head[8] = {};
    return ::pread(fd, head, sizeof head, 0) == sizeof head &&
           std::memcmp(head + 4, "ftyp", 4) == 0;
}

/// The size of the file open at `fd`, or -1.
long long sizeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

class Mp4Sink final : public FrameSink {
public:
    Mp4Sink(const std::string& path, int delayMs)
        : path_(path)
        , target_((RequireFfmpeg(path), path))
        , delayMs_(std::max(delayMs, kLeastFrameMs))
        , program_(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")))
    {
        // ffmpeg writes the target's temporary file through the descriptor it inherits, by the
        // name /proc/self/fd/N: never by a name in a folder, which another user could replace
        // with a link while it runs.
    }
    ~Mp4Sink() override { endFfmpeg(); }

    bool add(const QImage& frame, int, const std::function<bool()>& keepGoing) override
    {
        // H.264 in the usual 4:2:0 needs even sizes: a white column or row is added.
        const int w = frame.width() + frame.width() % 2;
        const int h = frame.height() + frame.height() % 2;
        if (process_.state() == QProcess::NotRunning)
            start(w, h);
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.drawImage(0, 0, frame);
        }
        for (int y = 0; y < h; ++y)
            if (!write(reinterpret_cast<const char*>(image.constScanLine(y)), 3 * w, keepGoing))
                return false;
        return true;
    }

    bool finish(const std::function<bool()>& keepGoing) override
    {
        if (process_.state() == QProcess::NotRunning)
            throw AppError(fileMessage("Unable to write to file", path_) + ": no frame to write");
        // What is still queued goes to ffmpeg first; then its input ends.
        if (!drain(0, keepGoing))
            return false;
        process_.closeWriteChannel();
        // ffmpeg may take a while over the last frames; a cancel meanwhile is taken.
        if (!waitForEnd(keepGoing))
            return false;
        // ffmpeg says its errors on standard error (it is asked to say nothing else), and may
        // end with 0 after one, as when the disk is full at the end: either is a failure.
        const std::string said = ffmpegSaid();
        if (process_.exitStatus() != QProcess::NormalExit)
            fail("ffmpeg crashed", said);
        if (process_.exitCode() != 0 || !said.empty())
            fail("ffmpeg failed" + (process_.exitCode() != 0
                                        ? " (exit code " + std::to_string(process_.exitCode()) + ")"
                                        : std::string()),
                 said);
        // An ffmpeg that ended well but wrote nothing an MP4 player can open (a broken install,
        // a stand-in) must not replace the user's file with it.
        if (!startsAsMp4(target_.descriptor()))
            fail("ffmpeg ended without writing an MP4 file", said);
        target_.commit();
        return true;
    }

private:
    /// ffmpeg stops reading for this long: it is taken as stuck.
    static constexpr int kStallMs = 60000;

    void start(int w, int h)
    {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        // A session, and so a process group, of its own: a Ctrl-C on the terminal reaches this
        // program, which cancels and removes the unfinished file, not ffmpeg, which would
        // finish it; and the whole group (a wrapper script's children too) is ended at once.
        const int fd = target_.descriptor();
        process_.setChildProcessModifier([fd] {
            ::setsid();
            // Ended with this program, however it ends: it never finishes a file alone.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The temporary file, open in this program, is ffmpeg's to write.
            if (::fcntl(fd, F_SETFD, 0) != 0)
                ::_exit(126);
        });
        process_.start(program_, {QStringLiteral("-hide_banner"),
                                  QStringLiteral("-loglevel"),
                                  QStringLiteral("error"),
                                  QStringLiteral("-y"),
                                  QStringLiteral("-f"),
                                  QStringLiteral("rawvideo"),
                                  QStringLiteral("-pix_fmt"),
                                  QStringLiteral("rgb24"),
                                  QStringLiteral("-s"),
                                  QStringLiteral("%1x%2").arg(w).arg(h),
                                  QStringLiteral("-framerate"),
                                  QStringLiteral("1000/%1").arg(delayMs_),
                                  QStringLiteral("-i"),
                                  QStringLiteral("-"),
                                  QStringLiteral("-c:v"),
                                  QStringLiteral("libx264"),
                                  QStringLiteral("-pix_fmt"),
                                  QStringLiteral("yuv420p"),
                                  QStringLiteral("-movflags"),
                                  QStringLiteral("+faststart"),
                                  QStringLiteral("-f"),
                                  QStringLiteral("mp4"),
                                  QStringLiteral("/proc/self/fd/%1").arg(fd)});
        if (!process_.waitForStarted(10000))
            throw AppError("The program ffmpeg could not be started: " +
                           process_.errorString().toStdString());
        group_ = static_cast<pid_t>(process_.processId());
    }

    /// Hands `size` bytes to ffmpeg, waiting while it works through what it was given so that
    /// frames do not pile up. False when `keepGoing` said no meanwhile.
    bool write(const char* data, qint64 size, const std::function<bool()>& keepGoing)
    {
        while (size > 0) {
            const qint64 written = process_.write(data, size);
            if (written < 0 || process_.state() == QProcess::NotRunning)
                return endedEarly(keepGoing);
            data += written;
            size -= written;
            if (!drain(1 << 22, keepGoing))
                return false;
        }
        return true;
    }

    /// Waits while more than `left` bytes wait for ffmpeg, asking `keepGoing` every 100 ms.
    /// False when it said no. An ffmpeg that ended or closed its input (a full disk, a wrong
    /// option) fails the export in its own words; one that takes nothing for kStallMs is taken
    /// as stuck.
    bool drain(qint64 left, const std::function<bool()>& keepGoing)
    {
        int stalledMs = 0;
        while (process_.bytesToWrite() > left) {
            if (process_.waitForBytesWritten(100)) {
                stalledMs = 0;
                continue;
            }
            if (process_.state() == QProcess::NotRunning ||
                process_.error() == QProcess::WriteError)
                return endedEarly(keepGoing);
            if (keepGoing && !keepGoing())
                return false;
            if ((stalledMs += 100) >= kStallMs)
                fail("ffmpeg took no frame for " + std::to_string(kStallMs / 1000) +
                         " seconds and was ended",
                     ffmpegSaid());
        }
        return true;
    }

    /// Waits for ffmpeg's end, asking `keepGoing` every 100 ms. False when it said no. An
    /// ffmpeg that writes nothing for kStallMs is taken as stuck.
    bool waitForEnd(const std::function<bool()>& keepGoing)
    {
        long long size = sizeOf(target_.descriptor());
        int stalledMs = 0;
        while (process_.state() != QProcess::NotRunning && !process_.waitForFinished(100)) {
            if (keepGoing && !keepGoing())
                return false;
            const long long now = sizeOf(target_.descriptor());
            stalledMs = now == size ? stalledMs + 100 : 0;
            size = now;
            if (stalledMs >= kStallMs)
                fail("ffmpeg wrote nothing for " + std::to_string(kStallMs / 1000) +
                         " seconds and was ended",
                     ffmpegSaid());
        }
        return true;
    }

    /// ffmpeg ended (or stopped reading) before it had every frame: what it said is the cause.
    bool endedEarly(const std::function<bool()>& keepGoing)
    {
        process_.closeWriteChannel();
        if (!waitForEnd(keepGoing))
            return false;
        fail("ffmpeg ended early", ffmpegSaid());
    }

    std::string ffmpegSaid()
    {
        said_ += process_.readAllStandardError();
        return QString::fromLocal8Bit(said_).trimmed().toStdString();
    }

    [[noreturn]] void fail(const std::string& what, const std::string& said)
    {
        throw AppError(fileMessage("Unable to write to file", path_) + ": " + what +
                       (said.empty() ? "" : ": " + said));
    }

    /// Ends ffmpeg's whole process group (a wrapper's children too) while ffmpeg still runs,
    /// when the group surely is its own. Whatever is left of it can only write the temporary
    /// file through its descriptor, which is removed with the sink: nothing stays on disk.
    void endFfmpeg()
    {
        if (group_ > 0 && process_.state() != QProcess::NotRunning) {
            ::kill(-group_, SIGKILL);
            process_.waitForFinished(5000);
        }
        group_ = 0;
    }

    std::string path_;
    WholeFile target_;
    int delayMs_;
    QString program_;
    QProcess process_;
    pid_t group_ = 0; ///< ffmpeg's process group, once started
    QByteArray said_; ///< what ffmpeg said on its error output so far
};

} // namespace

void RequireFfmpeg(const std::string& path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        throw AppError("An MP4 file needs the program ffmpeg, which is not installed (on "
                       "Debian: apt install ffmpeg). \"" +
                       path + "\" is not written.");
}

std::unique_ptr<FrameSink> MakeMp4Sink(const std::string& path, int delayMs)
{
    return std::make_unique<Mp4Sink>(path, delayMs);
}
