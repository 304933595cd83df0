#include "ui/CellPlots.h"

#include "core/AppError.h"
#include "core/NumberText.h"
#include "explore/FigureOptions.h"
#include "ui/PictureFile.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <QHBoxLayout>

namespace {

/// Points up to which every value is marked by a dot, so that a value between two gaps shows.
constexpr int kDottedUpTo = 2000;

void styleGraph(QCPGraph* graph, int points)
{
    // A cosmetic pen of one pixel: a wide pen makes a long series of jumping values slow to
    // draw.
    QPen pen(QColor(20, 60, 160), 1);
    pen.setCosmetic(true);
    graph->setPen(pen);
    graph->setLineStyle(QCPGraph::lsLine);
    graph->setScatterStyle(points <= kDottedUpTo ? QCPScatterStyle(QCPScatterStyle::ssDisc, 3)
                                                 : QCPScatterStyle(QCPScatterStyle::ssNone));
}

QCPItemStraightLine* markLine(QCustomPlot* plot, const QColor& colour, Qt::PenStyle style)
{
    auto* line = new QCPItemStraightLine(plot);
    line->setPen(QPen(colour, 1, style));
    line->setSelectable(false);
    return line;
}

QCPItemTracer* markDot(QCustomPlot* plot)
{
    auto* dot = new QCPItemTracer(plot);
    dot->setStyle(QCPItemTracer::tsCircle);
    dot->setSize(9);
    dot->setPen(QPen(QColor(200, 30, 30), 2));
    dot->setSelectable(false);
    return dot;
}

QCPTextElement* title(QCustomPlot* plot)
{
    plot->plotLayout()->insertRow(0);
    auto* text = new QCPTextElement(plot, QString(), QFont(QStringLiteral("DejaVu Sans"), 9));
    plot->plotLayout()->addElement(0, 0, text);
    return text;
}

} // namespace

CellPlots::CellPlots(QWidget* row)
{
    auto* plotRow = new QHBoxLayout(row);
    plotRow->setContentsMargins(0, 0, 0, 0);
    history = new QCustomPlot(row);
    profile = new QCustomPlot(row);
    plotRow->addWidget(history, 3);
    plotRow->addWidget(profile, 2);
    for (QCustomPlot* plot : {history, profile}) {
        plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
        plot->setLocale(QLocale::c());
    }
    // The years run from the oldest on the left, as on the graphs; depth runs downwards.
    history->xAxis->setRangeReversed(true);
    history->xAxis->setLabel(QStringLiteral("Year BP"));
    historyGraph_ = history->addGraph();
    profileGraph_ = profile->addGraph(profile->yAxis, profile->xAxis);
    profile->yAxis->setRangeReversed(true);
    // The marks on a layer of their own: moving them redraws only them, not the series.
    for (QCustomPlot* plot : {history, profile}) {
        plot->addLayer(QStringLiteral("marks"), plot->layer(QStringLiteral("main")),
                       QCustomPlot::limAbove);
        plot->layer(QStringLiteral("marks"))->setMode(QCPLayer::lmBuffered);
        plot->setCurrentLayer(QStringLiteral("marks"));
    }
    yearLine_ = markLine(history, QColor(200, 30, 30), Qt::SolidLine);
    depthLine_ = markLine(profile, QColor(200, 30, 30), Qt::SolidLine);
    historyDot_ = markDot(history);
    profileDot_ = markDot(profile);
    for (QCustomPlot* plot : {history, profile})
        plot->setCurrentLayer(QStringLiteral("main"));
    historyTitle_ = title(history);
    profileTitle_ = title(profile);
    for (QCPItemTracer* dot : {historyDot_, profileDot_})
        dot->setVisible(false);
}

double CellPlots::depthOf(const CellSeries& series, long long column)
{
    if (!series.edges.empty())
        return (series.layerTop(column) + series.layerBottom(column)) / 2;
    return series.thickness > 0 ? (static_cast<double>(column) - 0.5) * series.thickness
                                : static_cast<double>(column);
}

void CellPlots::drawHistory(const CellSeries& series, const PlotCell& cell,
                            const std::string& fileName)
{
    const auto n = static_cast<qsizetype>(series.history.size());
    QVector<double> years(n), values(n);
    for (qsizetype i = 0; i < n; ++i) {
        years[i] = series.yearOf(i + 1, cell.totalRows);
        values[i] = series.history[static_cast<std::size_t>(i)];
    }
    historyGraph_->setData(years, values);
    styleGraph(historyGraph_, static_cast<int>(n));
    const QString units = QString::fromStdString(TrimmedText(series.units));
    history->yAxis->setLabel(units.isEmpty() ? QStringLiteral("Value") : units);
    for (QCPItemStraightLine* line : boundLines_)
        line->parentPlot()->removeItem(line);
    boundLines_.clear();
    // The class bounds across the value axis of both plots.
    for (double bound : cell.classBounds) {
        QCPItemStraightLine* across = markLine(history, QColor(120, 120, 120), Qt::DashLine);
        across->point1->setCoords(0, bound);
        across->point2->setCoords(1, bound);
        QCPItemStraightLine* down = markLine(profile, QColor(120, 120, 120), Qt::DashLine);
        down->point1->setCoords(bound, 0);
        down->point2->setCoords(bound, 1);
        boundLines_.push_back(across);
        boundLines_.push_back(down);
    }
    const long long column = cell.request.column;
    historyTitle_->setText(QString::fromStdString(
        fileName + ": column " + std::to_string(column) +
        (series.depthsKnown() && column > 0
             ? ", depth " + GeneralText(series.layerTop(column), 10) + " to " +
                   GeneralText(series.layerBottom(column), 10) + " mm"
             : std::string())));
}

void CellPlots::drawProfile(const CellSeries& series, const PlotCell& cell, long long row)
{
    const auto n = static_cast<qsizetype>(series.profile.size());
    QVector<double> depths(n), values(n);
    for (qsizetype i = 0; i < n; ++i) {
        depths[i] = depthOf(series, i + 1);
        values[i] = series.profile[static_cast<std::size_t>(i)];
    }
    profileGraph_->setData(depths, values);
    styleGraph(profileGraph_, static_cast<int>(n));
    const QString units = QString::fromStdString(TrimmedText(series.units));
    profile->xAxis->setLabel(units.isEmpty() ? QStringLiteral("Value") : units);
    profile->yAxis->setLabel(series.depthsKnown() ? QStringLiteral("Depth (mm)")
                                                  : QStringLiteral("Column"));
    profileTitle_->setText(QString::fromStdString("Year " +
                                                  YearText(series.yearOf(row, cell.totalRows)) +
                                                  " BP (row " + std::to_string(row) + ")"));
}

void CellPlots::followProfileValues()
{
    profile->xAxis->rescale();
    const QCPRange range = profile->xAxis->range();
    const double room = range.size() > 0 ? range.size() * 0.03 : 1.0;
    profile->xAxis->setRange(range.lower - room, range.upper + room);
    profile->replot();
}

double CellPlots::placeMarks(const CellSeries& series, const PlotCell& cell, long long profileRow)
{
    const long long row = cell.request.row;
    const long long col = cell.request.column;
    const double year = row >= 1 && row <= static_cast<long long>(series.years.size())
                            ? series.years[static_cast<std::size_t>(row - 1)]
                            : static_cast<double>(cell.totalRows + 1 - row);
    const double depth = depthOf(series, col);
    yearLine_->point1->setCoords(year, 0);
    yearLine_->point2->setCoords(year, 1);
    depthLine_->point1->setCoords(0, depth);
    depthLine_->point2->setCoords(1, depth);
    const auto valueAt = [](const std::vector<double>& v, long long i) {
        return i >= 1 && static_cast<std::size_t>(i) <= v.size()
                   ? v[static_cast<std::size_t>(i - 1)]
                   : std::nan("");
    };
    const double inHistory = valueAt(series.history, row);
    historyDot_->position->setCoords(year, inHistory);
    historyDot_->setVisible(!std::isnan(inHistory));
    const double inProfile = profileRow == row ? valueAt(series.profile, col) : std::nan("");
    profileDot_->position->setCoords(inProfile, depth);
    profileDot_->setVisible(!std::isnan(inProfile));
    history->layer(QStringLiteral("marks"))->replot();
    profile->layer(QStringLiteral("marks"))->replot();
    return inHistory;
}

void CellPlots::resetView()
{
    history->rescaleAxes();
    profile->rescaleAxes();
    // A little room around the data, so that marks at the first or last year show whole; a
    // constant series or a single value still gets a range to show it in.
    for (QCPAxis* axis : {history->xAxis, history->yAxis, profile->xAxis, profile->yAxis}) {
        const QCPRange range = axis->range();
        const double room = range.size() > 0 ? range.size() * 0.03 : 1.0;
        axis->setRange(range.lower - room, range.upper + room);
    }
    history->replot();
    profile->replot();
}

void CellPlots::writePdf(const std::string& path) const
{
    // Lines and texts as vectors, both plots side by side on one page of their size,
    // a point per pixel of the screen.
    const QSize h = history->size(), p = profile->size();
    WriteVectorPicture(path, FigureOptions::Format::Pdf,
                       QSize(h.width() + p.width(), std::max(h.height(), p.height())), 72,
                       historyTitle_->text(), [&](QPaintDevice& device) {
                           QCPPainter painter;
                           if (!painter.begin(&device))
                               return false;
                           painter.setMode(QCPPainter::pmVectorized);
                           painter.setMode(QCPPainter::pmNoCaching);
                           history->toPainter(&painter, h.width(), h.height());
                           painter.translate(h.width(), 0);
                           profile->toPainter(&painter, p.width(), p.height());
                           return painter.end();
                       });
}
