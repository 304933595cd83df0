/*
 * Arranges several runs as a grid of panels and works out each panel's place, name, window and
 * colour scale. A run's index in the list is its panel's number throughout, and `reference` is an
 * index into the same list, negative when there is none. CompareRows() gives the year count on
 * which the common window and each panel's plan are based. The values shown in the panels then go
 * to ScalesOfPanels(), which asks WhyNoSharedScale() whether one scale can serve them and leaves
 * the ends to ScaleEnds(). The functions keep no state, and the pointers in the list must not be
 * null.
 */
#include "explore/Compare.h"

#include "core/AppError.h"
#include "data/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

PanelGrid GridOfPanels(int count, int columnsAsked, double width, double height)
{
    count = std::max(count, 1);
    // Rounds up, so a last row that is partly filled counts: 7 panels in 3 columns need (7 + 2) /
    // 3 = 3 rows.
    const auto rowsFor = [count](int columns) { return (count + columns - 1) / columns; };
    if (columnsAsked > 0) {
        const int columns = std::min(columnsAsked, count);
        return {columns, rowsFor(columns)};
    }
    // The columns that give the largest panel of the shape wanted: each panel's cell in the
    // grid is w x h; a panel of that shape fits in it at min(w, h * aspect) wide.
    PanelGrid best{1, count};
    // Below any real width, so that one column is accepted first even when the space has no size
    // yet.
    double bestWidth = -1;
    for (int columns = 1; columns <= count; ++columns) {
        const int rows = rowsFor(columns);
        // The test for more than one column also keeps rowsFor() from dividing by 0.
        if (columns > 1 && rowsFor(columns - 1) == rows)
            continue; // as many rows with fewer columns: those panels are as large
        const double w = width / columns, h = height / rows;
        // For 4 panels in 1000 x 500, one column gives min(1000, 125 * 1.8) = 225, two give
        // min(500, 450) = 450 and four give min(250, 900) = 250, so the grid is 2 x 2.
        const double fits = std::min(w, h * kPanelAspect);
        // The small margin keeps a tie, blurred by rounding, with the grid of fewer columns.
        if (fits > bestWidth * 1.000001) {
            bestWidth = fits;
            best = {columns, rows};
        }
    }
    return best;
}

std::vector<PanelPlace> PlacePanels(int count, const PanelGrid& grid)
{
    std::vector<PanelPlace> places;
    const int columns = std::max(grid.columns, 1);
    // With 5 panels in 3 columns, panel 2 ends the first row but has nothing below it (2 + 3 >=
    // 5), so it carries year labels as panels 3 and 4 do.
    for (int k = 0; k < count; ++k) {
        PanelPlace p;
        p.row = k / columns;
        p.column = k % columns;
        // The lowest of its column: no panel below it (the last row may be short).
        p.yearLabels = k + columns >= count;
        p.depthLabels = p.column == 0;
        places.push_back(p);
    }
    return places;
}

std::string PanelLetter(int index)
{
    std::string letters;
    // Letters count from 1 with no zero digit, hence the n - 1 at each step: index 25 is "z", 26
    // is "aa" and 27 is "ab". The last letter is found first, so each goes in at the front.
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('a' + (n - 1) % 26));
    return letters;
}

std::string PanelName(const ScannedRun& run)
{
    return VisibleText(RunLabel(run));
}

std::vector<std::string> PanelNames(const std::vector<const ScannedRun*>& runs)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const ScannedRun* run : runs)
        names.push_back(RunLabel(*run));
    // Names alike take one more folder above them, until they differ or no folder is left.
    for (int depth = 1; depth <= 8; ++depth) {
        // A pass that finds no two names alike ends the search. Names still alike after the eighth
        // pass stay so.
        bool alike = false;
        // Entries with the same path are left alone: the same file listed twice has no folder that
        // could tell it apart.
        for (std::size_t a = 0; a < names.size(); ++a)
            for (std::size_t b = a + 1; b < names.size(); ++b)
                if (names[a] == names[b] && runs[a]->path != runs[b]->path) {
                    alike = true;
                    for (const std::size_t k : {a, b}) {
                        // The name is built afresh from the bare one at each depth. For
                        // a/x/out.asg and b/x/out.asg, depth 1 gives x/out.asg twice, and depth 2
                        // tells them apart. At the root the folder's name is empty, which stops
                        // the climb.
                        fs::path folder = fs::path(runs[k]->path).parent_path();
                        std::string name = RunLabel(*runs[k]);
                        for (int up = 0; up < depth && !folder.filename().empty(); ++up) {
                            name = folder.filename().string() + "/" + name;
                            folder = folder.parent_path();
                        }
                        names[k] = name;
                    }
                }
        if (!alike)
            break;
    }
    // Done last, so that the comparisons above work on the names as they are and not on their
    // written-out form.
    for (std::string& name : names)
        name = VisibleText(name);
    return names;
}

bool AllDated(const std::vector<const ScannedRun*>& runs)
{
    // The test for an empty list is needed because all_of is true of no runs.
    return !runs.empty() && std::all_of(runs.begin(), runs.end(),
                                        [](const ScannedRun* run) { return run->datedYears; });
}

std::int64_t CompareRows(const std::vector<const ScannedRun*>& runs)
{
    std::int64_t rows = 0;
    for (const ScannedRun* run : runs)
        rows = std::max<std::int64_t>(rows, run->scanned.rows);
    return rows;
}

ViewWindow WholeCompareWindow(const std::vector<const ScannedRun*>& runs)
{
    ViewWindow window;
    const std::int64_t total = CompareRows(runs);
    // Stands when no run has a thickness; otherwise the first run that has one replaces it.
    window.oldYear = static_cast<double>(total);
    bool first = true;
    for (const ScannedRun* run : runs) {
        if (!(run->thickness > 0))
            continue;
        const ViewWindow whole = WholeRunWindow(*run, total);
        // The first window is taken as it is, since merging it with the defaults could stretch the
        // result beyond every run. Years count backwards, so the oldest is the largest number.
        window.oldYear = first ? whole.oldYear : std::max(window.oldYear, whole.oldYear);
        window.youngYear = first ? whole.youngYear : std::min(window.youngYear, whole.youngYear);
        window.topMm = first ? whole.topMm : std::min(window.topMm, whole.topMm);
        window.bottomMm = first ? whole.bottomMm : std::max(window.bottomMm, whole.bottomMm);
        first = false;
    }
    return window;
}

ViewPlan PlanPanel(const std::vector<const ScannedRun*>& runs, std::size_t k, int reference,
                   const ViewWindow& window)
{
    const ScannedRun& run = *runs[k];
    std::int64_t rows = run.scanned.rows;
    // A difference reaches as far as the longer of the two: a run of 100 rows against a reference
    // of 140 is planned over 140.
    if (reference >= 0 && static_cast<std::size_t>(reference) != k)
        rows =
            std::max<std::int64_t>(rows, runs[static_cast<std::size_t>(reference)]->scanned.rows);
    // The row count of the whole comparison goes in with the panel's own, so that a year falls at
    // the same place in every panel. At least one row is asked for, even for an empty run.
    return PlanRunView(run, CompareRows(runs), window, std::max<std::int64_t>(rows, 1));
}

std::string WhyNoSharedScale(const std::vector<const ScannedRun*>& runs, int reference)
{
    if (runs.size() < 2)
        return {};
    // Without a reference the first run stands in: if each run's units equal its units, they equal
    // one another's.
    const ScannedRun& first =
        *runs[reference >= 0 ? static_cast<std::size_t>(reference) : std::size_t{0}];
    const bool differ = std::any_of(runs.begin(), runs.end(), [&](const ScannedRun* r) {
        return r->scanned.units != first.scanned.units;
    });
    if (!differ)
        return {};
    std::string named;
    for (const ScannedRun* r : runs)
        named += (named.empty() ? "" : ", ") + RunLabel(*r) + ": " +
                 (r->scanned.units.empty() ? std::string("none") : r->scanned.units);
    return VisibleText("The units differ (" + named + "): " +
                       (reference >= 0 ? "the differences are of the numbers, not of one "
                                         "quantity, and each panel has its own scale"
                                       : "the runs cannot share a scale, each has its own"));
}

namespace {

/// The values of `shown` panels `ks` side by side.
std::vector<double> together(const std::vector<std::vector<double>>& shown,
                             const std::vector<std::size_t>& ks)
{
    std::vector<double> all;
    for (const std::size_t k : ks)
        all.insert(all.end(), shown[k].begin(), shown[k].end());
    return all;
}

} // namespace

CompareScales ScalesOfPanels(const std::vector<const ScannedRun*>& runs, int reference,
                             const std::vector<std::vector<double>>& shown,
                             const CompareColours& colours)
{
    CompareScales out;
    const std::size_t n = runs.size();
    out.scales.resize(n);
    out.shared.assign(n, false);
    const auto isDifference = [&](std::size_t k) {
        return reference >= 0 && static_cast<std::size_t>(reference) != k;
    };
    // Worked out even when each panel has its own scale, but passed on as a notice only when
    // sharing was wanted.
    const std::string why = WhyNoSharedScale(runs, reference);
    out.notice = colours.eachScale ? std::string() : why;
    const bool share = !colours.eachScale && why.empty();
    // The panels of one scale: every run, or every difference.
    std::vector<std::size_t> sharing;
    // The reference shows values and not differences, so it stays out: with reference 0 of three
    // runs, panels 1 and 2 share.
    for (std::size_t k = 0; k < n; ++k)
        if (share && (reference < 0 || isDifference(k)))
            sharing.push_back(k);
    for (std::size_t k = 0; k < n; ++k) {
        ColourScale& s = out.scales[k];
        const bool difference = isDifference(k);
        s.map = difference ? ColourMap::BlueWhiteRed : colours.map;
        s.missing = colours.missing;
        s.reversed = colours.reversed;
        // Differences fall on both sides of 0, which a logarithm cannot show.
        s.logarithmic = !difference && colours.logarithmic;
        // A typed range is of the runs' values, or with a reference of the differences.
        const bool shared = std::find(sharing.begin(), sharing.end(), k) != sharing.end();
        const bool typed = colours.range && (reference < 0 || difference);
        out.shared[k] = shared;
        // Its map and colours are set by now; its ends follow below, once for the whole group.
        if (shared)
            continue;
        // The scan's range is of the run's values and says nothing of the differences, so those
        // take theirs from what is in view.
        const RangeFrom from = typed        ? RangeFrom::Typed
                               : difference ? RangeFrom::View
                                            : RangeFrom::File;
        std::tie(s.low, s.high) =
            ScaleEnds(from, shown[k], runs[k]->low, runs[k]->high,
                      typed ? colours.range : std::nullopt, difference, s.logarithmic);
    }
    if (!sharing.empty()) {
        const bool difference = reference >= 0;
        double low = std::numeric_limits<double>::infinity(), high = -low;
        // A run whose low lies above its high has no range to add and is passed over.
        for (const std::size_t k : sharing)
            if (runs[k]->low <= runs[k]->high) {
                low = std::min(low, runs[k]->low);
                high = std::max(high, runs[k]->high);
            }
        // No run had a range: on a linear scale ScaleEnds() widens this 0 to 0 into 0 to 1.
        if (!(low <= high))
            low = high = 0;
        const RangeFrom from = colours.range ? RangeFrom::Typed
                               : difference  ? RangeFrom::View
                                             : RangeFrom::File;
        // The first panel's log setting holds for the group, as its members are either all values
        // or all differences.
        const std::pair ends = ScaleEnds(from, together(shown, sharing), low, high, colours.range,
                                         difference, out.scales[sharing.front()].logarithmic);
        for (const std::size_t k : sharing)
            std::tie(out.scales[k].low, out.scales[k].high) = ends;
    }
    return out;
}

std::string CompareBarLabel(const ScannedRun& run, const ScannedRun* reference,
                            const std::string& label, const std::string& labelUnits)
{
    // The label names one quantity: it is not given to a run in other units.
    const std::string& units = run.scanned.units;
    // With the label "Temperature (K)" for units "K", a run in "K" gets the label and one in "mm"
    // just "mm". If `labelUnits` is empty, the label goes to runs without units.
    const std::string quantity = !label.empty() && units == labelUnits ? label : units;
    if (!reference)
        return VisibleText(quantity);
    return VisibleText("difference from " + BareFileName(reference->path) +
                       (quantity.empty() ? "" : ", " + quantity));
}

bool AnyMissingInView(const ViewPlan& plan, const std::vector<double>& shown)
{
    // The values lie row after row, so cell x of row y is at y * width + x.
    const std::size_t width = plan.rowOfCell.size();
    for (std::size_t y = 0; y < plan.columnOfCell.size(); ++y) {
        // A 0 in either list marks a cell that the run does not cover; a NaN there is no missing
        // value and must not count.
        if (plan.columnOfCell[y] == 0)
            continue;
        for (std::size_t x = 0; x < width; ++x)
            if (plan.rowOfCell[x] != 0 && y * width + x < shown.size() &&
                std::isnan(shown[y * width + x]))
                return true;
    }
    return false;
}
