/*
 * Draws through the Canvas interface alone, turning a pixel array into filled rectangles and
 * framing the plot area with lines.
 */
#include "graphs/Canvas.h"

void Canvas::putPixels(const std::vector<Colour>& pixels, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        const Colour* row =
            pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        int x = 0;
        while (x < w) {
            const Colour c = row[x];
            int end = x + 1;
            while (end < w && row[end] == c)
                ++end;
            // The colours A A B become rectangle(0, y, 2, y + 1), then rectangle(2, y, 3, y + 1),
            // as end is exclusive.
            if (c != kKeepPixel) {
                setPenColour(c);
                setBrushColour(c);
                rectangle(x, y, end, y + 1);
            }
            x = end;
        }
    }
}

void DrawPlotOutline(Canvas& c, int right, int bottom)
{
    c.setPenColour(kBlack);
    c.setBrushColour(kWhite);
    c.moveTo(kPlotLeft, kPlotTop);
    c.lineTo(right, kPlotTop);
    c.lineTo(right, bottom);
    c.lineTo(kPlotLeft, bottom);
    c.lineTo(kPlotLeft, kPlotTop);
}
