#pragma once

#include "core/Constants.h"

#include <string>
#include <vector>

/// The drawing surface every drawing of the program uses: a persistent image of fixed size
/// with a current pen, brush, font style and pen position. Coordinates are pixels, origin at
/// the top left.
class Canvas {
public:
    enum class BrushStyle { Solid, Clear };

    virtual ~Canvas() = default;

    virtual void setPenColour(Colour colour) = 0;
    virtual void setBrushColour(Colour colour) = 0;
    virtual void setBrushStyle(BrushStyle style) = 0;
    virtual void setBold(bool bold) = 0;
    virtual void moveTo(int x, int y) = 0;
    /// A line from the pen position to (x, y), both end points painted; the pen moves there.
    virtual void lineTo(int x, int y) = 0;
    /// Fills x1..x2-1 by y1..y2-1 with the brush colour and outlines that same box in the pen
    /// colour (the right and bottom edges are not painted).
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    /// Text with its top left corner at (x, y), on the brush colour unless the brush is clear.
    virtual void textOut(int x, int y, const std::string& text) = 0;
    virtual int textWidth(const std::string& text) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;

    /// Marks a pixel of putPixels that keeps what the canvas holds.
    static constexpr Colour kKeepPixel = -1;
    /// Sets each pixel (x, y) of the canvas, for x < w and y < h, to pixels[y * w + x] unless
    /// that is kKeepPixel: the result of filled rectangles drawn with pen and brush of one
    /// colour, computed elsewhere. Leaves pen and brush as the last colour set. The default
    /// draws runs of one colour as rectangles; a canvas over an image may write them directly.
    virtual void putPixels(const std::vector<Colour>& pixels, int w, int h);
};

/// What rectangle(x1, y1, x2, y2) paints, as boxes of one colour for a canvas that fills
/// boxes: `fill(x, y, w, h, pen)` with the pen colour when `pen`, else the brush colour. The
/// outline is one pixel wide inside the box; a box of at most two pixels across is all outline.
template <class Fill>
void RectangleAsBoxes(int x1, int y1, int x2, int y2, bool solid, bool oneColour, Fill&& fill)
{
    const int left = x1 < x2 ? x1 : x2;
    const int top = y1 < y2 ? y1 : y2;
    const int w = x1 < x2 ? x2 - x1 : x1 - x2;
    const int h = y1 < y2 ? y2 - y1 : y1 - y2;
    if (w == 0 || h == 0)
        return;
    if (solid && oneColour) {
        fill(left, top, w, h, false);
        return;
    }
    if (w <= 2 || h <= 2) {
        fill(left, top, w, h, true);
        return;
    }
    if (solid)
        fill(left + 1, top + 1, w - 2, h - 2, false);
    fill(left, top, w, 1, true);
    fill(left, top + h - 1, w, 1, true);
    fill(left, top + 1, 1, h - 2, true);
    fill(left + w - 1, top + 1, 1, h - 2, true);
}

/// The outline of a plot area: from the plot's top left corner (kPlotLeft, kPlotTop) to
/// (right, bottom), in black, leaving the brush white for the labels that follow.
void DrawPlotOutline(Canvas& canvas, int right, int bottom);
