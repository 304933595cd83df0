#include "core/AppError.h"
#include "data/DataFiles.h"
#include "data/Session.h"
#include "data/TextFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

/// A data file with a header: `rows` rows of `cols` values, value(row, col) each.
template <typename F> std::string dataFile(int cols, int rows, double thickness, F value)
{
    std::ostringstream out;
    out << cols << " (UNITS: g/kg)\n" << rows << "\n" << thickness << "\n";
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c)
            out << (c > 1 ? " " : "") << value(r, c);
        out << "\n";
    }
    return out.str();
}

Session scanned(std::vector<std::string> paths, bool guardRows = true)
{
    Session s;
    for (std::size_t k = 0; k < paths.size(); ++k)
        s.run(static_cast<int>(k) + 1).path = paths[k];
    ScanDataFiles(s, static_cast<int>(paths.size()), guardRows);
    return s;
}

TEST(ScanDataFiles, WorkedExample)
{
    const Session s = scanned({fixture("worked_example.asg")});
    EXPECT_EQ(s.totalRows, 4);
    EXPECT_EQ(s.oldestYear, 4);
    EXPECT_EQ(s.depthWindowEnd, 3);
    EXPECT_EQ(s.youngestYear, 0);
    EXPECT_EQ(s.depthWindowStart, 0);
    EXPECT_EQ(s.layerThickness, 50.0);
    EXPECT_EQ(s.run(1).low, 1.5);
    EXPECT_EQ(s.run(1).high, 3.8);
    EXPECT_EQ(s.run(1).widening, 0.0);
    EXPECT_EQ(s.run(1).units, " %");
    // Data sets 2 to 5 were not chosen: their ranges stay at the sentinels.
    for (int k = 2; k <= 5; ++k) {
        EXPECT_EQ(const_cast<Session&>(s).run(k).low, kRangeSentinel);
        EXPECT_EQ(const_cast<Session&>(s).run(k).high, -kRangeSentinel);
    }
}

TEST(ScanDataFiles, SentinelIsTheLargestDoubleBelow1e27)
{
    EXPECT_LT(kRangeSentinel, 1e27L);
    EXPECT_EQ(std::nextafter(kRangeSentinel, 1e30), 1e27);
}

TEST(ScanDataFiles, UnitsFromTheHeaderText)
{
    const struct {
        const char* headerText;
        const char* units;
    } cases[] = {
        {" (UNITS: g/kg)", " g/kg"},
        {" (UNITS: %)", " %"},
        {" (g/kg)", "g"},
        {" (UNITS)", ""},
        {" (UNITS:)", ""},
        {"", ""},
        {" (UNITS: (a)b)", " ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitsOf(c.headerText), c.units) << '"' << c.headerText << '"';

    TempFolder folder;
    const std::string path = folder.write("u.asg", "12 (g/kg)\n1\n10\n1 2 3 4 5 6 7 8 9 1 2 3\n");
    EXPECT_EQ(scanned({path}).run(1).units, "g");
}

TEST(ScanDataFiles, ConstantDataSetsAreWidened)
{
    const struct {
        const char* name;
        double value;
        double delt, min, max;
    } cases[] = {
        {"all 20", 20, 0.02, 19.99, 20.01},
        {"all 0", 0, 0, 0, 0},
        {"all -5: the bounds cross", -5, -0.005, -4.9975, -5.0025},
        {"all missing", -999, 0, kRangeSentinel, -kRangeSentinel},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const std::string path =
            folder.write("c.asg", dataFile(4, 6, 50, [&](int, int) { return c.value; }));
        const Session s = scanned({path});
        EXPECT_DOUBLE_EQ(s.run(1).widening, c.delt) << c.name;
        EXPECT_DOUBLE_EQ(s.run(1).low, c.min) << c.name;
        EXPECT_DOUBLE_EQ(s.run(1).high, c.max) << c.name;
    }
}

TEST(ScanDataFiles, WideningStepOutlivesTheScanThatSetIt)
{
    TempFolder folder;
    Session s;
    s.run(1).path = folder.write("a.asg", dataFile(2, 3, 50, [](int, int) { return 20; }));
    ScanDataFiles(s, 1, true);
    ASSERT_DOUBLE_EQ(s.run(1).widening, 0.02);
    s.run(1).path = folder.write("b.asg", dataFile(2, 3, 50, [](int r, int c) { return r + c; }));
    ScanDataFiles(s, 1, true);
    EXPECT_DOUBLE_EQ(s.run(1).widening, 0.02);
    EXPECT_DOUBLE_EQ(s.run(1).low, 2 - 0.01);
    EXPECT_DOUBLE_EQ(s.run(1).high, 5 + 0.01);
}

TEST(ScanDataFiles, CountsAreTheLargestOfTheFiles)
{
    TempFolder folder;
    const std::string a =
        folder.write("a.asg", dataFile(40, 12000, 25, [](int r, int c) { return r * 0.001 + c; }));
    const std::string b =
        folder.write("b.asg", dataFile(60, 9000, 10, [](int r, int c) { return -r - c * 0.5; }));
    const Session s = scanned({a, b});
    EXPECT_EQ(s.totalRows, 12000);
    EXPECT_EQ(s.oldestYear, 12000);
    EXPECT_EQ(s.depthWindowEnd, 60);
    EXPECT_EQ(s.layerThickness, 10.0); // of the last file with a header
    EXPECT_DOUBLE_EQ(s.run(1).low, 1.001);
    EXPECT_DOUBLE_EQ(s.run(1).high, 52.0);
    EXPECT_DOUBLE_EQ(s.run(2).low, -9030.0);
    EXPECT_DOUBLE_EQ(s.run(2).high, -1.5);
    EXPECT_EQ(s.run(2).units, " g/kg");
}

// A headerless file adds no counts, but its values give it a colour range (so that it draws
// in grayscale): rows to the end of the file, as many values per row as its first line holds.
TEST(ScanDataFiles, HeaderlessFilesGiveTheirRangeButNoCounts)
{
    TempFolder folder;
    const struct {
        std::string content;
        double low, high;
        long long rows;
        long long endedAt; ///< line where a read error ended the rows; 0: none
    } cases[] = {
        {"1 2 3\n4 5 6\n", 1, 6, 2, 0},
        {"  7 -999 9\n\n-2 8 1\n\n  \n", -2, 9, 2, 0}, // blank lines at the end hold no row
        {"1 2\n3 4 99\n5 6\n", 1, 6, 3, 0},            // values beyond the fields: ignored
        {"1 2 3\n4 x 6\n", 1, 4, 1, 2},                // a read error ends the rows
        {"3 UNITS: %\n4\n50\n1 2 3\n", 3, 3, 0, 1},    // "UNITS" without "(": headerless
    };
    for (const auto& c : cases) {
        Session s;
        s.run(1).path = folder.write("plain.txt", c.content);
        s.run(2).path = fixture("worked_example.asg");
        const auto files = ScanDataFiles(s, 2, false);
        EXPECT_EQ(s.totalRows, 4) << c.content;
        EXPECT_EQ(s.depthWindowEnd, 3) << c.content;
        EXPECT_EQ(s.run(1).units, "") << c.content;
        EXPECT_EQ(s.run(2).low, 1.5) << c.content;
        EXPECT_EQ(files[1].hasHeader, false);
        EXPECT_EQ(files[1].low, c.low) << c.content;
        EXPECT_EQ(files[1].high, c.high) << c.content;
        EXPECT_EQ(files[1].rows, c.rows) << c.content;
        EXPECT_EQ(files[1].endedAtLine, c.endedAt) << c.content;
        if (c.low != c.high) {
            EXPECT_EQ(s.run(1).low, c.low) << c.content;
            EXPECT_EQ(s.run(1).high, c.high) << c.content;
        }
    }
    // A first line without a value gives no range.
    Session s;
    s.run(1).path = folder.write("empty.txt", "\n\n");
    ScanDataFiles(s, 1, true);
    EXPECT_EQ(s.run(1).low, kRangeSentinel);
}

// What the user is told of each file: a summary for its label's tooltip, and where a guarded
// read error ended its rows.
TEST(ScanDataFiles, SummaryAndNoticeOfEachFile)
{
    Session s;
    s.run(1).path = fixture("malformed_row3.asg");
    s.run(2).path = fixture("worked_example.asg");
    const auto files = ScanDataFiles(s, 2, true);
    const std::string notice = RowsEndedNotice("malformed_row3.asg", files[1]);
    EXPECT_EQ(notice.rfind("malformed_row3.asg: rows end at line ", 0), 0u) << notice;
    EXPECT_NE(notice.find("is not a number"), std::string::npos) << notice;
    EXPECT_NE(FileSummary(files[1]).find("Rows end at line"), std::string::npos);
    EXPECT_EQ(RowsEndedNotice("worked_example.asg", files[2]), "");
    EXPECT_EQ(FileSummary(files[2]), "4 years, 3 layers of 50 mm (0 to 150 mm deep)\n"
                                     "Units: %\nValues from 1.5 to 3.8");
}

// Rows that end at a number written with a decimal comma: the notice and the summary say that
// a decimal point is needed; other tokens get no such advice.
TEST(ScanDataFiles, ADecimalCommaIsExplained)
{
    TempFolder folder;
    const struct {
        const char* token;
        bool advised;
    } cases[] = {{"10,00", true}, {"-0,5", true}, {"1,5e3", true}, {"x", false},
                 {"1,,2", false}, {"a,1", false}, {"1,", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        Session s;
        s.run(1).path = folder.write("comma.asg", std::string("2 (UNITS: %)\n3\n50\n1 2\n") +
                                                      c.token + " 4\n5 6\n");
        const auto files = ScanDataFiles(s, 1, true);
        const std::string notice = RowsEndedNotice("comma.asg", files[1]);
        ASSERT_NE(notice.find("rows end at line 5"), std::string::npos) << notice;
        EXPECT_EQ(notice.find("decimal point") != std::string::npos, c.advised) << notice;
        EXPECT_EQ(FileSummary(files[1]).find("decimal point") != std::string::npos, c.advised);
    }
}

TEST(ScanDataFiles, RowsOverTwoLinesExtraValuesAndLineEnds)
{
    Session s = scanned({fixture("row_over_two_lines.asg")});
    EXPECT_EQ(s.run(1).low, 1.0);
    EXPECT_EQ(s.run(1).high, 6.0); // 77 and 99 stand after the rows' last values: ignored
    s = scanned({fixture("crlf_line_ends.asg")});
    EXPECT_EQ(s.totalRows, 2);
    EXPECT_EQ(s.run(1).high, 6.0);
    EXPECT_EQ(s.run(1).units, " %"); // no CR kept in the units
}

TEST(ScanDataFiles, GuardedRowErrorsEndTheFileSilently)
{
    for (const char* name : {"malformed_row3.asg", "fewer_rows_than_header.asg"}) {
        const Session s = scanned({fixture(name), fixture("worked_example.asg")}, true);
        EXPECT_EQ(s.run(1).low, 1.0) << name;
        EXPECT_EQ(s.run(1).high, name[0] == 'm' ? 7.0 : 6.0) << name; // values before the error
        EXPECT_EQ(s.totalRows, name[0] == 'm' ? 5 : 6) << name;       // the header's count
        EXPECT_EQ(s.run(2).high, 3.8) << name; // the next file is still scanned
    }
}

TEST(ScanDataFiles, UnguardedRowErrorsPropagateWithTheLine)
{
    const struct {
        const char* name;
        const char* line;
    } cases[] = {{"malformed_row3.asg", "line 6"}, {"fewer_rows_than_header.asg", "line 6"}};
    for (const auto& c : cases) {
        Session s;
        s.run(1).path = fixture(c.name);
        s.run(2).path = fixture("worked_example.asg");
        try {
            ScanDataFiles(s, 2, false);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AppError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind("Invalid input \"" + s.run(1).path + "\"", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.line), std::string::npos) << msg;
        }
        // The scan stopped: file 2 was not read, no widening ran.
        EXPECT_EQ(s.run(2).low, kRangeSentinel) << c.name;
    }
}

TEST(ScanDataFiles, OpenAndHeaderErrorsStopTheScan)
{
    TempFolder folder;
    const std::string missing = (folder.path() / "missing.asg").string();
    const struct {
        std::string path;
        std::string start;
    } cases[] = {
        {missing, "File not found \"" + missing + "\""},
        {fixture("count_touching_paren.asg"), "Invalid input"},
        {fixture("row_count_not_integer.asg"), "Invalid input"},
    };
    for (const auto& c : cases) {
        Session s;
        s.run(1).path = folder.write("first.asg", dataFile(2, 3, 50, [](int, int) { return 7; }));
        s.run(2).path = c.path;
        s.run(3).path = fixture("worked_example.asg");
        try {
            ScanDataFiles(s, 3, true);
            ADD_FAILURE() << c.path << ": no error";
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.start, 0), 0u) << e.what();
        }
        // File 1 keeps its results, unwidened; the failed file and the later ones keep the
        // sentinels.
        EXPECT_EQ(s.run(1).low, 7.0);
        EXPECT_EQ(s.run(1).high, 7.0);
        EXPECT_EQ(s.run(1).widening, 0.0);
        EXPECT_EQ(s.run(2).low, kRangeSentinel);
        EXPECT_EQ(s.run(3).low, kRangeSentinel);
        EXPECT_EQ(s.totalRows, 3);
    }
}

// A header announcing no row or no column (0 or fewer) reads no data row, whatever follows it.
TEST(ScanDataFiles, NonPositiveCountsReadNoData)
{
    TempFolder folder;
    const struct {
        const char* header;
        int totalRows, maxNoCols;
    } cases[] = {{"3 (UNITS: %)\n0\n50\n", 0, 3},
                 {"3 (UNITS: %)\n-1\n50\n", 0, 3},
                 {"3 (UNITS: %)\n-2147483647\n50\n", 0, 3},
                 {"0 (UNITS: %)\n2\n50\n", 2, 0},
                 {"-3 (UNITS: %)\n2\n50\n", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const Session s =
            scanned({folder.write("n.asg", std::string(c.header) + "1 2 3\n4 5 6\n\n")});
        EXPECT_EQ(s.totalRows, c.totalRows);
        EXPECT_EQ(s.depthWindowEnd, c.maxNoCols);
        EXPECT_EQ(s.run(1).low, kRangeSentinel);
        EXPECT_EQ(s.run(1).high, -kRangeSentinel);
        EXPECT_TRUE(s.run(1).rowStarts.entries().empty());
    }
}

TEST(ScanDataFiles, AScanMadeAheadStandsOnlyForTheSameFile)
{
    TempFolder folder;
    const auto values = [](int r, int c) {
        return r == 3 && c == 2 ? std::string("x") : std::to_string(r * c);
    };
    const struct {
        const char* name;
        std::string before, after; ///< the file when scanned ahead, and when scanned
        bool guardRows;
    } cases[] = {
        {"unchanged", dataFile(3, 5, 50, [](int r, int c) { return r * c; }), "", true},
        {"rewritten", dataFile(3, 5, 50, [](int r, int c) { return r * c; }),
         dataFile(3, 5, 50, [](int r, int c) { return 100 + r * c; }), true},
        {"a bad value, noted", dataFile(3, 5, 50, values), "", true},
        {"a bad value, passed on", dataFile(3, 5, 50, values), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write("ahead.asg", c.before);
        PrefetchScan({path});
        if (!c.after.empty()) {
            // Some time later, so that the file's time of change tells the versions apart.
            std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                                       std::chrono::seconds(2));
            folder.write("ahead.asg", c.after);
            std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                                       std::chrono::seconds(4));
        }
        Session ahead, plain;
        ahead.run(1).path = plain.run(1).path = path;
        std::string aheadError, plainError;
        std::array<ScannedFile, 6> aheadReport{}, plainReport{};
        try {
            aheadReport = ScanDataFiles(ahead, 1, c.guardRows);
        } catch (const AppError& e) {
            aheadError = e.what();
        }
        try {
            plainReport = ScanDataFiles(plain, 1, c.guardRows);
        } catch (const AppError& e) {
            plainError = e.what();
        }
        EXPECT_EQ(aheadError, plainError);
        EXPECT_EQ(ahead.run(1).low, plain.run(1).low);
        EXPECT_EQ(ahead.run(1).high, plain.run(1).high);
        EXPECT_EQ(ahead.totalRows, plain.totalRows);
        EXPECT_EQ(ahead.run(1).units, plain.run(1).units);
        EXPECT_EQ(FileSummary(aheadReport[1]), FileSummary(plainReport[1]));
        EXPECT_TRUE(ahead.run(1).rowStarts.entries() == plain.run(1).rowStarts.entries());
    }
    EXPECT_EQ(scanned({folder.write("ahead.asg", dataFile(1, 2, 50, [](int r, int) { return r; }))})
                  .run(1)
                  .high,
              2);
}

} // namespace

namespace {

// A file cut short while it is scanned is read again, and reported as it is then, not at a line
// past its new end; one that changes on every reading is reported as changed.
TEST(ScanDataFiles, AFileThatChangesWhileReadIsReadAgain)
{
    TempFolder folder;
    const std::string content = dataFile(5, 2000, 50, [](int r, int c) { return r * c; });
    const std::string path = folder.write("growing.asg", content);
    const std::string cut = content.substr(0, content.size() / 2);
    const struct {
        const char* what;
        int changesUpTo; ///< the file is changed after each reading up to this attempt
    } cases[] = {{"cut short once", 1}, {"changed at every reading", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("growing.asg", content);
        ScanReadHook = [&](const std::string&, int attempt) {
            if (attempt <= c.changesUpTo)
                folder.write("growing.asg", attempt == 1 ? cut : cut.substr(0, cut.size() / 2));
        };
        Session s;
        s.run(1).path = path;
        std::array<ScannedFile, 6> found{};
        std::string error;
        try {
            found = ScanDataFiles(s, 1, true);
        } catch (const AppError& e) {
            error = e.what();
        }
        ScanReadHook = nullptr;
        if (c.changesUpTo == 2) {
            EXPECT_NE(error.find("File changed while being read \"" + path + "\""),
                      std::string::npos)
                << error;
            continue;
        }
        ASSERT_EQ(error, "");
        // As a scan of the file as it is now reports it.
        Session now;
        now.run(1).path = path;
        const auto expected = ScanDataFiles(now, 1, true);
        EXPECT_EQ(found[1].endedAtLine, expected[1].endedAtLine);
        EXPECT_GT(found[1].endedAtLine, 0);
        EXPECT_DOUBLE_EQ(s.run(1).high, now.run(1).high);
    }
}

} // namespace

namespace {

// A file rewritten in place to the same size with its modification time put back (touch -d,
// rsync -t) is no longer the file its row index was noted for: the graphs read it afresh.
TEST(ScanDataFiles, ARewriteWithItsTimePutBackIsSeen)
{
    TempFolder folder;
    const std::string path =
        folder.write("same.asg", dataFile(3, 500, 50, [](int r, int c) { return (r + c) % 10; }));
    Session s;
    s.run(1).path = path;
    ScanDataFiles(s, 1, true);
    ASSERT_FALSE(s.run(1).rowStarts.entries().empty());
    ASSERT_TRUE(s.run(1).rowStarts.standsFor(path, TextFile(path).stamp(), 3));
    const auto modified = std::filesystem::last_write_time(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    folder.write("same.asg", dataFile(3, 500, 50, [](int r, int c) { return (r + c + 1) % 10; }));
    std::filesystem::last_write_time(path, modified);
    EXPECT_FALSE(s.run(1).rowStarts.standsFor(path, TextFile(path).stamp(), 3));
}

} // namespace

namespace {

// A file scanned again while its stamp holds is not read again, and gives what its first scan
// gave, for a file with a header, one without, and one whose rows end early; a file changed
// meanwhile, even to the same size, is read again.
TEST(ScanDataFiles, AnUnchangedFileIsNotReadAgain)
{
    TempFolder folder;
    const std::int64_t still = ScanStillForNs;
    ScanStillForNs = 0;
    ForgetScans();
    int reads = 0;
    ScanReadHook = [&](const std::string&, int) { ++reads; };
    const struct {
        const char* what;
        std::string content, changed;
    } cases[] = {
        {"a header", dataFile(3, 40, 50, [](int r, int c) { return r * c; }),
         dataFile(3, 40, 50, [](int r, int c) { return r * c + 1; })},
        {"no header", "1 2 3\n4 5 6\n", "1 2 3\n4 5 7\n"},
        {"rows ending early",
         dataFile(2, 5, 10,
                  [](int r, int c) {
                      return r == 4 && c == 2 ? std::string("1,5") : std::to_string(r + c);
                  }),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("again.asg", c.content);
        reads = 0;
        Session first, second;
        first.run(1).path = second.run(1).path = path;
        const auto firstReport = ScanDataFiles(first, 1, true);
        const auto secondReport = ScanDataFiles(second, 1, true);
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(first.run(1).low, second.run(1).low);
        EXPECT_EQ(first.run(1).high, second.run(1).high);
        EXPECT_EQ(first.totalRows, second.totalRows);
        EXPECT_EQ(first.run(1).units, second.run(1).units);
        EXPECT_EQ(FileSummary(firstReport[1]), FileSummary(secondReport[1]));
        EXPECT_TRUE(first.run(1).rowStarts.entries() == second.run(1).rowStarts.entries());
        if (c.changed.empty())
            continue;
        // Rewritten in place to the same size, its time of change a little later.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        folder.write("again.asg", c.changed);
        Session third;
        third.run(1).path = path;
        ScanDataFiles(third, 1, true);
        EXPECT_EQ(reads, 2);
        EXPECT_EQ(third.run(1).high, first.run(1).high + 1);
    }
    ScanReadHook = nullptr;
    ScanStillForNs = still;
}

} // namespace
