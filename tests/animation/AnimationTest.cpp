#include "animation/Animation.h"
#include "AllocationCount.h"
#include "animation/RecordingView.h"
#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/Round.h"
#include "data/DataFiles.h"
#include "data/Session.h"
#include "data/TextFile.h"
#include "DataFileText.h"
#include "FakePump.h"
#include "graphs/RecordingCanvas.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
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

const Colour kGrey = 65793;

class Animation : public testing::Test {
protected:
    /// Loads data files as the file selection would and grays the colours.
    void load(const std::vector<std::string>& contents)
    {
        for (std::size_t k = 0; k < contents.size(); ++k)
            s.run(int(k) + 1).path =
                folder.write("data" + std::to_string(k + 1) + ".asg", contents[k]);
        graphs = int(contents.size());
        ScanDataFiles(s, graphs, true);
        s.grayscale = true;
        s.yearStep = 10;
        s.frameDelay = 5;
        for (int g = 1; g <= 5; ++g) {
            s.run(g).low = 0;
            s.run(g).high = 255;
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
        const Colour c = view.rec(g).pixel(100, bandCentre(col));
        if (c % kGrey != 0)
            return -1;
        return 255 - c / kGrey;
    }
    int bandCentre(int col) const { return Round(20 + (col - 0.5) * 350.0 / s.depthWindowEnd); }

    TempFolder folder;
    Session s;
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
        s.run(2).low = c.min;
        s.run(2).high = c.max;
        s.run(2).widening = c.delt;
        prepare();
        RecordingCanvas& p = view.rec(2);
        EXPECT_EQ(p.textsAt(0, 385), std::vector<std::string>{c.low}) << c.max;
        const int w = 6 * int(std::string(c.high).size());
        EXPECT_EQ(p.textsAt(200 - w, 385), std::vector<std::string>{c.high}) << c.max;
    }
    // White at the left end of the strip, black at the right, in both modes.
    EXPECT_EQ(view.rec(1).pixel(0, 375), kWhite);
    EXPECT_EQ(view.rec(1).pixel(199, 375), 1 * kGrey);
    EXPECT_EQ(view.rec(1).pixel(100, 375), 127 * kGrey);
}

TEST_F(Animation, TitleAndUnitsFromTheFileName)
{
    const std::string content = dataFileText(2, 3, 50, rowValue);
    s.run(1).path = folder.write("Corg(g per kg).asg", content);
    s.run(2).path = folder.write("profile.asg", content);
    // Characters, not bytes, are taken off: nothing is cut in two.
    s.run(3).path = folder.write("Tiefe(\u00B5m).d\u00E4t", content);
    s.run(4).path = folder.write("profil\u00E9.asg", content);
    graphs = 4;
    ScanDataFiles(s, 4, true);
    s.grayscale = true;
    prepare();
    EXPECT_NE(view.rec(1).find("Corg"), nullptr);
    EXPECT_EQ(view.rec(1).find("Corg")->x, 100 - 12);
    EXPECT_NE(view.rec(1).find("g per kg"), nullptr);
    EXPECT_EQ(view.rec(2).textsAt(100, 0), std::vector<std::string>{""}); // an empty title
    EXPECT_NE(view.rec(2).find("profil"), nullptr);
    EXPECT_NE(view.rec(3).find("Tiefe"), nullptr);
    EXPECT_NE(view.rec(3).find("\u00B5m"), nullptr);
    EXPECT_NE(view.rec(4).find("profil"), nullptr);
    EXPECT_FALSE(view.rec(1).bold); // back to normal after the title
}

TEST_F(Animation, ShownRowsFollowYearStep)
{
    for (int step : {1, 10}) {
        view = RecordingView{};
        pump = FakePump{};
        load({dataFileText(3, 30, 50, rowValue)});
        s.yearStep = step;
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
    s.oldestYear = 1000;
    s.youngestYear = 500;
    s.yearStep = 1;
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
    s.yearStep = 500;
    std::vector<std::pair<int, int>> frames;
    pump.atFrame = [&](int) { frames.emplace_back(shown(1, 5), shown(2, 5)); };
    play();
    const std::vector<std::pair<int, int>> expected = {
        {key(500), key(500)},   {key(1000), key(1000)}, {key(1500), key(1500)},
        {key(2000), key(2000)}, {key(2500), key(2000)}, {key(3000), key(2000)}};
    EXPECT_EQ(frames, expected);
    for (int col = 31; col <= 40; ++col)
        EXPECT_EQ(view.rec(2).pixel(100, bandCentre(col)), kMissingColour) << col;
    EXPECT_NE(view.rec(1).pixel(100, bandCentre(40)), kMissingColour);
}

TEST_F(Animation, EveryGraphPlaysToItsEnd)
{
    // The third graph is the longest and the deepest: it sets how far the rows and columns go.
    load({dataFileText(20, 200, 50, rowValue), dataFileText(20, 200, 50, rowValue),
          dataFileText(40, 300, 50, rowValue)});
    s.yearStep = 300;
    play();
    EXPECT_EQ(pump.frames, 1);
    EXPECT_EQ(shown(3, 40), key(300));
    EXPECT_EQ(view.rec(1).pixel(100, bandCentre(40)), kMissingColour);
}

TEST_F(Animation, NarrowedDepthWindow)
{
    load({dataFileText(40, 20, 50, [](int, int c) { return std::to_string(c * 6); })});
    s.depthWindowEnd = 20;
    play();
    // Bands of 17.5 px: column 1 from 20 to 38 (37.5 rounds to even), column 20 ends at 370.
    const auto grey = [](int v) { return (255 - v) * kGrey; };
    EXPECT_EQ(view.rec(1).pixel(100, 21), grey(6));
    EXPECT_EQ(view.rec(1).pixel(100, 37), grey(6));
    EXPECT_EQ(view.rec(1).pixel(100, 38), grey(12));
    EXPECT_EQ(view.rec(1).pixel(100, 369), grey(120));
    EXPECT_EQ(view.rec(1).pixel(185, 369), kBlack); // the frame's right edge stays
}

TEST_F(Animation, MalformedNumberEndsThatFileOnly)
{
    load({dataFileText(3, 8, 50,
                       [](int r, int c) {
                           return r == 5 && c == 2 ? std::string("1,5")
                                                   : std::to_string(r * 10 + c);
                       }),
          dataFileText(3, 8, 50, rowValue)});
    s.yearStep = 1;
    std::vector<std::vector<int>> frames; // graph 1's columns 1 to 3, then graph 2's column 3
    pump.atFrame = [&](int) {
        frames.push_back({shown(1, 1), shown(1, 2), shown(1, 3), shown(2, 3)});
    };
    play();
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[3], (std::vector<int>{41, 42, 43, key(4)}));
    // Row 5 keeps the value before the bad number; the rest is missing (cyan), as is every
    // later row of that file. The next file is read in full.
    EXPECT_EQ(frames[4], (std::vector<int>{51, -1, -1, key(5)}));
    EXPECT_EQ(frames[7], (std::vector<int>{-1, -1, -1, key(8)}));
    EXPECT_EQ(view.rec(1).pixel(100, bandCentre(1)), kMissingColour);
}

TEST_F(Animation, EveryDataSetStartsMissing)
{
    load({dataFileText(4, 5, 50, rowValue), dataFileText(4, 5, 50, rowValue),
          dataFileText(4, 5, 50, rowValue)});
    play();
    EXPECT_EQ(shown(3, 4), key(5));
    // A second animation with a shallower third file: its old cells are gone.
    s.run(3).path = folder.write("data3.asg", dataFileText(2, 5, 50, rowValue));
    play();
    EXPECT_EQ(view.rec(3).pixel(100, bandCentre(4)), kMissingColour);
}

TEST_F(Animation, NoLimitOnColumnsOrRows)
{
    // 300 columns (bands of about a pixel) and 100005 rows of one column.
    load({dataFileText(300, 3, 10, [](int r, int c) { return std::to_string((r + c) % 250); }),
          dataFileText(1, 100005, 10, [](int r, int) { return std::to_string(r % 250); })});
    s.yearStep = 100005;
    play();
    EXPECT_EQ(pump.frames, 1);
    // Bands of 350/300 px: column 1 covers pixel row 20, column 299 pixel row 368.
    const auto grey = [](int v) { return (255 - v) * kGrey; };
    EXPECT_EQ(view.rec(1).pixel(100, 20), grey((3 + 1) % 250));
    EXPECT_EQ(view.rec(1).pixel(100, 21), grey((3 + 2) % 250));
    EXPECT_EQ(view.rec(1).pixel(100, 368), grey((3 + 299) % 250));
    EXPECT_EQ(view.rec(2).pixel(100, 20), grey(100005 % 250));
    EXPECT_EQ(view.rec(2).pixel(100, 360), kMissingColour); // graph 2 has one column only
}

TEST_F(Animation, Refusals)
{
    const struct {
        const char* name;
        std::string content;
        const char* message;
    } cases[] = {
        {"no rows", "2 (UNITS: %)\n0\n50\n", "0 rows"},
        {"negative columns", "-3 (UNITS: %)\n4\n50\n", "-3 columns"},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        load({dataFileText(2, 5, 50, rowValue), c.content});
        s.depthWindowEnd = 2;
        s.oldestYear = s.totalRows = 5;
        try {
            prepare();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AppError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(s.run(2).path), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
            EXPECT_NE(msg.find("at least one column and one row"), std::string::npos) << msg;
        }
        EXPECT_TRUE(view.rec(1).lines.empty()) << c.name << ": nothing is drawn";
    }

    view = RecordingView{};
    load({dataFileText(2, 5, 50, rowValue)});
    s.run(2).path.clear();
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
    s.grayscale = false;
    EXPECT_THROW(prepare(), AppError);
    EXPECT_TRUE(view.rec(1).lines.empty());
    EXPECT_EQ(view.rec(1).pixel(100, 100), kWhite);
}

TEST_F(Animation, LastFileWithoutHeaderDrawsOnlyTheScales)
{
    load({dataFileText(2, 5, 50, rowValue)});
    s.run(2).path = folder.write("plain.txt", "1 2\n3 4\n");
    graphs = 2;
    const AnimationSetup setup = prepare();
    EXPECT_FALSE(setup.reRead);
    EXPECT_FALSE(view.rec(1).lines.empty()); // scales and frame
    EXPECT_FALSE(setup.rows[1]);             // no rows to read
}

TEST_F(Animation, StopsWhenAsked)
{
    load({dataFileText(2, 100, 50, rowValue)});
    s.yearStep = 1;
    pump.atFrame = [&](int frame) { view.stop = frame == 3; };
    play();
    EXPECT_EQ(pump.frames, 3);
    EXPECT_EQ(pump.waits.size(), 2u);
}

TEST_F(Animation, SettingsChangedAtAFrameActFromTheNextRow)
{
    load({dataFileText(2, 40, 50, rowValue)});
    s.yearStep = 10;
    std::vector<int> frames;
    pump.atFrame = [&](int frame) {
        frames.push_back(shown(1, 1));
        if (frame == 1) {
            s.yearStep = 5; // as "Special Effects" would, while the frame is shown
            s.frameDelay = 7;
        }
    };
    play();
    EXPECT_EQ(frames, (std::vector<int>{11, 16, 21, 26, 31, 36, 41}));
    // The wait of a frame follows its pending events: the new pace holds from the first.
    EXPECT_EQ(pump.waits, std::vector<int>(7, 7));
}

TEST_F(Animation, HostileCountsEndPromptly)
{
    // Headers announcing far more rows or columns than the file holds: the rows end at the
    // file's end, the profile after it is missing, and the playback stops there.
    const struct {
        const char* name;
        const char* content;
        int maxNoRows = 0, minNoCols = 0; ///< a time window of the last years, a depth window
    } cases[] = {
        {"2147483647 rows", "3 (UNITS: %)\n2147483647\n50\n1 2 3\n"},
        {"2147483647 rows, the last 1000 years shown", "3 (UNITS: %)\n2147483647\n50\n1 2 3\n",
         1000},
        {"2147483647 columns", "2147483647 (UNITS: %)\n3\n50\n1 2 3\n"},
        {"40000000 columns from column 20000000 down",
         "40000000 (UNITS: %)\n3\n50\n1 2 3\n4 5 6\n7 8 9\n", 0, 20000000},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        pump = FakePump{};
        load({c.content});
        if (c.maxNoRows > 0)
            s.oldestYear = c.maxNoRows;
        s.depthWindowStart = c.minNoCols;
        play();
        EXPECT_LE(pump.frames, 3) << c.name;
        int cyan = 0;
        for (int y = 20; y < 370; ++y)
            cyan += view.rec(1).pixel(100, y) == kMissingColour;
        EXPECT_EQ(cyan, 350) << c.name;
    }
}

/// The playback as first written: every file read whole into a grid, then every row of the
/// time window drawn column by column on every panel, a frame every yearStep rows, the settings
/// read at every row. The streaming playback must leave the same pixels at every frame.
class GridPlayback {
public:
    GridPlayback(const Session& s, const AnimationSetup& setup)
        : setup_(setup)
    {
        for (int g = 1; g <= setup.graphs; ++g)
            grids_[std::size_t(g)] = read(s.run(g).path);
    }

    void play(Session& s, RecordingView& view, const std::function<void(int)>& atFrame)
    {
        int lastRow = 0, lastCol = 0, frame = 0;
        for (int g = 1; g <= setup_.graphs; ++g) {
            lastRow = std::max(lastRow, setup_.nr[std::size_t(g)]);
            lastCol = std::max(lastCol, setup_.nc[std::size_t(g)]);
        }
        for (int row = 1; row <= lastRow; ++row) {
            double Y2 = 0;
            for (int col = 1; col <= lastCol; ++col) {
                const bool in = s.depthWindowStart <= col && col <= s.depthWindowEnd &&
                                s.totalRows + 1 - s.oldestYear <= row &&
                                row <= s.totalRows + 1 - s.youngestYear;
                if (!in)
                    continue;
                const double Y1 = col == s.depthWindowStart + 1 ? 20.0 : Y2;
                Y2 = Y1 + setup_.VDist;
                for (int g = 1; g <= setup_.graphs; ++g) {
                    const Colour colour =
                        ColourOfValue(s, value(g, col, std::min(row, setup_.nr[std::size_t(g)])),
                                      s.run(g).low, s.run(g).high);
                    Canvas& c = view.panel(g);
                    c.setPenColour(colour);
                    c.setBrushColour(colour);
                    c.rectangle(Round(30.0), Round(Y1), Round(30.0 + setup_.HDist), Round(Y2));
                }
            }
            if (row % s.yearStep == 0)
                atFrame(++frame);
        }
    }

private:
    /// Rows of values, a read error ending them: the cells not read are missing.
    static std::vector<std::vector<double>> read(const std::string& path)
    {
        TextFile file(path);
        const int nc = file.readInteger();
        file.skipLine();
        const int nr = file.readInteger();
        file.skipLine();
        file.readNumber();
        file.skipLine();
        std::vector<std::vector<double>> grid(std::size_t(nr) + 1,
                                              std::vector<double>(std::size_t(nc) + 1, kMissing));
        try {
            for (int r = 1; r <= nr; ++r) {
                for (int c = 1; c <= nc; ++c)
                    grid[std::size_t(r)][std::size_t(c)] = file.readNumber();
                file.skipLine();
            }
        } catch (const AppError&) {
        }
        return grid;
    }
    double value(int g, int col, int row) const
    {
        const auto& grid = grids_[std::size_t(g)];
        if (row >= int(grid.size()) || col >= int(grid[std::size_t(row)].size()))
            return kMissing;
        return grid[std::size_t(row)][std::size_t(col)];
    }

    AnimationSetup setup_;
    std::array<std::vector<std::vector<double>>, 6> grids_;
};

/// The pixels of the panels in use.
std::vector<Colour> panelPixels(const RecordingView& view, int graphs)
{
    std::vector<Colour> pixels;
    for (int g = 1; g <= graphs; ++g)
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 200; ++x)
                pixels.push_back(view.panels[std::size_t(g - 1)]->pixel(x, y));
    return pixels;
}

TEST_F(Animation, StreamedFramesEqualThoseOfWholeGrids)
{
    // Rows over two lines with a value too many at the end of the second, to be skipped.
    const auto spanning = [](int cols, int rows, int variant) {
        std::string text =
            std::to_string(cols) + " (UNITS: mg)\n" + std::to_string(rows) + "\n25\n";
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c)
                text += std::to_string((r * 7 + c * variant) % 256) + (c == cols / 2 ? "\n" : " ");
            text += "999\n";
        }
        return text;
    };
    const auto varied = [](int variant, int badRow) {
        return [=](int r, int c) {
            return r == badRow && c == 3 ? std::string("x")
                                         : std::to_string((r * variant + c * 13) % 256);
        };
    };
    // A header announcing 1000 rows over 30: its rows end early.
    const std::string announcing1000 =
        "3 (UNITS: mg)\n1000\n25\n" +
        dataFileText(3, 30, 25, varied(7, 0))
            .substr(dataFileText(3, 30, 25, varied(7, 0)).find("25\n") + 3);
    using Change = std::function<void(Session&, int frame)>;
    const struct {
        const char* name;
        std::vector<std::string> files;
        int yearStep;
        Change change;
        bool endsEarly = false; ///< the playback ends once no later frame would differ
        bool lastOnly = false;  ///< frames are skipped too: only the last image is compared
    } cases[] = {
        {"three graphs of other lengths and depths, one ending at a bad value",
         {dataFileText(40, 300, 25, varied(3, 0)), dataFileText(30, 200, 25, varied(5, 150)),
          dataFileText(45, 250, 25, varied(11, 0))},
         7,
         [](Session& st, int frame) {
             if (frame == 5)
                 st.depthWindowEnd = 25; // a narrower depth window
             if (frame == 9) {
                 st.oldestYear = 200; // a time window
                 st.youngestYear = 60;
             }
             if (frame == 12) {
                 st.yearStep = 3;
                 st.run(2).high = 100;
             }
             if (frame == 20)
                 st.depthWindowEnd = 60; // deeper than every file
             if (frame == 30)
                 st.run(1).low = 50;
         }},
        {"rows over two lines, five graphs",
         {spanning(20, 60, 1), spanning(21, 60, 2), spanning(9, 40, 3), spanning(20, 61, 4),
          spanning(33, 59, 5)},
         4,
         [](Session& st, int frame) {
             if (frame == 3)
                 st.depthWindowEnd = 10;
             if (frame == 6)
                 st.depthWindowEnd = 33;
             if (frame == 12)
                 st.depthWindowEnd = 15; // the third graph stays at its last row meanwhile
         }},
        {"a time window that starts late",
         {dataFileText(12, 500, 25, varied(3, 0))},
         9,
         [](Session& st, int frame) {
             if (frame == 1) {
                 st.oldestYear = 60;
                 st.youngestYear = 10;
             }
         }},
        {"rows that end early, the time window ended at the last frame",
         {dataFileText(3, 30, 25, varied(3, 0)), announcing1000},
         10,
         [](Session& st, int frame) {
             if (frame == 4) {
                 st.youngestYear = st.totalRows - 39;
                 st.run(1).high = 50;
             }
         },
         true},
        {"rows that end early, a colour range changed at the last frame",
         {dataFileText(3, 30, 25, varied(3, 0)), announcing1000},
         10,
         [](Session& st, int frame) {
             if (frame == 4)
                 st.run(1).high = 50;
         },
         true},
        {"rows that end long before a late time window",
         {announcing1000},
         10,
         [](Session& st, int frame) {
             if (frame == 1)
                 st.oldestYear = 300;
         },
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view = RecordingView{};
        pump = FakePump{};
        load(c.files);
        const Session start = s;
        s.yearStep = c.yearStep;
        std::vector<std::vector<Colour>> streamed;
        pump.atFrame = [&](int frame) {
            streamed.push_back(panelPixels(view, graphs));
            c.change(s, frame);
        };
        const AnimationSetup setup = play();

        s = start;
        s.yearStep = c.yearStep;
        RecordingView gridView;
        const AnimationSetup gridSetup = PrepareAnimation(s, graphs, gridView);
        std::vector<std::vector<Colour>> whole;
        GridPlayback(s, gridSetup).play(s, gridView, [&](int frame) {
            whole.push_back(panelPixels(gridView, graphs));
            c.change(s, frame);
        });
        if (c.endsEarly)
            ASSERT_LT(streamed.size(), whole.size());
        else
            ASSERT_EQ(streamed.size(), whole.size());
        for (std::size_t f = 0; f < streamed.size() && !c.lastOnly; ++f)
            ASSERT_TRUE(streamed[f] == whole[f]) << "frame " << f + 1;
        // And after the last frame, the rows drawn since.
        EXPECT_TRUE(panelPixels(view, graphs) == panelPixels(gridView, graphs));
    }
}

TEST_F(Animation, SteppingShowsWhatPlayingToThatRowShows)
{
    using To = AnimationView::Seek::To;
    const auto varied = [](int variant, int badRow) {
        return [=](int r, int c) {
            return r == badRow && c == 3 ? std::string("x")
                                         : std::to_string((r * variant + c * 13) % 256);
        };
    };
    // Two graphs of other lengths, the second ending at a bad value, a time window of rows
    // 20 to 80, a frame every 7 rows.
    load({dataFileText(12, 90, 25, varied(3, 0)), dataFileText(9, 70, 25, varied(5, 50))});
    s.yearStep = 7;
    s.oldestYear = s.totalRows - 19;
    s.youngestYear = s.totalRows - 79;
    const Session start = s;

    const struct {
        AnimationView::Seek seek;
        long long row; ///< where it goes
    } steps[] = {
        {{To::NextFrame}, 14},     {{To::NextFrame}, 21},       {{To::PreviousFrame}, 14},
        {{To::PreviousFrame}, 7},  {{To::PreviousFrame}, 7},    {{To::LastRow}, 90},
        {{To::PreviousFrame}, 84}, {{To::NextFrame}, 90},       {{To::FirstFrame}, 7},
        {{To::Fraction, 0.5}, 50}, {{To::NextFrame}, 56},       {{To::Fraction, 0.0}, 20},
        {{To::Fraction, 1.0}, 80}, {{To::Fraction, 0.999}, 80}, {{To::PreviousFrame}, 77},
    };
    // Paused at the first frame; each step is looked at when the next one is asked for; then
    // the playback goes on to the end.
    struct Seen {
        std::vector<Colour> pixels;
        int progress;
    };
    std::vector<Seen> seen;
    std::size_t next = 0;
    view.pause = true;
    view.onSeek = [&]() -> AnimationView::Seek {
        if (next > std::size(steps))
            return {}; // playing on
        if (next > 0)
            seen.push_back({panelPixels(view, graphs), view.progress.back()});
        if (next == std::size(steps)) {
            view.pause = false;
            ++next;
            return {};
        }
        return next < std::size(steps) ? steps[next++].seek : AnimationView::Seek{};
    };
    play();
    ASSERT_EQ(seen.size(), std::size(steps));
    const std::vector<Colour> end = panelPixels(view, graphs);

    // What playing one row a frame shows at each row, from whole grids.
    s = start;
    s.yearStep = 1;
    RecordingView gridView;
    const AnimationSetup gridSetup = PrepareAnimation(s, graphs, gridView);
    std::map<long long, std::vector<Colour>> played;
    GridPlayback(s, gridSetup).play(s, gridView, [&](int frame) {
        played[frame] = panelPixels(gridView, graphs);
    });
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const long long row = steps[i].row;
        SCOPED_TRACE("step " + std::to_string(i + 1) + " to row " + std::to_string(row));
        EXPECT_TRUE(seen[i].pixels == played.at(row));
        EXPECT_EQ(seen[i].progress, row <= 19   ? 0
                                    : row >= 80 ? 100
                                                : Round((row - 19) * 100 / 60.0));
    }
    EXPECT_TRUE(end == played.at(90)); // played on to the end after the last step
}

TEST_F(Animation, LoopingStartsAgainFromTheFirstYear)
{
    // 45 rows, a frame every 10: frames at rows 10 to 40, then row 45, a pause of a frame,
    // and the same frames again, until stopped.
    load({dataFileText(5, 45, 25, rowValue)});
    view.loop = true;
    std::vector<std::vector<Colour>> frames;
    pump.atFrame = [&](int frame) {
        frames.push_back(panelPixels(view, graphs));
        if (frame == 10)
            view.stop = true;
    };
    play();
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t f = 0; f < 4; ++f)
        EXPECT_TRUE(frames[f] == frames[f + 6]) << "frame " << f + 1;
    EXPECT_EQ(view.progress[5], 100); // the last rows shown before the first year again
    EXPECT_EQ(view.progress[6], 0);
    EXPECT_EQ(shown(1, 2), key(40)); // stopped at the second round's frame of row 40
}

TEST_F(Animation, MemoryHeldDoesNotGrowWithTheRows)
{
    // The most memory a playback holds, above what was held before it, for files of 50 and of
    // 5000 rows of 40 columns, five frames each: whole grids would hold 1.6 MB more for the
    // longer ones.
    std::vector<std::size_t> held;
    for (int rows : {50, 5000}) {
        view = RecordingView{};
        pump = FakePump{};
        load({dataFileText(40, rows, 25, rowValue), dataFileText(40, rows, 25, rowValue)});
        s.yearStep = rows / 5;
        const std::size_t before = AllocationCount::held();
        AllocationCount::resetPeak();
        play();
        held.push_back(AllocationCount::peak() - before);
        EXPECT_EQ(pump.frames, 5);
        EXPECT_EQ(shown(2, 40), key(rows));
    }
    EXPECT_GT(held[0], 0u); // the counting works
    EXPECT_LE(held[1], held[0] + 4096)
        << held[0] << " bytes for 50 rows, " << held[1] << " for 5000";
}

} // namespace
