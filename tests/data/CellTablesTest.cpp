#include "data/CellTables.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// 3 years of 2 layers of 25 mm: history of column 2, profile of row 2, a missing value in
/// each, values with three decimals in the file.
CellSeries fixture()
{
    CellSeries s;
    s.history = {1.5, NAN, 2.25};
    s.profile = {3.125, NAN};
    s.cols = 2;
    s.rows = 3;
    s.thickness = 25;
    s.units = "g/kg";
    s.decimals = 3;
    return s;
}

// The history oldest year first, then the profile from the surface down, in one table: a
// header line of column names, a line per value naming the run, the series, its year and
// depths and the units; missing values empty; numbers with the file's decimals and a point,
// also under a comma locale.
TEST(CellTables, HistoryAndProfileInOneTable)
{
    const std::string csv = "run,series,year_bp,depth_top_mm,depth_bottom_mm,value,units\n"
                            "\"corg, run 2.asg\",history,3,25,50,1.500,g/kg\n"
                            "\"corg, run 2.asg\",history,2,25,50,,g/kg\n"
                            "\"corg, run 2.asg\",history,1,25,50,2.250,g/kg\n"
                            "\"corg, run 2.asg\",profile,2,0,25,3.125,g/kg\n"
                            "\"corg, run 2.asg\",profile,2,25,50,,g/kg\n";
    const std::string tabs = "run\tseries\tyear_bp\tdepth_top_mm\tdepth_bottom_mm\tvalue\tunits\n"
                             "corg, run 2.asg\thistory\t3\t25\t50\t1.500\tg/kg\n"
                             "corg, run 2.asg\thistory\t2\t25\t50\t\tg/kg\n"
                             "corg, run 2.asg\thistory\t1\t25\t50\t2.250\tg/kg\n"
                             "corg, run 2.asg\tprofile\t2\t0\t25\t3.125\tg/kg\n"
                             "corg, run 2.asg\tprofile\t2\t25\t50\t\tg/kg\n";
    EXPECT_EQ(CellTables(fixture(), "corg, run 2.asg", 2, 2, 3, TableStyle::Csv), csv);
    EXPECT_EQ(CellTables(fixture(), "corg, run 2.asg", 2, 2, 3, TableStyle::Tabs), tabs);
    CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(CellTables(fixture(), "corg, run 2.asg", 2, 2, 3, TableStyle::Csv), csv);
}

TEST(CellTables, NumbersAndFields)
{
    EXPECT_EQ(TableNumber(NAN, 2), "");
    EXPECT_EQ(TableNumber(0.1, -1), "0.1");
    EXPECT_EQ(TableNumber(-2.5, 3), "-2.500");
    EXPECT_EQ(TableNumber(1e-20, -1), "1e-20");
    // More decimals than a double holds would only show its binary rest.
    EXPECT_EQ(TableNumber(0.3, 28), "0.3");
    // A mean keeps the file's decimals and takes as many more as it needs to read back: never
    // rounded to a value it is not, never the rest of a binary sum.
    const struct {
        double mean;
        int decimals;
        const char* text;
    } means[] = {
        {28.000999999999987, 3, "28.001"},      {0.5, 0, "0.5"},   {1.75, 1, "1.75"},
        {1.0 / 3.0, 0, "0.333333333333"},       {2.4, 3, "2.400"}, {NAN, 2, ""},
        {0.1 + 0.2, -1, "0.30000000000000004"},
    };
    for (const auto& m : means)
        EXPECT_EQ(MeanNumber(m.mean, m.decimals), m.text) << m.mean;
    EXPECT_EQ(TableField("a \"b\"", TableStyle::Csv), "\"a \"\"b\"\"\"");
    EXPECT_EQ(TableField("a\nb\tc", TableStyle::Tabs), "a b c");
    EXPECT_EQ(TableField("plain", TableStyle::Csv), "plain");
}

} // namespace
