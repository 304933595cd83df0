#include "data/DataFiles.h"

#include "core/AppError.h"
#include "core/NumberText.h"
#include "core/Threads.h"
#include "data/RowScan.h"
#include "data/Session.h"
#include "data/TextFile.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>
#include <optional>
#include <vector>

bool HasHeader(const std::string& firstLine)
{
    return firstLine.find('(') != std::string::npos;
}

FirstLine ReadFirstLine(TextFile& file)
{
    FirstLine first;
    long long runs = 0;
    bool any = false, startsBlank = false, lastBlank = false;
    file.scanRestOfLine([&](std::string_view piece) {
        for (const char c : piece) {
            if (!any)
                startsBlank = c == ' ';
            any = true;
            if (c == '(')
                first.hasHeader = true;
            if (static_cast<unsigned char>(c) > 32)
                first.hasValue = true;
            const bool blank = c == ' ';
            if (blank && !lastBlank)
                ++runs;
            lastBlank = blank;
        }
    });
    first.fields = runs + 1 - (startsBlank ? 1 : 0) - (lastBlank ? 1 : 0);
    return first;
}

DataHeader ReadHeader(TextFile& file, bool withUnits)
{
    DataHeader header;
    file.rewind();
    header.layers = file.readInteger();
    if (withUnits)
        header.units = UnitsOf(file.readRestOfLine());
    file.skipLine();
    header.rows = file.readInteger();
    file.skipLine();
    header.thickness = file.readNumber();
    file.skipLine();
    return header;
}

DataLayout ReadLayout(TextFile& file, bool withUnits)
{
    DataLayout layout;
    layout.first = ReadFirstLine(file);
    if (layout.first.hasHeader)
        layout.header = ReadHeader(file, withUnits);
    else
        file.rewind();
    return layout;
}

std::string NoValuesInFirstLine(const std::string& path)
{
    return fileMessage("Invalid input", path) +
           ", line 1: the first line holds no value, so the number of columns of this file "
           "without a header is unknown";
}

std::string UnitsOf(const std::string& headerText)
{
    // P counts from 1 and is 0 without "UNITS"; the units are the L - P - 5 characters from
    // position P + 6.
    const auto found = headerText.find("UNITS");
    const long p = found == std::string::npos ? 0 : static_cast<long>(found) + 1;
    const long length = static_cast<long>(headerText.size());
    const long count = length - p - 5;
    std::string units;
    if (count > 0 && p + 6 <= length)
        units = headerText.substr(static_cast<std::size_t>(p + 5), static_cast<std::size_t>(count));
    std::erase(units, '(');
    std::erase(units, ')');
    return units;
}

namespace {

/// Whether `token` is a number written with a decimal comma ("10,00").
bool decimalComma(const std::string& token)
{
    const auto comma = token.find(',');
    const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    return comma != std::string::npos && comma > 0 && comma + 1 < token.size() &&
           isDigit(token[comma - 1]) && isDigit(token[comma + 1]) &&
           token.find_first_not_of("0123456789,.-+eE") == std::string::npos;
}

/// Notes in `report` where a read error ended the rows of a file.
void noteEnd(ScannedFile& report, const AppError& error)
{
    report.endedAtLine = error.line() > 0 ? error.line() : -1;
    report.endedBecause = error.detail().empty() ? error.what() : error.detail();
    report.endedAtDecimalComma =
        error.kind() == ErrorKind::notANumber && decimalComma(error.token());
}

std::string where(const ScannedFile& f)
{
    return f.endedAtLine > 0 ? "at line " + std::to_string(f.endedAtLine) : std::string("early");
}

/// Where and why the rows of a file ended, with what to do about a decimal comma.
std::string endedText(const ScannedFile& f)
{
    return where(f) + ": " + f.endedBecause +
           (f.endedAtDecimalComma ? " (numbers need a decimal point, not a comma: 10.00, not 10,00)"
                                  : "");
}

} // namespace

std::string FileSummary(const ScannedFile& f)
{
    std::string text;
    if (f.hasHeader && (f.rows <= 0 || f.cols <= 0)) {
        text = "Its header announces " + std::to_string(f.rows) + " years and " +
               std::to_string(f.cols) + " layers: no row is read";
    } else if (f.hasHeader) {
        text = std::to_string(f.rows) + " years, " + std::to_string(f.cols) + " layers of " +
               GeneralText(f.thickness, 6) + " mm (0 to " +
               GeneralText(static_cast<double>(f.cols) * f.thickness, 6) + " mm deep)";
        const auto start = f.units.find_first_not_of(' ');
        text += "\nUnits: " +
                (start == std::string::npos ? std::string("none") : f.units.substr(start));
    } else {
        text = "No header: " + std::to_string(f.rows) + " rows of " + std::to_string(f.cols) +
               " values; years and depth come from a file with a header";
    }
    text += f.anyValue ? "\nValues from " + GeneralText(f.low, 6) + " to " + GeneralText(f.high, 6)
                       : std::string("\nNo values (all missing)");
    if (f.endedAtLine != 0)
        text += "\nRows end " + endedText(f);
    return text;
}

std::string WhyNotInMainWindow(const ScannedRun& run)
{
    const std::string where =
        ". It opens in the explore window (vosterim FILE.nc, or vosterim --explore FILE.nc) and "
        "beside other runs in the compare window (vosterim --compare FILE..., or \"Add runs...\" "
        "there)";
    if (!run.layerEdges.empty()) {
        double thinnest = HUGE_VAL, thickest = 0;
        for (long long c = 1; c <= run.scanned.cols; ++c) {
            thinnest = std::min(thinnest, run.layerBottom(c) - run.layerTop(c));
            thickest = std::max(thickest, run.layerBottom(c) - run.layerTop(c));
        }
        const std::string layers =
            thickest - thinnest <= 1e-9 * thickest
                ? "its layers of " + GeneralText(thinnest, 6) + " mm start " +
                      GeneralText(run.layerTop(1), 6) + " mm below the surface"
                : "its layers differ in thickness (" + GeneralText(thinnest, 6) + " to " +
                      GeneralText(thickest, 6) + " mm, from " + GeneralText(run.layerTop(1), 6) +
                      " to " + GeneralText(run.deepest(), 6) + " mm deep)";
        return fileMessage("Unable to draw", run.name()) + ": " + layers +
               "; the static graphs and the animation draw layers of one thickness from the "
               "surface" +
               where;
    }
    // Row r must be the year rows + 1 - r BP, as a text file's row is.
    const auto rows = static_cast<std::size_t>(std::max(run.scanned.rows, 0LL));
    bool counted = run.rowYears.empty() || run.rowYears.size() == rows + 1;
    for (std::size_t r = 0; counted && r < run.rowYears.size(); ++r)
        counted = std::fabs(run.rowYears[r] - static_cast<double>(rows - r)) <= 1e-6;
    if (!counted) {
        const double first = run.rowYears.front();
        const double last = run.rowYears[std::clamp<std::size_t>(rows, 1, run.rowYears.size()) - 1];
        // Dated years are said as the calendar years they are, too.
        const std::string dated =
            run.datedYears ? CalendarYearText(first) + " to " + CalendarYearText(last) + ", "
                           : std::string();
        return fileMessage("Unable to draw", run.name()) + ": its years (" + dated +
               YearText(first) + " to " + YearText(last) +
               " BP) are not counted as the static graphs and the animation count a run's "
               "years: one a year, the last row year 1 BP" +
               where;
    }
    return {};
}

namespace {

/// Why a run that states its years cannot be drawn beside runs of `totalRows` rows; empty when
/// it can: shorter runs are drawn from the oldest year on, so it must be as long as the
/// longest, or it would be drawn at other years than its own.
std::string whyNotBeside(const ScannedRun& run, int totalRows)
{
    const long long rows = run.scanned.rows;
    if (rows == totalRows || rows <= 0)
        return {};
    return fileMessage("Unable to draw", run.name()) + ": its years (" + std::to_string(rows) +
           " to 1 BP) would be drawn as the years " + std::to_string(totalRows) + " to " +
           std::to_string(totalRows - rows + 1) + " BP beside the " + std::to_string(totalRows) +
           " years of a longer run. It opens beside other runs, each at its own years, in the "
           "compare window (vosterim --compare FILE...)";
}

} // namespace

std::shared_ptr<const ScannedRun> OtherFormatRun(const Session& s, int k)
{
    const RunSettings& run = s.run(k);
    if (!ReaderOf(run.path))
        return nullptr;
    if (run.otherFormat && run.otherFormatName == run.path)
        return run.otherFormat;
    auto scanned = std::make_shared<const ScannedRun>(ScanRun(run.path));
    std::string why = WhyNotInMainWindow(*scanned);
    if (why.empty())
        why = whyNotBeside(*scanned, s.totalRows);
    if (!why.empty())
        throw AppError(why);
    return scanned;
}

std::string TitleOf(const ScannedRun& run, const std::string& name)
{
    return run.chosen.empty() ? name : name + " [" + run.chosen + "]";
}

std::string RowsEndedNotice(const std::string& name, const ScannedFile& f)
{
    if (f.endedAtLine == 0)
        return {};
    return name + ": rows end " + endedText(f);
}

namespace {

/// What the scan reads of a file with a header.
struct HeaderScan {
    FileStamp stamp;
    int layers = 0, rows = 0; ///< the header's counts, as the session keeps them
    DataHeader header;
    RowScanResult read{kRangeSentinel, -kRangeSentinel};
    RowIndex index;
    std::optional<AppError> ended; ///< the read error that ended the rows early
};

/// Reads the header and the rows of a file with a header, open in `file`. Errors in the rows
/// end them (noted); any other error propagates.
HeaderScan scanWithHeader(TextFile& file)
{
    HeaderScan scan;
    scan.stamp = file.stamp();
    scan.header = ReadHeader(file, true);
    scan.layers = static_cast<int>(scan.header.layers);
    scan.rows = static_cast<int>(scan.header.rows);
    // A header announcing no row or no column (0 or fewer): no data row is read, and the
    // index, which notes no row, still says which file it was made of.
    if (scan.rows <= 0 || scan.layers <= 0) {
        scan.index.path = file.path();
        scan.index.stamp = scan.stamp;
        return scan;
    }
    try {
        ScanRows(file, scan.rows, scan.layers, scan.read, scan.index);
    } catch (const AppError& error) {
        scan.ended = error;
    }
    return scan;
}

/// Scans started ahead of time, by path, and the runner of their job.
struct Prefetched {
    std::mutex lock;
    std::vector<std::pair<std::string, HeaderScan>> done;
    JobRunner runner; ///< last: its job ends before what it fills goes
};

Prefetched& prefetched()
{
    static Prefetched p;
    return p;
}

/// The scan made ahead of time of `path`, if one was started, once it is done; it is used only
/// if the file is still the one scanned.
std::optional<HeaderScan> takePrefetched(const std::string& path, const FileStamp& stamp)
{
    Prefetched& p = prefetched();
    p.runner.wait();
    const std::lock_guard guard(p.lock);
    for (auto it = p.done.begin(); it != p.done.end(); ++it) {
        if (it->first != path)
            continue;
        std::optional<HeaderScan> scan = std::move(it->second);
        p.done.erase(it);
        if (!(scan->stamp == stamp))
            return std::nullopt;
        return scan;
    }
    return std::nullopt;
}

/// What one scan of a file found, kept with the file's stamp: a later scan of the same,
/// unchanged file takes it instead of reading the file again (a batch file activated again and
/// again over files of a gigabyte costs a look at their stamps).
struct FileScan {
    std::string path;
    FileStamp stamp;
    FirstLine first;
    std::optional<HeaderScan> scan;
    RowScanResult headerless{kRangeSentinel, -kRangeSentinel};
    std::optional<AppError> headerlessEnded;
};

/// The files scanned last, most recent first; a few, each with an index of bounded size.
struct Remembered {
    std::mutex lock;
    std::vector<FileScan> scans;
    static constexpr std::size_t kMost = 32; // runs compared side by side, and then some
};

Remembered& remembered()
{
    static Remembered r;
    return r;
}

std::optional<FileScan> recall(const std::string& path, const FileStamp& stamp)
{
    Remembered& r = remembered();
    const std::lock_guard guard(r.lock);
    for (const FileScan& kept : r.scans)
        if (kept.path == path && kept.stamp == stamp)
            return kept;
    return std::nullopt;
}

void remember(FileScan scan)
{
    // A stamp tells two versions of a file apart only when they were written further apart
    // than the clock the system stamps files with moves (some milliseconds): a file changed
    // just now may change again under the same stamp, and is not kept.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    if (nowNs - scan.stamp.changedNs < ScanStillForNs)
        return;
    Remembered& r = remembered();
    const std::lock_guard guard(r.lock);
    std::erase_if(r.scans, [&](const FileScan& kept) { return kept.path == scan.path; });
    r.scans.insert(r.scans.begin(), std::move(scan));
    if (r.scans.size() > Remembered::kMost)
        r.scans.pop_back();
}

} // namespace

std::int64_t ScanStillForNs = 2'000'000'000;

void ForgetScans()
{
    Remembered& r = remembered();
    const std::lock_guard guard(r.lock);
    r.scans.clear();
}

void PrefetchScan(const std::vector<std::string>& paths)
{
    Prefetched& p = prefetched();
    p.runner.wait();
    p.runner.submit([paths, &p](const std::atomic<bool>&) {
        for (const std::string& path : paths) {
            try {
                TextFile file(path);
                if (ReadFirstLine(file).hasHeader) {
                    HeaderScan scan = scanWithHeader(file);
                    const std::lock_guard guard(p.lock);
                    p.done.emplace_back(path, std::move(scan));
                }
            } catch (...) {
                // The scan proper meets the same error again and reports it.
            }
        }
    });
}

std::function<void(const std::string& path, int attempt)> ScanReadHook;

ScannedRun ScanDataFile(const std::string& path)
{
    ScannedRun run;
    run.path = path;
    ScannedFile& report = run.scanned;
    report.scanned = true;
    // A file that changes while it is read (a model still writing it, a file cut short)
    // would be reported by what the reading threads saw before and after the change: it
    // is read again once, and told as changed if it changes again.
    std::optional<HeaderScan> scan;
    FirstLine first;
    RowScanResult headerless{kRangeSentinel, -kRangeSentinel};
    std::optional<AppError> headerlessEnded;
    for (int attempt = 1;; ++attempt) {
        TextFile file(path);
        const FileStamp opened = file.stamp();
        if (std::optional<FileScan> kept = recall(path, opened)) {
            first = kept->first;
            scan = std::move(kept->scan);
            headerless = kept->headerless;
            headerlessEnded = std::move(kept->headerlessEnded);
            run.stamp = kept->stamp;
            break;
        }
        // A scan made ahead of time stands for this one when it read the same, unchanged
        // file.
        scan = takePrefetched(path, opened);
        first = scan ? FirstLine{true, true, 0} : ReadFirstLine(file);
        headerless = RowScanResult{kRangeSentinel, -kRangeSentinel};
        headerlessEnded.reset();
        if (first.hasHeader) {
            if (!scan)
                scan = scanWithHeader(file);
        } else if (first.hasValue) {
            // A headerless file adds no counts, but its values give its colour range, so
            // that it draws in grayscale: its rows up to the end of the file, as many values
            // per row as its first line holds.
            file.rewind();
            RowIndex unused; // its rows are drawn by reading the file whole
            try {
                ScanRows(file, -1, first.fields, headerless, unused);
            } catch (const AppError& error) {
                headerlessEnded = error;
            }
        }
        if (ScanReadHook)
            ScanReadHook(path, attempt);
        run.stamp = scan ? scan->stamp : opened;
        if (file.stamp() == run.stamp) {
            remember({path, run.stamp, first, scan, headerless, headerlessEnded});
            break;
        }
        if (attempt == 2)
            throw AppError(fileMessage("File changed while being read", path) +
                           ": it is still being written or was replaced; load it again "
                           "once it is complete");
    }
    if (first.hasHeader) {
        report.hasHeader = true;
        report.cols = scan->layers;
        report.rows = scan->rows;
        report.thickness = scan->header.thickness;
        report.units = scan->header.units;
        report.low = scan->read.low;
        report.high = scan->read.high;
        run.index = scan->index;
        run.thickness = report.thickness;
        if (scan->ended) {
            noteEnd(report, *scan->ended);
            run.endedBy = scan->ended;
        }
    } else if (first.hasValue) {
        report.cols = first.fields;
        if (headerlessEnded) {
            noteEnd(report, *headerlessEnded);
            run.endedBy = headerlessEnded;
        }
        report.low = headerless.low;
        report.high = headerless.high;
        report.rows = headerless.rows;
    } else {
        report.low = kRangeSentinel;
        report.high = -kRangeSentinel;
    }
    report.anyValue = report.low <= report.high;
    run.low = report.low;
    run.high = report.high;
    return run;
}

std::array<ScannedFile, 6> ScanDataFiles(Session& s, int noGraphs, bool GuardRows)
{
    std::array<ScannedFile, 6> reports{};
    s.depthWindowEnd = 0;
    s.oldestYear = 0;
    s.depthWindowStart = 0;
    s.youngestYear = 0;
    s.totalRows = 0;
    for (int k = 1; k <= kMostGraphs; ++k) {
        s.run(k).low = kRangeSentinel;
        s.run(k).high = -kRangeSentinel;
        s.run(k).rowStarts = {};
        s.run(k).otherFormat = nullptr;
    }

    const int n = std::clamp(noGraphs, 0, kMostGraphs);
    // The runs in another format, kept by the session only once every run is scanned and
    // drawable: a refused run is never drawn from a scan that ended in its refusal.
    std::array<std::shared_ptr<const ScannedRun>, kMostGraphs + 1> stated{};
    for (int k = 1; k <= n; ++k) {
        // A run in another format (netCDF) is drawn when its years and layers are those a
        // text file's rows and columns stand for.
        const bool other = ReaderOf(s.run(k).path) != nullptr;
        ScannedRun run = other ? ScanRun(s.run(k).path) : ScanDataFile(s.run(k).path);
        if (other) {
            if (const std::string why = WhyNotInMainWindow(run); !why.empty())
                throw AppError(why);
            stated[static_cast<std::size_t>(k)] = std::make_shared<const ScannedRun>(run);
        }
        const ScannedFile& scanned = run.scanned;
        if (scanned.hasHeader) {
            s.scanLayers = static_cast<int>(scanned.cols);
            s.run(k).units = scanned.units;
            s.scanRows = static_cast<int>(scanned.rows);
            s.layerThickness = scanned.thickness;
            s.run(k).rowStarts = std::move(run.index);
        }
        s.run(k).low = scanned.low;
        s.run(k).high = scanned.high;
        reports[static_cast<std::size_t>(k)] = scanned;
        if (scanned.hasHeader && run.endedBy && !GuardRows)
            throw *run.endedBy;
        s.totalRows = std::max(s.totalRows, s.scanRows);
        s.oldestYear = s.totalRows;
        s.depthWindowEnd = std::max(s.depthWindowEnd, s.scanLayers);
    }

    for (int k = 1; k <= n; ++k)
        if (const auto& run = stated[static_cast<std::size_t>(k)])
            if (const std::string why = whyNotBeside(*run, s.totalRows); !why.empty())
                throw AppError(why);
    for (int k = 1; k <= n; ++k)
        if (auto& run = stated[static_cast<std::size_t>(k)]) {
            s.run(k).otherFormat = std::move(run);
            s.run(k).otherFormatName = s.run(k).path;
        }
    for (int k = 1; k <= kMostGraphs; ++k) {
        // A constant data set gets a range of a thousandth of its value around it; the step
        // is kept for later scans.
        if (s.run(k).high == s.run(k).low)
            s.run(k).widening = s.run(k).high / 1000;
    }
    for (int k = 1; k <= kMostGraphs; ++k) {
        s.run(k).low -= s.run(k).widening / 2;
        s.run(k).high += s.run(k).widening / 2;
    }
    return reports;
}
