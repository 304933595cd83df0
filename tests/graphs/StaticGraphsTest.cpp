#include "RecordingCanvas.h"
#include "TempFolder.h"
#include "app/Round.h"
#include "app/SharedState.h"
#include "colour/Legend.h"
#include "data/AppError.h"
#include "data/DataFiles.h"
#include "data/TextFile.h"
#include "graphs/StaticGraphs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

namespace {

/// The cells of one block drawn the plain way, one filled rectangle per cell in file order:
/// the reference that the drawing must match pixel for pixel.
void referenceCells(const SharedState& s, int block, Canvas& c)
{
    const bool block1 = block == 1;
    const std::string& path = block == 3 ? s.TDDN2 : s.TDDN1;
    const double MinV = block == 3 ? s.MinValue2 : s.MinValue;
    const double MaxV = block == 3 ? s.MaxValue2 : s.MaxValue;
    const int W = c.width(), H = c.height();
    const double HDist = double(W - 45) / (s.MaxNoRows - s.MinNoRows);
    const double VDist = double(H - 50) / (s.MaxNoCols - s.MinNoCols);
    double Y2 = 0;
    auto cell = [&](long long Row, int Col, double v, double firstY1) {
        if (Col < s.MinNoCols || Col > s.MaxNoCols || Row < s.TotalRows + 1 - s.MaxNoRows ||
            Row > s.TotalRows + 1 - s.MinNoRows)
            return;
        const double X1 = double((long long)(W - 45) * ((Row - 1) - (s.TotalRows - s.MaxNoRows))) /
                              (s.MaxNoRows - s.MinNoRows) +
                          30.0;
        const double Y1 = Col == s.MinNoCols + 1 ? firstY1 : Y2;
        Y2 = Y1 + VDist;
        const TColor colour = ColorOfValue(s, v, MinV, MaxV);
        c.setPenColor(colour);
        c.setBrushColor(colour);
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
        const int SkipCols = s.MaxNoCols - NoCols;
        const double firstY1 =
            block1 && !s.AlignTop
                ? (H - 50) * (double(std::max(SkipCols, 0)) / (s.MaxNoCols - s.MinNoCols)) + 20.0
                : 20.0;
        try {
            if (block1) {
                c.setPenColor(CLMISSING);
                c.setBrushColor(CLMISSING);
                c.rectangle(30, 20, W - 15, H - 30);
            }
            for (int Row = 1; Row <= NoRows; ++Row) {
                for (int Col = 1; Col <= (block1 ? NoCols : s.MaxNoCols); ++Col)
                    cell(Row, Col, !block1 && Col <= SkipCols ? MISSING : f.readNumber(), firstY1);
                f.skipLine();
            }
        } catch (const AppError&) {
        }
    } else {
        std::istringstream words(first);
        int NoCols = 0;
        for (std::string w; words >> w;)
            ++NoCols;
        long long Row = 1;
        do {
            for (int Col = 1; Col <= NoCols; ++Col)
                cell(Row, Col, f.readNumber(), 20.0);
            f.skipLine();
            ++Row;
        } while (!f.eof());
    }
}

/// A data file with a header; value(row, col) gives each value as text.
std::string dataFile(int cols, int rows, double thickness,
                     const std::function<std::string(int, int)>& value)
{
    std::ostringstream out;
    out << cols << " (UNITS: mg)\n" << rows << "\n" << thickness << "\n";
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c)
            out << (c > 1 ? " " : "") << value(r, c);
        out << "\n";
    }
    return out.str();
}

std::string smooth(int r, int c)
{
    if ((r * 7 + c * 3) % 97 == 0)
        return "-999";
    return std::to_string(((r * 37 + c * 101) % 1000) / 10.0);
}

struct Images {
    RecordingCanvas big{1000, 450}, small1{1000, 200}, small2{1000, 200};
    RecordingCanvas& operator[](int block) { return block == 1 ? big : block == 2 ? small1 : small2; }
};

struct CompareCase {
    const char* name;
    std::vector<std::string> files; ///< contents of data files 1 and 2 (empty: none)
    std::function<void(SharedState&)> adjust = {};
    bool legend = false;
};

class MatchesReference : public testing::TestWithParam<CompareCase> {};

TEST_P(MatchesReference, PixelForPixel)
{
    const CompareCase& c = GetParam();
    TempFolder folder;
    SharedState s;
    for (std::size_t k = 0; k < c.files.size(); ++k)
        s.TDDN(int(k) + 1) = folder.write("data" + std::to_string(k + 1) + ".asg", c.files[k]);
    folder.write("data1.leg", "4\n1 0 20 255\n2 20 40 65280\n3 40 60 16711680\n4 60 100 "
                              "8421504\n");
    ScanDataFiles(s, int(c.files.size()), true);
    s.ContLeg = !c.legend;
    if (c.adjust)
        c.adjust(s);

    Images drawn;
    std::optional<std::string> error;
    try {
        DrawStaticGraphs(s, {&drawn.big, &drawn.small1, &drawn.small2, {}});
    } catch (const AppError& e) {
        error = e.what();
    }
    Images expected;
    std::optional<std::string> expectedError;
    for (int block = 1; block <= (s.TDDN2.empty() ? 2 : 3) && !expectedError; ++block) {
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
                    [](SharedState& s) { s.AlignTop = true; }},
        CompareCase{"time window 250..100 BP",
                    {kSevenBy300},
                    [](SharedState& s) {
                        s.MaxNoRows = 250;
                        s.MinNoRows = 100;
                    }},
        CompareCase{"depth window narrower than the file: read twice",
                    {kSevenBy300, dataFile(3, 300, 50, smooth)},
                    [](SharedState& s) { s.MaxNoCols = 5; }},
        CompareCase{"one year wide",
                    {kSevenBy300},
                    [](SharedState& s) {
                        s.MaxNoRows = 10;
                        s.MinNoRows = 9;
                    }},
        CompareCase{"a column a pixel and less", {dataFile(400, 60, 10, smooth)}},
        CompareCase{"malformed number inside a row",
                    {dataFile(7, 300, 50, [](int r, int c) {
                        return r == 150 && c == 4 ? std::string("4,5") : smooth(r, c);
                    })}},
        CompareCase{"malformed number inside a row of thin columns",
                    {dataFile(400, 60, 10, [](int r, int c) {
                        return r == 30 && c == 201 ? std::string("x") : smooth(r, c);
                    })}},
        CompareCase{"file shorter than its header", {kSevenBy300.substr(0, kSevenBy300.size() / 2)}},
        CompareCase{"row over two lines, extra values",
                    {"3 (UNITS: %)\n4\n50\n1 2\n3 9 9\n4 5 6 7\n7 8 9\n10 11 12\n"}},
        CompareCase{"headerless beside a file with a header",
                    {"1 2 3\n4 5 6\n7 8 9\n", dataFile(5, 4, 50, smooth)}},
        CompareCase{"headerless ending in an empty line",
                    {"1 2 3\n4 5 6\n7 8 9\n\n", dataFile(5, 4, 50, smooth)}},
        CompareCase{"class legend", {kSevenBy300, dataFile(5, 300, 50, smooth)}, {}, true}),
    caseName);

} // namespace
