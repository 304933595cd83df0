#include "data/RowStream.h"
#include "core/AppError.h"
#include "data/RowScan.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr double kMissing = -999;

struct Ask {
    long long row;
    std::vector<long long> columns;
    const char* expected; ///< the values joined by blanks, M for missing
};

struct StreamCase {
    const char* name;
    std::string rows; ///< the data rows (the file's header is not the stream's business)
    long long cols, count;
    std::vector<Ask> asks;
};

std::string joined(const std::vector<double>& values)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i ? " " : "") << (values[i] == kMissing ? std::string("M") : [&] {
            std::ostringstream v;
            v << values[i];
            return v.str();
        }());
    return out.str();
}

TEST(RowStream, RowsAsAskedFor)
{
    const StreamCase cases[] = {
        {"rows over lines, values past a row's end skipped, a row past the last",
         "1 2\n3 9 9\n4 5 6\n7 8 9\n",
         3,
         2,
         {{1, {1, 2, 3}, "1 2 3"}, {2, {3}, "6"}, {5, {1, 3}, "4 6"}}},
        {"a bad value ends the rows",
         "1 2 3\n4 x 6\n7 8 9\n",
         3,
         3,
         {{2, {1, 2, 3}, "4 M M"}, {3, {1}, "M"}, {2, {1, 2}, "4 M"}, {1, {3}, "3"}}},
        {"a bad value in a row passed over", "1 2 3\n4 x 6\n7 8 9\n", 3, 3, {{3, {1, 3}, "M M"}}},
        {"columns past the row's end, other columns of the current row, an earlier row",
         "1 2\n3 4\n5 6\n",
         2,
         3,
         {{2, {1, 2, 5}, "3 4 M"}, {2, {2}, "4"}, {1, {1, 2}, "1 2"}, {3, {2}, "6"}}},
        {"other columns of the row a bad value ended",
         "1 2 3\n4 5 x\n",
         3,
         2,
         {{2, {1}, "4"}, {2, {2, 3}, "5 M"}, {2, {1, 2, 3}, "4 5 M"}}},
        {"a byte order mark and CR LF line ends",
         "\xEF\xBB\xBF"
         "1 2\r\n3 4\r\n",
         2,
         2,
         {{2, {1}, "3"}, {1, {2}, "2"}, {2, {1, 2}, "3 4"}}},
        // Only a line break left reads as 0, once; then the file has ended.
        {"the file ends within a row", "1 2\n3\n", 2, 3, {{2, {1, 2}, "3 0"}, {3, {1}, "M"}}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        RowStream stream(std::make_unique<TextFile>(folder.write("rows.txt", c.rows)), c.cols,
                         c.count);
        for (const Ask& ask : c.asks)
            EXPECT_EQ(joined(stream.values(ask.row, ask.columns, kMissing)), ask.expected)
                << "row " << ask.row;
    }
}

TEST(RowStream, SeekComesBackToWhereTellStood)
{
    TempFolder folder;
    // Longer than the read buffer, so that positions lie in later fills too.
    std::string text = "\xEF\xBB\xBF";
    for (int i = 1; i <= 30000; ++i)
        text += std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    TextFile file(folder.write("lines.txt", text));
    std::vector<TextFile::Position> at;
    for (int i = 1; i <= 30000; ++i) {
        at.push_back(file.tell());
        EXPECT_EQ(file.readNumber(), i);
        file.skipLine();
    }
    for (int i : {29999, 1, 15000, 2}) {
        file.seek(at[std::size_t(i)]);
        EXPECT_EQ(file.line(), i + 1);
        EXPECT_EQ(file.readNumber(), i + 1);
    }
}

// A file changed on disk while its rows are read: touched, appended to, its permissions
// changed, written again as it was, or replaced by another file under its name (the open file
// keeps the old content), it plays on as it was. Rewritten in place or cut short, its rows end
// at the row read last, whose values stand; no value of the new content is taken.
TEST(RowStream, OnlyARewriteOrACutEndsTheRows)
{
    namespace fs = std::filesystem;
    std::string rows;
    for (int r = 1; r <= 20000; ++r)
        rows += std::to_string(r) + " " + std::to_string(r) + " " + std::to_string(r) + "\n";
    std::string larger;
    for (int r = 0; r < 30000; ++r)
        larger += "200.75 200.75 200.75\n";
    const struct {
        const char* what;
        std::function<void(const fs::path& file)> change;
        bool ends;
    } cases[] = {
        {"touched",
         [](const fs::path& f) {
             fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(10));
         },
         false},
        {"appended to", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "1 1 1\n"; },
         false},
        {"its permissions changed",
         [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read); }, false},
        {"written again as it was",
         [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << rows; }, false},
        {"replaced by rename",
         [&](const fs::path& f) {
             std::ofstream(f.string() + ".new", std::ios::binary) << larger;
             fs::rename(f.string() + ".new", f);
         },
         false},
        {"rewritten in place, larger",
         [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << larger; }, true},
        {"cut short", [](const fs::path& f) { fs::resize_file(f, 5000); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.write("rows.txt", rows);
        RowStream stream(std::make_unique<TextFile>(path), 3, 20000);
        EXPECT_EQ(joined(stream.values(5, {1, 3}, kMissing)), "5 5");
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a new change time
        c.change(path);
        EXPECT_EQ(joined(stream.values(5, {1, 3}, kMissing)), "5 5"); // what was taken stands
        EXPECT_EQ(joined(stream.values(7, {1, 3}, kMissing)), c.ends ? "M M" : "7 7");
        EXPECT_EQ(joined(stream.values(19000, {2}, kMissing)), c.ends ? "M" : "19000");
        EXPECT_EQ(stream.changedAt(), c.ends ? 5 : -1);
        EXPECT_TRUE(stream.changedOnDisk()); // a reader that needs the file unchanged is told
    }
}

TEST(RowStream, RowsInAnyOrderThroughItsIndex)
{
    // 40000 rows of 3 values naming their row, every seventh row over two lines, a bad value
    // in row 35000: more rows than the index notes one by one, so it thins out.
    constexpr long long kRows = 40000;
    std::string text;
    for (long long r = 1; r <= kRows; ++r) {
        const std::string v = std::to_string(r);
        text += v + (r % 7 == 0 ? "\n" : " ") + (r == 35000 ? "x" : v + ".5") + " -" + v + "\n";
    }
    const auto expected = [](long long r, long long col) -> std::string {
        if (r > 35000 || (r == 35000 && col > 1))
            return "M";
        const std::string v = std::to_string(r);
        return col == 1 ? v : col == 2 ? v + ".5" : "-" + v;
    };
    TempFolder folder;
    const std::string path = folder.write("rows.txt", text);
    RowIndex scanned;
    {
        TextFile file(path);
        RowScanResult result;
        RowScanSplit split;
        split.fromBytes = 1 << 16;
        EXPECT_THROW(ScanRows(file, kRows, 3, result, scanned, split), AppError);
        scanned.path = path;
        scanned.cols = 3;
        scanned.stamp = file.stamp();
    }
    RowIndex otherFile = scanned;
    otherFile.path = (folder.path() / "other.txt").string();
    const struct {
        const char* name;
        const RowIndex* index;
    } cases[] = {{"noted as read", nullptr},
                 {"the scan's index", &scanned},
                 {"an index of another file, not taken", &otherFile}};
    const long long order[] = {39999, 1, 20000, 34999, 17, 35000, 36000, 30001, 2, 40000, 13, 14};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowStream stream(std::make_unique<TextFile>(path), 3, kRows, c.index);
        for (long long r : order) {
            const long long col = r % 3 + 1;
            EXPECT_EQ(joined(stream.values(r, {col}, kMissing)), expected(r, col)) << "row " << r;
            EXPECT_EQ(joined(stream.values(r, {1, 2, 3}, kMissing)),
                      expected(r, 1) + " " + expected(r, 2) + " " + expected(r, 3))
                << "row " << r;
        }
    }
}

} // namespace
