#include "data/CellTables.h"

#include "core/NumberText.h"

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
    const char separator = style == TableStyle::Csv ? ',' : '\t';
    const std::string trimmed = TrimmedText(series.units);
    const std::string units = trimmed.empty() ? "" : ", " + trimmed;
    const auto mm = [&](long long c) {
        return TableNumber(static_cast<double>(c) * series.thickness, -1);
    };
    std::string out;
    // The history: oldest year first, as the file holds the rows.
    out += "year_bp";
    out += separator;
    out +=
        TableField(fileName + " column " + std::to_string(column) +
                       (series.thickness > 0 ? " (" + mm(column - 1) + " to " + mm(column) + " mm)"
                                             : std::string()) +
                       units,
                   style);
    out += '\n';
    for (std::size_t i = 0; i < series.history.size(); ++i) {
        out += std::to_string(totalRows - static_cast<long long>(i));
        out += separator;
        out += TableNumber(series.history[i], series.decimals);
        out += '\n';
    }
    // The profile: from the surface down.
    out += '\n';
    out += "depth_top_mm";
    out += separator;
    out += "depth_bottom_mm";
    out += separator;
    out += TableField(fileName + " year " + std::to_string(totalRows + 1 - profileRow) +
                          " BP (row " + std::to_string(profileRow) + ")" + units,
                      style);
    out += '\n';
    for (std::size_t i = 0; i < series.profile.size(); ++i) {
        const auto c = static_cast<long long>(i) + 1;
        out += mm(c - 1);
        out += separator;
        out += mm(c);
        out += separator;
        out += TableNumber(series.profile[i], series.decimals);
        out += '\n';
    }
    return out;
}
