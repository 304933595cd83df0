#include "animation/Animation.h"
#include "animation/RecordingView.h"
#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/Round.h"
#include "core/SharedState.h"
#include "data/DataFiles.h"
#include "DataFileText.h"
#include "FakePump.h"
#include "graphs/RecordingCanvas.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// A value per row that names the row: 1 to 250, a grey level of its own over 0..255.
int key(int row)
{
    return row % 250 + 1;
}
std::string rowValue(int row, int)
{
    return std::to_string(key(row));
}

const TColor kGrey = 65793;

class Animation : public testing::Test {
protected:
    /// Loads data files as the file selection would and grays the colours.
    void load(const std::vector<std::string>& contents)
    {
        for (std::size_t k = 0; k < contents.size(); ++k)
            s.TDDN(int(k) + 1) = folder.write("data" + std::to_string(k + 1) + ".asg", contents[k]);
        graphs = int(contents.size());
        ScanDataFiles(s, graphs, true);
        s.ContLeg = true;
        s.YearStep = 10;
        s.DelayStep = 5;
        for (int g = 1; g <= 5; ++g) {
            s.MinValueOf(g) = 0;
            s.MaxValueOf(g) = 255;
        }
    }
    AnimationSetup prepare() { return PrepareAnimation(s, graphs, view); }
    AnimationSetup play()
    {
        AnimationSetup setup = prepare();
        PlayAnimation(s, setup, view, pump);
        return setup;
    }
    /// The key of the row whose profile graph `g` shows at column `col`: 0 when nothing is
    /// drawn there, -1 for a colour that is no grey.
    int shown(int g, int col)
    {
        const TColor c = view.rec(g).pixel(100, bandCentre(col));
        if (c % kGrey != 0)
            return -1;
        return 255 - c / kGrey;
    }
    int bandCentre(int col) const { return Round(20 + (col - 0.5) * 350.0 / s.MaxNoCols); }

    TempFolder folder;
    SharedState s;
    RecordingView view;
    FakePump pump;
    int graphs = 1;
};

TEST_F(Animation, DepthTicks)
{
    const struct {
        int cols;
        double thickness;
        std::vector<int> ys;
    } cases[] = {{40, 50, {20, 108, 195, 282, 370}}, {100, 20, {20, 108, 195, 282, 370}}};
    for (const auto& c : cases) {
        view = RecordingView{};
        load({dataFileText(c.cols, 3, c.thickness, rowValue)});
        prepare();
        for (int g = 1; g <= 5; ++g) {
            std::vector<int> ys;
            for (const auto& l : view.rec(g).lines)
                if (l.x1 == 25 && l.x2 == 30)
                    ys.push_back(l.y1);
            EXPECT_EQ(ys, c.ys) << c.cols << " columns, graph " << g;
            for (std::size_t i = 0; i < ys.size(); ++i)
                EXPECT_EQ(view.rec(g).textsAt(0, ys[i] - 6),
                          std::vector<std::string>{std::to_string(500 * i)});
            EXPECT_EQ(view.rec(g).textsAt(0, 0), std::vector<std::string>{"DEPTH"});
        }
    }
}

TEST_F(Animation, RangeLabelsAndGreyStrip)
{
    load({dataFileText(2, 3, 50, rowValue), dataFileText(2, 3, 50, rowValue)});
    const struct {
        double min, max, delt;
        const char* low;
        const char* high;
    } cases[] = {
        {0, 12.5, 0, " 0.00", "12.50"},
        {-0.5, 123456.789, 0, "-0.50", "123456.79"},
        {19.99, 0.02, 0.02, "19.99", "0"},   // MaxV equal to DV
        {0.995, 1.005, 0.005, " 0.99", "1"}, // MaxV equal to 1 + DV
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        s.MinValue2 = c.min;
        s.MaxValue2 = c.max;
        s.DeltValue2 = c.delt;
        prepare();
        RecordingCanvas& p = view.rec(2);
        EXPECT_EQ(p.textsAt(0, 385), std::vector<std::string>{c.low}) << c.max;
        const int w = 6 * int(std::string(c.high).size());
        EXPECT_EQ(p.textsAt(200 - w, 385), std::vector<std::string>{c.high}) << c.max;
    }
    // White at the left end of the strip, black at the right, in both modes.
    EXPECT_EQ(view.rec(1).pixel(0, 375), clWhite);
    EXPECT_EQ(view.rec(1).pixel(199, 375), 1 * kGrey);
    EXPECT_EQ(view.rec(1).pixel(100, 375), 127 * kGrey);
}

TEST_F(Animation, TitleAndUnitsFromTheFileName)
{
    const std::string content = dataFileText(2, 3, 50, rowValue);
    s.TDDN1 = folder.write("Corg(g per kg).asg", content);
    s.TDDN2 = folder.write("profile.asg", content);
    graphs = 2;
    ScanDataFiles(s, 2, true);
    s.ContLeg = true;
    prepare();
    EXPECT_NE(view.rec(1).find("Corg"), nullptr);
    EXPECT_EQ(view.rec(1).find("Corg")->x, 100 - 12);
    EXPECT_NE(view.rec(1).find("g per kg"), nullptr);
    EXPECT_EQ(view.rec(2).textsAt(100, 0), std::vector<std::string>{""}); // an empty title
    EXPECT_NE(view.rec(2).find("profil"), nullptr);
    EXPECT_FALSE(view.rec(1).bold); // back to normal after the title
}

TEST_F(Animation, ShownRowsFollowYearStep)
{
    for (int step : {1, 10}) {
        view = RecordingView{};
        pump = FakePump{};
        load({dataFileText(3, 30, 50, rowValue)});
        s.YearStep = step;
        std::vector<int> frames;
        pump.atFrame = [&](int) { frames.push_back(shown(1, 2)); };
        play();
        std::vector<int> expected;
        for (int r = step; r <= 30; r += step)
            expected.push_back(key(r));
        EXPECT_EQ(frames, expected) << step;
        EXPECT_EQ(pump.waits, std::vector<int>(expected.size(), 5)) << step;
        EXPECT_EQ(view.shown, int(expected.size()));
    }
}

TEST_F(Animation, TimeWindow)
{
    load({dataFileText(2, 2000, 50, rowValue)});
    s.MaxNoRows = 1000;
    s.MinNoRows = 500;
    s.YearStep = 1;
    std::vector<int> frames;
    pump.atFrame = [&](int) { frames.push_back(shown(1, 1)); };
    play();
    ASSERT_EQ(frames.size(), 2000u);
    EXPECT_EQ(frames[999], 0);          // row 1000: before the window, nothing drawn
    EXPECT_EQ(frames[1000], key(1001)); // the first row of the window
    EXPECT_EQ(frames[1499], key(1500));
    EXPECT_EQ(frames[1500], key(1501)); // the last one
    EXPECT_EQ(frames[1999], key(1501)); // it stays
    // Progress: 0 to row 1000, then the share of the window, 100 from row 1500 on. The first
    // value is the start.
    EXPECT_EQ(view.progress[0], 0);
    EXPECT_EQ(view.progress[1000], 0);
    EXPECT_EQ(view.progress[1001], 0); // row 1001: 0.2 rounds to 0
    EXPECT_EQ(view.progress[1250], 50);
    EXPECT_EQ(view.progress[1499], 100); // 99.8
    EXPECT_EQ(view.progress[1500], 100);
    EXPECT_EQ(view.progress[2000], 100);
}

TEST_F(Animation, ShorterAndShallowerGraphs)
{
    load({dataFileText(40, 3000, 25, rowValue), dataFileText(30, 2000, 25, rowValue)});
    s.YearStep = 500;
    std::vector<std::pair<int, int>> frames;
    pump.atFrame = [&](int) { frames.emplace_back(shown(1, 5), shown(2, 5)); };
    play();
    const std::vector<std::pair<int, int>> expected = {
        {key(500), key(500)},   {key(1000), key(1000)}, {key(1500), key(1500)},
        {key(2000), key(2000)}, {key(2500), key(2000)}, {key(3000), key(2000)}};
    EXPECT_EQ(frames, expected);
    for (int col = 31; col <= 40; ++col)
        EXPECT_EQ(view.rec(2).pixel(100, bandCentre(col)), CLMISSING) << col;
    EXPECT_NE(view.rec(1).pixel(100, bandCentre(40)), CLMISSING);
}

TEST_F(Animation, EveryGraphPlaysToItsEnd)
{
    // The third graph is the longest and the deepest: it sets how far the rows and columns go.
    load({dataFileText(20, 200, 50, rowValue), dataFileText(20, 200, 50, rowValue),
          dataFileText(40, 300, 50, rowValue)});
    s.YearStep = 300;
    play();
    EXPECT_EQ(pump.frames, 1);
    EXPECT_EQ(shown(3, 40), key(300));
    EXPECT_EQ(view.rec(1).pixel(100, bandCentre(40)), CLMISSING);
}

TEST_F(Animation, NarrowedDepthWindow)
{
    load({dataFileText(40, 20, 50, [](int, int c) { return std::to_string(c * 6); })});
    s.MaxNoCols = 20;
    play();
    // Bands of 17.5 px: column 1 from 20 to 38 (37.5 rounds to even), column 20 ends at 370.
    const auto grey = [](int v) { return (255 - v) * kGrey; };
    EXPECT_EQ(view.rec(1).pixel(100, 21), grey(6));
    EXPECT_EQ(view.rec(1).pixel(100, 37), grey(6));
    EXPECT_EQ(view.rec(1).pixel(100, 38), grey(12));
    EXPECT_EQ(view.rec(1).pixel(100, 369), grey(120));
    EXPECT_EQ(view.rec(1).pixel(185, 369), clBlack); // the frame's right edge stays
}

TEST_F(Animation, MalformedNumberEndsThatFileOnly)
{
    load({dataFileText(3, 8, 50,
                       [](int r, int c) {
                           return r == 5 && c == 2 ? std::string("1,5")
                                                   : std::to_string(r * 10 + c);
                       }),
          dataFileText(3, 8, 50, rowValue)});
    const AnimationSetup setup = prepare();
    EXPECT_TRUE(setup.reRead);
    EXPECT_EQ(s.TDD1.at(3, 4), 43);
    EXPECT_EQ(s.TDD1.at(1, 5), 51); // before the bad number
    EXPECT_EQ(s.TDD1.at(2, 5), MISSING);
    EXPECT_EQ(s.TDD1.at(1, 8), MISSING);
    EXPECT_EQ(s.TDD2.at(3, 8), key(8)); // the next file is read in full
}

TEST_F(Animation, EveryDataSetStartsMissing)
{
    load({dataFileText(4, 5, 50, rowValue), dataFileText(4, 5, 50, rowValue),
          dataFileText(4, 5, 50, rowValue)});
    play();
    EXPECT_EQ(s.TDD3.at(4, 5), key(5));
    // A second animation with a shallower third file: its old cells are gone.
    s.TDDN3 = folder.write("data3.asg", dataFileText(2, 5, 50, rowValue));
    play();
    EXPECT_EQ(s.TDD3.at(4, 5), MISSING);
    EXPECT_EQ(view.rec(3).pixel(100, bandCentre(4)), CLMISSING);
}

TEST_F(Animation, Refusals)
{
    const struct {
        const char* name;
        std::string content;
        const char* message;
    } cases[] = {
        {"201 columns", dataFileText(201, 1, 50, rowValue), "201 columns"},
        {"100001 rows", "2 (UNITS: %)\n100001\n50\n1 2\n", "100001 rows"},
        {"no rows", "2 (UNITS: %)\n0\n50\n", "0 rows"},
        {"negative columns", "-3 (UNITS: %)\n4\n50\n", "-3 columns"},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        load({dataFileText(2, 5, 50, rowValue), c.content});
        s.MaxNoCols = 2;
        s.MaxNoRows = s.TotalRows = 5;
        try {
            prepare();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AppError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(s.TDDN2), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
            EXPECT_NE(msg.find("1 to 200 columns and 1 to 100000 rows"), std::string::npos) << msg;
        }
        EXPECT_TRUE(view.rec(1).lines.empty()) << c.name << ": nothing is drawn";
    }

    view = RecordingView{};
    load({dataFileText(2, 5, 50, rowValue)});
    s.TDDN2.clear();
    graphs = 3;
    try {
        prepare();
        ADD_FAILURE() << "a graph without a file";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Graph 2 has no data file", 0), 0u) << e.what();
    }
}

TEST_F(Animation, MissingLegendInClassMode)
{
    load({dataFileText(2, 5, 50, rowValue)});
    s.ContLeg = false;
    EXPECT_THROW(prepare(), AppError);
    EXPECT_TRUE(view.rec(1).lines.empty());
    EXPECT_EQ(view.rec(1).pixel(100, 100), clWhite);
}

TEST_F(Animation, LastFileWithoutHeaderDrawsOnlyTheScales)
{
    load({dataFileText(2, 5, 50, rowValue)});
    s.TDDN2 = folder.write("plain.txt", "1 2\n3 4\n");
    graphs = 2;
    const AnimationSetup setup = prepare();
    EXPECT_FALSE(setup.reRead);
    EXPECT_FALSE(view.rec(1).lines.empty()); // scales and frame
    EXPECT_EQ(s.TDD1.at(1, 1), MISSING);     // nothing read
}

TEST_F(Animation, StopsWhenAsked)
{
    load({dataFileText(2, 100, 50, rowValue)});
    s.YearStep = 1;
    pump.atFrame = [&](int frame) { view.stop = frame == 3; };
    play();
    EXPECT_EQ(pump.frames, 3);
    EXPECT_EQ(pump.waits.size(), 2u);
}

TEST_F(Animation, SettingsChangedAtAFrameActFromTheNextRow)
{
    load({dataFileText(2, 40, 50, rowValue)});
    s.YearStep = 10;
    std::vector<int> frames;
    pump.atFrame = [&](int frame) {
        frames.push_back(shown(1, 1));
        if (frame == 1) {
            s.YearStep = 5; // as "Special Effects" would, while the frame is shown
            s.DelayStep = 7;
        }
    };
    play();
    EXPECT_EQ(frames, (std::vector<int>{11, 16, 21, 26, 31, 36, 41}));
    // The wait of a frame follows its pending events: the new pace holds from the first.
    EXPECT_EQ(pump.waits, std::vector<int>(7, 7));
}

} // namespace
