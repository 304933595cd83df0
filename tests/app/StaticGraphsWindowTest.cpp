#include "app/FakeDialogs.h"
#include "app/untTDGraph.h"
#include "data/DataFiles.h"
#include "TempFolder.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QProgressBar>

namespace {

class StaticGraphsWindow : public testing::Test {
protected:
    StaticGraphsWindow() {
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TfrmTDGraph>(std::move(fake));
    }
    void load(int graphs, const std::vector<std::string>& files) {
        window->rdgrpNoGraphs->setItemIndex(graphs - 1);
        SharedState& s = window->state();
        for (std::size_t k = 0; k < files.size(); ++k)
            s.TDDN(static_cast<int>(k) + 1) = files[k];
        s.ClimFileName = fixture("Climate.txt");
        ScanDataFiles(s, static_cast<int>(files.size()), true);
        s.ContLeg = true;
    }
    /// Saves the images when VOSTERIM_SAVE_IMAGES names a folder, for looking at them.
    void save(const char* name) {
        if (const char* dir = std::getenv("VOSTERIM_SAVE_IMAGES"))
            window->grab().save(QString("%1/%2.png").arg(dir, name));
    }

    FakeDialogs* dialogs;
    std::unique_ptr<TfrmTDGraph> window;
};

TEST_F(StaticGraphsWindow, OneGraphShowsTheLargeImage) {
    load(1, {EXAMPLES "/corg40.asg"});
    window->state().TDDN2.clear();
    window->Do_bttnShowGraphsClick();
    save("one-graph");
    EXPECT_TRUE(window->imgBIG->isVisibleTo(window.get()));
    EXPECT_FALSE(window->Image1->isVisibleTo(window.get()));
    EXPECT_FALSE(window->Image2->isVisibleTo(window.get()));
    EXPECT_FALSE(window->imgANIM->isVisibleTo(window.get()));
    EXPECT_FALSE(window->ProgressBar1->isVisibleTo(window.get()));
    EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(StaticGraphsWindow, TwoGraphsShowTheSmallImages) {
    load(2, {EXAMPLES "/corg40.asg", EXAMPLES "/clay30.asg"});
    window->Do_bttnShowGraphsClick();
    save("two-graphs");
    EXPECT_FALSE(window->imgBIG->isVisibleTo(window.get()));
    EXPECT_TRUE(window->Image1->isVisibleTo(window.get()));
    EXPECT_TRUE(window->Image2->isVisibleTo(window.get()));
    EXPECT_TRUE(window->Image4->isVisibleTo(window.get()));
}

} // namespace
