#pragma once

#include "graphs/Canvas.h"

#include <algorithm>
#include <string>
#include <vector>

/// A canvas in memory that keeps its pixels and records every text and line drawn. Rectangles
/// cover x1..x2-1 by y1..y2-1, lines both end points, as on the screen. Text is 6 px a character
/// and paints nothing: tests check where it goes.
class RecordingCanvas final : public Canvas {
public:
    struct Text {
        int x, y;
        std::string text;
    };
    struct Line {
        int x1, y1, x2, y2;
        Colour colour;
    };

    RecordingCanvas(int w, int h, Colour background = kWhite)
        : w_(w)
        , h_(h)
        , pixels_(static_cast<std::size_t>(w * h), background)
    {
    }

    void setPenColour(Colour c) override { pen_ = c; }
    void setBrushColour(Colour c) override { brush_ = c; }
    void setBrushStyle(BrushStyle s) override { style_ = s; }
    void setBold(bool b) override { bold = b; }
    void moveTo(int x, int y) override
    {
        px_ = x;
        py_ = y;
    }
    void lineTo(int x, int y) override
    {
        lines.push_back({px_, py_, x, y, pen_});
        if (px_ == x)
            for (int yy = std::max(std::min(py_, y), 0); yy <= std::min(std::max(py_, y), h_ - 1);
                 ++yy)
                set(x, yy, pen_);
        else if (py_ == y)
            for (int xx = std::max(std::min(px_, x), 0); xx <= std::min(std::max(px_, x), w_ - 1);
                 ++xx)
                set(xx, y, pen_);
        px_ = x;
        py_ = y;
    }
    void rectangle(int x1, int y1, int x2, int y2) override
    {
        ++rectangles;
        const int left = std::min(x1, x2), right = std::max(x1, x2); // right, bottom: outside
        const int top = std::min(y1, y2), bottom = std::max(y1, y2);
        // Only the part on the canvas is visited: a rectangle may reach far beyond it.
        for (int y = std::max(top, 0); y < std::min(bottom, h_); ++y) {
            Colour* row =
                pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w_);
            const bool edgeRow = y == top || y == bottom - 1;
            for (int x = std::max(left, 0); x < std::min(right, w_); ++x) {
                if (edgeRow || x == left || x == right - 1)
                    row[x] = pen_;
                else if (style_ == BrushStyle::Solid)
                    row[x] = brush_;
            }
        }
    }
    void textOut(int x, int y, const std::string& text) override
    {
        texts.push_back({x, y, text});
        px_ = x + textWidth(text);
        py_ = y;
    }
    int textWidth(const std::string& text) override
    {
        return charWidth * static_cast<int>(text.size());
    }
    int charWidth = 6; ///< px per character of a text
    void putPixels(const std::vector<Colour>& pixels, int w, int h) override
    {
        for (int y = 0; y < std::min(h, h_); ++y)
            for (int x = 0; x < std::min(w, w_); ++x) {
                const Colour c = pixels[static_cast<std::size_t>(y * w + x)];
                if (c != kKeepPixel)
                    set(x, y, c);
            }
    }
    int width() const override { return w_; }
    int height() const override { return h_; }

    /// Back to the start: every pixel `background`, nothing recorded, pen, brush and position
    /// as a new canvas has them.
    void clear(Colour background = kWhite)
    {
        std::fill(pixels_.begin(), pixels_.end(), background);
        pen_ = kBlack;
        brush_ = kWhite;
        style_ = BrushStyle::Solid;
        px_ = py_ = 0;
        texts.clear();
        lines.clear();
        rectangles = 0;
        bold = false;
    }

    Colour pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * w_ + x)]; }
    Colour pen() const { return pen_; }
    Colour brush() const { return brush_; }
    /// The texts written at (x, y).
    std::vector<std::string> textsAt(int x, int y) const
    {
        std::vector<std::string> found;
        for (const Text& t : texts)
            if (t.x == x && t.y == y)
                found.push_back(t.text);
        return found;
    }
    /// The first text whose string is `text`, or null.
    const Text* find(const std::string& text) const
    {
        for (const Text& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }

    std::vector<Text> texts;
    std::vector<Line> lines;
    int rectangles = 0;
    bool bold = false;

private:
    void set(int x, int y, Colour c)
    {
        if (x >= 0 && y >= 0 && x < w_ && y < h_)
            pixels_[static_cast<std::size_t>(y * w_ + x)] = c;
    }

    int w_, h_;
    std::vector<Colour> pixels_;
    Colour pen_ = kBlack, brush_ = kWhite;
    BrushStyle style_ = BrushStyle::Solid;
    int px_ = 0, py_ = 0;
};
