#include "animation/Animation.h"

#include "animation/Pump.h"
#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/NumberText.h"
#include "core/Round.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "data/RowStream.h"
#include "data/Session.h"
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
    const std::string name = WithoutLastCharacters(BareFileName(path), 5);
    const auto open = name.find('(');
    return VisibleText(open == std::string::npos ? name : name.substr(open + 1));
}

/// The title over a panel: the bare file name without its extension, up to its first "("
/// ("Corg(g per kg).asg" gives "Corg"; a name without "(" gives nothing).
std::string titleText(const std::string& path)
{
    const std::string name = WithoutLastCharacters(BareFileName(path), 4);
    const auto open = name.find('(');
    return VisibleText(open == std::string::npos ? std::string() : name.substr(0, open));
}

void line(Canvas& c, int x1, int y1, int x2, int y2)
{
    c.moveTo(x1, y1);
    c.lineTo(x2, y2);
}

/// Depth scale, grey scale strip, range labels, units text, title and frame of one image.
/// `other`: the run of a file that is not a text file, which states its units and is titled
/// by its variable.
void drawFixedParts(Session& s, Canvas& c, int graph, const ScannedRun* other, bool inUse,
                    double thickness, double HDist, double VDist)
{
    const int W = c.width();
    const int H = c.height();
    c.setPenColour(kBlack);
    c.textOut(0, 0, "DEPTH");
    for (int i = 0; i <= 10; ++i) {
        const double depth = i * 500.0;
        const double cols = depth / thickness;
        if (cols <= s.depthWindowEnd) {
            const int y = Round(cols * VDist) + 20;
            c.setPenColour(kBlack);
            line(c, kPlotLeft - kTimeTick, y, kPlotLeft, y);
            line(c, W - kPlotRight, y, W - kPlotRight + kTimeTick, y);
            c.textOut(0, y - 6, std::to_string(i * 500));
        }
    }

    // White to black under the plot area, in both colour modes.
    const double R = W / 255.0;
    for (int j = 0; j <= 255; ++j) {
        const Colour grey = Grey(255 - j);
        c.setPenColour(grey);
        c.setBrushColour(grey);
        c.rectangle(Round(j * R), H - 30, Round(j * R) + Round(R), H - 15);
    }
    c.setPenColour(kBlack);
    c.setBrushColour(kWhite);
    const double minV = s.run(graph).low;
    const double maxV = s.run(graph).high;
    const double deltV = s.run(graph).widening;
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
    c.setPenColour(kBlack);
    c.setBrushColour(kWhite);
    // A run of another format states its units; a text file's are read from its name.
    const std::string units =
        other ? VisibleText(other->scanned.units) : unitsText(s.run(graph).path);
    c.textOut(W / 2 - c.textWidth(units) / 2, H - 15, units);

    if (graph == 1 || inUse) {
        // A run of another format: its variable and the choice along other dimensions, or
        // the variable alone where both do not fit (the static graph's title says the choice).
        std::string title =
            other ? VisibleText(TitleOf(*other, other->variable)) : titleText(s.run(graph).path);
        c.setBold(true);
        if (other && c.textWidth(title) > W)
            title = VisibleText(other->variable);
        c.textOut(W / 2 - c.textWidth(title) / 2, 0, title);
        c.setBold(false);
    }

    DrawPlotOutline(c, 30 + Round(HDist),
                    Round((static_cast<double>(s.depthWindowEnd) - s.depthWindowStart) * VDist) +
                        20);
}

} // namespace

AnimationSetup PrepareAnimation(Session& s, int graphs, AnimationView& view)
{
    AnimationSetup setup;
    setup.graphs = std::clamp(graphs, 1, kMostGraphs);
    if (!s.grayscale)
        ReadLegendFile(s);

    // Every graph in use needs a file; the last one's first line tells whether the data are
    // read (a file with a header) or only the scales are drawn.
    std::vector<std::unique_ptr<TextFile>> files;
    bool lastHasHeader = false;
    for (int g = 1; g <= setup.graphs; ++g) {
        if (s.run(g).path.empty())
            throw AppError("Graph " + std::to_string(g) +
                           " has no data file: " + std::to_string(setup.graphs) +
                           " graphs are chosen, but fewer files were selected. Select the data "
                           "files again.");
        if ((setup.runs[static_cast<std::size_t>(g)] = OtherFormatRun(s, g))) {
            files.push_back(nullptr); // read through its format
            lastHasHeader = true;
            continue;
        }
        files.push_back(std::make_unique<TextFile>(s.run(g).path));
        lastHasHeader = ReadFirstLine(*files.back()).hasHeader;
    }
    setup.reRead = lastHasHeader;

    double thickness = 50.0;
    std::array<DataHeader, 6> headers{};
    if (setup.reRead) {
        for (int g = 1; g <= setup.graphs; ++g) {
            if (const auto& other = setup.runs[static_cast<std::size_t>(g)])
                headers[static_cast<std::size_t>(g)] = {
                    other->scanned.cols, other->scanned.rows, other->thickness, {}};
            else
                headers[static_cast<std::size_t>(g)] =
                    ReadHeader(*files[static_cast<std::size_t>(g - 1)], false);
            const DataHeader& h = headers[static_cast<std::size_t>(g)];
            if (h.layers < 1 || h.rows < 1)
                throw AppError(fileMessage("Cannot animate", s.run(g).path) + ": it announces " +
                               std::to_string(h.layers) + " columns and " + std::to_string(h.rows) +
                               " rows; a profile needs at least one column and one row.");
        }
        thickness = headers[1].thickness;
        if (thickness == 0.0)
            throw AppError(fileMessage("Invalid input", s.run(1).path) +
                           ", line 3: a column thickness of 0 mm gives no depth scale");
    }
    if (s.depthWindowEnd - static_cast<i64>(s.depthWindowStart) <= 0)
        throw AppError(fileMessage("No data to draw from", s.run(1).path) +
                       ": the depth window holds " + std::to_string(s.depthWindowEnd) +
                       " columns. Load a data file with a header first.");

    if (setup.reRead) {
        // Each file stays open at its first data row; the playback reads on from there.
        for (int g = 1; g <= setup.graphs; ++g) {
            const auto k = static_cast<std::size_t>(g);
            const DataHeader& h = headers[k];
            setup.nc[k] = static_cast<int>(h.layers);
            setup.nr[k] = static_cast<int>(h.rows);
            setup.thickness[k] = h.thickness;
            if (const auto& other = setup.runs[k]) {
                bool changed = false;
                setup.stamps[k] = other->stamp;
                setup.rows[k] = OpenScannedRows(*other, changed);
                if (changed)
                    throw AppError(fileMessage("Cannot animate", s.run(g).path) +
                                   ": the file changed on disk since it was loaded. Load it "
                                   "again.");
                continue;
            }
            setup.stamps[k] = files[k - 1]->stamp();
            setup.rows[k] = std::make_shared<RowStream>(std::move(files[k - 1]), h.layers, h.rows,
                                                        &s.run(k).rowStarts);
        }
    }
    files.clear();

    Canvas& first = view.panel(1);
    setup.HDist = static_cast<double>(first.width() - 45);
    setup.VDist = static_cast<double>(first.height() - 50) /
                  static_cast<double>(static_cast<i64>(s.depthWindowEnd) - s.depthWindowStart);
    for (int g = 1; g <= kMostGraphs; ++g)
        drawFixedParts(s, view.panel(g), g, setup.runs[static_cast<std::size_t>(g)].get(),
                       g <= setup.graphs, thickness, setup.HDist, setup.VDist);
    return setup;
}

namespace {

/// How often a paused playback looks for the key that resumes it, ms.
constexpr int kPausePollMs = 20;

/// Most depth columns placed one by one, by repeated addition as the bands are stacked; past
/// this (a header announcing absurdly many) they are placed by formula.
constexpr long long kStackedColumnLimit = 1LL << 24;

/// Where the bands of a profile lie for the depth window and the panel height at hand: only
/// the bands that cover a pixel, for only their columns' values are needed. Worked out again
/// when the depth window changes.
class BandLayout {
public:
    const std::vector<AnimationView::Band>& bands() const { return bands_; }
    const std::vector<long long>& columns() const { return columns_; }

    void update(const Session& s, long long lastCol, double VDist, int height)
    {
        const Key key{lastCol, s.depthWindowStart, s.depthWindowEnd, VDist, height};
        if (valid_ && key == key_)
            return;
        valid_ = true;
        key_ = key;
        bands_.clear();
        columns_.clear();
        const long long first = std::max<long long>(1, s.depthWindowStart);
        const long long last = std::min<long long>(lastCol, s.depthWindowEnd);
        auto add = [&](long long col, int top, int bottom) {
            if (top < bottom) {
                bands_.push_back({top, bottom, col});
                columns_.push_back(col);
            }
        };
        if (last - first < kStackedColumnLimit) {
            // Bands are stacked by repeated addition, as drawn: the rounding follows it.
            double Y2 = 0;
            for (long long col = first; col <= last; ++col) {
                const double Y1 = col == s.depthWindowStart + 1 ? 20.0 : Y2;
                Y2 = Y1 + VDist;
                add(col, Round(Y1), Round(Y2));
            }
            return;
        }
        // Bands of a fraction of a pixel: for each pixel row on the panel, the column placed
        // there by formula, as the stacking would place it: the column after depthWindowStart from
        // y 20 down, depthWindowStart itself (when it is a column) from y 0.
        const long long base = s.depthWindowStart;
        auto edge = [&](long long col) {
            return Round(20.0 + static_cast<double>(col - base) * VDist);
        };
        if (first == base)
            add(base, 0, Round(VDist));
        for (int y = 0; y < height; ++y) {
            const auto guess = base + static_cast<long long>((y + 0.5 - 20.0) / VDist);
            for (long long col = std::max(guess - 1, base + 1); col <= std::min(guess + 3, last);
                 ++col)
                if (edge(col - 1) <= y && y < edge(col) &&
                    (columns_.empty() || columns_.back() != col))
                    add(col, edge(col - 1), edge(col));
        }
    }

private:
    struct Key {
        long long lastCol;
        int minCols, maxCols;
        double VDist;
        int height;
        bool operator==(const Key&) const = default;
    };
    bool valid_ = false;
    Key key_{};
    std::vector<AnimationView::Band> bands_;
    std::vector<long long> columns_;
};

/// The profile of row `row` on every graph in use: one band per depth column.
void drawRow(Session& s, const AnimationSetup& setup, AnimationView& view, BandLayout& layout,
             AnimationView::Profile& profile, int row, long long lastCol)
{
    layout.update(s, lastCol, setup.VDist, view.panel(1).height());
    const int IX1 = Round(30.0);
    const int IX2 = Round(30.0 + setup.HDist);
    profile.row = row;
    profile.left = IX1;
    profile.right = IX2;
    profile.bands = layout.bands();
    for (int g = 1; g <= setup.graphs; ++g) {
        const auto k = static_cast<std::size_t>(g);
        const std::vector<double>& values = setup.rows[k]->values(row, layout.columns(), kMissing);
        profile.values[k] = values;
        Canvas& c = view.panel(g);
        const double minV = s.run(g).low;
        const double maxV = s.run(g).high;
        for (std::size_t i = 0; i < profile.bands.size(); ++i) {
            const Colour colour = ColourOfValue(s, values[i], minV, maxV);
            c.setPenColour(colour);
            c.setBrushColour(colour);
            c.rectangle(IX1, profile.bands[i].top, IX2, profile.bands[i].bottom);
        }
    }
    view.profileDrawn(profile);
}

int progressAt(const Session& s, int row)
{
    const i64 before = static_cast<i64>(s.totalRows) - s.oldestYear;
    if (row <= before)
        return 0;
    if (row >= static_cast<i64>(s.totalRows) - s.youngestYear)
        return 100;
    return Round(static_cast<double>((row - before) * 100) /
                 static_cast<double>(static_cast<i64>(s.oldestYear) - s.youngestYear));
}

/// One playback: the rows played from the first year on (over and over while looping), with
/// the steps asked for while paused.
class Playback {
public:
    Playback(Session& s, const AnimationSetup& setup, AnimationView& view, Pump& pump)
        : s_(s)
        , setup_(setup)
        , view_(view)
        , pump_(pump)
    {
        for (int g = 1; g <= setup.graphs; ++g) {
            lastRow_ = std::max(lastRow_, setup.nr[static_cast<std::size_t>(g)]);
            lastCol_ = std::max<long long>(lastCol_, setup.nc[static_cast<std::size_t>(g)]);
        }
    }

    void run()
    {
        view_.setProgress(0);
        while (playOnce() && view_.looping() && !view_.stopRequested()) {
            // The last rows stay on screen for a frame before the first year comes again.
            view_.showFrame();
            view_.setProgress(100);
            pump_.processMessages();
            pump_.wait(s_.frameDelay);
            pump_.processMessages();
            if (view_.stopRequested())
                return;
            view_.setProgress(0);
        }
    }

private:
    i64 windowFirst() const { return static_cast<i64>(s_.totalRows) + 1 - s_.oldestYear; }
    i64 windowLast() const { return static_cast<i64>(s_.totalRows) + 1 - s_.youngestYear; }

    void draw(i64 row)
    {
        drawRow(s_, setup_, view_, layout_, profile_, static_cast<int>(row), lastCol_);
    }

    /// Plays the rows once; false when the user stopped it.
    bool playOnce()
    {
        // Settings change only while pending events are let through, at a frame; until then
        // every row in the time window covers the bands of the one before, so the last of them
        // is drawn, and the rows between two frames need no visit of their own.
        int pending = 0;
        i64 endedEarlyAt = 0; // the frame row that ended the rows early
        i64 row = 0;
        while (row < lastRow_) {
            const i64 step = std::max(s_.yearStep, 1);
            const i64 frameRow = (row / step + 1) * step;
            const i64 upTo = std::min<i64>(frameRow, lastRow_);
            const i64 first = windowFirst();
            const i64 last = windowLast();
            if (std::max(row + 1, first) <= std::min(upTo, last))
                pending = static_cast<int>(std::min(upTo, last));
            row = upTo;
            if (row != frameRow)
                break;       // the last rows, after the last frame
            i64 shown = row; // the row whose frame is on screen
            bool drawn = false;
            if (pending > 0) {
                draw(pending);
                drawn = pending == row;
                pending = 0;
            } else if (row < first) {
                // Before the time window the files are read on all the same, a frame's rows
                // at a time, so that reaching a late window takes no long pause.
                for (int g = 1; g <= setup_.graphs; ++g)
                    setup_.rows[static_cast<std::size_t>(g)]->values(row, noColumns_, kMissing);
            }
            // Once every graph shows what all its later rows would show (its last row, or
            // missing values after a read error ended its rows, as a header announcing far
            // more rows than the file holds leaves it), the frames left would all be this one:
            // it is the last. Before the time window, the frames up to it would show nothing
            // new: they are skipped.
            bool settled = true;
            for (int g = 1; g <= setup_.graphs && settled; ++g)
                settled = setup_.rows[static_cast<std::size_t>(g)]->settledAt(row);
            if (settled && (drawn || row > last) && row < lastRow_) {
                endedEarlyAt = row;
                row = lastRow_;
            } else if (settled && row + step < first) {
                row = (first - 1) / step * step;
            }
            pump_.processMessages();
            // A paused playback keeps letting events through, slowly, until resumed or
            // stopped; the steps asked for meanwhile are shown at once, and the playback goes
            // on from the last of them.
            if (view_.paused() && !view_.stopRequested()) {
                view_.showFrame();
                view_.setProgress(progressAt(s_, static_cast<int>(shown)));
            }
            while (view_.paused() && !view_.stopRequested()) {
                const AnimationView::Seek seek = view_.takeSeek();
                if (seek.to != AnimationView::Seek::To::Nowhere) {
                    shown = row = seekTarget(seek, shown);
                    showAt(row);
                    pending = 0;
                    endedEarlyAt = 0;
                    continue;
                }
                pump_.wait(kPausePollMs);
                pump_.processMessages();
            }
            if (view_.stopRequested())
                return false;
            // Steps asked for in the same pass as the key that resumed are taken too: the
            // playback goes on from the last of them, and none is left for a later pause.
            for (AnimationView::Seek seek = view_.takeSeek();
                 seek.to != AnimationView::Seek::To::Nowhere; seek = view_.takeSeek()) {
                shown = row = seekTarget(seek, shown);
                showAt(row);
                pending = 0;
                endedEarlyAt = 0;
            }
            view_.showFrame();
            view_.setProgress(progressAt(s_, static_cast<int>(row)));
            pump_.wait(s_.frameDelay);
            if (view_.stopRequested())
                return false;
        }
        // Rows after the last frame are drawn too; they show at the next repaint. Settings
        // changed at a last frame that ended the rows early act as they would have at the
        // next frame.
        if (pending > 0) {
            draw(pending);
        } else if (endedEarlyAt > 0 && profile_.row > 0) {
            // The rows left would have drawn the same profile, if any of them lies in the
            // window.
            if (std::max<i64>(endedEarlyAt + 1, windowFirst()) <=
                std::min<i64>(lastRow_, windowLast()))
                draw(profile_.row);
        }
        return true;
    }

    /// The row a step goes to from the frame of row `from`: frames lie every yearStep rows,
    /// and at the last row.
    i64 seekTarget(const AnimationView::Seek& seek, i64 from) const
    {
        using To = AnimationView::Seek::To;
        const i64 step = std::max(s_.yearStep, 1);
        const i64 firstFrame = std::min<i64>(step, lastRow_);
        switch (seek.to) {
        case To::PreviousFrame:
            return from <= firstFrame ? from : std::max((from - 1) / step * step, firstFrame);
        case To::NextFrame:
            return std::min<i64>((from / step + 1) * step, lastRow_);
        case To::FirstFrame:
            return firstFrame;
        case To::LastRow:
            return lastRow_;
        case To::Fraction: {
            // The progress bar spans the time window, its first row to its last.
            const double span =
                static_cast<double>(static_cast<i64>(s_.oldestYear) - s_.youngestYear);
            const i64 row = windowFirst() + Round(std::clamp(seek.fraction, 0.0, 1.0) * span);
            return std::clamp<i64>(row, 1, std::max(lastRow_, 1));
        }
        case To::Nowhere:
            break;
        }
        return from;
    }

    /// The panels as playing up to row `row` leaves them: the profile of the last row in the
    /// time window up to it, or none before the window.
    void showAt(i64 row)
    {
        const i64 last = std::min(row, windowLast());
        if (last >= std::max<i64>(windowFirst(), 1))
            draw(last);
        else
            clearProfile();
        view_.showFrame();
        view_.setProgress(progressAt(s_, static_cast<int>(row)));
    }

    /// The plot areas as the set-up left them: white inside the frame.
    void clearProfile()
    {
        layout_.update(s_, lastCol_, setup_.VDist, view_.panel(1).height());
        const int IX1 = Round(30.0);
        const int IX2 = Round(30.0 + setup_.HDist);
        for (int g = 1; g <= setup_.graphs; ++g) {
            Canvas& c = view_.panel(g);
            c.setPenColour(kWhite);
            c.setBrushColour(kWhite);
            for (const AnimationView::Band& band : layout_.bands())
                c.rectangle(IX1, band.top, IX2, band.bottom);
            DrawPlotOutline(c, 30 + Round(setup_.HDist),
                            Round((static_cast<double>(s_.depthWindowEnd) - s_.depthWindowStart) *
                                  setup_.VDist) +
                                20);
        }
        profile_ = AnimationView::Profile{};
        view_.profileDrawn(profile_);
    }

    Session& s_;
    const AnimationSetup& setup_;
    AnimationView& view_;
    Pump& pump_;
    int lastRow_ = 0;
    long long lastCol_ = 0;
    BandLayout layout_;
    AnimationView::Profile profile_;
    const std::vector<long long> noColumns_;
};

} // namespace

void PlayAnimation(Session& s, const AnimationSetup& setup, AnimationView& view, Pump& pump)
{
    Playback(s, setup, view, pump).run();
}
