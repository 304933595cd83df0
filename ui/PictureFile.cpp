/*
 * Encodes pictures as PNG, SVG or PDF into a memory buffer, then puts the bytes in place through a
 * WholeFile. Both writers end in commit(), which tells a stop (false) from a failure (AppError)
 * and a finished file (true). The `stopped` callback is asked by the buffer during encoding, and
 * again by commit() before and after the bytes go to the file.
 */
#include "ui/PictureFile.h"

#include "core/AppError.h"
#include "data/WholeFile.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace {

/// A buffer that takes no more bytes once `stopped` holds: an image or a document being
/// written into it then fails at once.
class StoppableBuffer : public QBuffer {
public:
    explicit StoppableBuffer(const std::function<bool()>& stopped)
        : stopped_(stopped)
    {
    }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        if (stopped_ && stopped_())
            return -1;
        return QBuffer::writeData(data, length);
    }

private:
    // A reference, not a copy: the callable has to outlive the buffer, as the writers' own
    // parameter does.
    const std::function<bool()>& stopped_;
};

/// The bytes of `file` written whole to `path`, unless `stopped` holds first.
bool commit(const QBuffer& file, bool written, const std::string& path,
            const std::function<bool()>& stopped)
{
    const auto stop = [&] { return stopped && stopped(); };
    // Asked before `written` is looked at, since a stop can make the encoder fail too: a cancelled
    // export then returns false instead of throwing.
    if (stop())
        return false;
    if (!written)
        throw AppError(fileMessage("Unable to write to file", path));
    WholeFile target(path);
    target.write(file.data());
    if (stop())
        return false; // the temporary file goes with `target`
    target.commit();
    return true;
}

} // namespace

bool WritePng(const QImage& image, const std::string& path, int quality,
              const std::function<bool()>& stopped)
{
    StoppableBuffer file(stopped);
    file.open(QIODevice::WriteOnly);
    // A null image counts as not written, so commit() throws for it unless stopped.
    const bool written = !image.isNull() && image.save(&file, "PNG", quality);
    return commit(file, written, path, stopped);
}

bool WriteVectorPicture(const std::string& path, FigureOptions::Format format, QSize size,
                        int resolution, const QString& title,
                        const std::function<bool(QPaintDevice&)>& paint,
                        const std::function<bool()>& stopped)
{
    StoppableBuffer file(stopped);
    file.open(QIODevice::WriteOnly);
    bool written = false;
    if (format == FigureOptions::Format::Svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(size);
        // The view box equals the size, so one drawing unit is one pixel of `size`.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(resolution);
        generator.setTitle(title);
        written = paint(generator);
    } else {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Vosterim"));
        writer.setTitle(title);
        writer.setResolution(resolution);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Pixels become points of 1/72 inch: 800 px at 100 dpi give 576 points.
        writer.setPageSize(
            QPageSize(QSizeF(size.width() * 72.0 / resolution, size.height() * 72.0 / resolution),
                      QPageSize::Point));
        written = paint(writer);
    }
    return commit(file, written, path, stopped);
}
