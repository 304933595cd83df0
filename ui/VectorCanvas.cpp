#include "ui/VectorCanvas.h"

#include "ui/QtCanvas.h"

#include <algorithm>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

VectorCanvas::VectorCanvas(QPainter& painter, int width, int height, QPoint origin)
    : painter_(painter)
    , width_(width)
    , height_(height)
    , origin_(origin)
    , font_(QtCanvas::defaultFont())
{
    // The CSS name of the same family: an SVG file names it for viewers without fontconfig's
    // aliases (fontconfig maps it to the same font, so the texts measure the same).
    font_.setFamily(QStringLiteral("sans-serif"));
}

void VectorCanvas::setPenColour(Colour colour)
{
    penColour_ = QColourOf(colour);
}

void VectorCanvas::setBrushColour(Colour colour)
{
    brushColour_ = QColourOf(colour);
}

void VectorCanvas::fill(int left, int top, int w, int h, const QColor& colour)
{
    // Clipped to the canvas, as an image's edges clip what is drawn on it.
    const QRect box = QRect(left, top, w, h).intersected(QRect(0, 0, width_, height_));
    if (!box.isEmpty())
        painter_.fillRect(box.translated(origin_), colour);
}

void VectorCanvas::lineTo(int x, int y)
{
    if (x == penPos_.x() || y == penPos_.y()) {
        // Frames and ticks: both end points and everything between, as on the screen.
        fill(std::min(x, penPos_.x()), std::min(y, penPos_.y()), std::abs(x - penPos_.x()) + 1,
             std::abs(y - penPos_.y()) + 1, penColour_);
    } else {
        painter_.setPen(QPen(penColour_, 1));
        painter_.drawLine(penPos_ + origin_, QPoint(x, y) + origin_);
    }
    penPos_ = QPoint(x, y);
}

void VectorCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    RectangleAsBoxes(x1, y1, x2, y2, brushStyle_ == BrushStyle::Solid, penColour_ == brushColour_,
                     [this](int x, int y, int w, int h, bool pen) {
                         fill(x, y, w, h, pen ? penColour_ : brushColour_);
                     });
}

void VectorCanvas::textOut(int x, int y, const std::string& text)
{
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics fm(font_);
    if (brushStyle_ == BrushStyle::Solid)
        fill(x, y, fm.horizontalAdvance(s), fm.height(), brushColour_);
    painter_.save();
    painter_.setClipRect(QRect(origin_, QSize(width_, height_)));
    painter_.setFont(font_);
    painter_.setPen(QPen(Qt::black, 0));
    painter_.drawText(QPoint(x, y + fm.ascent()) + origin_, s);
    painter_.restore();
    penPos_ = QPoint(x + fm.horizontalAdvance(s), y);
}

int VectorCanvas::textWidth(const std::string& text)
{
    return QFontMetrics(font_).horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void VectorCanvas::putPixels(const std::vector<Colour>& pixels, int w, int h)
{
    const int width = std::min(w, width_);
    const int height = std::min(h, height_);
    if (width <= 0 || height <= 0)
        return;
    // Pixels kept are transparent: what was drawn beneath them shows.
    QImage image(width, height, QImage::Format_ARGB32);
    Colour last = kKeepPixel;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const Colour* row =
            pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < width; ++x) {
            if (row[x] == kKeepPixel) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            line[x] = QColourOf(row[x]).rgb();
            last = row[x];
        }
    }
    painter_.save();
    // Cells are cells: a viewer that enlarges them keeps their edges sharp.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Every cell keeps its exact colour: no lossy compression in a PDF file.
    painter_.setRenderHint(QPainter::LosslessImageRendering, true);
    painter_.drawImage(QRect(origin_, QSize(width, height)), image);
    painter_.restore();
    if (last != kKeepPixel) {
        setPenColour(last);
        setBrushColour(last);
    }
}
