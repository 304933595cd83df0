/*
 * Turns the session's settings into the texts of the special effects window, and typed texts back
 * into settings. FillSpecsTexts does the first. Each Apply function parses its texts, checks the
 * values, and writes to the session only after the last check has passed, so a refusal leaves the
 * settings as they were. The reason for a refusal goes through refused() into the caller's
 * optional string.
 */
#include "specs/SpecsApply.h"

#include "core/AppError.h"
#include "core/NumberText.h"
#include "core/Round.h"
#include "data/Paths.h"
#include "data/Session.h"

#include <charconv>
#include <cmath>

namespace {

/// A typed number into `value`; false when the text is none.
bool TextToNumber(const std::string& text, double& value)
{
    // `value` keeps its old content when the text is refused.
    const std::optional<double> v = TypedNumber(text);
    if (v)
        value = *v;
    return v.has_value();
}

bool TextToInteger(const std::string& text, std::int32_t& value)
{
    const std::optional<std::int64_t> v = TypedInteger(text);
    // The text is read as 64 bits, so that a number such as 3000000000 is refused here instead of
    // being cut to 32 bits.
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(*v);
    return true;
}

} // namespace

SpecsTexts FillSpecsTexts(const Session& s, int itemIndex)
{
    // Indexed by graph number. The first two entries stay empty: index 0 is unused, and graph 1 is
    // shown whatever the selection.
    static const char* const notChosen[] = {
        "", "", " No second TDD ", " No third TDD ", " No fourth TDD ", " No fifth TDD "};
    SpecsTexts t;
    for (int g = 1; g <= kMostGraphs; ++g) {
        const auto k = static_cast<std::size_t>(g);
        // Item 0 stands for one graph, so item 2 shows graphs 1 to 3: graph 3 passes with 2 >= 2,
        // graph 4 fails with 2 >= 3.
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
    // The session holds the depth as a number of columns; times the thickness it is the depth in
    // mm that ApplyDepth takes back.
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

} // namespace

bool ApplyRange(Session& s, int graph, const std::string& low, const std::string& high,
                std::string* why)
{
    double lo = 0, hi = 0;
    const std::string group = " (data set " + std::to_string(graph) + ")";
    if (!TextToNumber(low, lo))
        return refused(why, "Minimum" + group, NotANumberText(low));
    if (!TextToNumber(high, hi))
        return refused(why, "Maximum" + group, NotANumberText(high));
    // Written as a negation so that a NaN would be refused as well; equal limits are refused
    // because the range would have no width.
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
        return refused(why, field, NotANumberText(depth));
    if (!(mm > 0))
        return refused(why, field, "the depth must be more than 0 mm");
    // Without a column thickness, or for a depth under half a column, there would be no
    // column to draw: the drawings divide by the number of columns shown.
    if (!(s.layerThickness > 0))
        return refused(why, field,
                       "no column thickness is known yet: load a data file with a header first");
    // With columns of 10 mm, 25 mm gives 2.5 and so 2 columns, shown as 20 at the next refill; 4
    // mm gives 0 and is refused below.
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
        return refused(why, "Start year BP", NotANumberText(start, "a whole number"));
    if (!TextToInteger(end, younger))
        return refused(why, "End year BP", NotANumberText(end, "a whole number"));
    // Years BP count backwards, so the older year is the larger number: 12000 to 0 is accepted, 0
    // to 12000 and equal years are not.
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
