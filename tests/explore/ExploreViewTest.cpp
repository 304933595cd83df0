#include "explore/ExploreView.h"

#include "core/Constants.h"
#include "DataFileText.h"
#include "explore/Difference.h"
#include "explore/ViewTables.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

/// The plain reference: value(row, col) of a file whose rows each hold row * 1000 + col, read
/// by nobody but this function; NaN past the file's rows or columns, at a -999, and from a read
/// error on (row `badRow`, column `badCol`: the values before it in that row stand).
struct Reference {
    std::int64_t rows, cols;
    std::int64_t badRow = 0, badCol = 0;
    std::int64_t missingRow = 0; ///< a row of -999 values
    double operator()(std::int64_t row, std::int64_t col) const
    {
        if (row < 1 || row > rows || col < 1 || col > cols || row == missingRow)
            return NAN;
        if (badRow && (row > badRow || (row == badRow && col >= badCol)))
            return NAN;
        return static_cast<double>(row * 1000 + col);
    }
    std::string text(double thickness, bool twoLineRows = false) const
    {
        std::string body = dataFileText(static_cast<int>(cols), static_cast<int>(rows), thickness,
                                        [&](int r, int c) {
                                            if (r == badRow && c == badCol)
                                                return std::string("1,5");
                                            if (r == missingRow)
                                                return std::string("-999");
                                            return std::to_string(r * 1000 + c);
                                        });
        if (twoLineRows) {
            // Rows 101 to 120 written over two lines each: a row is its values, not its line.
            std::string out;
            std::size_t at = 0;
            for (int line = 1; at < body.size(); ++line) {
                const std::size_t end = body.find('\n', at);
                std::string text = body.substr(at, end - at);
                const int row = line - 3;
                if (row >= 101 && row <= 120)
                    text[text.find(' ')] = '\n';
                out += text + "\n";
                at = end + 1;
            }
            body = out;
        }
        return body;
    }
};

void expectCell(double got, double want, const std::string& where)
{
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << where << ": " << got;
    else
        EXPECT_EQ(got, want) << where;
}

// A view reads, for each of its cells, the row and column the plan shows there; past the ends
// of the file and after a read error, missing. Rows passed over are skipped by their lines
// where the scan saw one line per row, and read where a row spans lines: both give the same.
TEST(ExploreView, EachCellHoldsTheValueOfItsRowAndColumn)
{
    TempFolder folder;
    const struct {
        const char* what;
        Reference ref;
        bool twoLineRows;
        ViewWindow window; ///< years: totalRows = ref.rows
    } cases[] = {
        {"zoomed in past one row per pixel", {200, 12}, false, {150.5, 120, 100, 400, 300, 200}},
        {"the whole file, thinned", {70000, 6}, false, {70000, 0, 0, 300, 401, 50}},
        {"a window at the file's end", {70000, 6}, false, {900, -100, 0, 300, 333, 50}},
        {"rows over two lines", {70000, 6, 0, 0, 0}, true, {70000, 60000, 0, 300, 97, 50}},
        {"a read error", {70000, 6, 40321, 3}, false, {70000, 0, 0, 300, 211, 50}},
        {"a row of missing values", {300, 4, 0, 0, 77}, false, {300, 0, 0, 200, 1000, 50}},
        {"more columns than pixels", {100, 40, 0, 0, 0}, false, {100, 0, 0, 2000, 50, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("view.asg", c.ref.text(50, c.twoLineRows));
        const ScannedRun run = ScanRun(path);
        const ViewPlan plan = PlanView(run.scanned.rows, run.scanned.cols, run.thickness, c.window);
        ASSERT_FALSE(plan.empty());
        const std::atomic<bool> cancel{false};
        const ViewValues v = ReadView(plan, run, nullptr, false, cancel);
        EXPECT_EQ(v.message, "");
        ASSERT_EQ(v.width, static_cast<int>(plan.rowOfCell.size()));
        for (int x = 0; x < v.width; ++x)
            for (int y = 0; y < v.height; ++y) {
                const std::int64_t row = plan.rowOfCell[static_cast<std::size_t>(x)];
                const std::int64_t col = plan.columnOfCell[static_cast<std::size_t>(y)];
                expectCell(v.at(v.first, x, y), row && col ? c.ref(row, col) : NAN,
                           "cell " + std::to_string(x) + "," + std::to_string(y) + " row " +
                               std::to_string(row));
            }
    }
}

// The cells of a plan: one per row when the rows fit, placed at their years; otherwise the
// row left visible in each pixel column, and the window's ends at the first and last pixel.
TEST(ExploreView, PlanPlacesCellsAtTheirYearsAndDepths)
{
    // 100 years, the window 60..40 BP on 40 pixels: rows 41..61 (row r holds year 101 - r).
    const ViewPlan fit = PlanView(100, 10, 20, {60, 40, 0, 200, 40, 10});
    ASSERT_EQ(fit.rowOfCell.size(), 20u);
    EXPECT_EQ(fit.rowOfCell.front(), 41);
    EXPECT_EQ(fit.rowOfCell.back(), 60);
    EXPECT_DOUBLE_EQ(fit.firstYear, 59.5);
    EXPECT_DOUBLE_EQ(fit.lastYear, 40.5);
    EXPECT_FALSE(fit.thinnedRows);
    ASSERT_EQ(fit.columnOfCell.size(), 10u);
    EXPECT_DOUBLE_EQ(fit.firstMm, 10);
    EXPECT_DOUBLE_EQ(fit.lastMm, 190);

    const ViewPlan thin = PlanView(1000000, 200, 5, {1000000, 0, 0, 1000, 1200, 700});
    ASSERT_EQ(thin.rowOfCell.size(), 1200u);
    EXPECT_TRUE(thin.thinnedRows);
    // The last rows start past the last pixel's middle: hidden, as the static graphs hide them.
    EXPECT_EQ(thin.rowOfCell.back(), 999584);
    EXPECT_EQ(thin.lastRow, 1000000);
    EXPECT_EQ(thin.columnOfCell.size(), 200u);
    EXPECT_EQ(thin.firstRow, 1);

    // A view of the whole file has a row in every pixel column, rising: no column is left out
    // where two rows' rounded edges miss each other.
    for (const std::int64_t rows : {2500, 10000, 1000003})
        for (int width = 500; width < 2000; width += 37) {
            const ViewPlan whole = PlanView(rows, 10, 20, {double(rows), 0, 0, 200, width, 10});
            ASSERT_EQ(whole.rowOfCell.size(), std::size_t(width));
            for (std::size_t x = 0; x < whole.rowOfCell.size(); ++x) {
                ASSERT_NE(whole.rowOfCell[x], 0) << rows << " rows, " << width << " px, at " << x;
                if (x > 0) {
                    ASSERT_GE(whole.rowOfCell[x], whole.rowOfCell[x - 1]);
                }
            }
        }

    EXPECT_TRUE(PlanView(100, 10, 20, {300, 200, 0, 200, 40, 10}).empty()); // before the file
    EXPECT_TRUE(PlanView(100, 10, 20, {60, 40, 300, 400, 40, 10}).empty()); // below it
    // Far below or far before it: nothing, and no cell number overflows on the way.
    EXPECT_TRUE(PlanView(100, 10, 20, {60, 40, 1e300, 1e301, 40, 10}).empty());
    EXPECT_TRUE(PlanView(100, 10, 20, {1e300, 1e299, 0, 200, 40, 10}).empty());
    const ViewPlan deep = PlanView(100, 10, 20, {60, 40, -1e300, 1e300, 40, 10});
    ASSERT_FALSE(deep.empty());
    EXPECT_EQ(deep.columnOfCell.front(), 1);
}

// A pixel showing the mean of its years averages every row behind it, each missing value left
// out; the difference reads the second file at the rows and depths paired with the first.
TEST(ExploreView, MeansAndDifferences)
{
    TempFolder folder;
    const Reference ref{5000, 5, 0, 0, 2500};
    const ScannedRun run = ScanRun(folder.write("mean.asg", ref.text(10)));
    const ViewPlan plan = PlanView(5000, 5, 10, {5000, 0, 0, 50, 97, 5});
    ASSERT_TRUE(plan.thinnedRows);
    const std::atomic<bool> cancel{false};
    const ViewValues v = ReadView(plan, run, nullptr, true, cancel);
    std::int64_t from = 1, total = 0;
    for (int x = 0; x < v.width; ++x) {
        // The last cell takes the rows hidden past the view's edge.
        const std::int64_t row =
            x + 1 == v.width ? 5000 : plan.rowOfCell[static_cast<std::size_t>(x)];
        double sum = 0;
        int n = 0;
        for (std::int64_t r = from; r <= row; ++r)
            if (!std::isnan(ref(r, 2))) {
                sum += ref(r, 2);
                ++n;
            }
        EXPECT_DOUBLE_EQ(v.at(v.first, x, 1), sum / n) << "cell " << x;
        EXPECT_EQ(v.rowsPerCell[static_cast<std::size_t>(x)], row - from + 1);
        total += row - from + 1;
        from = row + 1;
    }
    EXPECT_EQ(total, 5000);

    // The second run: thicker columns, fewer rows; its value is row * 1000 + column.
    const Reference ref2{3000, 3};
    const ScannedRun run2 = ScanRun(folder.write("other.asg", ref2.text(20)));
    const ViewPlan both = PlanView(5000, 5, 10, {3100, 2900, 0, 50, 400, 5});
    const ViewValues d = ReadView(both, run, &run2, false, cancel);
    for (int x = 0; x < d.width; ++x)
        for (int y = 0; y < d.height; ++y) {
            const std::int64_t row = both.rowOfCell[static_cast<std::size_t>(x)];
            const std::int64_t col = both.columnOfCell[static_cast<std::size_t>(y)];
            expectCell(d.at(d.first, x, y), ref(row, col), "first");
            expectCell(d.at(d.second, x, y), ref2(row, PairedColumn(col, 10, 20, 3)), "second");
        }
}

// The mean of a difference is the mean of the differences of the years where both files have a
// value, not one file's mean less the other's over their own years; a CSV line of means writes
// them with the files' decimals and says the years it averages, the last included.
// Values at the edges of what a double holds: a difference of -999 is one like any other, and
// the mean of values near the largest double is that value, not infinity.
TEST(ExploreView, DifferencesAndMeansAtTheEdges)
{
    TempFolder folder;
    const std::atomic<bool> cancel{false};
    const auto one = [](int, int) { return std::string("1"); };
    const auto thousand = [](int, int) { return std::string("1000"); };
    const ScannedRun a = ScanRun(folder.write("a.asg", dataFileText(2, 100, 10, one)));
    const ScannedRun b = ScanRun(folder.write("b.asg", dataFileText(2, 100, 10, thousand)));
    for (const bool mean : {false, true}) {
        const ViewPlan plan = PlanView(100, 2, 10, {100, 0, 0, 20, mean ? 7 : 100, 2});
        const ViewValues d = ReadView(plan, a, &b, mean, cancel);
        EXPECT_EQ(d.at(d.difference, 0, 0), -999) << (mean ? "mean" : "one year a cell");
    }
    const auto huge = [](int, int) { return std::string("1e308"); };
    const ScannedRun big = ScanRun(folder.write("big.asg", dataFileText(2, 100, 10, huge)));
    const ViewPlan plan = PlanView(100, 2, 10, {100, 0, 0, 20, 7, 2});
    ASSERT_TRUE(plan.thinnedRows);
    const ViewValues m = ReadView(plan, big, nullptr, true, cancel);
    EXPECT_EQ(m.at(m.first, 0, 0), 1e308);
}

TEST(ExploreView, TheMeanOfADifferenceAndItsTable)
{
    TempFolder folder;
    // P: 10.500 in odd rows and missing in even ones; Q: 0.250 in odd rows and 100.000 in even
    // ones. Every paired year differs by 10.250; the means of each file's own years differ by
    // about -39.9.
    const auto p = [](int r, int) { return std::string(r % 2 ? "10.500" : "-999"); };
    const auto q = [](int r, int) { return std::string(r % 2 ? "0.250" : "100.000"); };
    const ScannedRun runP = ScanRun(folder.write("P.asg", dataFileText(2, 1000, 10, p)));
    const ScannedRun runQ = ScanRun(folder.write("Q.asg", dataFileText(2, 1000, 10, q)));
    const std::atomic<bool> cancel{false};
    const ViewPlan plan = PlanView(1000, 2, 10, {1000, 0, 0, 20, 7, 2});
    ASSERT_TRUE(plan.thinnedRows);
    const ViewValues d = ReadView(plan, runP, &runQ, true, cancel);
    EXPECT_EQ(d.decimals, 3);
    std::int64_t next = 1;
    for (int x = 0; x < d.width; ++x) {
        const std::size_t at = static_cast<std::size_t>(x);
        EXPECT_EQ(d.firstRowOfCell[at], next) << "cell " << x;
        next += d.rowsPerCell[at];
        for (int y = 0; y < d.height; ++y) {
            EXPECT_DOUBLE_EQ(d.at(d.difference, x, y), 10.25) << x << ", " << y;
            EXPECT_DOUBLE_EQ(d.at(d.first, x, y), 10.5);
            EXPECT_DOUBLE_EQ(d.at(d.second, x, y), 0.25);
        }
    }
    EXPECT_EQ(next, 1001); // every row in one cell, the last included

    // One year per cell: the difference of the two values, missing where either is.
    const ViewValues single =
        ReadView(PlanView(1000, 2, 10, {10, 0, 0, 20, 100, 2}), runP, &runQ, true, cancel);
    for (int x = 0; x < single.width; ++x) {
        const std::int64_t row = 991 + x;
        const double want = row % 2 ? 10.25 : NAN;
        expectCell(single.at(single.difference, x, 0), want, "row " + std::to_string(row));
    }

    const std::string table = ViewTable(plan, d, runP, &runQ, true);
    EXPECT_EQ(table.substr(0, table.find('\n')),
              "\"oldest_year_bp (P.asg - Q.asg (mg), each line the mean of its years)\","
              "youngest_year_bp,0 to 10 mm,10 to 20 mm");
    EXPECT_NE(table.find("\n1000,"), std::string::npos) << table; // the oldest year begins
    EXPECT_NE(table.find(",1,10.250,10.250\n"), std::string::npos) << table; // year 1 ends

    // The mean of one file: its decimals, not the binary rest of a sum (28.000999999999987).
    const auto r28 = [](int, int c) { return std::string(c == 1 ? "28.001" : "2.410"); };
    const ScannedRun run28 = ScanRun(folder.write("R.asg", dataFileText(2, 1000, 10, r28)));
    const ViewValues m = ReadView(plan, run28, nullptr, true, cancel);
    const std::string means = ViewTable(plan, m, run28, nullptr, true);
    EXPECT_EQ(means.find("28.000999"), std::string::npos) << means;
    EXPECT_NE(means.find(",1,28.001,2.410\n"), std::string::npos) << means;
    // A table of single years keeps the trailing zeros the file writes.
    const ViewPlan years = PlanView(1000, 2, 10, {3, 0, 0, 20, 100, 2});
    const std::string lines =
        ViewTable(years, ReadView(years, run28, nullptr, false, cancel), run28, nullptr, false);
    EXPECT_NE(lines.find("\n1,28.001,2.410\n"), std::string::npos) << lines;

    // Each of these tables, and the whole file's, is one table to Python's csv module, as to
    // a spreadsheet or pandas.read_csv without options.
    std::string whole;
    const std::atomic<bool> go{false};
    ASSERT_TRUE(WholeFileTable(
        run28, [&](const std::string& piece) { whole += piece; }, go));
    std::string check = std::string("/usr/bin/python3 '") + CSV_CHECK + "'";
    int n = 0;
    for (const std::string* text :
         {&table, &means, &lines, static_cast<const std::string*>(&whole)})
        check += " '" + folder.write("table" + std::to_string(++n) + ".csv", *text) + "'";
    EXPECT_EQ(std::system((check + " > /dev/null").c_str()), 0);
}

// A file changed since its scan is told, naming it; a cancel stops the read at once.
TEST(ExploreView, AChangedFileIsToldAndACancelStops)
{
    TempFolder folder;
    const Reference ref{3000, 4};
    const std::string path = folder.write("changing.asg", ref.text(10));
    const ScannedRun run = ScanRun(path);
    const ViewPlan plan = PlanView(3000, 4, 10, {3000, 0, 0, 40, 100, 4});
    std::ofstream(path, std::ios::app) << "1 2 3 4\n";
    const std::atomic<bool> go{false}, stop{true};
    const ViewValues changed = ReadView(plan, run, nullptr, false, go);
    EXPECT_NE(changed.message.find("File changed on disk \"" + path + "\""), std::string::npos)
        << changed.message;
    EXPECT_TRUE(changed.fileChanged); // the window scans it again on this, not on the words
    EXPECT_TRUE(ReadView(plan, run, nullptr, true, stop).cancelled);
}

} // namespace

// The readout of a cell: its year and depth and value; of a difference the two values and the
// difference; values read of one file while a second is already scanned read out as one file's
// (the window shows them until the difference arrives).
TEST(ExploreView, ReadoutOfACell)
{
    TempFolder folder;
    const Reference ref{40, 5};
    const ScannedRun run = ScanRun(folder.write("first.asg", ref.text(10)));
    const ScannedRun other = ScanRun(folder.write("second.asg", Reference{40, 5}.text(10)));
    const ViewPlan plan = PlanView(40, 5, 10, {40, 0, 0, 50, 40, 5});
    std::atomic<bool> cancel{false};
    const ViewValues one = ReadView(plan, run, nullptr, false, cancel);
    const ViewValues both = ReadView(plan, run, &other, false, cancel);
    const auto cell = CellOfView(plan, one, 30, 25); // year 30 BP: row 11; 20 to 30 mm: column 3
    ASSERT_TRUE(cell);
    const auto [x, y] = *cell;
    const struct {
        const ViewValues* values;
        const ScannedRun* other;
        const char* said;
    } cases[] = {
        {&one, nullptr, "Year 30 BP, depth 20 to 30 mm: 11003"},
        {&one, &other, "Year 30 BP, depth 20 to 30 mm: 11003"},
        {&both, &other,
         "Year 30 BP, depth 20 to 30 mm: first.asg 11003, second.asg 11003, difference 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewReadout(plan, *c.values, x, y, run, c.other, nullptr).rfind(c.said, 0), 0u)
            << ViewReadout(plan, *c.values, x, y, run, c.other, nullptr);
    EXPECT_FALSE(CellOfView(plan, one, 45, 25)); // before the first year
    EXPECT_FALSE(CellOfView(plan, one, 30, 60)); // below the last layer
}
