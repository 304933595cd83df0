/*
 * Writes small netCDF files into a temporary folder and checks what becomes of them as runs: row
 * years, layer edges, value ranges, cell values, refusals, and the views, tables and legend names
 * built on them. The usual path is a file written through NcFixture, then ScanRun for its
 * description, then OpenScannedRows or PlanRunView with ReadView for its values. Rows and layers
 * count from 1 with the oldest row first, years are BP (before 1950), and depths come out in mm
 * whatever the file's unit. The writer sits in an inner block or a helper, so its destructor
 * closes the file before the scan reads it.
 */
#include "netcdf/NetcdfRun.h"

#include "core/AppError.h"
#include "core/Constants.h"
#include "data/Paths.h"
#include "data/RowSource.h"
#include "data/RunSeries.h"
#include "explore/ExploreView.h"
#include "explore/ViewTables.h"
#include "NcFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

/// The values of every layer of every row of a run, row by row.
std::vector<std::vector<double>> allValues(const ScannedRun& run)
{
    // Starts as true, so that the check below fails unless OpenScannedRows itself set it to false.
    bool changed = true;
    auto rows = OpenScannedRows(run, changed);
    EXPECT_FALSE(changed);
    std::vector<long long> columns;
    // Layers and rows are asked for from 1 up, while the result is indexed from 0: out[0] is row
    // 1, the oldest, and out[0][0] its top layer.
    for (long long c = 1; c <= run.scanned.cols; ++c)
        columns.push_back(c);
    std::vector<std::vector<double>> out;
    for (long long r = 1; r <= run.scanned.rows; ++r)
        out.push_back(rows->values(r, columns, kMissing));
    return out;
}

// Scans the name and hands back the message of the AppError it throws, so that a test can search
// it for the words it expects. An exception of another type passes through and fails the test.
std::string refusal(const std::string& name, const RunChoice& choice = {})
{
    try {
        ScanRun(name, choice);
    } catch (const AppError& e) {
        return e.what();
    }
    // An ordinary string rather than a failure here: the caller's search for its words then finds
    // nothing, and a caller that prints the message shows why.
    return "(not refused)";
}

class NetcdfRun : public ::testing::Test {
protected:
    // Runs before each test's body, so the netCDF support is in place before the first ScanRun.
    // GoogleTest builds a new fixture object per test, so each test also has a TempFolder object
    // of its own and may reuse file names.
    void SetUp() override { UseNetcdfRuns(); }
    TempFolder folder;
    std::string file(const char* name) const { return (folder.path() / name).string(); }
};

/// A land model's soil temperature: (time, depth, lat, lon) in days since 1850 on a calendar
/// without leap days, layers of three thicknesses with bounds in m, float32 with a fill value.
std::string writeSoil(const std::string& path)
{
    // Closed by its destructor when the function returns, so the caller gets the path of a
    // finished file.
    NcFixture nc(path);
    const int t = nc.dim("time", 4), d = nc.dim("depth", 3), la = nc.dim("lat", 2),
              lo = nc.dim("lon", 1), b = nc.dim("nv", 2);
    const int time = nc.var("time", NC_DOUBLE, {t});
    nc.text(time, "units", "days since 1850-01-01");
    nc.text(time, "calendar", "noleap");
    const int depth = nc.var("depth", NC_FLOAT, {d});
    nc.text(depth, "units", "m");
    nc.text(depth, "positive", "down");
    // Names the variable holding each layer's top and bottom. With it the edges come from the
    // file; without it they have to be worked out from the centres.
    nc.text(depth, "bounds", "depth_bnds");
    const int bnds = nc.var("depth_bnds", NC_FLOAT, {d, b});
    const int lat = nc.var("lat", NC_FLOAT, {la});
    nc.text(lat, "units", "degrees_north");
    const int lon = nc.var("lon", NC_FLOAT, {lo});
    const int tsoi = nc.var("TSOI", NC_FLOAT, {t, d, la, lo});
    nc.text(tsoi, "units", "K");
    nc.text(tsoi, "long_name", "soil temperature");
    // Stated as NC_FLOAT because a fill value must have the type of its variable. The 1e20 written
    // below is rounded to float in the same way, so the two compare equal.
    nc.number(tsoi, "_FillValue", NC_FLOAT, {1e20});
    nc.endDefinitions();
    // Middles of years of 365 days: 182.5 is half of 365, and 547.5 is 365 + 182.5.
    nc.put(time, {182.5, 547.5, 912.5, 1277.5});
    nc.put(depth, {0.05, 0.25, 0.7});
    // One top and bottom pair per layer, in m: 0 to 0.1, 0.1 to 0.4 and 0.4 to 1.0, each beginning
    // where the one above ends.
    nc.put(bnds, {0, 0.1, 0.1, 0.4, 0.4, 1.0});
    nc.put(lat, {45.5, 46.5});
    nc.put(lon, {7});
    std::vector<double> v;
    // The loops follow the dimension order time, depth, lat, since netCDF takes the last dimension
    // as the fastest; lon has length 1 and needs no loop. A value tells its place: time 1, layer 2
    // is 270 + 1 + 0.5 = 271.5 at the first latitude and 371.5 at the second. The quarters are
    // exact in float, so tests may compare with equality. Time 2, layer 1 is the fill value at
    // both latitudes.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 2; ++k)
                v.push_back(r == 2 && c == 1 ? 1e20 : 270 + r + c * 0.25 + k * 100);
    nc.put(tsoi, v);
    return path;
}

/// One layer 0 to 1 m, at days since 2000-01-01 in years without leap days.
std::string writeOneLayer(const std::string& path, const std::vector<double>& days,
                          const std::vector<double>& values)
{
    // Needs as many values as days: the lengths in the file come from the days, and put hands the
    // library a bare pointer from which it reads that many numbers.
    NcFixture nc(path);
    const int t = nc.dim("time", days.size()), d = nc.dim("depth", 1);
    const int time = nc.var("time", NC_DOUBLE, {t});
    nc.text(time, "units", "days since 2000-01-01");
    nc.text(time, "calendar", "noleap");
    const int depth = nc.var("depth", NC_DOUBLE, {d});
    nc.text(depth, "units", "m");
    nc.text(depth, "axis", "Z");
    const int v = nc.var("v", NC_DOUBLE, {t, d});
    nc.endDefinitions();
    nc.put(time, days);
    // A single centre at 0.5 m without bounds; the views below take its layer as 0 to 1000 mm.
    nc.put(depth, {0.5});
    nc.put(v, values);
    return path;
}

} // namespace

TEST_F(NetcdfRun, SoilOfALandModelWithBoundsFillAndAnotherDimension)
{
    const std::string path = writeSoil(file("soil.nc"));
    const ScannedRun run = ScanRun(path);
    EXPECT_EQ(run.path, path);
    EXPECT_EQ(run.variable, "TSOI");
    EXPECT_EQ(run.name(), path + ":TSOI");
    EXPECT_EQ(run.scanned.rows, 4);
    EXPECT_EQ(run.scanned.cols, 3);
    // There is one more row year than there are rows: entry r - 1 is where row r starts and the
    // last entry is where the last row ends. Here the fifth, 95.5, carries the one-year step on
    // past 96.5.
    EXPECT_EQ(run.scanned.units, "K");
    // Mid-year in days since 1850 without leap days: 1850.5 AD is 99.5 years BP.
    EXPECT_EQ(run.rowYears, (std::vector<double>{99.5, 98.5, 97.5, 96.5, 95.5}));
    EXPECT_EQ(run.layerEdges, (std::vector<double>{0, 100, 400, 1000}));
    // Layer numbers count from 1, so layer 2 begins at the second edge and layer 3 ends at the
    // fourth.
    EXPECT_DOUBLE_EQ(run.layerTop(2), 100);
    EXPECT_DOUBLE_EQ(run.layerBottom(3), 1000);
    // No latitude was asked for, so index 0 is taken, and the run says which one that is, with its
    // coordinate and unit.
    EXPECT_NE(run.chosen.find("lat=0 (45.5 degrees_north)"), std::string::npos) << run.chosen;
    // The range covers the chosen latitude without its fill values: 270 + 0 + 0 at the lowest and
    // 270 + 3 + 0.5 at the highest. The second latitude would have raised it above 370.
    EXPECT_DOUBLE_EQ(run.low, 270);
    EXPECT_DOUBLE_EQ(run.high, 273.5);
    const auto values = allValues(run);
    // Row 1 at latitude 0. In row 3 below, the fill value comes back as the kMissing that
    // allValues passes in, not as 1e20.
    EXPECT_EQ(values[0], (std::vector<double>{270, 270.25, 270.5}));
    EXPECT_EQ(values[2], (std::vector<double>{272, kMissing, 272.5}));

    // Another latitude, chosen by index; an index past the end or a dimension the variable
    // lacks is refused, naming it.
    const ScannedRun north = ScanRun(path + ":TSOI", {{{"lat", 1}}});
    // The second latitude stands 100 higher, which shows that the index reached the reading of
    // values and not just the description.
    EXPECT_EQ(allValues(north)[0], (std::vector<double>{370, 370.25, 370.5}));
    EXPECT_NE(north.chosen.find("lat=1 (46.5 degrees_north)"), std::string::npos);
    EXPECT_NE(refusal(path, {{{"lat", 2}}}).find("\"lat\" is not within 0..1"), std::string::npos);
    EXPECT_NE(refusal(path, {{{"site", 0}}}).find("no dimension \"site\""), std::string::npos);
}

TEST_F(NetcdfRun, ValuesAreReadWithTheirDecimals)
{
    const ScannedRun run = ScanRun(writeSoil(file("soil.nc")));
    bool changed = false;
    auto rows = OpenScannedRows(run, changed);
    // Asked for before the values are read, as the decimals are noted while reading. Layers 1 and
    // 2 of the first row are 270 and 270.25, so the larger count, 2, is the answer.
    rows->noteDecimals(true);
    rows->values(1, {1, 2}, kMissing);
    EXPECT_EQ(rows->decimals().value(), 2); // 270.25 as a float
}

TEST_F(NetcdfRun, LakeProfileUpwardWithoutBoundsHoursSince)
{
    const std::string path = file("lake.nc");
    {
        NcFixture nc(path);
        const int t = nc.dim("time", 3), z = nc.dim("z", 4);
        const int time = nc.var("time", NC_DOUBLE, {t});
        nc.text(time, "units", "hours since 2000-01-01 00:00:00");
        nc.text(time, "calendar", "gregorian");
        const int zv = nc.var("z", NC_DOUBLE, {z});
        nc.text(zv, "units", "m");
        // Heights count upwards from the surface, so the negative heights below are depths and
        // have to change sign.
        nc.text(zv, "positive", "up");
        const int temp = nc.var("temp", NC_DOUBLE, {t, z});
        nc.text(temp, "units", "degC");
        nc.endDefinitions();
        // The year 2000 has 366 days in this calendar, so the second time is 24 * 366 hours on;
        // 2001 adds 365 days more.
        nc.put(time, {0, 24 * 366, 24 * (366 + 365)});
        nc.put(zv, {0, -1, -2, -4});
        nc.put(temp, {20, 15, 10, 5, 21, 16, 11, 6, 22, 17, 12, 7});
    }
    // The year edges checked next are minus the years after 1950: 2000 AD is -50, and the end of
    // the last row, -53, repeats the one-year step. The layer edges are middles between
    // neighbouring depths, such as 3000 mm between 2 and 4 m; the last layer reaches as far below
    // its centre as above it, 4 + 1 = 5 m.
    const ScannedRun run = ScanRun(path);
    // 2000-01-01, 2001-01-01, 2002-01-01 (2000 is a leap year).
    EXPECT_EQ(run.rowYears, (std::vector<double>{-50, -51, -52, -53}));
    // Depths 0, 1, 2 and 4 m, edges half-way, the top one at the surface.
    EXPECT_EQ(run.layerEdges, (std::vector<double>{0, 500, 1500, 3000, 5000}));
    EXPECT_EQ(allValues(run)[1], (std::vector<double>{21, 16, 11, 6}));
}

TEST_F(NetcdfRun, PackedShortsDepthFirstWithScaleOffsetAndValidRange)
{
    const std::string path = file("packed.nc");
    {
        NcFixture nc(path);
        const int d = nc.dim("depth", 3), t = nc.dim("time", 2);
        const int time = nc.var("time", NC_INT, {t});
        nc.text(time, "units", "years since 1000-01-01");
        const int depth = nc.var("depth", NC_DOUBLE, {d});
        nc.text(depth, "units", "cm");
        nc.text(depth, "axis", "Z");
        const int c = nc.var("carbon", NC_SHORT, {d, t}); // depth first
        // A stored number s stands for s * 0.5 + 100. The fill value and the valid range below are
        // in stored numbers, so they have to be compared before the scaling.
        nc.number(c, "scale_factor", NC_DOUBLE, {0.5});
        nc.number(c, "add_offset", NC_DOUBLE, {100});
        nc.number(c, "_FillValue", NC_SHORT, {-32767});
        nc.number(c, "valid_range", NC_SHORT, {-100, 100});
        nc.endDefinitions();
        nc.put(time, {0, 1});
        nc.put(depth, {5, 15, 25});
        // Two times per depth, as depth comes first. At the top, 0 becomes 100 and the second is
        // fill; in the middle, 10 becomes 105 and 101 lies above the valid range; at the bottom,
        // the first is fill and 100, just on the limit, is kept as 150.
        nc.put(c, {0, -32767, 10, 101, -32767, 100});
    }
    const ScannedRun run = ScanRun(path);
    // Centres at 5, 15 and 25 cm give three equal layers of 100 mm, so one thickness describes
    // them and the list of edges below stays empty.
    EXPECT_DOUBLE_EQ(run.thickness, 100); // 10 cm layers from the surface, as a text file's
    EXPECT_TRUE(run.layerEdges.empty());
    EXPECT_EQ(run.rowYears, (std::vector<double>{950, 949, 948}));
    // Rows are years and columns are layers, although the file holds a depth's times side by side:
    // the first row takes stored entries 0, 2 and 4.
    const auto values = allValues(run);
    EXPECT_EQ(values[0], (std::vector<double>{100, 105, kMissing}));
    EXPECT_EQ(values[1], (std::vector<double>{kMissing, kMissing, 150}));
}

TEST_F(NetcdfRun, ClassicFileWithUnlimitedTimeYoungestFirst)
{
    const std::string path = file("classic.nc");
    {
        NcFixture nc(path, 0); // netCDF-3 classic
        // The classic format allows an unlimited dimension only as the first one of a variable, so
        // time leads in both variables that use it.
        const int t = nc.dim("time", NC_UNLIMITED), d = nc.dim("level", 2);
        const int time = nc.var("time", NC_DOUBLE, {t});
        nc.text(time, "units", "ka BP");
        const int depth = nc.var("level", NC_DOUBLE, {d});
        nc.text(depth, "units", "mm");
        const int v = nc.var("ice", NC_DOUBLE, {t, d});
        // A classic file takes no values until its definitions are ended.
        nc.endDefinitions();
        // The unlimited dimension has length 0 until something is written along it, so writing the
        // whole variable would write nothing. The explicit count of 3 makes the three records.
        nc.putSome(time, {3}, {0, 1, 2});
        nc.put(depth, {25, 75});
        nc.putSome(v, {3, 2}, {1, 10, 2, 20, 3, 30});
    }
    const ScannedRun run = ScanRun(path);
    // Times of 0, 1 and 2 thousand years BP are turned round to oldest first. The last row begins
    // at 0 and is given the step of the others, so it ends at -1000.
    EXPECT_EQ(run.rowYears, (std::vector<double>{2000, 1000, 0, -1000}));
    const auto values = allValues(run);
    EXPECT_EQ(values[0], (std::vector<double>{3, 30})); // the oldest first
    EXPECT_EQ(values[2], (std::vector<double>{1, 10}));
    // Centres at 25 and 75 mm give layers of 50 mm starting at the surface.
    EXPECT_DOUBLE_EQ(run.thickness, 50);
}

TEST_F(NetcdfRun, VariablesAreChosenByNameOrRefusedWithReasons)
{
    const std::string path = file("two.nc");
    {
        NcFixture nc(path);
        const int t = nc.dim("time", 2), d = nc.dim("depth", 2);
        const int time = nc.var("time", NC_DOUBLE, {t});
        nc.text(time, "axis", "T");
        nc.text(time, "units", "days since 2000-01-01");
        const int depth = nc.var("depth", NC_DOUBLE, {d});
        // Time is marked here by its axis attribute and depth by its standard name, other marks
        // than the axis "Z" or the "positive" used in other tests.
        nc.text(depth, "standard_name", "depth");
        nc.text(depth, "units", "m");
        const int a = nc.var("moisture", NC_FLOAT, {t, d});
        nc.text(a, "long_name", "soil moisture");
        nc.text(a, "units", "m3/m3");
        const int b = nc.var("ice", NC_FLOAT, {t, d});
        // Has a time but no depth, so it must stay out of the candidates and be refused when it is
        // named.
        const int flat = nc.var("surface", NC_FLOAT, {t});
        nc.endDefinitions();
        nc.put(time, {0, 1});
        nc.put(depth, {0.5, 1.5});
        nc.put(a, {1, 2, 3, 4});
        nc.put(b, {5, 6, 7, 8});
        nc.put(flat, {0, 0});
    }
    const std::vector<NetcdfCandidate> found = NetcdfCandidates(path);
    // An assertion that stops the test, since the entries are indexed next. The two come in the
    // order in which they were defined.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "moisture");
    EXPECT_EQ(found[0].shape, "time=2, depth=2");
    // With two candidates and none named, the scan refuses to guess: its message shows how to name
    // one and describes each by long name, units and shape.
    const std::string several = refusal(path);
    EXPECT_NE(several.find("two.nc:VARIABLE"), std::string::npos) << several;
    EXPECT_NE(several.find("moisture (soil moisture, m3/m3; time=2, depth=2)"), std::string::npos)
        << several;
    EXPECT_NE(several.find("ice"), std::string::npos);
    EXPECT_EQ(allValues(ScanRun(path + ":ice"))[1], (std::vector<double>{7, 8}));
    // A name that does not exist and a variable that exists but cannot be shown get different
    // messages, so that the user knows which of the two to correct.
    EXPECT_NE(refusal(path + ":nothing").find("no variable \"nothing\""), std::string::npos);
    EXPECT_NE(refusal(path + ":surface").find("has no vertical axis"), std::string::npos);
}

TEST_F(NetcdfRun, FilesWithoutATimeOrWithATimeThatCannotBeReadAreRefused)
{
    struct Case {
        const char* name;
        const char* units;
        std::vector<double> times;
        const char* says;
    };
    // Each case spoils the time in one way, and its last field is a part of the message expected.
    // In the first the variable is called time but has a length as its unit, so the name alone
    // does not make it a time. In the last the values still rise, so a check of their order would
    // let them pass.
    const std::vector<Case> cases = {
        {"notime.nc", "m", {0, 1}, "no variable has a time and a vertical dimension"},
        {"back.nc", "days since 2000-01-01", {0, 2, 1}, "does not run one way"},
        {"nodate.nc", "days", {0, 1}, "no variable has a time"},
        {"baddate.nc", "days since 2000-13-01", {0, 1}, "reference date \"2000-13-01\""},
        // The last time not yet written: the float fill value.
        {"filltime.nc", "days since 2000-01-01", {0, 9.969209968386869e36}, "a fill value"},
    };
    for (const Case& c : cases) {
        const std::string path = file(c.name);
        {
            NcFixture nc(path);
            const int t = nc.dim("time", c.times.size()), d = nc.dim("depth", 1);
            const int time = nc.var("time", NC_DOUBLE, {t});
            nc.text(time, "units", c.units);
            const int depth = nc.var("depth", NC_DOUBLE, {d});
            nc.text(depth, "units", "m");
            nc.text(depth, "positive", "down");
            const int v = nc.var("v", NC_DOUBLE, {t, d});
            nc.endDefinitions();
            nc.put(time, c.times);
            nc.put(depth, {1});
            // One value per time, all plain numbers, so the refusal can come from the time alone.
            nc.put(v, std::vector<double>(c.times.size(), 1.0));
        }
        const std::string said = refusal(path);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        // The message must name the file as well as the reason; each case has its own file name,
        // so one case's message cannot pass for another's.
        EXPECT_NE(said.find(c.name), std::string::npos) << said;
    }
}

TEST_F(NetcdfRun, DamagedFilesAreMessagesNamingTheFile)
{
    const std::string good = writeSoil(file("soil.nc"));
    std::string bytes;
    {
        // Binary mode keeps the bytes as they are; a text stream on Windows would change line ends
        // and the copy would be damaged in more ways than the cut.
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string cut = folder.write("cut.nc", bytes.substr(0, bytes.size() / 2));
    EXPECT_NE(refusal(cut).find("cut.nc"), std::string::npos);
    // The escape ends before the "g", which is no hexadecimal digit, so the byte 01 is followed by
    // the plain text.
    const std::string head = folder.write("head.nc", "CDF\x01garbage");
    EXPECT_NE(refusal(head).find("head.nc"), std::string::npos);
    // A name longer than a name may be: the library would copy it past its buffer.
    std::string longName("CDF\x01\0\0\0\0\0\0\0\x0a\0\0\0\x01\0\0\x05\0", 20);
    // The head was built with its length given, 20, because a plain C string would end at its
    // first zero byte. The name of 1280 letters follows it, and the refusal must state that
    // length.
    longName += std::string(1280, 'a') + std::string(4, '\0') + std::string(16, '\0');
    const std::string named = folder.write("longname.nc", longName);
    EXPECT_NE(refusal(named).find("a name of 1280 bytes"), std::string::npos) << refusal(named);
    // A netCDF-3 file cut short would read as zeros past its end.
    const std::string classic = file("classic.nc");
    {
        NcFixture nc(classic, 0);
        const int t = nc.dim("time", 100), d = nc.dim("depth", 4);
        const int time = nc.var("time", NC_DOUBLE, {t});
        nc.text(time, "units", "years since 1000-01-01");
        const int depth = nc.var("depth", NC_DOUBLE, {d});
        nc.text(depth, "units", "m");
        nc.text(depth, "axis", "Z");
        const int v = nc.var("v", NC_DOUBLE, {t, d});
        nc.endDefinitions();
        // 100 times and 4 depths make the 400 values that the library reads from the array.
        std::vector<double> years(100), values(400, 1.5);
        for (int k = 0; k < 100; ++k)
            years[static_cast<std::size_t>(k)] = k;
        nc.put(time, years);
        nc.put(depth, {0.5, 1.5, 2.5, 3.5});
        nc.put(v, values);
    }
    // The whole file is accepted first, so the refusal that follows can be put down to the cut
    // alone.
    EXPECT_NO_THROW(ScanRun(classic));
    // Takes off 8 bytes, the size of one double, so even a loss this small has to be noticed. The
    // file was closed at the end of the block above, so its size is final.
    std::filesystem::resize_file(classic, std::filesystem::file_size(classic) - 8);
    EXPECT_NE(refusal(classic).find("cut short"), std::string::npos) << refusal(classic);
    // A text file named .nc is read as a text file.
    EXPECT_FALSE(NetcdfNameOf(folder.write("text.nc", "1 2 3\n")).has_value());
}

// Checks the conversion of times by itself, without a file: a value counted from the reference
// date in the given calendar must become a year with its fraction.
TEST(CalendarYears, DatesOfEveryCalendar)
{
    struct Case {
        const char* units;
        const char* calendar;
        double value;
        double year;
    };
    // The fraction is the part of that calendar's own year: 182.5 of 365 days and 180 of 360 are
    // both half a year. The year 1582 lost ten days and has 355; 10-04 is its 277th day, so the
    // day after it begins 277 days into the year. In the Julian calendar 1500 is a leap year, so
    // 366 days lead to 1501.
    const std::vector<Case> cases = {
        {"days since 1850-01-01", "noleap", 365, 1851},
        {"days since 1850-01-01", "365_day", 182.5, 1850.5},
        {"days since 1850-01-01", "360_day", 180, 1850.5},
        {"days since 1850-01-01", "all_leap", 366, 1851},
        {"days since 2000-01-01", "proleptic_gregorian", 366, 2001},
        {"days since 2001-01-01", "standard", 365, 2002},
        {"hours since 1900-01-01 00:00:00", "gregorian", 24 * 365, 1901},
        {"seconds since 1970-01-01T00:00:00Z", "standard", 86400.0 * 365, 1971},
        {"years since 0001-01-01", "standard", 10, 11},
        {"months since 2000-01-01", "360_day", 6, 2000.5},
        // The Julian calendar before 1582-10-15 in "standard": the day before it is 10-04.
        {"days since 1582-10-04", "standard", 1, 1582 + (277.0 / 355)},
        {"days since 1500-01-01", "julian", 366, 1501},
    };
    for (const Case& c : cases) {
        const CfYears got = CalendarYears({c.value}, c.units, c.calendar);
        // Stops the test on an error, as the first year is read next and may not be there.
        ASSERT_TRUE(got.error.empty()) << c.units << " " << got.error;
        // A billionth of a year is about 0.03 seconds, room for rounding but not for a wrong day.
        EXPECT_NEAR(got.years[0], c.year, 1e-9) << c.units << " " << c.calendar;
    }
    // Failures come back as text in the error field, not as an exception, and name the part at
    // fault: here a 29 February in a calendar without one, then an unknown calendar, then an
    // unknown unit.
    EXPECT_NE(CalendarYears({0}, "days since 2001-02-29", "noleap").error.find("2001-02-29"),
              std::string::npos);
    EXPECT_NE(CalendarYears({0}, "days since 2000-01-01", "lunar").error.find("lunar"),
              std::string::npos);
    EXPECT_NE(CalendarYears({0}, "weeks since 2000-01-01", "standard").error.find("weeks"),
              std::string::npos);
}

// Layers and years of differing sizes take a cell per pixel, each showing the layer or row that
// covers it (the last one begun in it): the thin top layers at their true depths.
TEST_F(NetcdfRun, ViewsShowLayersAndMonthsAtTheirTrueSizes)
{
    const ScannedRun soil = ScanRun(writeSoil(file("soil.nc")));
    // The window runs from 99.5 to 95.5 BP and from 0 to 1000 mm, on 4 cells across and 10 down,
    // so a cell is one year wide.
    ViewWindow w{99.5, 95.5, 0, 1000, 4, 10}; // 100 mm per pixel
    const ViewPlan plan = PlanRunView(soil, 0, w);
    EXPECT_EQ(plan.rowOfCell, (std::vector<std::int64_t>{1, 2, 3, 4}));
    // The layer of 100 mm takes one cell, that of 300 mm three and that of 600 mm six, in place of
    // equal shares for the three.
    EXPECT_EQ(plan.columnOfCell, (std::vector<std::int64_t>{1, 2, 2, 2, 3, 3, 3, 3, 3, 3}));
    // ReadView watches this flag so that another thread can end it early; here it stays false and
    // the reading runs to its end.
    const std::atomic<bool> stop{false};
    const ViewValues values = ReadView(plan, soil, nullptr, false, stop);
    EXPECT_EQ(values.at(values.first, 0, 0), 270);
    // Cells count from 0, time before depth: cell 1 across is row 2 and cell 3 down lies in layer
    // 2, so the value is 270 + 1 + 0.25. Missing values are NaN in a view, unlike the kMissing of
    // the row reader.
    EXPECT_EQ(values.at(values.first, 1, 3), 271.25);
    EXPECT_TRUE(std::isnan(values.at(values.first, 2, 2))); // the fill value
    // The sixth cell down spans 500 to 600 mm, yet the text gives the whole layer, 400 to 1000 mm.
    // The last argument turns 99.5 BP into 1850.5 AD; left out, as below, the year stays in BP.
    EXPECT_EQ(ViewReadout(plan, values, 0, 5, soil, nullptr, nullptr, true),
              "Year 1850.5 AD, depth 400 to 1000 mm: 270.5 K");
    EXPECT_EQ(ViewReadout(plan, values, 3, 0, soil, nullptr, nullptr),
              "Year 96.5 BP, depth 0 to 100 mm: 273 K");
    // Its table has a field per layer, a line per year, however many pixels each takes.
    const std::string table = ViewTable(plan, values, soil, nullptr, false);
    // The numbers share one count of decimals, so 270 is written as 270.00 beside 270.25, and a
    // line starts with the year at which its row begins.
    EXPECT_NE(table.find("(K)),0 to 100 mm,100 to 400 mm,400 to 1000 mm\n99.5,270.00,270.25,"
                         "270.50\n98.5,"),
              std::string::npos)
        << table;
    // A layer includes its top edge but not its bottom: 399.9 mm is still layer 2, and 1000 mm,
    // the lower end of the last layer, gives 0 for no layer. Rows follow the same rule at 95.5 BP.
    EXPECT_EQ(LayerAtDepth(soil, 399.9), 2);
    EXPECT_EQ(LayerAtDepth(soil, 1000), 0);
    EXPECT_EQ(RowAtYear(soil, 97, 0), 3);   // 97.5 to 96.5 BP
    EXPECT_EQ(RowAtYear(soil, 95.6, 0), 4); // the last row runs to 95.5 BP
    EXPECT_EQ(RowAtYear(soil, 95.5, 0), 0);

    // Months of a year without leap days start 31, 28, 31 days apart.
    const ScannedRun months =
        ScanRun(writeOneLayer(file("months.nc"), {0, 31, 59, 90}, {1, 2, 3, 4}));
    // Stops here if an edge is lacking, since entries 1 and 4 are read below.
    ASSERT_EQ(months.rowYears.size(), 5u);
    EXPECT_NEAR(months.rowYears[1], -50 - 31.0 / 365, 1e-12); // 2000 AD is 50 years after 1950
    // The last row repeats the step of 31 days, so the window is 121 days and a pixel 12.1. The
    // third pixel covers days 24.2 to 36.3; row 2 begins in it on day 31 and is shown, although
    // row 1 fills more of it.
    const ViewPlan byPixel = PlanRunView(months, 0, {-50, months.rowYears[4], 0, 1000, 10, 1});
    EXPECT_EQ(byPixel.rowOfCell, (std::vector<std::int64_t>{1, 1, 2, 2, 3, 3, 3, 4, 4, 4}));
    // The mean of a pixel takes every row begun in it (the first 60.5 days: rows 1 to 3);
    // a row over several pixels shows in each.
    const ViewPlan two = PlanRunView(months, 0, {-50, months.rowYears[4], 0, 1000, 2, 1});
    // The fourth argument asks for means. Rows 1 to 3 begin in the first pixel, (1 + 2 + 3) / 3 =
    // 2. Row 3 reaches into the second pixel but began before it, so row 4 alone counts there.
    const ViewValues means = ReadView(two, months, nullptr, true, stop);
    EXPECT_EQ(means.at(means.first, 0, 0), 2);
    EXPECT_EQ(means.at(means.first, 1, 0), 4);
    // No row begins in the second pixel, days 12.1 to 24.2, so there is nothing to average and it
    // shows row 1, which runs through it.
    const ViewValues each = ReadView(byPixel, months, nullptr, true, stop);
    EXPECT_EQ(each.at(each.first, 1, 0), 1);
    EXPECT_EQ(each.at(each.first, 9, 0), 4);
}

// The difference of two runs pairs their rows by year: a year the other run lacks is missing.
TEST_F(NetcdfRun, DifferencesPairRowsByYear)
{
    // 2000 to 2002 AD, and 2001 to 2003 AD.
    const ScannedRun a = ScanRun(writeOneLayer(file("a.nc"), {0, 365, 730}, {10, 11, 12}));
    // Starts a year later than the first run, so row 1 here belongs with row 2 there. Pairing by
    // row number would give 10 - 100 in the first cell, where no difference exists.
    const ScannedRun b = ScanRun(writeOneLayer(file("b.nc"), {365, 730, 1095}, {100, 101, 102}));
    const ViewPlan plan = PlanRunView(a, 0, {-50, -53, 0, 1000, 3, 1});
    const std::atomic<bool> stop{false};
    const ViewValues values = ReadView(plan, a, &b, false, stop);
    EXPECT_TRUE(std::isnan(values.at(values.difference, 0, 0))); // 2000: b has none
    // The difference is the first run less the second.
    EXPECT_EQ(values.at(values.difference, 1, 0), 11 - 100.0);   // 2001
    EXPECT_EQ(values.at(values.difference, 2, 0), 12 - 101.0);   // 2002
}

TEST_F(NetcdfRun, AFileRewrittenWhileReadEndsItsRowsAtTheRowReadLast)
{
    std::vector<double> days, values;
    // One row per year of 365 days, and the value is the row's index, so row 1 holds 0.
    for (int k = 0; k < 5000; ++k) {
        days.push_back(365.0 * k);
        values.push_back(k);
    }
    const std::string path = writeOneLayer(file("one.nc"), days, values);
    const ScannedRun run = ScanRun(path);
    bool changed = true;
    const auto rows = OpenScannedRows(run, changed);
    ASSERT_FALSE(changed);
    EXPECT_EQ(rows->values(1, {1}, kMissing)[0], 0); // row 1 is the oldest
    // Before the rewrite the row just read is not settled, and -1 says that no change has been
    // seen.
    EXPECT_FALSE(rows->settledAt(1));
    EXPECT_EQ(rows->changedAt(), -1);

    // Rewritten in place with other values (as `cp new.nc one.nc` does), a second later.
    for (double& v : values)
        v += 100000;
    // Written to a second file and copied over the first, while the reader of the first is still
    // held. The days are the same and the values are 100000 higher, so a value taken from the new
    // content could not pass for an old one.
    const std::string other = writeOneLayer(file("new.nc"), days, values);
    std::filesystem::copy_file(other, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                               std::chrono::seconds(1));
    // No value of the new content is taken: the rows end at the row read last.
    EXPECT_EQ(rows->values(4999, {1}, kMissing)[0], kMissing);
    // Row 1 was the last one read before the change, so the rows end there and row 2 onwards is
    // settled as missing.
    EXPECT_EQ(rows->changedAt(), 1);
    EXPECT_TRUE(rows->settledAt(2));
    EXPECT_TRUE(rows->changedOnDisk());

    // Opened again from the old scan: said changed, nothing read, even when the file is no
    // longer netCDF at all.
    std::ofstream(path) << "1 (UNITS: x)\n1\n10\n5\n";
    // The flag is still false from the first opening, so the check below shows that it was set
    // anew. The reader returned can still be asked and gives missing values.
    const auto again = OpenScannedRows(run, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(again->values(1, {1}, kMissing)[0], kMissing);
}

TEST_F(NetcdfRun, TheLegendOfARunIsBesideItsFile)
{
    // A dot in the folder's name must not be taken for the start of the file's suffix.
    std::filesystem::create_directory(folder.path() / "a.b");
    // The files hold a variable called v, so "soil.nc:TSOI" below names one that is not there: the
    // legend's name follows from the file alone, whatever variable is asked for.
    for (const char* name : {"soil.nc", "a.b/x.nc", "run 1.NC", "cdf"})
        writeOneLayer(file(name), {0}, {1});
    const struct {
        std::string name;
        std::string legend;
    } cases[] = {
        {"soil.nc", "soil.leg"},     {"soil.nc:TSOI", "soil.leg"}, {"a.b/x.nc", "a.b/x.leg"},
        {"run 1.NC:v", "run 1.leg"}, {"cdf", "cdf.leg"}, // a netCDF file without a suffix
        {"site1.asg", "site1.leg"},
    };
    // Both sides are put under the temporary folder, so the legend must keep its file's folder as
    // well as its name.
    for (const auto& c : cases)
        EXPECT_EQ(LegendFileName(file(c.name.c_str())), file(c.legend.c_str())) << c.name;
}

TEST_F(NetcdfRun, ARangeOurWriterStatedIsTakenWithoutReadingTheValues)
{
    // Values 1 to 3; a range stated of -5 to 50 is taken only where it is known to hold.
    const std::string ours = "written by Vosterim from run.asg";
    // The result tells which way was taken: 1 and 3 mean that the values were read, -5 and 50 that
    // the stated range was believed.
    const struct {
        const char* attribute; // actual_range "low high", or none
        std::string history;
        bool packed, twoSites;
        double low, high;
    } cases[] = {
        {nullptr, ours, false, false, 1, 3},
        {"-5 50", ours, false, false, -5, 50},
        {"-5 50", "", false, false, 1, 3}, // another model's file: read
        {"-5 50", "Thu Dec 17: ncap2 -s v=v*2 in.nc out.nc\n" + ours, false, false, 1, 3},
        {"-5 50", ours, true, false, 1, 3},    // packed
        {"-5 50", ours, false, true, 1, 3},    // the range of every site, one site shown
        {"50 -5", ours, false, false, 1, 3},   // not in order
        {"-999 50", ours, false, false, 1, 3}, // -999 is missing
    };
    for (const auto& c : cases) {
        const std::string path = file("range.nc");
        std::filesystem::remove(path);
        {
            NcFixture nc(path);
            const int t = nc.dim("time", 3), d = nc.dim("depth", 1);
            const int time = nc.var("time", NC_DOUBLE, {t});
            nc.text(time, "units", "years BP");
            const int depth = nc.var("depth", NC_DOUBLE, {d});
            nc.text(depth, "units", "m");
            nc.text(depth, "axis", "Z");
            // The third dimension is added only for the case of two sites; the stated range then
            // covers both, while the run shows one.
            std::vector<int> dims{t, d};
            if (c.twoSites)
                dims.push_back(nc.dim("site", 2));
            const int v = nc.var("v", NC_DOUBLE, dims);
            if (c.attribute) {
                double a = 0, b = 0;
                std::sscanf(c.attribute, "%lf %lf", &a, &b);
                nc.number(v, "actual_range", NC_DOUBLE, {a, b});
            }
            if (!c.history.empty())
                nc.text(NC_GLOBAL, "history", c.history);
            // A factor of 1 leaves the numbers as they are, so this case tests that the
            // attribute's presence is enough for the values to be read.
            if (c.packed)
                nc.number(v, "scale_factor", NC_DOUBLE, {1});
            nc.endDefinitions();
            nc.put(time, {3, 2, 1});
            nc.put(depth, {0.5});
            // With two sites each value stands twice in a row, so the first site still reads 1, 2,
            // 3 and its range is 1 to 3 as well.
            nc.put(v, c.twoSites ? std::vector<double>{1, 1, 2, 2, 3, 3}
                                 : std::vector<double>{1, 2, 3});
        }
        const ScannedRun run = ScanRun(path);
        const std::string about = std::string(c.attribute ? c.attribute : "none") + ", " +
                                  c.history + (c.packed ? ", packed" : "") +
                                  (c.twoSites ? ", two sites" : "");
        EXPECT_EQ(run.low, c.low) << about;
        EXPECT_EQ(run.high, c.high) << about;
    }
}

TEST_F(NetcdfRun, RowsOfChunkedFilesAreTheirOwnInAnyOrderOfReading)
{
    // 50 years of 4 layers in chunks of 7 years, oldest or youngest first, time first or depth
    // first; a value tells its year BP and its layer: 10 x year + layer.
    for (const bool youngestFirst : {false, true})
        for (const bool depthFirst : {false, true}) {
            const std::string path = file("chunked.nc");
            std::filesystem::remove(path);
            {
                NcFixture nc(path);
                const int t = nc.dim("time", 50), d = nc.dim("depth", 4);
                const int time = nc.var("time", NC_DOUBLE, {t});
                nc.text(time, "units", "years BP");
                const int depth = nc.var("depth", NC_DOUBLE, {d});
                nc.text(depth, "units", "m");
                nc.text(depth, "axis", "Z");
                const int v =
                    nc.var("v", NC_DOUBLE, depthFirst ? std::vector{d, t} : std::vector{t, d});
                // Chunk lengths go in the order of the dimensions, so the 7 has to move with time.
                // As 50 is no multiple of 7, the last chunk along time holds a single year.
                const std::size_t chunks[2] = {depthFirst ? 4u : 7u, depthFirst ? 7u : 4u};
                // The layout of a variable has to be set before the definitions end and values are
                // written.
                EXPECT_EQ(nc_def_var_chunking(nc.id(), v, NC_CHUNKED, chunks), NC_NOERR);
                nc.endDefinitions();
                std::vector<double> years, values;
                // Youngest first counts 1 to 50 BP, oldest first 50 down to 1; the run must give
                // the same rows for both.
                for (int k = 0; k < 50; ++k)
                    years.push_back(youngestFirst ? k + 1 : 50 - k);
                nc.put(time, years);
                nc.put(depth, {0.5, 1.5, 2.5, 3.5});
                // The order of the values follows the dimensions: a layer's whole series together
                // when depth is first, a year's four layers together otherwise.
                if (depthFirst)
                    for (int c = 1; c <= 4; ++c)
                        for (const double year : years)
                            values.push_back(10 * year + c);
                else
                    for (const double year : years)
                        for (int c = 1; c <= 4; ++c)
                            values.push_back(10 * year + c);
                nc.put(v, values);
            }
            const ScannedRun run = ScanRun(path);
            bool changed = true;
            const auto rows = OpenScannedRows(run, changed);
            // Thinned, backwards, repeated, and on from the last.
            for (const long long row : {1, 4, 9, 16, 17, 18, 50, 49, 3, 3, 22, 36, 8, 2}) {
                // Two of the four layers are asked for, so the reader must pick columns as well as
                // rows. Row 4 is year 47, which gives 472 and 474. Read oldest first, rows 50 and
                // 49 lie on either side of a chunk's border.
                const std::vector<double>& got = rows->values(row, {2, 4}, kMissing);
                // Row r (oldest first) is year 51 - r.
                EXPECT_EQ(got, (std::vector<double>{10.0 * (51 - row) + 2, 10.0 * (51 - row) + 4}))
                    << row << (youngestFirst ? " youngest first" : "")
                    << (depthFirst ? " depth first" : "");
            }
        }
}

TEST_F(NetcdfRun, BoundsThatMeetOnlyWithinATinyToleranceAreNotTaken)
{
    // Bounds of 1e-40 m that overlap (found by fuzzing): the layers stand half-way between
    // their centres instead, deepening one after the other.
    const std::string path = file("tiny.nc");
    {
        NcFixture nc(path);
        const int t = nc.dim("time", 2), d = nc.dim("depth", 3), b = nc.dim("nv", 2);
        const int time = nc.var("time", NC_DOUBLE, {t});
        nc.text(time, "units", "years BP");
        const int depth = nc.var("depth", NC_DOUBLE, {d});
        nc.text(depth, "units", "m");
        nc.text(depth, "positive", "down");
        nc.text(depth, "bounds", "depth_bnds");
        const int bounds = nc.var("depth_bnds", NC_DOUBLE, {d, b});
        const int v = nc.var("v", NC_DOUBLE, {t, d});
        nc.endDefinitions();
        nc.put(time, {2, 1});
        nc.put(depth, {0.05, 0.25, 0.7});
        // In m, the third pair starts above the second one. The gaps are so small that a fixed
        // tolerance would count them as meeting, and the edges would then run backwards.
        nc.put(bounds, {1e-40, 6e-40, 1.2e-39, 1.7e-39, 2.7e-40, 8e-40});
        nc.put(v, {1, 2, 3, 4, 5, 6});
    }
    // From the centres 0.05, 0.25 and 0.7 m the inner edges are 150 and 475 mm, and the last layer
    // reaches 225 mm below its centre, to 925.
    const ScannedRun run = ScanRun(path);
    EXPECT_EQ(run.layerEdges, (std::vector<double>{0, 150, 475, 925}));
}
