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

// A tick label has the decimals its step needs, and numbers too long to write out take an
// exponent with the digits that tell two ticks apart.
TEST(NumberText, TickLabels)
{
    const struct {
        double tick, step, largest;
        const char* text;
    } cases[] = {
        {0.75, 0.25, 1, "0.75"}, // not "0.8"
        {0.25, 0.25, 1, "0.25"}, // not "0.3"
        {1000, 500, 2500, "1000"},
        {2.5, 2.5, 25, "2.5"},
        {0.3, 0.1, 1, "0.3"},   // a step of 0.1 with its binary rest
        {1e-17, 0.5, 2, "0.0"}, // a tick at 0 reads 0, not -0.0 or 1e-17
        {1e200, 5e199, 1e200, "1e+200"},
        {1.5e200, 5e199, 2e200, "1.5e+200"},
        {-3e20, 1e20, 5e20, "-3e+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TickText(c.tick, c.step, c.largest), c.text) << c.tick << " by " << c.step;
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

// One rule for every number a user types, in a field or an option.
TEST(TypedNumber, WhatAFieldTakes)
{
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"5", true, 5},         {"  \t-0.5", true, -0.5},
        {"+2.5e3", true, 2500}, {"     0.50000", true, 0.5},
        {"1E-2", true, 0.01},   {".5", true, 0.5},
        {"", false, 0},         {"   ", false, 0},
        {"0,5", false, 0},      {"5 \t", true, 5},
        {"5x", false, 0},       {"1e", false, 0},
        {"inf", false, 0},      {"nan", false, 0},
        {"0x1A", false, 0},     {"1e400", false, 0},
        {"-", false, 0},        {"--5", false, 0},
    };
    for (const auto& c : cases) {
        const std::optional<double> v = TypedNumber(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
        if (c.ok && v) {
            EXPECT_DOUBLE_EQ(*v, c.value) << '"' << c.text << '"';
        }
    }
    const struct {
        const char* text;
        bool ok;
        long long value;
    } ints[] = {
        {"  10000", true, 10000},
        {"-50", true, -50},
        {"+7", true, 7},
        {"2147483647", true, 2147483647},
        {"9223372036854775808", false, 0},
        {"5.0", false, 0},
        {"", false, 0},
        {"12 ", true, 12},
        {"$1A", false, 0},
        {"+-5", false, 0},
        {"-+5", false, 0},
        {"++5", false, 0},
    };
    for (const auto& c : ints) {
        const std::optional<std::int64_t> v = TypedInteger(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
        if (c.ok && v) {
            EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(TypedNumber, WhyNot)
{
    EXPECT_EQ(NotANumberText("0,5"), "\"0,5\" is not a number: write a decimal point, not a comma");
    EXPECT_EQ(NotANumberText("abc", "an integer"), "\"abc\" is not an integer");
    EXPECT_EQ(NotANumberText(" \t"), "it is empty");
}

} // namespace
