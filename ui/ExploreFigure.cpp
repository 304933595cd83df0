/*
 * Lays out one view of a run on a QCustomPlot, with a title above the cells and their colour bar,
 * and measures or writes that layout at other sizes. The constructor builds the layout once; show
 * then replaces content_, which the colour map reads through a pointer, and redraws. Tick counts
 * and the title's size depend on the figure's size, so fitTexts runs before each redraw and again
 * for a picture to be measured or written.
 */
#include "ui/ExploreFigure.h"

#include "explore/Compare.h"
#include "ui/FigureParts.h"

#include <qcustomplot.h>

#include <QFontMetrics>

#include <cmath>
#include <functional>
#include <limits>

double FigureContent::shown(int x, int y) const
{
    // Asked for a difference with none read, a cell counts as missing rather than showing the
    // first run's value as if it were one.
    if (difference && values.difference.empty())
        return std::numeric_limits<double>::quiet_NaN(); // read without the file compared with
    return values.at(difference ? values.difference : values.first, x, y);
}

bool FigureContent::missingInView() const
{
    // Values whose width differs from the plan's do not belong to it, so nothing is reported as
    // missing.
    if (plan.empty() || values.width != static_cast<int>(plan.rowOfCell.size()))
        return false;
    if (difference && values.difference.empty())
        return true;
    return AnyMissingInView(plan, difference ? values.difference : values.first);
}

ExploreFigure::ExploreFigure(QCustomPlot* plot)
    : plot_(plot)
{
    plot_->setBackground(Qt::white);
    plot_->setLocale(QLocale::c()); // numbers with a point, whatever the desktop's language
    // The title above the cells and the bar together, as wide as the figure.
    QCPAxisRect* cellsArea = plot_->axisRect();
    // take removes the axis rect from the layout without deleting it, and simplify drops the empty
    // place it leaves. The rect then goes into the inner grid, and inserting row 0 moves that grid
    // down to make room for the title.
    plot_->plotLayout()->take(cellsArea);
    plot_->plotLayout()->simplify();
    auto* body = new QCPLayoutGrid;
    plot_->plotLayout()->addElement(0, 0, body);
    body->addElement(0, 0, cellsArea);
    plot_->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot_, QString(), QFont(plot_->font().family(), 11, QFont::Bold));
    plot_->plotLayout()->addElement(0, 0, title_);

    SetUpCellAxes(plot_->xAxis, plot_->yAxis);
    cells_ = new CellColourMap(plot_->xAxis, plot_->yAxis);
    // Points at the member, so a later assignment to content_ reaches the map without setting this
    // again.
    cells_->content = &content_;

    bar_ = new QCPColorScale(plot_);
    body->addElement(0, 1, bar_);
    bar_->setType(QCPAxis::atRight);
    bar_->setBarWidth(14);
    // The bar spans the cells' height.
    auto* group = new QCPMarginGroup(plot_);
    plot_->axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    bar_->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    QObject::connect(plot_, &QCustomPlot::beforeReplot, plot_,
                     [this] { fitTexts(plot_->viewport().width(), plot_->viewport().height()); });
}

void ExploreFigure::fitTexts(int width, int height) const
{
    // As many ticks as their labels have room for, with as many decimals as their steps need.
    const auto fit = [](QCPAxis* axis, int length, int perTick) {
        // At 800 px wide, (800 - 200) / 90 gives 6 ticks. A very small figure, even with a
        // negative length, still gets 2, and a large one at most 8.
        const int ticks = std::clamp(length / perTick, 2, 8);
        axis->ticker()->setTickCount(ticks);
    };
    fit(plot_->xAxis, width - 200, 90);
    fit(plot_->yAxis, height - 120, 45);
    // The title smaller, down to 7 points, or cut short, rather than wider than the figure.
    QFont font = title_->font();
    const QString text = QString::fromStdString(content_.title);
    int size = 11;
    // Sizes 11 to 8 are tried; 7 is taken untried when none fits, and the text is then cut. It
    // comes from content_ each time, so a figure made wider shows the whole title again.
    for (; size > 7; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width - 20)
            break;
    }
    font.setPointSize(size);
    title_->setFont(font);
    title_->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(width - 20, 40)));
}

void ExploreFigure::setWindow(const ViewWindow& window, bool youngestLeft)
{
    content_.window = window;
    content_.youngestLeft = youngestLeft;
    // The range itself always runs from the young year to the old one; reversing the axis is what
    // puts the oldest at the left. Nothing is redrawn here.
    plot_->xAxis->setRangeReversed(!youngestLeft);
    plot_->xAxis->setRange(window.youngYear, window.oldYear);
    plot_->yAxis->setRange(window.topMm, window.bottomMm);
}

void ExploreFigure::show(const FigureContent& content)
{
    // Stored first, since the steps below read content_, not the argument. The redraw comes last
    // and fits the texts by way of beforeReplot.
    content_ = content;
    cells_->showContent(&content_);
    ShowYearsAs(plot_->xAxis, content_.calendarYears);
    ShowTitleRow(plot_, title_, !content_.title.empty());
    setWindow(content_.window, content_.youngestLeft);
    ShowScaleOnBar(bar_, content_.scale, content_.legend, content_.barLabel,
                   content_.missingInView());
    plot_->replot();
}

QSize ExploreFigure::cellsAreaAt(int width, int height, int dpi) const
{
    // Layout is done in px of 96 dpi and scaled up afterwards: at 192 dpi an area 400 wide counts
    // as 800 pixels.
    const double scale = dpi / 96.0;
    const auto [w, h] = LayoutSize(width, height, scale);
    const QSize before = plot_->size();
    fitTexts(w, h);
    LayOutPlot(plot_, w, h);
    const QRect area = plot_->axisRect()->rect();
    // The ticks and title were fitted to the picture, so they are set back to suit the plot's own
    // size.
    fitTexts(before.width(), before.height());
    return {std::max(1, static_cast<int>(std::lround(area.width() * scale))),
            std::max(1, static_cast<int>(std::lround(area.height() * scale)))};
}

bool ExploreFigure::write(const std::string& path, FigureOptions::Format format, int width,
                          int height, int dpi, const std::function<bool()>& stopped) const
{
    // The whole title is passed on, not the label's text, which may be cut. The texts are fitted
    // through a callback, for the size the writer lays out.
    return WritePlotFigure(
        plot_, path, format, width, height, dpi, content_.title,
        [this](int w, int h) { fitTexts(w, h); }, stopped);
}
