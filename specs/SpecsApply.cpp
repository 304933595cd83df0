#include "specs/SpecsApply.h"

#include "core/AppError.h"
#include "core/NumberText.h"
#include "core/Round.h"
#include "data/Paths.h"
#include "data/Session.h"

#include <charconv>
#include <cmath>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// The text after the leading blanks and tabs.
std::string_view trimmedStart(const std::string& text)
{
    const auto start = text.find_first_not_of(" \t");
    return start == std::string::npos ? std::string_view() : std::string_view(text).substr(start);
}

/// Checks the shape sign? digits [. digits] [e sign? digits], with at least one digit in the
/// mantissa, covering the whole text.
bool isDecimalNumber(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == t.size();
}

} // namespace

bool TextToNumber(const std::string& text, double& value)
{
    const std::string_view t = trimmedStart(text);
    if (!isDecimalNumber(t))
        return false;
    // from_chars reads a point whatever the locale; it refuses a leading "+".
    const char* b = t.data();
    const char* e = b + t.size();
    if (*b == '+')
        ++b;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(b, e, v, std::chars_format::general);
    if (ptr != e)
        return false;
    if (ec == std::errc::result_out_of_range)
        v = CLocaleStrtod(t); // an underflow reads as a tiny number; an overflow as infinity
    else if (ec != std::errc())
        return false;
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool TextToInteger(const std::string& text, std::int32_t& value)
{
    std::string_view t = trimmedStart(text);
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty() || !isDigit(t.front()))
            return false; // one sign only
    }
    if (t.empty() || !(isDigit(t.front()) || (t.front() == '-' && t.size() > 1 && isDigit(t[1]))))
        return false;
    std::int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
    if (ec != std::errc() || ptr != t.data() + t.size())
        return false;
    value = v;
    return true;
}

SpecsTexts FillSpecsTexts(const Session& s, int itemIndex)
{
    static const char* const notChosen[] = {
        "", "", " No second TDD ", " No third TDD ", " No fourth TDD ", " No fifth TDD "};
    SpecsTexts t;
    for (int g = 1; g <= MAXGRAPHS; ++g) {
        const auto k = static_cast<std::size_t>(g);
        if (g == 1 || itemIndex >= g - 1) {
            t.min[k] = FixedText(s.run(g).low, 12, 5);
            t.max[k] = FixedText(s.run(g).high, 12, 5);
            t.caption[k] =
                " Other min-max data values (" + VisibleText(BareFileName(s.run(g).path)) + ") ";
        } else {
            t.min[k] = t.max[k] = "-";
            t.caption[k] = notChosen[k];
        }
    }
    t.maxDepth = FixedText(static_cast<double>(s.depthWindowEnd) * s.layerThickness, 5, 0);
    t.startYear = FixedText(s.oldestYear, 5, 0);
    t.endYear = FixedText(s.youngestYear, 5, 0);
    return t;
}

namespace {

/// Says why: `field` and what is wrong with it; returns false for the caller to return.
bool refused(std::string* why, const std::string& field, const std::string& wrong)
{
    if (why)
        *why = field + ": " + wrong;
    return false;
}

/// What is wrong with `text`, which is no number ("0,5": a decimal comma).
std::string notANumber(const std::string& text, const char* kind = "a number")
{
    const std::string shown = "\"" + VisibleText(text, 40) + "\" is not " + kind;
    if (text.find(',') != std::string::npos)
        return shown + ": write a decimal point, not a comma";
    return text.empty() ? std::string("it is empty") : shown;
}

} // namespace

bool ApplyRange(Session& s, int graph, const std::string& low, const std::string& high,
                std::string* why)
{
    double lo = 0, hi = 0;
    const std::string group = " (data set " + std::to_string(graph) + ")";
    if (!TextToNumber(low, lo))
        return refused(why, "Minimum" + group, notANumber(low));
    if (!TextToNumber(high, hi))
        return refused(why, "Maximum" + group, notANumber(high));
    if (!(lo < hi))
        return refused(why, "Minimum and maximum" + group,
                       "the minimum " + GeneralText(lo, 6) + (lo == hi ? " equals" : " is above") +
                           " the maximum " + GeneralText(hi, 6) + "; the minimum must be below it");
    s.run(graph).low = lo;
    s.run(graph).high = hi;
    return true;
}

bool ApplyDepth(Session& s, const std::string& depth, std::string* why)
{
    const std::string field = "Maximum depth";
    double mm = 0;
    if (!TextToNumber(depth, mm))
        return refused(why, field, notANumber(depth));
    if (!(mm > 0))
        return refused(why, field, "the depth must be more than 0 mm");
    // Without a column thickness, or for a depth under half a column, there would be no
    // column to draw: the drawings divide by the number of columns shown.
    if (!(s.layerThickness > 0))
        return refused(why, field,
                       "no column thickness is known yet: load a data file with a header first");
    const int cols = Round(mm / s.layerThickness);
    if (cols < 1)
        return refused(why, field,
                       GeneralText(mm, 6) + " mm is less than half a column of " +
                           GeneralText(s.layerThickness, 6) + " mm");
    s.depthWindowEnd = cols;
    return true;
}

bool ApplyYears(Session& s, const std::string& start, const std::string& end, std::string* why)
{
    std::int32_t older = 0, younger = 0;
    if (!TextToInteger(start, older))
        return refused(why, "Start year BP", notANumber(start, "a whole number"));
    if (!TextToInteger(end, younger))
        return refused(why, "End year BP", notANumber(end, "a whole number"));
    if (!(older > younger))
        return refused(why, "Start and end year BP",
                       "the start year " + std::to_string(older) +
                           " BP must be older (larger) "
                           "than the end year " +
                           std::to_string(younger) + " BP");
    s.oldestYear = older;
    s.youngestYear = younger;
    return true;
}
