/*
 * Checks the reading of one column over the rows (the history) and one row over the columns (the
 * profile), by ReadCellSeries for both and by ReadRowProfile for the profile alone. The tests
 * write a file, build a request that holds its stamp and perhaps its row index, and read it with
 * and without the index, on one thread or two. Results are turned into text and compared with
 * literals or with what RowStream reads from the same file. Stamp and index belong to the file as
 * it was when the request was built, so a test that alters the file does so afterwards.
 */
#include "data/CellSeries.h"
#include "core/Constants.h"
#include "data/DataFiles.h"
#include "data/RowStream.h"
#include "data/Session.h"
#include "data/TextFile.h"
#include "DataFileText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The cancel flag for reads that should run to their end; the cancelling test has flags of its
// own.
const std::atomic<bool> kGoOn{false};

/// Values joined by blanks, each in its shortest exact form, "M" for a missing one (NaN).
std::string joined(const std::vector<double>& values)
{
    // Text is compared instead of numbers because NaN is unequal even to itself, so two vectors
    // with the same missing values would never match. {2.5, NaN, 2.7} becomes "2.5 M 2.7".
    std::string text;
    for (const double v : values) {
        if (!text.empty())
            text += ' ';
        if (std::isnan(v)) {
            text += 'M';
            continue;
        }
        // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars
        // writes no closing null, which is why the text is appended up to the returned end.
        char buffer[32];
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
    }
    return text;
}

/// The loading scan's row index of `path`.
RowIndex scannedIndex(const std::string& path)
{
    // The session is local and ends here, so the index is returned as a copy. The index describes
    // the file as it is now and has to be scanned again after a rewrite.
    Session s;
    s.run(1).path = path;
    ScanDataFiles(s, 1, true);
    return s.run(1).rowStarts;
}

CellRequest request(const std::string& path, long long column, long long row, RowIndex index = {})
{
    CellRequest req;
    req.path = path;
    // The stamp is read at this moment, so the file must exist already, and any later change to it
    // makes the request out of date.
    req.stamp = TextFile(path).stamp();
    req.column = column;
    req.row = row;
    req.index = std::move(index);
    return req;
}

/// The three ways a history is read: one thread without an index, one thread with the scan's
/// index, and two threads split at a noted row.
struct Way {
    const char* name;
    bool index;
    // The file size from which the reading is split: 0 splits a file of any size that has an
    // index, while 2^40 bytes is far above these test files and keeps the reading on one thread.
    // Without an index there is no noted row to split at, so the 0 of the first way has no effect.
    std::int64_t splitFromBytes;
};
constexpr Way kWays[] = {{"no index", false, 0},
                         {"index, one thread", true, std::int64_t(1) << 40},
                         {"index, two threads", true, 0}};

CellSeries readWay(const Way& way, const std::string& path, long long column, long long row)
{
    const CellRequest req = request(path, column, row, way.index ? scannedIndex(path) : RowIndex{});
    return ReadCellSeries(req, kGoOn, {}, CellSplit{way.splitFromBytes});
}

/// The history and the profile as the playback's row stream reads them, -999 as missing.
struct Reference {
    std::string history, profile;
};
// Gives an expected result that does not come from the code under test. `row` has to lie within 1
// to `rows`; callers with a row past the end cut it down first.
Reference streamed(const std::string& path, long long cols, long long rows, long long column,
                   long long row)
{
    // Opens the file anew, so the profile does not depend on where the history's reading stopped.
    // RowStream is handed the file at its first data row, hence the three header lines skipped
    // beforehand.
    auto values = [&](long long r, const std::vector<long long>& columns) {
        auto file = std::make_unique<TextFile>(path);
        for (int line = 0; line < 3; ++line)
            file->skipLine();
        RowStream stream(std::move(file), cols, rows);
        std::vector<double> v = stream.values(r, columns, kMissing);
        for (double& x : v)
            if (x == kMissing)
                x = NAN;
        return v;
    };
    Reference ref;
    std::vector<double> history;
    {
        auto file = std::make_unique<TextFile>(path);
        for (int line = 0; line < 3; ++line)
            file->skipLine();
        RowStream stream(std::move(file), cols, rows);
        // One stream serves the whole history, asked for the rows in rising order as a playback
        // would, with a single column each time.
        for (long long r = 1; r <= rows; ++r) {
            const double x = stream.values(r, {column}, kMissing)[0];
            history.push_back(x == kMissing ? NAN : x);
        }
    }
    std::vector<long long> all;
    for (long long c = 1; c <= cols; ++c)
        all.push_back(c);
    ref.history = joined(history);
    ref.profile = joined(values(row, all));
    return ref;
}

TEST(CellSeries, HistoryAndProfileAreTheFilesValues)
{
    // In the second case a row takes 4 values over as many lines as it needs and drops the rest of
    // its last line: 1 2 3 4 leaves out 99 98, and 5 6 7 8 leaves out 97, so column 4 reads 4 8
    // 12. Where the file ends inside a row, the value it stops at counts as 0 and the later ones
    // as missing: row 2 of "1.5 2", "3" reads 3 0, and column 2 reads 2 0 M M.
    const struct {
        const char* name;
        std::string text;
        long long column, row;
        const char* history;
        const char* profile;
        const char* message; ///< part of the message; empty: none
        int decimals;
    } cases[] = {
        {"missing values",
         "3 (UNITS: %)\n4\n50\n1.5 2.5 3.5\n1.6 -999 3.6\n1.7 2.7 3.7\n-999 2.8 3.8\n", 2, 2,
         "2.5 M 2.7 2.8", "1.6 M 3.6", "", 1},
        {"rows over several lines, values after a row's last one skipped",
         "4 (UNITS: g)\n3\n10\n1 2\n3 4 99 98\n5\n6 7 8 97\n9 10 11\n12\n", 4, 2, "4 8 12",
         "5 6 7 8", "", 0},
        {"a bad value ends the rows: the values before it stay",
         "3 (UNITS: %)\n4\n50\n1 2 3\n4 x 6\n7 8 9\n10 11 12\n", 1, 2, "1 4 M M", "4 M M",
         "line 5: \"x\" is not a number", 0},
        {"a bad value ends the rows, its column after it",
         "3 (UNITS: %)\n4\n50\n1 2 3\n4 x 6\n7 8 9\n10 11 12\n", 3, 1, "3 M M M", "1 2 3", "line 5",
         0},
        {"more rows announced than the file holds", "2 (UNITS: %)\n4\n50\n1.5 2\n3\n", 2, 2,
         "2 0 M M", "3 0", "the file ends where a number was expected", 0},
        {"a column past the file's count", "3 (UNITS: %)\n2\n50\n1 2 3\n4 5 6\n", 5, 2, "M M",
         "4 5 6", "", 0},
        {"a byte order mark and CR LF line ends",
         "\xEF\xBB\xBF"
         "2 (UNITS: %)\r\n2\r\n50\r\n1.25 2\r\n3 4.125\r\n",
         2, 2, "2 4.125", "3 4.125", "", 3},
        {"a row past the rows", "3 (UNITS: %)\n2\n50\n1 2 3\n4 5 6\n", 1, 3, "1 4", "M M M", "", 0},
        {"a negative row count: no data row is read", "3 (UNITS: %)\n-1\n50\n1 2 3\n4 5 6\n\n\n", 3,
         2, "", "M M M", "", 0},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write("case.asg", c.text);
        for (const Way& way : kWays) {
            SCOPED_TRACE(way.name);
            const CellSeries series = readWay(way, path, c.column, c.row);
            EXPECT_EQ(joined(series.history), c.history);
            EXPECT_EQ(joined(series.profile), c.profile);
            EXPECT_EQ(series.decimals, c.decimals);
            EXPECT_FALSE(series.cancelled);
            // The message has to name the file as well as the fault, since the caller may have
            // several files open.
            if (*c.message) {
                EXPECT_NE(series.message.find(c.message), std::string::npos) << series.message;
                EXPECT_NE(series.message.find(path), std::string::npos) << series.message;
            } else {
                EXPECT_EQ(series.message, "");
            }
            // The profile read alone must equal the one read along with the history. Its decimals
            // are not compared here, because they count the row's values without the column's and
            // may differ.
            const CellSeries alone = ReadRowProfile(
                request(path, c.column, c.row, way.index ? scannedIndex(path) : RowIndex{}), kGoOn);
            EXPECT_EQ(joined(alone.profile), c.profile);
        }
        // The header as the loading scan reads it.
        Session s;
        s.run(1).path = path;
        ScanDataFiles(s, 1, true);
        const CellSeries series = readWay(kWays[0], path, c.column, c.row);
        EXPECT_EQ(series.cols, s.scanLayers);
        EXPECT_EQ(series.units, s.run(1).units);
        EXPECT_EQ(series.thickness, s.layerThickness);
        // The reference needs at least one row, otherwise the row passed to it would be 0 or less.
        // A row past the end is cut to the last one: row 3 of 2 becomes row 2, which leaves the
        // history comparable while the profile is passed over.
        if (s.scanRows > 0) {
            EXPECT_EQ(series.rows, s.scanRows);
            // The playback's reader takes the same values.
            const Reference ref = streamed(path, s.scanLayers, s.scanRows, c.column,
                                           std::min<long long>(c.row, s.scanRows));
            EXPECT_EQ(joined(series.history), ref.history);
            if (c.row <= s.scanRows) {
                EXPECT_EQ(joined(series.profile), ref.profile);
            }
        }
    }
}

/// Rows of `cols` values, `perLine` values a line, a few of them missing, some blank lines.
std::string rowsText(std::mt19937& random, int rows, int cols, int perLine)
{
    std::string text = std::to_string(cols) + " (UNITS: m)\n" + std::to_string(rows) + "\n5\n";
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            // Whole parts run from -500 to 99499, so a drawn number cannot turn into -999 by
            // chance and the missing values are just the ones put in on purpose, about one in 30.
            text += random() % 30 == 0 ? std::string("-999")
                                       : std::to_string(int(random() % 100000) - 500) + "." +
                                             std::to_string(random() % 10);
            // A line ends after `perLine` values and also at the row's end, so 5 values at 2 a
            // line give lines of 2, 2 and 1.
            text += c % perLine == 0 || c == cols ? "\n" : " ";
        }
        if (random() % 40 == 0)
            text += "\n";
    }
    return text;
}

/// Inserts `what` at the start of line `line` (from 1) of `text`.
std::string insertAtLine(std::string text, int line, const std::string& what)
{
    std::size_t at = 0;
    for (int l = 1; l < line; ++l)
        at = text.find('\n', at) + 1;
    return text.insert(at, what);
}

TEST(CellSeries, TwoHalvesReadAsOneReadingWould)
{
    std::mt19937 random(11);
    const int rows = 600;
    const struct {
        const char* name;
        int cols, perLine;
        int badLine = 0; ///< a line starting with a bad value; 0: none
        const char* bad = "x";
    } cases[] = {
        {"a row a line", 7, 7},
        {"rows over three lines", 9, 3},
        {"a bad value in the first half", 7, 7, 120},
        {"a bad value in the second half", 7, 7, 500},
        {"a Ctrl-Z in the second half", 7, 7, 450, "\x1a"},
        {"rows over two lines, a bad value in the first half", 8, 4, 300},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = rowsText(random, rows, c.cols, c.perLine);
        // The bad value goes in before the file is written, so the index scanned from it is the
        // index of the broken file too.
        if (c.badLine)
            text = insertAtLine(text, c.badLine, c.bad);
        const std::string path = folder.write("rows.asg", text);
        for (long long column : {1LL, 4LL, static_cast<long long>(c.cols)}) {
            // Rows 299 and 301 lie on either side of the middle, where a profile taken from the
            // wrong half or a row lost at the seam would show. Rows 1 and 600 are the outer ends.
            for (long long row : {1LL, 150LL, 299LL, 301LL, 450LL, 600LL}) {
                SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row));
                const CellSeries one = readWay(kWays[0], path, column, row);
                const CellSeries two = readWay(kWays[2], path, column, row);
                const Reference ref = streamed(path, c.cols, rows, column, row);
                EXPECT_EQ(joined(one.history), ref.history);
                EXPECT_EQ(joined(one.profile), ref.profile);
                EXPECT_EQ(joined(two.history), ref.history);
                EXPECT_EQ(joined(two.profile), ref.profile);
                // A fault in the second half must be reported with the same line number as in a
                // reading from the top, although that half starts at a noted row. The decimals
                // have to be merged from both halves to the same figure.
                EXPECT_EQ(two.message, one.message);
                EXPECT_EQ(two.decimals, one.decimals);
                EXPECT_EQ(one.message.empty(), c.badLine == 0) << one.message;
            }
        }
    }
}

TEST(CellSeries, TwoHalvesTrustNoIndexThatMisleads)
{
    // Indexes that claim to be this file's but lead astray: the first half does not end where
    // the second began, or meets a bad value the index passed over. Either way the second
    // half's values are not taken.
    TempFolder folder;
    std::mt19937 random(5);
    const int rows = 20000;
    const std::string good = rowsText(random, rows, 6, 6);
    const std::string goodPath = folder.write("good.asg", good);
    // Taken from the good file and used for the broken one as well, which works because the
    // changed byte leaves every offset in place.
    const RowIndex noted = scannedIndex(goodPath);
    // A bad value of the same length near the end of the first half: every row starts where
    // it did.
    std::string bad = good;
    // Looks for a decimal point from 45% of the file on, which is just short of the middle.
    // "123.4" becomes "123,4": no longer a number, yet of the same length.
    bad[bad.find('.', good.size() * 9 / 20)] = ',';
    const struct {
        const char* name;
        const std::string& text;
        std::int64_t shift; ///< bytes added to every noted start but row 1's
        int rowsBack;       ///< rows each noted start is moved back
    } cases[] = {
        {"noted starts a few bytes off", good, 3, 0},
        {"noted starts at the row before", good, 0, 1},
        {"rows noted past a bad value in the first half", bad, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write("rows.asg", c.text);
        // Path, stamp and number of columns are those of the file being read, so the index passes
        // for its own and the error in it can come to light only during the reading.
        RowIndex misleading;
        misleading.path = path;
        misleading.stamp = TextFile(path).stamp();
        misleading.cols = 6;
        // Row 1 keeps its true start. The other entries keep their row and line but take the
        // offset looked up for the row `rowsBack` earlier, plus `shift`: with a shift of 3 a start
        // at byte 1000 is given as 1003. The test on e.row keeps that lookup from going below row
        // 1.
        for (const RowIndex::Entry& e : noted.entries()) {
            if (e.row == 1)
                misleading.add(e.row, e.offset, e.line);
            else if (e.row > c.rowsBack)
                misleading.add(e.row, noted.at(e.row - c.rowsBack)->offset + c.shift, e.line);
        }
        // Row 30 lies in the first half and row 10300 in the second, so the profile is checked
        // once from the half that can be relied on and once from the half that has to be dropped.
        for (const long long row : {30LL, rows / 2 + 300LL}) {
            const Reference ref = streamed(path, 6, rows, 2, row);
            // A slow first report holds the first half back, so that the second has read its
            // rows, the profile's among them, by the time the first meets the bad value.
            bool first = true;
            const CellSeries series = ReadCellSeries(
                request(path, 2, row, misleading), kGoOn,
                [&](double) {
                    // exchange returns the old value, so the first report waits and the later ones
                    // pass straight through.
                    if (std::exchange(first, false))
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                },
                CellSplit{0});
            EXPECT_EQ(joined(series.history), ref.history);
            EXPECT_EQ(joined(series.profile), ref.profile);
            // The message must be the one a reading without an index gives, with nothing in it
            // from the half that was thrown away.
            EXPECT_EQ(series.message, readWay(kWays[0], path, 2, row).message);
        }
    }
}

// Without a header, the columns are the fields of the first line and the rows run to the end
// of the file, as the static graphs draw it: a row is that many values over any lines.
TEST(CellSeries, AFileWithoutAHeader)
{
    TempFolder folder;
    // The first line has three fields, so a row is three values: 7 8 and 9 from the next line make
    // row 3, and 99 is dropped. Column 2 therefore reads 2 5.25 8 11 over 4 rows, and the blank
    // last line adds none.
    const std::string path =
        folder.write("headerless.txt", "1.5 2 -999\n4 5.25 6\n7 8\n9 99\n10 11 12\n\n");
    for (long long row : {1, 3, 5}) {
        const CellRequest req = request(path, 2, row);
        const CellSeries series = ReadCellSeries(req, kGoOn, {});
        EXPECT_EQ(series.message, "");
        EXPECT_EQ(series.cols, 3);
        EXPECT_EQ(series.rows, 4);
        EXPECT_EQ(series.thickness, 0);
        EXPECT_EQ(joined(series.history), "2 5.25 8 11");
        EXPECT_EQ(series.decimals, 2);
        // Indexed by the row itself, so the places 0, 2 and 4 are fillers. Row 5 is past the 4
        // rows and gives missing values, not an error.
        const char* profiles[] = {"", "1.5 2 M", "", "7 8 9", "", "M M M"};
        EXPECT_EQ(joined(series.profile), profiles[row]);
        EXPECT_EQ(joined(ReadRowProfile(req, kGoOn).profile), profiles[row]);
    }
}

TEST(CellSeries, FilesThatCannotBePlotted)
{
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"an empty file", "", "line 1: the first line holds no value"},
        {"a first line of blanks", "  \n1 2\n", "line 1: the first line holds no value"},
        {"a column count that is no integer", "3.5 (UNITS: %)\n2\n50\n1 2 3\n",
         "line 1: \"3.5\" is not an integer"},
        {"a thickness that is no number", "3 (UNITS: %)\n2\nfifty\n1 2 3\n",
         "line 3: \"fifty\" is not a number"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write("plot.txt", c.text);
        const CellRequest req = request(path, 1, 1);
        // Both readers have to refuse the file in the same way, so their results go through the
        // same checks.
        for (const CellSeries& series :
             {ReadCellSeries(req, kGoOn, {}), ReadRowProfile(req, kGoOn)}) {
            EXPECT_NE(series.message.find(c.message), std::string::npos) << series.message;
            EXPECT_NE(series.message.find(path), std::string::npos) << series.message;
            EXPECT_TRUE(series.history.empty());
            EXPECT_TRUE(series.profile.empty());
            EXPECT_FALSE(series.cancelled);
        }
    }
}

TEST(CellSeries, AFileChangedOrGoneSinceItWasDrawnIsNotRead)
{
    const std::string drawn = "3 (UNITS: %)\n2\n50\n1 2 3\n4 5 6\n";
    const struct {
        const char* name;
        void (*change)(const std::string& path);
        const char* message;
    } cases[] = {
        {"rewritten",
         [](const std::string& p) { std::ofstream(p) << "3 (UNITS: %)\n2\n50\n7 8 9\n10 11 12\n"; },
         "changed on disk since it was drawn"},
        {"replaced by another file",
         [](const std::string& p) {
             // The new file has the same text and so the same length as the drawn one. Its
             // contents cannot give the change away, so the stamp has to.
             std::ofstream(p + ".new") << "3 (UNITS: %)\n2\n50\n1 2 3\n4 5 6\n";
             std::filesystem::rename(p + ".new", p);
         },
         "changed on disk since it was drawn"},
        {"deleted", [](const std::string& p) { std::filesystem::remove(p); }, "File not found"},
        {"replaced by a folder",
         [](const std::string& p) {
             // The path still exists but can no longer be read as a file, which must give another
             // message than a deleted one.
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         },
         "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, because the cases leave the path deleted or turned into a
        // directory.
        TempFolder folder;
        const std::string path = folder.write("drawn.asg", drawn);
        // Stamp and index are taken before the change. Built after it, the request would match the
        // new file and nothing would be refused.
        const CellRequest req = request(path, 2, 1, scannedIndex(path));
        c.change(path);
        for (const CellSeries& series :
             {ReadCellSeries(req, kGoOn, {}), ReadRowProfile(req, kGoOn)}) {
            EXPECT_NE(series.message.find(c.message), std::string::npos) << series.message;
            EXPECT_NE(series.message.find(path), std::string::npos) << series.message;
            EXPECT_TRUE(series.history.empty());
            EXPECT_TRUE(series.profile.empty());
        }
    }
}

/// A file of `rows` rows of three values, about 12 bytes a row.
std::string longFile(int rows)
{
    return dataFileText(3, rows, 10,
                        [](int r, int c) { return std::to_string(r % 1000 + c) + ".25"; });
}

TEST(CellSeries, AFileChangedWhileItIsReadGivesNoValues)
{
    // Opening with ofstream empties the file and writes it anew while the reader has it open.
    // Whatever was read up to then may mix old and new rows, so none of it may be returned,
    // whichever way the file is read.
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        TempFolder folder;
        const std::string path = folder.write("long.asg", longFile(50000));
        const CellRequest req =
            request(path, 2, 40000, way.index ? scannedIndex(path) : RowIndex{});
        // Keeps the rewriting to the first report; without it the file would be written again at
        // each one.
        bool rewritten = false;
        const CellSeries series = ReadCellSeries(
            req, kGoOn,
            [&](double) {
                // Written again in place, as a model run writing its output anew would.
                if (!rewritten)
                    std::ofstream(path) << longFile(60000);
                rewritten = true;
            },
            CellSplit{way.splitFromBytes});
        EXPECT_NE(series.message.find("changed on disk while it was read"), std::string::npos)
            << series.message;
        EXPECT_TRUE(series.history.empty());
        EXPECT_TRUE(series.profile.empty());
    }
}

TEST(CellSeries, CancelledReadsStopAtOnce)
{
    TempFolder folder;
    const std::string path = folder.write("long.asg", longFile(100000));
    // Scanned once for all the ways, since the file is not changed in this test.
    const RowIndex index = scannedIndex(path);
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const CellRequest req = request(path, 2, 90000, way.index ? index : RowIndex{});
        {
            // Already set before the call, so neither reader may return values and no progress may
            // be reported.
            const std::atomic<bool> cancel{true};
            int reports = 0;
            for (const CellSeries& series :
                 {ReadCellSeries(
                      req, cancel, [&](double) { ++reports; }, CellSplit{way.splitFromBytes}),
                  ReadRowProfile(req, cancel)}) {
                EXPECT_TRUE(series.cancelled);
                EXPECT_TRUE(series.history.empty());
                EXPECT_TRUE(series.profile.empty());
            }
            EXPECT_EQ(reports, 0);
        }
        // Set at the first report: no report after it, so the rows were not read on.
        std::atomic<bool> cancel{false};
        int reportsAfter = 0;
        double lastFraction = 0;
        const CellSeries series = ReadCellSeries(
            req, cancel,
            [&](double fraction) {
                // Counts before it sets the flag, so the report that cancels is not counted
                // itself. Swapping the two steps would make the count at least 1.
                if (cancel)
                    ++reportsAfter;
                lastFraction = fraction;
                cancel = true;
            },
            CellSplit{way.splitFromBytes});
        EXPECT_TRUE(series.cancelled);
        EXPECT_EQ(reportsAfter, 0);
        // The file has 100000 rows so that reading goes on well past the first report. A fraction
        // of 1 here would mean that it had been read to the end before the cancel could act.
        EXPECT_LT(lastFraction, 1.0); // not read to the end (the other half may be ahead)
        EXPECT_TRUE(series.history.empty());
    }
}

TEST(CellSeries, ProgressGoesUpToOne)
{
    TempFolder folder;
    const std::string path = folder.write("long.asg", longFile(100000));
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        // A plain vector without a lock, so the test relies on reports coming one at a time, even
        // when two threads read.
        std::vector<double> fractions;
        const CellSeries series = ReadCellSeries(
            request(path, 1, 1, way.index ? scannedIndex(path) : RowIndex{}), kGoOn,
            [&](double f) { fractions.push_back(f); }, CellSplit{way.splitFromBytes});
        EXPECT_EQ(series.message, "");
        // An ASSERT, since back() and the middle element below need a vector that is not empty.
        ASSERT_GT(fractions.size(), 5u);
        EXPECT_EQ(fractions.back(), 1.0);
        // The middle report lies above 0.2, so the reports are not crowded at the start of the
        // reading.
        EXPECT_GT(fractions[fractions.size() / 2], 0.2);
        for (const double f : fractions) {
            EXPECT_GE(f, 0.0);
            EXPECT_LE(f, 1.0);
        }
    }
}

TEST(CellSeries, DecimalsOfTheValuesShown)
{
    // The decimals are the most digits after the point among the values shown, as written: "+1.50"
    // counts 2. An exponent among them gives -1. For column 1 and row 2 of "1.5 2.25", "3 4", the
    // values shown are 1.5, 3 and 4, which makes 1 for both together and 0 for the profile alone;
    // 2.25 plays no part.
    const struct {
        const char* name;
        const char* rows; ///< two rows of two values
        long long column, row;
        int decimals;        ///< of the history and the profile
        int profileDecimals; ///< of the profile alone
    } cases[] = {
        {"whole numbers", "1 2\n3 4\n", 1, 1, 0, 0},
        {"the most digits of the column and the row", "1.5 2.25\n3 4.125\n", 1, 2, 3, 3},
        {"a value of neither the column nor the row does not count", "1.5 2.25\n3 4\n", 1, 2, 1, 0},
        {"the first value of a line, a sign", "+1.50 2\n3 4\n", 1, 2, 2, 0},
        {"an exponent in the column", "1e3 2\n3 4.5\n", 1, 2, -1, 1},
        {"an exponent in the row", "1 2\n3 4.5E-1\n", 1, 2, -1, -1},
        {"an exponent elsewhere", "1 2E2\n3 4.5\n", 1, 2, 1, 1},
        {"a missing value is not shown", "-999.0000 2.5\n3 4\n", 1, 1, 1, 1},
        {"a point without digits after it", "1. 2\n3 4\n", 1, 1, 0, 0},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            folder.write("d.asg", std::string("2 (UNITS: %)\n2\n50\n") + c.rows);
        const CellRequest req = request(path, c.column, c.row, scannedIndex(path));
        for (const Way& way : kWays) {
            SCOPED_TRACE(way.name);
            EXPECT_EQ(readWay(way, path, c.column, c.row).decimals, c.decimals);
        }
        EXPECT_EQ(ReadRowProfile(req, kGoOn).decimals, c.profileDecimals);
    }
}

TEST(CellSeries, ProfileThroughTheIndexOnlyWhenItStandsForTheFile)
{
    TempFolder folder;
    std::mt19937 random(3);
    const int rows = 3000;
    std::string text = rowsText(random, rows, 5, 5);
    // The blank after "1,5" makes it a field of its own in front of the value that was there, so
    // the row it falls in breaks off at that field.
    text = insertAtLine(text, 3 + 2500 + 20, "1,5 "); // about row 2480: a bad value
    const std::string path = folder.write("rows.asg", text);
    // The same rows and columns but two values a line, so its offsets would lead to wrong places
    // in the first file.
    const std::string other = folder.write("other.asg", rowsText(random, rows, 5, 2));
    const RowIndex good = scannedIndex(path);
    ASSERT_TRUE(good.endedByError);
    // Blank lines are strewn at random, so the broken row is taken from the scan and not worked
    // out from the line number.
    const long long broken = good.rowsComplete + 1;

    // Indexes that do not stand for the file, all leading to the wrong bytes.
    std::vector<std::pair<const char*, RowIndex>> indexes = {{"the scan's", good},
                                                             {"none", RowIndex{}}};
    // One index is altered step by step and copied into the list after each step, so the order of
    // these lines matters. Every copy differs from a fitting index in one field: first the path,
    // then the stamp, then the number of columns. Its offsets stay those of the other file.
    RowIndex wrong = scannedIndex(other);
    wrong.stamp = good.stamp;
    wrong.cols = good.cols;
    indexes.emplace_back("another file's, path", wrong);
    wrong.path = good.path;
    wrong.stamp = TextFile(other).stamp();
    indexes.emplace_back("another file's, stamp", wrong);
    wrong.stamp = good.stamp;
    wrong.cols = 4;
    indexes.emplace_back("another count of values", wrong);
    ASSERT_FALSE(wrong.standsFor(path, good.stamp, 5));
    wrong.cols = 5;
    // With the last field put right the index is accepted, which shows that the single wrong field
    // was the reason for refusing it.
    ASSERT_TRUE(wrong.standsFor(path, good.stamp, 5)); // as the cases above, but for one field

    for (const auto& [name, index] : indexes) {
        SCOPED_TRACE(name);
        // The rows around the broken one matter most: the row before it is still whole and gives
        // no message, while the broken row and those after it give one.
        for (long long row : {1LL, 2LL, 1500LL, broken - 1, broken, broken + 1, 3000LL}) {
            SCOPED_TRACE(row);
            CellRequest req = request(path, 3, row, index);
            const CellSeries profile = ReadRowProfile(req, kGoOn);
            EXPECT_EQ(joined(profile.profile), streamed(path, 5, rows, 3, row).profile);
            EXPECT_EQ(profile.message.empty(), row < broken) << profile.message;
            if (row >= broken) {
                EXPECT_NE(profile.message.find("line"), std::string::npos);
            }
            EXPECT_TRUE(profile.history.empty());
            // The count is the one announced in the header, not the number of rows read on the way
            // to the profile.
            EXPECT_EQ(profile.rows, rows);
        }
    }
}

TEST(CellSeries, AbsurdCountsTakeOnlyTheRoomTheFileCanHold)
{
    // Room for 2^31 - 1 doubles would be about 16 GiB, for a file of 31 bytes in the first case.
    // In the second, a single row is more than the file can hold, so the history is cut to one
    // value although two rows are announced.
    const struct {
        const char* name;
        std::string text;
        const char* history; ///< null: row 1's value, then missing ones
        const char* profile; ///< null: row 1's values, a 0 and then missing ones
    } cases[] = {
        {"2^31 - 1 rows", "2 (UNITS: %)\n2147483647\n50\n1 2\n", nullptr, "1 2"},
        {"2^31 - 1 columns", "2147483647 (UNITS: %)\n2\n50\n1 2\n", "1", nullptr},
        {"no rows", "2 (UNITS: %)\n0\n50\n1 2\n", "", "M M"},
        {"no columns", "0 (UNITS: %)\n2\n50\n1 2\n", "M M", ""},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write("big.asg", c.text);
        // A value takes at least a digit and a separator, and the + 1 allows for a last one
        // without a separator: 31 bytes give 31 / 2 + 1 = 16.
        const auto room = std::filesystem::file_size(path) / 2 + 1;
        const CellSeries series = ReadCellSeries(request(path, 1, 1), kGoOn, {});
        EXPECT_LE(series.history.size(), room);
        EXPECT_LE(series.profile.size(), room);
        const CellSeries alone = ReadRowProfile(request(path, 1, 1), kGoOn);
        EXPECT_LE(alone.profile.size(), room);
        if (c.history) {
            EXPECT_EQ(joined(series.history), c.history);
        } else {
            // Values of row 1, the rest missing.
            EXPECT_EQ(joined(series.history).substr(0, 4), "1 M ");
            EXPECT_NE(series.message.find("the file ends"), std::string::npos);
        }
        if (c.profile) {
            EXPECT_EQ(joined(series.profile), c.profile);
            EXPECT_EQ(joined(alone.profile), c.profile);
        } else {
            // Here the file ends inside row 1, so the third value is the 0 of the place where it
            // stopped, with missing ones after it.
            EXPECT_EQ(joined(series.profile).substr(0, 6), "1 2 0 ");
            EXPECT_EQ(joined(alone.profile), joined(series.profile));
        }
    }
}

// A header announcing far more rows than its file holds: the history takes the room of the
// rows the file can hold, each row being `cols` values of at least two bytes.
TEST(CellSeriesRoom, RowsTheFileCanHoldForItsColumns)
{
    const struct {
        const char* name;
        int cols;
        const char* rows; ///< line 2 of the header
        int rowsHeld;     ///< rows of values written
    } cases[] = {
        {"2^31 - 1 rows of 50 values", 50, "2147483647", 3},
        {"a million rows of 200 values", 200, "1000000", 2},
        {"2^31 - 1 rows of one value", 1, "2147483647", 40},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = std::to_string(c.cols) + " (UNITS: %)\n" + c.rows + "\n50\n";
        // One digit and one separator a value is the tightest a file can be packed, so the lower
        // bound on the room is tested where it is hardest to keep.
        for (int r = 1; r <= c.rowsHeld; ++r)
            for (int col = 1; col <= c.cols; ++col)
                text += std::to_string(r % 10) + (col == c.cols ? "\n" : " ");
        const std::string path = folder.write("cut.asg", text);
        CellRequest req;
        req.path = path;
        req.stamp = TextFile(path).stamp();
        req.column = 1;
        req.row = 1;
        const CellSeries series = ReadCellSeries(req, kGoOn, {});
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
        // For 50 columns and 3 rows the file has 28 + 300 = 328 bytes, so the history may take at
        // most 328 / 100 + 1 = 4 rows and must take the 3 that are there. Dividing by 2 alone
        // would allow 165.
        EXPECT_LE(series.history.size(), size / (2 * static_cast<std::size_t>(c.cols)) + 1);
        EXPECT_GE(series.history.size(), static_cast<std::size_t>(c.rowsHeld));
        EXPECT_EQ(series.history[0], 1.0);
    }
}

} // namespace
