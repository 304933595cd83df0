#include "data/RowScan.h"
#include "core/AppError.h"
#include "data/TextFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace {

/// What a scan of the rows gave: the range, the rows, the error and the noted row starts.
struct Outcome {
    double low, high;
    long long rows, complete;
    bool ended;
    std::optional<std::string> error;
    std::vector<RowIndex::Entry> entries;
};

Outcome scan(const std::string& path, long long rows, long long cols, const RowScanSplit& split)
{
    TextFile file(path);
    file.skipLine(); // a header line, so that the rows start past the file's start
    RowScanResult result{1e300, -1e300};
    RowIndex index;
    Outcome out{};
    try {
        ScanRows(file, rows, cols, result, index, split);
    } catch (const AppError& e) {
        out.error = e.what();
    }
    out.low = result.low;
    out.high = result.high;
    out.rows = result.rows;
    out.complete = index.rowsComplete;
    out.ended = index.endedByError;
    out.entries = index.entries();
    return out;
}

/// Rows of `cols` values, `perLine` values a line, with a few odd lines mixed in.
std::string rowsText(std::mt19937& random, int rows, int cols, int perLine, const char* lineEnd)
{
    std::string text = "header (UNITS: x)";
    text += lineEnd;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            text += random() % 50 == 0 ? "-999" : std::to_string(int(random() % 100000) - 500);
            text += c % perLine == 0 || c == cols ? lineEnd : " ";
        }
        if (random() % 40 == 0)
            text += lineEnd; // a blank line between rows
    }
    return text;
}

TEST(RowScan, TwoHalvesReadAsOneReadingWould)
{
    std::mt19937 random(7);
    const struct {
        const char* name;
        int rows, cols, perLine;
        const char* lineEnd;
        std::string tail;    ///< after the rows
        long long announced; ///< rows the header announces
        int breakRow = 0;    ///< a row with a bad value, 0: none
    } cases[] = {
        {"a row a line", 400, 6, 6, "\n", "", 400},
        {"CR LF line ends and blank lines after", 400, 6, 6, "\r\n", "\r\n\r\n", 400},
        {"rows over three lines", 400, 9, 3, "\n", "", 400},
        {"fewer rows announced than held, the extremes past them", 400, 6, 6, "\n",
         "-7777777 1 2 3 4 99999999\n", 250},
        {"more rows announced than held", 400, 6, 6, "\n", "", 900},
        {"a bad value in the second half", 400, 6, 6, "\n", "", 400, 301},
        {"a bad value in the first half", 400, 6, 6, "\n", "", 400, 40},
        {"a bad value past the rows announced", 400, 6, 6, "\n", "", 300, 350},
        {"a Ctrl-Z in the second half", 400, 6, 6, "\n", "", 400, -1},
        {"one value a row", 900, 1, 1, "\n", "\n \n", 900},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = rowsText(random, c.rows, c.cols, c.perLine, c.lineEnd) + c.tail;
        if (c.breakRow != 0) {
            // The first value of that row (or, for -1, a Ctrl-Z at three quarters) spoilt.
            std::size_t at = text.find(c.lineEnd);
            for (int line = 1;
                 line < (c.breakRow > 0 ? c.breakRow : c.rows * 3 / 4) && at != std::string::npos;
                 ++line)
                at = text.find(c.lineEnd, at + 1);
            text.insert(at + std::string(c.lineEnd).size(), c.breakRow > 0 ? "x" : "\x1a");
        }
        const std::string path = folder.write("rows.asg", text);
        const Outcome alone = scan(path, c.announced, c.cols, {1LL << 40, 1});
        for (long long every : {1, 3, 64}) {
            const Outcome split = scan(path, c.announced, c.cols, {0, every});
            EXPECT_EQ(split.low, alone.low) << every;
            EXPECT_EQ(split.high, alone.high) << every;
            EXPECT_EQ(split.rows, alone.rows) << every;
            EXPECT_EQ(split.complete, alone.complete) << every;
            EXPECT_EQ(split.ended, alone.ended) << every;
            EXPECT_EQ(split.error, alone.error) << every;
            EXPECT_TRUE(split.entries == alone.entries) << every;
        }
        // Each noted start leads to its row: read from there, the rows go on to the last.
        TextFile file(path);
        for (const RowIndex::Entry& e : alone.entries) {
            if (e.row > alone.complete)
                break;
            file.seek({e.offset, e.line});
            RowScanResult rest{1e300, -1e300};
            RowIndex unused;
            try {
                ScanRows(file, alone.complete - e.row + 1, c.cols, rest, unused, {1LL << 40, 1});
            } catch (const AppError&) {
            }
            EXPECT_EQ(rest.rows, alone.complete - e.row + 1) << "row " << e.row;
        }
    }
}

TEST(RowIndex, StaysSmallAndFindsTheRowAtOrBefore)
{
    RowIndex index;
    const long long rows = 5 * static_cast<long long>(RowIndex::kMostEntries);
    for (long long r = 1; r <= rows; ++r)
        index.add(r, r * 10, r);
    EXPECT_LT(index.entries().size(), 2 * RowIndex::kMostEntries);
    EXPECT_GE(index.entries().size(), RowIndex::kMostEntries / 2);
    EXPECT_EQ(index.at(1)->row, 1);
    EXPECT_EQ(index.at(0), nullptr);
    for (long long r : {2LL, 777LL, rows / 2, rows}) {
        const RowIndex::Entry* e = index.at(r);
        ASSERT_NE(e, nullptr);
        EXPECT_LE(e->row, r);
        EXPECT_LT(r - e->row, 16) << r; // rows noted at most 8 apart here
        EXPECT_EQ(e->offset, e->row * 10);
    }
}

} // namespace
