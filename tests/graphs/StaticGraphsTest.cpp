#include "graphs/StaticGraphs.h"
#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/Round.h"
#include "data/DataFiles.h"
#include "data/Session.h"
#include "data/TextFile.h"
#include "DataFileText.h"
#include "graphs/CellMap.h"
#include "RecordingCanvas.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace {

/// The cells of one block drawn the plain way, one filled rectangle per cell in file order:
/// the reference that the drawing must match pixel for pixel.
void referenceCells(const Session& s, int block, Canvas& c)
{
    const bool block1 = block == 1;
    const std::string& path = block == 3 ? s.run(2).path : s.run(1).path;
    const double MinV = block == 3 ? s.run(2).low : s.run(1).low;
    const double MaxV = block == 3 ? s.run(2).high : s.run(1).high;
    const int W = c.width(), H = c.height();
    const double HDist = double(W - 45) / (s.oldestYear - s.youngestYear);
    const double VDist = double(H - 50) / (s.depthWindowEnd - s.depthWindowStart);
    double Y2 = 0;
    auto cell = [&](long long Row, int Col, double v, double firstY1) {
        if (Col < s.depthWindowStart || Col > s.depthWindowEnd ||
            Row < s.totalRows + 1 - s.oldestYear || Row > s.totalRows + 1 - s.youngestYear)
            return;
        const double X1 = double((long long)(W - 45) * ((Row - 1) - (s.totalRows - s.oldestYear))) /
                              (s.oldestYear - s.youngestYear) +
                          30.0;
        const double Y1 = Col == s.depthWindowStart + 1 ? firstY1 : Y2;
        Y2 = Y1 + VDist;
        const Colour colour = ColourOfValue(s, v, MinV, MaxV);
        c.setPenColour(colour);
        c.setBrushColour(colour);
        c.rectangle(Round(X1), Round(Y1), Round(X1 + HDist), Round(Y2));
    };
    TextFile f(path);
    const std::string first = f.readRestOfLine();
    f.rewind();
    if (HasHeader(first)) {
        const int NoCols = f.readInteger();
        f.skipLine();
        const int NoRows = f.readInteger();
        f.skipLine();
        f.readNumber();
        f.skipLine();
        const int SkipCols = s.depthWindowEnd - NoCols;
        const double firstY1 = block1 && !s.alignTop
                                   ? (H - 50) * (double(std::max(SkipCols, 0)) /
                                                 (s.depthWindowEnd - s.depthWindowStart)) +
                                         20.0
                                   : 20.0;
        try {
            if (block1) {
                c.setPenColour(kMissingColour);
                c.setBrushColour(kMissingColour);
                c.rectangle(30, 20, W - 15, H - 30);
            }
            for (int Row = 1; Row <= NoRows; ++Row) {
                for (int Col = 1; Col <= (block1 ? NoCols : s.depthWindowEnd); ++Col)
                    cell(Row, Col, !block1 && Col <= SkipCols ? kMissing : f.readNumber(), firstY1);
                f.skipLine();
            }
        } catch (const AppError&) {
        }
    } else {
        // Fields as the program counts them: runs of blanks separate, tabs do not, and a blank
        // at either end of the line is no separator.
        int NoCols = 0;
        bool inField = false;
        for (const char ch : first) {
            if (ch != ' ' && !inField)
                ++NoCols;
            inField = ch != ' ';
        }
        long long Row = 1;
        do {
            for (int Col = 1; Col <= NoCols; ++Col)
                cell(Row, Col, f.readNumber(), 20.0);
            f.skipLine();
            ++Row;
        } while (!f.eof());
    }
}

std::string dataFile(int cols, int rows, double thickness,
                     const std::function<std::string(int, int)>& value)
{
    return dataFileText(cols, rows, thickness, value);
}

std::string smooth(int r, int c)
{
    if ((r * 7 + c * 3) % 97 == 0)
        return "-999";
    return std::to_string(((r * 37 + c * 101) % 1000) / 10.0);
}

struct Images {
    RecordingCanvas big{1000, 450}, small1{1000, 200}, small2{1000, 200};
    RecordingCanvas& operator[](int block)
    {
        return block == 1 ? big : block == 2 ? small1 : small2;
    }
    CellMap bigCells, small1Cells, small2Cells;
    StaticGraphTargets targets()
    {
        StaticGraphTargets t;
        t.big = &big;
        t.small1 = &small1;
        t.small2 = &small2;
        bigCells.reset(1000, 450);
        small1Cells.reset(1000, 200);
        small2Cells.reset(1000, 200);
        t.bigCells = &bigCells;
        t.small1Cells = &small1Cells;
        t.small2Cells = &small2Cells;
        return t;
    }
};

struct CompareCase {
    const char* name;
    std::vector<std::string> files; ///< contents of data files 1 and 2 (empty: none)
    std::function<void(Session&)> adjust = {};
    bool legend = false;
};

class MatchesReference : public testing::TestWithParam<CompareCase> {};

TEST_P(MatchesReference, PixelForPixel)
{
    const CompareCase& c = GetParam();
    TempFolder folder;
    Session s;
    for (std::size_t k = 0; k < c.files.size(); ++k)
        s.run(int(k) + 1).path = folder.write("data" + std::to_string(k + 1) + ".asg", c.files[k]);
    folder.write("data1.leg", "4\n1 0 20 255\n2 20 40 65280\n3 40 60 16711680\n4 60 100 "
                              "8421504\n");
    ScanDataFiles(s, int(c.files.size()), true);
    s.grayscale = !c.legend;
    if (c.adjust)
        c.adjust(s);

    Images drawn;
    std::optional<std::string> error;
    try {
        DrawStaticGraphs(s, drawn.targets());
    } catch (const AppError& e) {
        error = e.what();
    }
    Images expected;
    std::optional<std::string> expectedError;
    for (int block = 1; block <= (s.run(2).path.empty() ? 2 : 3) && !expectedError; ++block) {
        try {
            referenceCells(s, block, expected[block]);
        } catch (const AppError& e) {
            expectedError = e.what();
        }
    }
    EXPECT_EQ(error, expectedError) << c.name;

    for (int block = 1; block <= 3; ++block) {
        // Frame and ticks are lines drawn over the cells: compare the cells where no line lies.
        RecordingCanvas& d = drawn[block];
        std::vector<bool> lined(std::size_t(d.width() * d.height()), false);
        for (const auto& l : d.lines)
            for (int y = std::min(l.y1, l.y2); y <= std::max(l.y1, l.y2); ++y)
                for (int x = std::min(l.x1, l.x2); x <= std::max(l.x1, l.x2); ++x)
                    if (x >= 0 && y >= 0 && x < d.width() && y < d.height())
                        lined[std::size_t(y * d.width() + x)] = true;
        int differences = 0;
        for (int y = 0; y < d.height(); ++y)
            for (int x = 0; x < d.width(); ++x)
                if (!lined[std::size_t(y * d.width() + x)] &&
                    d.pixel(x, y) != expected[block].pixel(x, y) && differences++ < 5)
                    ADD_FAILURE() << c.name << ", block " << block << ": pixel (" << x << ", " << y
                                  << ") is " << d.pixel(x, y) << ", expected "
                                  << expected[block].pixel(x, y);
        EXPECT_EQ(differences, 0) << c.name << ", block " << block;

        // The cell noted at each pixel is the one whose colour is there: the last drawn.
        const CellMap& cells = block == 1   ? drawn.bigCells
                               : block == 2 ? drawn.small1Cells
                                            : drawn.small2Cells;
        const double minV = block == 3 ? s.run(2).low : s.run(1).low;
        const double maxV = block == 3 ? s.run(2).high : s.run(1).high;
        int disagreements = 0, noted = 0;
        for (int y = 0; y < d.height(); ++y)
            for (int x = 0; x < d.width(); ++x) {
                const CellMap::Cell* cell = cells.at(x, y);
                if (!cell || lined[std::size_t(y * d.width() + x)])
                    continue;
                ++noted;
                if (ColourOfValue(s, cell->value, minV, maxV) != d.pixel(x, y) &&
                    disagreements++ < 3)
                    ADD_FAILURE() << c.name << ", block " << block << ": the cell noted at (" << x
                                  << ", " << y << ") is not the one drawn";
            }
        EXPECT_EQ(disagreements, 0) << c.name << ", block " << block;
        // Wherever the reference drew a cell (beyond block 1's background fill), cells are noted.
        if (expected[block].rectangles > (block == 1 ? 1 : 0)) {
            EXPECT_GT(noted, 0) << c.name << ", block " << block;
        }
    }
}

std::string caseName(const testing::TestParamInfo<CompareCase>& p)
{
    return "case" + std::to_string(p.index);
}

const std::string kSevenBy300 = dataFile(7, 300, 50, smooth);

INSTANTIATE_TEST_SUITE_P(
    Cells, MatchesReference,
    testing::Values(
        CompareCase{"12000 years: many years a pixel", {dataFile(40, 12000, 25, smooth)}},
        CompareCase{"300 years: several pixels a year", {kSevenBy300}},
        CompareCase{"two files, the second shallower", {kSevenBy300, dataFile(4, 200, 50, smooth)}},
        CompareCase{"first file shallower, pushed down",
                    {dataFile(4, 300, 50, smooth), dataFile(10, 250, 50, smooth)}},
        CompareCase{"first file shallower, aligned at the top",
                    {dataFile(4, 300, 50, smooth), dataFile(10, 250, 50, smooth)},
                    [](Session& s) { s.alignTop = true; }},
        CompareCase{"time window 250..100 BP",
                    {kSevenBy300},
                    [](Session& s) {
                        s.oldestYear = 250;
                        s.youngestYear = 100;
                    }},
        CompareCase{"depth window narrower than the file, a bad number below it",
                    {dataFile(7, 300, 50,
                              [](int r, int c) {
                                  return r == 100 && c == 7 ? std::string("?") : smooth(r, c);
                              }),
                     dataFile(3, 300, 50, smooth)},
                    [](Session& s) { s.depthWindowEnd = 5; }},
        CompareCase{"one year wide",
                    {kSevenBy300},
                    [](Session& s) {
                        s.oldestYear = 10;
                        s.youngestYear = 9;
                    }},
        CompareCase{"a column a pixel and less", {dataFile(400, 60, 10, smooth)}},
        CompareCase{"malformed number inside a row",
                    {dataFile(7, 300, 50,
                              [](int r, int c) {
                                  return r == 150 && c == 4 ? std::string("4,5") : smooth(r, c);
                              })}},
        CompareCase{"malformed number inside a row of thin columns",
                    {dataFile(400, 60, 10,
                              [](int r, int c) {
                                  return r == 30 && c == 201 ? std::string("x") : smooth(r, c);
                              })}},
        CompareCase{"file shorter than its header",
                    {kSevenBy300.substr(0, kSevenBy300.size() / 2)}},
        CompareCase{"row over two lines, extra values",
                    {"3 (UNITS: %)\n4\n50\n1 2\n3 9 9\n4 5 6 7\n7 8 9\n10 11 12\n"}},
        CompareCase{"headerless beside a file with a header",
                    {"1 2 3\n4 5 6\n7 8 9\n", dataFile(5, 4, 50, smooth)}},
        CompareCase{"headerless ending in an empty line",
                    {"1 2 3\n4 5 6\n7 8 9\n\n", dataFile(5, 4, 50, smooth)}},
        // Two fields by the blanks, though tabs part the numbers too.
        CompareCase{"headerless with tabs in its first line",
                    {" 1\t2 3 \n4\t5 6\n7\t8 9\n", dataFile(5, 4, 50, smooth)}},
        CompareCase{"a header with no columns: only the missing padding is drawn",
                    {"0 (UNITS: %)\n5000\n50\n", dataFile(3, 100, 50, smooth)}},
        CompareCase{"class legend", {kSevenBy300, dataFile(5, 300, 50, smooth)}, {}, true},
        // The scan notes where rows start; the drawing reads only the rows left visible from
        // there, unless the file is no longer the one scanned.
        CompareCase{"70000 years of one column: fewer rows noted than read",
                    {dataFile(1, 70000, 50, smooth)}},
        CompareCase{"a bad number in a long file",
                    {dataFile(9, 12000, 25,
                              [](int r, int c) {
                                  return r == 7001 && c == 5 ? std::string("--1") : smooth(r, c);
                              })}},
        CompareCase{"the file rewritten after the scan",
                    {dataFile(9, 3000, 25, smooth)},
                    [](Session& s) {
                        std::ofstream(s.run(1).path, std::ios::trunc)
                            << dataFile(9, 3000, 25, [](int r, int c) { return smooth(c, r); });
                    }}),
    caseName);

} // namespace

namespace {

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << c.name;
}

/// Data loaded from files written into a temporary folder, drawn on recording canvases.
class StaticGraphs : public testing::Test {
protected:
    void load(const std::vector<std::string>& contents)
    {
        for (std::size_t k = 0; k < contents.size(); ++k)
            s.run(int(k) + 1).path =
                folder.write("data" + std::to_string(k + 1) + ".asg", contents[k]);
        ScanDataFiles(s, int(contents.size()), true);
        s.grayscale = true;
    }
    double draw() { return DrawStaticGraphs(s, img.targets()); }

    TempFolder folder;
    Session s;
    Images img;
};

const std::string kWorked =
    "3 (UNITS: %)\n4\n50\n1.5 2.5 3.5\n1.6 -999 3.6\n1.7 2.7 3.7\n1.8 2.8 3.8\n";

TEST_F(StaticGraphs, CellColoursAtCellCentres)
{
    load({kWorked});
    EXPECT_DOUBLE_EQ(draw(), 955.0 / 4);
    // imgBIG: a year is 238.75 px wide, a column 133.33 px high.
    const auto grey = [](double v) { return Round((1 - (v - 1.5) / 2.3) * 255) * 65793; };
    const struct {
        int x, y;
        Colour expected;
    } cells[] = {
        {150, 86, kWhite},          {150, 220, grey(2.5)}, {150, 353, grey(3.5)},
        {388, 220, kMissingColour}, {866, 353, kBlack},    {866, 86, grey(1.8)},
    };
    for (const auto& c : cells)
        EXPECT_EQ(img.big.pixel(c.x, c.y), c.expected) << c.x << ", " << c.y;
    // Row 2 starts at round(268.75) = 269, row 3 at round(507.5) = 508 (half to even).
    EXPECT_EQ(img.big.pixel(268, 220), grey(2.5));
    EXPECT_EQ(img.big.pixel(269, 220), kMissingColour);
    EXPECT_EQ(img.big.pixel(507, 220), kMissingColour);
    EXPECT_EQ(img.big.pixel(508, 220), grey(2.7));
    // The same data on Image1.
    EXPECT_EQ(img.small1.pixel(388, 95), kMissingColour);
    EXPECT_EQ(img.small1.pixel(866, 150), kBlack);
    // The canvas is left with pen black and brush white.
    EXPECT_EQ(img.big.pen(), kBlack);
    EXPECT_EQ(img.big.brush(), kWhite);
}

// A legend colour of -1 (all bits set) is white, its low 24 bits, as on the animation: no
// colour may pass for the "keep this pixel" value of the drawing buffer.
TEST_F(StaticGraphs, ColourMinusOneIsWhiteOnTheStaticGraphs)
{
    load({kWorked});
    folder.write("data1.leg", "2\n1 0 2 -1 x\n2 2 10 255 y\n");
    ReadLegendFile(s);
    s.grayscale = false;
    draw();
    EXPECT_EQ(img.big.pixel(150, 86), kWhite); // 1.5: class 1
    EXPECT_EQ(img.big.pixel(150, 220), 255);   // 2.5: class 2
    EXPECT_EQ(img.big.pixel(388, 220), kMissingColour);
}

TEST_F(StaticGraphs, ShallowerFileOnEachImage)
{
    // Data set 1 has 2 columns, data set 2 four: depthWindowEnd is 4.
    const std::string two = "2 (UNITS: %)\n2\n100\n0 1\n0 1\n";
    const std::string four = "4 (UNITS: %)\n2\n100\n0 1 2 3\n0 1 2 3\n";
    for (bool alignTop : {false, true}) {
        img = Images{};
        load({two, four});
        s.alignTop = alignTop;
        draw();
        // imgBIG: 100 px a column; the two columns sit at the bottom (or the top), the
        // plot area's kMissingColour fill fills the rest.
        const int first = alignTop ? 70 : 270, rest = alignTop ? 270 : 70;
        EXPECT_EQ(img.big.pixel(500, first), kWhite) << alignTop;
        EXPECT_EQ(img.big.pixel(500, first + 100), kBlack) << alignTop;
        EXPECT_EQ(img.big.pixel(500, rest), kMissingColour) << alignTop;
        EXPECT_EQ(img.big.pixel(500, rest + 100), kMissingColour) << alignTop;
        // Image1 ignores alignTop: the two missing columns are drawn as cells at the top.
        EXPECT_EQ(img.small1.pixel(500, 30), kMissingColour) << alignTop;
        EXPECT_EQ(img.small1.pixel(500, 65), kMissingColour) << alignTop;
        EXPECT_EQ(img.small1.pixel(500, 100), kWhite) << alignTop;
        EXPECT_EQ(img.small1.pixel(500, 140), kBlack) << alignTop;
        EXPECT_EQ(img.small2.pixel(500, 30), kWhite) << alignTop;
        // A picture of the shallower file says where its 200 mm stand; the deeper one, at its
        // own depths, says nothing.
        const auto titled = [](const RecordingCanvas& image, const std::string& end) {
            return std::any_of(image.texts.begin(), image.texts.end(), [&](const auto& t) {
                return t.y == 0 && t.text.size() >= end.size() &&
                       t.text.compare(t.text.size() - end.size(), end.size(), end) == 0;
            });
        };
        const std::string note = "UNITS:  %   (0-200 mm, drawn at the bottom)";
        EXPECT_TRUE(titled(img.small1, note)) << alignTop;
        EXPECT_EQ(titled(img.big, note), !alignTop);
        EXPECT_TRUE(titled(img.small2, "data2.asg   UNITS:  %")) << alignTop;
    }
}

// A file whose header announces no row (-1) draws no cell of its own, however many rows follow
// the header: its block keeps its background (white on Image1) and its frame, beside a second
// file drawn as usual.
TEST_F(StaticGraphs, ANonPositiveRowCountDrawsNoCell)
{
    const std::string rows = "2 (UNITS: %)\n2\n100\n0 1\n0 1\n";
    load({"2 (UNITS: %)\n-1\n100\n1 1\n1 1\n", rows});
    s.run(1).low = s.run(2).low = 0; // a range for the first file, which has no values of its own
    s.run(1).high = s.run(2).high = 1;
    draw();
    for (const int x : {300, 700})
        for (const int y : {50, 150})
            EXPECT_EQ(img.small1.pixel(x, y), kWhite) << x << ", " << y; // no black cell
    EXPECT_EQ(img.small1.pixel(30, 100), kBlack);                        // the frame
    EXPECT_EQ(img.small2.pixel(300, 50), kWhite);
    EXPECT_EQ(img.small2.pixel(300, 150), kBlack);
}

TEST_F(StaticGraphs, DepthTicksEvery500mm)
{
    load({dataFile(40, 10, 25, smooth)});
    draw();
    const struct {
        RecordingCanvas* canvas;
        std::vector<int> ys;
    } images[] = {{&img.big, {20, 220, 420}}, {&img.small1, {20, 95, 170}}};
    for (const auto& image : images) {
        std::vector<int> ys;
        for (const auto& l : image.canvas->lines)
            if (l.x1 == 25 && l.x2 == 30 && l.y1 == l.y2) {
                ys.push_back(l.y1);
                const bool right = std::any_of(
                    image.canvas->lines.begin(), image.canvas->lines.end(),
                    [&](const auto& r) { return r.x1 == 985 && r.x2 == 990 && r.y1 == l.y1; });
                EXPECT_TRUE(right) << l.y1;
            }
        EXPECT_EQ(ys, image.ys);
        // Centred on their ticks; the one at the bottom edge a little higher, clear of the
        // time labels (13 px of text ending where they begin, 5 px below the frame).
        for (std::size_t i = 0; i < ys.size(); ++i)
            EXPECT_EQ(image.canvas->textsAt(0, std::min(ys[i] - 6, ys.back() + 5 - 13)),
                      std::vector<std::string>{std::to_string(i * 500)});
    }
    EXPECT_EQ(img.big.textsAt(0, 0).front(), "DEPTH (mm)");

    // Labels as wide as a desktop font makes "1000" (28 px): each tick starts right of its
    // label, never under its background.
    RecordingCanvas wide(1000, 450);
    wide.charWidth = 7;
    StaticGraphTargets t = img.targets();
    t.big = &wide;
    DrawStaticGraphs(s, t);
    std::vector<std::pair<int, int>> starts; // (y, x1) of each left tick
    for (const auto& l : wide.lines)
        if (l.x2 == 30 && l.x1 >= 25 && l.x1 < 30 && l.y1 == l.y2)
            starts.emplace_back(l.y1, l.x1);
    EXPECT_EQ(starts, (std::vector<std::pair<int, int>>{{20, 25}, {220, 25}, {420, 29}}));
}

TEST_F(StaticGraphs, TimeScale)
{
    const struct {
        const char* name;
        int minRows, maxRows;
        int ticInt;
        std::vector<std::string> labels;
        const char* middleText; ///< "ky BP", "y BP" or nothing
        int middleYear;
    } cases[] = {
        {"12000 years: thousands",
         0,
         12000,
         1,
         {"    0", "    1", "    2", "    3", "    4", "    5", "    6", "    7", "    8", "    9",
          "   10", "   11", "   12"},
         "ky BP",
         6000},
        {"100000 years: every 6000",
         0,
         100000,
         6,
         {"    0", "    6", "   12", "   18", "   24", "   30", "   36", "   42", "   48", "   54",
          "   60", "   66", "   72", "   78", "   84", "   90", "   96"},
         "ky BP",
         48000}, // over the labelled tick nearest the middle, clear of the labels beside it
        {"0..2000: years",
         0,
         2000,
         1,
         {"    0", "  200", "  400", "  600", "  800", "y BP", " 1200", " 1400", " 1600", " 1800",
          " 2000"},
         "y BP",
         1000},
        {"1000..1300: no y BP",
         1000,
         1300,
         1,
         {" 1000", " 1030", " 1060", " 1090", " 1120", " 1150", " 1180", " 1210", " 1240", " 1270",
          " 1300"},
         nullptr,
         0},
        {"1..10 years: thousands, no tick", 1, 10, 1, {}, nullptr, 0},
    };
    for (const auto& c : cases) {
        img = Images{};
        load({kWorked});
        s.totalRows = std::max(c.maxRows, 1);
        s.oldestYear = c.maxRows;
        s.youngestYear = c.minRows;
        const double HDist = draw();
        EXPECT_EQ(s.tickInterval, c.ticInt) << c.name;
        // Labels stand 5 px below the frame (y = 420 + 5 on imgBIG), centred on their tick.
        std::vector<std::string> labels;
        for (const auto& t : img.big.texts)
            if (t.y == 425 && t.text != "ky BP")
                labels.push_back(t.text);
        EXPECT_EQ(labels, c.labels) << c.name;
        if (c.middleText) {
            const int x = Round((c.maxRows - c.middleYear) * HDist) + 30;
            const auto* middle = img.big.find(c.middleText);
            ASSERT_NE(middle, nullptr) << c.name;
            const int shift = std::string(c.middleText) == "ky BP" ? 3 : 0;
            EXPECT_EQ(middle->x, x - int(std::string(c.middleText).size()) * 6 / 2 + shift)
                << c.name;
            // A tick stands there only where a labelled year falls.
            const bool ticked = std::any_of(img.big.lines.begin(), img.big.lines.end(),
                                            [&](auto& l) { return l.x1 == x && l.y1 == 420; });
            EXPECT_EQ(ticked, c.middleYear % (1000 * c.ticInt) == 0 || c.maxRows <= 3000) << c.name;
        } else {
            EXPECT_EQ(img.big.find("y BP"), nullptr) << c.name;
            EXPECT_EQ(img.big.find("ky BP"), nullptr) << c.name;
        }
    }
}

TEST_F(StaticGraphs, TitleWithUnitsShortenedPast80)
{
    load({kWorked});
    draw();
    const std::string title = s.run(1).path + "   UNITS:  %";
    ASSERT_LE(title.size(), 80u);
    const auto* t = img.big.find(title);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, (955 / 2) + 30 - int(title.size()) * 6 / 2);
    EXPECT_EQ(t->y, 0);

    const std::string longName = std::string(70, 'x') + ".asg";
    s.run(1).path = folder.write(longName, kWorked);
    img = Images{};
    draw();
    const std::string full = s.run(1).path + "   UNITS:  %";
    EXPECT_NE(img.small1.find(full.substr(0, 3) + "..." + full.substr(full.size() - 74)), nullptr);
}

TEST_F(StaticGraphs, Errors)
{
    const struct {
        const char* name;
        std::vector<std::string> files;
        bool classMode;
        const char* message;
    } cases[] = {
        {"no legend beside data file 1", {kWorked}, true, "File not found"},
        {"nothing loaded", {}, false, "No data to draw"},
        {"headerless file whose first line is blank",
         {"  \n1 2\n", kWorked},
         false,
         "the first line holds no value"},
        {"column thickness of 0", {"3 (UNITS: %)\n1\n0\n1 2 3\n"}, false, "thickness of 0"},
    };
    for (const auto& c : cases) {
        Session fresh;
        s = fresh;
        img = Images{};
        load(c.files);
        s.grayscale = !c.classMode;
        try {
            draw();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

TEST_F(StaticGraphs, HostileCountsEndPromptly)
{
    // 2147483647 rows of no columns: nothing to read, and no row to wait for.
    load({"0 (UNITS: %)\n2147483647\n50\n", dataFile(3, 10, 50, smooth)});
    EXPECT_EQ(s.totalRows, 2147483647);
    EXPECT_NO_THROW(draw());
    EXPECT_EQ(img.small1.pixel(500, 100), kMissingColour);
    // Rows announced but not there end at the end of the file.
    img = Images{};
    load({"2 (UNITS: %)\n2147483647\n50\n1 2\n"});
    EXPECT_NO_THROW(draw());
    EXPECT_EQ(img.big.pixel(600, 353), kMissingColour); // the rows that never came: the fill
    EXPECT_NE(img.big.find("DEPTH (mm)"), nullptr);     // the frame and scales followed
    // More columns than any file holds: the cells are placed by formula, not one by one.
    img = Images{};
    load({"60000000 (UNITS: %)\n2\n50\n1 2 3\n"});
    EXPECT_NO_THROW(draw());
    EXPECT_EQ(img.big.pixel(30, 100), kBlack); // the frame
}

TEST_F(StaticGraphs, ShortFileEndsItsCellsQuietly)
{
    load({"3 (UNITS: %)\n4\n50\n0 1 2\n0 1 2\n"}); // four rows announced, two written
    s.run(1).high = 2;
    EXPECT_NO_THROW(draw());
    EXPECT_EQ(img.big.pixel(150, 353), kBlack);         // row 1 drawn
    EXPECT_EQ(img.big.pixel(600, 353), kMissingColour); // row 3 never came: the fill shows
    EXPECT_NE(img.big.find("DEPTH (mm)"), nullptr);     // the frame and scales followed
}

} // namespace
