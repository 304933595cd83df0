#pragma once

#include "graphs/Canvas.h"

#include <QColor>
#include <QFont>
#include <QPoint>

class QPainter;

/// A canvas over a painter of a vector device (a PDF or SVG file): lines, boxes and texts stay
/// vectors, and the pixels of a putPixels (the cells of a graph) go in as one image at one
/// pixel per logical pixel. Drawn at `origin` of the painter's page, w x h logical pixels.
class VectorCanvas final : public Canvas {
public:
    VectorCanvas(QPainter& painter, int width, int height, QPoint origin);

    void setPenColour(Colour colour) override;
    void setBrushColour(Colour colour) override;
    void setBrushStyle(BrushStyle style) override { brushStyle_ = style; }
    void setBold(bool bold) override { font_.setBold(bold); }
    void moveTo(int x, int y) override { penPos_ = QPoint(x, y); }
    void lineTo(int x, int y) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void textOut(int x, int y, const std::string& text) override;
    int textWidth(const std::string& text) override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    void putPixels(const std::vector<Colour>& pixels, int w, int h) override;

private:
    void fill(int left, int top, int w, int h, const QColor& colour);

    QPainter& painter_;
    int width_, height_;
    QPoint origin_;
    QColor penColour_{Qt::black};
    QColor brushColour_{Qt::white};
    BrushStyle brushStyle_ = BrushStyle::Solid;
    QFont font_;
    QPoint penPos_;
};
