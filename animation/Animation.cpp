#include "animation/Animation.h"

#include "animation/Pump.h"
#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/NumberText.h"
#include "core/Round.h"
#include "core/SharedState.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "data/TextFile.h"
#include "graphs/Canvas.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using i64 = std::int64_t;

/// Fixed-point text with two decimals, at least five characters wide.
std::string fixed52(double value)
{
    return FixedText(value, 5, 2);
}

/// The units text under a panel: the bare file name without its last five characters, from
/// after its first "(" ("Corg(g per kg).asg" gives "g per kg", "profile.asg" gives "profil").
std::string unitsText(const std::string& path)
{
    std::string name = BareFileName(path);
    name.erase(name.size() - std::min<std::size_t>(5, name.size()));
    const auto open = name.find('(');
    return open == std::string::npos ? name : name.substr(open + 1);
}

/// The title over a panel: the bare file name without its extension, up to its first "("
/// ("Corg(g per kg).asg" gives "Corg"; a name without "(" gives nothing).
std::string titleText(const std::string& path)
{
    std::string name = BareFileName(path);
    name.erase(name.size() - std::min<std::size_t>(4, name.size()));
    const auto open = name.find('(');
    return open == std::string::npos ? std::string() : name.substr(0, open);
}

void line(Canvas& c, int x1, int y1, int x2, int y2)
{
    c.moveTo(x1, y1);
    c.lineTo(x2, y2);
}

struct Header {
    int nc = 0, nr = 0;
    double thickness = 0;
};

/// Reads the three header lines of a data file.
Header readHeader(TextFile& file)
{
    Header h;
    h.nc = file.readInteger();
    file.skipLine();
    h.nr = file.readInteger();
    file.skipLine();
    h.thickness = file.readNumber();
    file.skipLine();
    return h;
}

/// Reads `h.nr` rows of `h.nc` numbers into `grid`; a read error ends the rows silently.
void readRows(TextFile& file, const Header& h, TDD& grid)
{
    grid.reserve(h.nr, h.nc);
    try {
        for (int row = 1; row <= h.nr; ++row) {
            double* cells = grid.rowForWriting(row, h.nc);
            for (int col = 0; col < h.nc; ++col)
                cells[col] = file.readNumber();
            file.skipLine();
        }
    } catch (const AppError&) {
        // The cells read so far keep their values; the rest stay missing.
    }
}

/// Depth scale, grey scale strip, range labels, units text, title and frame of one image.
void drawFixedParts(SharedState& s, Canvas& c, int graph, bool inUse, double thickness,
                    double HDist, double VDist)
{
    const int W = c.width();
    const int H = c.height();
    c.setPenColor(clBlack);
    c.textOut(0, 0, "DEPTH");
    for (int i = 0; i <= 10; ++i) {
        const double depth = i * 500.0;
        const double cols = depth / thickness;
        if (cols <= s.MaxNoCols) {
            const int y = Round(cols * VDist) + 20;
            c.setPenColor(clBlack);
            line(c, XOFFSETL - XTIC, y, XOFFSETL, y);
            line(c, W - XOFFSETR, y, W - XOFFSETR + XTIC, y);
            c.textOut(0, y - 6, std::to_string(i * 500));
        }
    }

    // White to black under the plot area, in both colour modes.
    const double R = W / 255.0;
    for (int j = 0; j <= 255; ++j) {
        const TColor grey = (255 - j) * 65793;
        c.setPenColor(grey);
        c.setBrushColor(grey);
        c.rectangle(Round(j * R), H - 30, Round(j * R) + Round(R), H - 15);
    }
    c.setPenColor(clBlack);
    c.setBrushColor(clWhite);
    const double minV = s.MinValueOf(graph);
    const double maxV = s.MaxValueOf(graph);
    const double deltV = s.DeltValueOf(graph);
    const std::string low = fixed52(minV);
    std::string high = fixed52(maxV);
    // A range widened around a constant 0 or 1 is labelled by that constant.
    if (maxV == deltV)
        high = "0";
    if (1.0 + deltV == maxV)
        high = "1";
    c.textOut(0, H - 15, low);
    c.textOut(W - c.textWidth(high), H - 15, high);

    c.setBrushStyle(Canvas::BrushStyle::Solid);
    c.setPenColor(clBlack);
    c.setBrushColor(clWhite);
    const std::string units = unitsText(s.TDDN(graph));
    c.textOut(W / 2 - c.textWidth(units) / 2, H - 15, units);

    if (graph == 1 || inUse) {
        const std::string title = titleText(s.TDDN(graph));
        c.setBold(true);
        c.textOut(W / 2 - c.textWidth(title) / 2, 0, title);
        c.setBold(false);
    }

    DrawPlotOutline(c, 30 + Round(HDist),
                    Round((static_cast<double>(s.MaxNoCols) - s.MinNoCols) * VDist) + 20);
}

} // namespace

AnimationSetup PrepareAnimation(SharedState& s, int graphs, AnimationView& view)
{
    AnimationSetup setup;
    setup.graphs = std::clamp(graphs, 1, MAXGRAPHS);
    if (!s.ContLeg)
        ReadLegendFile(s);

    // Every graph in use needs a file; the last one's first line tells whether the data are
    // read (a file with a header) or only the scales are drawn.
    std::vector<std::unique_ptr<TextFile>> files;
    bool lastHasHeader = false;
    for (int g = 1; g <= setup.graphs; ++g) {
        if (s.TDDN(g).empty())
            throw AppError("Graph " + std::to_string(g) +
                           " has no data file: " + std::to_string(setup.graphs) +
                           " graphs are chosen, but fewer files were selected. Select the data "
                           "files again.");
        files.push_back(std::make_unique<TextFile>(s.TDDN(g)));
        lastHasHeader = ReadFirstLine(*files.back()).hasHeader;
    }
    setup.reRead = lastHasHeader;

    double thickness = 50.0;
    std::array<Header, 6> headers{};
    if (setup.reRead) {
        for (int g = 1; g <= setup.graphs; ++g) {
            TextFile& file = *files[static_cast<std::size_t>(g - 1)];
            file.rewind();
            headers[static_cast<std::size_t>(g)] = readHeader(file);
            const Header& h = headers[static_cast<std::size_t>(g)];
            if (h.nc < 1 || h.nc > MAXCOLS || h.nr < 1 || h.nr > MAXROWS)
                throw AppError(fileMessage("Cannot animate", file.path()) + ": it announces " +
                               std::to_string(h.nc) + " columns and " + std::to_string(h.nr) +
                               " rows; the animation holds 1 to " + std::to_string(MAXCOLS) +
                               " columns and 1 to " + std::to_string(MAXROWS) + " rows.");
        }
        thickness = headers[1].thickness;
        if (thickness == 0.0)
            throw AppError(fileMessage("Invalid input", s.TDDN1) +
                           ", line 3: a column thickness of 0 mm gives no depth scale");
    }
    if (s.MaxNoCols - static_cast<i64>(s.MinNoCols) <= 0)
        throw AppError(fileMessage("No data to draw from", s.TDDN1) + ": the depth window holds " +
                       std::to_string(s.MaxNoCols) +
                       " columns. Load a data file with a header first.");

    // Every data set starts missing: a cell no file reaches is drawn as missing.
    for (int g = 1; g <= MAXGRAPHS; ++g)
        s.TDDOf(g).reset(MISSING);
    if (setup.reRead) {
        for (int g = 1; g <= setup.graphs; ++g) {
            const Header& h = headers[static_cast<std::size_t>(g)];
            readRows(*files[static_cast<std::size_t>(g - 1)], h, s.TDDOf(g));
            setup.nc[static_cast<std::size_t>(g)] = h.nc;
            setup.nr[static_cast<std::size_t>(g)] = h.nr;
            setup.thickness[static_cast<std::size_t>(g)] = h.thickness;
        }
    }
    files.clear();

    Canvas& first = view.panel(1);
    setup.HDist = static_cast<double>(first.width() - 45);
    setup.VDist = static_cast<double>(first.height() - 50) /
                  static_cast<double>(static_cast<i64>(s.MaxNoCols) - s.MinNoCols);
    for (int g = 1; g <= MAXGRAPHS; ++g)
        drawFixedParts(s, view.panel(g), g, g <= setup.graphs, thickness, setup.HDist, setup.VDist);
    return setup;
}

namespace {

/// How often a paused playback looks for the key that resumes it, ms.
constexpr int kPausePollMs = 20;

/// The profile of row `row` on every graph in use: one band per depth column.
void drawRow(SharedState& s, const AnimationSetup& setup, AnimationView& view, int row, int lastCol)
{
    std::vector<AnimationView::Band> bands;
    double Y2 = 0;
    for (int col = 1; col <= lastCol; ++col) {
        if (col < s.MinNoCols || col > s.MaxNoCols)
            continue;
        // Bands are stacked by repeated addition, as drawn: the rounding follows it.
        const double Y1 = col == s.MinNoCols + 1 ? 20.0 : Y2;
        Y2 = Y1 + setup.VDist;
        const int IX1 = Round(30.0);
        const int IX2 = Round(30.0 + setup.HDist);
        const int IY1 = Round(Y1);
        const int IY2 = Round(Y2);
        for (int g = 1; g <= setup.graphs; ++g) {
            const int nr = setup.nr[static_cast<std::size_t>(g)];
            const double v = s.TDDOf(g).at(col, std::min(row, nr));
            const TColor colour = ColorOfValue(s, v, s.MinValueOf(g), s.MaxValueOf(g));
            Canvas& c = view.panel(g);
            c.setPenColor(colour);
            c.setBrushColor(colour);
            c.rectangle(IX1, IY1, IX2, IY2);
        }
        bands.push_back({IY1, IY2, col});
    }
    view.profileDrawn(row, Round(30.0), Round(30.0 + setup.HDist), bands);
}

bool inTimeWindow(const SharedState& s, int row)
{
    return static_cast<i64>(s.TotalRows) + 1 - s.MaxNoRows <= row &&
           row <= static_cast<i64>(s.TotalRows) + 1 - s.MinNoRows;
}

int progressAt(const SharedState& s, int row)
{
    const i64 before = static_cast<i64>(s.TotalRows) - s.MaxNoRows;
    if (row <= before)
        return 0;
    if (row >= static_cast<i64>(s.TotalRows) - s.MinNoRows)
        return 100;
    return Round(static_cast<double>((row - before) * 100) /
                 static_cast<double>(static_cast<i64>(s.MaxNoRows) - s.MinNoRows));
}

} // namespace

void PlayAnimation(SharedState& s, const AnimationSetup& setup, AnimationView& view, Pump& pump)
{
    view.setProgress(0);
    int lastRow = 0;
    int lastCol = 0;
    for (int g = 1; g <= setup.graphs; ++g) {
        lastRow = std::max(lastRow, setup.nr[static_cast<std::size_t>(g)]);
        lastCol = std::max(lastCol, setup.nc[static_cast<std::size_t>(g)]);
    }
    // Settings change only while pending events are let through, at a frame; until then every
    // row in the time window covers the bands of the one before, so the last of them is drawn.
    int pending = 0;
    for (int row = 1; row <= lastRow; ++row) {
        if (inTimeWindow(s, row))
            pending = row;
        if (row % std::max(s.YearStep, 1) != 0)
            continue;
        if (pending > 0) {
            drawRow(s, setup, view, pending, lastCol);
            pending = 0;
        }
        pump.processMessages();
        // A paused playback keeps letting events through, slowly, until resumed or stopped.
        while (view.paused() && !view.stopRequested()) {
            pump.wait(kPausePollMs);
            pump.processMessages();
        }
        if (view.stopRequested())
            return;
        view.showFrame();
        view.setProgress(progressAt(s, row));
        pump.wait(s.DelayStep);
        if (view.stopRequested())
            return;
    }
    // Rows after the last frame are drawn too; they show at the next repaint.
    if (pending > 0)
        drawRow(s, setup, view, pending, lastCol);
}
