// Steps asked for while paused and handled in the same pass of events as the Space that
// resumes: they are taken before the playback goes on, and none is left over for a later pause.
#include "app/FakeDialogs.h"
#include "app/MainWindow.h"
#include "DataFileText.h"
#include "FakePump.h"
#include "TempFolder.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <map>

namespace {

void press(QWidget* target, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

TEST(QueuedSteps, TakenBeforePlayingOnAndNeverLeftForALaterPause)
{
    TempFolder folder;
    auto fakeDialogs = std::make_unique<FakeDialogs>();
    auto fakePump = std::make_unique<FakePump>();
    FakeDialogs* dialogs = fakeDialogs.get();
    FakePump* pump = fakePump.get();
    MainWindow window(std::move(fakeDialogs), std::move(fakePump));
    window.rdgrpNoGraphs->item(0)->click();
    dialogs->files.push_back(folder.write(
        "g1.asg", dataFileText(4, 60, 50, [](int r, int c) { return std::to_string(r + c); })));
    window.bttnSelectFiles->click();
    window.bttnGrayscale->click();
    window.state().yearStep = 5;
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window.isActiveWindow());

    // Paused at row 10; two steps and Space reach the window in one pass (keys typed faster
    // than a slow step draws); later paused again and left alone for a few passes.
    std::map<int, int> rowAt; // call -> row shown
    int secondPause = 0;
    pump->atFrame = [&](int call) {
        rowAt[call] = window.shownRow();
        if (call == 2)
            press(&window, Qt::Key_Space);
        if (call == 3) {
            press(&window, Qt::Key_Right);
            press(&window, Qt::Key_Right);
            press(&window, Qt::Key_Space);
        }
        if (call == 5) {
            press(&window, Qt::Key_Space);
            secondPause = call;
        }
        if (call == 9)
            press(&window, Qt::Key_Escape);
    };
    window.bttnShowAnim->click();
    ASSERT_EQ(rowAt[3], 10);
    // Played on from row 20, where the steps went.
    EXPECT_GT(rowAt[4], 20);
    // Paused again at the frame shown then: no key, so no step.
    for (int call = secondPause + 1; call <= 9; ++call)
        EXPECT_EQ(rowAt[call], rowAt[secondPause]) << "call " << call;
}

} // namespace
