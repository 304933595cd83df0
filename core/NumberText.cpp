/*
 * Converts numbers to text and typed text to numbers with a decimal point, whatever the locale.
 * Writing goes through std::to_chars into a stack buffer, with a fallback if that fails. Reading
 * trims the text, checks its shape and lets std::from_chars convert it; a real number reported out
 * of range is read again by CLocaleStrtod.
 */
#include "core/NumberText.h"

#include "core/AppError.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

/// The "C" locale, made once for the whole run.
locale_t cLocale()
{
    // newlocale can fail and return null, which CLocaleStrtod tests for; the object is never
    // freed.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

std::string padded(std::string text, int width)
{
    // A negative width cast to size_t would be huge, hence the first test. Longer text is left
    // whole: "2.50" gets two blanks for width 6, none for 3.
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

} // namespace

std::string FixedText(double value, int width, int decimals)
{
    // The largest double has 309 digits before the point.
    char text[400];
    // At most a sign, 309 digits, a point and 40 decimals: 351 characters, which fit the buffer.
    decimals = std::clamp(decimals, 0, 40);
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return padded(ec == std::errc() ? std::string(text, end) : std::string("?"), width);
}

std::string GeneralText(double value, int precision)
{
    char text[64];
    precision = std::clamp(precision, 1, 17);
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

std::string YearText(double year)
{
    // To a millionth of a year (half a minute): the rest is the binary noise of a conversion
    // from days (1859.9166666666667 is 1859.916667).
    if (std::isfinite(year) && std::abs(year) < 1e9)
        year = std::round(year * 1e6) / 1e6;
    // Tested after the rounding, so that 1849.9999999999 reads "1850" too. Below 9e18 the cast to
    // long long can't overflow.
    if (std::isfinite(year) && year == std::floor(year) && std::abs(year) < 9e18)
        return std::to_string(static_cast<long long>(year));
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, year, std::chars_format::fixed);
    return ec == std::errc() ? std::string(text, end) : GeneralText(year, 17);
}

std::string FloatText(float value)
{
    char text[64];
    // The float overload keeps this short: 0.1f gives "0.1", where the same value passed as a
    // double would give "0.10000000149011612".
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : GeneralText(value, 9);
}

std::string CalendarYearText(double yearBp)
{
    // There is no year 0: 1950 BP gives 0 and so "1 BC", 2449 BP gives -499 and so "500 BC".
    const double ad = kPresentYearAd - yearBp;
    return ad >= 1 ? YearText(ad) + " AD" : YearText(1 - ad) + " BC";
}

double CLocaleStrtod(std::string_view text)
{
    // A string_view need not end in a null character, which strtod needs to stop at.
    const std::string copy(text);
    if (const locale_t c = cLocale())
        return strtod_l(copy.c_str(), nullptr, c);
    return std::strtod(copy.c_str(), nullptr);
}

std::string TrimmedText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string TickText(double tick, double step, double largest)
{
    // Written as a negation so that a NaN step, which fails the comparison, also ends here.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(tick))
        return GeneralText(tick, 6);
    if (std::abs(tick) < step * 1e-6)
        tick = 0;
    largest = std::max({std::abs(largest), std::abs(tick), step});
    if (largest < 1e15 && step >= 1e-9) {
        // The fewest decimals that write the step whole (to a binary rest).
        int decimals = 0;
        // For a step of 0.25 the scaled values are 0.25, 2.5 and 25, so the loop stops at 2
        // decimals; 1/3 never comes out whole and gets 12.
        for (; decimals < 12; ++decimals) {
            const double scaled = step * std::pow(10.0, decimals);
            if (std::abs(scaled - std::round(scaled)) <= 1e-9 * scaled)
                break;
        }
        return FixedText(tick, 0, decimals);
    }
    // The distance between the leading digits of the largest number and of the step, plus one:
    // 2e15 in steps of 1e14 gives 15 - 14 + 1 = 2, enough for "1.1e+15".
    const int digits =
        static_cast<int>(std::floor(std::log10(largest)) - std::floor(std::log10(step))) + 1;
    return GeneralText(tick, std::clamp(digits, 1, 15));
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// `text` without the blanks and tabs at either end.
std::string_view trimmed(std::string_view text)
{
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

/// Whether `t` is a sign? digits [. digits] [e sign? digits], with at least one digit in the
/// mantissa, the whole text.
bool isDecimalNumber(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digits;
    }
    // Digits on either side of the point count, so "5." and ".5" pass and "." does not.
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == t.size();
}

} // namespace

std::optional<double> TypedNumber(std::string_view text)
{
    const std::string_view t = trimmed(text);
    if (!isDecimalNumber(t))
        return std::nullopt;
    // from_chars reads a point whatever the locale; it refuses a leading "+".
    const char* b = t.data();
    const char* e = b + t.size();
    if (*b == '+')
        ++b;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(b, e, v, std::chars_format::general);
    if (ptr != e)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        v = CLocaleStrtod(t); // an underflow reads as a tiny number; an overflow as infinity
    else if (ec != std::errc())
        return std::nullopt;
    // 1e400 comes back from strtod as infinity and is refused here, while 1e-400 reads as 0 and
    // passes.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> TypedInteger(std::string_view text)
{
    std::string_view t = trimmed(text);
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty() || !isDigit(t.front()))
            return std::nullopt; // one sign only
    }
    if (t.empty() || !(isDigit(t.front()) || (t.front() == '-' && t.size() > 1 && isDigit(t[1]))))
        return std::nullopt;
    std::int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
    // Refuses numbers beyond 64 bits, and text such as "1.5", where the reading stops at the
    // point.
    if (ec != std::errc() || ptr != t.data() + t.size())
        return std::nullopt;
    return v;
}

std::string NotANumberText(std::string_view text, const char* kind)
{
    if (trimmed(text).empty())
        return "it is empty";
    const std::string shown = "\"" + VisibleText(text, 40) + "\" is not " + kind;
    if (text.find(',') != std::string_view::npos)
        return shown + ": write a decimal point, not a comma";
    return shown;
}
