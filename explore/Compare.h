#pragma once

#include "explore/ColourScale.h"
#include "explore/ExploreView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Runs compared side by side: one time/depth panel per run, in a grid, on shared axes. The
// years of every run are counted from the most rows among them (row 1 the oldest year, as the
// main window places them: a run with fewer rows ends before the youngest years); each run
// keeps its own depths, so a shallower one ends where its last layer does.

/// The columns and rows of a grid of panels, filled row by row from the top left.
struct PanelGrid {
    int columns = 1, rows = 1;
};

/// How wide a panel is for its height when the grid is chosen for the space: time runs along
/// the long side.
constexpr double kPanelAspect = 1.8;

/// The grid of `count` panels: `columnsAsked` columns (at most `count`), or with 0 the columns
/// that make the panels largest at about kPanelAspect in a space of `width` x `height`.
PanelGrid GridOfPanels(int count, int columnsAsked, double width, double height);

/// Where a panel stands in its grid and which of its axes are labelled: the panels share their
/// axes, so only the outer ones are.
struct PanelPlace {
    int row = 0, column = 0;
    bool yearLabels = false;  ///< the lowest panel of its column: its years axis is labelled
    bool depthLabels = false; ///< the first of its row: its depth axis is labelled
};

/// The places of `count` panels in `grid`, in order.
std::vector<PanelPlace> PlacePanels(int count, const PanelGrid& grid);

/// The letter of panel `index` (from 0) as journals mark them: "a" to "z", then "aa", "ab"...
std::string PanelLetter(int index);

/// A panel's name: the run's bare file name, any character that would not show written out.
std::string PanelName(const ScannedRun& run);
/// The names of `runs` side by side: each its bare file name, with as many of the folders above
/// it as tell it from the others of the same name (run1/out.asg, run2/out.asg).
std::vector<std::string> PanelNames(const std::vector<const ScannedRun*>& runs);

/// Every run's file dates its years (and there is one): they can be shown as calendar years.
bool AllDated(const std::vector<const ScannedRun*>& runs);

/// The rows every year is counted from: the most among `runs`.
std::int64_t CompareRows(const std::vector<const ScannedRun*>& runs);

/// The window that shows every run whole: all their years, from the surface down to the
/// deepest layer of any.
ViewWindow WholeCompareWindow(const std::vector<const ScannedRun*>& runs);

/// The cells of panel `k` of `runs` in `window`: the run's own columns and depths, its rows
/// from the oldest year of all, none past its end (a difference from `reference`, when given
/// and not run k, covers the rows of either).
ViewPlan PlanPanel(const std::vector<const ScannedRun*>& runs, std::size_t k, int reference,
                   const ViewWindow& window);

/// Why `runs` cannot share one colour scale (their units differ, named per run), or empty.
/// With a reference, the differences must be of one quantity: every run's units those of the
/// reference.
std::string WhyNoSharedScale(const std::vector<const ScannedRun*>& runs, int reference);

/// How the panels of a comparison are coloured.
struct CompareColours {
    ColourMap map = ColourMap::Viridis; ///< of the values (the reference's, in a difference)
    bool reversed = false;
    bool logarithmic = false; ///< of the values; differences are never on a log scale
    std::optional<std::pair<double, double>> range; ///< typed: the ends of the shared scale
    bool eachScale = false;                         ///< every panel its own scale
    Colour missing = kMissingColour;                ///< of a missing value
};

/// The scales of the panels and which share one.
struct CompareScales {
    std::vector<ColourScale> scales; ///< one per panel
    /// The panels that share one scale, shown by one colour bar; a panel outside has a bar of
    /// its own.
    std::vector<bool> shared;
    /// Why the scale is not shared although asked to be (units that differ), or empty.
    std::string notice;
};

/// The scales of panels showing `shown[k]` (the values each panel shows, NaN missing) of
/// `runs`: without a reference, one scale over all runs from their scans (or typed); with one,
/// the reference its own scale of values, every other panel its difference from it on one
/// symmetric blue-white-red scale over all the differences in view (or typed). Each its own
/// when asked, or when their units differ.
CompareScales ScalesOfPanels(const std::vector<const ScannedRun*>& runs, int reference,
                             const std::vector<std::vector<double>>& shown,
                             const CompareColours& colours);

/// The label of a colour bar of `run`: its units, or `label` (the quantity and its units) when
/// given and the run is in `labelUnits`; of a difference from `reference` "difference from
/// NAME, " and that.
std::string CompareBarLabel(const ScannedRun& run, const ScannedRun* reference,
                            const std::string& label, const std::string& labelUnits = {});

/// Whether a cell of `plan` shows a missing value among `shown` (the values, NaN missing):
/// only then does a colour bar name the colour of missing values.
bool AnyMissingInView(const ViewPlan& plan, const std::vector<double>& shown);
