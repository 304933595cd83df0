#include "app/FakeDialogs.h"
#include "app/MainWindow.h"
#include "data/DataFiles.h"
#include "specs/SpecialEffectsWindow.h"
#include "TempFolder.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

/// The value at column `col` of data row `row` of a file with a header whose rows are lines.
double valueInFile(const std::string& path, int col, int row)
{
    std::ifstream in(path);
    std::string line;
    for (int i = 0; i < 3 + row; ++i)
        std::getline(in, line);
    std::istringstream fields(line);
    double value = 0;
    for (int c = 1; c <= col; ++c)
        fields >> value;
    return value;
}

class StaticGraphsWindow : public testing::Test {
protected:
    StaticGraphsWindow()
    {
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<MainWindow>(std::move(fake));
    }
    void load(int graphs, const std::vector<std::string>& files)
    {
        window->rdgrpNoGraphs->setItemIndex(graphs - 1);
        Session& s = window->state();
        for (std::size_t k = 0; k < files.size(); ++k)
            s.run(static_cast<int>(k) + 1).path = files[k];
        s.climateFile = fixture("Climate.txt");
        ScanDataFiles(s, static_cast<int>(files.size()), true);
        s.grayscale = true;
    }
    /// Saves the images when VOSTERIM_SAVE_IMAGES names a folder, for looking at them.
    void save(const char* name)
    {
        if (const char* dir = std::getenv("VOSTERIM_SAVE_IMAGES"))
            window->grab().save(QString("%1/%2.png").arg(dir, name));
    }

    FakeDialogs* dialogs;
    std::unique_ptr<MainWindow> window;
};

TEST_F(StaticGraphsWindow, OneGraphShowsTheLargeImage)
{
    load(1, {EXAMPLES "/corg40.asg"});
    window->state().run(2).path.clear();
    window->showGraphs();
    save("one-graph");
    EXPECT_TRUE(window->imgBIG->isVisibleTo(window.get()));
    EXPECT_FALSE(window->Image1->isVisibleTo(window.get()));
    EXPECT_FALSE(window->Image2->isVisibleTo(window.get()));
    EXPECT_FALSE(window->imgANIM->isVisibleTo(window.get()));
    EXPECT_FALSE(window->progressBar->isVisibleTo(window.get()));
    EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(StaticGraphsWindow, TwoGraphsShowTheSmallImages)
{
    load(2, {EXAMPLES "/corg40.asg", EXAMPLES "/clay30.asg"});
    window->showGraphs();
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
    window->state().run(2).path.clear();
    window->showGraphs();
    const QImage& big = window->imgBIG->image();
    EXPECT_EQ(big.pixel(388, 220), qRgb(0, 255, 255));  // the missing cell
    EXPECT_EQ(big.pixel(866, 353), qRgb(0, 0, 0));      // 3.8, the upper bound
    EXPECT_EQ(big.pixel(150, 86), qRgb(255, 255, 255)); // 1.5, the lower bound
    EXPECT_EQ(big.pixel(30, 100), qRgb(0, 0, 0));       // the frame
}

TEST_F(StaticGraphsWindow, MissingLegendEndsTheDrawingAfterClearing)
{
    load(2, {fixture("worked_example.asg")});
    window->state().grayscale = false;
    window->Image1->canvas().setPenColour(0);
    window->Image1->canvas().rectangle(0, 0, 100, 100);
    window->showGraphsClicked();
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].startsWith("File not found"))
        << dialogs->errors[0].toStdString();
    EXPECT_FALSE(window->imgBIG->isVisibleTo(window.get()));
    EXPECT_FALSE(window->Image1->isVisibleTo(window.get()));
    EXPECT_EQ(window->Image1->image().pixel(50, 50), qRgb(255, 255, 255));
}

} // namespace

#include "colour/Legend.h"
#include "core/Round.h"
#include "FakePump.h"
#include "graphs/CellMap.h"
#include "graphs/Readout.h"

#include <QLabel>

namespace {

Colour colourAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
}

TEST_F(StaticGraphsWindow, ReadoutAgreesWithTheColourDrawn)
{
    // 2500 years over 955 pixel columns: several years share a column, the last drawn wins.
    load(1, {EXAMPLES "/corg40.asg"});
    window->state().run(2).path.clear();
    window->showGraphs();
    const Session& s = window->state();
    const QImage& image = window->imgBIG->image();
    int checked = 0;
    for (int x = 31; x < 985; x += 37)
        for (int y = 21; y < 420; y += 23) {
            const CellMap::Cell* cell = window->imgBIG->cells.at(x, y);
            ASSERT_NE(cell, nullptr) << x << ", " << y;
            EXPECT_EQ(ColourOfValue(s, cell->value, s.run(1).low, s.run(1).high),
                      colourAt(image, x, y))
                << x << ", " << y;
            // The last row whose cells start at or left of x.
            int last = 0;
            for (int r = 1; r <= 2500; ++r)
                if (Round(955.0 * (r - 1) / 2500 + 30.0) <= x)
                    last = r;
            EXPECT_EQ(cell->row, last) << x;
            ++checked;
        }
    EXPECT_GT(checked, 100);
    const std::string text = window->readout(window->imgBIG, QPoint(500, 100));
    EXPECT_EQ(text.rfind("Year ", 0), 0u) << text;
    EXPECT_NE(text.find("g/kg"), std::string::npos) << text;
    // Nothing over the margins or over an image with nothing drawn.
    EXPECT_EQ(window->readout(window->imgBIG, QPoint(10, 100)), "");
    EXPECT_EQ(window->readout(window->Image2, QPoint(500, 100)), "");
    // Cleared with the images.
    window->clearImages();
    EXPECT_EQ(window->readout(window->imgBIG, QPoint(500, 100)), "");
}

// A shallower file drawn pushed down on the large image: the readout gives the file's own
// depth and column, and the depth the scale beside the pointer shows; a file in its place
// gives only its own.
TEST_F(StaticGraphsWindow, APushedDownFileTellsBothDepths)
{
    TempFolder folder;
    const std::string two = folder.write("two.asg", "2 (UNITS: %)\n2\n100\n0 1\n0 1\n");
    const std::string four = folder.write("four.asg", "4 (UNITS: %)\n2\n100\n0 1 2 3\n0 1 2 3\n");
    load(1, {two, four}); // one graph, scanned with a deeper second file: 4 columns shown
    window->showGraphs();
    // 400 px for 4 columns of 100 mm: the file's column 1 is drawn from 220 to 320.
    EXPECT_EQ(window->readout(window->imgBIG, QPoint(500, 250)),
              "Year 2 BP, depth 0 to 100 mm (column 1; about 230 mm on the depth scale): 0 %");
    window->state().alignTop = true;
    window->showGraphs();
    EXPECT_EQ(window->readout(window->imgBIG, QPoint(500, 50)),
              "Year 2 BP, depth 0 to 100 mm (column 1): 0 %");
    // Two graphs: on Image1 the shallower file's columns stand below missing cells, whatever
    // alignTop (150 px for 4 columns: its column 1 from 95 to 132).
    load(2, {two, four});
    window->showGraphs();
    EXPECT_EQ(window->readout(window->Image1, QPoint(500, 110)),
              "Year 2 BP, depth 0 to 100 mm (column 1; about 240 mm on the depth scale): 0 %");
    EXPECT_EQ(window->readout(window->Image2, QPoint(500, 110)),
              "Year 2 BP, depth 200 to 300 mm (column 3): 2 %");
}

/// A window with a pump that takes no time, the two example files loaded in grayscale.
struct ExamplesLoaded {
    ExamplesLoaded()
    {
        auto fakePump = std::make_unique<FakePump>();
        pump = fakePump.get();
        window = std::make_unique<MainWindow>(std::make_unique<FakeDialogs>(), std::move(fakePump));
        Session& s = window->state();
        window->rdgrpNoGraphs->setItemIndex(1);
        s.run(1).path = EXAMPLES "/corg40.asg";
        s.run(2).path = EXAMPLES "/clay30.asg";
        ScanDataFiles(s, 2, true);
        s.grayscale = true;
    }
    FakePump* pump;
    std::unique_ptr<MainWindow> window;
};

TEST(AnimationReadout, TellsTheRowShownLast)
{
    ExamplesLoaded loaded;
    MainWindow& window = *loaded.window;
    FakePump& pump = *loaded.pump;
    Session& s = window.state();
    s.yearStep = 100;
    std::vector<std::string> texts;
    pump.atFrame = [&](int) {
        texts.push_back(window.readout(window.imgANIM, QPoint(100, 300)));
        // The value read out is the one whose colour the panel shows there.
        const QImage& panel = window.imgANIM->image();
        const int row = std::min(int(texts.size()) * 100, 2500);
        const int col = int((300 - 20) / 8.75) + 1;
        const double value = valueInFile(s.run(1).path, col, row);
        EXPECT_EQ(texts.back(), ReadoutText(s, 2501 - row, col, 25, value, s.run(1).units));
        EXPECT_EQ(ColourOfValue(s, value, s.run(1).low, s.run(1).high), colourAt(panel, 100, 300));
    };
    window.showAnimation();
    ASSERT_EQ(texts.size(), 25u);
    EXPECT_EQ(texts[0].rfind("Year 2401 BP, depth 800 to 825 mm (column 33): ", 0), 0u) << texts[0];
    EXPECT_EQ(texts[24].rfind("Year 1 BP", 0), 0u) << texts[24];
    // Below column 30 of a 30-column file: the missing cells.
    EXPECT_NE(window.readout(window.imgANIM1, QPoint(100, 360)).find("missing"), std::string::npos);
    EXPECT_EQ(window.readout(window.imgANIM1, QPoint(10, 300)), ""); // the margin
}

TEST(AnimationReadout, TellsTheBandDrawnLastWhereBandsOverlap)
{
    // A depth window from column 1 on: column 1's band lies at y 0 to 175, column 2's from
    // y 20 down, over it.
    TempFolder folder;
    auto fakePump = std::make_unique<FakePump>();
    MainWindow window(std::make_unique<FakeDialogs>(), std::move(fakePump));
    Session& s = window.state();
    window.rdgrpNoGraphs->setItemIndex(0);
    s.run(1).path = folder.write("o.asg", "3 (UNITS: %)\n2\n50\n10 100 200\n10 100 200\n");
    ScanDataFiles(s, 1, true);
    s.grayscale = true;
    s.depthWindowStart = 1;
    window.showAnimation();
    const std::string text = window.readout(window.imgANIM, QPoint(100, 100));
    EXPECT_NE(text.find("(column 2): 100"), std::string::npos) << text;
    EXPECT_EQ(colourAt(window.imgANIM->image(), 100, 100),
              ColourOfValue(s, 100, s.run(1).low, s.run(1).high));
}

TEST(ColourKeyInTheWindow, FollowsWhatIsDrawn)
{
    ExamplesLoaded loaded;
    MainWindow& window = *loaded.window;
    FakePump& pump = *loaded.pump;
    Session& s = window.state();
    EXPECT_FALSE(window.imgKey->isVisibleTo(&window));

    window.showGraphs();
    ASSERT_TRUE(window.imgKey->isVisibleTo(&window));
    // In the band right of the buttons, under the readout's line, over no other control.
    const QRect key = window.imgKey->geometry();
    EXPECT_TRUE(QRect(441, 128, 611, 51).contains(key)) << key.x() << "," << key.y();
    EXPECT_FALSE(key.intersects(window.lblReadout->geometry()));
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w != window.imgKey && w->parentWidget() == &window && w->isVisibleTo(&window) &&
            w != window.lblReadout) {
            EXPECT_FALSE(key.intersects(w->geometry())) << w->objectName().toStdString();
        }
    }
    ASSERT_EQ(window.shownKey().ramps.size(), 2u);
    EXPECT_EQ(window.shownKey().ramps[0].label, "corg40.asg");
    EXPECT_EQ(window.shownKey().ramps[1].high, s.run(2).high);

    window.clearImages();
    EXPECT_FALSE(window.imgKey->isVisibleTo(&window));

    // During the animation the key follows a range changed at a frame.
    s.yearStep = 500;
    std::vector<double> highs;
    pump.atFrame = [&](int frame) {
        highs.push_back(window.shownKey().ramps.at(0).high);
        if (frame == 1)
            s.run(1).high = 99;
    };
    window.showAnimation();
    ASSERT_GE(highs.size(), 3u);
    EXPECT_NE(highs[0], 99);
    EXPECT_EQ(highs[2], 99);
}

// An "Apply" in Special Effects redraws the static graphs on screen with the new setting when
// no batch file drives the window; a refused entry changes nothing.
TEST_F(StaticGraphsWindow, AnApplyRedrawsTheGraphsOnScreen)
{
    TempFolder folder;
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path()); // no batch file here
    load(2, {EXAMPLES "/corg40.asg", EXAMPLES "/clay30.asg"});
    window->showGraphs();
    SpecialEffectsWindow specs(window->state(), window->dialogs(),
                               [this] { return window->rdgrpNoGraphs->itemIndex(); });
    specs.setOnApplied([this] { window->settingsApplied(); });
    specs.activated();
    const QImage before = window->Image1->image().copy();
    // A range far above every value: every cell of graph 1 white.
    specs.edtLow1->setText(QStringLiteral("1000"));
    specs.edtHigh1->setText(QStringLiteral("2000"));
    specs.bttnApplyRange1->click();
    const QImage after = window->Image1->image();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.pixel(500, 100), qRgb(255, 255, 255));
    EXPECT_EQ(window->state().run(1).low, 1000);
    std::filesystem::current_path(here);
    EXPECT_TRUE(dialogs->errors.empty());
}

} // namespace
