/*
 * Draws several runs as panels that share one view of years and depths, alone or as differences
 * from one of them. Paths go through chosenRuns and scanRuns to a scanning thread, and scanned_
 * puts the results into runs_. Changes of settings, size or view end in requestRead, which gathers
 * them into one readNow: it takes the settings from the widgets, lays out the figure, reads the
 * cells on a second thread and shows them by a queued call. Panel k, runs_[k] and names_[k] belong
 * together, and window_ holds the view in years BP whatever the fields show.
 */
#include "app/CompareWindow.h"

#include "app/RunsPlot.h"

#include "core/AppError.h"
#include "core/NumberText.h"
#include "data/BatchFile.h"
#include "data/Paths.h"
#include "data/RunSeries.h"
#include "data/Session.h"
#include "ui/Dialogs.h"
#include "ui/FigureParts.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

QString qText(const std::string& s)
{
    return QString::fromStdString(s);
}

QString number(double v)
{
    return qText(GeneralText(v, 10));
}

// Empty when the text is not a number; the callers test for that before they use the value.
std::optional<double> typedNumber(const QString& text)
{
    return TypedNumber(text.toStdString());
}

} // namespace

CompareWindow::CompareWindow(Dialogs& dialogs,
                             std::function<std::string(const std::string&)> refusal,
                             std::function<void(const ComparedCell&)> openCell, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , dialogs_(dialogs)
    , refusal_(std::move(refusal))
    , openCell_(std::move(openCell))
{
    // The window deletes itself when closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Compare runs"));
    resize(1200, 800);

    cmbMap = new QComboBox(this);
    for (const ColourMap m : AllColourMaps())
        if (m != ColourMap::Legend) // classes are of one run's legend, not of runs compared
            cmbMap->addItem(qText(ColourMapName(m)), static_cast<int>(m));
    // Found by the value kept with the item, not by position: the list leaves one map out, so
    // places and enum values need not agree.
    cmbMap->setCurrentIndex(cmbMap->findData(static_cast<int>(ColourMap::Viridis)));
    chkReversed = new QCheckBox(QStringLiteral("Reversed"), this);
    chkLog = new QCheckBox(QStringLiteral("Log scale"), this);
    cmbRange = new QComboBox(this);
    // Read by position elsewhere: 1 is the typed range.
    cmbRange->addItems({QStringLiteral("Range of all runs"), QStringLiteral("Typed range")});
    edtLow = new QLineEdit(this);
    edtHigh = new QLineEdit(this);
    edtLow->setToolTip(QStringLiteral("Low end of the colour scale"));
    edtHigh->setToolTip(QStringLiteral("High end of the colour scale"));
    bttnMissing = new QPushButton(QStringLiteral("Missing colour..."), this);
    chkEachScale = new QCheckBox(QStringLiteral("Each its own scale"), this);
    cmbReference = new QComboBox(this);
    cmbReference->setToolTip(QStringLiteral("Show the other runs as their differences from one"));
    bttnAdd = new QPushButton(QStringLiteral("Add runs..."), this);
    bttnSave = new QPushButton(QStringLiteral("Save figure..."), this);
    edtOld = new QLineEdit(this);
    edtYoung = new QLineEdit(this);
    edtTop = new QLineEdit(this);
    edtBottom = new QLineEdit(this);
    for (QLineEdit* e : {edtLow, edtHigh, edtOld, edtYoung, edtTop, edtBottom}) {
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-000000.0000")) + 12);
        e->setMaximumWidth(e->minimumWidth() + 20);
    }
    bttnReset = new QPushButton(QStringLiteral("Reset view"), this);
    bttnReset->setToolTip(QStringLiteral("Every run whole (Home)"));
    chkYoungestLeft = new QCheckBox(QStringLiteral("Youngest left"), this);
    // This label and the choice of years below take turns in the same place; scanned_ shows one of
    // them.
    lblYears = new QLabel(QStringLiteral("Years BP"), this);
    // Runs whose files all date their years show them as calendar years or as years BP.
    cmbYears = NewYearsChoice(this);
    cmbPixel = new QComboBox(this);
    cmbPixel->addItems({QStringLiteral("Pixel shows: last year"),
                        QStringLiteral("Pixel shows: mean of its years")});
    spnColumns = new QSpinBox(this);
    // The least value, 0, is shown as "fit" and leaves the number of columns to GridOfPanels.
    spnColumns->setRange(0, 100);
    spnColumns->setSpecialValueText(QStringLiteral("fit"));
    spnColumns->setToolTip(QStringLiteral("Columns of panels; fit: as many as suit the window"));
    chkLetters = new QCheckBox(QStringLiteral("Letters"), this);
    chkLetters->setToolTip(QStringLiteral("Mark the panels a, b, c..."));
    edtLabel = new QLineEdit(this);
    edtLabel->setToolTip(QStringLiteral("The colour bar's label, the quantity and its units; "
                                        "empty: the units"));
    edtTitle = new QLineEdit(this);
    edtTitle->setToolTip(QStringLiteral("The figure's title; empty: none"));
    plot = new QCustomPlot(this);
    lblReadout = new QLabel(this);
    // Plain text, so that a file name holding "<" or "&" is not read as markup.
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
    colours->addWidget(chkEachScale);
    colours->addWidget(new QLabel(QStringLiteral("Differences from"), this));
    colours->addWidget(cmbReference);
    colours->addStretch();
    colours->addWidget(bttnAdd);
    colours->addWidget(bttnSave);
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
    view->addWidget(cmbPixel);
    view->addStretch();
    auto* figureRow = new QHBoxLayout;
    figureRow->addWidget(new QLabel(QStringLiteral("Columns"), this));
    figureRow->addWidget(spnColumns);
    figureRow->addWidget(chkLetters);
    figureRow->addWidget(new QLabel(QStringLiteral("Colour bar label"), this));
    figureRow->addWidget(edtLabel, 1);
    figureRow->addWidget(new QLabel(QStringLiteral("Title"), this));
    figureRow->addWidget(edtTitle, 1);
    // Their text may be long; with its width ignored it cannot widen the window.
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
    layout->addLayout(figureRow);
    layout->addWidget(plot, 1);
    layout->addLayout(bottom);

    figure_ = std::make_unique<CompareFigure>(plot);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // Moves are then reported with no button held, which the readout needs.
    plot->setMouseTracking(true);
    // A drag pans; with Shift held it draws a box to zoom into.
    connect(plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
        // Kept to tell a click from a drag at the release. QCustomPlot sends this signal before it
        // acts on the press, so the mode chosen here already holds for the drag that starts.
        pressedAt_ = event->position();
        plot->setSelectionRectMode(event->modifiers() & Qt::ShiftModifier ? QCP::srmZoom
                                                                          : QCP::srmNone);
    });
    connect(plot, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* event) { lblReadout->setText(readoutAt(event->position())); });
    connect(plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* event) {
        // A click, not the end of a drag, opens the cell's history in every run.
        if (event->button() != Qt::LeftButton || plot->selectionRectMode() != QCP::srmNone)
            return;
        // A shaking hand still clicks: 2 pixels across and 1 down make 3 and count as a click, 2
        // and 2 make 4 and are a drag.
        if ((event->position() - pressedAt_).manhattanLength() > 3)
            return;
        const auto cell = cellAt(event->position());
        if (!cell)
            return;
        // A caller that gave openCell_ shows the cell itself. Otherwise this window makes its own
        // history window at the first click and uses it again for later ones.
        if (openCell_) {
            openCell_(*cell);
            return;
        }
        if (!runsPlot_)
            runsPlot_ = new RunsPlotWindow(
                dialogs_, [this](const std::string& target) { return whyNotWrite(target); }, this);
        runsPlot_->showCells(*cell);
    });
    // A double click on a panel's name renames it.
    connect(plot, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* event) {
        for (int k = 0; k < figure_->panelCount(); ++k)
            if (figure_->panelTitle(k)->outerRect().contains(event->position().toPoint())) {
                const auto name = dialogs_.text(this, QStringLiteral("Name of the panel"),
                                                QStringLiteral("Name (empty: the file's name)"),
                                                figure_->panelTitle(k)->text());
                // A cancelled dialog gives no name and changes nothing; an empty name is an answer
                // and brings the file's name back.
                if (name)
                    renamePanel(k, name->toStdString());
                return;
            }
    });

    // Settings are not passed along: the read takes them from the widgets when it starts, so one
    // handler serves all these controls.
    const auto restyle = [this] { requestRead(); };
    connect(cmbMap, qOverload<int>(&QComboBox::currentIndexChanged), this, restyle);
    connect(chkReversed, &QCheckBox::toggled, this, restyle);
    connect(chkLog, &QCheckBox::toggled, this, restyle);
    connect(cmbRange, qOverload<int>(&QComboBox::currentIndexChanged), this, restyle);
    connect(chkEachScale, &QCheckBox::toggled, this, restyle);
    connect(cmbReference, qOverload<int>(&QComboBox::currentIndexChanged), this, restyle);
    connect(cmbPixel, qOverload<int>(&QComboBox::currentIndexChanged), this, restyle);
    connect(spnColumns, qOverload<int>(&QSpinBox::valueChanged), this, restyle);
    connect(chkLetters, &QCheckBox::toggled, this, restyle);
    // Turning the axis round needs no other cells, so those at hand are drawn again without a
    // read.
    connect(chkYoungestLeft, &QCheckBox::toggled, this, [this] { applyWindow(); });
    // The view itself stays in years BP; the fields are rewritten in the chosen years, then the
    // figure is read with its new labels.
    connect(cmbYears, &QComboBox::currentIndexChanged, this, [this] {
        updateEdits();
        requestRead();
    });
    for (QLineEdit* e : {edtLabel, edtTitle})
        connect(e, &QLineEdit::editingFinished, this, restyle);
    for (QLineEdit* e : {edtLow, edtHigh})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // Whether the scale can take the range depends on its being logarithmic, so that is
            // asked along with the order of the ends. A refused range is explained in the status
            // line and the picture stays.
            const auto a = typedNumber(edtLow->text()), b = typedNumber(edtHigh->text());
            const std::string why = a && b ? WhyNotScaleRange(*a, *b, chkLog->isChecked()) : "";
            if (!a || !b || !(*a < *b) || !why.empty()) {
                lblStatus->setText(
                    why.empty() ? QStringLiteral("The colour range takes two numbers, the low "
                                                 "end below the high end")
                                : QStringLiteral("The colour range ") + qText(why));
                return;
            }
            // Changing the choice sends a signal that asks for the read. When it already stands at
            // the typed range no signal comes, so the read is asked for directly.
            if (cmbRange->currentIndex() != 1)
                cmbRange->setCurrentIndex(1); // reads again
            else
                requestRead();
        });
    // Taken at Return, all four at once: leaving a field half typed does not move the view.
    for (QLineEdit* e : {edtOld, edtYoung, edtTop, edtBottom})
        connect(e, &QLineEdit::returnPressed, this, [this] { typedLimits(); });
    connect(bttnReset, &QPushButton::clicked, this, [this] { resetView(); });
    connect(bttnSave, &QPushButton::clicked, this, [this] { saveFigureAsked(); });
    connect(bttnAdd, &QPushButton::clicked, this, [this] { addAsked(); });
    connect(bttnMissing, &QPushButton::clicked, this, [this] {
        if (const auto chosen =
                dialogs_.colour(this, QStringLiteral("Colour of missing values"), missing_)) {
            missing_ = *chosen;
            requestRead();
        }
    });

    // Home (outside a text field, where it moves the cursor) and Esc.
    auto* home = new QShortcut(QKeySequence(Qt::Key_Home), this);
    connect(home, &QShortcut::activated, this, [this] { resetView(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Stops a read of the view; a scan of files runs on its own runner and goes on.
    connect(escape, &QShortcut::activated, this, [this] { jobs_.cancelRunning(); });
}

CompareWindow::~CompareWindow() = default;

void CompareWindow::closeEvent(QCloseEvent* event)
{
    // The scanning thread looks at this before each file; the read of the view has a cancel flag
    // of its own.
    closing_ = true;
    jobs_.cancelRunning();
    QWidget::closeEvent(event);
}

void CompareWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    requestRead(); // more or fewer pixels, perhaps another grid
}

void CompareWindow::post(Job job)
{
    jobs_.submit([this, job = std::move(job)](const std::atomic<bool>& cancel) {
        // An exception must not leave the worker thread. It is turned into a text for the status
        // line.
        try {
            job(cancel);
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            QMetaObject::invokeMethod(
                this,
                [this, text] {
                    // The failed job did not get as far as queuing its own result, so what that
                    // would have cleared is cleared here, and those waiting for the end of the
                    // read are told.
                    reading_ = false;
                    progress->hide();
                    lblStatus->setText(text);
                    emit readEnded();
                },
                Qt::QueuedConnection);
        }
    });
}

void CompareWindow::open(const std::vector<std::string>& paths)
{
    scanRuns(chosenRuns(paths), ScanFor::Open);
}

std::vector<ChosenRun> CompareWindow::chosenRuns(const std::vector<std::string>& paths)
{
    // What a netCDF file leaves open is asked; a run cancelled there is left out.
    std::vector<ChosenRun> runs;
    // One after another in the window's thread, since ChooseRun may have to ask the user.
    for (const std::string& path : paths)
        if (std::optional<ChosenRun> run = ChooseRun(dialogs_, this, path))
            runs.push_back(std::move(*run));
    return runs;
}

void CompareWindow::addRuns(const std::vector<std::string>& paths)
{
    scanRuns(chosenRuns(paths), ScanFor::Adding);
}

void CompareWindow::scanRuns(std::vector<ChosenRun> paths, ScanFor why)
{
    // One scan at a time, on a thread of its own, to the end: runs added meanwhile wait their
    // turn, and a read of the view never stops a scan. Closing the window stops it at the
    // next file.
    if (scanning_) {
        // Kept with its purpose, so that opening and adding take effect in the order they were
        // asked for.
        waitingScans_.emplace_back(std::move(paths), why);
        return;
    }
    scanning_ = true;
    lblStatus->setText(QStringLiteral("Reading %1 runs...").arg(paths.size()));
    scans_.submit([this, paths = std::move(paths), why](const std::atomic<bool>&) {
        std::vector<std::shared_ptr<const ScannedRun>> scanned;
        std::vector<std::string> refused;
        for (const ChosenRun& path : paths) {
            // Leaves without calling scanned_, as the window is going away.
            if (closing_)
                return;
            // A run that cannot be drawn is said and left out; the others are shown.
            try {
                auto run = std::make_shared<const ScannedRun>(ScanRun(path.name, path.choice));
                // A run that was scanned but cannot be drawn takes the same way out as one that
                // could not be read.
                if (const std::string whyNot = WhyNoFigure(*run); !whyNot.empty())
                    throw AppError(whyNot);
                scanned.push_back(std::move(run));
            } catch (const AppError& e) {
                refused.push_back(e.what());
            }
        }
        // runs_ and the widgets belong to the window's thread, so the lists are handed over by a
        // queued call.
        QMetaObject::invokeMethod(
            this, [this, scanned, refused, why] { scanned_(scanned, refused, why); },
            Qt::QueuedConnection);
    });
}

void CompareWindow::scanned_(const std::vector<std::shared_ptr<const ScannedRun>>& scanned,
                             const std::vector<std::string>& refused, ScanFor why)
{
    // Cleared first: scanRuns, called further down for a waiting list, would otherwise put that
    // list back in the queue.
    scanning_ = false;
    // Asked before the lists change, as it decides below whether the view starts whole.
    const bool first = runs_.empty();
    // A run is matched by its name and by what was chosen in it. One that was refused this time
    // finds no replacement and keeps its earlier scan.
    if (why == ScanFor::Again) {
        // The same runs scanned again after a change: their places, names and view stay.
        for (const auto& run : scanned)
            for (auto& shown : runs_)
                if (shown->name() == run->name() && shown->chosen == run->chosen)
                    shown = run;
    } else {
        // Opening drops the runs shown and the names given to them; adding puts the new ones
        // behind.
        if (why == ScanFor::Open) {
            runs_.clear();
            names_.clear();
        }
        for (const auto& run : scanned) {
            runs_.push_back(run);
            // An empty name for each run keeps the two lists in step; it stands for the name made
            // from the file.
            names_.emplace_back();
        }
    }
    // After runs_ is complete, since the entries are named from it.
    fillReferences();
    std::vector<const ScannedRun*> all;
    for (const auto& run : runs_)
        all.push_back(run.get());
    // Calendar years are offered when every run is dated. One undated run among them brings the
    // plain "Years BP" back.
    lblYears->setVisible(!AllDated(all));
    cmbYears->setVisible(AllDated(all));
    setWindowTitle(QStringLiteral("Compare %1 runs").arg(runs_.size()));
    if (!refused.empty()) {
        std::string said;
        for (const std::string& r : refused)
            said += (said.empty() ? "" : "\n") + r;
        // The status line has room for the first refusal; the dialog lists them all.
        lblStatus->setText(qText(refused.front()));
        dialogs_.message(this, qText(said));
    } else {
        lblStatus->clear();
    }
    if (!waitingScans_.empty()) {
        // Moved out before the entry is erased. The scan then runs on while the runs just received
        // are drawn; its result comes later through this same method.
        auto [paths, next] = std::move(waitingScans_.front());
        waitingScans_.erase(waitingScans_.begin());
        scanRuns(std::move(paths), next);
    }
    if (runs_.empty()) {
        // No read will follow that could tell of the end, so it is told here.
        emit readEnded();
        return;
    }
    // New runs start with everything in view; runs added to others, or scanned again, keep the
    // years and depths being looked at.
    if (why != ScanFor::Again && (first || why == ScanFor::Open))
        resetView();
    else
        requestRead();
}

void CompareWindow::fillReferences()
{
    // Clearing and filling the list would send index changes, each asking for a read.
    const QSignalBlocker quiet(cmbReference);
    const int chosen = cmbReference->currentIndex();
    cmbReference->clear();
    // "none" takes place 0, so run k stands at place k + 1; comparisonNow and readoutAt take the 1
    // off again.
    cmbReference->addItem(QStringLiteral("none"));
    for (const std::string& name : PanelNames(comparisonNow().runs))
        cmbReference->addItem(qText(name));
    // The choice is kept by place. Place 2 stays in a list of 4 but falls back to "none" in a list
    // of 2.
    cmbReference->setCurrentIndex(chosen > 0 && chosen < cmbReference->count() ? chosen : 0);
}

void CompareWindow::renamePanel(int k, const std::string& name)
{
    if (k < 0 || static_cast<std::size_t>(k) >= names_.size())
        return;
    // Kept for later layouts, which start from the files' names and put these over them.
    names_[static_cast<std::size_t>(k)] = VisibleText(name);
    // Just the title changes, so the picture shown is copied, altered and shown again without
    // reading the cells anew.
    CompareContent content = figure_->content();
    if (static_cast<std::size_t>(k) < content.panels.size()) {
        content.panels[static_cast<std::size_t>(k)].title =
            name.empty() ? PanelNames(comparisonNow().runs)[static_cast<std::size_t>(k)]
                         : VisibleText(name);
        // Showing may set the axes; with this flag up, axesChanged does not take that for a move
        // by the user.
        settingAxes_ = true;
        figure_->show(content);
        settingAxes_ = false;
    }
}

void CompareWindow::resetView()
{
    if (runs_.empty())
        return;
    std::vector<const ScannedRun*> runs;
    for (const auto& run : runs_)
        runs.push_back(run.get());
    // From the scans alone, so the whole extent is known before any cells are read.
    const ViewWindow whole = WholeCompareWindow(runs);
    setView(whole.oldYear, whole.youngYear, whole.topMm, whole.bottomMm);
}

void CompareWindow::setView(double oldYear, double youngYear, double topMm, double bottomMm)
{
    // Years BP grow with age, so the larger is the older. The ends may come in either order: 100
    // and 5000 give 5000 as the oldest.
    window_.oldYear = std::max(oldYear, youngYear);
    window_.youngYear = std::min(oldYear, youngYear);
    window_.topMm = std::min(topMm, bottomMm);
    window_.bottomMm = std::max(topMm, bottomMm);
    // The axes move first with the cells at hand, the fields follow, and the new cells come when
    // the read ends.
    applyWindow();
    updateEdits();
    requestRead();
}

void CompareWindow::applyWindow()
{
    // Setting the axes makes them report a change, which would come back here through axesChanged;
    // the flag breaks that circle.
    settingAxes_ = true;
    figure_->setWindow(window_, chkYoungestLeft->isChecked());
    settingAxes_ = false;
    // The cells shown so far at the new axes, drawn once the events of this move are done (a
    // drag or the wheel moves the axes many times), while the new cells are read.
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void CompareWindow::axesChanged(int panel)
{
    // Leaves out the changes the program makes itself, and a panel number the present figure does
    // not have.
    if (settingAxes_ || panel < 0 || panel >= figure_->panelCount())
        return;
    // The panel moved by the user gives its years and depths to all.
    const QCPRange years = figure_->cellsArea(panel)->axis(QCPAxis::atBottom)->range();
    const QCPRange depths = figure_->cellsArea(panel)->axis(QCPAxis::atLeft)->range();
    // A range keeps its lower end below its upper one even when the axis is drawn reversed, so the
    // upper end is the oldest year and the deepest depth.
    window_.oldYear = years.upper;
    window_.youngYear = years.lower;
    window_.topMm = depths.lower;
    window_.bottomMm = depths.upper;
    applyWindow();
    updateEdits();
    requestRead();
}

void CompareWindow::updateEdits()
{
    // Calendar years: the oldest is the smallest.
    const bool calendar = calendarYears();
    // The same subtraction turns BP into calendar years here and calendar years into BP in
    // typedLimits.
    edtOld->setText(YearField(calendar ? kPresentYearAd - window_.oldYear : window_.oldYear));
    edtYoung->setText(YearField(calendar ? kPresentYearAd - window_.youngYear : window_.youngYear));
    // Depths as finely as they are zoomed into (thin layers), years whole.
    edtTop->setText(number(window_.topMm));
    edtBottom->setText(number(window_.bottomMm));
}

void CompareWindow::typedLimits()
{
    const std::pair<QLineEdit*, const char*> fields[] = {{edtOld, "The oldest year"},
                                                         {edtYoung, "The youngest year"},
                                                         {edtTop, "The top depth"},
                                                         {edtBottom, "The bottom depth"}};
    // All four fields must be numbers before one is used. The first that is not is named, and the
    // fields go back to the view in force.
    for (const auto& [field, name] : fields)
        if (!typedNumber(field->text())) {
            lblStatus->setText(QString::fromUtf8(name) + QStringLiteral(": ") +
                               qText(NotANumberText(field->text().toStdString())));
            updateEdits();
            return;
        }
    const double oldYear = *typedNumber(edtOld->text()), youngYear = *typedNumber(edtYoung->text());
    const double top = *typedNumber(edtTop->text()), bottom = *typedNumber(edtBottom->text());
    // Tested in the years as typed and with the ends put in order, so typing them the other way
    // round is no error.
    if (!AxisCanShow(std::min(oldYear, youngYear), std::max(oldYear, youngYear)) ||
        !AxisCanShow(std::min(top, bottom), std::max(top, bottom))) {
        lblStatus->setText(
            QStringLiteral("Type the oldest and youngest year %1 and the top and bottom depth in "
                           "mm, as numbers that differ, within -1e250 and 1e250")
                .arg(calendarYears() ? QStringLiteral("AD") : QStringLiteral("BP")));
        updateEdits();
        return;
    }
    // The smallest calendar year becomes the largest year BP; setView puts the ends in order in
    // any case.
    if (calendarYears())
        setView(kPresentYearAd - oldYear, kPresentYearAd - youngYear, top, bottom);
    else
        setView(oldYear, youngYear, top, bottom);
}

bool CompareWindow::calendarYears() const
{
    // isVisibleTo answers for the choice itself even while the window is not yet shown. Hidden,
    // for runs not all dated, the choice counts as BP whatever entry it was left at.
    return cmbYears->isVisibleTo(this) && cmbYears->currentIndex() == 1;
}

Comparison CompareWindow::comparisonNow() const
{
    Comparison c;
    // Bare pointers: whoever uses the comparison must keep the runs alive, as readNow does with
    // its own copy of runs_.
    for (const auto& run : runs_)
        c.runs.push_back(run.get());
    // "none" gives -1, and place 3 gives run 2.
    c.reference = cmbReference->currentIndex() - 1;
    if (c.reference >= static_cast<int>(c.runs.size()))
        c.reference = -1;
    c.colours.map = static_cast<ColourMap>(cmbMap->currentData().toInt());
    c.colours.reversed = chkReversed->isChecked();
    c.colours.logarithmic = chkLog->isChecked();
    c.colours.eachScale = chkEachScale->isChecked();
    c.colours.missing = missing_;
    const auto a = typedNumber(edtLow->text()), b = typedNumber(edtHigh->text());
    // A typed range that does not hold, say because an end is empty or the scale refuses it, is
    // left unset instead of stopping the read.
    if (cmbRange->currentIndex() == 1 && a && b && *a < *b &&
        WhyNotScaleRange(*a, *b, c.colours.logarithmic).empty())
        c.colours.range = std::pair{*a, *b};
    c.mean = cmbPixel->currentIndex() == 1;
    c.calendarYears = calendarYears();
    c.label = edtLabel->text().toStdString();
    return c;
}

CompareContent CompareWindow::layoutNow(const Comparison& comparison) const
{
    CompareContent content = LayoutOfComparison(comparison, window_);
    for (std::size_t k = 0; k < content.panels.size(); ++k) {
        content.panels[k].youngestLeft = chkYoungestLeft->isChecked();
        // Names given by the user go over those made from the files; an empty one leaves the
        // file's.
        if (k < names_.size() && !names_[k].empty())
            content.panels[k].title = names_[k];
    }
    // The number of columns can depend on the plot's size, which is why a resize asks for a read
    // and may bring another grid.
    content.columns = GridOfPanels(static_cast<int>(runs_.size()), spnColumns->value(),
                                   plot->width(), plot->height())
                          .columns;
    content.letters = chkLetters->isChecked();
    content.title = VisibleText(edtTitle->text().trimmed().toStdString());
    return content;
}

void CompareWindow::requestRead()
{
    // A read already on its way will see the newest settings, since it takes them when it starts.
    // Ten changes in one go cost a single read.
    if (runs_.empty() || readPending_)
        return;
    readPending_ = true;
    // Every change of this turn of the event loop makes one read.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the read, so that a change made during it can ask for the next.
        readPending_ = false;
        readNow();
    });
}

void CompareWindow::readNow()
{
    // Asked again, because opening other runs may have emptied the list since the read was
    // requested.
    if (runs_.empty())
        return;
    Comparison comparison = comparisonNow();
    CompareContent content = layoutNow(comparison);
    // A new layout first (another grid, bars, letters), with the cells shown so far: the cells
    // areas then have the size they are read for.
    if (figure_->laysOutAnew(content)) {
        const CompareContent& shown = figure_->content();
        CompareContent laidOut = content;
        // With as many panels as before, each takes over the cells, scale and label it showed, so
        // the picture does not go blank during the read. With another number, old and new panels
        // cannot be matched by place and the new layout starts without them.
        if (shown.panels.size() == laidOut.panels.size()) {
            for (std::size_t k = 0; k < laidOut.panels.size(); ++k) {
                FigureContent& panel = laidOut.panels[k];
                const FigureContent& before = shown.panels[k];
                panel.plan = before.plan;
                panel.values = before.values;
                panel.scale = before.scale;
                panel.barLabel = before.barLabel;
            }
            laidOut.sharedLabel = shown.sharedLabel;
        }
        settingAxes_ = true;
        // Shown now, not after the read: the size of each cells area is measured below and decides
        // how many cells are read.
        figure_->show(laidOut);
        settingAxes_ = false;
        // Each panel's axes give their moves to all.
        for (int k = 0; k < figure_->panelCount(); ++k) {
            // Dragging, zooming and the link to axesChanged are set up for each panel of the new
            // layout; k is captured by value so that the axes know their panel.
            QCPAxisRect* area = figure_->cellsArea(k);
            area->setRangeDrag(Qt::Horizontal | Qt::Vertical);
            area->setRangeZoom(Qt::Horizontal | Qt::Vertical);
            for (QCPAxis* axis : {area->axis(QCPAxis::atBottom), area->axis(QCPAxis::atLeft)})
                connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                        [this, k] { axesChanged(k); });
        }
    }
    std::vector<QSize> areas;
    // At least one pixel each way, so that a window squeezed very small still gives a size that
    // can be read for.
    for (int k = 0; k < figure_->panelCount(); ++k)
        areas.push_back(figure_->cellsArea(k)->rect().size().expandedTo(QSize(1, 1)));

    // Results and progress carry this number, and those of an older read no longer match it. It is
    // compared in the window's thread alone.
    const unsigned generation = ++generation_;
    reading_ = true;
    // A mean needs every year in view and can take long, so progress is shown for it and not for
    // the quicker choice.
    if (comparison.mean) {
        progress->setValue(0);
        progress->show();
        lblStatus->setText(QStringLiteral("Reading every year in view (Esc stops)"));
    }
    // The job gets its own copies. That of runs_ shares ownership and keeps the comparison's bare
    // pointers valid, even if other runs are opened during the read.
    post([this, comparison, content = std::move(content), areas, runs = runs_,
          generation](const std::atomic<bool>& cancel) mutable {
        const auto told = [this, generation](double done) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, done] {
                    if (generation == generation_)
                        progress->setValue(static_cast<int>(done * 100));
                },
                Qt::QueuedConnection);
        };
        // Fills the content with cells for the measured areas. The text returned is empty on
        // success; the notice and the sign of a changed file are left in the comparison.
        const std::string failed = ReadComparison(comparison, content, areas, cancel, told);
        // Asked after the reading, so a stop that comes at the very end also counts and the
        // possibly partial content is not shown.
        const bool cancelled = cancel.load();
        const bool changed = comparison.fileChanged;
        QMetaObject::invokeMethod(
            this,
            [this, content = std::move(content), failed, cancelled, changed, generation,
             notice = comparison.notice, runs]() mutable {
                if (generation != generation_)
                    return; // a newer view is on its way
                // After the generation test: an older result must not report the end of the newer
                // read still running.
                reading_ = false;
                progress->hide();
                if (cancelled) {
                    lblStatus->setText(QStringLiteral("Stopped; the picture before stays"));
                    emit readEnded();
                    return;
                }
                if (!failed.empty()) {
                    lblStatus->setText(qText(failed));
                    // A file changed since its scan: the runs are scanned again, then read.
                    if (changed) {
                        // The choices made in each file go along, so the user is not asked again.
                        // readEnded is not sent here; it comes from the read that follows the
                        // scan.
                        std::vector<ChosenRun> again;
                        for (const auto& run : runs_)
                            again.push_back({run->name(), run->choice});
                        scanRuns(std::move(again), ScanFor::Again);
                        return;
                    }
                    emit readEnded();
                    return;
                }
                // Also clears the "Reading" text when there is nothing to tell.
                lblStatus->setText(qText(notice));
                settingAxes_ = true;
                figure_->show(content);
                settingAxes_ = false;
                // The fields then show the ends in use, a starting point for typing others.
                // Setting the text this way does not send editingFinished, so no further read
                // starts.
                if (cmbRange->currentIndex() != 1) {
                    // The ends of the shared scale (or of the first panel's own).
                    const ColourScale& s = content.panels.front().scale;
                    edtLow->setText(number(s.low));
                    edtHigh->setText(number(s.high));
                }
                // The cells may have changed under a pointer that did not move, and no mouse event
                // would tell of it.
                const QPoint pointer = plot->mapFromGlobal(QCursor::pos());
                lblReadout->setText(plot->rect().contains(pointer) ? readoutAt(pointer)
                                                                   : QString());
                emit readEnded();
            },
            Qt::QueuedConnection);
    });
}

// Gives the panel under a point and the cell there, or -1. x and y have a meaning just when the
// result is not -1.
int CompareWindow::panelOf(const QPointF& at, int& x, int& y) const
{
    const int k = figure_->panelAt(at);
    // The figure can still show the panels of earlier runs while new ones are being read, so its
    // panel number is checked against runs_ as well.
    if (k < 0 || static_cast<std::size_t>(k) >= runs_.size())
        return -1;
    const FigureContent& c = figure_->content().panels[static_cast<std::size_t>(k)];
    // A panel laid out but not yet read has no cells to point at, and values of another width do
    // not belong to this plan.
    if (c.plan.empty() || c.values.width != static_cast<int>(c.plan.rowOfCell.size()))
        return -1;
    QCPAxisRect* area = figure_->cellsArea(k);
    const auto xy =
        CellOfView(c.plan, c.values, area->axis(QCPAxis::atBottom)->pixelToCoord(at.x()),
                   area->axis(QCPAxis::atLeft)->pixelToCoord(at.y()));
    if (!xy)
        return -1;
    x = xy->first;
    y = xy->second;
    // Rows and columns count from 1; 0 marks a cell of the view with no data behind it, such as
    // one past the run's end.
    if (c.plan.rowOfCell[static_cast<std::size_t>(x)] <= 0 ||
        c.plan.columnOfCell[static_cast<std::size_t>(y)] <= 0)
        return -1;
    return k;
}

QString CompareWindow::readoutAt(const QPointF& at) const
{
    int x = 0, y = 0;
    const int k = panelOf(at, x, y);
    if (k < 0)
        return {};
    const FigureContent& c = figure_->content().panels[static_cast<std::size_t>(k)];
    const ScannedRun& run = *runs_[static_cast<std::size_t>(k)];
    const int reference = cmbReference->currentIndex() - 1;
    // The other run is named when the picture shown is a difference. The choice alone would not
    // do, as it may have changed while the picture waits for its read.
    const ScannedRun* other =
        c.difference && reference >= 0 && static_cast<std::size_t>(reference) < runs_.size()
            ? runs_[static_cast<std::size_t>(reference)].get()
            : nullptr;
    return qText(VisibleText(c.title + ": ")) +
           qText(ViewReadout(c.plan, c.values, x, y, run, other, nullptr, calendarYears()));
}

std::optional<ComparedCell> CompareWindow::cellAt(const QPointF& at) const
{
    int x = 0, y = 0;
    const int k = panelOf(at, x, y);
    if (k < 0)
        return std::nullopt;
    const FigureContent& c = figure_->content().panels[static_cast<std::size_t>(k)];
    const std::int64_t row = c.plan.rowOfCell[static_cast<std::size_t>(x)];
    const std::int64_t col = c.plan.columnOfCell[static_cast<std::size_t>(y)];
    const ScannedRun& clicked = *runs_[static_cast<std::size_t>(k)];
    // The depth of the cell's centre and its year, in every run: the layer holding that depth
    // (a run not that deep has none), the same row (every text file's years counted from the
    // oldest of all), or the row holding the year in a file that states its years.
    const double mm = (clicked.layerTop(col) + clicked.layerBottom(col)) / 2;
    const double year = clicked.yearOfRow(row, c.plan.totalRows);
    ComparedCell out;
    out.depthMm = mm;
    for (std::size_t j = 0; j < runs_.size(); ++j) {
        const ScannedRun& run = *runs_[j];
        // The clicked run keeps its own column, with no search by depth that could land in a
        // neighbour.
        const long long layer = j == static_cast<std::size_t>(k) ? col : LayerAtDepth(run, mm);
        if (layer == 0)
            continue;
        PlotCell cell;
        cell.request.path = run.path;
        cell.request.stamp = run.stamp;
        cell.request.index = run.index;
        // The same year in a run whose file states its years: the row holding it (none past
        // its end).
        cell.request.row = j == static_cast<std::size_t>(k) || run.rowYears.empty()
                               ? row
                               : RowAtYear(run, year, c.plan.totalRows);
        if (run.format)
            cell.run = runs_[j];
        cell.request.column = layer;
        // The same total for each run, so that years counted from the oldest of all agree between
        // them.
        cell.totalRows = c.plan.totalRows;
        if (j == static_cast<std::size_t>(k))
            out.cell = cell;
        out.cells.push_back(std::move(cell));
        out.names.push_back(figure_->content().panels[j].title);
        // Runs without a layer at this depth are skipped, so the place in these lists is not the
        // run's number. With the second of three runs too shallow, the places are 0 and 2.
        out.places.push_back(static_cast<int>(j));
    }
    return out;
}

std::vector<std::string> CompareWindow::paths() const
{
    std::vector<std::string> paths;
    for (const auto& run : runs_)
        paths.push_back(run->path);
    return paths;
}

std::string CompareWindow::whyNotWrite(const std::string& path) const
{
    // The files shown here are checked first, then the caller's own. An empty text means that the
    // path may be written.
    if (std::string why =
            WhyNotWriteOverInput(path, FilesRead(paths(), true), "this window", "the figure is");
        !why.empty())
        return why;
    return refusal_ ? refusal_(path) : std::string();
}

std::string CompareWindow::saveFigure(const std::string& path, int width, int height, int dpi)
{
    // Before the figure is written, so a refused file stays as it is.
    if (const std::string why = whyNotWrite(path); !why.empty())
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

void CompareWindow::saveFigureAsked()
{
    if (runs_.empty())
        return;
    const QString folder =
        QString::fromStdString(std::filesystem::path(runs_.front()->path).parent_path().string());
    const auto path = dialogs_.saveFile(
        this, QStringLiteral("Save figure"),
        QStringLiteral("PNG image (*.png);;PDF document (*.pdf);;SVG image (*.svg)"),
        folder + QStringLiteral("/runs.png"), QStringLiteral("png"));
    if (!path)
        return;
    int dpi = 300;
    // The window's size carried from 96 dots per inch to the figure's: 960 pixels become 960 * 300
    // / 96 = 3000. Multiplying first keeps the whole-number division from losing more than the
    // last fraction.
    int width = plot->width() * dpi / 96, height = plot->height() * dpi / 96;
    if (!dialogs_.figureSize(this, width, height, dpi))
        return;
    if (const std::string error = saveFigure(*path, width, height, dpi); !error.empty())
        dialogs_.message(this, qText(error));
}

void CompareWindow::addAsked()
{
    // The dialog opens beside the first run; with no runs it gets no folder.
    const QString folder =
        runs_.empty() ? QString()
                      : QString::fromStdString(
                            std::filesystem::path(runs_.front()->path).parent_path().string());
    const std::vector<std::string> paths =
        dialogs_.openFiles(this, QStringLiteral("Add runs"),
                           QStringLiteral("Data files (*.asg *.txt *.nc);;All files (*)"), folder);
    if (!paths.empty())
        addRuns(paths);
}

CompareWindow* OpenCompareWindow(Dialogs& dialogs, const std::vector<std::string>& paths,
                                 std::function<std::string(const std::string&)> refusal,
                                 std::function<void(const ComparedCell&)> openCell, QWidget* parent)
{
    // Not owned by the caller: the window deletes itself when closed, and the pointer returned
    // holds until then.
    auto* window = new CompareWindow(dialogs, std::move(refusal), std::move(openCell), parent);
    // The scan's results come through the event loop, so they reach the window after it has been
    // shown.
    window->open(paths);
    window->show();
    return window;
}

CompareWindow* OpenCompareAlone(Dialogs& dialogs, const std::vector<std::string>& files)
{
    // What it reads: the files it shows, the legends beside them, and the batch file of the
    // working folder; its history window refuses to write over them too.
    Session session;
    session.batchFile = BatchPath(kBatchFileName, WorkingFolder());
    std::vector<std::string> read = FilesRead(files, true);
    for (const std::string& file : session.filesRead(true))
        read.push_back(file);
    // The list is captured by value because the window keeps this function long after this one has
    // returned.
    const auto refusal = [read](const std::string& target) {
        return WhyNotWriteOverInput(target, read, "this run", "the file is");
    };
    // No function for opening cells is given, so a click opens the window's own history window.
    return OpenCompareWindow(dialogs, files, refusal, {});
}
