#include "graphs/ColourKey.h"

#include "core/AppError.h"
#include "core/NumberText.h"
#include "data/Paths.h"
#include "data/Session.h"
#include "graphs/Canvas.h"

#include <algorithm>

namespace {

constexpr int kLine = 15; ///< height of a line of the key, px
constexpr int kBox = 11;  ///< side of a colour box, px
constexpr int kRamp = 48; ///< width of a grey ramp, px
constexpr int kGap = 10;  ///< between two items, px

std::string number(double v)
{
    return GeneralText(v, 6);
}

/// `text` cut (at a character's start) until it fits in `width` pixels, "..." marking the cut.
std::string fitted(Canvas& c, const std::string& text, int width)
{
    if (c.textWidth(text) <= width)
        return text;
    std::string cut = text;
    while (!cut.empty()) {
        do
            cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) >> 6) == 2);
        if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0)
            cut.pop_back();
        if (c.textWidth(cut + "...") <= width)
            return cut + "...";
    }
    return {};
}

void box(Canvas& c, int x, int y, Colour colour)
{
    c.setBrushStyle(Canvas::BrushStyle::Solid);
    c.setPenColour(kBlack);
    c.setBrushColour(colour);
    c.rectangle(x, y + 2, x + kBox, y + 2 + kBox);
}

void ramp(Canvas& c, int x, int y)
{
    for (int i = 0; i < kRamp; ++i) {
        const Colour grey = Grey(255 - i * 255 / (kRamp - 1));
        c.setPenColour(grey);
        c.setBrushColour(grey);
        c.rectangle(x + i, y + 2, x + i + 1, y + 2 + kBox);
    }
    c.setPenColour(kBlack);
    c.setBrushStyle(Canvas::BrushStyle::Clear);
    c.rectangle(x - 1, y + 1, x + kRamp + 1, y + 3 + kBox);
    c.setBrushStyle(Canvas::BrushStyle::Solid);
}

void text(Canvas& c, int x, int y, const std::string& t)
{
    c.setBrushStyle(Canvas::BrushStyle::Solid);
    c.setPenColour(kBlack);
    c.setBrushColour(kWhite);
    c.textOut(x, y, t);
}

} // namespace

ColourKey MakeColourKey(const Session& s, const std::vector<int>& graphs)
{
    ColourKey key;
    if (!s.grayscale) {
        for (int k = 1; k <= std::min(s.legend.count, kMostLegendClasses); ++k) {
            const LegendClass& rec = s.legend.at(k);
            std::string name = TrimmedText(rec.text);
            if (name.empty())
                name = "class " + std::to_string(k);
            key.classes.push_back({ColourOf(rec.colour), name,
                                   "class " + std::to_string(k) + ": " + number(rec.low) + " to " +
                                       number(rec.high)});
        }
        return key;
    }
    for (const int g : graphs) {
        std::string label = VisibleText(BareFileName(s.run(g).path));
        if (label.empty())
            label = "graph " + std::to_string(g);
        key.ramps.push_back({label, s.run(g).low, s.run(g).high});
    }
    return key;
}

std::vector<KeyArea> DrawColourKey(Canvas& c, const ColourKey& key)
{
    const int W = c.width();
    const int H = c.height();
    c.setBrushStyle(Canvas::BrushStyle::Solid);
    c.setPenColour(kWhite);
    c.setBrushColour(kWhite);
    c.rectangle(0, 0, W, H);

    // The items, each a box or a ramp with its texts, flowing over up to two lines.
    struct Item {
        Colour colour;
        bool isRamp;
        std::string before, after, tip;
        bool boxed = true; ///< a colour box before the text (not for a plain text)
    };
    std::vector<Item> items;
    for (const auto& sw : key.classes)
        items.push_back({sw.colour, false, {}, sw.text, sw.text + " (" + sw.tip + ")"});
    for (const auto& r : key.ramps) {
        // A data set without a value (all missing, or rows that ended at once) has no range:
        // its bounds are the scan's start values, which would read as "1e+27 ... -1e+27".
        if (!(r.low <= r.high)) {
            items.push_back({0,
                             false,
                             {},
                             r.label + ": no values",
                             r.label + ": no values (every cell is missing)",
                             false});
            continue;
        }
        items.push_back({0, true, r.label + ": " + number(r.low), number(r.high),
                         r.label + ": white at " + number(r.low) + ", black at " + number(r.high)});
    }
    items.push_back({key.missing.colour, false, {}, key.missing.text, key.missing.tip});

    const int lines = std::max(1, H / kLine); // two in the window, more where room is given
    // Each item as wide as it needs, flowing over the lines; when they do not all fit so, each
    // gets an equal share and its texts are cut to it.
    auto natural = [&](const Item& it) {
        return it.isRamp ? c.textWidth(it.before) + 3 + kRamp + 3 + c.textWidth(it.after) + kGap
                         : (it.boxed ? kBox + 4 : 0) + c.textWidth(it.after) + kGap;
    };
    std::vector<std::pair<int, int>> place; // x and line of each item
    int x = 0, line = 0;
    for (const Item& it : items) {
        const int w = natural(it);
        if (x > 0 && x + w - kGap > W) {
            x = 0;
            ++line;
        }
        place.emplace_back(x, line);
        x += w;
    }
    const bool flows = line < lines && x - kGap <= W;
    const int perLine =
        static_cast<int>((items.size() + static_cast<std::size_t>(lines) - 1) / lines);
    const int share = std::max(1, W / std::max(perLine, 1));
    std::vector<KeyArea> areas;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const int left = flows ? place[i].first
                               : static_cast<int>(i % static_cast<std::size_t>(perLine)) * share;
        const int y =
            (flows ? place[i].second : static_cast<int>(i / static_cast<std::size_t>(perLine))) *
            kLine;
        const int cell = flows ? natural(it) : share;
        int at = left;
        const int room = cell - kGap;
        if (it.isRamp) {
            const std::string before =
                fitted(c, it.before, std::max(0, room - kRamp - 6 - c.textWidth(it.after)));
            text(c, at, y, before);
            at += c.textWidth(before) + 3;
            ramp(c, at, y);
            at += kRamp + 3;
            text(c, at, y, it.after);
        } else {
            if (it.boxed) {
                box(c, at, y, it.colour);
                at += kBox + 4;
            }
            text(c, at, y, fitted(c, it.after, std::max(0, left + room - at)));
        }
        areas.push_back({left, y, std::min(left + cell, W), y + kLine, it.tip});
    }
    return areas;
}
