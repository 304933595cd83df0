/*
 * Draws several runs as a grid of cell panels over one window of years and depths, with a colour
 * bar shared by the panels on a common scale and separate bars for the others.
 * LayoutOfComparison() makes content without values, enough to build the figure and to ask
 * cellsAreasAt() for the panels' sizes in pixels; ReadComparison() then reads the values at those
 * sizes and adds scales and labels. show() puts content on the plot and makes new elements only
 * when the structure differs. Sizes are settled by fitTexts(), which runs before each replot and
 * is handed to the writer of figure files.
 */
#include "ui/CompareFigure.h"

#include "colour/Legend.h"
#include "core/Threads.h"
#include "ui/FigureParts.h"

#include <qcustomplot.h>

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

/// Points of the figure's title, a panel's name and its letter.
constexpr int kTitlePoints = 11, kNamePoints = 9, kLetterPoints = 11;
/// Pixels (at 96 dpi) between the panels of the grid.
constexpr int kSpacing = 6;

/// Lays out `layout` (the plot's own) in `width` x `height` px without drawing anything.
void layOutGrid(QCPLayoutGrid* layout, int width, int height)
{
    // The phases keep the order of a QCustomPlot replot: margins need the prepared elements, and
    // the layout needs the margins. Afterwards the elements' rect() and outerRect() can be read.
    layout->setOuterRect(QRect(0, 0, width, height));
    layout->update(QCPLayoutElement::upPreparation);
    layout->update(QCPLayoutElement::upMargins);
    layout->update(QCPLayoutElement::upLayout);
}

/// `text` at `points` (bold with `bold`), made smaller down to 7 points, then cut short,
/// rather than wider than `width`.
void fitText(QCPTextElement* element, const QString& text, int points, int width)
{
    QFont font = element->font();
    int size = points;
    // If no size fits, the loop ends at 7 and elidedText() cuts the text; a text that fits comes
    // back from it whole.
    for (; size > 7; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    font.setPointSize(size);
    element->setFont(font);
    element->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(width, 20)));
}

} // namespace

CompareFigure::CompareFigure(QCustomPlot* plot)
    : plot_(plot)
{
    plot_->setBackground(Qt::white);
    plot_->setLocale(QLocale::c()); // numbers with a point, whatever the desktop's language
    // beforeReplot comes ahead of the plot's own layout, so what fitTexts() sets counts in the
    // same replot. The connection lasts as long as the plot, so the figure must stay alive while
    // the plot can still replot.
    QObject::connect(plot_, &QCustomPlot::beforeReplot, plot_,
                     [this] { fitTexts(plot_->viewport().width(), plot_->viewport().height()); });
}

CompareFigure::~CompareFigure() = default;

// A key of what decides which elements build() makes. Three panels in two columns with letters and
// a title, the last with its own bar, give "3/2/LT/001". Values, scales and the wording of texts
// are left out, so a change in them keeps the elements. An ownBar list shorter than the panels
// counts as no own bar for the rest.
std::string CompareFigure::structureOf(const CompareContent& c) const
{
    std::string s = std::to_string(c.panels.size()) + "/" + std::to_string(c.columns) + "/" +
                    (c.letters ? "L" : "") + (c.title.empty() ? "" : "T") + "/";
    for (std::size_t k = 0; k < c.panels.size(); ++k)
        s += k < c.ownBar.size() && c.ownBar[k] ? '1' : '0';
    return s;
}

void CompareFigure::build()
{
    // Items and plottables go first, while the axes they are tied to still exist. Clearing the
    // layout then deletes its elements, but the margin groups belong to the plot, not to the
    // layout, and would pile up with each build if they were not deleted here.
    plot_->clearItems();
    plot_->clearPlottables();
    plot_->plotLayout()->clear();
    for (QCPMarginGroup* group : groups_)
        delete group;
    groups_.clear();
    panels_.clear();
    title_ = nullptr;
    sharedBar_ = nullptr;

    const int count = static_cast<int>(content_.panels.size());
    // The rows are rounded up, so 5 panels in 2 columns make (5 + 2 - 1) / 2 = 3 rows; a column
    // count below 1 is taken as 1, which also keeps the division valid.
    const PanelGrid grid{std::max(content_.columns, 1),
                         (count + std::max(content_.columns, 1) - 1) /
                             std::max(content_.columns, 1)};
    QCPLayoutGrid* root = plot_->plotLayout();
    int row = 0;
    if (!content_.title.empty()) {
        title_ = new QCPTextElement(plot_, QString(),
                                    QFont(plot_->font().family(), kTitlePoints, QFont::Bold));
        root->addElement(row++, 0, title_);
    }
    auto* body = new QCPLayoutGrid;
    root->addElement(row, 0, body);
    grid_ = new QCPLayoutGrid;
    body->addElement(0, 0, grid_);
    grid_->setColumnSpacing(kSpacing);
    grid_->setRowSpacing(kSpacing);

    // The cells areas of one column share their side margins, those of one row their top and
    // bottom ones: the panels without tick labels line up with those that have them.
    std::vector<QCPMarginGroup*> columnGroups, rowGroups, barGroups;
    for (int c = 0; c < grid.columns; ++c) {
        columnGroups.push_back(new QCPMarginGroup(plot_));
        barGroups.push_back(new QCPMarginGroup(plot_));
    }
    for (int r = 0; r < grid.rows; ++r)
        rowGroups.push_back(new QCPMarginGroup(plot_));
    for (auto* list : {&columnGroups, &rowGroups, &barGroups})
        groups_.insert(groups_.end(), list->begin(), list->end());

    const std::vector<PanelPlace> places = PlacePanels(count, grid);
    bool anyShared = false;
    for (int k = 0; k < count; ++k) {
        Panel p;
        p.place = places[static_cast<std::size_t>(k)];
        p.cell = new QCPLayoutGrid;
        grid_->addElement(p.place.row, p.place.column, p.cell);
        // The margins of this inner grid are set by hand in fitTexts(), as padding beside narrow
        // bars; automatic margins would overwrite them.
        p.cell->setAutoMargins(QCP::msNone);
        p.cell->setRowSpacing(0);
        p.name = new QCPTextElement(plot_, QString(),
                                    QFont(plot_->font().family(), kNamePoints, QFont::Bold));
        p.cell->addElement(0, 0, p.name);
        p.area = new QCPAxisRect(plot_);
        p.area->setMinimumSize(20, 20); // many panels in a small window stay alike
        p.cell->addElement(1, 0, p.area);
        QCPAxis* years = p.area->axis(QCPAxis::atBottom);
        QCPAxis* depths = p.area->axis(QCPAxis::atLeft);
        SetUpCellAxes(years, depths);
        years->setTickLabels(p.place.yearLabels);
        depths->setTickLabels(p.place.depthLabels);
        if (!p.place.yearLabels)
            years->setLabel(QString());
        if (!p.place.depthLabels)
            depths->setLabel(QString());
        p.area->setMarginGroup(QCP::msLeft | QCP::msRight,
                               columnGroups[static_cast<std::size_t>(p.place.column)]);
        p.area->setMarginGroup(QCP::msTop | QCP::msBottom,
                               rowGroups[static_cast<std::size_t>(p.place.row)]);
        p.cells = new CellColourMap(years, depths);
        const bool own = static_cast<std::size_t>(k) < content_.ownBar.size() &&
                         content_.ownBar[static_cast<std::size_t>(k)];
        anyShared = anyShared || !own;
        // The own bar stands in the same grid row as the cells and shares their top and bottom
        // margins, so it is exactly as high as they are. Its side margins are shared with the
        // other own bars of the column.
        if (own) {
            p.ownBar = new QCPColorScale(plot_);
            p.cell->addElement(1, 1, p.ownBar);
            p.ownBar->setType(QCPAxis::atRight);
            p.ownBar->setBarWidth(10);
            p.ownBar->setMarginGroup(QCP::msTop | QCP::msBottom,
                                     rowGroups[static_cast<std::size_t>(p.place.row)]);
            p.ownBar->setMarginGroup(QCP::msLeft | QCP::msRight,
                                     barGroups[static_cast<std::size_t>(p.place.column)]);
        }
        if (content_.letters) {
            p.letter = new QCPItemText(plot_);
            // The position is the top left corner of the cells area and the text is aligned by its
            // bottom, so the letter stands above the cells; clipped to the axis rect it would not
            // be seen.
            p.letter->setClipToAxisRect(false);
            p.letter->position->setAxisRect(p.area);
            p.letter->position->setType(QCPItemPosition::ptAxisRectRatio);
            p.letter->position->setCoords(0, 0);
            p.letter->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
            p.letter->setPadding(QMargins(0, 0, 0, 3));
            p.letter->setFont(QFont(plot_->font().family(), kLetterPoints, QFont::Bold));
            p.letter->setText(QString::fromStdString(PanelLetter(k)));
        }
        panels_.push_back(p);
    }
    // Made as soon as one panel lacks a bar of its own, which is what bar() relies on for its
    // fallback.
    if (anyShared) {
        sharedBar_ = new QCPColorScale(plot_);
        body->addElement(0, 1, sharedBar_);
        sharedBar_->setType(QCPAxis::atRight);
        sharedBar_->setBarWidth(14);
        // Its top and bottom are set to those of the panels when laid out.
        sharedBar_->setAutoMargins(QCP::msLeft | QCP::msRight);
    }
    built_ = structureOf(content_);
}

// True when show() would call build() for this content. That deletes the elements handed out by
// cellsArea(), bar(), panelTitle() and letter(), so pointers kept from them must be fetched again
// after show().
bool CompareFigure::laysOutAnew(const CompareContent& content) const
{
    return panels_.empty() || structureOf(content) != built_;
}

void CompareFigure::show(const CompareContent& content)
{
    // Copied first, because build() and fitTexts() read content_, and the cells are given
    // addresses within this copy, not within the caller's object.
    content_ = content;
    if (structureOf(content_) != built_ || panels_.empty())
        build();
    bool sharedMissing = false;
    const FigureContent* sharedScale = nullptr;
    for (std::size_t k = 0; k < panels_.size(); ++k) {
        const FigureContent& c = content_.panels[k];
        panels_[k].cells->showContent(&c);
        QCPAxis* years = panels_[k].area->axis(QCPAxis::atBottom);
        ShowYearsAs(years, c.calendarYears);
        // Cleared again after ShowYearsAs() has dealt with the axis, so that a panel without year
        // tick labels has no axis label either.
        if (!panels_[k].place.yearLabels)
            years->setLabel(QString());
        if (panels_[k].ownBar) {
            ShowScaleOnBar(panels_[k].ownBar, c.scale, c.legend, c.barLabel, c.missingInView());
        } else {
            // The first panel without its own bar lends its scale and legend to the shared one,
            // while missing cells in the view of any such panel are enough to set the flag.
            sharedScale = sharedScale ? sharedScale : &c;
            sharedMissing = sharedMissing || c.missingInView();
        }
    }
    if (sharedBar_ && sharedScale)
        ShowScaleOnBar(sharedBar_, sharedScale->scale, sharedScale->legend, content_.sharedLabel,
                       sharedMissing);
    // One window holds for the whole figure: the first panel's is applied to all of them.
    if (!content_.panels.empty())
        setWindow(content_.panels.front().window, content_.panels.front().youngestLeft);
    plot_->replot();
}

// Gives all panels the same ranges and records them in content_ too. It does not replot, so the
// caller has to. The range runs from the youngest year to the oldest, and reversing the axis puts
// the oldest at the left.
void CompareFigure::setWindow(const ViewWindow& window, bool youngestLeft)
{
    for (std::size_t k = 0; k < panels_.size(); ++k) {
        FigureContent& c = content_.panels[k];
        c.window = window;
        c.youngestLeft = youngestLeft;
        QCPAxis* years = panels_[k].area->axis(QCPAxis::atBottom);
        years->setRangeReversed(!youngestLeft);
        years->setRange(window.youngYear, window.oldYear);
        panels_[k].area->axis(QCPAxis::atLeft)->setRange(window.topMm, window.bottomMm);
    }
}

QCPAxisRect* CompareFigure::cellsArea(int k) const
{
    return panels_.at(static_cast<std::size_t>(k)).area;
}

// Not null for a valid `k`: a panel without its own bar made build() create the shared one. An
// index out of range throws, as in the other accessors.
QCPColorScale* CompareFigure::bar(int k) const
{
    const Panel& p = panels_.at(static_cast<std::size_t>(k));
    return p.ownBar ? p.ownBar : sharedBar_;
}

QCPTextElement* CompareFigure::panelTitle(int k) const
{
    return panels_.at(static_cast<std::size_t>(k)).name;
}

// Null when the content was built without letters.
QCPItemText* CompareFigure::letter(int k) const
{
    return panels_.at(static_cast<std::size_t>(k)).letter;
}

// Tests against the areas of the latest layout; -1 for a point on titles, axes, bars or the gaps
// between panels.
int CompareFigure::panelAt(const QPointF& at) const
{
    for (std::size_t k = 0; k < panels_.size(); ++k)
        if (panels_[k].area->rect().contains(at.toPoint()))
            return static_cast<int>(k);
    return -1;
}

void CompareFigure::layOut(int width, int height) const
{
    layOutGrid(plot_->plotLayout(), width, height);
}

void CompareFigure::fitTexts(int width, int height) const
{
    if (panels_.empty())
        return;
    const int columns = std::max(grid_->columnCount(), 1), rows = std::max(grid_->rowCount(), 1);
    // An estimate, as nothing is laid out yet: at 800 x 600 px with 2 columns and 2 rows a panel
    // counts as 340 x 270, which gives 3 ticks for the years and 6 for the depths.
    const int panelWidth = (width - 120) / columns, panelHeight = (height - 60) / rows;
    if (title_)
        fitText(title_, QString::fromStdString(content_.title), kTitlePoints, width - 20);
    for (std::size_t k = 0; k < panels_.size(); ++k) {
        const Panel& p = panels_[k];
        // As many ticks as their labels have room for.
        p.area->axis(QCPAxis::atBottom)
            ->ticker()
            ->setTickCount(std::clamp((panelWidth - 40) / 90, 2, 8));
        p.area->axis(QCPAxis::atLeft)->ticker()->setTickCount(std::clamp(panelHeight / 45, 2, 8));
        // The name clear of the letter at the left.
        const int room = std::max(panelWidth - (p.letter ? 60 : 10), 30);
        fitText(p.name, QString::fromStdString(content_.panels[k].title), kNamePoints, room);
    }

    // Laid out once with columns and rows alike, the room each panel takes beside its cells
    // (axes, labels, its own bar) is known; the columns and rows are then made as much wider
    // and higher as that room, so that every cells area comes out the same size.
    // A panel whose own bar is narrower than others of its column (shorter tick labels), or
    // that has none, is padded on the right by the difference: the bar and the room between
    // it and the cells.
    const auto barRoom = [](const Panel& p) {
        return p.ownBar ? p.ownBar->outerRect().width() + p.cell->columnSpacing() : 0;
    };
    // Stretch factors and padding left by an earlier call would distort the measurement, so both
    // are reset before laying out.
    QList<double> ones(columns, 1.0), rowOnes(rows, 1.0);
    grid_->setColumnStretchFactors(ones);
    grid_->setRowStretchFactors(rowOnes);
    for (const Panel& p : panels_)
        p.cell->setMargins(QMargins());
    layOut(width, height);
    std::vector<double> extraWidth(static_cast<std::size_t>(columns), 0);
    std::vector<double> extraHeight(static_cast<std::size_t>(rows), 0);
    std::vector<int> widestBar(static_cast<std::size_t>(columns), 0);
    for (const Panel& p : panels_) {
        double& w = extraWidth[static_cast<std::size_t>(p.place.column)];
        double& h = extraHeight[static_cast<std::size_t>(p.place.row)];
        w = std::max<double>(w, p.cell->outerRect().width() - p.area->rect().width());
        h = std::max<double>(h, p.cell->outerRect().height() - p.area->rect().height());
        int& bar = widestBar[static_cast<std::size_t>(p.place.column)];
        bar = std::max(bar, barRoom(p));
    }
    // With bars that need 65 and 50 px in one column, the second panel is padded by 15, and a
    // panel without a bar by 65.
    for (const Panel& p : panels_)
        p.cell->setMargins(
            QMargins(0, 0, widestBar[static_cast<std::size_t>(p.place.column)] - barRoom(p), 0));
    // The factors add up to the room, so each column or row gets its extra plus an equal share for
    // the cells: 700 px with extras of 100 and 40 leave 280 each, hence factors of 380 and 320.
    // The share is at least 1, which keeps the factors positive when the extras exceed the room.
    const auto stretch = [](const std::vector<double>& extra, double room) {
        double sum = 0;
        for (const double e : extra)
            sum += e;
        const double each = std::max(1.0, (room - sum) / static_cast<double>(extra.size()));
        QList<double> factors;
        for (const double e : extra)
            factors << e + each;
        return factors;
    };
    // The gaps between columns are not stretched, so they are taken off the room first.
    grid_->setColumnStretchFactors(
        stretch(extraWidth, grid_->rect().width() - kSpacing * (columns - 1)));
    grid_->setRowStretchFactors(
        stretch(extraHeight, grid_->rect().height() - kSpacing * (rows - 1)));
    if (sharedBar_) {
        // The new factors and padding have moved the cells, so their final top and bottom are
        // known only after another pass.
        layOut(width, height);
        // The shared bar as high as the cells of the top row down to those of the bottom one.
        int top = height, bottom = 0;
        for (const Panel& p : panels_) {
            top = std::min(top, p.area->rect().top());
            bottom = std::max(bottom, p.area->rect().bottom());
        }
        const QRect outer = sharedBar_->outerRect();
        QMargins margins = sharedBar_->margins();
        margins.setTop(std::max(0, top - outer.top()));
        margins.setBottom(std::max(0, outer.bottom() - bottom));
        sharedBar_->setMargins(margins);
    }
    // The passes above may have used the size of a file to be written; the plot's layout gets the
    // widget's rectangle back.
    plot_->plotLayout()->setOuterRect(plot_->viewport());
}

// Measures by fitting the live plot to the size asked for, then fits it back to its own; nothing
// is drawn. Layout pixels are scaled by dpi / 96, so at 192 dpi an area of 300 x 200 is returned
// as 600 x 400, and no side is below 1. Before the first build the result is empty.
std::vector<QSize> CompareFigure::cellsAreasAt(int width, int height, int dpi) const
{
    const double scale = dpi / 96.0;
    const auto [w, h] = LayoutSize(width, height, scale);
    const QSize before = plot_->size();
    fitTexts(w, h);
    layOut(w, h);
    std::vector<QSize> sizes;
    for (const Panel& p : panels_) {
        const QRect area = p.area->rect();
        sizes.emplace_back(std::max(1, static_cast<int>(std::lround(area.width() * scale))),
                           std::max(1, static_cast<int>(std::lround(area.height() * scale))));
    }
    fitTexts(before.width(), before.height());
    return sizes;
}

bool CompareFigure::write(const std::string& path, FigureOptions::Format format, int width,
                          int height, int dpi, const std::function<bool()>& stopped) const
{
    return WritePlotFigure(
        plot_, path, format, width, height, dpi, content_.title,
        [this](int w, int h) { fitTexts(w, h); }, stopped);
}

CompareContent LayoutOfComparison(const Comparison& comparison, const ViewWindow& window)
{
    CompareContent content;
    // No values are read yet: the scales are asked for with an empty list per run, just to learn
    // which runs share one and so which panels need their own bar.
    const std::vector<std::vector<double>> none(comparison.runs.size());
    const CompareScales scales =
        ScalesOfPanels(comparison.runs, comparison.reference, none, comparison.colours);
    const std::vector<std::string> names = PanelNames(comparison.runs);
    for (std::size_t k = 0; k < comparison.runs.size(); ++k) {
        FigureContent panel;
        panel.window = window;
        panel.difference = comparison.isDifference(k);
        panel.calendarYears = comparison.calendarYears;
        panel.title = names[k];
        content.panels.push_back(std::move(panel));
        content.ownBar.push_back(!scales.shared[k]);
    }
    return content;
}

// Returns the message of the first panel, in run order, that failed to read, or an empty string. A
// cancelled read also returns an empty string, with the panels partly filled, so the caller must
// look at `cancel` too. `content` and `areas` need an entry for each run.
std::string ReadComparison(Comparison& comparison, CompareContent& content,
                           const std::vector<QSize>& areas, const std::atomic<bool>& cancel,
                           const std::function<void(double)>& progress)
{
    const std::vector<const ScannedRun*>& runs = comparison.runs;
    const ScannedRun* reference = comparison.referenceRun();
    comparison.fileChanged = false;
    std::vector<std::size_t> toRead;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        FigureContent& panel = content.panels[k];
        panel.window.width = areas[k].width();
        panel.window.height = areas[k].height();
        panel.plan = PlanPanel(runs, k, comparison.reference, panel.window);
        // Values of an earlier read are dropped, so a panel whose plan is empty, and which is not
        // read below, does not keep old ones.
        panel.values = {};
        if (!panel.plan.empty())
            toRead.push_back(k);
    }
    // Several panels: each core reads whole panels, the next one free; one panel: it is read
    // on both cores.
    const bool byPanel = toRead.size() > 1 && SecondCore::available();
    // Taking the next index is atomic, so no panel is read twice and each is written by one
    // thread, without a lock.
    std::atomic<std::size_t> next{0};
    const auto readPanels = [&](bool reporting) {
        for (std::size_t i = next++; i < toRead.size() && !cancel; i = next++) {
            const std::size_t k = toRead[i];
            FigureContent& panel = content.panels[k];
            const double done = static_cast<double>(i), all = static_cast<double>(toRead.size());
            panel.values = ReadView(
                panel.plan, *runs[k], comparison.isDifference(k) ? reference : nullptr,
                comparison.mean, cancel,
                [&](double f) {
                    // The pass on the second core does not report. With 4 panels, index 2 half
                    // read gives (2 + 0.5) / 4 = 0.625; the figure can jump past panels the other
                    // core took.
                    if (progress && reporting)
                        progress((done + f) / all);
                },
                !byPanel);
        }
    };
    SecondCore other;
    if (byPanel)
        other.start([&] { readPanels(false); });
    readPanels(true);
    // The second core works on this function's locals and on the panels, so it must have finished
    // before they are read.
    other.join();
    if (cancel)
        return {};
    // Kept by run index; a run that was not read has an empty list, as all have in
    // LayoutOfComparison().
    std::vector<std::vector<double>> shown(runs.size());
    for (const std::size_t k : toRead) {
        const FigureContent& panel = content.panels[k];
        if (!panel.values.message.empty()) {
            comparison.fileChanged = panel.values.fileChanged;
            return panel.values.message;
        }
        shown[k].reserve(static_cast<std::size_t>(panel.values.width) *
                         static_cast<std::size_t>(panel.values.height));
        for (int y = 0; y < panel.values.height; ++y)
            for (int x = 0; x < panel.values.width; ++x)
                shown[k].push_back(panel.shown(x, y));
    }
    const CompareScales scales =
        ScalesOfPanels(runs, comparison.reference, shown, comparison.colours);
    comparison.notice = scales.notice;
    content.sharedLabel.clear();
    for (std::size_t k = 0; k < runs.size(); ++k) {
        FigureContent& panel = content.panels[k];
        panel.scale = scales.scales[k];
        panel.legend = ClassLegend{};
        if (panel.scale.map == ColourMap::Legend)
            ReadLegendFileAt(panel.legend, LegendFileName(runs[k]->path));
        // The label is of the quantity of the reference, or of the first run.
        const ScannedRun& labelled = reference ? *reference : *runs.front();
        panel.barLabel = CompareBarLabel(*runs[k], comparison.isDifference(k) ? reference : nullptr,
                                         comparison.label, labelled.scanned.units);
        // Taken from the first run on the shared scale that has a label, in the same order in
        // which show() picks the shared bar's scale.
        if (scales.shared[k] && content.sharedLabel.empty())
            content.sharedLabel = panel.barLabel;
    }
    return {};
}
