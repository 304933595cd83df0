#pragma once

#include "graphs/Canvas.h"
#include "ui/QtColour.h"

#include <optional>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

/// Canvas over a persistent QImage. A QPainter is opened on the first drawing call and kept
/// open for speed; flush() closes it so that the image can be copied to the screen or read.
/// Coordinates are logical pixels: an image with a device pixel ratio of 2 (a high-resolution
/// screen) gets every logical pixel as a 2 x 2 block, and texts drawn at its full resolution.
class QtCanvas final : public Canvas {
public:
    /// `image` must outlive the canvas; it is not owned.
    explicit QtCanvas(QImage& image);
    ~QtCanvas() override;

    void setPenColour(Colour colour) override { penColour_ = QColourOf(colour); }
    void setBrushColour(Colour colour) override { brushColour_ = QColourOf(colour); }
    void setBrushStyle(BrushStyle style) override { brushStyle_ = style; }
    void setBold(bool bold) override;
    void moveTo(int x, int y) override { penPos_ = QPoint(x, y); }
    void lineTo(int x, int y) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void textOut(int x, int y, const std::string& text) override;
    int textWidth(const std::string& text) override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    void putPixels(const std::vector<Colour>& pixels, int w, int h) override;

    /// Ends the open painter, if any: the image then holds everything drawn.
    void flush();

    /// The font every canvas and the main window use: the default sans-serif, 11 px high.
    static QFont defaultFont();

private:
    QPainter& painter();

    /// Fills the logical rectangle exactly: whole device pixels, no antialiasing at any ratio.
    void fill(int left, int top, int w, int h, const QColor& colour);

    QImage& image_;
    int width_;  ///< logical
    int height_; ///< logical
    qreal ratio_;
    std::optional<QPainter> painter_;
    QColor penColour_{Qt::black};
    QColor brushColour_{Qt::white};
    BrushStyle brushStyle_ = BrushStyle::Solid;
    QFont font_;
    QPoint penPos_{0, 0};
};
