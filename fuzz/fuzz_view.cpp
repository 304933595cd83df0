// The explore view's level-of-detail reading of a small odd data file, alone or against a second
// one for a difference, each pixel showing its last row or the mean of its rows: the plan's cells
// lie in the window asked for, every value read is the file's value at the cell's row and column
// as a plain reading from the start gives it (the missing value where it has -999, where its
// rows ended or past its end), a mean lies within the values behind it, the rows behind the
// cells of a mean cover the window once, and a difference is the first value less the second.
//
// Input: thirteen control bytes, then the data rows of file 1 [FF FE the data rows of file 2].
//   0  flags: 1 mean, 2 a second file, 4 the second file is file 1 itself, 8 the oldest year
//      half a year later, 16 cancelled before it starts
//   1, 2, 3  file 1: columns (0 to 12), rows announced (0 to 255), thickness (a table of 16)
//   4, 5  the view's width (1 to 128 px: from 64 on it is read in two halves on two threads)
//         and height (1 to 20 px)
//   6, 7  the oldest year (rows + a signed byte) and the youngest (a signed byte times 2)
//   8, 9  the top (a signed byte, in quarters of a layer) and the window's height (quarters)
//   10, 11, 12  file 2: columns, rows, thickness, as 1 to 3
// Each file gets its header (columns with units, rows, thickness) before its rows.
#include "core/AppError.h"
#include "core/Constants.h"
#include "data/TextFile.h"
#include "explore/Difference.h"
#include "explore/ExploreView.h"
#include "FuzzInput.h"
#include "FuzzPieces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "disagreement: %s\n", what);
        std::abort();
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Layer thicknesses as the header writes them, the odd ones among them: none, below 0, tiny,
/// huge.
const char* const kThickness[16] = {"50", "1",   "0.5",    "20",    "2.5", "0.001", "7",     "1e6",
                                    "0",  "-10", "1e-300", "1e300", "0.1", "33.3",  "1e-12", "3"};

struct DataFile {
    std::string path;
    long long cols = 0, rows = 0;
    /// value[r][c] for rows 1..rows and columns 1..cols as one reading from the start gives
    /// them; NaN for -999, and from a read error on (the row it lies in keeps the values before
    /// it).
    std::vector<std::vector<double>> value;
    double at(std::int64_t row, std::int64_t col) const
    {
        if (row < 1 || row > rows || col < 1 || col > cols)
            return kNaN;
        return value[static_cast<std::size_t>(row)][static_cast<std::size_t>(col - 1)];
    }
};

DataFile writeFile(const std::string& name, long long cols, long long rows, int thickness,
                   const std::string& body)
{
    DataFile f;
    f.cols = cols;
    f.rows = rows;
    const std::string text = std::to_string(cols) + " (UNITS: g/kg)\n" + std::to_string(rows) +
                             "\n" + kThickness[thickness] + "\n" + body;
    f.path = writeInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), name);
    f.value.assign(static_cast<std::size_t>(std::max(rows, 0LL)) + 1,
                   std::vector<double>(static_cast<std::size_t>(std::max(cols, 0LL)), kNaN));
    TextFile file(f.path);
    for (int i = 0; i < 3; ++i)
        file.skipLine();
    try {
        for (long long r = 1; r <= rows; ++r) {
            for (long long c = 0; c < cols; ++c) {
                const double v = file.readNumber();
                f.value[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                    v == kMissing ? kNaN : v;
            }
            file.skipLine();
        }
    } catch (const AppError&) {
    }
    return f;
}

bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

/// The least and most of some values, and how many.
struct Span {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    std::int64_t count = 0;
    void add(double v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
        ++count;
    }
    /// A mean of the values lies within them, give or take the rounding of their sum.
    bool holdsMean(double mean) const
    {
        const double slack =
            1e-15 * static_cast<double>(count) * std::max(std::abs(low), std::abs(high));
        return mean >= low - slack && mean <= high + slack;
    }
};

/// The cells of `plan` lie in the window: every row shown is one of the file's, is in the
/// window, and rises along the years; the first and last rows in the window are the rows that
/// touch it; the columns the same, down the depths.
void checkPlan(const ViewPlan& plan, std::int64_t totalRows, std::int64_t cols, double thickness,
               const ViewWindow& w)
{
    if (plan.empty())
        return;
    check(plan.rowOfCell.size() <= static_cast<std::size_t>(w.width), "more cells than pixels");
    check(plan.columnOfCell.size() <= static_cast<std::size_t>(w.height),
          "more layers than pixels");
    // Row r spans the years T - r to T + 1 - r BP.
    const auto T = static_cast<double>(totalRows);
    const auto inWindow = [&](std::int64_t r) {
        const auto row = static_cast<double>(r);
        return T - row < w.oldYear && T + 1 - row > w.youngYear;
    };
    check(plan.firstRow >= 1 && plan.firstRow <= plan.lastRow && plan.lastRow <= totalRows,
          "rows of the window");
    check(inWindow(plan.firstRow) && inWindow(plan.lastRow), "a row outside the window");
    check(plan.firstRow == 1 || !inWindow(plan.firstRow - 1), "a row of the window left out");
    check(plan.lastRow == totalRows || !inWindow(plan.lastRow + 1), "a row of the window left out");
    std::int64_t before = 0;
    for (const std::int64_t r : plan.rowOfCell) {
        if (r == 0) {
            check(plan.thinnedRows, "a cell without a row where every row has one");
            continue;
        }
        check(r >= plan.firstRow && r <= plan.lastRow, "a cell's row outside the window");
        check(r > before, "rows not rising");
        before = r;
    }
    if (!plan.thinnedRows)
        check(static_cast<std::int64_t>(plan.rowOfCell.size()) ==
                      plan.lastRow - plan.firstRow + 1 &&
                  plan.rowOfCell.front() == plan.firstRow,
              "a row of the window without its cell");

    // Column c spans (c - 1) * thickness to c * thickness mm, the edges as rounded.
    const double slack = 1e-12 * std::max({std::abs(w.topMm), std::abs(w.bottomMm), thickness});
    std::int64_t above = 0;
    for (const std::int64_t c : plan.columnOfCell) {
        if (c == 0)
            continue;
        check(c >= 1 && c <= cols, "a cell's column outside the file");
        const auto col = static_cast<double>(c);
        check(col * thickness > w.topMm - slack && (col - 1) * thickness < w.bottomMm + slack,
              "a cell's column outside the window");
        // A layer may fill more than a pixel where the window cuts it (one and a half layers
        // on two pixels): it shows in each of them. A row never does, as the years of a window
        // are whole or half years.
        check(c >= above, "columns not going down");
        above = c;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kControl = 13;
    if (size < kControl)
        return 0;
    const bool mean = data[0] & 1;
    const bool compared = data[0] & 2;
    const bool itself = data[0] & 4;
    std::vector<std::string> pieces = splitPieces(data, size, kControl);
    pieces.resize(2);

    const DataFile file1 = writeFile("view1.asg", data[1] % 13, data[2], data[3] % 16, pieces[0]);
    ScannedRun run1, run2;
    try {
        run1 = ScanRun(file1.path);
    } catch (const AppError&) {
        return 0; // a header we wrote ourselves is always read
    }
    DataFile file2;
    const ScannedRun* other = nullptr;
    if (compared && itself) {
        file2 = file1;
        other = &run1;
    } else if (compared) {
        file2 = writeFile("view2.asg", data[10] % 13, data[11], data[12] % 16, pieces[1]);
        run2 = ScanRun(file2.path);
        other = &run2;
    }

    ViewWindow w;
    w.width = data[4] % 128 + 1;
    w.height = data[5] % 20 + 1;
    w.oldYear = static_cast<double>(file1.rows) + static_cast<std::int8_t>(data[6]) +
                (data[0] & 8 ? 0.5 : 0);
    w.youngYear = static_cast<std::int8_t>(data[7]) * 2.0;
    const double thickness = run1.thickness;
    w.topMm = static_cast<std::int8_t>(data[8]) / 4.0 * thickness;
    w.bottomMm = w.topMm + data[9] / 4.0 * thickness;

    const ViewPlan plan = PlanView(run1.scanned.rows, run1.scanned.cols, thickness, w);
    check(run1.scanned.rows == file1.rows && run1.scanned.cols == file1.cols,
          "the header's counts");
    checkPlan(plan, file1.rows, file1.cols, thickness, w);

    const std::atomic<bool> cancel{(data[0] & 16) != 0};
    const ViewValues v = ReadView(plan, run1, other, mean, cancel);
    if (plan.empty()) {
        check(v.width == 0 && v.first.empty(), "values of an empty plan");
        return 0;
    }
    check(v.width == static_cast<int>(plan.rowOfCell.size()) &&
              v.height == static_cast<int>(plan.columnOfCell.size()),
          "the view's size");
    const auto cells = static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height);
    check(v.first.size() == cells, "values of the file");
    check(other ? v.second.size() == cells && v.difference.size() == cells
                : v.second.empty() && v.difference.empty(),
          "values of the file compared with");
    if (cancel) {
        check(v.cancelled, "a cancel not told");
        return 0;
    }
    check(!v.cancelled, "cancelled without a cancel");
    if (!v.message.empty())
        std::fprintf(stderr, "message: %s\n", v.message.c_str());
    check(v.message.empty(), "a message about a file that did not change");

    // The rows behind each cell: its own row alone, or with a mean of a thinned plan, the rows
    // after the row of the cell before it up to its own (the first cell from the window's first
    // row, the last up to its last), which cover the window's rows once.
    const bool ofMany = mean && plan.thinnedRows;
    std::int64_t next = plan.firstRow;
    std::int64_t lastCell = -1;
    for (int x = 0; x < v.width; ++x)
        if (plan.rowOfCell[static_cast<std::size_t>(x)] != 0)
            lastCell = x;
    for (int x = 0; x < v.width; ++x) {
        const std::int64_t row = plan.rowOfCell[static_cast<std::size_t>(x)];
        const std::int64_t from = v.firstRowOfCell[static_cast<std::size_t>(x)];
        const std::int64_t n = v.rowsPerCell[static_cast<std::size_t>(x)];
        if (row == 0) {
            check(from == 0 && n == 0, "rows behind a cell without a row");
            continue;
        }
        if (!ofMany) {
            check(from == row && n == 1, "rows behind a cell of one row");
            continue;
        }
        check(from == next && n >= 1, "rows behind a cell: a gap or an overlap");
        check(from + n - 1 == (x == lastCell ? plan.lastRow : row), "the last row behind a cell");
        next = from + n;
    }
    // (A pixel less than half covered by the rows in the window shows none, as the static
    // graphs leave it: with no cell showing a row, no row is behind a cell.)
    if (ofMany && lastCell >= 0)
        check(next == plan.lastRow + 1, "rows of the window behind no cell");

    const bool pairedMean = ofMany && other;
    for (int x = 0; x < v.width; ++x) {
        const std::int64_t row = plan.rowOfCell[static_cast<std::size_t>(x)];
        const std::int64_t from = ofMany ? v.firstRowOfCell[static_cast<std::size_t>(x)] : row;
        const std::int64_t to =
            ofMany ? from + v.rowsPerCell[static_cast<std::size_t>(x)] - 1 : row;
        for (int y = 0; y < v.height; ++y) {
            const std::int64_t col = plan.columnOfCell[static_cast<std::size_t>(y)];
            const double got1 = v.at(v.first, x, y);
            // The column of file 2 holding the depth of this column's centre.
            std::int64_t col2 = 0;
            if (other && col > 0) {
                col2 = PairedColumn(col, thickness, other->thickness, other->scanned.cols);
                if (col2 > 0) {
                    const double centre = (static_cast<double>(col) - 0.5) * thickness;
                    const double t2 = other->thickness;
                    const double slack = 1e-12 * std::max(std::abs(centre), t2);
                    check(col2 <= file2.cols &&
                              (static_cast<double>(col2) - 1) * t2 <= centre + slack &&
                              centre < static_cast<double>(col2) * t2 + slack,
                          "a paired column that does not hold the depth");
                }
            }
            if (row == 0 || col == 0) {
                check(std::isnan(got1), "a value of a cell without a row or column");
                if (other)
                    check(std::isnan(v.at(v.second, x, y)) && std::isnan(v.at(v.difference, x, y)),
                          "a value of a cell without a row or column");
                continue;
            }
            if (!ofMany) {
                const double want1 = file1.at(row, col);
                check(same(got1, want1), "a value not the file's");
                if (!std::isnan(got1))
                    check(run1.low <= got1 && got1 <= run1.high,
                          "a value outside the scan's range");
                if (!other)
                    continue;
                const double want2 = col2 > 0 ? file2.at(row, col2) : kNaN;
                const double got2 = v.at(v.second, x, y);
                check(same(got2, want2), "a value not the compared file's");
                const double d = want1 - want2;
                check(same(v.at(v.difference, x, y), std::isfinite(d) ? d : kNaN),
                      "a difference that is not the first value less the second");
                continue;
            }
            // A mean: of every value behind the cell (missing ones left out), or of a
            // difference, of the years where both files have a value.
            Span one, two, differences;
            bool everyDifferenceFinite = true;
            for (std::int64_t r = from; r <= to; ++r) {
                const double a = file1.at(r, col);
                if (!pairedMean) {
                    if (!std::isnan(a))
                        one.add(a);
                    continue;
                }
                const double b = col2 > 0 ? file2.at(r, col2) : kNaN;
                if (std::isnan(a) || std::isnan(b))
                    continue;
                one.add(a);
                two.add(b);
                if (std::isfinite(a - b))
                    differences.add(a - b);
                else
                    everyDifferenceFinite = false;
            }
            if (one.count == 0) {
                check(std::isnan(got1), "a mean of no value");
            } else {
                check(one.holdsMean(got1), "a mean outside the values behind it");
            }
            if (!pairedMean)
                continue;
            const double got2 = v.at(v.second, x, y);
            const double gotD = v.at(v.difference, x, y);
            if (two.count == 0) {
                check(std::isnan(got2) && std::isnan(gotD), "a mean of no pair");
                continue;
            }
            check(two.holdsMean(got2), "a mean outside the values behind it (file 2)");
            if (everyDifferenceFinite)
                check(differences.holdsMean(gotD), "a mean difference outside the differences");
            if (itself)
                check(gotD == 0, "a file less itself is not 0");
        }
    }
    return 0;
}
