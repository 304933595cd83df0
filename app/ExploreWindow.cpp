/*
 * Shows one run, or the difference of two, as a coloured picture of years against depth that can
 * be panned, zoomed, recoloured, compared and saved. open and compareWith lead to scanRuns, whose
 * job scans the files; its result sets run_ and other_ and asks for a read. A change of axes,
 * window size or pixel choice goes through requestRead to readNow, whose job hands its values to
 * showValues; a change of colours, range or title needs only redraw. Jobs touch no widget: their
 * results are queued back to the window, where generation_ tells a late result from the current
 * one. settingAxes_ marks the axis changes made by the code itself.
 */
#include "app/ExploreWindow.h"

#include "app/CompareWindow.h"

#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/NumberText.h"
#include "data/BatchFile.h"
#include "data/Paths.h"
#include "data/Session.h"
#include "data/WholeFile.h"
#include "explore/Difference.h"
#include "explore/ViewTables.h"
#include "ui/Dialogs.h"
#include "ui/FigureParts.h"
#include "ui/SignalCatcher.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace {

/// The explore windows whose time axes are linked, to share their year range.
std::vector<ExploreWindow*>& linkedWindows()
{
    // Built on first use and shared by the explore windows of the process. It holds plain pointers
    // and owns nothing, so a window must take itself out before it is gone; its destructor does
    // that through linkTimeAxes(false).
    static std::vector<ExploreWindow*> windows;
    return windows;
}

QString qText(const std::string& s)
{
    return QString::fromStdString(s);
}

QString number(double v)
{
    return qText(GeneralText(v, 10));
}

/// A number typed in an edit, read as every typed number is; none if the text is not one.
std::optional<double> typedNumber(const QString& text)
{
    return TypedNumber(text.toStdString());
}

} // namespace

// Builds the controls, then the layout, then figure_, and connects the signals last: the handlers
// use figure_, so a control set up earlier must not reach them. An empty refusal or openCell is
// allowed, since both are tested before they are called.
ExploreWindow::ExploreWindow(Dialogs& dialogs,
                             std::function<std::string(const std::string&)> refusal,
                             std::function<void(const PlotCell&)> openCell, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , dialogs_(dialogs)
    , refusal_(std::move(refusal))
    , openCell_(std::move(openCell))
{
    // Closing deletes the window, so whoever keeps a pointer to it needs a QPointer or must drop
    // it in time.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Explore"));
    resize(1100, 720);

    cmbMap = new QComboBox(this);
    // Each item carries its enum value as data, so a map is found with findData and not by its
    // place in the list.
    for (const ColourMap m : AllColourMaps())
        cmbMap->addItem(qText(ColourMapName(m)), static_cast<int>(m));
    cmbMap->setCurrentIndex(cmbMap->findData(static_cast<int>(ColourMap::Viridis)));
    chkReversed = new QCheckBox(QStringLiteral("Reversed"), this);
    chkLog = new QCheckBox(QStringLiteral("Log scale"), this);
    cmbRange = new QComboBox(this);
    // The order of these items must stay that of RangeFrom: the index is cast to it and compared
    // with it.
    cmbRange->addItems({QStringLiteral("Range of the file"), QStringLiteral("Range of the view"),
                        QStringLiteral("2nd to 98th percentile of the view"),
                        QStringLiteral("Typed range")});
    edtLow = new QLineEdit(this);
    edtHigh = new QLineEdit(this);
    edtLow->setToolTip(QStringLiteral("Low end of the colour scale"));
    edtHigh->setToolTip(QStringLiteral("High end of the colour scale"));
    bttnMissing = new QPushButton(QStringLiteral("Missing colour..."), this);
    edtOld = new QLineEdit(this);
    edtYoung = new QLineEdit(this);
    edtTop = new QLineEdit(this);
    edtBottom = new QLineEdit(this);
    // Wide enough for a whole number of the ranges shown ("-36.25", "27.178", "2500") at
    // every width of the window: a crowded row must not shrink them to their last digits.
    for (QLineEdit* e : {edtLow, edtHigh, edtOld, edtYoung, edtTop, edtBottom}) {
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-000000.0000")) + 12);
        e->setMaximumWidth(e->minimumWidth() + 20);
    }
    bttnReset = new QPushButton(QStringLiteral("Reset view"), this);
    bttnReset->setToolTip(QStringLiteral("The whole file (Home)"));
    chkYoungestLeft = new QCheckBox(QStringLiteral("Youngest left"), this);
    lblYears = new QLabel(QStringLiteral("Years BP"), this);
    // A run whose file dates its years shows them as calendar years or as years BP.
    cmbYears = NewYearsChoice(this);
    chkLink = new QCheckBox(QStringLiteral("Link time axes"), this);
    chkLink->setToolTip(QStringLiteral("Explore windows with this ticked share their years"));
    cmbPixel = new QComboBox(this);
    // The order counts: readNow takes index 1 as the mean, and a stopped read puts the index back
    // by the same rule.
    cmbPixel->addItems({QStringLiteral("Pixel shows: last year"),
                        QStringLiteral("Pixel shows: mean of its years")});
    bttnCompare = new QPushButton(QStringLiteral("Compare with..."), this);
    bttnSave = new QPushButton(QStringLiteral("Save figure..."), this);
    bttnSaveData = new QPushButton(QStringLiteral("Save data..."), this);
    // The button opens this menu itself when clicked, so it has no clicked connection like its
    // neighbours. The entries differ only in the flag: the view as drawn, or the whole file.
    auto* dataMenu = new QMenu(bttnSaveData);
    dataMenu->addAction(QStringLiteral("The values in view (CSV)..."), this,
                        [this] { saveDataAsked(false); });
    dataMenu->addAction(QStringLiteral("Every year and layer of the file (CSV)..."), this,
                        [this] { saveDataAsked(true); });
    bttnSaveData->setMenu(dataMenu);
    edtTitle = new QLineEdit(this);
    edtTitle->setToolTip(QStringLiteral("The title of the picture and of saved figures; empty: "
                                        "the file's name and units"));
    plot = new QCustomPlot(this);
    lblReadout = new QLabel(this);
    lblReadout->setTextFormat(Qt::PlainText);
    lblStatus = new QLabel(this);
    lblStatus->setTextFormat(Qt::PlainText);
    progress = new QProgressBar(this);
    progress->setRange(0, 100);
    progress->setMaximumWidth(200);
    progress->hide();

    auto* colours = new QHBoxLayout;
    colours->addWidget(new QLabel(QStringLiteral("Colour map"), this));
    colours->addWidget(cmbMap);
    colours->addWidget(chkReversed);
    colours->addWidget(chkLog);
    colours->addWidget(cmbRange);
    colours->addWidget(edtLow);
    colours->addWidget(edtHigh);
    colours->addWidget(bttnMissing);
    colours->addStretch();
    colours->addWidget(bttnCompare);
    colours->addWidget(bttnSave);
    colours->addWidget(bttnSaveData);
    auto* view = new QHBoxLayout;
    view->addWidget(lblYears);
    view->addWidget(cmbYears);
    view->addWidget(edtOld);
    view->addWidget(edtYoung);
    view->addWidget(new QLabel(QStringLiteral("Depth (mm)"), this));
    view->addWidget(edtTop);
    view->addWidget(edtBottom);
    view->addWidget(bttnReset);
    view->addWidget(chkYoungestLeft);
    view->addWidget(chkLink);
    view->addWidget(cmbPixel);
    view->addWidget(new QLabel(QStringLiteral("Title"), this));
    edtTitle->setMinimumWidth(160);
    view->addWidget(edtTitle, 1);
    // Long texts (a readout of two files, a long name) never widen the window.
    for (QLabel* label : {lblReadout, lblStatus})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* bottom = new QGridLayout;
    bottom->addWidget(lblReadout, 0, 0, 1, 2);
    bottom->addWidget(lblStatus, 1, 0);
    bottom->addWidget(progress, 1, 1);
    bottom->setColumnStretch(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(colours);
    layout->addLayout(view);
    layout->addWidget(plot, 1);
    layout->addLayout(bottom);

    figure_ = std::make_unique<ExploreFigure>(plot);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    // Without tracking Qt reports moves only while a button is held, and the readout would not
    // follow a free pointer.
    plot->setMouseTracking(true);
    // A drag pans; with Shift held it draws a box to zoom into.
    connect(plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
        // Kept for the release, which measures from here whether the mouse was clicked or dragged.
        // The rectangle mode is set at the same moment, as QCustomPlot emits this signal before it
        // starts its own drag or box.
        pressedAt_ = event->position();
        plot->setSelectionRectMode(event->modifiers() & Qt::ShiftModifier ? QCP::srmZoom
                                                                          : QCP::srmNone);
    });
    connect(plot, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* event) { lblReadout->setText(readoutAt(event->position())); });
    connect(plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* event) {
        // A click, not the end of a drag, opens the cell's history.
        if (event->button() != Qt::LeftButton || plot->selectionRectMode() != QCP::srmNone)
            return;
        // The distance is the sum of both directions, in pixels: 2 across and 1 down make 3 and
        // still count as a click, 2 and 2 make 4 and count as a drag.
        if ((event->position() - pressedAt_).manhattanLength() > 3)
            return;
        if (const auto cell = cellAt(event->position()); cell && openCell_)
            openCell_(*cell);
    });
    // Drags and wheel zooms arrive here, and so do ranges set by a linked window. Changes made
    // under settingAxes_ arrive too, but axesChanged drops them.
    connect(plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this] { axesChanged(); });
    connect(plot->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this] { axesChanged(); });

    // For controls that change only the look: the values already in the figure are drawn again and
    // no file is read.
    const auto restyle = [this] { redraw(); };
    connect(cmbMap, qOverload<int>(&QComboBox::currentIndexChanged), this, restyle);
    connect(chkReversed, &QCheckBox::toggled, this, restyle);
    connect(chkLog, &QCheckBox::toggled, this, [this](bool on) {
        // A typed range with no value above 0 cannot be a log scale: said, and the file's
        // range taken instead of a made-up one.
        const auto a = typedNumber(edtLow->text()), b = typedNumber(edtHigh->text());
        // Only a typed range is tested here; the other choices get their ends from ScaleEnds,
        // which is told whether the scale is logarithmic.
        if (on && cmbRange->currentIndex() == static_cast<int>(RangeFrom::Typed) && a && b &&
            !WhyNotScaleRange(*a, *b, true).empty()) {
            lblStatus->setText(QStringLiteral("The colour range ") +
                               qText(WhyNotScaleRange(*a, *b, true)) +
                               QStringLiteral(": the file's range is taken"));
            // Blocked so that this change does not redraw by itself; the one redraw below then
            // takes the new range and the log scale together and writes the file's ends into the
            // fields.
            const QSignalBlocker block(cmbRange);
            cmbRange->setCurrentIndex(static_cast<int>(RangeFrom::File));
        }
        redraw();
    });
    connect(cmbRange, qOverload<int>(&QComboBox::currentIndexChanged), this, restyle);
    for (QLineEdit* e : {edtLow, edtHigh})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // This runs on Enter and also when the field loses the focus. Both ends are read
            // whichever field was left, because the range is checked as a pair.
            const auto a = typedNumber(edtLow->text()), b = typedNumber(edtHigh->text());
            const std::string why = a && b ? WhyNotScaleRange(*a, *b, chkLog->isChecked()) : "";
            // Equal ends are refused as well as swapped ones: with 5 and 5, 5 < 5 is false. The
            // test is written as a negation so that an end that compares with nothing (NaN) is
            // refused too.
            if (!a || !b || !(*a < *b) || !why.empty()) {
                // The last range stays, its ends shown again; a field that holds no number is
                // named.
                QString told = QStringLiteral("The colour range ") + qText(why);
                if (!a)
                    told = QStringLiteral("The low end of the colour range: ") +
                           qText(NotANumberText(edtLow->text().toStdString()));
                else if (!b)
                    told = QStringLiteral("The high end of the colour range: ") +
                           qText(NotANumberText(edtHigh->text().toStdString()));
                else if (why.empty())
                    told = QStringLiteral("The colour range takes two numbers, the low end "
                                          "below the high end");
                lblStatus->setText(told);
                // The ends come from the scale last drawn, so after a refusal the fields agree
                // with the picture again.
                const ColourScale& shown = figure_->content().scale;
                edtLow->setText(number(shown.low));
                edtHigh->setText(number(shown.high));
                return;
            }
            // The combo box signals only when its index changes. If the range was a typed one
            // already, nothing is sent, and the redraw below is what brings the new ends into the
            // picture.
            cmbRange->setCurrentIndex(static_cast<int>(RangeFrom::Typed));
            redraw();
        });
    // Only Enter applies these limits. Leaving a field does not, so several can be filled in
    // before the view moves.
    for (QLineEdit* e : {edtOld, edtYoung, edtTop, edtBottom})
        connect(e, &QLineEdit::returnPressed, this, [this] { typedLimits(); });
    connect(bttnMissing, &QPushButton::clicked, this, [this] { chooseMissingColour(); });
    connect(bttnReset, &QPushButton::clicked, this, [this] { resetView(); });
    // The axis holds years BP under either choice. Only the texts change, so the fields are
    // written anew and the picture is redrawn without a read.
    connect(cmbYears, &QComboBox::currentIndexChanged, this, [this] {
        updateEdits();
        redraw();
    });
    connect(chkYoungestLeft, &QCheckBox::toggled, this, [this](bool on) {
        // Years BP grow with age, so an axis that is not reversed has the youngest year at its
        // left; reversing it puts the oldest there.
        plot->xAxis->setRangeReversed(!on);
        plot->replot();
    });
    connect(chkLink, &QCheckBox::toggled, this, [this](bool on) { linkTimeAxes(on); });
    // This choice changes the values themselves and not just their look, so it needs a read where
    // the colour controls need a redraw.
    connect(cmbPixel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { requestRead(); });
    connect(bttnCompare, &QPushButton::clicked, this, [this] { compareAsked(); });
    connect(bttnSave, &QPushButton::clicked, this, [this] { saveFigureAsked(); });
    connect(edtTitle, &QLineEdit::editingFinished, this, [this] { redraw(); });

    // Home and Esc act whatever control has the focus (in a text field Home moves the cursor).
    auto* home = new QShortcut(QKeySequence(Qt::Key_Home), this);
    connect(home, &QShortcut::activated, this, [this] { resetView(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { stopReading(); });
}

ExploreWindow::~ExploreWindow()
{
    // After this no linked window can reach this one through the shared list.
    linkTimeAxes(false);
    // jobs_ goes first, its job stopped and waited for.
}

void ExploreWindow::closeEvent(QCloseEvent* event)
{
    // The stop is asked for at closing already, so that less is left to wait for when the window
    // is deleted.
    jobs_.cancelRunning();
    QWidget::closeEvent(event);
}

// Only sets the stop going. The job then comes back with its values marked as cancelled, and the
// handler in readNow hides the bar, resets the pixel choice and emits readEnded.
void ExploreWindow::stopReading()
{
    // Stops a long read (the mean of many years); the picture before it stays.
    jobs_.cancelRunning();
}

void ExploreWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    requestRead(); // more or fewer pixels: other rows to show
}

namespace {

/// The local files among what is dragged.
std::vector<std::string> droppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files.push_back(url.toLocalFile().toStdString());
    return files;
}

} // namespace

void ExploreWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A comparison needs two local files at least, so a drag of one file, or of web addresses
    // alone, is not accepted.
    if (droppedFiles(event->mimeData()).size() > 1)
        event->acceptProposedAction();
}

void ExploreWindow::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = droppedFiles(event->mimeData());
    if (files.size() < 2)
        return;
    event->acceptProposedAction();
    // The files open in a window of their own and this one stays as it is. The new window gets
    // this window's parent, so it does not go when this one is closed.
    OpenCompareWindow(dialogs_, files, refusal_, {}, parentWidget());
}

// Hands a job to jobs_ and catches what it throws. scanRuns deals with AppError itself; whatever
// else a scan throws, and what a read throws, ends here.
void ExploreWindow::post(Job job)
{
    // A newer view: the older read stops. An error that ends a job is said in the window.
    jobs_.submit([this, job = std::move(job)](const std::atomic<bool>& cancel) {
        try {
            job(cancel);
        } catch (const std::exception& error) {
            // Copied out of the exception, which is gone by the time the queued call runs. The
            // call is queued because widgets may be used only in the window's own thread, and Qt
            // drops it if the window is destroyed first.
            const QString text = QString::fromUtf8(error.what());
            QMetaObject::invokeMethod(
                this,
                [this, text] {
                    reading_ = false;
                    progress->hide();
                    lblStatus->setText(text);
                    emit readEnded();
                },
                Qt::QueuedConnection);
        }
    });
}

// Starts the window on a file, with an optional second one to subtract or be subtracted; an empty
// name means none. The file is scanned in a job, so this returns before anything is shown.
void ExploreWindow::open(const std::string& path, const std::string& other,
                         const ClassLegend* legend)
{
    // A null legend and one with a count of 0 both mean no legend. The pointer is not kept after
    // the call.
    hasLegend_ = legend && legend->count > 0;
    if (hasLegend_)
        legend_ = *legend;
    // The legend map only with a legend to show.
    const int legendItem = cmbMap->findData(static_cast<int>(ColourMap::Legend));
    // The item is disabled rather than removed, so the list keeps its places. If the map is not in
    // the list, item() gives null and nothing happens.
    if (auto* model = qobject_cast<QStandardItemModel*>(cmbMap->model()))
        if (QStandardItem* item = model->item(legendItem))
            item->setEnabled(hasLegend_);
    setWindowTitle(QStringLiteral("Explore: ") + qText(VisibleText(BareFileName(path))));
    // What a netCDF file leaves open (its variable, an index along its other dimensions) is
    // asked first; cancelled, nothing is opened.
    const std::optional<ChosenRun> first = ChooseRun(dialogs_, this, path);
    if (!first)
        return;
    std::optional<ChosenRun> second;
    // The second file is asked about only when there is a name, and its answer is stored within
    // the test. If it is cancelled, the first choice is dropped as well.
    if (!other.empty() && !(second = ChooseRun(dialogs_, this, other)))
        return;
    scanRuns(*first, second);
}

// Adds, replaces or, with an empty name, ends the comparison. The first file keeps the choice made
// when it was opened, so nothing is asked about it again, but it is scanned anew along with the
// second.
void ExploreWindow::compareWith(const std::string& other)
{
    if (!run_)
        return;
    // The map set for differences makes no sense for one file's values, so the default map comes
    // back.
    if (other.empty())
        cmbMap->setCurrentIndex(cmbMap->findData(static_cast<int>(ColourMap::Viridis)));
    std::optional<ChosenRun> second;
    if (!other.empty() && !(second = ChooseRun(dialogs_, this, other)))
        return;
    scanRuns({run_->name(), run_->choice}, second);
}

void ExploreWindow::scanRuns(const ChosenRun& path, const std::optional<ChosenRun>& other)
{
    reading_ = true;
    lblStatus->setText(QStringLiteral("Reading ") + qText(VisibleText(BareFileName(path.name))) +
                       QStringLiteral("..."));
    // readNow counts up the same number, so a scan and a read outdate each other: only the result
    // of the one started last is used.
    const unsigned generation = ++generation_;
    // The names and choices are captured by value, as the job outlives this call. It takes no
    // notice of the cancel flag: a scan runs to its end, and the generation decides whether its
    // result counts.
    post([this, path, other, generation](const std::atomic<bool>&) {
        // Shared and constant: the job's thread and the window may both read a run, and a read
        // still under way keeps its run alive after run_ has been replaced.
        std::shared_ptr<const ScannedRun> first, second;
        std::string error;
        try {
            first = std::make_shared<const ScannedRun>(ScanRun(path.name, path.choice));
            if (other)
                second = std::make_shared<const ScannedRun>(ScanRun(other->name, other->choice));
            // The second pointer is null without a comparison and is skipped. A run that cannot be
            // drawn against depth is refused through the same path as a failed scan.
            for (const auto& run : {first, second})
                if (run)
                    if (const std::string why = WhyNoDepthAxis(*run); !why.empty())
                        throw AppError(why);
        } catch (const AppError& e) {
            error = e.what();
        }
        QMetaObject::invokeMethod(
            this,
            [this, first, second, error, generation, other] {
                // Checked before anything is touched, so an outdated scan leaves the runs, the
                // title and the status line alone.
                if (generation != generation_)
                    return;
                reading_ = false;
                // After a failed scan run_ and other_ keep what they held, so the picture before
                // it can still be used.
                if (!error.empty()) {
                    lblStatus->setText(qText(error));
                    dialogs_.message(this, qText(error));
                    emit readEnded();
                    return;
                }
                // Must be worked out before run_ is replaced. Another file, or another choice
                // within the same file, starts from the whole view; the same run, as when a
                // comparison is added, keeps the years and depths on the screen.
                const bool fresh =
                    !run_ || run_->name() != first->name() || run_->chosen != first->chosen;
                run_ = first;
                other_ = second;
                // Calendar years are offered only if both files date their years. Otherwise the
                // choice is hidden, and calendarYears() then answers no whatever its index is.
                const bool dated = first->datedYears && (!second || second->datedYears);
                lblYears->setVisible(!dated);
                cmbYears->setVisible(dated);
                // Classes of values say nothing of differences.
                const int legendItem = cmbMap->findData(static_cast<int>(ColourMap::Legend));
                if (auto* model = qobject_cast<QStandardItemModel*>(cmbMap->model()))
                    if (QStandardItem* item = model->item(legendItem))
                        item->setEnabled(hasLegend_ && !second);
                if (second)
                    cmbMap->setCurrentIndex(
                        cmbMap->findData(static_cast<int>(ColourMap::BlueWhiteRed)));
                // Only a range of the file is changed to that of the view here; a percentile or
                // typed range stays as chosen.
                if (second && cmbRange->currentIndex() == static_cast<int>(RangeFrom::File))
                    cmbRange->setCurrentIndex(static_cast<int>(RangeFrom::View));
                setWindowTitle(QStringLiteral("Explore: ") + qText(defaultTitle()));
                lblStatus->setText(summary());
                // Either branch ends in requestRead. readEnded is therefore not emitted here but
                // once that read is done.
                if (fresh)
                    resetView();
                else
                    requestRead();
            },
            Qt::QueuedConnection);
    });
}

// The axes hold years BP and depths in mm, so the larger year is the older and the smaller depth
// the upper one: an axis from -50 to 2000 gives youngYear -50 and oldYear 2000. The size is kept
// at 1 pixel at least, for a plot that has no room yet.
ViewWindow ExploreWindow::windowNow() const
{
    ViewWindow w;
    const QCPRange years = plot->xAxis->range(), depths = plot->yAxis->range();
    w.oldYear = years.upper;
    w.youngYear = years.lower;
    w.topMm = depths.lower;
    w.bottomMm = depths.upper;
    w.width = std::max(1, plot->axisRect()->width());
    w.height = std::max(1, plot->axisRect()->height());
    return w;
}

void ExploreWindow::resetView()
{
    if (!run_)
        return;
    // The longer file sets the length: with 1200 and 1500 rows the view covers 1500. readNow plans
    // with the same total, and the two must agree.
    const std::int64_t total =
        std::max(run_->scanned.rows, other_ ? other_->scanned.rows : std::int64_t{0});
    const ViewWindow whole = WholeRunWindow(*run_, total);
    setView(whole.oldYear, whole.youngYear, whole.topMm, whole.bottomMm);
}

void ExploreWindow::setView(double oldYear, double youngYear, double topMm, double bottomMm)
{
    // Both axes are set in silence and axesChanged is called once afterwards. It would otherwise
    // run between the two, with new years and old depths. The ends may come in either order; which
    // side is drawn left is a matter of the axis direction.
    settingAxes_ = true;
    plot->xAxis->setRange(std::min(oldYear, youngYear), std::max(oldYear, youngYear));
    plot->yAxis->setRange(std::min(topMm, bottomMm), std::max(topMm, bottomMm));
    settingAxes_ = false;
    axesChanged();
}

// The one place that follows a new view: it writes the fields, passes the years on to the linked
// windows and asks for a read. The depths are not shared.
void ExploreWindow::axesChanged()
{
    if (settingAxes_)
        return;
    updateEdits();
    if (chkLink->isChecked()) {
        // The other linked windows take these years.
        static bool sharing = false;
        // Setting another window's axis runs that window's axesChanged, which would pass the years
        // round again. The static flag, common to the windows, stops it there; each window reached
        // still writes its own fields and asks for its own read.
        if (!sharing) {
            sharing = true;
            for (ExploreWindow* w : linkedWindows())
                if (w != this && w->plot->xAxis->range() != plot->xAxis->range()) {
                    w->plot->xAxis->setRange(plot->xAxis->range());
                    w->plot->replot();
                }
            sharing = false;
        }
    }
    requestRead();
}

void ExploreWindow::linkTimeAxes(bool on)
{
    auto& windows = linkedWindows();
    // Taken out first in either case, so that a window is never listed twice and unlinking one
    // that was not linked does no harm.
    std::erase(windows, this);
    if (on) {
        windows.push_back(this);
        for (ExploreWindow* w : windows)
            if (w != this) {
                // Joining takes the years of the windows already linked.
                plot->xAxis->setRange(w->plot->xAxis->range());
                // One window is enough, as those already linked share their years.
                break;
            }
    }
}

void ExploreWindow::updateEdits()
{
    const QCPRange years = plot->xAxis->range(), depths = plot->yAxis->range();
    // Calendar years: the oldest is the smallest.
    const bool calendar = calendarYears();
    // The axis stays in years BP and only the text is converted: 100 BP is shown as kPresentYearAd
    // - 100. typedLimits does the reverse, so the two must change together.
    edtOld->setText(YearField(calendar ? kPresentYearAd - years.upper : years.upper));
    edtYoung->setText(YearField(calendar ? kPresentYearAd - years.lower : years.lower));
    // Depths are shown to the whole mm: 12.6 reads 13.
    edtTop->setText(QString::number(depths.lower, 'f', 0));
    edtBottom->setText(QString::number(depths.upper, 'f', 0));
}

// Enter in one field applies the four together. A text that is refused leaves the view alone, and
// updateEdits puts the limits of the axes back into the fields.
void ExploreWindow::typedLimits()
{
    const auto oldYear = typedNumber(edtOld->text()), youngYear = typedNumber(edtYoung->text());
    const auto top = typedNumber(edtTop->text()), bottom = typedNumber(edtBottom->text());
    // Both values are dereferenced without a test, so this may be called only once they are known
    // to be there.
    const auto shown = [](const std::optional<double>& a, const std::optional<double>& b) {
        return AxisCanShow(std::min(*a, *b), std::max(*a, *b));
    };
    // A field that holds no number is named, a decimal comma told.
    const std::pair<QLineEdit*, const char*> fields[] = {{edtOld, "The oldest year"},
                                                         {edtYoung, "The youngest year"},
                                                         {edtTop, "The top depth"},
                                                         {edtBottom, "The bottom depth"}};
    for (const auto& [field, name] : fields)
        if (!typedNumber(field->text())) {
            lblStatus->setText(QString::fromUtf8(name) + QStringLiteral(": ") +
                               qText(NotANumberText(field->text().toStdString())));
            updateEdits();
            return;
        }
    // The order matters: || stops at the first missing value, before shown would dereference it.
    if (!oldYear || !youngYear || !top || !bottom || !shown(oldYear, youngYear) ||
        !shown(top, bottom)) {
        lblStatus->setText(
            QStringLiteral("Type the oldest and youngest year %1 and the top and bottom depth in "
                           "mm, as numbers that differ, within -1e250 and 1e250")
                .arg(calendarYears() ? QStringLiteral("AD") : QStringLiteral("BP")));
        updateEdits();
        return;
    }
    // Converted by the same subtraction as in updateEdits, which is its own inverse. setView sorts
    // the ends, so a youngest year typed in the oldest field still gives a valid axis.
    if (calendarYears())
        setView(kPresentYearAd - *oldYear, kPresentYearAd - *youngYear, *top, *bottom);
    else
        setView(*oldYear, *youngYear, *top, *bottom);
}

bool ExploreWindow::calendarYears() const
{
    // isVisibleTo asks whether the box is shown within its window, and so answers rightly before
    // the window itself is on the screen, when isVisible would say no. Index 1 is the calendar
    // choice.
    return cmbYears->isVisibleTo(this) && cmbYears->currentIndex() == 1;
}

void ExploreWindow::requestRead()
{
    if (!run_ || readPending_)
        return;
    readPending_ = true;
    // Every change of this turn of the event loop (both axes of a zoom) makes one read.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the read, so that a change made while it is being set up can ask for the
        // next one. The timer is tied to this window and does not fire once it is destroyed.
        readPending_ = false;
        readNow();
    });
}

// Plans the view for the present size and axes and reads it in a job. The choices are taken from
// the controls here, in the window's thread, because the job may not look at them.
void ExploreWindow::readNow()
{
    if (!run_)
        return;
    plot->replot(); // lays the plot out: the cells' area may have another size now
    const ViewWindow window = windowNow();
    const std::int64_t total =
        std::max(run_->scanned.rows, other_ ? other_->scanned.rows : std::int64_t{0});
    ViewPlan plan = PlanRunView(*run_, total, window);
    const bool mean = cmbPixel->currentIndex() == 1;
    const unsigned generation = ++generation_;
    reading_ = true;
    if (mean && plan.thinnedRows) {
        progress->setValue(0);
        progress->show();
        lblStatus->setText(QStringLiteral("Reading every year in view (Esc stops)"));
    }
    // run and other are the job's own holds on the scanned files: a rescan may replace run_ and
    // other_ while the values are still being read.
    post([this, plan = std::move(plan), run = run_, other = other_, mean,
          generation](const std::atomic<bool>& cancel) {
        // Called from the job with the part done, from 0 to 1; 0.25 sets the bar to 25. The
        // generation is tested on arrival, so an older read cannot move the bar of a newer one.
        const auto told = [this, generation](double done) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, done] {
                    if (generation == generation_)
                        progress->setValue(static_cast<int>(done * 100));
                },
                Qt::QueuedConnection);
        };
        ViewValues values = ReadView(plan, *run, other.get(), mean, cancel, told);
        QMetaObject::invokeMethod(
            this,
            [this, plan, values = std::move(values), generation, run, other, mean]() mutable {
                // The reading_ flag and the bar belong to the newer read by now and are left to
                // it.
                if (generation != generation_) {
                    return; // a newer view is on its way
                }
                reading_ = false;
                progress->hide();
                if (values.cancelled) {
                    // The picture before stays, and the choice says what it shows.
                    const QSignalBlocker quiet(cmbPixel);
                    cmbPixel->setCurrentIndex(shownMean_ ? 1 : 0);
                    lblStatus->setText(QStringLiteral("Stopped; the picture before stays"));
                    emit readEnded();
                    return;
                }
                if (values.fileChanged) {
                    // The file changed since it was scanned: scanned again, then read.
                    lblStatus->setText(qText(values.message));
                    // The choice made for each file is used again, so the user is not asked.
                    // readEnded is not emitted, since the scan leads on to another read.
                    scanRuns({run->name(), run->choice},
                             other ? std::optional<ChosenRun>({other->name(), other->choice})
                                   : std::nullopt);
                    return;
                }
                // Records what the picture shows, which may differ from the combo box while a read
                // is under way. The data export and a stopped read go by this value.
                shownMean_ = mean;
                showValues(std::move(plan), std::move(values));
            },
            Qt::QueuedConnection);
    });
}

// Puts freshly read values into the figure. It is drawn twice: show stores the values first, then
// redraw works out the colour scale, since scaleNow takes the values in view from the figure's own
// content.
void ExploreWindow::showValues(ViewPlan plan, ViewValues values)
{
    if (!values.message.empty())
        lblStatus->setText(qText(values.message));
    else if (run_)
        lblStatus->setText(summary());
    FigureContent content;
    content.plan = std::move(plan);
    content.values = std::move(values);
    content.difference = other_ != nullptr;
    content.window = windowNow();
    content.youngestLeft = chkYoungestLeft->isChecked();
    content.calendarYears = calendarYears();
    content.title = titleNow();
    content.barLabel = barLabelNow();
    content.legend = legend_;
    content.scale = ColourScale{}; // set by redraw, which needs the values
    // A range signal raised while drawing must not count as a new view: it would ask for a read,
    // whose values would be drawn here again, without end.
    settingAxes_ = true;
    figure_->show(content);
    settingAxes_ = false;
    redraw();
    // The readout follows the pointer over the new cells.
    const QPoint pointer = plot->mapFromGlobal(QCursor::pos());
    lblReadout->setText(plot->rect().contains(pointer) ? readoutAt(pointer) : QString());
    emit readEnded();
}

std::string ExploreWindow::titleNow() const
{
    // A title of spaces alone counts as empty, but one with other text is taken as typed, outer
    // spaces included.
    if (!edtTitle->text().trimmed().isEmpty())
        return edtTitle->text().toStdString();
    return defaultTitle();
}

std::string ExploreWindow::defaultTitle() const
{
    return run_ ? ViewTitle(*run_, other_.get()) : std::string();
}

std::string ExploreWindow::barLabelNow() const
{
    return run_ ? BarLabel(*run_, other_.get()) : std::string();
}

// Builds the scale from the controls and the values in the figure. It changes nothing itself;
// redraw stores the result.
ColourScale ExploreWindow::scaleNow() const
{
    ColourScale s;
    s.map = static_cast<ColourMap>(cmbMap->currentData().toInt());
    // The legend map may still be the one selected when there is no legend or when a second file
    // is compared. The scale then uses a map that fits, and the combo box is left as it is.
    if (s.map == ColourMap::Legend && (!hasLegend_ || other_))
        s.map = other_ ? ColourMap::BlueWhiteRed : ColourMap::Viridis;
    s.reversed = chkReversed->isChecked();
    s.logarithmic = chkLog->isChecked();
    s.missing = missing_;
    const FigureContent& c = figure_->content();
    // The values in view, for the ranges that come from them.
    std::vector<double> shown;
    // Before the first read the plan is empty and so is this list; the ends must then come from
    // elsewhere than the view.
    if (!c.plan.empty())
        for (int y = 0; y < c.values.height; ++y)
            for (int x = 0; x < c.values.width; ++x)
                shown.push_back(c.shown(x, y));
    const bool difference = other_ != nullptr;
    const auto [fileLow, fileHigh] =
        run_ ? ViewRange(*run_, other_.get()) : std::pair<double, double>{0, -1};
    std::optional<std::pair<double, double>> typed;
    if (const auto a = typedNumber(edtLow->text()), b = typedNumber(edtHigh->text()); a && b)
        typed = std::pair{*a, *b};
    const auto from = static_cast<RangeFrom>(cmbRange->currentIndex());
    // Typed ends of 5 and 2 are not in order, so the ends last drawn are used. For the other
    // choices the typed pair is passed on unchecked.
    if (from == RangeFrom::Typed && !(typed && typed->first < typed->second))
        typed = std::pair{c.scale.low, c.scale.high}; // a wrong text keeps the ends shown
    const auto [low, high] =
        ScaleEnds(from, shown, fileLow, fileHigh, typed, difference, s.logarithmic);
    s.low = low;
    s.high = high;
    return s;
}

// Draws the values already read with the present controls. It works on a copy of the figure's
// content, so whatever is not set here, such as the plan and the values, stays as it was read.
void ExploreWindow::redraw()
{
    FigureContent content = figure_->content();
    content.scale = scaleNow();
    content.youngestLeft = chkYoungestLeft->isChecked();
    content.calendarYears = calendarYears();
    // Taken from the axes again, as they may have moved since the values were read.
    content.window = windowNow();
    content.title = titleNow();
    edtTitle->setPlaceholderText(QString::fromStdString(defaultTitle()));
    // For a typed range the user's text is left alone. Otherwise the fields show the ends in use;
    // setText does not emit editingFinished, so this does not turn the choice into a typed range.
    if (cmbRange->currentIndex() != static_cast<int>(RangeFrom::Typed)) {
        edtLow->setText(number(content.scale.low));
        edtHigh->setText(number(content.scale.high));
    }
    settingAxes_ = true;
    figure_->show(content);
    settingAxes_ = false;
}

void ExploreWindow::chooseMissingColour()
{
    if (const auto chosen =
            dialogs_.colour(this, QStringLiteral("Colour of missing values"), missing_)) {
        missing_ = *chosen;
        redraw();
    }
}

// Gives back an empty text on success and the reason otherwise, and shows no dialog itself. The
// file's name decides the format.
std::string ExploreWindow::saveFigure(const std::string& path, int width, int height, int dpi)
{
    if (const std::string why = whyNotWrite(path, "figure is"); !why.empty())
        return why;
    try {
        FigureOptions format;
        format.setFormatOf(path);
        figure_->write(path, format.format, width, height, dpi);
    } catch (const AppError& e) {
        return e.what();
    }
    lblStatus->setText(QStringLiteral("Saved ") + qText(VisibleText(path)));
    return {};
}

void ExploreWindow::saveFigureAsked()
{
    const auto path = dialogs_.saveFile(
        this, QStringLiteral("Save figure"),
        QStringLiteral("PNG image (*.png);;PDF document (*.pdf);;SVG image (*.svg)"),
        suggestedFile("png"), QStringLiteral("png"));
    if (!path)
        return;
    // The picture as on the screen, at 300 dpi, unless another size is chosen.
    int dpi = 300;
    // Multiplied before it is divided, as these are whole numbers: 1100 pixels give 330000 / 96 =
    // 3437, while 300 / 96 taken first would be 3 and give 3300.
    int width = plot->width() * dpi / 96, height = plot->height() * dpi / 96;
    if (!dialogs_.figureSize(this, width, height, dpi))
        return;
    const std::string error = saveFigure(*path, width, height, dpi);
    if (!error.empty())
        dialogs_.message(this, qText(error));
}

void ExploreWindow::compareAsked()
{
    const auto path = dialogs_.openFile(
        this, QStringLiteral("Compare with"),
        QStringLiteral("Data files (*.asg *.txt *.nc);;All files (*)"), folderOfRun());
    if (path)
        compareWith(*path);
}

std::string ExploreWindow::whyNotWrite(const std::string& path, const std::string& what) const
{
    // Never over the files this window shows, or the legends beside them (the one it colours
    // with), however they are named; nor over what the run it was opened from reads.
    const std::vector<std::string> inputs =
        FilesRead({run_ ? run_->path : std::string(), other_ ? other_->path : std::string()}, true);
    // what brings its own verb, "figure is" or "data are", so that the message reads well for one
    // thing and for several.
    if (std::string why = WhyNotWriteOverInput(path, inputs, "this window", "the " + what);
        !why.empty())
        return why;
    // Asked only after the window's own files are cleared. An empty function is not called, as
    // that would throw.
    return refusal_ ? refusal_(path) : std::string();
}

QString ExploreWindow::summary() const
{
    if (!run_)
        return {};
    // A difference of numbers in other units is told whenever the file is summed up.
    QString text = qText(RunSummary(*run_)).replace('\n', QStringLiteral("; "));
    if (const std::string notice = UnitsDifferNotice(*run_, other_.get()); !notice.empty())
        text += QStringLiteral(". ") + qText(notice);
    return text;
}

QString ExploreWindow::suggestedFile(const char* suffix) const
{
    // Without a run the dialogs get an empty suggestion.
    if (!run_)
        return {};
    // The data file's name with the new suffix, in its folder.
    return QString::fromStdString(WithSuffix(run_->path, suffix));
}

QString ExploreWindow::folderOfRun() const
{
    return run_ ? QString::fromStdString(std::filesystem::path(run_->path).parent_path().string())
                : QString();
}

std::optional<PlotCell> ExploreWindow::cellAt(const QPointF& at) const
{
    const FigureContent& c = figure_->content();
    // The axis rectangle is tested too, because the coordinates of a point beside it can still be
    // worked out and would name a cell that is not under the pointer.
    if (c.plan.empty() || !run_ || !plot->axisRect()->rect().contains(at.toPoint()))
        return std::nullopt;
    const ViewPlan& p = c.plan;
    const auto xy = CellOfView(p, c.values, plot->xAxis->pixelToCoord(at.x()),
                               plot->yAxis->pixelToCoord(at.y()));
    if (!xy)
        return std::nullopt;
    const auto [x, y] = *xy;
    // x and y count cells of the picture; the plan tells which row and column of the file each
    // stands for. A number of 0 or less is no place in the file, so such a cell has no history to
    // open.
    const std::int64_t row = p.rowOfCell[static_cast<std::size_t>(x)];
    const std::int64_t col = p.columnOfCell[static_cast<std::size_t>(y)];
    if (row <= 0 || col <= 0)
        return std::nullopt;
    PlotCell cell;
    cell.request.path = run_->path;
    cell.request.stamp = run_->stamp;
    cell.request.column = col;
    cell.request.row = row;
    cell.request.index = run_->index;
    cell.totalRows = p.totalRows;
    // The scanned run goes along only when it has a format; otherwise cell.run stays unset and the
    // request alone, with path and stamp, names the file.
    if (run_->format)
        cell.run = run_;
    return cell;
}

QString ExploreWindow::readoutAt(const QPointF& at) const
{
    const FigureContent& c = figure_->content();
    // This also covers what follows: a cell found means that there is a run and that CellOfView
    // has an answer for the same point, so both can be dereferenced.
    if (!cellAt(at))
        return {};
    const auto [x, y] = *CellOfView(c.plan, c.values, plot->xAxis->pixelToCoord(at.x()),
                                    plot->yAxis->pixelToCoord(at.y()));
    // The map that was drawn decides, not the combo box, so the readout matches the colours on the
    // screen.
    const bool byClass = c.scale.map == ColourMap::Legend && hasLegend_;
    // The values shown decide: a difference only when they are of two files.
    return qText(ViewReadout(c.plan, c.values, x, y, *run_, c.difference ? other_.get() : nullptr,
                             byClass ? &legend_ : nullptr, calendarYears()));
}

void ExploreWindow::saveDataAsked(bool wholeFile)
{
    const auto path =
        dialogs_.saveFile(this, QStringLiteral("Save data"), QStringLiteral("CSV file (*.csv)"),
                          suggestedFile("csv"), QStringLiteral("csv"));
    if (!path)
        return;
    if (const std::string error = saveDataTo(*path, wholeFile); !error.empty())
        dialogs_.message(this, qText(error));
}

// Writes the table and gives back an empty text, or the reason why not. Without a run it does
// nothing and reports no error.
std::string ExploreWindow::saveDataTo(const std::string& path, bool wholeFile)
{
    if (!run_)
        return {};
    if (const std::string why = whyNotWrite(path, "data are"); !why.empty())
        return why;
    try {
        // Only commit, at the end, makes the file count. A cancelled or failed export leaves
        // before that line.
        WholeFile target(path);
        if (wholeFile) {
            // Every row of a long file takes seconds: a progress dialog with Cancel holds the
            // windows meanwhile, as the netCDF export does; a signal stops it too.
            QProgressDialog dialog(QStringLiteral("Writing every year of ") +
                                       qText(VisibleText(RunLabel(*run_))),
                                   QStringLiteral("Cancel"), 0, 100, this);
            SetUpWritingProgress(dialog);
            std::atomic<bool> cancel{false};
            // Its own hold on the run: a rescan while the dialog lets events through replaces
            // run_.
            const std::shared_ptr<const ScannedRun> run = run_;
            const bool done = WholeFileTable(
                *run, [&](const std::string& piece) { target.write(piece); }, cancel,
                [&](double fraction) {
                    dialog.setValue(static_cast<int>(fraction * 100));
                    // The writing runs in the window's thread, so events must be let through here
                    // or a click on Cancel would never arrive. The flag set below is the one given
                    // to WholeFileTable, which answers false when stopped.
                    QCoreApplication::processEvents();
                    if (dialog.wasCanceled() || SignalCatcher::caughtSignal() != 0)
                        cancel = true;
                });
            if (!done) {
                lblStatus->setText(QStringLiteral("Cancelled; nothing is written"));
                // Cancelling is no error: the empty text keeps saveDataAsked from showing a
                // message, and the status line tells what happened.
                return {};
            }
        } else {
            // Written from the content of the figure with shownMean_, so the file holds the values
            // on the screen even if a newer read is under way.
            const FigureContent& c = figure_->content();
            target.write(ViewTable(c.plan, c.values, *run_, other_.get(), shownMean_));
        }
        target.commit();
    } catch (const AppError& e) {
        return e.what();
    }
    lblStatus->setText(QStringLiteral("Saved ") + qText(VisibleText(path)));
    return {};
}

// Makes the window, gives it a legend and shows it. The window deletes itself when closed, so the
// pointer returned is good only until then.
ExploreWindow* OpenExploreWindow(Dialogs& dialogs, const Session& session, const std::string& path,
                                 const std::string& other,
                                 std::function<std::string(const std::string&)> refusal,
                                 std::function<void(const PlotCell&)> openCell, QWidget* parent)
{
    auto* window = new ExploreWindow(dialogs, std::move(refusal), std::move(openCell), parent);
    // The class legend loaded; without one, the legend beside the file, if it reads.
    ClassLegend legend = session.legend;
    // The copy made above is what gets filled, so the session's own legend is not changed. A
    // legend file that fails to read counts as none, which open recognises by the count of 0.
    if (session.grayscale || legend.count <= 0) {
        try {
            ReadLegendFileAt(legend, LegendFileName(path));
        } catch (const AppError&) {
            legend.count = 0;
        }
    }
    // The file may be asked about before the window appears. If that is cancelled, the window is
    // shown all the same, without a run. Results of the scan are queued, so a caller can still
    // connect to readEnded after this returns.
    window->open(path, other, &legend);
    window->show();
    return window;
}

// Opens the window without a main window behind it, with a session made just for this. The list
// must hold one file at least, as at(0) throws on an empty one; a second is compared with the
// first and further ones are only protected. dialogs is kept by reference and must outlive the
// windows.
ExploreWindow* OpenExploreAlone(Dialogs& dialogs, const std::vector<std::string>& files)
{
    // What it reads: the files it shows, the legends beside them, and the batch file of the
    // working folder; its history window refuses to write over them too.
    Session session;
    session.batchFile = BatchPath(kBatchFileName, WorkingFolder());
    std::vector<std::string> read = FilesRead(files, true);
    for (const std::string& file : session.filesRead(true))
        read.push_back(file);
    // The list is captured by value, since the check is used long after this function has
    // returned.
    const auto refusal = [read](const std::string& target) {
        return WhyNotWriteOverInput(target, read, "this run", "the file is");
    };
    // The click handler is made before the window exists, so it reaches the window through shown,
    // which is filled in below. Both pointers are shared with the handler but own no window.
    auto history = std::make_shared<QPointer<CellPlotWindow>>();
    auto shown = std::make_shared<QPointer<ExploreWindow>>();
    ExploreWindow* window = OpenExploreWindow(
        dialogs, session, files.at(0), files.size() > 1 ? files[1] : std::string(), refusal,
        [&dialogs, refusal, history, shown](const PlotCell& cell) {
            // One history window serves click after click. The QPointer turns null when that
            // window is destroyed, and the next click then makes a new one.
            if (!*history)
                *history = new CellPlotWindow(dialogs, refusal, *shown);
            (*history)->showCell(cell);
        });
    *shown = window;
    return window;
}
