#pragma once

#include <functional>
#include <sstream>
#include <string>

/// The text of a data file with a header: `cols` columns of `thickness` mm over `rows` years,
/// value(row, col) giving each value as text.
inline std::string dataFileText(int cols, int rows, double thickness,
                                const std::function<std::string(int, int)>& value,
                                const std::string& units = "mg")
{
    std::ostringstream out;
    out << cols << " (UNITS: " << units << ")\n" << rows << "\n" << thickness << "\n";
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c)
            out << (c > 1 ? " " : "") << value(r, c);
        out << "\n";
    }
    return out.str();
}
