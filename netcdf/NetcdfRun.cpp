#include "netcdf/NetcdfRun.h"

#include "core/AppError.h"
#include "core/Constants.h"
#include "core/NumberText.h"
#include "data/Paths.h"
#include "data/RowSource.h"
#include "data/TextFile.h"

#include <H5Epublic.h>
#include <netcdf.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

std::recursive_mutex& NetcdfLock()
{
    static std::recursive_mutex lock;
    return lock;
}

namespace {

/// The most time steps and layers a run may have: a million years of monthly steps, and more
/// layers than any model writes.
constexpr std::size_t kMostTimes = 20'000'000, kMostLayers = 1'000'000;

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// What the library says of a failure; of its own (not the system's), that the file may be
/// damaged, which is what its terse words ("NetCDF: HDF error") mostly mean.
std::string libraryWords(int status)
{
    return std::string(nc_strerror(status)) +
           (status < 0 ? " (the file may be damaged or cut short)" : "");
}

/// Walks the header of a netCDF-3 file (classic, 64-bit offset, 64-bit data) as the format lays
/// it out, and says what is wrong with it, or nothing. The library copies the names of a
/// header into buffers of NC_MAX_NAME + 1 bytes without looking at their length: a damaged
/// header with a longer name would write past them, so such a file never reaches it.
std::string classicHeaderFault(const TextFile& file)
{
    char magic[4] = {};
    if (file.readAt(magic, 4, 0) != 4 || std::memcmp(magic, "CDF", 3) != 0)
        return {};
    const int version = magic[3];
    const std::int64_t size = file.stamp().size;
    std::int64_t at = 4;
    bool past = false;
    // Big-endian counts of 4 bytes, or of 8 in the 64-bit data format.
    const auto number = [&](int bytes) -> std::uint64_t {
        unsigned char b[8] = {};
        if (past ||
            file.readAt(reinterpret_cast<char*>(b), static_cast<std::size_t>(bytes), at) != bytes) {
            past = true;
            return 0;
        }
        at += bytes;
        std::uint64_t v = 0;
        for (int k = 0; k < bytes; ++k)
            v = (v << 8) | b[k];
        return v;
    };
    const int count = version == 5 ? 8 : 4;
    const auto skip = [&](std::uint64_t bytes) {
        if (bytes > static_cast<std::uint64_t>(size - at)) {
            past = true;
            return;
        }
        at += static_cast<std::int64_t>((bytes + 3) / 4 * 4);
    };
    std::string fault;
    const auto name = [&] {
        const std::uint64_t length = number(count);
        if (!past && length > NC_MAX_NAME && fault.empty())
            fault = "its header holds a name of " + std::to_string(length) +
                    " bytes, more than the " + std::to_string(NC_MAX_NAME) + " a name may have";
        skip(length);
    };
    const auto typeSize = [](std::uint64_t type) -> std::uint64_t {
        switch (type) {
        case NC_BYTE:
        case NC_CHAR:
        case NC_UBYTE:
            return 1;
        case NC_SHORT:
        case NC_USHORT:
            return 2;
        case NC_INT:
        case NC_UINT:
        case NC_FLOAT:
            return 4;
        case NC_DOUBLE:
        case NC_INT64:
        case NC_UINT64:
            return 8;
        default:
            return 0;
        }
    };
    // A list: its tag (or zero when absent) and its count; each element read by `element`.
    const auto list = [&](const auto& element) {
        number(4);
        const std::uint64_t elements = number(count);
        for (std::uint64_t k = 0; k < elements && !past && fault.empty(); ++k)
            element();
    };
    const auto attributes = [&] {
        list([&] {
            name();
            const std::uint64_t type = typeSize(number(4));
            const std::uint64_t values = number(count);
            if (!past && type == 0 && fault.empty())
                fault = "its header holds an attribute of no known type";
            if (type > 0 && values > static_cast<std::uint64_t>(size) / type)
                past = true;
            else
                skip(values * type);
        });
    };
    number(count); // the records
    list([&] {
        name();
        number(count);
    });
    attributes();
    list([&] {
        name();
        const std::uint64_t dims = number(count);
        if (dims > static_cast<std::uint64_t>(size) / 4)
            past = true;
        for (std::uint64_t k = 0; k < dims && !past; ++k)
            number(count);
        attributes();
        number(4);
        number(count);
        number(version == 1 ? 4 : 8);
    });
    if (!fault.empty())
        return fault;
    return past ? "its header runs past the end of the file" : std::string();
}

/// An open netCDF file, read through the descriptor its TextFile opened (so that a FIFO or a
/// folder is refused as everywhere, and the file read is the one opened), closed on every path.
/// Every call into the library holds NetcdfLock; so does the close.
class Dataset {
public:
    explicit Dataset(const std::string& path)
        : file_(path)
    {
        if (const std::string fault = classicHeaderFault(file_); !fault.empty())
            throw AppError(fileMessage("Unable to read netCDF file", path) + ": " + fault +
                           " (the file is damaged)");
        const std::string through = "/proc/self/fd/" + std::to_string(file_.descriptor());
        std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
        // HDF5 prints its error stacks on standard error, also for the attributes the library
        // merely looks for; what fails is said in our own words. Its printing is set for each
        // thread, and the library sets HDF5 up at its first open: quieted before and after.
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        const int status = nc_open(through.c_str(), NC_NOWRITE, &id_);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        if (status != NC_NOERR) {
            id_ = -1;
            throw AppError(fileMessage("Unable to read netCDF file", path) + ": " +
                           libraryWords(status));
        }
    }
    ~Dataset()
    {
        if (id_ < 0)
            return;
        std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
        nc_close(id_);
    }
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    int id() const { return id_; }
    const std::string& path() const { return file_.path(); }
    FileStamp stamp() const { return file_.stamp(); }
    /// Raises a failed call as ours, naming the file; the lock is held by the caller.
    void check(int status) const
    {
        if (status != NC_NOERR)
            throw AppError(fileMessage("Unable to read netCDF file", path()) + ": " +
                           libraryWords(status));
    }

private:
    TextFile file_;
    int id_ = -1;
};

// The helpers below are called with NetcdfLock held.

std::optional<std::string> textAttribute(int nc, int var, const char* name)
{
    nc_type type = 0;
    std::size_t length = 0;
    if (nc_inq_att(nc, var, name, &type, &length) != NC_NOERR || type != NC_CHAR ||
        length > (1u << 20))
        return std::nullopt;
    std::string value(length, '\0');
    if (nc_get_att_text(nc, var, name, value.data()) != NC_NOERR)
        return std::nullopt;
    while (!value.empty() && value.back() == '\0')
        value.pop_back();
    return TrimmedText(value);
}

std::vector<double> numberAttribute(int nc, int var, const char* name)
{
    nc_type type = 0;
    std::size_t length = 0;
    if (nc_inq_att(nc, var, name, &type, &length) != NC_NOERR || type == NC_CHAR ||
        type == NC_STRING || length == 0 || length > 1024)
        return {};
    std::vector<double> values(length);
    if (nc_get_att_double(nc, var, name, values.data()) != NC_NOERR)
        return {};
    return values;
}

bool numericType(nc_type type)
{
    switch (type) {
    case NC_BYTE:
    case NC_UBYTE:
    case NC_SHORT:
    case NC_USHORT:
    case NC_INT:
    case NC_UINT:
    case NC_INT64:
    case NC_UINT64:
    case NC_FLOAT:
    case NC_DOUBLE:
        return true;
    default:
        return false;
    }
}

std::string variableName(int nc, int var)
{
    char name[NC_MAX_NAME + 1] = {};
    nc_inq_varname(nc, var, name);
    return name;
}

std::string dimensionName(int nc, int dim)
{
    char name[NC_MAX_NAME + 1] = {};
    nc_inq_dimname(nc, dim, name);
    return name;
}

std::size_t dimensionLength(int nc, int dim)
{
    std::size_t length = 0;
    nc_inq_dimlen(nc, dim, &length);
    return length;
}

std::vector<int> dimensionsOf(int nc, int var)
{
    int count = 0;
    nc_inq_varndims(nc, var, &count);
    std::vector<int> dims(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0)
        nc_inq_vardimid(nc, var, dims.data());
    return dims;
}

/// The coordinate variable of dimension `dim`: the variable of its name over it alone; -1.
int coordinateOf(int nc, int dim)
{
    const std::string name = dimensionName(nc, dim);
    int var = -1;
    if (nc_inq_varid(nc, name.c_str(), &var) != NC_NOERR)
        return -1;
    const std::vector<int> dims = dimensionsOf(nc, var);
    return dims.size() == 1 && dims[0] == dim ? var : -1;
}

/// The length unit of `units` in mm (m: 1000), or 0 when it is none.
double mmPerUnit(const std::string& units)
{
    const std::string u = lowered(units);
    if (u == "m" || u == "meter" || u == "meters" || u == "metre" || u == "metres")
        return 1000;
    if (u == "cm" || u == "centimeter" || u == "centimeters" || u == "centimetre" ||
        u == "centimetres")
        return 10;
    if (u == "mm" || u == "millimeter" || u == "millimeters" || u == "millimetre" ||
        u == "millimetres")
        return 1;
    if (u == "km" || u == "kilometer" || u == "kilometers" || u == "kilometre" || u == "kilometres")
        return 1e6;
    return 0;
}

/// Years before present per unit of a time counted back from the present ("years BP", "ka
/// BP"), or 0.
double yearsBpPerUnit(const std::string& units)
{
    const std::string u = lowered(units);
    for (const char* y : {"years bp", "year bp", "yr bp", "yrs bp", "a bp", "years before present",
                          "calendar years bp", "cal yr bp", "cal bp"})
        if (u == y)
            return 1;
    for (const char* k : {"ka bp", "kyr bp", "ka", "kyr", "thousand years bp"})
        if (u == k)
            return 1000;
    return 0;
}

bool isYears(const std::string& units)
{
    const std::string u = lowered(units);
    return u == "years" || u == "year" || u == "yr" || u == "yrs" || u == "a";
}

bool levelLikeName(const std::string& name)
{
    const std::string n = lowered(name);
    for (const char* part : {"depth", "lev", "layer", "soil", "z", "height", "sdepth"})
        if (n.find(part) != std::string::npos)
            return n != "time";
    return false;
}

struct Coordinate {
    int var = -1;
    std::string name, units, axis, standardName, positive, calendar, bounds;
    bool present = false; ///< it names the present its years are counted from
};

Coordinate describe(int nc, int dim)
{
    Coordinate c;
    c.var = coordinateOf(nc, dim);
    c.name = dimensionName(nc, dim);
    if (c.var < 0)
        return c;
    c.units = textAttribute(nc, c.var, "units").value_or("");
    c.axis = textAttribute(nc, c.var, "axis").value_or("");
    c.standardName = textAttribute(nc, c.var, "standard_name").value_or("");
    c.positive = lowered(textAttribute(nc, c.var, "positive").value_or(""));
    c.calendar = lowered(textAttribute(nc, c.var, "calendar").value_or("standard"));
    c.bounds = textAttribute(nc, c.var, "bounds").value_or("");
    c.present = textAttribute(nc, c.var, "present").has_value();
    return c;
}

bool isTime(const Coordinate& c)
{
    if (c.var < 0)
        return false;
    return c.axis == "T" || c.standardName == "time" ||
           lowered(c.units).find(" since ") != std::string::npos || yearsBpPerUnit(c.units) > 0 ||
           (c.present && isYears(c.units)) || (lowered(c.name) == "time" && isYears(c.units));
}

bool isVertical(const Coordinate& c)
{
    if (c.var < 0 || isTime(c))
        return false;
    const std::string s = lowered(c.standardName);
    return c.axis == "Z" || c.positive == "up" || c.positive == "down" || s == "depth" ||
           s == "height" || s == "altitude" || s.find("depth") != std::string::npos ||
           (mmPerUnit(c.units) > 0 && levelLikeName(c.name));
}

/// Where the time and the vertical dimension of `var` lie among its dimensions (-1: none).
struct Axes {
    int time = -1, depth = -1;
};

Axes axesOf(int nc, int var)
{
    Axes axes;
    const std::vector<int> dims = dimensionsOf(nc, var);
    for (std::size_t k = 0; k < dims.size(); ++k) {
        const Coordinate c = describe(nc, dims[k]);
        if (axes.time < 0 && isTime(c))
            axes.time = static_cast<int>(k);
        else if (axes.depth < 0 && isVertical(c))
            axes.depth = static_cast<int>(k);
    }
    return axes;
}

bool isCoordinateVariable(int nc, int var)
{
    const std::vector<int> dims = dimensionsOf(nc, var);
    return dims.size() == 1 && coordinateOf(nc, dims[0]) == var;
}

/// The bytes a netCDF-3 file takes by its header, at the least: the header itself and the
/// values of every variable (0 for a netCDF-4 file, whose values may be compressed or never
/// written).
double classicDataBytes(int nc)
{
    int format = 0;
    if (nc_inq_format(nc, &format) != NC_NOERR ||
        !(format == NC_FORMAT_CLASSIC || format == NC_FORMAT_64BIT_OFFSET ||
          format == NC_FORMAT_CDF5))
        return 0;
    // The header: counts of 4 bytes (8 in CDF5), names and values padded to 4 bytes.
    const double word = format == NC_FORMAT_CDF5 ? 8 : 4;
    const auto padded = [](double bytes) { return std::ceil(bytes / 4) * 4; };
    const auto name = [&](const std::string& text) {
        return word + padded(static_cast<double>(text.size()));
    };
    const auto attributes = [&](int var) {
        int count = 0;
        nc_inq_varnatts(nc, var, &count);
        double bytes = 4 + word;
        for (int k = 0; k < count; ++k) {
            char attribute[NC_MAX_NAME + 1] = {};
            nc_type type = 0;
            std::size_t length = 0;
            nc_inq_attname(nc, var, k, attribute);
            nc_inq_att(nc, var, attribute, &type, &length);
            bytes +=
                name(attribute) + 4 + word + padded(static_cast<double>(length) * nctypelen(type));
        }
        return bytes;
    };
    int dims = 0, count = 0;
    nc_inq_ndims(nc, &dims);
    nc_inq_nvars(nc, &count);
    double bytes = 4 + word + 4 + word; // magic, records, the tag and count of the dimensions
    for (int dim = 0; dim < dims; ++dim)
        bytes += name(dimensionName(nc, dim)) + word;
    bytes += attributes(NC_GLOBAL) + 4 + word;
    for (int var = 0; var < count; ++var) {
        nc_type type = 0;
        nc_inq_vartype(nc, var, &type);
        const std::vector<int> varDims = dimensionsOf(nc, var);
        bytes += name(variableName(nc, var)) + word + word * static_cast<double>(varDims.size()) +
                 attributes(var) + 4 + word + (format == NC_FORMAT_CLASSIC ? 4 : 8);
        double values = 1;
        for (const int dim : varDims)
            values *= static_cast<double>(dimensionLength(nc, dim));
        bytes += values * nctypelen(type);
    }
    return bytes;
}

std::vector<NetcdfCandidate> candidatesOf(int nc)
{
    std::vector<NetcdfCandidate> found;
    int count = 0;
    nc_inq_nvars(nc, &count);
    for (int var = 0; var < count; ++var) {
        nc_type type = 0;
        nc_inq_vartype(nc, var, &type);
        if (!numericType(type) || isCoordinateVariable(nc, var))
            continue;
        const Axes axes = axesOf(nc, var);
        if (axes.time < 0 || axes.depth < 0)
            continue;
        NetcdfCandidate c;
        c.name = variableName(nc, var);
        c.longName = textAttribute(nc, var, "long_name").value_or("");
        c.units = textAttribute(nc, var, "units").value_or("");
        for (const int dim : dimensionsOf(nc, var)) {
            if (!c.shape.empty())
                c.shape += ", ";
            c.shape += dimensionName(nc, dim) + "=" + std::to_string(dimensionLength(nc, dim));
        }
        found.push_back(std::move(c));
    }
    return found;
}

// ---- Calendars ----

/// Days from 1970-01-01 of a date in the proleptic Gregorian calendar (year 0 = 1 BC).
std::int64_t gregorianDays(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

/// The same in the Julian calendar, on the same count of days.
std::int64_t julianDays(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 3) / 4;
    const std::int64_t yoe = y - era * 4;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + doy;
    // Julian 0000-03-01 is Gregorian 0000-02-28: 2 days earlier in the count.
    return era * 1461 + doe - 719468 - 2;
}

enum class Calendar { Standard, Proleptic, Julian, NoLeap, AllLeap, Day360 };

std::optional<Calendar> calendarOf(const std::string& name)
{
    if (name == "standard" || name == "gregorian" || name.empty())
        return Calendar::Standard;
    if (name == "proleptic_gregorian")
        return Calendar::Proleptic;
    if (name == "julian")
        return Calendar::Julian;
    if (name == "noleap" || name == "365_day")
        return Calendar::NoLeap;
    if (name == "all_leap" || name == "366_day")
        return Calendar::AllLeap;
    if (name == "360_day")
        return Calendar::Day360;
    return std::nullopt;
}

/// The count of days of a calendar at the start of day `d` of month `m` of year `y`.
double daysAt(Calendar cal, std::int64_t y, int m, int d)
{
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    switch (cal) {
    case Calendar::NoLeap:
        return static_cast<double>(y) * 365 + before[m - 1] + (d - 1);
    case Calendar::AllLeap:
        return static_cast<double>(y) * 366 + before[m - 1] + (m > 2 ? 1 : 0) + (d - 1);
    case Calendar::Day360:
        return static_cast<double>(y) * 360 + (m - 1) * 30 + (d - 1);
    case Calendar::Proleptic:
        return static_cast<double>(gregorianDays(y, m, d));
    case Calendar::Julian:
        return static_cast<double>(julianDays(y, m, d));
    case Calendar::Standard:
        // Julian before 1582-10-15, Gregorian from it.
        if (y < 1582 || (y == 1582 && (m < 10 || (m == 10 && d < 15))))
            return static_cast<double>(julianDays(y, m, d));
        return static_cast<double>(gregorianDays(y, m, d));
    }
    return 0;
}

/// The decimal year of the day count `days` in the calendar.
double decimalYear(Calendar cal, double days)
{
    double yearLength = 0;
    switch (cal) {
    case Calendar::NoLeap:
        yearLength = 365;
        break;
    case Calendar::AllLeap:
        yearLength = 366;
        break;
    case Calendar::Day360:
        yearLength = 360;
        break;
    default:
        break;
    }
    if (yearLength > 0) {
        const double year = std::floor(days / yearLength);
        return year + (days - year * yearLength) / yearLength;
    }
    // Gregorian and Julian: find the year whose start is at or before the day.
    auto y = static_cast<std::int64_t>(std::floor(days / 365.2425 + 1970));
    while (daysAt(cal, y, 1, 1) > days)
        --y;
    while (daysAt(cal, y + 1, 1, 1) <= days)
        ++y;
    const double start = daysAt(cal, y, 1, 1), end = daysAt(cal, y + 1, 1, 1);
    return static_cast<double>(y) + (days - start) / (end - start);
}

bool leapYear(Calendar cal, std::int64_t y)
{
    switch (cal) {
    case Calendar::NoLeap:
    case Calendar::Day360:
        return false;
    case Calendar::AllLeap:
        return true;
    case Calendar::Julian:
        return y % 4 == 0;
    case Calendar::Proleptic:
        return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    case Calendar::Standard:
        return y < 1582 ? y % 4 == 0 : ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0);
    }
    return false;
}

int daysInMonth(Calendar cal, std::int64_t y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (cal == Calendar::Day360)
        return 30;
    return m == 2 && leapYear(cal, y) ? 29 : days[m - 1];
}

/// Reads "YYYY-MM-DD[( |T)hh[:mm[:ss[.s]]]][ ...]" (the month, day and time may be left out).
/// Returns the day count of the date in the calendar, or none.
std::optional<double> referenceDays(Calendar cal, const std::string& text)
{
    std::size_t at = 0;
    const auto number = [&](long long& out, std::size_t most) {
        const std::size_t start = at;
        while (at < text.size() && at - start < most &&
               std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        if (at == start)
            return false;
        out = std::stoll(text.substr(start, at - start));
        return true;
    };
    bool negative = false;
    if (at < text.size() && text[at] == '-') {
        negative = true;
        ++at;
    }
    long long y = 0, m = 1, d = 1, hh = 0, mm = 0;
    double ss = 0;
    if (!number(y, 9))
        return std::nullopt;
    if (negative)
        y = -y;
    if (at < text.size() && text[at] == '-') {
        ++at;
        if (!number(m, 2))
            return std::nullopt;
        if (at < text.size() && text[at] == '-') {
            ++at;
            if (!number(d, 2))
                return std::nullopt;
        }
    }
    if (m < 1 || m > 12 || d < 1 || d > daysInMonth(cal, y, static_cast<int>(m)))
        return std::nullopt;
    if (at < text.size() && (text[at] == ' ' || text[at] == 'T')) {
        std::size_t save = at;
        ++at;
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (number(hh, 2)) {
            if (at < text.size() && text[at] == ':') {
                ++at;
                if (!number(mm, 2))
                    return std::nullopt;
                if (at < text.size() && text[at] == ':') {
                    ++at;
                    const std::size_t start = at;
                    while (at < text.size() &&
                           (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.'))
                        ++at;
                    if (at == start)
                        return std::nullopt;
                    ss = TypedNumber(text.substr(start, at - start)).value_or(-1);
                    if (!(ss >= 0 && ss < 61))
                        return std::nullopt;
                }
            }
        } else {
            at = save;
        }
    }
    // A time zone or "Z" after it is taken as UTC: a model's dates are its own.
    if (hh > 24 || mm > 59)
        return std::nullopt;
    return daysAt(cal, y, static_cast<int>(m), static_cast<int>(d)) +
           (static_cast<double>(hh) * 3600 + static_cast<double>(mm) * 60 + ss) / 86400;
}

} // namespace

CfYears CalendarYears(const std::vector<double>& values, const std::string& units,
                      const std::string& calendarName)
{
    CfYears out;
    const std::string u = TrimmedText(units);
    const std::string low = lowered(u);
    const std::size_t since = low.find(" since ");
    if (since == std::string::npos) {
        out.error = "its units \"" + u + "\" are not \"<unit> since <date>\"";
        return out;
    }
    const std::string unit = TrimmedText(low.substr(0, since));
    const std::string date = TrimmedText(u.substr(since + 7));
    const std::optional<Calendar> cal = calendarOf(lowered(calendarName));
    if (!cal) {
        out.error = "its calendar \"" + calendarName +
                    "\" is not one Vosterim knows (standard, "
                    "gregorian, proleptic_gregorian, julian, noleap, 365_day, all_leap, 366_day, "
                    "360_day)";
        return out;
    }
    const std::optional<double> start = referenceDays(*cal, date);
    if (start && std::fabs(*start) > 1e11) {
        out.error = "its reference date \"" + date + "\" lies too far from our era";
        return out;
    }
    if (!start) {
        out.error = "its reference date \"" + date + "\" cannot be read";
        return out;
    }
    double daysPer = 0, yearsPer = 0;
    if (unit == "days" || unit == "day" || unit == "d")
        daysPer = 1;
    else if (unit == "hours" || unit == "hour" || unit == "hr" || unit == "h")
        daysPer = 1.0 / 24;
    else if (unit == "minutes" || unit == "minute" || unit == "min")
        daysPer = 1.0 / 1440;
    else if (unit == "seconds" || unit == "second" || unit == "sec" || unit == "s")
        daysPer = 1.0 / 86400;
    else if (unit == "years" || unit == "year" || unit == "yr" || unit == "common_years")
        yearsPer = 1;
    else if (unit == "months" || unit == "month")
        yearsPer = 1.0 / 12;
    else {
        out.error =
            "its unit \"" + unit + "\" is not days, hours, minutes, seconds, months or years";
        return out;
    }
    out.years.reserve(values.size());
    const double startYear = decimalYear(*cal, *start);
    for (const double v : values) {
        // Past a billion years either way lies no model's time but a fill value or damage
        // (and past what a count of days can be turned into a year).
        if (!std::isfinite(v) || std::fabs(v * (daysPer > 0 ? daysPer / 365 : yearsPer)) > 1e9) {
            out.error = "it holds the value " + GeneralText(v, 10) +
                        ", more than a billion years from its date (a fill value of a time not "
                        "yet written?)";
            out.years.clear();
            return out;
        }
        // Years and months count calendar years from the reference date.
        out.years.push_back(daysPer > 0 ? decimalYear(*cal, *start + v * daysPer)
                                        : startYear + v * yearsPer);
    }
    return out;
}

bool IsNetcdfFile(const std::string& path)
{
    try {
        TextFile file(path);
        char head[8] = {};
        const long n = file.readAt(head, sizeof head, 0);
        if (n >= 4 && std::memcmp(head, "CDF", 3) == 0 &&
            (head[3] == 1 || head[3] == 2 || head[3] == 5))
            return true;
        return n == 8 && std::memcmp(head, "\x89HDF\r\n\x1a\n", 8) == 0;
    } catch (const AppError&) {
        return false;
    }
}

std::optional<NetcdfName> NetcdfNameOf(const std::string& name)
{
    if (IsNetcdfFile(name))
        return NetcdfName{name, {}};
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == name.size())
        return std::nullopt;
    const std::string path = name.substr(0, colon);
    if (!IsNetcdfFile(path))
        return std::nullopt;
    return NetcdfName{path, name.substr(colon + 1)};
}

std::vector<NetcdfCandidate> NetcdfCandidates(const std::string& path)
{
    Dataset nc(path);
    std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
    return candidatesOf(nc.id());
}

std::string CandidateList(const std::vector<NetcdfCandidate>& candidates)
{
    std::string text;
    for (const NetcdfCandidate& c : candidates) {
        std::string about = c.longName;
        if (!c.units.empty())
            about += (about.empty() ? "" : ", ") + c.units;
        // Each line shown as it is, the line breaks between them kept.
        text += VisibleText("  " + c.name + " (" + (about.empty() ? "" : about + "; ") + c.shape +
                            ")") +
                "\n";
    }
    return text;
}

namespace {

/// Where the values of a run lie in its file and how they are read: what its rows need.
struct Layout {
    std::string path, variable;
    FileStamp stamp;
    int var = -1;
    std::size_t dims = 0;
    std::size_t timeAt = 0, depthAt = 0; ///< places of the time and depth among the dimensions
    std::vector<std::size_t> fixed;      ///< the index along every dimension (time, depth: 0)
    long long rows = 0, cols = 0;
    bool rowsReversed = false,
         colsReversed = false; ///< the file's order is youngest / deepest first
    bool isFloat = false;      ///< float32 values: decimals of a float
    double scale = 1, offset = 0;
    bool packed = false;
    long long chunkRows = 0;     ///< rows of a chunk of a netCDF-4 file (0: not chunked)
    std::vector<double> missing; ///< raw values that are missing
    double validLow = -HUGE_VAL, validHigh = HUGE_VAL; ///< raw values outside are missing

    /// The file's index along time of data row `row` and along depth of layer `col`.
    std::size_t timeIndex(long long row) const
    {
        return static_cast<std::size_t>(rowsReversed ? rows - row : row - 1);
    }
    std::size_t depthIndex(long long col) const
    {
        return static_cast<std::size_t>(colsReversed ? cols - col : col - 1);
    }
    /// The value of a raw number read, kMissing when it is missing.
    double value(double raw) const
    {
        if (std::isnan(raw) || raw < validLow || raw > validHigh)
            return kMissing;
        for (const double m : missing)
            if (raw == m)
                return kMissing;
        const double v = packed ? raw * scale + offset : raw;
        return std::isfinite(v) ? v : kMissing;
    }
};

double asDecimal(float v)
{
    if (!std::isfinite(v))
        return v;
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v);
    if (error != std::errc())
        return v;
    double out = v;
    std::from_chars(text, end, out);
    return out;
}

/// The fewest decimals `v` is written with exactly (a float's as a float), or -1 when more
/// than a file would write.
int decimalsOf(double v, bool isFloat)
{
    double p = 1;
    const int most = isFloat ? 7 : 12;
    for (int d = 0; d <= most; ++d, p *= 10) {
        const double k = std::round(v * p);
        if (std::fabs(k) >= 9007199254740992.0)
            return -1;
        if (isFloat ? static_cast<float>(k / p) == static_cast<float>(v) : k / p == v)
            return d;
    }
    return -1;
}

/// Reads `count` rows from `row` at the file's depth indices [from, from + span) into `out`
/// (row-major: row, then layer in the file's order). The lock is held by the caller.
void readBlock(const Dataset& nc, const Layout& l, long long row, long long count, std::size_t from,
               std::size_t span, std::vector<double>& out)
{
    std::vector<std::size_t> start = l.fixed, counts(l.dims, 1);
    const std::size_t first = l.rowsReversed ? l.timeIndex(row + count - 1) : l.timeIndex(row);
    start[l.timeAt] = first;
    counts[l.timeAt] = static_cast<std::size_t>(count);
    start[l.depthAt] = from;
    counts[l.depthAt] = span;
    std::vector<double> raw(static_cast<std::size_t>(count) * span);
    nc.check(nc_get_vara_double(nc.id(), l.var, start.data(), counts.data(), raw.data()));
    out.resize(raw.size());
    // The file's order of the two axes, and of the rows within it.
    const bool timeFirst = l.timeAt < l.depthAt;
    for (long long r = 0; r < count; ++r) {
        const std::size_t fileRow =
            l.rowsReversed ? static_cast<std::size_t>(count - 1 - r) : static_cast<std::size_t>(r);
        for (std::size_t c = 0; c < span; ++c) {
            const double v = timeFirst ? raw[fileRow * span + c]
                                       : raw[c * static_cast<std::size_t>(count) + fileRow];
            out[static_cast<std::size_t>(r) * span + c] = l.value(v);
        }
    }
}

/// The rows of a netCDF run, read a block of rows at a time through libnetcdf.
class NetcdfRows : public RowSource {
public:
    explicit NetcdfRows(std::shared_ptr<const Layout> layout)
        : layout_(std::move(layout))
        , nc_(layout_->path)
    {
        std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
        // A cache of decompressed chunks that holds those of a view, not of the whole file.
        nc_set_var_chunk_cache(nc_.id(), layout_->var, std::size_t{32} << 20, 1009, 0.75f);
        opened_ = nc_.stamp();
    }

    const std::vector<double>& values(long long row, const std::vector<long long>& columns,
                                      double missing) override
    {
        const Layout& l = *layout_;
        row = std::clamp<long long>(row, 1, std::max<long long>(l.rows, 1));
        out_.assign(columns.size(), missing);
        if (l.rows <= 0 || l.cols <= 0 || columns.empty())
            return out_;
        // The span of file indices the columns take.
        std::size_t from = SIZE_MAX, to = 0;
        for (const long long c : columns)
            if (c >= 1 && c <= l.cols) {
                from = std::min(from, l.depthIndex(c));
                to = std::max(to, l.depthIndex(c));
            }
        if (from == SIZE_MAX)
            return out_;
        const std::size_t span = to - from + 1;
        if (!(row >= blockRow_ && row < blockRow_ + blockRows_ && from == blockFrom_ &&
              span == blockSpan_)) {
            // A file rewritten since it was opened ends the rows at the row read last: no value
            // of the new content is taken (as a text file's rows end).
            if (changedAt_ >= 0 || !(nc_.stamp() == opened_)) {
                if (changedAt_ < 0)
                    changedAt_ = std::max(lastRow_, 0LL);
                return out_;
            }
            // Reading on from the last row: a block of rows at once (2 MB of values at most);
            // any other row with the rows of its chunk (a view that shows one row in a few
            // takes several from one read), or alone.
            const auto most =
                static_cast<long long>(std::max<std::size_t>(1, (std::size_t{1} << 18) / span));
            long long first = row, count = 1;
            if (row == lastRow_ + 1) {
                count = std::min({most, l.rows - row + 1, 4096LL});
            } else if (l.chunkRows > 1 && l.chunkRows <= most) {
                const auto start =
                    static_cast<long long>(l.timeIndex(row)) / l.chunkRows * l.chunkRows;
                first = l.rowsReversed ? l.rows - std::min(start + l.chunkRows - 1, l.rows - 1)
                                       : start + 1;
                count = std::min(l.chunkRows, l.rows - first + 1);
            }
            std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
            try {
                readBlock(nc_, l, first, count, from, span, block_);
            } catch (const AppError&) {
                if (nc_.stamp() == opened_)
                    throw;
                changedAt_ = std::max(lastRow_, 0LL); // changed while read
                return out_;
            }
            blockRow_ = first;
            blockRows_ = count;
            blockFrom_ = from;
            blockSpan_ = span;
        }
        lastRow_ = row;
        const double* at = block_.data() + static_cast<std::size_t>(row - blockRow_) * span;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const long long c = columns[k];
            if (c < 1 || c > l.cols)
                continue;
            const double v = at[l.depthIndex(c) - from];
            if (v == kMissing)
                continue;
            out_[k] = v;
            if (notingDecimals_ && !decimals_.exponent) {
                const int d = decimalsOf(v, l.isFloat);
                if (d < 0)
                    decimals_.exponent = true;
                else
                    decimals_.most = std::max(decimals_.most, d);
            }
        }
        return out_;
    }
    void noteDecimals(bool on) override { notingDecimals_ = on; }
    const Decimals& decimals() const override { return decimals_; }
    long long cols() const override { return layout_->cols; }
    long long rows() const override { return layout_->rows; }
    bool changedOnDisk() const override { return changedAt_ >= 0 || !(nc_.stamp() == opened_); }
    bool settledAt(long long row) const override
    {
        return row >= layout_->rows || (changedAt_ >= 0 && changedAt_ < row);
    }
    long long changedAt() const override { return changedAt_; }

private:
    std::shared_ptr<const Layout> layout_;
    Dataset nc_;
    long long changedAt_ = -1; ///< the row read last before the file was seen changed
    FileStamp opened_;
    std::vector<double> block_, out_;
    long long blockRow_ = 0, blockRows_ = 0, lastRow_ = -1;
    std::size_t blockFrom_ = 0, blockSpan_ = 0;
    bool notingDecimals_ = false;
    Decimals decimals_;
};

/// The rows of a file that changed since it was scanned: every value missing.
class ChangedRows : public RowSource {
public:
    ChangedRows(long long rows, long long cols)
        : rows_(rows)
        , cols_(cols)
    {
    }
    const std::vector<double>& values(long long, const std::vector<long long>& columns,
                                      double missing) override
    {
        out_.assign(columns.size(), missing);
        return out_;
    }
    void noteDecimals(bool) override {}
    const Decimals& decimals() const override { return decimals_; }
    long long cols() const override { return cols_; }
    long long rows() const override { return rows_; }
    bool changedOnDisk() const override { return true; }
    bool settledAt(long long) const override { return true; }
    long long changedAt() const override { return 0; }

private:
    long long rows_, cols_;
    std::vector<double> out_;
    Decimals decimals_;
};

class NetcdfFormat : public RunFormat {
public:
    explicit NetcdfFormat(std::shared_ptr<const Layout> layout)
        : layout_(std::move(layout))
    {
    }
    std::unique_ptr<RowSource> openRows(const ScannedRun& run, bool& changed) const override
    {
        // A file changed since the scan may no longer be netCDF at all: it is said changed,
        // its rows all missing, not opened.
        changed = !(TextFile(run.path).stamp() == run.stamp);
        if (changed)
            return std::make_unique<ChangedRows>(layout_->rows, layout_->cols);
        return std::make_unique<NetcdfRows>(layout_);
    }

private:
    std::shared_ptr<const Layout> layout_;
};

/// The values of a coordinate; a float's as the shortest decimal that reads back as it (a
/// depth of 0.1 m stored as a float is 0.1 m, not 0.100000001490116 m).
std::vector<double> readCoordinateOf(const Dataset& nc, int var, std::size_t length)
{
    std::vector<double> values(length);
    if (length > 0 && nc_get_var_double(nc.id(), var, values.data()) != NC_NOERR)
        return {};
    nc_type type = 0;
    nc_inq_vartype(nc.id(), var, &type);
    if (type == NC_FLOAT)
        for (double& v : values)
            v = asDecimal(static_cast<float>(v));
    return values;
}

std::vector<double> readCoordinate(const Dataset& nc, int var, std::size_t length)
{
    std::vector<double> values = readCoordinateOf(nc, var, length);
    if (values.size() != length)
        nc.check(NC_EINVAL);
    return values;
}

/// The text of a coordinate's value at `index`, with its units.
std::string coordinateLabel(const Dataset& nc, int dim, std::size_t index)
{
    const int var = coordinateOf(nc.id(), dim);
    if (var < 0)
        return {};
    nc_type type = 0;
    nc_inq_vartype(nc.id(), var, &type);
    if (!numericType(type))
        return {};
    double v = 0;
    if (nc_get_var1_double(nc.id(), var, &index, &v) != NC_NOERR)
        return {};
    if (type == NC_FLOAT)
        v = asDecimal(static_cast<float>(v));
    const std::string units = textAttribute(nc.id(), var, "units").value_or("");
    return GeneralText(v, 10) + (units.empty() ? "" : " " + units);
}

std::string dimensionWords(const std::vector<NetcdfCandidate>& candidates)
{
    return CandidateList(candidates);
}

} // namespace

std::vector<NetcdfOtherDimension> NetcdfOtherDimensions(const std::string& path,
                                                        const std::string& variable)
{
    Dataset nc(path);
    std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
    int var = -1;
    nc.check(nc_inq_varid(nc.id(), variable.c_str(), &var));
    const Axes axes = axesOf(nc.id(), var);
    const std::vector<int> dims = dimensionsOf(nc.id(), var);
    std::vector<NetcdfOtherDimension> others;
    for (std::size_t k = 0; k < dims.size(); ++k) {
        if (static_cast<int>(k) == axes.time || static_cast<int>(k) == axes.depth)
            continue;
        const std::size_t length = dimensionLength(nc.id(), dims[k]);
        if (length <= 1)
            continue;
        NetcdfOtherDimension d;
        d.name = dimensionName(nc.id(), dims[k]);
        d.length = static_cast<long long>(length);
        for (std::size_t i = 0; i < length && i < 10000; ++i)
            d.labels.push_back(coordinateLabel(nc, dims[k], i));
        others.push_back(std::move(d));
    }
    return others;
}

namespace {
ScannedRun scanNetcdfRun(const std::string& name, const RunChoice& choice);

/// The range of its values a variable of a file our writer wrote states in `actual_range`.
/// Only there is it known to be the range of the values as they are: a file no other tool
/// changed since (which would have added to its history), a variable over time and depth
/// alone, not packed, two numbers in order; -999, which reads as missing, is no bound. Any
/// other file's values are read for their range.
std::optional<std::pair<double, double>> statedRange(int id, int var, std::size_t dims)
{
    std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
    nc_type type = 0;
    std::size_t length = 0;
    static const std::string ours = "written by Vosterim from ";
    std::string history;
    if (nc_inq_att(id, NC_GLOBAL, "history", &type, &length) == NC_NOERR && type == NC_CHAR &&
        length >= ours.size() && length < 65536) {
        history.resize(length);
        if (nc_get_att_text(id, NC_GLOBAL, "history", history.data()) != NC_NOERR)
            history.clear();
    }
    if (dims != 2 || history.compare(0, ours.size(), ours) != 0 ||
        history.find('\n') != std::string::npos)
        return std::nullopt;
    if (nc_inq_att(id, var, "actual_range", &type, &length) != NC_NOERR || length != 2 ||
        type == NC_CHAR || type == NC_STRING ||
        nc_inq_att(id, var, "scale_factor", &type, &length) == NC_NOERR ||
        nc_inq_att(id, var, "add_offset", &type, &length) == NC_NOERR)
        return std::nullopt;
    double range[2] = {};
    if (nc_get_att_double(id, var, "actual_range", range) != NC_NOERR)
        return std::nullopt;
    if (!(std::isfinite(range[0]) && std::isfinite(range[1]) && range[0] <= range[1]) ||
        range[0] == kMissing || range[1] == kMissing)
        return std::nullopt;
    return std::pair{range[0], range[1]};
}
} // namespace

ScannedRun ScanNetcdfRun(const std::string& name, const RunChoice& choice)
{
    try {
        return scanNetcdfRun(name, choice);
    } catch (const std::bad_alloc&) {
        throw AppError(fileMessage("Not enough memory to read", name));
    }
}

namespace {

ScannedRun scanNetcdfRun(const std::string& name, const RunChoice& choice)
{
    const std::optional<NetcdfName> named = NetcdfNameOf(name);
    if (!named)
        throw AppError(fileMessage("Not a netCDF file", name));
    const std::string& path = named->path;
    Dataset nc(path);
    const auto refuse = [&](const std::string& why) {
        return AppError(fileMessage("Unable to show netCDF file", path) + ": " + why);
    };

    auto layout = std::make_shared<Layout>();
    layout->path = path;
    layout->stamp = nc.stamp();
    ScannedRun run;
    run.path = path;
    run.stamp = layout->stamp;
    std::vector<double> times, centres, bounds;
    Coordinate timeCoord, depthCoord;
    {
        std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
        const int id = nc.id();
        // The variable.
        // A netCDF-3 file cut short reads as zeros past its end: its header's values must fit.
        if (const double announced = classicDataBytes(id);
            announced > static_cast<double>(layout->stamp.size))
            throw refuse("it is cut short: its header and the values it announces take " +
                         GeneralText(announced, 15) + " bytes, and the file holds " +
                         std::to_string(layout->stamp.size));
        const std::vector<NetcdfCandidate> candidates = candidatesOf(id);
        std::string variable = named->variable;
        if (variable.empty()) {
            if (candidates.empty()) {
                // A coordinate named time that is not read as one: its units say why.
                std::string hint;
                int time = -1;
                if (nc_inq_varid(id, "time", &time) == NC_NOERR)
                    hint = "; its \"time\" has " +
                           (textAttribute(id, time, "units")
                                ? "the units \"" + VisibleText(*textAttribute(id, time, "units")) +
                                      "\""
                                : std::string("no units"));
                throw refuse("no variable has a time and a vertical dimension (time by axis "
                             "\"T\", standard_name \"time\" or units \"<unit> since <date>\"; "
                             "depth by axis \"Z\", positive, a standard_name of depth or height, "
                             "or units of length)" +
                             hint);
            }
            if (candidates.size() > 1)
                throw refuse("it holds several variables over time and depth; name one as " +
                             BareFileName(path) + ":VARIABLE:\n" + dimensionWords(candidates));
            variable = candidates.front().name;
        }
        int var = -1;
        if (nc_inq_varid(id, variable.c_str(), &var) != NC_NOERR)
            throw refuse("it has no variable \"" + VisibleText(variable) + "\"" +
                         (candidates.empty()
                              ? std::string()
                              : "; these can be shown:\n" + dimensionWords(candidates)));
        nc_type type = 0;
        nc.check(nc_inq_vartype(id, var, &type));
        if (!numericType(type))
            throw refuse("its variable \"" + variable + "\" does not hold numbers");
        const Axes axes = axesOf(id, var);
        if (axes.time < 0)
            throw refuse("its variable \"" + variable +
                         "\" has no time axis (a dimension whose coordinate has axis \"T\", "
                         "standard_name \"time\" or units \"<unit> since <date>\")");
        if (axes.depth < 0)
            throw refuse("its variable \"" + variable +
                         "\" has no vertical axis (a dimension whose coordinate has axis \"Z\", "
                         "positive, a standard_name of depth or height, or units of length)");
        layout->variable = variable;
        layout->var = var;
        const std::vector<int> dims = dimensionsOf(id, var);
        layout->dims = dims.size();
        layout->timeAt = static_cast<std::size_t>(axes.time);
        layout->depthAt = static_cast<std::size_t>(axes.depth);
        layout->fixed.assign(dims.size(), 0);
        // The other dimensions, at the index chosen (0 when none is).
        std::vector<std::pair<std::string, long long>> unused = choice.select;
        for (std::size_t k = 0; k < dims.size(); ++k) {
            if (k == layout->timeAt || k == layout->depthAt)
                continue;
            const std::string dimName = dimensionName(id, dims[k]);
            const std::size_t length = dimensionLength(id, dims[k]);
            long long index = 0;
            bool chosen = false;
            for (auto it = unused.begin(); it != unused.end(); ++it)
                if (it->first == dimName) {
                    index = it->second;
                    chosen = true;
                    unused.erase(it);
                    break;
                }
            if (length == 0)
                throw refuse("its dimension \"" + dimName + "\" is empty");
            if (index < 0 || static_cast<std::size_t>(index) >= length)
                throw refuse("the index " + std::to_string(index) + " chosen for \"" + dimName +
                             "\" is not within 0.." + std::to_string(length - 1));
            layout->fixed[k] = static_cast<std::size_t>(index);
            if (length > 1 || chosen) {
                const std::string label = coordinateLabel(nc, dims[k], layout->fixed[k]);
                if (!run.chosen.empty())
                    run.chosen += ", ";
                run.chosen += dimName + "=" + std::to_string(index) +
                              (label.empty() ? "" : " (" + label + ")");
            }
        }
        if (!unused.empty())
            throw refuse("its variable \"" + variable + "\" has no dimension \"" +
                         VisibleText(unused.front().first) + "\" to choose an index of");

        // Rows stored together (netCDF-4 chunks along time): a row not read on from the last
        // is read with the rest of its chunk, which the library inflates whole all the same.
        {
            int storage = 0;
            std::vector<std::size_t> chunk(dims.size());
            if (!dims.empty() && nc_inq_var_chunking(id, var, &storage, chunk.data()) == NC_NOERR &&
                storage == NC_CHUNKED)
                layout->chunkRows = static_cast<long long>(chunk[layout->timeAt]);
        }

        // Values: their packing and what makes one missing.
        layout->isFloat = type == NC_FLOAT;
        if (const auto s = numberAttribute(id, var, "scale_factor"); !s.empty()) {
            layout->scale = s[0];
            layout->packed = true;
        }
        if (const auto o = numberAttribute(id, var, "add_offset"); !o.empty()) {
            layout->offset = o[0];
            layout->packed = true;
        }
        if (layout->packed)
            layout->isFloat = false;
        std::vector<double> fill = numberAttribute(id, var, "_FillValue");
        if (fill.empty() && type != NC_BYTE && type != NC_UBYTE) {
            // Without one, the library's default fill of the type marks values never written.
            double d = 0;
            int noFill = 0;
            if (nc_inq_var_fill(id, var, &noFill, nullptr) == NC_NOERR && !noFill) {
                switch (type) {
                case NC_SHORT:
                    d = NC_FILL_SHORT;
                    break;
                case NC_USHORT:
                    d = NC_FILL_USHORT;
                    break;
                case NC_INT:
                    d = NC_FILL_INT;
                    break;
                case NC_UINT:
                    d = NC_FILL_UINT;
                    break;
                case NC_INT64:
                    d = static_cast<double>(NC_FILL_INT64);
                    break;
                case NC_UINT64:
                    d = static_cast<double>(NC_FILL_UINT64);
                    break;
                case NC_FLOAT:
                    d = static_cast<double>(NC_FILL_FLOAT);
                    break;
                default:
                    d = NC_FILL_DOUBLE;
                    break;
                }
                fill.push_back(d);
            }
        }
        layout->missing = fill;
        for (const double m : numberAttribute(id, var, "missing_value"))
            layout->missing.push_back(m);
        if (const auto r = numberAttribute(id, var, "valid_range"); r.size() == 2) {
            layout->validLow = r[0];
            layout->validHigh = r[1];
        }
        if (const auto lo = numberAttribute(id, var, "valid_min"); !lo.empty())
            layout->validLow = lo[0];
        if (const auto hi = numberAttribute(id, var, "valid_max"); !hi.empty())
            layout->validHigh = hi[0];
        run.scanned.units = VisibleText(textAttribute(id, var, "units").value_or(""));

        // The coordinates.
        timeCoord = describe(id, dims[layout->timeAt]);
        depthCoord = describe(id, dims[layout->depthAt]);
        nc_type timeType = 0;
        nc.check(nc_inq_vartype(id, timeCoord.var, &timeType));
        if (!numericType(timeType))
            throw refuse("its time \"" + timeCoord.name + "\" does not hold numbers");
        nc_type depthType = 0;
        nc.check(nc_inq_vartype(id, depthCoord.var, &depthType));
        if (!numericType(depthType))
            throw refuse("its vertical coordinate \"" + depthCoord.name +
                         "\" does not hold numbers");
        // Lengths a damaged header may claim are refused before anything is taken for them.
        const std::size_t steps = dimensionLength(id, dims[layout->timeAt]);
        const std::size_t layers = dimensionLength(id, dims[layout->depthAt]);
        if (steps > kMostTimes)
            throw refuse("its time has " + std::to_string(steps) + " steps, more than the " +
                         std::to_string(kMostTimes) + " Vosterim reads");
        if (layers > kMostLayers)
            throw refuse("its vertical coordinate has " + std::to_string(layers) +
                         " layers, more than the " + std::to_string(kMostLayers) +
                         " Vosterim reads");
        times = readCoordinate(nc, timeCoord.var, steps);
        centres = readCoordinate(nc, depthCoord.var, layers);
        if (!depthCoord.bounds.empty()) {
            int b = -1;
            if (nc_inq_varid(id, depthCoord.bounds.c_str(), &b) == NC_NOERR) {
                const std::vector<int> bd = dimensionsOf(id, b);
                if (bd.size() == 2 && bd[0] == dims[layout->depthAt] &&
                    dimensionLength(id, bd[1]) == 2) {
                    bounds = readCoordinateOf(nc, b, 2 * centres.size());
                }
            }
        }
    }
    layout->rows = static_cast<long long>(times.size());
    layout->cols = static_cast<long long>(centres.size());
    run.variable = named->variable.empty() ? std::string() : layout->variable;
    if (run.variable.empty())
        run.variable = layout->variable;

    // Years BP of the rows.
    std::vector<double> bp(times.size());
    const std::string timeUnits = lowered(timeCoord.units);
    for (const double t : times)
        if (!std::isfinite(t))
            throw refuse("its time \"" + timeCoord.name + "\" holds a value that is not a number");
    if (timeUnits.find(" since ") != std::string::npos) {
        const CfYears years = CalendarYears(times, timeCoord.units, timeCoord.calendar);
        if (!years.error.empty())
            throw refuse("its time \"" + timeCoord.name + "\" cannot be read: " + years.error);
        for (std::size_t k = 0; k < times.size(); ++k)
            bp[k] = kPresentYearAd - years.years[k];
        run.datedYears = true;
    } else if (const double per = yearsBpPerUnit(timeCoord.units); per > 0) {
        for (std::size_t k = 0; k < times.size(); ++k)
            bp[k] = times[k] * per;
    } else if (isYears(timeCoord.units)) {
        // Years counted to the present, negative before it.
        for (std::size_t k = 0; k < times.size(); ++k)
            bp[k] = -times[k];
    } else {
        throw refuse("its time \"" + timeCoord.name + "\" in \"" + VisibleText(timeCoord.units) +
                     "\" has no date to count from (\"<unit> since <date>\") and is not in years");
    }
    for (const double year : bp)
        if (!(std::fabs(year) < 1e12))
            throw refuse("its time \"" + timeCoord.name + "\" holds the value " +
                         GeneralText(year, 10) +
                         " years, past any model's time (a fill value of a time not yet "
                         "written?)");
    // Oldest first.
    bool older = true, younger = true;
    for (std::size_t k = 1; k < bp.size(); ++k) {
        older = older && bp[k] > bp[k - 1];
        younger = younger && bp[k] < bp[k - 1];
    }
    if (bp.size() > 1 && !older && !younger)
        throw refuse("its time \"" + timeCoord.name +
                     "\" does not run one way (each time after "
                     "the one before it, or each before)");
    layout->rowsReversed = bp.size() > 1 && older;
    if (layout->rowsReversed)
        std::reverse(bp.begin(), bp.end());
    if (!bp.empty()) {
        const double step = bp.size() > 1 ? bp[bp.size() - 2] - bp.back() : 1;
        bp.push_back(bp.back() - step);
    }
    run.rowYears = std::move(bp);

    // Depths of the layers, mm below the surface.
    double perUnit = mmPerUnit(depthCoord.units);
    if (perUnit == 0) {
        if (!depthCoord.units.empty())
            throw refuse("its vertical coordinate \"" + depthCoord.name + "\" is in \"" +
                         VisibleText(depthCoord.units) + "\", not in m, cm, mm or km");
        perUnit = 1000; // no units: metres, as CF's depth is
    }
    const std::string sn = lowered(depthCoord.standardName);
    const double sign = depthCoord.positive == "up" || sn == "height" || sn == "altitude" ? -1 : 1;
    for (double& c : centres) {
        if (!std::isfinite(c))
            throw refuse("its vertical coordinate \"" + depthCoord.name +
                         "\" holds a value that is not a number");
        c *= sign * perUnit;
    }
    for (double& b : bounds)
        b *= sign * perUnit;
    bool deeper = true, shallower = true;
    for (std::size_t k = 1; k < centres.size(); ++k) {
        deeper = deeper && centres[k] > centres[k - 1];
        shallower = shallower && centres[k] < centres[k - 1];
    }
    if (centres.size() > 1 && !deeper && !shallower)
        throw refuse("its vertical coordinate \"" + depthCoord.name + "\" does not run one way");
    layout->colsReversed = centres.size() > 1 && shallower;
    const std::size_t n = centres.size();
    const auto layerAt = [&](std::size_t c) { return layout->colsReversed ? n - 1 - c : c; };
    std::vector<double> edges;
    if (n > 0 && bounds.size() == 2 * n) {
        // The bounds as they stand, when they lie one layer under the other.
        edges.push_back(std::min(bounds[2 * layerAt(0)], bounds[2 * layerAt(0) + 1]));
        for (std::size_t c = 0; c < n; ++c) {
            const std::size_t k = layerAt(c);
            const double top = std::min(bounds[2 * k], bounds[2 * k + 1]);
            const double bottom = std::max(bounds[2 * k], bounds[2 * k + 1]);
            if (!(std::isfinite(top) && std::isfinite(bottom)) || !(bottom > top) ||
                std::fabs(top - edges.back()) > 1e-6 * std::max(1.0, std::fabs(top))) {
                edges.clear();
                break;
            }
            edges.back() = top;
            edges.push_back(bottom);
        }
    }
    // Edges that do not deepen one after the other (bounds that met only within the tolerance
    // of a tiny value) are not taken.
    const auto deepening = [&] {
        for (std::size_t k = 1; k < edges.size(); ++k)
            if (!(edges[k] > edges[k - 1]))
                return false;
        return true;
    };
    if (!deepening())
        edges.clear();
    if (n > 0 && edges.empty()) {
        // Half-way between the centres; the first layer starts at the surface when it lies
        // below it.
        std::vector<double> c(n);
        for (std::size_t k = 0; k < n; ++k)
            c[k] = centres[layerAt(k)];
        if (n == 1) {
            edges = c[0] > 0 ? std::vector<double>{0, 2 * c[0]}
                             : std::vector<double>{c[0] - 500, c[0] + 500};
        } else {
            edges.push_back(c[0] - (c[1] - c[0]) / 2);
            if (c[0] >= 0 && edges[0] < 0)
                edges[0] = 0;
            for (std::size_t k = 0; k + 1 < n; ++k)
                edges.push_back((c[k] + c[k + 1]) / 2);
            edges.push_back(c[n - 1] + (c[n - 1] - c[n - 2]) / 2);
        }
    }
    if (!deepening())
        throw refuse("its vertical coordinate \"" + depthCoord.name +
                     "\" holds layers too close to tell apart");
    // Layers of one thickness from the surface are drawn as a text file's are.
    if (!edges.empty()) {
        const double thickness = edges[1] - edges[0];
        bool even = edges[0] == 0 && thickness > 0;
        for (std::size_t k = 1; even && k < edges.size(); ++k)
            even = std::fabs(edges[k] - static_cast<double>(k) * thickness) <=
                   1e-9 * static_cast<double>(k) * thickness;
        if (even) {
            run.thickness = thickness;
        } else {
            run.thickness = (edges.back() - edges.front()) / static_cast<double>(n);
            run.layerEdges = std::move(edges);
        }
    }

    // The range of the values, a block of rows at a time.
    run.scanned.scanned = true;
    run.scanned.hasHeader = true;
    run.scanned.rows = layout->rows;
    run.scanned.cols = layout->cols;
    run.scanned.thickness = run.thickness;
    double low = HUGE_VAL, high = -HUGE_VAL;
    if (const auto stated = statedRange(nc.id(), layout->var, layout->dims)) {
        // The range the file states is taken as it is: opening reads no value.
        low = stated->first;
        high = stated->second;
    } else if (layout->rows > 0 && layout->cols > 0) {
        const auto span = static_cast<std::size_t>(layout->cols);
        const long long per = std::max<long long>(1, static_cast<long long>((1u << 20) / span));
        std::vector<double> block;
        for (long long row = 1; row <= layout->rows; row += per) {
            const long long count = std::min(per, layout->rows - row + 1);
            {
                std::lock_guard<std::recursive_mutex> hold(NetcdfLock());
                readBlock(nc, *layout, row, count, 0, span, block);
            }
            for (const double v : block)
                if (v != kMissing) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
        }
    }
    run.scanned.anyValue = low <= high;
    if (run.scanned.anyValue) {
        run.scanned.low = run.low = low;
        run.scanned.high = run.high = high;
    } else {
        run.low = 0;
        run.high = -1;
    }
    if (!(nc.stamp() == run.stamp))
        throw AppError(fileMessage("File changed while being read", path) +
                       ": it is still being written or was replaced; open it again");
    run.floatValues = layout->isFloat;
    run.choice = choice;
    run.format = std::make_shared<NetcdfFormat>(layout);
    return run;
}

} // namespace

void UseNetcdfRuns()
{
    static const bool added = [] {
        AddRunReader({[](const std::string& name) { return NetcdfNameOf(name).has_value(); },
                      [](const std::string& name) {
                          const std::optional<NetcdfName> named = NetcdfNameOf(name);
                          return named ? named->path : name;
                      },
                      [](const std::string& name, const RunChoice& choice) {
                          return ScanNetcdfRun(name, choice);
                      }});
        return true;
    }();
    (void)added;
}
