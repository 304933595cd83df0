#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <QImage>
#include <string>
#include <vector>

/// The colours of one GIF frame: at most 256, and for each pixel the index of its colour.
struct GifFrameColours {
    std::vector<QRgb> palette;         ///< at most 256 colours
    std::vector<std::uint8_t> indices; ///< one per pixel, row by row
    bool exact = true;                 ///< every pixel has its own colour
};

/// The palette of a frame of `image` (RGB32): every colour exactly when there are at most 256;
/// otherwise the 256 colours that cover the most pixels exactly, and every other colour drawn
/// with the nearest of them.
GifFrameColours GifColoursOf(const QImage& image);
/// The same for the pixels of `area` of `image` only.
GifFrameColours GifColoursOf(const QImage& image, const QRect& area);

/// Where the frames of an exported animation go, one at a time (memory does not grow with
/// their number). Nothing is left at the target unless finish() succeeds.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    /// Adds a frame shown for `delayMs` ms; throws AppError when it cannot be written. While it
    /// waits (an encoder behind) it asks `keepGoing` at least every 100 ms: false cancels, and
    /// add() returns false.
    virtual bool add(const QImage& frame, int delayMs,
                     const std::function<bool()>& keepGoing = {}) = 0;
    /// Completes the file at the target; throws AppError when it cannot. While it waits
    /// (an encoder finishing) it asks `keepGoing` now and then: false cancels, leaving nothing,
    /// and finish() returns false.
    virtual bool finish(const std::function<bool()>& keepGoing) = 0;
};

/// An animated GIF (giflib), looping, written beside `path` and put in its place by finish().
std::unique_ptr<FrameSink> MakeGifSink(const std::string& path);
/// An MP4 (H.264) file made by the ffmpeg program from the frames piped to it; throws AppError
/// naming the program when it is not installed. ffmpeg runs in a process group of its own,
/// ended whole with the sink; what it says on its error output is quoted in every failure; the
/// file takes the target's place only when ffmpeg ended well and it starts as an MP4 does.
/// `delayMs`, the time of every frame (at least kLeastFrameMs).
std::unique_ptr<FrameSink> MakeMp4Sink(const std::string& path, int delayMs);
/// Throws AppError when the program ffmpeg, which writes MP4 files, is not installed: an MP4
/// file at `path` cannot be written.
void RequireFfmpeg(const std::string& path);
/// The least time an exported frame is shown, ms: the least that GIF viewers honour, and 50
/// frames a second, which every video player keeps up with.
constexpr int kLeastFrameMs = 20;
/// The delay a GIF frame gets for `delayMs`: hundredths of a second, at least kLeastFrameMs.
int GifDelayOf(int delayMs);
