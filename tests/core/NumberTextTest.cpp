#include "core/NumberText.h"

#include "CommaLocale.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

std::string printfText(const char* format, int a, int b, double v)
{
    char text[512];
    std::snprintf(text, sizeof text, format, a, b, v);
    return text;
}

const double kValues[] = {0.0,    0.5,       -0.5,    12.345678, 2.5,        3.5,
                          -999,   1e-7,      1234.5,  1e15,      1e300,      -0.0,
                          87.125, 1.0 / 3.0, 2500.25, 1e-320,    123456789.0};

TEST(NumberText, AsPrintfWritesInTheCLocale)
{
    for (const double v : kValues) {
        for (const auto& [width, decimals] : {std::pair{12, 5}, {5, 0}, {5, 2}, {0, 3}})
            EXPECT_EQ(FixedText(v, width, decimals), printfText("%*.*f", width, decimals, v)) << v;
        char general[64];
        std::snprintf(general, sizeof general, "%.6g", v);
        EXPECT_EQ(GeneralText(v, 6), general) << v;
    }
}

// A German desk: the C functions would write and read a decimal comma.
TEST(NumberText, DecimalPointUnderACommaLocale)
{
    CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    EXPECT_EQ(printfText("%*.*f", 0, 1, 0.5), "0,5"); // the fault the program must not show
    EXPECT_EQ(FixedText(0.5, 12, 5), "     0.50000");
    EXPECT_EQ(FixedText(12.5, 5, 2), "12.50");
    EXPECT_EQ(FixedText(2500, 5, 0), " 2500");
    EXPECT_EQ(GeneralText(1234.5, 6), "1234.5");
    EXPECT_EQ(GeneralText(0.000125, 6), "0.000125");
    EXPECT_EQ(CLocaleStrtod("1.5"), 1.5);
    EXPECT_EQ(CLocaleStrtod("1.5e-400"), 0.0);
}

} // namespace
