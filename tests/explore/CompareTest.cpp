#include "explore/Compare.h"

#include "DataFileText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

namespace {

// Panels fill the grid row by row; the years axis is labelled on the lowest panel of each
// column (above a gap of a short last row too), the depth axis on the first of each row.
TEST(Compare, PanelsSharingAxesLabelOnlyTheOuterOnes)
{
    const struct {
        int count, columns;
        int rows;
        std::string yearLabelled, depthLabelled; ///< per panel, 1 labelled
    } cases[] = {
        {1, 0, 1, "1", "1"},
        {2, 1, 2, "01", "11"},
        {5, 2, 3, "00011", "10101"},
        {7, 3, 3, "0000111", "1001001"},
        {24, 5, 5, std::string(19, '0') + "11111", "100001000010000100001000010000"},
    };
    for (const auto& c : cases) {
        const PanelGrid grid = GridOfPanels(c.count, c.columns == 0 ? 9 : c.columns, 100, 100);
        EXPECT_EQ(grid.rows, c.rows) << c.count;
        const std::vector<PanelPlace> places = PlacePanels(c.count, grid);
        ASSERT_EQ(places.size(), static_cast<std::size_t>(c.count));
        std::string year, depth;
        for (std::size_t k = 0; k < places.size(); ++k) {
            year += places[k].yearLabels ? '1' : '0';
            depth += places[k].depthLabels ? '1' : '0';
            EXPECT_EQ(places[k].row * grid.columns + places[k].column, static_cast<int>(k));
        }
        EXPECT_EQ(year, c.yearLabelled) << c.count;
        EXPECT_EQ(depth, c.depthLabelled.substr(0, static_cast<std::size_t>(c.count))) << c.count;
    }
}

// With no columns asked for, the grid is the one whose panels come out largest at about
// twice as wide as high: one column in a tall window, one row in a very wide one.
TEST(Compare, TheGridFitsTheWindowsShape)
{
    const struct {
        int count;
        double width, height;
        int columns;
    } cases[] = {
        {1, 800, 600, 1},  {2, 800, 900, 1},    {2, 3000, 400, 2},
        {6, 1200, 900, 2}, {24, 1600, 1000, 5}, {5, 2000, 2000, 2},
    };
    for (const auto& c : cases) {
        const PanelGrid grid = GridOfPanels(c.count, 0, c.width, c.height);
        EXPECT_EQ(grid.columns, c.columns) << c.count << " in " << c.width << "x" << c.height;
        EXPECT_GE(grid.columns * grid.rows, c.count);
    }
    EXPECT_EQ(GridOfPanels(3, 8, 100, 100).columns, 3); // never more columns than panels
}

// Runs of one file name in other folders are told apart by their folders, as far up as needed.
TEST(Compare, PanelNamesTellRunsOfOneNameApart)
{
    ScannedRun a, b, c, d;
    a.path = "/m/wet/run1/out.asg";
    b.path = "/m/dry/run1/out.asg";
    c.path = "/m/dry/run2/other.asg";
    d.path = "/m/dry/run1/out.asg"; // the same file twice: one name
    EXPECT_EQ(PanelNames({&a, &b, &c}),
              (std::vector<std::string>{"wet/run1/out.asg", "dry/run1/out.asg", "other.asg"}));
    EXPECT_EQ(PanelNames({&b, &d}), (std::vector<std::string>{"out.asg", "out.asg"}));
}

TEST(Compare, PanelLettersRunOnPastZ)
{
    EXPECT_EQ(PanelLetter(0), "a");
    EXPECT_EQ(PanelLetter(25), "z");
    EXPECT_EQ(PanelLetter(26), "aa");
    EXPECT_EQ(PanelLetter(27), "ab");
}

struct Runs {
    TempFolder folder;
    std::vector<ScannedRun> scanned;
    std::vector<const ScannedRun*> runs() const
    {
        std::vector<const ScannedRun*> out;
        for (const ScannedRun& r : scanned)
            out.push_back(&r);
        return out;
    }
    /// A run of `cols` layers of `thickness` mm over `rows` years, value row * 100 + col + add.
    void add(const std::string& name, int cols, int rows, double thickness, double add = 0,
             const std::string& units = "mg")
    {
        scanned.push_back(ScanRun(folder.write(
            name, dataFileText(
                      cols, rows, thickness,
                      [&](int r, int c) { return std::to_string(r * 100 + c + add); }, units))));
    }
};

// Every run at its own depths: a shallower run's cells end at its last layer, and a run with
// fewer rows ends before the youngest years (its rows counted from the oldest year of all).
TEST(Compare, EachPanelHoldsItsRunAtItsTrueDepthsAndYears)
{
    Runs r;
    r.add("deep.asg", 10, 40, 20);   // 200 mm, 40 years
    r.add("shallow.asg", 4, 30, 25); // 100 mm, 30 years
    const auto runs = r.runs();
    ViewWindow window = WholeCompareWindow(runs);
    EXPECT_EQ(window.oldYear, 40);
    EXPECT_EQ(window.bottomMm, 200);
    window.width = 40;
    window.height = 200;
    const ViewPlan deep = PlanPanel(runs, 0, -1, window);
    const ViewPlan shallow = PlanPanel(runs, 1, -1, window);
    EXPECT_EQ(deep.columnOfCell.size(), 10u);
    EXPECT_EQ(deep.lastMm, 190);
    ASSERT_EQ(shallow.columnOfCell.size(), 4u);
    EXPECT_EQ(shallow.firstMm, 12.5);
    EXPECT_EQ(shallow.lastMm, 87.5); // the centre of its last layer, 75..100 mm
    // Its 30 rows are the years 40 to 11 BP; none is planned after them.
    EXPECT_EQ(shallow.rowOfCell.size(), 30u);
    EXPECT_EQ(shallow.lastRow, 30);
    EXPECT_EQ(shallow.lastYear, 40 + 1 - 30.5);

    std::atomic<bool> cancel{false};
    const ViewValues v = ReadView(shallow, *runs[1], nullptr, false, cancel);
    EXPECT_EQ(v.at(v.first, 0, 0), 101);
    EXPECT_EQ(v.at(v.first, 29, 3), 3004);

    // Zoomed past its end, a shorter run shows nothing.
    window.oldYear = 8;
    window.youngYear = 0;
    EXPECT_TRUE(PlanPanel(runs, 1, -1, window).empty());
    EXPECT_FALSE(PlanPanel(runs, 0, -1, window).empty());
    // As a difference from the longer one it covers the rows of either: missing past its end.
    EXPECT_FALSE(PlanPanel(runs, 1, 0, window).empty());
}

// A difference panel holds the run's value minus the reference's, row by row, the
// reference's layer holding the depth of the centre of the run's: against a plain
// computation from the values written.
TEST(Compare, ADifferenceFromTheReferenceIsTheRunMinusItsPairedCell)
{
    Runs r;
    r.add("ref.asg", 6, 20, 10, 0.5);  // 60 mm
    r.add("run.asg", 3, 25, 20, 7.25); // 60 mm, 5 years more
    const auto runs = r.runs();
    ViewWindow window = WholeCompareWindow(runs);
    window.width = 100;
    window.height = 100;
    const ViewPlan plan = PlanPanel(runs, 1, 0, window);
    std::atomic<bool> cancel{false};
    const ViewValues v = ReadView(plan, *runs[1], runs[0], false, cancel);
    ASSERT_EQ(v.width, 25);
    ASSERT_EQ(v.height, 3);
    for (int x = 0; x < v.width; ++x)
        for (int y = 0; y < v.height; ++y) {
            const int row = x + 1, col = y + 1;
            const double mine = row * 100 + col + 7.25;
            // The centre of layer col (20 mm each) lies in the reference's layer of 10 mm.
            const int refCol = static_cast<int>(((col - 0.5) * 20) / 10) + 1;
            const double theirs = row <= 20 ? row * 100 + refCol + 0.5 : NAN;
            const double got = v.at(v.difference, x, y);
            if (std::isnan(theirs))
                EXPECT_TRUE(std::isnan(got)) << x << "," << y;
            else
                EXPECT_EQ(got, mine - theirs) << x << "," << y;
        }
}

// One scale over runs of other ranges spans them all; typed, it is what was typed; each its
// own when asked or when the units differ, and why is said.
TEST(Compare, OneScaleOverAllRunsUnlessTheirUnitsDiffer)
{
    Runs r;
    r.add("a.asg", 2, 5, 10, 0);    // 101 .. 502
    r.add("b.asg", 2, 5, 10, 1000); // 1101 .. 1502
    const auto runs = r.runs();
    const std::vector<std::vector<double>> shown(2);
    CompareColours colours;
    CompareScales s = ScalesOfPanels(runs, -1, shown, colours);
    EXPECT_TRUE(s.notice.empty());
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(s.shared[k]);
        EXPECT_EQ(s.scales[k].low, 101);
        EXPECT_EQ(s.scales[k].high, 1502);
        EXPECT_EQ(s.scales[k].map, ColourMap::Viridis);
    }
    colours.range = std::pair{0.0, 2000.0};
    s = ScalesOfPanels(runs, -1, shown, colours);
    EXPECT_EQ(s.scales[1].low, 0);
    EXPECT_EQ(s.scales[1].high, 2000);

    colours.range.reset();
    colours.eachScale = true;
    s = ScalesOfPanels(runs, -1, shown, colours);
    EXPECT_FALSE(s.shared[0]);
    EXPECT_EQ(s.scales[0].high, 502);
    EXPECT_EQ(s.scales[1].low, 1101);

    r.add("c.asg", 2, 5, 10, 0, "%");
    colours.eachScale = false;
    s = ScalesOfPanels(r.runs(), -1, std::vector<std::vector<double>>(3), colours);
    EXPECT_EQ(s.notice, "The units differ (a.asg: mg, b.asg: mg, c.asg: %): the runs cannot "
                        "share a scale, each has its own");
    EXPECT_EQ(s.shared, std::vector<bool>(3, false));
    EXPECT_EQ(s.scales[2].high, 502);
}

// With a reference, the differences share one symmetric blue-white-red scale over all of
// them in view; the reference keeps a scale of its values.
TEST(Compare, DifferencesShareOneSymmetricScale)
{
    Runs r;
    r.add("ref.asg", 2, 5, 10);
    r.add("b.asg", 2, 5, 10, 3);
    r.add("c.asg", 2, 5, 10, -8);
    const std::vector<std::vector<double>> shown{{101, 502}, {3, 2, NAN}, {-8, -1}};
    CompareColours colours;
    colours.logarithmic = true;
    const CompareScales s = ScalesOfPanels(r.runs(), 0, shown, colours);
    EXPECT_EQ(s.shared, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(s.scales[0].map, ColourMap::Viridis);
    EXPECT_TRUE(s.scales[0].logarithmic);
    for (int k : {1, 2}) {
        EXPECT_EQ(s.scales[k].map, ColourMap::BlueWhiteRed);
        EXPECT_FALSE(s.scales[k].logarithmic);
        EXPECT_EQ(s.scales[k].low, -8);
        EXPECT_EQ(s.scales[k].high, 8);
    }
    EXPECT_EQ(CompareBarLabel(*r.runs()[1], r.runs()[0], ""), "difference from ref.asg, mg");
    EXPECT_EQ(CompareBarLabel(*r.runs()[1], nullptr, ""), "mg");
    EXPECT_EQ(CompareBarLabel(*r.runs()[1], nullptr, "Organic carbon (g/kg)", "mg"),
              "Organic carbon (g/kg)");
    EXPECT_EQ(CompareBarLabel(*r.runs()[1], r.runs()[0], "Organic carbon", "mg"),
              "difference from ref.asg, Organic carbon");
    EXPECT_EQ(CompareBarLabel(*r.runs()[1], nullptr, "Organic carbon (g/kg)", "%"), "mg");
}

// Only a missing value in a cell of the view counts: not the background past a run's end.
TEST(Compare, MissingIsNamedOnlyWhenACellInViewIsMissing)
{
    ViewPlan plan;
    plan.rowOfCell = {1, 2, 0};
    plan.columnOfCell = {1, 0};
    EXPECT_FALSE(AnyMissingInView(plan, {1, 2, NAN, NAN, NAN, NAN}));
    EXPECT_TRUE(AnyMissingInView(plan, {1, NAN, 3, 4, 5, 6}));
}

} // namespace
