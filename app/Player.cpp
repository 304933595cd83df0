#include "app/untTDGraph.h"

#include "ui/AutoLabel.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

// The player: "Show animation", the playback with its keys, and the commands held while the
// frames are shown.

namespace {

/// The animation's view of the main window: its five panels and its progress bar.
class WindowAnimationView final : public AnimationView {
public:
    WindowAnimationView(TfrmTDGraph& window, const bool& closing, const bool& stopKey)
        : window_(window)
        , closing_(closing)
        , stopKey_(stopKey)
    {
    }
    Canvas& panel(int graph) override { return image(graph)->canvas(); }
    void showFrame() override
    {
        // The key follows the ranges and the legend as the frames are drawn with them.
        window_.showKey(window_.keyGraphs());
        for (int g = 1; g <= MAXGRAPHS; ++g)
            image(g)->repaint();
    }
    void setProgress(int position) override { window_.ProgressBar1->setValue(position); }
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
    TfrmTDGraph& window_;
    const bool& closing_;
    const bool& stopKey_;
};

} // namespace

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
    animationSetup_ = setup;
    std::vector<int> inUse;
    for (int g = 1; g <= setup.graphs; ++g)
        inUse.push_back(g);
    showKey(inUse);
    // The data files are open only while the frames are shown.
    for (auto& rows : animationSetup_.rows)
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
    bttnSelectFiles->setEnabled(false);
    bttnShowAnim->setEnabled(false);
    rdgrpNoGraphs->setEnabled(false);
    playing_ = true;
    paused_ = false;
    looping_ = false;
    seeks_.clear();
    stopKey_ = false;
    enableShowAnimAfterPlayback_ = false;
    qApp->installEventFilter(this);
    showPlayerState();
    const auto restore = qScopeGuard([&] {
        qApp->removeEventFilter(this);
        playing_ = false;
        paused_ = false;
        looping_ = false;
        seeks_.clear();
        stopKey_ = false;
        showPlayerState();
        bttnSelectFiles->setEnabled(selectEnabled);
        bttnShowAnim->setEnabled(animEnabled || enableShowAnimAfterPlayback_);
        rdgrpNoGraphs->setEnabled(groupEnabled);
        // Rows drawn after the last shown frame reach the screen, so that it shows the
        // profile the readout describes.
        for (ImageControl* panel : panels)
            panel->update();
    });
    PlayAnimation(state_, setup, view, *pump_);
}

bool TfrmTDGraph::playerKey(QObject* watched, QEvent* e)
{
    // While frames are shown, the player's keys act wherever the focus is in the main window;
    // in another window (Special Effects, a file dialog) they type and close as usual.
    if (!playing_ || !isActiveWindow())
        return false;
    using To = AnimationView::Seek::To;
    if (e->type() == QEvent::MouseButtonPress && watched == ProgressBar1) {
        // A click on the progress bar of a paused playback goes to the year under it.
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (!paused_ || mouse->button() != Qt::LeftButton)
            return false;
        const double width = std::max(ProgressBar1->width() - 1, 1);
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

AnimationView::Seek TfrmTDGraph::takeSeek()
{
    if (seeks_.empty())
        return {};
    const AnimationView::Seek seek = seeks_.front();
    seeks_.pop_front();
    return seek;
}

void TfrmTDGraph::showPlayerState()
{
    const QString loop = looping_ ? QStringLiteral(", L stops looping") : QStringLiteral(", L loops");
    if (!playing_)
        lblReadout->clear();
    else if (stopKey_)
        lblReadout->setText(QStringLiteral("Stopping the animation"));
    else if (paused_)
        lblReadout->setText(QStringLiteral("Animation paused: Left/Right step, Home/End or a "
                                           "click on the bar jump; Space resumes") +
                            loop + QStringLiteral(", Esc stops"));
    else
        lblReadout->setText(QStringLiteral("Animation playing: Space pauses") + loop +
                            QStringLiteral(", Esc stops"));
}

void TfrmTDGraph::profileDrawn(const AnimationView::Profile& profile)
{
    shownProfile_ = profile;
    // A step while paused: the readout tells the cell under the pointer in the year now shown.
    if (paused_ && pointerImage_)
        showReadout(pointerImage_, pointerAt_);
    emit profileShown(profile.row);
}

void TfrmTDGraph::closeEvent(QCloseEvent* event)
{
    // Closing during the playback ends it at its next frame; the program then ends as usual.
    if (playing_)
        closing_ = true;
    QWidget::closeEvent(event);
}
