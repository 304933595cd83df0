#include "data/RunSeries.h"

#include "DataFileText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

/// value(row, col) = row * 100 + col + add, as the files below hold them.
std::string runText(int cols, int rows, double thickness, double add)
{
    return dataFileText(cols, rows, thickness, [&](int r, int c) {
        return std::to_string(r * 100 + c) + (add != 0 ? ".5" : "");
    });
}

// The histories at one depth and the profiles at one year of several runs are the values in
// their files: each run at the layer holding that depth, every run's years counted from the
// longest; a run not that deep, or without that year, has no line.
TEST(RunSeries, HistoriesAndProfilesAreTheFilesValues)
{
    TempFolder folder;
    const ScannedRun a = ScanRun(folder.write("a.asg", runText(6, 30, 10, 0)));   // 60 mm
    const ScannedRun b = ScanRun(folder.write("b.asg", runText(2, 20, 25, 0.5))); // 50 mm
    const std::vector<const ScannedRun*> runs{&a, &b};
    const std::vector<std::string> names{"run A", "run B"};
    const std::atomic<bool> go{false};

    std::vector<SeriesLine> h = ReadHistories(runs, names, 27, 30, go);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].column, 3); // 20..30 mm
    EXPECT_EQ(h[1].column, 2); // 25..50 mm
    ASSERT_EQ(h[0].values.size(), 30u);
    ASSERT_EQ(h[1].values.size(), 20u);
    for (int r = 1; r <= 30; ++r)
        EXPECT_EQ(h[0].values[r - 1], r * 100 + 3);
    for (int r = 1; r <= 20; ++r)
        EXPECT_EQ(h[1].values[r - 1], r * 100 + 2 + 0.5);
    EXPECT_EQ(h[1].yearOf(20), 11); // b ends 10 years before the youngest year of a
    EXPECT_EQ(ReadHistories(runs, names, 55, 30, go).size(), 1u); // only a is 55 mm deep

    // 25 BP: row 6 of both.
    std::vector<SeriesLine> p = ReadProfiles(runs, names, 25, 30, go);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].row, 6);
    EXPECT_EQ(p[0].values, (std::vector<double>{601, 602, 603, 604, 605, 606}));
    EXPECT_EQ(p[1].values, (std::vector<double>{601.5, 602.5}));
    EXPECT_EQ(p[1].label(), "run B, 25 BP");
    // 5 BP is row 26: past the end of b.
    p = ReadProfiles(runs, names, 5, 30, go);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].run, "run A");
}

TEST(RunSeries, LayerAtDepth)
{
    ScannedRun run;
    run.thickness = 25;
    run.scanned.cols = 4;
    const struct {
        double mm;
        long long layer;
    } cases[] = {{0, 1}, {24.9, 1}, {25, 2}, {99.9, 4}, {100, 0}, {-1, 0}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LayerAtDepth(run, c.mm), c.layer) << c.mm;
}

// Histories and profiles of several runs go out as one table that Python's csv module reads
// as one: a header of distinct names, every record as many fields, names with commas quoted.
TEST(RunSeries, TheTableReadsBackAsOne)
{
    TempFolder folder;
    const ScannedRun a = ScanRun(folder.write("a.asg", runText(3, 5, 10, 0)));
    const ScannedRun b = ScanRun(folder.write("b.asg", runText(2, 4, 15, 0.5)));
    const std::vector<const ScannedRun*> runs{&a, &b};
    const std::atomic<bool> go{false};
    std::vector<SeriesLine> lines = ReadHistories(runs, {"run \"A\", wet", "b.asg"}, 5, 5, go);
    for (SeriesLine& line : ReadProfiles(runs, {"run \"A\", wet", "b.asg"}, 3, 5, go))
        lines.push_back(std::move(line));
    const std::string path = folder.write("series.csv", SeriesTable(lines, TableStyle::Csv));
    const std::string check =
        std::string("/usr/bin/python3 '") + CSV_CHECK + "' '" + path + "' > /dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0);
    std::ifstream in(path);
    std::string header, first;
    std::getline(in, header);
    std::getline(in, first);
    EXPECT_EQ(first, "\"run \"\"A\"\", wet\",history,5,0,10,101,mg");
}

} // namespace
