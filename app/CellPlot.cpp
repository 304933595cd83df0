/*
 * Shows the values of one cell over the years and over depth, read in the background and drawn
 * when they arrive. showCell and showRow wrap a reading function and give it to start, which
 * cancels and waits for the job before it, numbers the new read and submits it. The result comes
 * back by a queued call to finished, in the window's thread, where it is stored in series_ and
 * drawn. cell_ tells what is wanted and profileRow_ which row's profile is held; the two differ
 * while the plots catch up with the animation.
 */
#include "app/CellPlot.h"

#include "data/CellTables.h"
#include "data/RunSeries.h"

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
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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

    // One holder for both plots, so that they can be hidden, shown and grabbed as a single widget.
    plots_ = new QWidget(this);
    cellPlots_ = std::make_unique<CellPlots>(plots_);
    history = cellPlots_->history;
    profile = cellPlots_->profile;
    layout->addWidget(plots_, 1);
    plotNote = new QLabel(this);
    plotNote->setAlignment(Qt::AlignCenter);
    plotNote->setWordWrap(true);
    plotNote->setTextFormat(Qt::PlainText);
    plotNote->hide();
    // The same stretch as the plots: when they are hidden the note takes their room and the
    // buttons stay at the bottom.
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
}

CellPlotWindow::~CellPlotWindow()
{
    // The job holds a bare pointer to this window, so it must have ended before the members go.
    stopWorker();
}

void CellPlotWindow::closeEvent(QCloseEvent* event)
{
    // The worker sees the flag between rows and ends; its result, marked cancelled, changes
    // nothing. A later click reads afresh.
    if (reading_ && cancel_) {
        // reading_ stays true until the worker's result reaches finished. Until then it is this
        // flag that keeps late progress from replacing the text below.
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
    // Blocks until the job has returned. Calls it queued before that may still be waiting in the
    // event loop; the generation number sorts those out.
    jobs_.wait();
}

void CellPlotWindow::start(Work work, bool whole, long long row)
{
    // Before cancel_ is replaced below: afterwards the old job's flag would be out of reach, and
    // the wait would last until that read had run to its end.
    stopWorker();
    const unsigned generation = ++generation_;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    reading_ = true;
    readingWhole_ = whole;
    // The job keeps its own share of the flag and takes its settings by value. The flag the runner
    // passes is not used; a read is stopped through cancel_.
    jobs_.submit([this, work = std::move(work), cancel = cancel_, generation, whole,
                  row](const std::atomic<bool>&) {
        // Progress is told now and then; the window shows it when it is still this read's.
        const auto progress = [this, generation](double done) {
            // Widgets and generation_ are touched in the window's thread alone, hence the queued
            // call. The fraction 0.374 is shown as 37%.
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
        // The lambda is mutable so that a long history is moved on to finished, not copied.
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
    // The reading function captures a copy of the cell, because showRow may change cell_ while the
    // worker is still reading.
    start(
        [cell](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
            return ReadCell(cell, cancel, progress);
        },
        true, cell.request.row);
}

void CellPlotWindow::showRow(int graph, long long row)
{
    // Nothing to follow: another graph's animation, a cell that belongs to no graph, no row shown,
    // or the row already marked.
    if (graph != cell_.graph || graph == 0 || row <= 0 || row == cell_.request.row)
        return;
    cell_.request.row = row;
    if (reading_ && readingWhole_)
        return; // the history read under way: its end reads this row's profile
    // The year mark moves at once; the profile follows when its read ends. A profile read still
    // running is replaced by start, so a fast animation does not queue up reads.
    placeMarks();
    const PlotCell cell = cell_;
    start([cell](const std::atomic<bool>& cancel,
                 const std::function<void(double)>&) { return ReadCellProfile(cell, cancel); },
          false, row);
}

void CellPlotWindow::finished(unsigned generation, CellSeries result, bool whole, long long row)
{
    if (generation != generation_)
        return; // a later read replaced this one
    // The job queued this result as its last step, so the wait is short; after it the worker is
    // idle.
    jobs_.wait();
    reading_ = false;
    // Reached when the window was closed during the read: series_ and the plots keep what they
    // had. A read cancelled by a later one has already left at the generation test.
    if (result.cancelled) {
        emit readEnded();
        return;
    }
    if (whole) {
        series_ = std::move(result);
    } else {
        series_.profile = std::move(result.profile);
        // The decimals serve history and profile alike, so the finer of the two wins: 2 and 3 give
        // 3. A negative count means no fixed number, and one such side makes the whole so.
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
        cellPlots_->drawHistory(series_, cell_, fileName());
    cellPlots_->drawProfile(series_, cell_, profileRow_);
    if (whole) {
        resetView();
    } else {
        // Another year's values may lie elsewhere: the value axis follows them.
        cellPlots_->followProfileValues();
    }
    // After reading_ is cleared and the plots are drawn: placeMarks writes the cell's value into
    // the status line when no read is running.
    placeMarks();
    emit readEnded();
    // The animation moved on while the history was read: its year's profile follows.
    if (whole && cell_.graph != 0 && row != cell_.request.row) {
        // Say the history was read with row 10 and the animation is now at 25. The row is set back
        // to 10 first, since showRow returns at once when asked for the row cell_ already has; it
        // then sets 25 and reads that profile.
        const long long wanted = cell_.request.row;
        cell_.request.row = row;
        showRow(cell_.graph, wanted);
    }
}

std::string CellPlotWindow::fileName() const
{
    return VisibleText(BareFileName(cell_.request.path));
}

std::string CellPlotWindow::valueText(double value) const
{
    if (std::isnan(value))
        return "missing";
    if (series_.decimals >= 0)
        return FixedText(value, 0, series_.decimals);
    // Without a fixed number of decimals, the shortest text that reads back as the same double.
    // That takes at most 24 characters, so the buffer is long enough.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

void CellPlotWindow::placeMarks()
{
    // Marks both plots and gives the history's value at the marked year, NaN when it is missing.
    const double inHistory = cellPlots_->placeMarks(series_, cell_, profileRow_);
    const long long row = cell_.request.row;
    const long long col = cell_.request.column;
    // An error text or the progress of a read is left standing.
    if (series_.message.empty() && !reading_) {
        const std::string units = TrimmedText(series_.units);
        status->setText(QString::fromStdString(
            fileName() + ": year " + YearText(series_.yearOf(row, cell_.totalRows)) +
            " BP, column " + std::to_string(col) + ": " + valueText(inHistory) +
            (units.empty() || std::isnan(inHistory) ? std::string() : " " + units)));
    }
}

void CellPlotWindow::resetView()
{
    cellPlots_->resetView();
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
    // Asked before anything is opened, so a refused file is not touched. Without a refusal
    // function no path is refused.
    if (const std::string why = refusal_ ? refusal_(path) : std::string(); !why.empty())
        return why;
    const QString name = QString::fromStdString(path);
    try {
        if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
            cellPlots_->writePdf(path);
        } else {
            // The plots as they stand in the window, at its present size and zoom.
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
        // Last, once the whole table is written; an error before it leaves by the exception and
        // the file is not put in place.
        target.commit();
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}
