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
