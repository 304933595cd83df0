#include "app/MainWindow.h"

#include "core/AppError.h"
#include "data/Paths.h"
#include "data/RowStream.h"

#include "ui/AutoLabel.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"
#include "ui/SignalCatcher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>

// The player: "Show animation", the playback with its keys, and the commands held while the
// frames are shown.

namespace {

/// The animation's view of the main window: its five panels and its progress bar.
class WindowAnimationView final : public PanelsView {
public:
    WindowAnimationView(MainWindow& window, const bool& closing, const bool& stopKey)
        : PanelsView(window.workspace())
        , window_(window)
        , closing_(closing)
        , stopKey_(stopKey)
    {
    }
    /// The set-up played, whose files are watched for a rewrite.
    void setSetup(const AnimationSetup* setup) { setup_ = setup; }
    void showFrame() override
    {
        if (setup_)
            window_.noteChangedFiles(*setup_);
        // The key follows the ranges and the legend as the frames are drawn with them.
        window_.showKey(window_.keyGraphs());
        for (int g = 1; g <= kMostGraphs; ++g)
            image(g)->repaint();
    }
    void setProgress(int position) override { window_.progressBar->setValue(position); }
    bool stopRequested() const override { return closing_ || stopKey_; }
    bool paused() const override { return window_.paused(); }
    bool looping() const override { return window_.looping(); }
    Seek takeSeek() override { return window_.takeSeek(); }
    void profileDrawn(const Profile& profile) override { window_.profileDrawn(profile); }

private:
    ImageControl* image(int graph) const
    {
        ImageControl* const panels[] = {window_.imgANIM, window_.imgANIM1, window_.imgANIM2,
                                        window_.imgANIM3, window_.imgANIM4};
        return panels[graph - 1];
    }
    MainWindow& window_;
    const bool& closing_;
    const bool& stopKey_;
    const AnimationSetup* setup_ = nullptr;
};

} // namespace

bool MainWindow::exportAnimation(const std::string& path, const std::function<bool(int)>& progress,
                                 std::optional<bool> asMp4)
{
    takeGraphCount();
    // A signal that ends the program cancels the export too.
    return workspace_.exportAnimation(
        path, [&](int percent) { return endingSignal_ == 0 && (!progress || progress(percent)); },
        asMp4);
}

void MainWindow::catchSignals()
{
    signals_.reset();
    signals_ = std::make_unique<SignalCatcher>();
    connect(signals_.get(), &SignalCatcher::caught, this, [this](int signal) {
        if (endingSignal_ != 0)
            return;
        endingSignal_ = signal;
        // The playback ends at its next frame, an export at its next step (its file removed);
        // every event loop, a dialog's too, ends, and with the main one the program.
        if (workspace_.playing)
            closing_ = true;
        QCoreApplication::exit(128 + signal);
    });
}

void MainWindow::saveAnimation()
{
    const auto path = dialogs_->saveFile(this, QStringLiteral("Save animation"),
                                         QStringLiteral("Animated GIF (*.gif);;MP4 video (*.mp4)"),
                                         dialogFolder_, QStringLiteral("gif"));
    if (!path)
        return;
    QProgressDialog dialog(
        QStringLiteral("Writing %1").arg(QString::fromStdString(VisibleText(BareFileName(*path)))),
        QStringLiteral("Cancel"), 0, 100, this);
    SetUpWritingProgress(dialog);
    guarded([&] {
        exportAnimation(*path, [&dialog](int percent) {
            dialog.setValue(percent);
            QCoreApplication::processEvents(); // also when the percent stays, at the end
            return !dialog.wasCanceled();
        });
    });
}

void MainWindow::showAnimation()
{
    if (workspace_.playing || workspace_.exporting)
        return; // the commands that start it are disabled while it plays or is exported
    // Graph N is in use when at least N graphs are chosen; graph 1 always.
    takeGraphCount();
    clearImages();
    repaint(); // the cleared window shows while the files are read
    ImageControl* const panels[] = {imgANIM, imgANIM1, imgANIM2, imgANIM3, imgANIM4};
    progressBar->setRange(0, 100);
    progressBar->show();
    youngestYearLabel->setCaption(std::to_string(state_.youngestYear));
    oldestYearLabel->setCaption(std::to_string(state_.oldestYear));
    oldestYearLabel->show();
    youngestYearLabel->show();
    oldestYearLabel->repaint();
    youngestYearLabel->repaint();

    WindowAnimationView view(*this, closing_, stopKey_);
    AnimationSetup setup;
    {
        // Reading five large files takes a moment: say so.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            showPictures();
        });
        setup = workspace_.readyAnimation(view);
    }
    workspace_.animationSetup = setup;
    // The data files are open only while the frames are shown.
    for (auto& rows : workspace_.animationSetup.rows)
        rows.reset();
    for (ImageControl* panel : panels)
        panel->update();
    if (!setup.reRead)
        return;

    // While the frames are shown, the commands that would start another drawing or change
    // the files do nothing; "Special Effects" and "Continuous grayscale" act from the next row.
    const bool selectEnabled = bttnSelectFiles->isEnabled();
    const bool animEnabled = bttnShowAnim->isEnabled();
    const bool groupEnabled = rdgrpNoGraphs->isEnabled();
    const bool legendEnabled = bttnClassLeg->isEnabled();
    bttnSelectFiles->setEnabled(false);
    // A legend read in the middle of the frames would change the colours under the rows
    // still to come with a legend the playback never read.
    bttnClassLeg->setEnabled(false);
    bttnShowAnim->setEnabled(false);
    rdgrpNoGraphs->setEnabled(false);
    workspace_.playing = true;
    changeNotice_.clear();
    paused_ = false;
    looping_ = false;
    seeks_.clear();
    stopKey_ = false;
    enableShowAnimAfterPlayback_ = false;
    qApp->installEventFilter(this);
    showPlayerState();
    const auto restore = qScopeGuard([&] {
        qApp->removeEventFilter(this);
        workspace_.playing = false;
        paused_ = false;
        looping_ = false;
        seeks_.clear();
        stopKey_ = false;
        showPlayerState();
        bttnSelectFiles->setEnabled(selectEnabled);
        bttnShowAnim->setEnabled(animEnabled || enableShowAnimAfterPlayback_);
        rdgrpNoGraphs->setEnabled(groupEnabled);
        bttnClassLeg->setEnabled(legendEnabled && bttnGrayscale->isEnabled());
        // Rows drawn after the last shown frame reach the screen, so that it shows the
        // profile the readout describes.
        for (ImageControl* panel : panels)
            panel->update();
    });
    view.setSetup(&setup);
    PlayAnimation(state_, setup, view, *pump_);
    noteChangedFiles(setup);
}

bool MainWindow::playerKey(QObject* watched, QEvent* e)
{
    // While frames are shown, the player's keys act wherever the focus is in the main window;
    // in another window (Special Effects, a file dialog) they type and close as usual.
    if (!workspace_.playing || !isActiveWindow())
        return false;
    using To = AnimationView::Seek::To;
    if (e->type() == QEvent::MouseButtonPress && watched == progressBar) {
        // A click on the progress bar of a paused playback goes to the year under it.
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (!paused_ || mouse->button() != Qt::LeftButton)
            return false;
        const double width = std::max(progressBar->width() - 1, 1);
        seeks_.push_back({To::Fraction, mouse->position().x() / width});
        return true;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(e);
    if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (keyEvent->key()) {
    case Qt::Key_Space:
        paused_ = !paused_;
        break;
    case Qt::Key_Escape:
        stopKey_ = true;
        break;
    case Qt::Key_L:
        looping_ = !looping_;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Steps while paused; while playing they do what they do anyway.
        if (!paused_)
            return false;
        const int key = keyEvent->key();
        seeks_.push_back({key == Qt::Key_Left    ? To::PreviousFrame
                          : key == Qt::Key_Right ? To::NextFrame
                          : key == Qt::Key_Home  ? To::FirstFrame
                                                 : To::LastRow});
        return true;
    }
    default:
        return false;
    }
    showPlayerState();
    return true;
}

AnimationView::Seek MainWindow::takeSeek()
{
    if (seeks_.empty())
        return {};
    const AnimationView::Seek seek = seeks_.front();
    seeks_.pop_front();
    return seek;
}

QString MainWindow::yearLine() const
{
    return Workspace::yearLineOf(workspace_.shownProfile.row, state_.totalRows);
}

void MainWindow::showPlayerState()
{
    const QString loop =
        looping_ ? QStringLiteral(", L stops looping") : QStringLiteral(", L loops");
    QString text;
    if (!workspace_.playing)
        text = changeNotice_; // a file that changed during the playback stays told
    else if (stopKey_)
        text = QStringLiteral("Stopping the animation");
    else if (paused_)
        // The keys that end or resume first: when the line is cut short, the hints for
        // stepping go before them.
        text = QStringLiteral("Animation paused: Space resumes, Esc stops") + loop +
               QStringLiteral(", Left/Right step, Home/End or a click on the bar jump");
    else
        text = QStringLiteral("Animation playing: Space pauses, Esc stops") + loop;
    // The year shown first, where it can always be read, then a file that changed.
    if (workspace_.playing) {
        if (!changeNotice_.isEmpty())
            text = changeNotice_ + QStringLiteral("; ") + text;
        const QString year = yearLine();
        if (!year.isEmpty())
            text = year + QStringLiteral(" - ") + text;
    }
    // Cut at whole clauses when the line is wider than the label ("Esc stops" never reads
    // "Esc st"); the whole text stays in the tooltip.
    QString shown = text;
    const QFontMetrics metrics(lblReadout->font());
    const QString more = QStringLiteral(" ...");
    while (metrics.horizontalAdvance(shown) > lblReadout->width()) {
        const QString body = shown.endsWith(more) ? shown.chopped(more.size()) : shown;
        const qsizetype cut = std::max(
            {body.lastIndexOf(QStringLiteral(", ")), body.lastIndexOf(QStringLiteral("; ")),
             body.lastIndexOf(QStringLiteral(": ")), body.lastIndexOf(QStringLiteral(" - "))});
        if (cut <= 0)
            break;
        shown = body.left(cut) + more;
    }
    lblReadout->setText(shown);
    lblReadout->setToolTip(text);
}

void MainWindow::profileDrawn(const AnimationView::Profile& profile)
{
    workspace_.shownProfile = profile;
    // A step while paused: the readout tells the cell under the pointer in the year now shown;
    // elsewhere it tells the year.
    if (paused_ && pointerImage_)
        showReadout(pointerImage_, pointerAt_);
    else if (workspace_.playing)
        showPlayerState();
    emit profileShown(profile.row);
}

void MainWindow::noteChangedFiles(const AnimationSetup& setup)
{
    if (!changeNotice_.isEmpty())
        return;
    for (int g = 1; g <= setup.graphs; ++g) {
        const auto& rows = setup.rows[static_cast<std::size_t>(g)];
        if (!rows || rows->changedAt() < 0)
            continue;
        changeNotice_ = QString::fromStdString(
            VisibleText(BareFileName(state_.run(g).path)) +
            " was rewritten or cut short on disk during the playback: its rows end at row " +
            std::to_string(rows->changedAt()));
        showPlayerState();
        return;
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing during the playback ends it at its next frame; the program then ends as usual.
    if (workspace_.playing)
        closing_ = true;
    QWidget::closeEvent(event);
}
