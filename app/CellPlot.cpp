#include "app/CellPlot.h"

#include "data/CellTables.h"

#include "core/AppError.h"
#include "core/NumberText.h"
#include "data/Paths.h"
#include "data/WholeFile.h"
#include "ui/Dialogs.h"
#include "ui/PictureFile.h"

#include <qcustomplot.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QVBoxLayout>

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

CellPlotWindow::CellPlotWindow(Dialogs& dialogs,
                               std::function<std::string(const std::string&)> refusal,
                               QWidget* parent)
    : QWidget(parent, Qt::Window)
    , dialogs_(dialogs)
    , refusal_(std::move(refusal))
{
    setWindowTitle(QStringLiteral("Vosterim: history and profile of a cell"));
    // The main window keeps the keys: a paused animation steps on while the plots follow.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setLocale(QLocale::c());
    resize(1000, 560);
    auto* layout = new QVBoxLayout(this);
    status = new QLabel(this);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status->setWordWrap(true);
    layout->addWidget(status);

    plots_ = new QWidget(this);
    auto* plotRow = new QHBoxLayout(plots_);
    plotRow->setContentsMargins(0, 0, 0, 0);
    history = new QCustomPlot(plots_);
    profile = new QCustomPlot(plots_);
    plotRow->addWidget(history, 3);
    plotRow->addWidget(profile, 2);
    layout->addWidget(plots_, 1);
    plotNote = new QLabel(this);
    plotNote->setAlignment(Qt::AlignCenter);
    plotNote->setWordWrap(true);
    plotNote->setTextFormat(Qt::PlainText);
    plotNote->hide();
    layout->addWidget(plotNote, 1);

    auto* buttons = new QHBoxLayout();
    bttnReset = new QPushButton(QStringLiteral("Reset view"), this);
    bttnSave = new QPushButton(QStringLiteral("Save image..."), this);
    bttnSaveData = new QPushButton(QStringLiteral("Save data..."), this);
    bttnCopyData = new QPushButton(QStringLiteral("Copy data"), this);
    bttnSaveData->setToolTip(QStringLiteral("The history and the profile as CSV"));
    bttnCopyData->setToolTip(
        QStringLiteral("The history and the profile as tab-separated text, for a spreadsheet"));
    buttons->addStretch(1);
    buttons->addWidget(bttnReset);
    buttons->addWidget(bttnSave);
    buttons->addWidget(bttnSaveData);
    buttons->addWidget(bttnCopyData);
    layout->addLayout(buttons);
    connect(bttnReset, &QPushButton::clicked, this, [this] { resetView(); });
    connect(bttnSave, &QPushButton::clicked, this, [this] { saveImage(); });
    connect(bttnSaveData, &QPushButton::clicked, this, [this] { saveData(); });
    connect(bttnCopyData, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(QString::fromStdString(tables(TableStyle::Tabs)));
    });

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

CellPlotWindow::~CellPlotWindow()
{
    stopWorker();
}

void CellPlotWindow::closeEvent(QCloseEvent* event)
{
    // The worker sees the flag between rows and ends; its result, marked cancelled, changes
    // nothing. A later click reads afresh.
    if (reading_ && cancel_) {
        cancel_->store(true);
        status->setText(
            QStringLiteral("Reading %1: cancelled").arg(QString::fromStdString(fileName())));
    }
    QWidget::closeEvent(event);
}

void CellPlotWindow::stopWorker()
{
    if (cancel_)
        cancel_->store(true);
    jobs_.wait();
}

void CellPlotWindow::start(Work work, bool whole, long long row)
{
    stopWorker();
    const unsigned generation = ++generation_;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    reading_ = true;
    readingWhole_ = whole;
    jobs_.submit([this, work = std::move(work), cancel = cancel_, generation, whole,
                  row](const std::atomic<bool>&) {
        // Progress is told now and then; the window shows it when it is still this read's.
        const auto progress = [this, generation](double done) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, done] {
                    // A progress still on its way after a cancel does not hide "cancelled".
                    if (generation == generation_ && reading_ && !(cancel_ && cancel_->load()))
                        status->setText(QStringLiteral("Reading %1: %2%")
                                            .arg(QString::fromStdString(fileName()))
                                            .arg(static_cast<int>(done * 100)));
                },
                Qt::QueuedConnection);
        };
        CellSeries result;
        try {
            result = work(*cancel, progress);
        } catch (const std::exception& error) {
            // Out of memory, or anything else: said in the window, the program goes on.
            result = CellSeries{};
            result.message = std::string("The values could not be read: ") + error.what();
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, whole, row, result = std::move(result)]() mutable {
                finished(generation, std::move(result), whole, row);
            },
            Qt::QueuedConnection);
    });
}

void CellPlotWindow::showCell(const PlotCell& cell)
{
    cell_ = cell;
    status->setText(QStringLiteral("Reading %1...").arg(QString::fromStdString(fileName())));
    show();
    raise();
    const CellRequest request = cell.request;
    start(
        [request](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
            return ReadCellSeries(request, cancel, progress);
        },
        true, request.row);
}

void CellPlotWindow::showRow(int graph, long long row)
{
    if (graph != cell_.graph || graph == 0 || row <= 0 || row == cell_.request.row)
        return;
    cell_.request.row = row;
    if (reading_ && readingWhole_)
        return; // the history read under way: its end reads this row's profile
    placeMarks();
    const CellRequest request = cell_.request;
    start([request](const std::atomic<bool>& cancel,
                    const std::function<void(double)>&) { return ReadRowProfile(request, cancel); },
          false, row);
}

void CellPlotWindow::finished(unsigned generation, CellSeries result, bool whole, long long row)
{
    if (generation != generation_)
        return; // a later read replaced this one
    jobs_.wait();
    reading_ = false;
    if (result.cancelled) {
        emit readEnded();
        return;
    }
    if (whole) {
        series_ = std::move(result);
    } else {
        series_.profile = std::move(result.profile);
        if (result.decimals < 0 || series_.decimals < 0)
            series_.decimals = -1;
        else
            series_.decimals = std::max(series_.decimals, result.decimals);
        if (!result.message.empty())
            series_.message = result.message;
    }
    profileRow_ = row;
    if (!series_.message.empty())
        status->setText(QString::fromStdString(series_.message));
    // Nothing to plot (the file changed or went away): the message stands where the plots
    // would, not beside empty axes.
    const bool nothing = whole && series_.history.empty() && !series_.message.empty();
    plotNote->setText(nothing ? QString::fromStdString(series_.message) : QString());
    plotNote->setVisible(nothing);
    plots_->setVisible(!nothing);
    if (whole) {
        if (nothing)
            status->clear(); // said once, where the plots would stand
        for (QPushButton* b : {bttnSave, bttnReset, bttnSaveData, bttnCopyData})
            b->setEnabled(!nothing);
    }
    if (whole)
        drawHistory();
    drawProfile();
    if (whole) {
        resetView();
    } else {
        // Another year's values may lie elsewhere: the value axis follows them.
        profile->xAxis->rescale();
        const QCPRange range = profile->xAxis->range();
        const double room = range.size() > 0 ? range.size() * 0.03 : 1.0;
        profile->xAxis->setRange(range.lower - room, range.upper + room);
        profile->replot();
    }
    placeMarks();
    emit readEnded();
    // The animation moved on while the history was read: its year's profile follows.
    if (whole && cell_.graph != 0 && row != cell_.request.row) {
        const long long wanted = cell_.request.row;
        cell_.request.row = row;
        showRow(cell_.graph, wanted);
    }
}

std::string CellPlotWindow::fileName() const
{
    return VisibleText(BareFileName(cell_.request.path));
}

double CellPlotWindow::depthOf(long long column) const
{
    // The middle of the column in mm, or the column itself where no thickness is known.
    return series_.thickness > 0 ? (static_cast<double>(column) - 0.5) * series_.thickness
                                 : static_cast<double>(column);
}

std::string CellPlotWindow::valueText(double value) const
{
    if (std::isnan(value))
        return "missing";
    if (series_.decimals >= 0)
        return FixedText(value, 0, series_.decimals);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

void CellPlotWindow::drawHistory()
{
    const auto n = static_cast<qsizetype>(series_.history.size());
    QVector<double> years(n), values(n);
    for (qsizetype i = 0; i < n; ++i) {
        years[i] = static_cast<double>(cell_.totalRows - i); // row i + 1
        values[i] = series_.history[static_cast<std::size_t>(i)];
    }
    historyGraph_->setData(years, values);
    styleGraph(historyGraph_, static_cast<int>(n));
    const QString units = QString::fromStdString(TrimmedText(series_.units));
    history->yAxis->setLabel(units.isEmpty() ? QStringLiteral("Value") : units);
    for (QCPItemStraightLine* line : boundLines_)
        line->parentPlot()->removeItem(line);
    boundLines_.clear();
    // The class bounds across the value axis of both plots.
    for (double bound : cell_.classBounds) {
        QCPItemStraightLine* across = markLine(history, QColor(120, 120, 120), Qt::DashLine);
        across->point1->setCoords(0, bound);
        across->point2->setCoords(1, bound);
        QCPItemStraightLine* down = markLine(profile, QColor(120, 120, 120), Qt::DashLine);
        down->point1->setCoords(bound, 0);
        down->point2->setCoords(bound, 1);
        boundLines_.push_back(across);
        boundLines_.push_back(down);
    }
    const double low = cell_.request.column > 0
                           ? (static_cast<double>(cell_.request.column) - 1) * series_.thickness
                           : 0;
    historyTitle_->setText(QString::fromStdString(
        fileName() + ": column " + std::to_string(cell_.request.column) +
        (series_.thickness > 0 ? ", depth " + GeneralText(low, 10) + " to " +
                                     GeneralText(low + series_.thickness, 10) + " mm"
                               : std::string())));
}

void CellPlotWindow::drawProfile()
{
    const auto n = static_cast<qsizetype>(series_.profile.size());
    QVector<double> depths(n), values(n);
    for (qsizetype i = 0; i < n; ++i) {
        depths[i] = depthOf(i + 1);
        values[i] = series_.profile[static_cast<std::size_t>(i)];
    }
    profileGraph_->setData(depths, values);
    styleGraph(profileGraph_, static_cast<int>(n));
    const QString units = QString::fromStdString(TrimmedText(series_.units));
    profile->xAxis->setLabel(units.isEmpty() ? QStringLiteral("Value") : units);
    profile->yAxis->setLabel(series_.thickness > 0 ? QStringLiteral("Depth (mm)")
                                                   : QStringLiteral("Column"));
    profileTitle_->setText(
        QString::fromStdString("Year " + std::to_string(cell_.totalRows + 1 - profileRow_) +
                               " BP (row " + std::to_string(profileRow_) + ")"));
}

void CellPlotWindow::placeMarks()
{
    const long long row = cell_.request.row;
    const long long col = cell_.request.column;
    const double year = static_cast<double>(cell_.totalRows + 1 - row);
    const double depth = depthOf(col);
    yearLine_->point1->setCoords(year, 0);
    yearLine_->point2->setCoords(year, 1);
    depthLine_->point1->setCoords(0, depth);
    depthLine_->point2->setCoords(1, depth);
    const auto valueAt = [](const std::vector<double>& v, long long i) {
        return i >= 1 && static_cast<std::size_t>(i) <= v.size()
                   ? v[static_cast<std::size_t>(i - 1)]
                   : std::nan("");
    };
    const double inHistory = valueAt(series_.history, row);
    historyDot_->position->setCoords(year, inHistory);
    historyDot_->setVisible(!std::isnan(inHistory));
    const double inProfile = profileRow_ == row ? valueAt(series_.profile, col) : std::nan("");
    profileDot_->position->setCoords(inProfile, depth);
    profileDot_->setVisible(!std::isnan(inProfile));
    if (series_.message.empty() && !reading_) {
        const std::string units = TrimmedText(series_.units);
        status->setText(QString::fromStdString(
            fileName() + ": year " + std::to_string(cell_.totalRows + 1 - row) + " BP, column " +
            std::to_string(col) + ": " + valueText(inHistory) +
            (units.empty() || std::isnan(inHistory) ? std::string() : " " + units)));
    }
    history->layer(QStringLiteral("marks"))->replot();
    profile->layer(QStringLiteral("marks"))->replot();
}

void CellPlotWindow::resetView()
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

void CellPlotWindow::saveImage()
{
    const auto path = dialogs_.saveFile(this, QStringLiteral("Save image"),
                                        QStringLiteral("PNG image (*.png);;PDF document (*.pdf)"),
                                        QString(), QStringLiteral("png"));
    if (!path)
        return;
    const std::string error = saveTo(*path);
    if (!error.empty())
        dialogs_.message(this, QString::fromStdString(error));
}

std::string CellPlotWindow::saveTo(const std::string& path)
{
    if (const std::string why = refusal_ ? refusal_(path) : std::string(); !why.empty())
        return why;
    const QString name = QString::fromStdString(path);
    try {
        if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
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
        } else {
            WritePng(plots_->grab().toImage(), path);
        }
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}

std::string CellPlotWindow::tables(TableStyle style) const
{
    return CellTables(series_, fileName(), cell_.request.column, profileRow_, cell_.totalRows,
                      style);
}

void CellPlotWindow::saveData()
{
    const auto path =
        dialogs_.saveFile(this, QStringLiteral("Save data"), QStringLiteral("CSV file (*.csv)"),
                          QString(), QStringLiteral("csv"));
    if (!path)
        return;
    if (const std::string error = saveDataTo(*path); !error.empty())
        dialogs_.message(this, QString::fromStdString(error));
}

std::string CellPlotWindow::saveDataTo(const std::string& path)
{
    if (const std::string why = refusal_ ? refusal_(path) : std::string(); !why.empty())
        return why;
    try {
        WholeFile target(path);
        target.write(tables(TableStyle::Csv));
        target.commit();
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}
