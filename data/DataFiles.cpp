#include "data/DataFiles.h"

#include "core/AppError.h"
#include "core/SharedState.h"
#include "data/TextFile.h"

#include <algorithm>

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

/// Reads `rows` rows of `cols` numbers and widens [minValue, maxValue] to the values that are
/// not missing.
void scanRows(TextFile& file, int rows, int cols, double& minValue, double& maxValue)
{
    if (cols <= 0)
        return; // no value to read, however many rows are announced
    double lo = minValue;
    double hi = maxValue;
    try {
        for (long long row = 1; row <= rows; ++row) {
            for (int col = 1; col <= cols; ++col) {
                const double value = file.readNumber();
                if (value != MISSING) {
                    lo = std::min(lo, value);
                    hi = std::max(hi, value);
                }
            }
            file.skipLine();
        }
    } catch (const AppError&) {
        // The range keeps the values read before the error.
        minValue = lo;
        maxValue = hi;
        throw;
    }
    minValue = lo;
    maxValue = hi;
}

} // namespace

void ScanDataFiles(SharedState& s, int noGraphs, bool GuardRows)
{
    s.MaxNoCols = 0;
    s.MaxNoRows = 0;
    s.MinNoCols = 0;
    s.MinNoRows = 0;
    s.TotalRows = 0;
    for (int k = 1; k <= MAXGRAPHS; ++k) {
        s.MinValueOf(k) = kRangeSentinel;
        s.MaxValueOf(k) = -kRangeSentinel;
    }

    const int n = std::clamp(noGraphs, 0, MAXGRAPHS);
    for (int k = 1; k <= n; ++k) {
        TextFile file(s.TDDN(k));
        if (ReadFirstLine(file).hasHeader) {
            file.rewind();
            s.NoCols = file.readInteger();
            s.Eenheden(k) = UnitsOf(file.readRestOfLine());
            file.skipLine();
            s.NoRows = file.readInteger();
            file.skipLine();
            s.ColSize = file.readNumber();
            file.skipLine();
            try {
                scanRows(file, s.NoRows, s.NoCols, s.MinValueOf(k), s.MaxValueOf(k));
            } catch (const AppError&) {
                if (!GuardRows)
                    throw;
            }
        }
        s.TotalRows = std::max(s.TotalRows, s.NoRows);
        s.MaxNoRows = s.TotalRows;
        s.MaxNoCols = std::max(s.MaxNoCols, s.NoCols);
    }

    for (int k = 1; k <= MAXGRAPHS; ++k) {
        // A constant data set gets a range of a thousandth of its value around it; the step
        // is kept for later scans.
        if (s.MaxValueOf(k) == s.MinValueOf(k))
            s.DeltValueOf(k) = s.MaxValueOf(k) / 1000;
    }
    for (int k = 1; k <= MAXGRAPHS; ++k) {
        s.MinValueOf(k) -= s.DeltValueOf(k) / 2;
        s.MaxValueOf(k) += s.DeltValueOf(k) / 2;
    }
}
