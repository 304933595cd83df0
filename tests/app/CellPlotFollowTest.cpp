// The history window follows the year of the animation it was opened from: its profile stays
// in view, and a later playback of other files leaves it alone.
#include "app/CellPlot.h"
#include "app/MainWindow.h"
#include "app/WindowFixture.h"
#include "DataFileText.h"
#include "FakePump.h"
#include "TempFolder.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <qcustomplot.h>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Drives the main window through a fake pump, whose per-frame hook sends the keys and clicks a
// user would make while showAnimation() runs. A test loads a file, activates the window, pauses
// with Space and clicks the panel to open the history window. It must then wait for the read
// before checking the plot, and activate the main window again before sending further keys.
class CellPlotFollow : public testing::Test, protected FakedWindow {
protected:
    CellPlotFollow() { window->rdgrpNoGraphs->item(0)->click(); }
    /// Loads one file of 4 columns and `rows` rows whose values are `base` + 100 * row + column:
    /// every row's profile lies apart from the others'.
    void load(const std::string& name, int rows, int base)
    {
        dialogs->files.push_back(folder.write(name, dataFileText(4, rows, 50, [=](int r, int c) {
                                                  return std::to_string(base + 100 * r + c);
                                              })));
        window->bttnSelectFiles->click();
        window->bttnGrayscale->click();
        // One row per frame, so that frame call 10 stands at row 10 and the tests can count in
        // calls.
        window->state().yearStep = 1;
    }
    void press(Qt::Key key)
    {
        // sendEvent delivers the key before it returns, so the player has handled it while still
        // inside the frame hook.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &down);
    }
    void activate()
    {
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(window->isActiveWindow());
    }
    void clickPanel()
    {
        const QPoint at(100, 120);
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at),
                         window->imgANIM->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window->imgANIM, &down);
    }
    void waitForTheRead()
    {
        QElapsedTimer clock;
        clock.start();
        // The read ends through events, so they must be let through here; the 20 s limit turns a
        // stuck read into a failure instead of a hang.
        while (window->cellPlot()->reading() && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window->cellPlot()->reading());
    }

    TempFolder folder;
};

TEST_F(CellPlotFollow, TheProfileOfAStepStaysInView)
{
    load("a.asg", 30, 0);
    activate();
    pump->atFrame = [&](int call) {
        if (call == 10)
            press(Qt::Key_Space);
        if (call == 11) {
            clickPanel();
            waitForTheRead();
            // The history window opened by the click may hold the focus, and the arrow keys are
            // meant for the main window.
            activate();
            press(Qt::Key_Right);
            press(Qt::Key_Right);
        }
        if (call == 12) {
            waitForTheRead();
            const CellPlotWindow& plot = *window->cellPlot();
            ASSERT_EQ(plot.series().profile.size(), 4u);
            // Rows lie 100 apart but the 4 values of one row span only 3, so an axis still fitted
            // to row 10 would miss all of row 12.
            const QCPRange shown = plot.profile->xAxis->range();
            for (double value : plot.series().profile)
                EXPECT_TRUE(shown.contains(value))
                    << value << " outside " << shown.lower << " to " << shown.upper;
            press(Qt::Key_Escape);
        }
    };
    window->showAnimation();
    ASSERT_NE(window->cellPlot(), nullptr);
    // Paused at row 10, then two steps to the right: 10 + 2 = 12.
    EXPECT_EQ(window->cellPlot()->cell().request.row, 12);
}

TEST_F(CellPlotFollow, APlaybackOfAnotherFileLeavesItAlone)
{
    load("a.asg", 30, 0);
    activate();
    pump->atFrame = [&](int call) {
        if (call == 5)
            press(Qt::Key_Space);
        if (call == 6) {
            clickPanel();
            waitForTheRead();
            activate();
            press(Qt::Key_Escape);
        }
    };
    window->showAnimation();
    ASSERT_NE(window->cellPlot(), nullptr);
    // A copy, since the window's own cell could change during the second playback.
    const PlotCell before = window->cellPlot()->cell();
    const std::string status = window->cellPlot()->status->text().toStdString();

    // Another file, longer, played to its end.
    load("b.asg", 200, 50000);
    // Drops the hook with its Space and Escape, so that the second playback runs through without
    // keys.
    pump->atFrame = {};
    window->showAnimation();
    waitForTheRead();
    const CellPlotWindow& plot = *window->cellPlot();
    EXPECT_EQ(plot.cell().request.path, before.request.path);
    EXPECT_EQ(plot.cell().request.row, before.request.row);
    EXPECT_EQ(plot.status->text().toStdString(), status);
}

} // namespace
