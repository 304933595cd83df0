#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as text, always with a decimal point: none of these depend on the C locale, which
// Qt sets from the user's environment (a German desk would otherwise write "0,50000" and read
// "1.5" as 1).

/// `value` in fixed-point form with `decimals` decimals, right-aligned (padded with blanks) in at
/// least `width` characters: what printf's "%*.*f" gives in the "C" locale.
std::string FixedText(double value, int width, int decimals);

/// `value` with at most `precision` significant digits, trailing zeros dropped: what printf's
/// "%.*g" gives in the "C" locale.
std::string GeneralText(double value, int precision);

/// `text` without the blanks and tabs at either end (a legend's class name, a units text).
std::string TrimmedText(const std::string& text);

/// The value of a decimal number text as strtod reads it in the "C" locale; the caller has
/// checked its shape. Used where std::from_chars gives up: numbers that underflow.
double CLocaleStrtod(std::string_view text);

/// The label of an axis tick at `tick`, ticks lying `step` apart on an axis whose numbers reach
/// `largest` (in magnitude): with as many decimals as the step needs (0.25 and 0.75, never 0.3
/// and 0.8), or, for numbers too long to write out (1e15 and beyond), in exponent form with
/// the significant digits that tell two ticks apart. A tick within a millionth of a step of 0
/// reads "0".
std::string TickText(double tick, double step, double largest);

/// A year as the readouts write it: a whole year as an integer ("1234"), any other to a
/// millionth of a year in its shortest form ("1850.5", "1859.916667").
std::string YearText(double year);

/// A single-precision float's value as the shortest decimal that reads back as that float.
std::string FloatText(float value);

/// The present of years before present: 1950 AD.
inline constexpr double kPresentYearAd = 1950;

/// A year BP as a calendar year: "1850.5 AD", "500 BC" (year 0 being 1 BC).
std::string CalendarYearText(double yearBp);

/// A number typed by a user, in a window's field or in a command-line option: the one rule for
/// all of them. Blanks and tabs at either end are left out; then one sign at most, digits with
/// a decimal point (never a comma, whatever the locale), and an exponent: "-0.5", "+2.5e3",
/// ".5". Nothing else, no "inf" or "nan", and no number beyond the range of a double; a number
/// too small for one reads as the nearest it can hold. None when the text is not such a number.
std::optional<double> TypedNumber(std::string_view text);

/// A whole number typed by a user, by the same rule without a point or an exponent.
std::optional<std::int64_t> TypedInteger(std::string_view text);

/// Why `text` is not `kind` ("a number", "an integer"), for a message that names the field
/// before it: `"0,5" is not a number: write a decimal point, not a comma`, or "it is empty".
std::string NotANumberText(std::string_view text, const char* kind = "a number");
