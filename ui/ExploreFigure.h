#pragma once

#include "core/ClassLegend.h"
#include "explore/ColourScale.h"
#include "explore/ExploreView.h"
#include "explore/FigureOptions.h"

#include <functional>
#include <string>

class QCPColorScale;
class QCPTextElement;
class QCustomPlot;
class QSize;
class CellColourMap;

/// What a figure of a view shows: the cells read, how their values become colours, and its
/// texts.
struct FigureContent {
    ViewPlan plan;
    ViewValues values;
    bool difference = false; ///< the cells show first - second
    ColourScale scale;
    ClassLegend legend;         ///< the class legend, for the legend map
    ViewWindow window;          ///< the axes' ranges
    bool youngestLeft = false;  ///< the years run from the youngest at the left
    std::string title;          ///< empty: none, and no room kept for it
    std::string barLabel;       ///< the units, under the colour bar
    bool calendarYears = false; ///< the years BP are labelled as calendar years

    /// The value a cell shows (NaN: missing).
    double shown(int x, int y) const;
    /// Whether a cell of the view shows a missing value.
    bool missingInView() const;
};

/// The figure of a view of a run, laid out on a QCustomPlot: the cells (one image, each cell
/// the colour of its value), years BP along x (the oldest left unless flipped), depth in mm
/// down y from 0, a colour bar with the units, and a title. The explore window shows it and
/// saves it; vosterim-render writes it without a screen: one layout for both.
class ExploreFigure {
public:
    /// Lays out `plot`, which stays the caller's.
    explicit ExploreFigure(QCustomPlot* plot);

    /// Shows `content`, kept until the next call.
    void show(const FigureContent& content);
    /// Only the axes' ranges (the cells stay until new ones are shown).
    void setWindow(const ViewWindow& window, bool youngestLeft);
    const FigureContent& content() const { return content_; }
    QCustomPlot* plot() const { return plot_; }
    QCPTextElement* title() const { return title_; }
    QCPColorScale* bar() const { return bar_; }

    /// Lays the figure out for a picture of `width` x `height` px at `dpi` without drawing it
    /// (no buffer of the picture's size is made) and returns the size of its cells' area in
    /// pixels of that picture: the cells a figure of that size reads.
    QSize cellsAreaAt(int width, int height, int dpi) const;

    /// Writes the figure as it stands to `path`: a PNG of `width` x `height` px at `dpi` (texts
    /// as large as on a screen of 96 dpi printed at that resolution), or a PDF or SVG of that
    /// size at `dpi`, everything but the cells as vectors, the cells one lossless image of at
    /// most a pixel per cell. Written whole or not at all; throws AppError naming the file.
    /// `stopped` (may be empty) is looked at while the figure is drawn and written: once it
    /// holds, nothing is written and write returns false.
    bool write(const std::string& path, FigureOptions::Format format, int width, int height,
               int dpi, const std::function<bool()>& stopped = {}) const;

private:
    /// Tick counts, their decimals and the title's size for a figure `width` x `height` px.
    void fitTexts(int width, int height) const;

    QCustomPlot* plot_;
    CellColourMap* cells_;
    QCPColorScale* bar_;
    QCPTextElement* title_;
    FigureContent content_;
};
