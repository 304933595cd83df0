#include "data/CellTables.h"

#include "core/NumberText.h"
#include "data/RunSeries.h"

#include <charconv>
#include <cmath>

namespace {
std::string shortest(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
/// More digits than a double holds (17 significant ones) would only show its binary rest.
bool pastWhatADoubleHolds(double value, int decimals)
{
    const double magnitude = std::abs(value);
    const int whole = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
    return whole + decimals > 17;
}
} // namespace

std::string TableNumber(double value, int decimals)
{
    if (std::isnan(value))
        return {};
    if (decimals >= 0 && !pastWhatADoubleHolds(value, decimals))
        return TrimmedText(FixedText(value, 0, decimals));
    return shortest(value);
}

std::string MeanNumber(double value, int decimals)
{
    if (std::isnan(value))
        return {};
    if (decimals < 0)
        return shortest(value);
    // The fewest decimals, from the file's on, that give the value back to a part in 10^12:
    // beyond that lies only the rest of a sum of binary numbers.
    const double tolerance = std::abs(value) * 1e-12;
    for (int d = decimals; !pastWhatADoubleHolds(value, d); ++d) {
        const std::string text = TrimmedText(FixedText(value, 0, d));
        double back = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        if (ec == std::errc() && std::abs(back - value) <= tolerance)
            return text;
    }
    return shortest(value);
}

std::string TableField(const std::string& text, TableStyle style)
{
    if (style == TableStyle::Tabs) {
        std::string plain = text;
        for (char& c : plain)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        return plain;
    }
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CellTables(const CellSeries& series, const std::string& fileName, long long column,
                       long long profileRow, long long totalRows, TableStyle style)
{
    // The history of the cell's layer and the profile of its year, in one table.
    const auto [history, profile] = LinesOfCell(series, fileName, column, profileRow, totalRows);
    return SeriesTable({history, profile}, style);
}
