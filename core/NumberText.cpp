#include "core/NumberText.h"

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
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

std::string padded(std::string text, int width)
{
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

} // namespace

std::string FixedText(double value, int width, int decimals)
{
    // The largest double has 309 digits before the point.
    char text[400];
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

double CLocaleStrtod(std::string_view text)
{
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
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(tick))
        return GeneralText(tick, 6);
    if (std::abs(tick) < step * 1e-6)
        tick = 0;
    largest = std::max({std::abs(largest), std::abs(tick), step});
    if (largest < 1e15 && step >= 1e-9) {
        // The fewest decimals that write the step whole (to a binary rest).
        int decimals = 0;
        for (; decimals < 12; ++decimals) {
            const double scaled = step * std::pow(10.0, decimals);
            if (std::abs(scaled - std::round(scaled)) <= 1e-9 * scaled)
                break;
        }
        return FixedText(tick, 0, decimals);
    }
    const int digits =
        static_cast<int>(std::floor(std::log10(largest)) - std::floor(std::log10(step))) + 1;
    return GeneralText(tick, std::clamp(digits, 1, 15));
}
