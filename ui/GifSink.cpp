#include "ui/FrameSink.h"

#include "core/AppError.h"
#include "core/Threads.h"
#include "data/WholeFile.h"

#include <gif_lib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

GifFrameColours GifColoursOf(const QImage& image)
{
    return GifColoursOf(image, image.rect());
}

GifFrameColours GifColoursOf(const QImage& image, const QRect& area)
{
    GifFrameColours out;
    const QRect box = area.intersected(image.rect());
    // Pixels per colour, counted by runs: a drawing's rows are long runs of one colour.
    std::unordered_map<QRgb, std::uint32_t> counts;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb run = line[box.left()] | 0xFF000000u;
        std::uint32_t length = 0;
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            if (c != run) {
                counts[run] += length;
                run = c;
                length = 0;
            }
            ++length;
        }
        counts[run] += length;
    }
    std::vector<std::pair<QRgb, std::uint32_t>> byCount(counts.begin(), counts.end());
    // The most pixels first; equal counts by colour, so that the palette never depends on
    // the order of the map.
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    out.exact = byCount.size() <= 256;
    if (!out.exact)
        byCount.resize(256);
    std::unordered_map<QRgb, std::uint8_t> index;
    for (const auto& [colour, count] : byCount) {
        index[colour] = static_cast<std::uint8_t>(out.palette.size());
        out.palette.push_back(colour);
    }
    const auto nearest = [&](QRgb c) {
        std::uint8_t best = 0;
        long bestDistance = -1;
        for (std::size_t i = 0; i < out.palette.size(); ++i) {
            const QRgb p = out.palette[i];
            const long dr = qRed(c) - qRed(p), dg = qGreen(c) - qGreen(p), db = qBlue(c) - qBlue(p);
            const long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = static_cast<std::uint8_t>(i);
            }
        }
        return best;
    };
    out.indices.resize(static_cast<std::size_t>(box.width()) *
                       static_cast<std::size_t>(box.height()));
    std::size_t at = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb last = 0;
        std::uint8_t lastIndex = 0;
        bool known = false;
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            if (!known || c != last) {
                auto found = index.find(c);
                if (found == index.end())
                    found = index.emplace(c, nearest(c)).first; // each colour looked up once
                last = c;
                lastIndex = found->second;
                known = true;
            }
            out.indices[at++] = lastIndex;
        }
    }
    return out;
}

int GifDelayOf(int delayMs)
{
    return std::max(kLeastFrameMs / 10, (std::max(delayMs, 0) + 5) / 10);
}

namespace {

/// The bytes a GIF file gives one frame: its graphic control extension, its image descriptor
/// with its colour table, and its compressed pixels. A frame's compression depends on nothing
/// before it, so frames are compressed side by side, each by an encoder of its own writing
/// into memory, and their bytes are put into the file in order.
std::string EncodeGifFrame(int width, int height, const QRect& box, const GifFrameColours& colours,
                           int delayMs)
{
    std::string bytes;
    const auto toMemory = [](GifFileType* gif, const GifByteType* data, int length) {
        static_cast<std::string*>(gif->UserData)
            ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        return length;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, toMemory, &error);
    if (!gif)
        throw AppError(GifErrorString(error) ? GifErrorString(error) : "the GIF encoder failed");
    const auto check = [&](int result) {
        if (result == GIF_ERROR) {
            const int code = gif->Error;
            EGifCloseFile(gif, &error);
            throw AppError(GifErrorString(code) ? GifErrorString(code) : "the GIF encoder failed");
        }
    };
    EGifSetGifVersion(gif, true);
    check(EGifPutScreenDesc(gif, width, height, 8, 0, nullptr));
    const std::size_t header = bytes.size(); // "GIF89a" and the screen descriptor
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT; // the pixels outside the box stay
    control.UserInputFlag = false;
    control.DelayTime = GifDelayOf(delayMs);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension));
    // A colour table of a power of two entries, at least 2.
    int size = 2;
    while (size < static_cast<int>(colours.palette.size()))
        size *= 2;
    std::vector<GifColorType> table(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.palette.size(); ++i)
        table[i] = {static_cast<GifByteType>(qRed(colours.palette[i])),
                    static_cast<GifByteType>(qGreen(colours.palette[i])),
                    static_cast<GifByteType>(qBlue(colours.palette[i]))};
    ColorMapObject* map = GifMakeMapObject(size, table.data());
    if (!map) {
        EGifCloseFile(gif, &error);
        throw AppError("out of memory");
    }
    const int put =
        EGifPutImageDesc(gif, box.left(), box.top(), box.width(), box.height(), false, map);
    GifFreeMapObject(map);
    check(put);
    std::vector<GifPixelType> line(static_cast<std::size_t>(box.width()));
    for (int y = 0; y < box.height(); ++y) {
        std::memcpy(line.data(),
                    colours.indices.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width()),
                    line.size());
        check(EGifPutLine(gif, line.data(), box.width()));
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        throw AppError(GifErrorString(error) ? GifErrorString(error) : "the GIF encoder failed");
    // Without the header and the trailer (";") of this one-frame file.
    return bytes.substr(header, bytes.size() - header - 1);
}

/// Each frame holds only the box of pixels that changed since the one before; the frames are
/// compressed on threads of their own while the next ones are drawn, a few at most waiting.
class GifSink final : public FrameSink {
public:
    explicit GifSink(const std::string& path)
        : path_(path)
        , file_(path)
    {
        const unsigned cores =
            std::max(2u, std::min(4u, std::thread::hardware_concurrency())); // a few at most
        try {
            for (unsigned i = 0; i < cores; ++i)
                workers_.emplace_back([this] { compressFrames(); });
        } catch (const std::system_error& e) {
            // No more threads for this user: those started end, the file is not made.
            stopWorkers();
            throw AppError(fileMessage("Unable to write to file", path) + ": " + e.what());
        }
    }
    ~GifSink() override
    {
        stopWorkers(); // without finish() the file is never put in place
    }

    bool add(const QImage& frame, int delayMs, const std::function<bool()>&) override
    {
        const QImage image = frame.convertToFormat(QImage::Format_RGB32);
        if (previous_.isNull()) {
            width_ = image.width();
            height_ = image.height();
            writeHeader();
        } else if (image.width() != width_ || image.height() != height_) {
            throw AppError(fileMessage("Unable to write to file", path_) +
                           ": the frames changed size");
        }
        Job job;
        job.box = changedBox(image);
        job.colours = GifColoursOf(image, job.box);
        job.delayMs = delayMs;
        remember(image, job.box, job.colours);
        std::unique_lock lock(mutex_);
        // At most a few frames in the works: memory stays flat. The frames compressed by now
        // are written meanwhile.
        for (;;) {
            writeReady(lock);
            if (failure_ || added_ - written_ < kInTheWorks)
                break;
            changed_.wait(lock);
        }
        if (failure_)
            throw AppError(fileMessage("Unable to write to file", path_) + ": " + *failure_);
        job.number = added_++;
        jobs_.push_back(std::move(job));
        changed_.notify_all();
        return true;
    }

    bool finish(const std::function<bool()>&) override
    {
        if (previous_.isNull())
            throw AppError(fileMessage("Unable to write to file", path_) + ": no frame to write");
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                return static_cast<long long>(ready_.size()) + written_ == added_ || failure_;
            });
            writeReady(lock);
            if (failure_)
                throw AppError(fileMessage("Unable to write to file", path_) + ": " + *failure_);
        }
        stopWorkers();
        write(";", 1); // the trailer
        file_.commit();
        return true;
    }

private:
    static constexpr long long kInTheWorks = 6;

    struct Job {
        long long number = 0;    ///< frames come out in this order
        QRect box;               ///< where the frame's pixels go
        GifFrameColours colours; ///< its palette and pixels
        int delayMs = 0;
    };

    /// "GIF89a", the screen, and the loop for ever (as an animation on a web page or a slide
    /// is expected to).
    void writeHeader()
    {
        std::string header;
        const auto toMemory = [](GifFileType* gif, const GifByteType* data, int length) {
            static_cast<std::string*>(gif->UserData)
                ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
            return length;
        };
        int error = 0;
        GifFileType* gif = EGifOpen(&header, toMemory, &error);
        if (!gif)
            throw AppError(fileMessage("Unable to write to file", path_) +
                           ": the GIF encoder failed");
        static const unsigned char netscape[] = "NETSCAPE2.0";
        static const unsigned char loop[] = {1, 0, 0};
        EGifSetGifVersion(gif, true);
        const bool ok = EGifPutScreenDesc(gif, width_, height_, 8, 0, nullptr) != GIF_ERROR &&
                        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
                        EGifPutExtensionBlock(gif, 11, netscape) != GIF_ERROR &&
                        EGifPutExtensionBlock(gif, 3, loop) != GIF_ERROR &&
                        EGifPutExtensionTrailer(gif) != GIF_ERROR;
        EGifCloseFile(gif, &error);
        if (!ok)
            throw AppError(fileMessage("Unable to write to file", path_) +
                           ": the GIF encoder failed");
        write(header.data(), header.size() - 1); // without the trailer
    }

    void write(const char* data, std::size_t size) { file_.write(data, size); }

    /// Writes the compressed frames that are next in order (caller's thread, lock held).
    void writeReady(std::unique_lock<std::mutex>& lock)
    {
        for (auto next = ready_.find(written_); next != ready_.end();
             next = ready_.find(written_)) {
            std::string bytes = std::move(next->second);
            ready_.erase(next);
            ++written_;
            lock.unlock();
            write(bytes.data(), bytes.size());
            lock.lock();
        }
        changed_.notify_all();
    }

    void compressFrames()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !jobs_.empty() || ending_; });
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            std::string bytes;
            std::optional<std::string> failure;
            try {
                bytes = EncodeGifFrame(width_, height_, job.box, job.colours, job.delayMs);
            } catch (const AppError& error) {
                failure = error.what();
            }
            std::lock_guard lock(mutex_);
            if (failure)
                failure_ = failure;
            else
                ready_.emplace(job.number, std::move(bytes));
            changed_.notify_all();
        }
    }

    void stopWorkers()
    {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
            jobs_.clear();
        }
        changed_.notify_all();
        for (SecondCore& worker : workers_)
            worker.join();
    }

    /// The box of pixels that differ from the previous frame (a pixel when none does, so
    /// that the frame still takes its time).
    QRect changedBox(const QImage& image) const
    {
        if (previous_.isNull())
            return image.rect();
        int top = -1, bottom = -1, left = image.width(), right = -1;
        const auto bytes = static_cast<std::size_t>(image.width()) * sizeof(QRgb);
        for (int y = 0; y < image.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(previous_.constScanLine(y));
            if (std::memcmp(a, b, bytes) == 0)
                continue;
            if (top < 0)
                top = y;
            bottom = y;
            int x = 0;
            while (a[x] == b[x])
                ++x;
            left = std::min(left, x);
            x = image.width() - 1;
            while (a[x] == b[x])
                --x;
            right = std::max(right, x);
        }
        if (top < 0)
            return QRect(0, 0, 1, 1);
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }

    /// What a viewer shows once the frame of `box` with `colours` is drawn.
    void remember(const QImage& image, const QRect& box, const GifFrameColours& colours)
    {
        if (colours.exact) {
            previous_ = image;
            return;
        }
        if (previous_.isNull())
            previous_ = image.copy();
        for (int y = 0; y < box.height(); ++y) {
            auto* shown = reinterpret_cast<QRgb*>(previous_.scanLine(box.top() + y));
            for (int x = 0; x < box.width(); ++x)
                shown[box.left() + x] =
                    colours.palette[colours.indices[static_cast<std::size_t>(y) *
                                                        static_cast<std::size_t>(box.width()) +
                                                    static_cast<std::size_t>(x)]];
        }
    }

    std::string path_;
    WholeFile file_;
    int width_ = 0, height_ = 0;
    QImage previous_; ///< the picture the frames so far leave
    std::vector<SecondCore> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;                   ///< frames to compress
    std::map<long long, std::string> ready_; ///< compressed frames not yet written
    long long added_ = 0, written_ = 0;
    bool ending_ = false;
    std::optional<std::string> failure_;
};

} // namespace

std::unique_ptr<FrameSink> MakeGifSink(const std::string& path)
{
    return std::make_unique<GifSink>(path);
}
