/*
 * Builds the text for one cell by appending year, depth, value, units and class in turn, leaving
 * out parts that do not apply.
 */
#include "graphs/Readout.h"

#include "colour/Legend.h"
#include "core/NumberText.h"
#include "data/Session.h"

#include <cmath>

namespace {

std::string number(double v)
{
    return GeneralText(v, 6);
}

} // namespace

std::string ReadoutText(const Session& s, long long yearBP, long long col, double thickness,
                        double value, const std::string& units, double onScale)
{
    std::string text = "Year " + std::to_string(yearBP) + " BP";
    // Columns count from 1: column 3 at 50 mm spans 100 to 150 mm. A negative onScale drops the
    // depth-scale remark.
    if (col > 0)
        text += ", depth " + number(static_cast<double>(col - 1) * thickness) + " to " +
                number(static_cast<double>(col) * thickness) + " mm (column " +
                std::to_string(col) +
                (onScale >= 0 ? "; about " + number(std::round(onScale)) + " mm on the depth scale"
                              : std::string()) +
                ")";
    // Leaves before units and class are added, so the missing marker is never classified.
    if (value == kMissing)
        return text + ": missing";
    text += ": " + number(value);
    if (const std::string u = TrimmedText(units); !u.empty())
        text += " " + u;
    if (!s.grayscale) {
        const int k = s.legend.classOf(value);
        // A class whose text is blank after trimming is given by number alone.
        if (const std::string name = TrimmedText(s.legend.at(k).text); !name.empty())
            text += ", class " + std::to_string(k) + ": " + name;
        else
            text += ", class " + std::to_string(k);
    }
    return text;
}
