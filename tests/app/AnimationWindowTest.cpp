#include "app/FakeDialogs.h"
#include "app/untTDGraph.h"
#include "data/DataFiles.h"
#include "DataFileText.h"
#include "FakePump.h"
#include "TempFolder.h"
#include "ui/AutoLabel.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

namespace {

class AnimationWindow : public testing::Test {
protected:
    AnimationWindow() {
        auto fakeDialogs = std::make_unique<FakeDialogs>();
        auto fakePump = std::make_unique<FakePump>();
        dialogs = fakeDialogs.get();
        pump = fakePump.get();
        window = std::make_unique<TfrmTDGraph>(std::move(fakeDialogs), std::move(fakePump));
    }
    /// Chooses `graphs` graphs, selects `graphs` files of `rows` rows and presses "Continuous
    /// grayscale", as a user would.
    void loadAndGray(int graphs, int rows) {
        window->rdgrpNoGraphs->item(graphs - 1)->click();
        for (int k = 1; k <= graphs; ++k)
            dialogs->files.push_back(folder.write(
                "g" + std::to_string(k) + ".asg",
                dataFileText(4, rows, 50, [](int r, int c) { return std::to_string(r + c); })));
        window->bttnSelectFiles->click();
        window->bttnContLeg->click();
        window->state().YearStep = 1;
    }

    TempFolder folder;
    FakeDialogs* dialogs;
    FakePump* pump;
    std::unique_ptr<TfrmTDGraph> window;
};

TEST_F(AnimationWindow, PanelsOfTheGraphsInUse) {
    for (int graphs : {1, 3}) {
        loadAndGray(graphs, 20);
        window->bttnShowAnim->click();
        ImageControl* const panels[] = {window->imgANIM, window->imgANIM1, window->imgANIM2,
                                        window->imgANIM3, window->imgANIM4};
        for (int g = 1; g <= 5; ++g)
            EXPECT_EQ(panels[g - 1]->isVisibleTo(window.get()), g <= graphs) << graphs << ", " << g;
        for (QWidget* hidden : std::initializer_list<QWidget*>{window->Image1, window->Image2,
                                                               window->Image4, window->imgBIG})
            EXPECT_FALSE(hidden->isVisibleTo(window.get()));
        EXPECT_TRUE(window->ProgressBar1->isVisibleTo(window.get()));
        EXPECT_EQ(window->ProgressBar1->value(), 100);
        EXPECT_EQ(window->Label3->caption(), "20"); // the start year BP, left of the bar
        EXPECT_EQ(window->Label4->caption(), "0");
        EXPECT_EQ(window->Label3->geometry().right() + 1, 529);
        EXPECT_TRUE(dialogs->errors.empty());
    }
}

TEST_F(AnimationWindow, CommandsHeldDuringThePlayback) {
    loadAndGray(2, 30);
    int frames = 0;
    pump->atFrame = [&](int frame) {
        frames = frame;
        EXPECT_TRUE(window->playing());
        EXPECT_FALSE(window->bttnSelectFiles->isEnabled());
        EXPECT_FALSE(window->bttnShowAnim->isEnabled());
        EXPECT_FALSE(window->rdgrpNoGraphs->isEnabled());
        EXPECT_TRUE(window->bttnSpecs->isEnabled());
        EXPECT_TRUE(window->bttnContLeg->isEnabled());
        if (frame == 3) {
            // "Continuous grayscale" acts from the next row but leaves "Show animation" off.
            window->bttnContLeg->click();
            EXPECT_FALSE(window->bttnShowAnim->isEnabled());
        }
        if (frame == 5) {
            // A second start from within the playback (a batch run, a queued click) is ignored.
            window->Do_bttnShowAnimClick();
        }
    };
    window->bttnShowAnim->click();
    EXPECT_EQ(frames, 30);
    EXPECT_FALSE(window->playing());
    EXPECT_TRUE(window->bttnSelectFiles->isEnabled());
    EXPECT_TRUE(window->bttnShowAnim->isEnabled());
    EXPECT_TRUE(window->rdgrpNoGraphs->isEnabled());
}

TEST_F(AnimationWindow, ClosingDuringThePlaybackEndsIt) {
    loadAndGray(1, 1000);
    window->show();
    pump->atFrame = [&](int frame) {
        if (frame == 3) window->close();
    };
    window->bttnShowAnim->click();
    EXPECT_EQ(pump->frames, 3);
    EXPECT_EQ(pump->waits.size(), 2u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(AnimationWindow, ErrorsShowTheErrorBox) {
    loadAndGray(2, 10);
    window->state().ContLeg = false; // class mode, and no legend beside the first file
    window->bttnShowAnim->click();
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].startsWith("File not found"))
        << dialogs->errors[0].toStdString();
    EXPECT_EQ(window->imgANIM->image().pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(pump->frames, 0);
    EXPECT_TRUE(window->bttnShowAnim->isEnabled());
}

} // namespace
