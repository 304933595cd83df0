/*
 * Lays out the main window and turns its buttons, or a batch file in the working folder, into
 * drawings. state_ carries file names, table sizes and the legend choice from one step to the
 * next: the number of graphs, the files and their scan, the legend, then an animation or static
 * graphs. Click handlers with a Do_ counterpart run it through guarded, which shows exceptions in
 * a box; RunBatch calls the Do_ methods it needs directly. During playback an application-wide
 * event filter and a few flags steer pausing, stopping and closing.
 */
#include "app/untTDGraph.h"

#include "animation/Animation.h"
#include "app/BatchFile.h"
#include "colour/Legend.h"
#include "colour/LegendInstall.h"
#include "data/AppError.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "graphs/ClimateStrip.h"
#include "graphs/Readout.h"
#include "graphs/StaticGraphs.h"
#include "specs/untTDSpecs.h"
#include "ui/AutoLabel.h"
#include "ui/Dialogs.h"
#include "ui/ImageControl.h"
#include "ui/QtPump.h"
#include "ui/RadioGroup.h"

#include <filesystem>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <system_error>

namespace {

// The parent owns the button and deletes it, so the window keeps plain pointers and must not
// delete them itself.
QPushButton* makeButton(QWidget* parent, int left, int top, int width, int height,
                        const QString& caption, bool enabled)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, top, width, height);
    button->setEnabled(enabled);
    return button;
}

// With an error_code current_path does not throw. When the folder cannot be determined, for
// example because it was removed, "." is returned, which still means the working folder in a
// relative path.
std::string workingFolder()
{
    std::error_code ec;
    const auto folder = std::filesystem::current_path(ec);
    return ec ? std::string(".") : folder.string();
}

} // namespace

const QString TfrmTDGraph::kFileFilter =
    QStringLiteral("Time/depth data file (*.asg *.tdd *.tdc);;All files (*)");

// k counts from 1 and may not exceed 5, the number of ordinals: 2 gives "Select second Time/Depth
// datafile".
QString TfrmTDGraph::fileDialogTitle(int k)
{
    static const char* const ordinals[] = {"first", "second", "third", "fourth", "fifth"};
    return QStringLiteral("Select %1 Time/Depth datafile").arg(QLatin1String(ordinals[k - 1]));
}

// The window takes ownership of both objects, and a null pointer selects the Qt implementation.
// With CustomizeWindowHint the title bar gets only what is listed, which leaves out the minimise
// and maximise buttons.
TfrmTDGraph::TfrmTDGraph(std::unique_ptr<Dialogs> dialogs, std::unique_ptr<Pump> pump,
                         QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>())
    , pump_(pump ? std::move(pump) : std::make_unique<QtPump>())
{
    setObjectName(QStringLiteral("frmTDGraph"));
    setWindowTitle(QStringLiteral("Vosterim"));
    setFont(QtCanvas::defaultFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    move(141, 0);
    resize(1061, 700);

    const QString filename = QStringLiteral("Filename");
    // Image1 and imgBIG share the same top left corner, so only one of them is meant to be seen at
    // a time. imgBIG starts hidden, and the static graphs later show one or the other depending on
    // the number of graphs.
    Image2 = new ImageControl(this, 32, 480, 1000, 200);
    Image1 = new ImageControl(this, 32, 181, 1000, 200);
    imgBIG = new ImageControl(this, 32, 181, 1000, 450);
    imgBIG->hide();
    Label1 = new AutoLabel(this, 80, 26, 43, 14, filename);
    Label2 = new AutoLabel(this, 80, 46, 43, 14, filename);
    rdgrpNoGraphs = new RadioGroup(this, 7, 2, 65, 126, QStringLiteral(" No. of T/D Graphs "),
                                   {"1", "2", "3", "4", "5"});
    // The index counts from 0, so the number of graphs is itemIndex() + 1, and -1 means that no
    // entry is chosen. Index 0 stands for one graph.
    rdgrpNoGraphs->setItemIndex(0);
    bttnSelectFiles = makeButton(this, 7, 128, 137, 25, QStringLiteral("Select T/D file(s)"), true);
    bttnContLeg =
        makeButton(this, 152, 128, 137, 25, QStringLiteral("Continuous grayscale"), false);
    bttnSpecs = makeButton(this, 6, 155, 138, 25, QStringLiteral("Special Effects"), false);
    bttnShowAnim = makeButton(this, 152, 155, 137, 25, QStringLiteral("Show animation"), false);
    imgANIM = new ImageControl(this, 15, 212, 200, 400);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(535, 183, 410, 20);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    Label3 = new AutoLabel(this, 496, 185, 33, 14, QStringLiteral("Label3"), true);
    Label3->hide();
    Label4 = new AutoLabel(this, 955, 185, 33, 14, QStringLiteral("Label4"));
    Label4->hide();
    imgANIM1 = new ImageControl(this, 223, 212, 200, 400);
    imgANIM2 = new ImageControl(this, 431, 212, 200, 400);
    imgANIM3 = new ImageControl(this, 639, 212, 200, 400);
    imgANIM4 = new ImageControl(this, 848, 212, 200, 400);
    Label5 = new AutoLabel(this, 80, 66, 43, 14, filename);
    Label6 = new AutoLabel(this, 80, 85, 43, 14, filename);
    Label7 = new AutoLabel(this, 80, 104, 43, 14, filename);
    Image4 = new ImageControl(this, 32, 407, 1000, 50);

    const std::pair<QWidget*, const char*> names[] = {
        {Image2, "Image2"},     {Image1, "Image1"},     {imgBIG, "imgBIG"},
        {imgANIM, "imgANIM"},   {imgANIM1, "imgANIM1"}, {imgANIM2, "imgANIM2"},
        {imgANIM3, "imgANIM3"}, {imgANIM4, "imgANIM4"}, {Image4, "Image4"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    // Beyond the classic layout: the static graphs on demand and the readout of the value
    // under the pointer, in the free space right of the buttons.
    bttnShowGraphs = makeButton(this, 297, 155, 137, 25, QStringLiteral("Show graphs"), false);
    lblReadout = new QLabel(this);
    lblReadout->setGeometry(441, 128, 610, 50);
    lblReadout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblReadout->setTextFormat(Qt::PlainText);
    lblReadout->setWordWrap(true);
    // "Show graphs" is usable exactly when "Show animation" is.
    bttnShowAnim->installEventFilter(this);
    // The callbacks capture image by value, because they run long after the loop variable is gone.
    for (ImageControl* image : allImages()) {
        image->onLeave = [this] { lblReadout->clear(); };
        image->onContextMenu = [this, image](const QPoint& at) { imageMenu(image, at); };
    }

    connect(rdgrpNoGraphs, &RadioGroup::clicked, this, &TfrmTDGraph::rdgrpNoGraphsClick);
    connect(bttnSelectFiles, &QPushButton::clicked, this, &TfrmTDGraph::bttnSelectFilesClick);
    connect(bttnContLeg, &QPushButton::clicked, this, &TfrmTDGraph::bttnContLegClick);
    connect(bttnSpecs, &QPushButton::clicked, this, &TfrmTDGraph::bttnSpecsClick);
    connect(bttnShowAnim, &QPushButton::clicked, this, &TfrmTDGraph::bttnShowAnimClick);
    connect(bttnShowGraphs, &QPushButton::clicked, this, &TfrmTDGraph::bttnShowGraphsClick);
    Image1->onMouseMove = [this](const QPoint& at) {
        Image1MouseMove();
        showReadout(Image1, at);
    };
    Image2->onMouseMove = [this](const QPoint& at) {
        Image2MouseMove();
        showReadout(Image2, at);
    };
    for (ImageControl* image : {imgBIG, imgANIM, imgANIM1, imgANIM2, imgANIM3, imgANIM4})
        image->onMouseMove = [this, image](const QPoint& at) {
            imgBIGMouseMove();
            showReadout(image, at);
        };

    FormCreate();
}

TfrmTDGraph::~TfrmTDGraph() = default;

void TfrmTDGraph::FormCreate()
{
    dialogFolder_ = QString::fromStdString(workingFolder());
    // Qt widgets paint double-buffered already.
    state_.YearStep = 10;
    state_.DelayStep = 5;
}

bool TfrmTDGraph::event(QEvent* e)
{
    // The base class handles the event first, since FormActivate may not return before a whole
    // batch run has finished. Its answer is also the one returned, whatever the batch run does.
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate)
        guarded([this] { FormActivate(); });
    return handled;
}

void TfrmTDGraph::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        // Without a window manager nothing activates a new window: ask for it, so that the
        // activation handler (and with it a batch run) runs on a bare X server too.
        raise();
        activateWindow();
    }
}

void TfrmTDGraph::FormActivate()
{
    // The window's background is white (its palette); paint it afresh.
    update();
    std::error_code ec;
    // Every activation looks again, so BatchMode follows what is in the folder now. Through the
    // error_code, a folder that cannot be read counts as having no batch file instead of throwing.
    state_.BatchMode = std::filesystem::is_regular_file(
        std::filesystem::path(workingFolder()) / kBatchFileName, ec);
    if (state_.BatchMode)
        RunBatch();
}

// Goes through the steps a user would take: number of graphs, files, legend, drawing. The order
// matters because each step uses what the earlier ones left in state_. Errors are thrown from here
// and shown by guarded, which surrounds the call of FormActivate.
void TfrmTDGraph::RunBatch()
{
    // The animation lets events through, an activation among them: a batch run is never
    // started inside another one.
    if (batchRunning_)
        return;
    batchRunning_ = true;
    // The guard clears the flag however the method ends, by an exception too; otherwise one failed
    // batch run would block all later ones.
    const auto done = qScopeGuard([this] { batchRunning_ = false; });

    const std::string folder = workingFolder();
    const BatchFile batch = ReadBatchFile(BatchPath(kBatchFileName, folder));
    // Two tests with two messages: this one refuses a negative count or one above MAXGRAPHS, the
    // next one a count from 3 up to MAXGRAPHS. What passes is 0, 1 or 2.
    if (batch.NrGraphs < 0 || batch.NrGraphs > MAXGRAPHS)
        throw AppError(fileMessage("Invalid input", BatchPath(kBatchFileName, folder)) +
                       ", line 1: " + std::to_string(batch.NrGraphs) +
                       " graphs asked for; a batch file asks for 0, 1 or 2 graphs");
    if (batch.NrGraphs > 2)
        throw AppError(fileMessage("Invalid input", BatchPath(kBatchFileName, folder)) +
                       ", line 1: " + std::to_string(batch.NrGraphs) +
                       " graphs asked for, but a batch file names at most two data files");

    // A count of 0 gives index -1, no entry chosen. The button for selecting files is then
    // disabled, and the scan of data files below is skipped.
    rdgrpNoGraphs->setItemIndex(batch.NrGraphs - 1);
    Do_rdgrpNoGraphsClick();
    state_.TDDN1 = BatchPath(batch.file1, folder);
    if (batch.NrGraphs > 1)
        state_.TDDN2 = BatchPath(batch.file2, folder);

    state_.NoCols = 0;
    state_.NoRows = 0;
    bool Success = false;
    ClearImages();
    if (rdgrpNoGraphs->itemIndex() >= 0) {
        state_.ClimFileName = ClimateFileOf(state_.TDDN1, folder);
        Success = !state_.TDDN1.empty() && (batch.NrGraphs < 2 || !state_.TDDN2.empty());
        Label1->setCaption(ShortenedPath(state_.TDDN1));
        Label2->setCaption(ShortenedPath(state_.TDDN2));
        bttnContLeg->setEnabled(Success);
        bttnSpecs->setEnabled(Success);
        if (Success)
            ScanDataFiles(state_, rdgrpNoGraphs->itemIndex() + 1, false);
    }

    if (batch.classLegend()) {
        state_.LegFileName = batch.LegFileName;
        // The legend named in the batch file is installed under the name that LegendFileName
        // derives from the first data file. When the two names are equal it is in place already
        // and nothing needs installing. "Show animation" is enabled here directly, as the
        // continuous legend does in Do_bttnContLegClick.
        const std::string TmpLeg = LegendFileName(state_.TDDN1);
        state_.ContLeg = false;
        bttnShowAnim->setEnabled(true);
        if (TmpLeg != state_.LegFileName)
            InstallLegendFile(state_.LegFileName, TmpLeg);
    } else {
        Do_bttnContLegClick();
    }

    if (batch.animation())
        Do_bttnShowAnimClick();
    else
        Do_bttnShowGraphsClick();
}

// Keeps exceptions from travelling out of an event handler into Qt's event loop, which does not
// support that. After a true answer from errorBox the window carries on, with whatever work had
// changed before it failed; a false answer ends the program.
void TfrmTDGraph::guarded(const std::function<void()>& work)
{
    try {
        work();
        return;
    } catch (const std::exception& error) {
        if (!dialogs_->errorBox(this, QString::fromUtf8(error.what())))
            endProgram();
    }
}

void TfrmTDGraph::endProgram()
{
    // close() comes first so that closeEvent can mark a running playback as closing. The quit is
    // queued, so the event loop carries it out only after the present handler has returned.
    close();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmTDGraph::rdgrpNoGraphsClick()
{
    guarded([this] { Do_rdgrpNoGraphsClick(); });
}
void TfrmTDGraph::bttnSelectFilesClick()
{
    guarded([this] { Do_bttnSelectFilesClick(); });
}
void TfrmTDGraph::bttnContLegClick()
{
    guarded([this] { Do_bttnContLegClick(); });
}
void TfrmTDGraph::bttnShowAnimClick()
{
    guarded([this] { Do_bttnShowAnimClick(); });
}

void TfrmTDGraph::bttnShowGraphsClick()
{
    guarded([this] { Do_bttnShowGraphsClick(); });
}

void TfrmTDGraph::bttnSpecsClick()
{
    if (frmSpecs_)
        frmSpecs_->exec();
}

void TfrmTDGraph::Image1MouseMove()
{
    Image1->setCursor(Qt::CrossCursor);
}
void TfrmTDGraph::Image2MouseMove()
{
    Image2->setCursor(Qt::CrossCursor);
}
void TfrmTDGraph::imgBIGMouseMove()
{
    imgBIG->setCursor(Qt::CrossCursor);
}

void TfrmTDGraph::Do_rdgrpNoGraphsClick()
{
    // Changing the number withdraws the legend button until files have been chosen for the new
    // number. "Special Effects" and "Show animation" keep their state.
    bttnSelectFiles->setEnabled(rdgrpNoGraphs->itemIndex() >= 0);
    bttnContLeg->setEnabled(false);
}

void TfrmTDGraph::Do_bttnSelectFilesClick()
{
    state_.NoCols = 0;
    state_.NoRows = 0;
    bool Success = false;
    ClearImages();
    if (rdgrpNoGraphs->itemIndex() < 0)
        return;
    const int n = rdgrpNoGraphs->itemIndex() + 1;
    // All names are emptied and not just the first n, so that going from five graphs to two leaves
    // no old third name behind.
    for (int k = 1; k <= MAXGRAPHS; ++k)
        state_.TDDN(k).clear();

    // Success ends true only when all n names are filled. The first round starts from true and
    // later ones keep an earlier failure: with three files and the second dialog cancelled it runs
    // true, false, false, although the third dialog still opens.
    for (int k = 1; k <= n; ++k) {
        const auto chosen =
            dialogs_->openFile(this, fileDialogTitle(k), kFileFilter, dialogFolder_);
        if (chosen && !chosen->empty()) {
            state_.TDDN(k) = *chosen;
            dialogFolder_ = QFileInfo(QString::fromStdString(*chosen)).absolutePath();
            if (k == 1)
                state_.ClimFileName = ClimateFileOf(state_.TDDN1, workingFolder());
        }
        // A cancelled dialog does not end the selection: the next file is asked for.
        Success = (k == 1 ? true : Success) && !state_.TDDN(k).empty();
    }

    for (int k = 1; k <= MAXGRAPHS; ++k)
        fileLabel(k)->setCaption(QString());
    for (int k = 1; k <= n; ++k)
        fileLabel(k)->setCaption(BareFileName(state_.TDDN(k)));

    bttnContLeg->setEnabled(Success);
    bttnSpecs->setEnabled(Success);
    if (Success)
        ScanDataFiles(state_, n, true);
}

// Apart from RunBatch this is what first enables "Show animation", so a legend must be chosen
// before anything can be drawn. "Show graphs" follows through the event filter.
void TfrmTDGraph::Do_bttnContLegClick()
{
    ClearImages();
    state_.ContLeg = true;
    // While frames are shown "Show animation" stays disabled; it comes back afterwards.
    if (playing_)
        enableShowAnimAfterPlayback_ = true;
    else
        bttnShowAnim->setEnabled(true);
}

namespace {

/// The animation's view of the main window: its five panels and its progress bar.
class WindowAnimationView final : public AnimationView {
public:
    // The two flags are held as references to the window's own members, so stopRequested sees a
    // change made by an event handler in the middle of the playback. The view must not outlive the
    // window.
    WindowAnimationView(TfrmTDGraph& window, const bool& closing, const bool& stopKey)
        : window_(window)
        , closing_(closing)
        , stopKey_(stopKey)
    {
    }
    Canvas& panel(int graph) override { return image(graph)->canvas(); }
    void showFrame() override
    {
        // repaint() paints at once, whereas update() would leave the frame waiting until the event
        // loop runs again.
        for (int g = 1; g <= MAXGRAPHS; ++g)
            image(g)->repaint();
    }
    void setProgress(int position) override { window_.ProgressBar1->setValue(position); }
    bool stopRequested() const override { return closing_ || stopKey_; }
    bool paused() const override { return window_.paused(); }
    void profileDrawn(int row, int left, int right, const std::vector<Band>& bands) override
    {
        window_.profileDrawn(row, left, right, bands);
    }

private:
    ImageControl* image(int graph) const
    {
        ImageControl* const panels[] = {window_.imgANIM, window_.imgANIM1, window_.imgANIM2,
                                        window_.imgANIM3, window_.imgANIM4};
        return panels[graph - 1];
    }
    TfrmTDGraph& window_;
    const bool& closing_;
    const bool& stopKey_;
};

} // namespace

// Works in two stages: PrepareAnimation reads the files and fills setup, then PlayAnimation shows
// the frames and returns when the playback is over or stopped. The controls changed for the second
// stage are put back by the guard before it.
void TfrmTDGraph::Do_bttnShowAnimClick()
{
    if (playing_)
        return; // the commands that start it are disabled while it plays
    // Graph N is in use when at least N graphs are chosen; graph 1 always.
    const int graphs = std::max(rdgrpNoGraphs->itemIndex() + 1, 1);
    ClearImages();
    for (QWidget* w : std::initializer_list<QWidget*>{Image1, Image2, Image4, imgBIG})
        w->hide();
    repaint();
    ImageControl* const panels[] = {imgANIM, imgANIM1, imgANIM2, imgANIM3, imgANIM4};
    for (int g = 1; g <= MAXGRAPHS; ++g)
        panels[g - 1]->setVisible(g <= graphs);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->show();
    Label4->setCaption(std::to_string(state_.MinNoRows));
    Label3->setCaption(std::to_string(state_.MaxNoRows));
    Label3->show();
    Label4->show();
    // Painted immediately, because the reading of the files that follows does not go through the
    // event loop.
    Label3->repaint();
    Label4->repaint();

    WindowAnimationView view(*this, closing_, stopKey_);
    AnimationSetup setup;
    {
        // Reading five large files takes a moment: say so.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        setup = PrepareAnimation(state_, graphs, view);
    }
    // A copy is kept for readout(), which needs the number of graphs, their row counts and
    // thicknesses after this method has returned.
    animationSetup_ = setup;
    for (ImageControl* panel : panels)
        panel->update();
    // Leaving here comes before any control is disabled or the filter is installed, so there is
    // nothing to put back.
    if (!setup.reRead)
        return;

    // While the frames are shown, the commands that would start another drawing or change
    // the files do nothing; "Special Effects" and "Continuous grayscale" act from the next row.
    const bool selectEnabled = bttnSelectFiles->isEnabled();
    const bool animEnabled = bttnShowAnim->isEnabled();
    const bool groupEnabled = rdgrpNoGraphs->isEnabled();
    bttnSelectFiles->setEnabled(false);
    bttnShowAnim->setEnabled(false);
    rdgrpNoGraphs->setEnabled(false);
    playing_ = true;
    paused_ = false;
    stopKey_ = false;
    enableShowAnimAfterPlayback_ = false;
    qApp->installEventFilter(this);
    showPlayerState();
    // Runs also when PlayAnimation throws, so the filter is taken off and the commands come back
    // in any case. playing_ is cleared before showPlayerState, which then empties the text. "Show
    // animation" is enabled if it was so before or if "Continuous grayscale" was pressed during
    // the playback.
    const auto restore = qScopeGuard([&] {
        qApp->removeEventFilter(this);
        playing_ = false;
        paused_ = false;
        stopKey_ = false;
        showPlayerState();
        bttnSelectFiles->setEnabled(selectEnabled);
        bttnShowAnim->setEnabled(animEnabled || enableShowAnimAfterPlayback_);
        rdgrpNoGraphs->setEnabled(groupEnabled);
    });
    PlayAnimation(state_, setup, view, *pump_);
}

// Serves two installations: on bttnShowAnim from the constructor on, and on the whole application
// during playback. Watching EnabledChange catches a change wherever setEnabled is called. The
// player's keys are consumed by returning true, so that Space does not also press the button that
// has the focus.
bool TfrmTDGraph::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == bttnShowAnim && e->type() == QEvent::EnabledChange)
        bttnShowGraphs->setEnabled(bttnShowAnim->isEnabled());
    // While frames are shown, Space and Esc are the player's keys wherever the focus is.
    if (playing_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Escape) {
            if (key == Qt::Key_Space)
                paused_ = !paused_;
            else
                stopKey_ = true;
            showPlayerState();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmTDGraph::showPlayerState()
{
    // The order ranks the messages: Esc pressed during a pause sets stopKey_ while paused_ is
    // still true, and the text must then tell of stopping.
    if (!playing_)
        lblReadout->clear();
    else if (stopKey_)
        lblReadout->setText(QStringLiteral("Stopping the animation"));
    else if (paused_)
        lblReadout->setText(QStringLiteral("Animation paused: Space resumes, Esc stops"));
    else
        lblReadout->setText(QStringLiteral("Animation playing: Space pauses, Esc stops"));
}

void TfrmTDGraph::imageMenu(ImageControl* image, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Save image..."), this, [this, image] { saveImage(image); });
    menu.addAction(QStringLiteral("Copy image"), this, [this, image] { copyImage(image); });
    menu.exec(globalPos);
}

void TfrmTDGraph::saveImage(ImageControl* image)
{
    const auto path = dialogs_->saveFile(this, QStringLiteral("Save image"),
                                         QStringLiteral("PNG image (*.png)"), dialogFolder_);
    if (!path)
        return;
    QString file = QString::fromStdString(*path);
    // The suffix is added unless it is there in any case: plot becomes plot.png, and plot.PNG
    // stays as it is.
    if (!file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        file += QStringLiteral(".png");
    // The menu does not call this method through guarded, so a failure is thrown inside a guarded
    // call of its own to reach the same error box.
    if (!image->image().save(file, "PNG"))
        guarded(
            [&] { throw AppError(fileMessage("Unable to write to file", file.toStdString())); });
}

void TfrmTDGraph::copyImage(ImageControl* image)
{
    QGuiApplication::clipboard()->setImage(image->image());
}

void TfrmTDGraph::showReadout(ImageControl* image, const QPoint& at)
{
    if (playing_)
        return; // the readout tells the player's keys then
    lblReadout->setText(QString::fromStdString(readout(image, at)));
}

void TfrmTDGraph::profileDrawn(int row, int left, int right,
                               const std::vector<AnimationView::Band>& bands)
{
    // Only the latest profile is kept, each call replacing the one before. readout() takes a row
    // of 0 to mean that nothing has been drawn.
    shownProfile_ = {row, left, right, bands};
}

// Finds the value in one of two ways: for an animation panel from the bands of the latest profile
// and the table in state_, for another image from the cells recorded with it. An empty string
// means there is no value under the pointer.
std::string TfrmTDGraph::readout(ImageControl* image, const QPoint& at) const
{
    ImageControl* const panels[] = {imgANIM, imgANIM1, imgANIM2, imgANIM3, imgANIM4};
    for (int g = 1; g <= MAXGRAPHS; ++g) {
        if (image != panels[g - 1])
            continue;
        const ShownProfile& p = shownProfile_;
        if (p.row == 0 || g > animationSetup_.graphs || at.x() < p.left || at.x() >= p.right)
            return {};
        // Where bands meet, the later one was drawn over the earlier.
        for (auto band = p.bands.rbegin(); band != p.bands.rend(); ++band) {
            // The top belongs to the band and the bottom does not: from 10 to 20 it covers the
            // pixels 10 to 19. Left and right are treated alike above.
            if (at.y() < band->top || at.y() >= band->bottom)
                continue;
            const auto k = static_cast<std::size_t>(g);
            // Graphs can differ in their number of rows, and a shorter one stays at its last: at
            // row 120 a graph with 100 rows is read at row 100. For the text the row is counted
            // from the other end, so with TotalRows 120 row 100 becomes 21.
            const int row = std::min(p.row, animationSetup_.nr[k]);
            const double value = state_.TDDOf(g).at(band->col, row);
            return ReadoutText(state_, static_cast<long long>(state_.TotalRows) + 1 - row,
                               band->col, animationSetup_.thickness[k], value, state_.Eenheden(g));
        }
        return {};
    }
    // The map belongs to the image and is emptied by ClearImages, so a cleared image gives no
    // readout.
    const CellMap::Cell* cell = image->cells.at(at.x(), at.y());
    if (!cell)
        return {};
    return ReadoutText(state_, image->cells.totalRows + 1 - cell->row, cell->col,
                       image->cells.thickness, cell->value, image->cells.units);
}

void TfrmTDGraph::closeEvent(QCloseEvent* event)
{
    // Closing during the playback ends it at its next frame; the program then ends as usual.
    if (playing_)
        closing_ = true;
    QWidget::closeEvent(event);
}

void TfrmTDGraph::Do_bttnShowGraphsClick()
{
    ClearImages();
    for (QWidget* w :
         std::initializer_list<QWidget*>{Image1, Image2, imgBIG, imgANIM, ProgressBar1, imgANIM1,
                                         imgANIM2, imgANIM3, imgANIM4, Label3, Label4})
        w->hide();
    repaint(); // the cleared state shows before the drawing starts

    StaticGraphTargets targets;
    targets.big = &imgBIG->canvas();
    targets.small1 = &Image1->canvas();
    targets.small2 = &Image2->canvas();
    targets.bigCells = &imgBIG->cells;
    targets.small1Cells = &Image1->cells;
    targets.small2Cells = &Image2->cells;
    targets.blockDone = [this](int block) {
        // Decides which image the finished block belongs to: with one graph block 1 shows imgBIG
        // and block 2 leaves Image1 hidden, otherwise it is the other way round. Image2 is shown
        // in both cases. An index of -1 counts as more than one graph here.
        const bool oneGraph = rdgrpNoGraphs->itemIndex() == 0;
        switch (block) {
        case 1:
            imgBIG->setVisible(oneGraph);
            imgBIG->update();
            break;
        case 2:
            Image1->setVisible(!oneGraph);
            Image1->update();
            break;
        case 3:
            Image2->setVisible(true);
            Image2->update();
            break;
        }
    };
    // The climate strip needs the distance that the drawing returns, so it can only be drawn after
    // the graphs.
    const double HDist = DrawStaticGraphs(state_, targets);
    ShowAge(HDist);
}

void TfrmTDGraph::ShowAge(double HDist)
{
    DrawClimateStrip(state_, Image4->canvas(), HDist);
    Image4->update();
}

// Paints the canvases white and forgets the recorded cells and the latest profile, so that the
// pointer does not read values from a picture that is gone. Nothing is hidden, and update() only
// queues the painting; callers that need the blank state at once call repaint() as well.
void TfrmTDGraph::ClearImages()
{
    shownProfile_ = {};
    for (ImageControl* image : allImages()) {
        Canvas& canvas = image->canvas();
        canvas.setPenColor(clWhite);
        canvas.setBrushColor(clWhite);
        canvas.rectangle(0, 0, image->width(), image->height());
        image->cells.clear();
        image->update();
    }
}

AutoLabel* TfrmTDGraph::fileLabel(int k) const
{
    // The third to fifth files use Label5 to Label7, because Label3 and Label4 stand at the ends
    // of the progress bar. k counts from 1.
    AutoLabel* const labels[] = {Label1, Label2, Label5, Label6, Label7};
    return labels[k - 1];
}

std::vector<ImageControl*> TfrmTDGraph::allImages() const
{
    return {imgBIG, imgANIM, imgANIM1, imgANIM2, imgANIM3, imgANIM4, Image1, Image2, Image4};
}
