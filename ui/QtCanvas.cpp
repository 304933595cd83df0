/*
 * Draws lines, boxes, text and pixel blocks on a QImage, taking coordinates in logical pixels and
 * mapping them to device pixels by the image's ratio. Fills, straight lines and putPixels() round
 * edges down by the same rule, so their results line up. painter() opens a QPainter on first use
 * and flush() closes it, which putPixels() needs before it touches scan lines. Pen position,
 * colours and font are kept in the canvas, so they survive a closed painter.
 */
#include "ui/QtCanvas.h"

#include <algorithm>
#include <cmath>
#include <QFontMetrics>
#include <QString>
#include <vector>

QtCanvas::QtCanvas(QImage& image)
    : image_(image)
    , width_(qRound(image.width() / image.devicePixelRatio()))
    , height_(qRound(image.height() / image.devicePixelRatio()))
    , ratio_(image.devicePixelRatio())
    , font_(defaultFont())
{
}

// At ratio 1.5, logical columns 1, 2 and 3 start at device columns 1, 3 and 4: a box 1 px wide at
// 1 covers two device columns, and one at 2 covers a single one.
void QtCanvas::fill(int left, int top, int w, int h, const QColor& colour)
{
    if (ratio_ == 1) {
        painter().fillRect(QRect(left, top, w, h), colour);
        return;
    }
    // In device pixels, from the device pixel where each logical edge falls: neighbouring
    // rectangles meet without a gap or an overlap at any ratio, and the last one reaches the
    // image's edge.
    const auto atX = [this](int v) {
        // Rounding down can leave a remainder at the far edge: with 101 device columns at ratio
        // 1.5, width_ is 67 and floor(67 * 1.5) is 100, so the edge is taken from the image
        // instead.
        return v >= width_ ? image_.width() : static_cast<int>(std::floor(v * ratio_));
    };
    const auto atY = [this](int v) {
        return v >= height_ ? image_.height() : static_cast<int>(std::floor(v * ratio_));
    };
    // The painter maps logical to device pixels itself: hand it the device edges divided back.
    painter().fillRect(QRectF(atX(left) / ratio_, atY(top) / ratio_,
                              (atX(left + w) - atX(left)) / ratio_,
                              (atY(top + h) - atY(top)) / ratio_),
                       colour);
}

QtCanvas::~QtCanvas()
{
    flush();
}

QFont QtCanvas::defaultFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// The reference holds until flush(). The font is set on opening because setBold() may have run
// while no painter was open.
QPainter& QtCanvas::painter()
{
    if (!painter_) {
        painter_.emplace(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
        painter_->setFont(font_);
    }
    return *painter_;
}

void QtCanvas::flush()
{
    painter_.reset();
}

void QtCanvas::setBold(bool bold)
{
    font_.setBold(bold);
    if (painter_)
        painter_->setFont(font_);
}

void QtCanvas::lineTo(int x, int y)
{
    // Going from (10, 5) to (4, 5) fills 7 x 1 pixels at (4, 5); a line to the pen's own position
    // fills one pixel.
    if (x == penPos_.x() || y == penPos_.y()) {
        // Frames and ticks: both end points and everything between, as whole logical pixels.
        fill(std::min(x, penPos_.x()), std::min(y, penPos_.y()), std::abs(x - penPos_.x()) + 1,
             std::abs(y - penPos_.y()) + 1, penColour_);
    } else {
        QPainter& p = painter();
        // Width 0 is Qt's cosmetic pen, one device pixel wide; width 1 grows with the ratio.
        p.setPen(QPen(penColour_, ratio_ == 1 ? 0 : 1));
        p.drawLine(penPos_, QPoint(x, y));
    }
    penPos_ = QPoint(x, y);
}

void QtCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    RectangleAsBoxes(x1, y1, x2, y2, brushStyle_ == BrushStyle::Solid, penColour_ == brushColour_,
                     [this](int x, int y, int w, int h, bool pen) {
                         fill(x, y, w, h, pen ? penColour_ : brushColour_);
                     });
}

void QtCanvas::textOut(int x, int y, const std::string& text)
{
    QPainter& p = painter();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics fm(font_);
    // fill() draws with the same open painter, so `p` stays valid. The background has to come
    // before the text, which it would cover.
    if (brushStyle_ == BrushStyle::Solid)
        fill(x, y, fm.horizontalAdvance(s), fm.height(), brushColour_);
    p.setPen(QPen(Qt::black, 0));
    // `y` is the top of the text, while drawText() wants the baseline, one ascent lower.
    p.drawText(QPoint(x, y + fm.ascent()), s);
    // The pen position moves to the end of the text, as a text cursor would.
    penPos_ = QPoint(x + fm.horizontalAdvance(s), y);
}

// Measured with the same font and call as in textOut(), so it equals the distance the pen moves
// there.
int QtCanvas::textWidth(const std::string& text)
{
    return QFontMetrics(font_).horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtCanvas::putPixels(const std::vector<Colour>& pixels, int w, int h)
{
    // Scan lines are written directly below, so no painter stays open on the image; the next
    // drawing call opens a new one.
    flush();
    const int width = std::min(w, width_);
    const int height = std::min(h, height_);
    Colour last = kKeepPixel;
    if (ratio_ == 1) {
        // One device pixel per logical pixel: the static graphs' hot path.
        for (int y = 0; y < height; ++y) {
            // Writing QRgb needs an image of 32 bits per pixel. Source rows stay `w` apart even
            // where the width is clipped to the canvas.
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            const Colour* row =
                pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < width; ++x)
                if (row[x] != kKeepPixel) {
                    line[x] = RgbOf(row[x]);
                    last = row[x];
                }
        }
        // The last pixel drawn, in row order, leaves its colour in pen and brush; a block of
        // nothing but kKeepPixel leaves both alone.
        if (last != kKeepPixel) {
            setPenColour(last);
            setBrushColour(last);
        }
        return;
    }
    // Logical pixel x covers device columns from[x] to from[x + 1] - 1 (likewise rows), as
    // fill() places them.
    const auto from = [this](int v, int logical, int device) {
        return v >= logical ? device : std::min(static_cast<int>(std::floor(v * ratio_)), device);
    };
    // One entry more than there are pixels, so that the last one has an end too: at ratio 1.5,
    // three pixels on a wider canvas give 0, 1, 3, 4.
    std::vector<int> columns(static_cast<std::size_t>(width) + 1);
    for (int x = 0; x <= width; ++x)
        columns[static_cast<std::size_t>(x)] = from(x, width_, image_.width());
    for (int y = 0; y < height; ++y) {
        const Colour* row =
            pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        const int lastLine = from(y + 1, height_, image_.height());
        for (int dy = from(y, height_, image_.height()); dy < lastLine; ++dy) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(dy));
            for (int x = 0; x < width; ++x) {
                const Colour c = row[x];
                if (c == kKeepPixel)
                    continue;
                const QRgb rgb = RgbOf(c);
                for (int dx = columns[static_cast<std::size_t>(x)];
                     dx < columns[static_cast<std::size_t>(x) + 1]; ++dx)
                    line[dx] = rgb;
                last = c;
            }
        }
    }
    if (last != kKeepPixel) {
        setPenColour(last);
        setBrushColour(last);
    }
}
