#include "ui/SeriesPlot.h"

#include "core/NumberText.h"
#include "ui/FigureParts.h"
#include "ui/QtColour.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

/// Points up to which every value is marked by a dot, so that a value between two gaps shows.
constexpr int kDottedUpTo = 400;

} // namespace

unsigned SeriesPlot::colourOf(std::size_t k)
{
    // Okabe and Ito's eight colours (00BBGGRR): black, orange, sky blue, bluish green, blue,
    // vermillion, reddish purple, and the yellow that shows least on white last.
    static const unsigned colours[] = {0x000000, 0x009FE6, 0xE9B456, 0x739E00,
                                       0xB27200, 0x005ED5, 0xA779CC, 0x42E4F0};
    return colours[k % 8];
}

SeriesPlot::SeriesPlot(QCustomPlot* plot, SeriesLine::Kind kind)
    : plot_(plot)
    , kind_(kind)
{
    plot_->setBackground(Qt::white);
    plot_->setLocale(QLocale::c());
    // The title over the axes and the legend; the legend beside the axes, never over the
    // lines: right of the years of a history, under the depths of a profile.
    QCPAxisRect* axes = plot_->axisRect();
    plot_->plotLayout()->take(axes);
    plot_->plotLayout()->simplify();
    auto* body = new QCPLayoutGrid;
    plot_->plotLayout()->addElement(0, 0, body);
    body->addElement(0, 0, axes);
    plot_->plotLayout()->insertRow(0);
    titleText_ =
        new QCPTextElement(plot_, QString(), QFont(plot_->font().family(), 10, QFont::Bold));
    plot_->plotLayout()->addElement(0, 0, titleText_);
    plot_->legend->setVisible(true);
    plot_->legend->setFont(QFont(plot_->font().family(), 8));
    plot_->legend->setBorderPen(Qt::NoPen);
    axes->insetLayout()->take(plot_->legend);
    if (kind_ == SeriesLine::Kind::History) {
        body->addElement(0, 1, plot_->legend);
        body->setColumnStretchFactor(1, 0.001);
    } else {
        body->addElement(1, 0, plot_->legend);
        body->setRowStretchFactor(1, 0.001);
    }
    plot_->legend->setMargins(QMargins(4, 4, 4, 4));
    if (kind_ == SeriesLine::Kind::History) {
        plot_->xAxis->setRangeReversed(true); // the oldest year on the left, as on the graphs
        plot_->xAxis->setLabel(QStringLiteral("Years BP"));
    } else {
        plot_->yAxis->setRangeReversed(true); // depth downwards
        plot_->yAxis->setLabel(QStringLiteral("Depth (mm)"));
    }
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis})
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new StepTicker));
}

void SeriesPlot::show(const std::vector<SeriesLine>& lines, const std::string& title)
{
    lines_ = lines;
    title_ = title;
    plot_->clearGraphs();
    const bool history = kind_ == SeriesLine::Kind::History;
    std::string units = lines_.empty() ? std::string() : TrimmedText(lines_.front().units);
    bool oneRun = true, oneYear = true;
    std::vector<double> years; // of the profiles, in the order they come
    for (const SeriesLine& line : lines_) {
        oneRun = oneRun && line.run == lines_.front().run;
        oneYear = oneYear && line.yearOf(line.row) == lines_.front().yearOf(lines_.front().row);
    }
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        const SeriesLine& line = lines_[k];
        if (TrimmedText(line.units) != units)
            units = "value"; // the lines' units differ: the axis names none of them
        QCPGraph* graph = history ? plot_->addGraph(plot_->xAxis, plot_->yAxis)
                                  : plot_->addGraph(plot_->yAxis, plot_->xAxis);
        const auto n = static_cast<qsizetype>(line.values.size());
        QVector<double> keys(n), values(n);
        for (qsizetype i = 0; i < n; ++i) {
            const auto at = static_cast<long long>(i) + 1;
            keys[i] = history ? static_cast<double>(line.yearOf(at))
                              : (line.depthsKnown() ? (line.topOf(at) + line.bottomOf(at)) / 2
                                                    : static_cast<double>(at));
            values[i] = line.values[static_cast<std::size_t>(i)];
        }
        graph->setData(keys, values);
        // A run keeps its colour in every plot; one run's lines of several years each their own
        // colour, and of several runs and years each year its own dashes.
        QPen pen(QColourOf(colourOf(oneRun ? k : static_cast<std::size_t>(line.runIndex))), 1.5);
        if (!history && !oneRun && !oneYear) {
            const double year = line.yearOf(line.row);
            const auto at = std::find(years.begin(), years.end(), year);
            const std::size_t nth = static_cast<std::size_t>(at - years.begin());
            if (at == years.end())
                years.push_back(year);
            static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                  Qt::DashDotLine, Qt::DashDotDotLine};
            pen.setStyle(styles[nth % 5]);
        }
        pen.setCosmetic(true);
        graph->setPen(pen);
        graph->setScatterStyle(n <= kDottedUpTo ? QCPScatterStyle(QCPScatterStyle::ssDisc, 4)
                                                : QCPScatterStyle(QCPScatterStyle::ssNone));
        // A legend names what tells the lines apart: the run, the year, or both.
        const std::string name = !history && oneRun && !oneYear
                                     ? YearText(line.yearOf(line.row)) + " BP"
                                 : history || oneYear ? line.run
                                                      : line.label();
        graph->setName(QString::fromStdString(VisibleText(name)));
    }
    QCPAxis* valueAxis = history ? plot_->yAxis : plot_->xAxis;
    valueAxis->setLabel(units.empty() ? QStringLiteral("value") : QString::fromStdString(units));
    ShowTitleRow(plot_, titleText_, !title_.empty());
    titleText_->setText(QString::fromStdString(VisibleText(title_)));
    resetView();
}

void SeriesPlot::resetView()
{
    plot_->rescaleAxes();
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
        const QCPRange range = axis->range();
        const double room = range.size() > 0 ? range.size() * 0.03 : 1.0;
        axis->setRange(range.lower - room, range.upper + room);
    }
    if (kind_ == SeriesLine::Kind::Profile && plot_->yAxis->range().lower < 0)
        plot_->yAxis->setRangeLower(0); // from the surface
    plot_->replot();
}

bool SeriesPlot::write(const std::string& path, FigureOptions::Format format, int width, int height,
                       int dpi, const std::function<bool()>& stopped) const
{
    return WritePlotFigure(
        plot_, path, format, width, height, dpi, title_, [](int, int) {}, stopped);
}
