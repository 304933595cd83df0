#pragma once

#include "explore/Compare.h"
#include "explore/FigureOptions.h"
#include "ui/ExploreFigure.h"

#include <atomic>
#include <functional>
#include <QPointF>
#include <QSize>
#include <string>
#include <vector>

class CellColourMap;
class QCPAxisRect;
class QCPColorScale;
class QCPItemText;
class QCPLayoutGrid;
class QCPMarginGroup;
class QCPTextElement;
class QCustomPlot;

/// What a figure of runs compared shows.
struct CompareContent {
    /// Per run: its cells and their scale, the axes' window, its name (the panel's title) and
    /// the label of its own colour bar.
    std::vector<FigureContent> panels;
    std::vector<bool> ownBar; ///< the panel has a colour bar of its own
    int columns = 1;          ///< of the grid of panels
    bool letters = false;     ///< a, b, c... at the top left of the panels
    std::string title;        ///< the figure's; empty: none
    std::string sharedLabel;  ///< the label of the bar the other panels share
};

/// Runs compared, and how: what a compare window and vosterim-render --panels show.
struct Comparison {
    std::vector<const ScannedRun*> runs;
    int reference = -1; ///< the run the others are shown as differences from; -1: none
    CompareColours colours;
    bool mean = false;          ///< a pixel shows the mean of its years, not the last one
    bool calendarYears = false; ///< the years BP are labelled as calendar years
    std::string label;          ///< the colour bars' label; empty: the units
    std::string notice; ///< set by ReadComparison: why the runs do not share a scale, or empty
    bool fileChanged = false; ///< set by ReadComparison: a file changed since its scan
    bool isDifference(std::size_t k) const
    {
        return reference >= 0 && static_cast<std::size_t>(reference) != k;
    }
    const ScannedRun* referenceRun() const
    {
        return reference >= 0 ? runs[static_cast<std::size_t>(reference)] : nullptr;
    }
};

/// The content of a figure of `comparison` in `window` before any cell is read: a panel per
/// run with its name, and which panels have a bar of their own (that decides the layout, and
/// the layout the cells each panel reads).
CompareContent LayoutOfComparison(const Comparison& comparison, const ViewWindow& window);

/// Reads the cells of every panel of `content`, for as many pixels as `areas[k]` holds (the
/// sizes of their cells areas), and colours them as `comparison` asks. An error text naming
/// the file, or empty; `cancel` and `progress` as for ReadView.
std::string ReadComparison(Comparison& comparison, CompareContent& content,
                           const std::vector<QSize>& areas, const std::atomic<bool>& cancel,
                           const std::function<void(double)>& progress = {});

/// The figure of runs compared, laid out on a QCustomPlot: a grid of panels of equal size,
/// each the cells of one run under its name, on axes that all show the same years and depths
/// (tick labels on the outer panels only); one colour bar right of them all for the panels
/// that share a scale, a bar beside each panel that has its own. The compare window shows it
/// and saves it; vosterim-render writes it without a screen.
class CompareFigure {
public:
    /// Lays out `plot`, which stays the caller's.
    explicit CompareFigure(QCustomPlot* plot);
    ~CompareFigure();
    CompareFigure(const CompareFigure&) = delete;
    CompareFigure& operator=(const CompareFigure&) = delete;

    /// Shows `content`, kept until the next call.
    void show(const CompareContent& content);
    /// Whether showing `content` would lay the figure out anew (other panels, grid, bars,
    /// letters or title), so that its cells areas may change size.
    bool laysOutAnew(const CompareContent& content) const;
    /// Only the axes' ranges of every panel (the cells stay until new ones are shown).
    void setWindow(const ViewWindow& window, bool youngestLeft);
    const CompareContent& content() const { return content_; }
    QCustomPlot* plot() const { return plot_; }

    int panelCount() const { return static_cast<int>(panels_.size()); }
    /// The area of panel `k`'s cells, with its axes.
    QCPAxisRect* cellsArea(int k) const;
    /// The colour bar of panel `k`: its own, or the one it shares.
    QCPColorScale* bar(int k) const;
    /// The bar the panels of one scale share; null when none does.
    QCPColorScale* sharedBar() const { return sharedBar_; }
    QCPTextElement* panelTitle(int k) const;
    /// The letter of panel `k`, null without letters.
    QCPItemText* letter(int k) const;
    QCPTextElement* title() const { return title_; }
    /// The panel whose cells area holds `at` (px of the plot), or -1.
    int panelAt(const QPointF& at) const;

    /// Lays the figure out for a picture of `width` x `height` px at `dpi` without drawing it
    /// and returns the size of each panel's cells area in pixels of that picture.
    std::vector<QSize> cellsAreasAt(int width, int height, int dpi) const;

    /// Writes the figure as it stands to `path`, as ExploreFigure::write does.
    bool write(const std::string& path, FigureOptions::Format format, int width, int height,
               int dpi, const std::function<bool()>& stopped = {}) const;

private:
    struct Panel {
        QCPLayoutGrid* cell = nullptr; ///< the panel's place in the grid: its title over its cells
        QCPTextElement* name = nullptr;
        QCPAxisRect* area = nullptr;
        CellColourMap* cells = nullptr;
        QCPColorScale* ownBar = nullptr;
        QCPItemText* letter = nullptr;
        PanelPlace place;
    };
    /// Makes the layout again when the panels, their grid or their bars change.
    void build();
    /// What the layout was made for.
    std::string structureOf(const CompareContent& content) const;
    /// Ticks, texts and the grid's proportions for a figure `width` x `height` px: the cells
    /// areas of all panels of equal size, the shared bar as high as the panels.
    void fitTexts(int width, int height) const;
    void layOut(int width, int height) const;

    QCustomPlot* plot_;
    QCPTextElement* title_ = nullptr;
    QCPLayoutGrid* grid_ = nullptr;
    QCPColorScale* sharedBar_ = nullptr;
    std::vector<Panel> panels_;
    std::vector<QCPMarginGroup*> groups_;
    std::string built_;
    CompareContent content_;
};
