#include "export/NetcdfExport.h"

#include "core/AppError.h"
#include "data/RunSeries.h"
#include "DataFileText.h"
#include "explore/ExploreView.h"
#include "netcdf/NetcdfRun.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// A netCDF file read back through libnetcdf.
struct ReadBack {
    explicit ReadBack(const std::string& path)
    {
        EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR);
    }
    ~ReadBack() { nc_close(id); }
    std::size_t dim(const char* name) const
    {
        int d = 0;
        std::size_t n = 0;
        EXPECT_EQ(nc_inq_dimid(id, name, &d), NC_NOERR) << name;
        nc_inq_dimlen(id, d, &n);
        return n;
    }
    std::vector<double> values(const char* name, std::size_t count) const
    {
        int v = 0;
        std::vector<double> out(count);
        EXPECT_EQ(nc_inq_varid(id, name, &v), NC_NOERR) << name;
        EXPECT_EQ(nc_get_var_double(id, v, out.data()), NC_NOERR) << name;
        return out;
    }
    std::string text(const char* var, const char* name) const
    {
        int v = NC_GLOBAL;
        if (var)
            nc_inq_varid(id, var, &v);
        std::size_t n = 0;
        if (nc_inq_attlen(id, v, name, &n) != NC_NOERR)
            return "(none)";
        std::string s(n, '\0');
        nc_get_att_text(id, v, name, s.data());
        return s;
    }
    int id = -1;
};

// The whole file: time and depth with their CF attributes, the values as in the file, -999 and
// the years after a read error as the fill value, the header in global attributes.
TEST(NetcdfExport, HoldsTheFileAsItIs)
{
    TempFolder folder;
    const std::string data = folder.write(
        "corg 40.asg", dataFileText(
                           3, 4, 25,
                           [](int r, int c) {
                               if (r == 2 && c == 2)
                                   return std::string("-999");
                               if (r == 4 && c == 2)
                                   return std::string("1,5"); // ends the rows: row 4 keeps column 1
                               return std::to_string(r) + "." + std::to_string(c) + "5";
                           },
                           "g/kg"));
    const std::string out = (folder.path() / "corg.nc").string();
    const std::atomic<bool> go{false};
    ASSERT_TRUE(WriteNetcdf(data, out, go));
    const ReadBack nc(out);
    EXPECT_EQ(nc.dim("time"), 4u);
    EXPECT_EQ(nc.dim("depth"), 3u);
    // Years relative to the present, rising toward it.
    EXPECT_EQ(nc.values("time", 4), (std::vector<double>{-4, -3, -2, -1}));
    EXPECT_EQ(nc.values("depth", 3), (std::vector<double>{12.5, 37.5, 62.5}));
    EXPECT_EQ(nc.values("depth_bnds", 6), (std::vector<double>{0, 25, 25, 50, 50, 75}));
    const std::vector<double> v = nc.values("corg_40", 12);
    const std::vector<double> want{1.15, 1.25, 1.35, 2.15, -999, 2.35,
                                   3.15, 3.25, 3.35, 4.15, -999, -999};
    EXPECT_EQ(v, want);
    for (const auto& [var, name, value] : {std::tuple{"time", "axis", "(none)"},
                                           {"time", "units", "years"},
                                           {"depth", "positive", "down"},
                                           {"depth", "units", "mm"},
                                           {"depth", "bounds", "depth_bnds"},
                                           {"corg_40", "units", "g/kg"},
                                           {"corg_40", "long_name", "corg 40.asg"}})
        EXPECT_EQ(nc.text(var, name), value) << var << ":" << name;
    EXPECT_EQ(nc.text(nullptr, "Conventions"), "CF-1.8");
    EXPECT_EQ(nc.text(nullptr, "source_file"), "corg 40.asg");
    EXPECT_EQ(nc.text(nullptr, "source_header_line_1"), "3 (UNITS: g/kg)");
    EXPECT_NE(nc.text(nullptr, "comment").find("line 7"), std::string::npos);
    double fill = 0;
    int var = 0;
    nc_inq_varid(nc.id, "corg_40", &var);
    nc_get_att_double(nc.id, var, "_FillValue", &fill);
    EXPECT_EQ(fill, -999);

    // ncdump, the tool of the netCDF library, reads it so too.
    const std::string dump = (folder.path() / "dump.txt").string();
    ASSERT_EQ(std::system(("ncdump -h '" + out + "' > '" + dump + "'").c_str()), 0);
    std::ifstream in(dump);
    const std::string header((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(header.find("double corg_40(time, depth)"), std::string::npos) << header;

    // The conventions' rules for coordinates hold, and xarray's default decoding opens it,
    // leaving the years as numbers; a long name given is the variable's.
    ASSERT_TRUE(WriteNetcdf(data, out, go, {}, "organic carbon"));
    const std::string check = std::string("/usr/bin/python3 '") + CF_CHECK + "' '" + out +
                              "' corg_40 'organic carbon' > '" + dump + "' 2>&1";
    const int status = std::system(check.c_str());
    std::ifstream said(dump);
    EXPECT_EQ(status, 0) << std::string((std::istreambuf_iterator<char>(said)), {});
}

// A file without a header: 50 mm layers, said; a file of 100 005 rows with flat memory.
TEST(NetcdfExport, HeaderlessAndLong)
{
    TempFolder folder;
    const std::string bare = folder.write("plain.txt", "1 2\n3 4\n");
    const std::string out = (folder.path() / "plain.nc").string();
    const std::atomic<bool> go{false};
    ASSERT_TRUE(WriteNetcdf(bare, out, go));
    {
        const ReadBack nc(out);
        EXPECT_EQ(nc.values("depth", 2), (std::vector<double>{25, 75}));
        EXPECT_NE(nc.text("depth", "comment").find("50 mm"), std::string::npos);
        EXPECT_EQ(nc.values("plain", 4), (std::vector<double>{1, 2, 3, 4}));
    }
    const int rows = 100005;
    const std::string longFile = folder.write(
        "long.asg",
        dataFileText(20, rows, 10, [](int r, int c) { return std::to_string(r % 1000 + c); }));
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    ASSERT_TRUE(WriteNetcdf(longFile, (folder.path() / "long.nc").string(), go));
    getrusage(RUSAGE_SELF, &after);
    // 100 005 x 20 doubles are 16 MB: the peak grows by far less (a block of rows, the index).
    // (AddressSanitizer keeps freed memory aside, so there the peak says nothing.)
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 12 * 1024) << "kB";
#endif
    const ReadBack nc((folder.path() / "long.nc").string());
    EXPECT_EQ(nc.dim("time"), std::size_t(rows));
    const std::vector<double> v = nc.values("long", std::size_t(rows) * 20);
    EXPECT_EQ(v[std::size_t(rows - 1) * 20 + 19], rows % 1000 + 20);
}

TEST(NetcdfExport, VariableNames)
{
    for (const auto& [file, name] : {std::pair{"/a/corg40.asg", "corg40"},
                                     {"run 2.b.txt", "run_2_b"},
                                     {"40cm.asg", "v_40cm"},
                                     {"depth.txt", "depth_values"},
                                     {"time", "time_values"},
                                     {"bnds.asg", "bnds_values"}})
        EXPECT_EQ(NetcdfVariableName(file), name) << file;
    // A file name of 255 bytes that needs "v_" still gives a name netCDF takes.
    const std::string longest = "1" + std::string(254, 'a');
    EXPECT_EQ(NetcdfVariableName(longest), ("v_" + longest).substr(0, 255));
}

// A failed or cancelled write leaves nothing: no file, no temporary file.
TEST(NetcdfExport, AFailureLeavesNothing)
{
    TempFolder folder;
    const std::string data =
        folder.write("a.asg", dataFileText(2, 3, 10, [](int r, int) { return std::to_string(r); }));
    const std::atomic<bool> stop{true};
    const std::string out = (folder.path() / "a.nc").string();
    EXPECT_FALSE(WriteNetcdf(data, out, stop));
    EXPECT_THROW(WriteNetcdf(data, (folder.path() / "none" / "a.nc").string(), stop), AppError);
    EXPECT_THROW(WriteNetcdf((folder.path() / "missing.asg").string(), out, stop), AppError);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"a.asg"});
}

// A write the system refuses (here a file size limit, as a full disk would) says the system's
// reason, not only "HDF error", and leaves nothing.
TEST(NetcdfExport, ARefusedWriteSaysWhy)
{
    TempFolder folder;
    const std::string data =
        folder.write("big.asg", dataFileText(50, 4000, 10, [](int r, int c) {
                         return std::to_string(r * 7919 % 1000 + c) + "." + std::to_string(r % 97);
                     }));
    const std::string out = (folder.path() / "big.nc").string();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In a child: the size limit must not reach the other tests.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::atomic<bool> go{false};
        try {
            WriteNetcdf(data, out, go);
        } catch (const AppError& e) {
            const std::string said = e.what();
            std::_Exit(said.find("File too large") != std::string::npos &&
                               said.find("big.nc") != std::string::npos
                           ? 0
                           : (std::fprintf(stderr, "%s\n", said.c_str()), 2));
        }
        std::_Exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(out));
}

} // namespace

// The netCDF file written of a text file opens as that text file: the same plan of cells for
// any window, the same values, readouts, history and profile.
TEST(NetcdfExport, OpensAgainAsTheTextFileItCameFrom)
{
    UseNetcdfRuns();
    TempFolder folder;
    const std::string text = EXAMPLES "/corg40.asg";
    const std::string out = (folder.path() / "corg40.nc").string();
    const std::atomic<bool> go{false};
    ASSERT_TRUE(WriteNetcdf(text, out, go));
    const ScannedRun a = ScanRun(text), b = ScanRun(out);
    ASSERT_TRUE(b.format);
    EXPECT_EQ(b.scanned.rows, a.scanned.rows);
    EXPECT_EQ(b.scanned.cols, a.scanned.cols);
    EXPECT_EQ(b.thickness, a.thickness);
    EXPECT_TRUE(b.layerEdges.empty());
    EXPECT_EQ(b.low, a.low);
    EXPECT_EQ(b.high, a.high);
    EXPECT_EQ(b.scanned.units, a.scanned.units);
    const std::int64_t rows = a.scanned.rows;
    const double deepest = static_cast<double>(a.scanned.cols) * a.thickness;
    const ViewWindow windows[] = {
        {static_cast<double>(rows), 0, 0, deepest, 600, 300}, // whole, a cell per row
        {static_cast<double>(rows), 0, 0, deepest, 7, 5},     // thinned both ways
        {static_cast<double>(rows) * 0.7, 3.25, 12.5, deepest / 2, 333, 77}, // zoomed in
    };
    const std::atomic<bool> stop{false};
    for (const ViewWindow& w : windows) {
        const ViewPlan pa = PlanRunView(a, rows, w), pb = PlanRunView(b, rows, w);
        EXPECT_EQ(pb.rowOfCell, pa.rowOfCell);
        EXPECT_EQ(pb.columnOfCell, pa.columnOfCell);
        EXPECT_EQ(pb.firstYear, pa.firstYear);
        EXPECT_EQ(pb.lastYear, pa.lastYear);
        EXPECT_EQ(pb.firstMm, pa.firstMm);
        EXPECT_EQ(pb.cellMm, pa.cellMm);
        for (const bool mean : {false, true}) {
            const ViewValues va = ReadView(pa, a, nullptr, mean, stop);
            const ViewValues vb = ReadView(pb, b, nullptr, mean, stop);
            ASSERT_EQ(vb.first.size(), va.first.size());
            for (std::size_t i = 0; i < va.first.size(); ++i)
                EXPECT_TRUE(vb.first[i] == va.first[i] ||
                            (std::isnan(vb.first[i]) && std::isnan(va.first[i])))
                    << i;
            for (int x = 0; x < va.width; x += 3)
                for (int y = 0; y < va.height; y += 2) {
                    // The file's name differs; the rest says the same.
                    std::string ra = ViewReadout(pa, va, x, y, a, nullptr, nullptr);
                    std::string rb = ViewReadout(pb, vb, x, y, b, nullptr, nullptr);
                    EXPECT_EQ(rb, ra);
                }
        }
    }
    const std::vector<const ScannedRun*> runs{&a, &b};
    const std::vector<SeriesLine> histories = ReadHistories(runs, {"a", "b"}, 60, rows, stop);
    ASSERT_EQ(histories.size(), 2u);
    EXPECT_EQ(histories[1].values.size(), histories[0].values.size());
    for (std::size_t i = 0; i < histories[0].values.size(); ++i)
        EXPECT_TRUE(histories[1].values[i] == histories[0].values[i] ||
                    (std::isnan(histories[1].values[i]) && std::isnan(histories[0].values[i])));
    const std::vector<SeriesLine> profiles = ReadProfiles(runs, {"a", "b"}, 7, rows, stop);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[1].values, profiles[0].values);
    EXPECT_EQ(profiles[1].yearOf(profiles[1].row), 7);
}
