#include "ui/QtCanvas.h"

#include <algorithm>
#include <QFontMetrics>
#include <QString>

QtCanvas::QtCanvas(QImage& image)
    : image_(image)
    , font_(defaultFont())
{
}

QtCanvas::~QtCanvas()
{
    flush();
}

QColor QtCanvas::toQColor(TColor color)
{
    const auto c = static_cast<std::uint32_t>(color);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

QFont QtCanvas::defaultFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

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
    QPainter& p = painter();
    p.setPen(QPen(penColor_, 0));
    p.drawLine(penPos_, QPoint(x, y));
    penPos_ = QPoint(x, y);
}

void QtCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const int w = std::abs(x2 - x1);
    const int h = std::abs(y2 - y1);
    if (w == 0 || h == 0)
        return;
    QPainter& p = painter();
    const bool solid = brushStyle_ == BrushStyle::Solid;
    if (solid && penColor_ == brushColor_) {
        p.fillRect(QRect(left, top, w, h), brushColor_);
        return;
    }
    if (w <= 2 || h <= 2) {
        // The outline covers the whole box.
        p.fillRect(QRect(left, top, w, h), penColor_);
        return;
    }
    if (solid)
        p.fillRect(QRect(left + 1, top + 1, w - 2, h - 2), brushColor_);
    p.setPen(QPen(penColor_, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(left, top, w - 1, h - 1));
}

void QtCanvas::textOut(int x, int y, const std::string& text)
{
    QPainter& p = painter();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics fm(font_);
    if (brushStyle_ == BrushStyle::Solid)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), brushColor_);
    p.setPen(QPen(Qt::black, 0));
    p.drawText(QPoint(x, y + fm.ascent()), s);
    // The pen position moves to the end of the text, as a text cursor would.
    penPos_ = QPoint(x + fm.horizontalAdvance(s), y);
}

int QtCanvas::textWidth(const std::string& text)
{
    return QFontMetrics(font_).horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtCanvas::putPixels(const std::vector<TColor>& pixels, int w, int h)
{
    flush();
    const int width = std::min(w, image_.width());
    const int height = std::min(h, image_.height());
    TColor last = kKeepPixel;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        const TColor* row =
            pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < width; ++x) {
            const TColor c = row[x];
            if (c == kKeepPixel)
                continue;
            const auto u = static_cast<std::uint32_t>(c);
            line[x] = qRgb(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                           static_cast<int>((u >> 16) & 0xFF));
            last = c;
        }
    }
    if (last != kKeepPixel) {
        setPenColor(last);
        setBrushColor(last);
    }
}
