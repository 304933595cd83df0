#include "core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <clocale>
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
