// A small odd data file written as netCDF: when the writing says it wrote the file, the file
// read back through libnetcdf holds every value of the data file as the explore view reads it
// (the fill value -999 where the view finds none: a -999, a row after a read error or past the
// file's end), its coordinates rise and its layers' bounds meet, the variable has the name it
// is said to get and the names given; a data file with rows, layers and a positive thickness is
// always written; when the writing is refused or cancelled, nothing is left beside the data
// file, no file at the output path and no temporary file.
//
// Input: five control bytes, then the data rows [FF FE the data file's name [FF FE the
// quantity's long name]].
//   0  flags: 1 no header (the file is the rows alone), 2 cancelled before it starts,
//      4 cancelled at the first progress (after its first block of rows)
//   1  columns announced (0 to 12); 2, 3  rows announced (0 to 1199, low byte first)
//   4  layer thickness (a table of 16)
// The name is cut at 255 bytes, a '/' or NUL in it made '_'; the long name ends at its first
// NUL.
#include "core/AppError.h"
#include "explore/ExploreView.h"
#include "export/NetcdfExport.h"
#include "FuzzPieces.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netcdf.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "disagreement: %s\n", what);
        std::abort();
    }
}

/// Layer thicknesses as the header writes them, the odd ones among them: none, below 0, tiny,
/// huge, too huge for 12 layers to be a finite depth.
const char* const kThickness[16] = {"50",  "1",       "0.5",   "20",  "2.5",    "0.001",
                                    "7",   "1e6",     "0",     "-10", "1e-300", "1e300",
                                    "0.1", "1.5e307", "1e-12", "3"};

/// A folder of this input's own under /tmp, removed with everything in it at the end.
struct Folder {
    fs::path path;
    Folder()
    {
        char name[] = "/tmp/vosterim-fuzz-nc-XXXXXX";
        check(::mkdtemp(name) != nullptr, "no temporary folder");
        path = name;
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

/// The names in `folder` but `except`.
std::vector<std::string> namesIn(const fs::path& folder, const std::string& except)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != except)
            names.push_back(entry.path().filename().string());
    return names;
}

std::string textAttribute(int nc, int var, const char* name)
{
    std::size_t n = 0;
    check(nc_inq_attlen(nc, var, name, &n) == NC_NOERR, "an attribute missing");
    std::string text(n, '\0');
    check(nc_get_att_text(nc, var, name, text.data()) == NC_NOERR, "an attribute unread");
    return text;
}

std::vector<double> variable(int nc, const char* name, std::size_t count)
{
    int var = 0;
    check(nc_inq_varid(nc, name, &var) == NC_NOERR, "a coordinate missing");
    std::vector<double> values(count);
    check(nc_get_var_double(nc, var, values.data()) == NC_NOERR, "a coordinate unread");
    return values;
}

/// Reads `out` back and holds it against the view's values of the data file.
void checkWritten(const std::string& out, const ScannedRun& run, const std::string& longName)
{
    const auto rows = static_cast<std::size_t>(run.scanned.rows);
    const auto cols = static_cast<std::size_t>(run.scanned.cols);
    // The whole file, one cell per row and layer.
    ViewWindow w;
    w.oldYear = static_cast<double>(run.scanned.rows);
    w.youngYear = 0;
    w.topMm = 0;
    w.bottomMm = static_cast<double>(run.scanned.cols) * run.thickness;
    w.width = static_cast<int>(rows);
    w.height = static_cast<int>(cols);
    const ViewPlan plan = PlanView(run.scanned.rows, run.scanned.cols, run.thickness, w);
    check(plan.rowOfCell.size() == rows && plan.columnOfCell.size() == cols && !plan.thinnedRows,
          "a view of the whole file on a pixel a cell");
    for (std::size_t r = 0; r < rows; ++r)
        check(plan.rowOfCell[r] == static_cast<std::int64_t>(r) + 1, "a view of every row");
    for (std::size_t c = 0; c < cols; ++c)
        check(plan.columnOfCell[c] == static_cast<std::int64_t>(c) + 1, "a view of every layer");
    const std::atomic<bool> never{false};
    const ViewValues view = ReadView(plan, run, nullptr, false, never);
    check(view.message.empty(), "the view's reading said something");

    int nc = -1;
    check(nc_open(out.c_str(), NC_NOWRITE, &nc) == NC_NOERR, "the file written does not open");
    const std::string name = NetcdfVariableName(run.path);
    check(!name.empty() && std::isalpha(static_cast<unsigned char>(name[0])),
          "a variable name that starts with no letter");
    for (const char c : name)
        check(std::isalnum(static_cast<unsigned char>(c)) || c == '_',
              "a variable name of other characters");
    int var = 0;
    check(nc_inq_varid(nc, name.c_str(), &var) == NC_NOERR, "the variable is not named so");
    int ndims = 0;
    int dims[NC_MAX_VAR_DIMS] = {};
    check(nc_inq_var(nc, var, nullptr, nullptr, &ndims, dims, nullptr) == NC_NOERR && ndims == 2,
          "the variable's dimensions");
    std::size_t n0 = 0, n1 = 0;
    nc_inq_dimlen(nc, dims[0], &n0);
    nc_inq_dimlen(nc, dims[1], &n1);
    check(n0 == rows && n1 == cols, "the variable's size");
    std::vector<double> values(rows * cols);
    check(nc_get_var_double(nc, var, values.data()) == NC_NOERR, "the values do not read");
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c) {
            const double want = view.at(view.first, static_cast<int>(r), static_cast<int>(c));
            const double got = values[r * cols + c];
            check(std::isnan(want) ? got == -999 : got == want, "a value not the file's");
        }
    double fill = 0;
    check(nc_get_att_double(nc, var, "_FillValue", &fill) == NC_NOERR && fill == -999,
          "the fill value");
    const std::string bare = run.path.substr(run.path.rfind('/') + 1);
    check(textAttribute(nc, var, "long_name") == (longName.empty() ? bare : longName),
          "the long name");
    check(textAttribute(nc, NC_GLOBAL, "title") == bare, "the title");

    // Years rise to the present, the last row a year before it; layer centres go down between
    // bounds that meet, from the surface.
    const std::vector<double> time = variable(nc, "time", rows);
    check(time.front() == -static_cast<double>(rows) && time.back() == -1, "the years' ends");
    for (std::size_t r = 1; r < rows; ++r)
        check(time[r] == time[r - 1] + 1, "years not a year apart");
    const std::vector<double> depth = variable(nc, "depth", cols);
    const std::vector<double> bounds = variable(nc, "depth_bnds", 2 * cols);
    check(bounds[0] == 0, "the first layer not from the surface");
    for (std::size_t c = 0; c < cols; ++c) {
        check(bounds[2 * c] < depth[c] && depth[c] < bounds[2 * c + 1],
              "a layer's centre outside its bounds");
        if (c > 0)
            check(bounds[2 * c] == bounds[2 * c - 1], "layers whose bounds do not meet");
    }
    nc_close(nc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kControl = 5;
    if (size < kControl)
        return 0;
    std::vector<std::string> pieces = splitPieces(data, size, kControl);
    pieces.resize(3);
    std::string name = pieces[1].substr(0, 255);
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "data.asg";
    const std::string longName = pieces[2].substr(0, std::strlen(pieces[2].c_str()));

    const Folder folder;
    fs::create_directory(folder.path / "in");
    const std::string dataFile = (folder.path / "in" / name).string();
    {
        std::ofstream file(dataFile, std::ios::binary);
        if (!(data[0] & 1))
            file << static_cast<int>(data[1] % 13) << " (UNITS: g/kg)\n"
                 << (data[2] | data[3] << 8) % 1200 << "\n"
                 << kThickness[data[4] % 16] << "\n";
        file << pieces[0];
    }
    ScannedRun run;
    try {
        run = ScanRun(dataFile);
    } catch (const AppError&) {
        return 0; // a headerless file whose first line holds "(" and so reads as a header
    }

    const std::string out = (folder.path / "out.nc").string();
    std::atomic<bool> cancel{(data[0] & 2) != 0};
    std::vector<double> progress;
    bool written = false;
    const bool writable = run.scanned.rows > 0 && run.scanned.cols > 0 && run.thickness > 0 &&
                          std::isfinite(run.thickness * static_cast<double>(run.scanned.cols));
    try {
        written = WriteNetcdf(
            run, out, cancel,
            [&](double f) {
                progress.push_back(f);
                if (data[0] & 4)
                    cancel = true;
            },
            longName);
    } catch (const AppError& e) {
        if (writable) {
            std::fprintf(stderr, "refused: %s\n", e.what());
            check(false, "a file with rows, layers and a thickness not written");
        }
        check(namesIn(folder.path, "in").empty(), "a refused writing left a file");
        return 0;
    }
    check(writable, "a file without rows, layers or a thickness written");
    for (std::size_t i = 0; i < progress.size(); ++i)
        check(progress[i] > 0 && progress[i] <= 1 && (i == 0 || progress[i] > progress[i - 1]),
              "progress not rising to 1");
    if (!written) {
        check((data[0] & 6) != 0, "not written without a cancel");
        check(namesIn(folder.path, "in").empty(), "a cancelled writing left a file");
        return 0;
    }
    check(!(data[0] & 2), "written though cancelled before it started");
    check(!progress.empty() && progress.back() == 1, "progress not to the end");
    check(namesIn(folder.path, "in") == std::vector<std::string>{"out.nc"},
          "other files beside the one written");
    checkWritten(out, run, longName);
    return 0;
}
