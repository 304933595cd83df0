#pragma once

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
