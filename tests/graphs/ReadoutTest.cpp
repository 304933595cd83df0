/*
 * Runs a table of cells through ReadoutText and compares each whole sentence, the rows sharing one
 * grey and one two-class session.
 */
#include "graphs/Readout.h"
#include "data/Session.h"

#include <gtest/gtest.h>

TEST(Readout, TellsYearDepthValueAndClass)
{
    Session grey;
    grey.grayscale = true;
    Session classes;
    classes.grayscale = false;
    classes.legend.count = 2;
    // The leading blanks must not reach the readout, which expects "class 1: sand".
    classes.legend.at(1) = {0, 10, 255, "  sand"};
    classes.legend.at(2) = {10, 20, 0, ""};
    const struct {
        const Session* s;
        long long year;
        // Counts from 1: column 11 at 25 mm spans (11 - 1) * 25 = 250 to 275 mm; 0 drops the
        // depth.
        int col;
        // A value of -999 reads as "missing".
        double thickness, value;
        const char* units;
        const char* text;
    } cases[] = {
        {&grey, 1234, 11, 25, 12.345, " g/kg",
         "Year 1234 BP, depth 250 to 275 mm (column 11): 12.345 g/kg"},
        {&grey, 5, 1, 50, -999, " %", "Year 5 BP, depth 0 to 50 mm (column 1): missing"},
        {&grey, 5, 0, 50, -999, " %", "Year 5 BP: missing"},
        {&grey, 5, 2, 50, 0.000123456789, "",
         "Year 5 BP, depth 50 to 100 mm (column 2): 0.000123457"},
        {&classes, 7, 1, 50, 3, " %", "Year 7 BP, depth 0 to 50 mm (column 1): 3 %, class 1: sand"},
        {&classes, 7, 1, 50, 15, " %", "Year 7 BP, depth 0 to 50 mm (column 1): 15 %, class 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadoutText(*c.s, c.year, c.col, c.thickness, c.value, c.units), c.text);
}
