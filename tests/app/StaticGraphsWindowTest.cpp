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
    StaticGraphsWindow()
    {
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TfrmTDGraph>(std::move(fake));
    }
    void load(int graphs, const std::vector<std::string>& files)
    {
        window->rdgrpNoGraphs->setItemIndex(graphs - 1);
        SharedState& s = window->state();
        for (std::size_t k = 0; k < files.size(); ++k)
            s.TDDN(static_cast<int>(k) + 1) = files[k];
        s.ClimFileName = fixture("Climate.txt");
        ScanDataFiles(s, static_cast<int>(files.size()), true);
        s.ContLeg = true;
    }
    /// Saves the images when VOSTERIM_SAVE_IMAGES names a folder, for looking at them.
    void save(const char* name)
    {
        if (const char* dir = std::getenv("VOSTERIM_SAVE_IMAGES"))
            window->grab().save(QString("%1/%2.png").arg(dir, name));
    }

    FakeDialogs* dialogs;
    std::unique_ptr<TfrmTDGraph> window;
};

TEST_F(StaticGraphsWindow, OneGraphShowsTheLargeImage)
{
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

TEST_F(StaticGraphsWindow, TwoGraphsShowTheSmallImages)
{
    load(2, {EXAMPLES "/corg40.asg", EXAMPLES "/clay30.asg"});
    window->Do_bttnShowGraphsClick();
    save("two-graphs");
    EXPECT_FALSE(window->imgBIG->isVisibleTo(window.get()));
    EXPECT_TRUE(window->Image1->isVisibleTo(window.get()));
    EXPECT_TRUE(window->Image2->isVisibleTo(window.get()));
    EXPECT_TRUE(window->Image4->isVisibleTo(window.get()));
}

} // namespace

namespace {

TEST_F(StaticGraphsWindow, CellsReachTheScreenImage)
{
    load(1, {fixture("worked_example.asg")});
    window->state().TDDN2.clear();
    window->Do_bttnShowGraphsClick();
    const QImage& big = window->imgBIG->image();
    EXPECT_EQ(big.pixel(388, 220), qRgb(0, 255, 255));  // the missing cell
    EXPECT_EQ(big.pixel(866, 353), qRgb(0, 0, 0));      // 3.8, the upper bound
    EXPECT_EQ(big.pixel(150, 86), qRgb(255, 255, 255)); // 1.5, the lower bound
    EXPECT_EQ(big.pixel(30, 100), qRgb(0, 0, 0));       // the frame
}

TEST_F(StaticGraphsWindow, MissingLegendEndsTheDrawingAfterClearing)
{
    load(2, {fixture("worked_example.asg")});
    window->state().ContLeg = false;
    window->Image1->canvas().setPenColor(0);
    window->Image1->canvas().rectangle(0, 0, 100, 100);
    window->bttnShowGraphsClick();
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].startsWith("File not found"))
        << dialogs->errors[0].toStdString();
    EXPECT_FALSE(window->imgBIG->isVisibleTo(window.get()));
    EXPECT_FALSE(window->Image1->isVisibleTo(window.get()));
    EXPECT_EQ(window->Image1->image().pixel(50, 50), qRgb(255, 255, 255));
}

} // namespace
