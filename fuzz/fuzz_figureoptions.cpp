// The options of a figure taken from their texts, as vosterim-render --figure and the explore
// window's dialog take them: a text that is taken gives values within the documented limits
// that read the same as the text (a number written as a number, nothing more, nothing less), a
// text that is refused leaves every option as it was and the message names the option, and the
// check of the options together refuses exactly the sets that do not go together.
//
// Input: a byte of flags (1 logarithmic, 2 mean, 4 reversed), then texts cut at FF FE, taken in
// turn as the figure's file name (its suffix the format), --cmap, --range, --years, --depth,
// --size and --dpi, and again from the start for any texts after those: a later one given for
// the same option replaces the earlier one.
#include "core/AppError.h"
#include "explore/ColourScale.h"
#include "explore/FigureOptions.h"
#include "FuzzPieces.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "disagreement: %s\n", what);
        std::abort();
    }
}

bool digits(const std::string& s, std::size_t& i)
{
    const std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    return i > start;
}

/// `text` without the blanks and tabs at either end, which every typed number may have.
std::string trimmed(const std::string& text)
{
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

/// A number as a person writes one: an optional sign, digits with an optional fraction after a
/// point (or a point and digits), an optional exponent; the whole text but blanks at either end.
bool writtenNumber(const std::string& text)
{
    const std::string s = trimmed(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool any = digits(s, i);
    if (i < s.size() && s[i] == '.') {
        ++i;
        any = digits(s, i) || any;
    }
    if (!any)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digits(s, i))
            return false;
    }
    return i == s.size();
}

/// A whole number: an optional sign and digits, the whole text but blanks at either end.
bool writtenInteger(const std::string& text)
{
    const std::string s = trimmed(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    return digits(s, i) && i == s.size();
}

/// The number the C library reads in `text`, when it reads all of it.
bool readsAs(const std::string& given, double value)
{
    const std::string text = trimmed(given);
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && read == value;
}

bool readsAs(const std::string& given, long long value)
{
    const std::string text = trimmed(given);
    char* end = nullptr;
    const long long read = std::strtoll(text.c_str(), &end, 10);
    return end == text.c_str() + text.size() && read == value;
}

/// The two sides of `text` at the first of `separators`.
bool sides(const std::string& text, const char* separators, std::string& a, std::string& b)
{
    const auto at = text.find_first_of(separators);
    if (at == std::string::npos)
        return false;
    a = text.substr(0, at);
    b = text.substr(at + 1);
    return true;
}

bool sameOptions(const FigureOptions& a, const FigureOptions& b)
{
    return a.format == b.format && a.map == b.map && a.reversed == b.reversed &&
           a.logarithmic == b.logarithmic && a.mean == b.mean && a.range == b.range &&
           a.years == b.years && a.depth == b.depth && a.width == b.width && a.height == b.height &&
           a.dpi == b.dpi && a.title == b.title && a.rangeText == b.rangeText &&
           a.printedInches == b.printedInches && a.sizeText == b.sizeText;
}

/// What every option set holds, whatever was taken: values within the limits.
void checkLimits(const FigureOptions& o)
{
    check(o.width >= 100 && o.width <= 20000 && o.height >= 100 && o.height <= 20000 &&
              static_cast<long long>(o.width) * o.height <= FigureOptions::kMostPixels,
          "a size outside the limits");
    check(o.dpi >= 100 && o.dpi <= 600, "a dpi outside the limits");
    if (o.range) {
        const auto [low, high] = *o.range;
        check(std::isfinite(low) && std::isfinite(high) && low < high, "a range not low to high");
        check(low > -kMostAxisValue && high < kMostAxisValue && high - low < kMostAxisValue &&
                  high - low > 1e-280,
              "a range no colour bar can show");
    }
    if (o.years)
        check(o.years->first > o.years->second, "years not old to young");
    if (o.depth) {
        const auto [top, bottom] = *o.depth;
        check(std::isfinite(top) && std::isfinite(bottom) && top >= 0 && top < bottom,
              "a depth not top to bottom");
        check(bottom < kMostAxisValue && bottom - top > 1e-280, "a depth no axis can show");
    }
}

/// A taken text gives what it says.
void checkTaken(int option, const std::string& text, const FigureOptions& o)
{
    std::string a, b;
    switch (option) {
    case 0: {
        const auto dot = text.rfind('.');
        check(dot != std::string::npos, "a format without a suffix");
        std::string suffix = text.substr(dot + 1);
        for (char& c : suffix)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char* const names[] = {"png", "pdf", "svg"};
        check(suffix == names[static_cast<int>(o.format)], "a format not of its suffix");
        break;
    }
    case 1:
        check(ColourMapName(o.map) == text, "a colour map not of its name");
        break;
    case 2:
        check(sides(text, ":", a, b) && writtenNumber(a) && writtenNumber(b),
              "a range taken from what is no number");
        check(readsAs(a, o.range->first) && readsAs(b, o.range->second),
              "a range that is not the numbers written");
        check(o.rangeText == text, "the range's text");
        break;
    case 3:
        check(sides(text, ":", a, b) && writtenInteger(a) && writtenInteger(b),
              "years taken from what is no whole number");
        check(readsAs(a, static_cast<long long>(o.years->first)) &&
                  readsAs(b, static_cast<long long>(o.years->second)),
              "years that are not the numbers written");
        break;
    case 4:
        check(sides(text, ":", a, b) && writtenNumber(a) && writtenNumber(b),
              "a depth taken from what is no number");
        check(readsAs(a, o.depth->first) && readsAs(b, o.depth->second),
              "a depth that is not the numbers written");
        break;
    case 5:
        if (o.printedInches) {
            // A printed size: its pixels at the resolution, the nearest whole numbers.
            check(std::llabs(std::llround(o.printedInches->first * o.dpi) - o.width) == 0 &&
                      std::llabs(std::llround(o.printedInches->second * o.dpi) - o.height) == 0,
                  "a printed size that is not its pixels at the resolution");
            break;
        }
        {
            const bool px = text.size() > 2 && text.compare(text.size() - 2, 2, "px") == 0;
            const std::string pixels = px ? text.substr(0, text.size() - 2) : text;
            check(sides(pixels, "xX", a, b) && writtenInteger(a) && writtenInteger(b),
                  "a size taken from what is no whole number");
            check(readsAs(a, static_cast<long long>(o.width)) &&
                      readsAs(b, static_cast<long long>(o.height)),
                  "a size that is not the numbers written");
        }
        break;
    case 6:
        check(writtenInteger(text) && readsAs(text, static_cast<long long>(o.dpi)),
              "a dpi that is not the number written");
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    FigureOptions o;
    o.logarithmic = data[0] & 1;
    o.mean = data[0] & 2;
    o.reversed = data[0] & 4;
    using Set = void (FigureOptions::*)(const std::string&);
    static const Set setters[] = {&FigureOptions::setFormatOf, &FigureOptions::setMap,
                                  &FigureOptions::setRange,    &FigureOptions::setYears,
                                  &FigureOptions::setDepth,    &FigureOptions::setSize,
                                  &FigureOptions::setDpi};
    static const char* const names[] = {"--figure: \"", "--cmap: \"", "--range: \"", "--years: \"",
                                        "--depth: \"",  "--size: \"", "--dpi: \""};
    const std::vector<std::string> texts = splitPieces(data, size, 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int option = static_cast<int>(i % 7);
        const FigureOptions before = o;
        try {
            (o.*setters[option])(texts[i]);
            checkTaken(option, texts[i], o);
        } catch (const AppError& e) {
            check(sameOptions(o, before), "a refused text changed the options");
            check(std::string(e.what()).rfind(names[option], 0) == 0,
                  "a refusal that does not name its option");
        }
        checkLimits(o);
    }

    // Together: the axes need room at the resolution asked for (in whole numbers: a width of at
    // least 320 px at 96 dpi), a log scale a range reaching above 0.
    const bool roomy = 96LL * o.width >= 320LL * o.dpi && 96LL * o.height >= 200LL * o.dpi;
    const bool logFits = !(o.logarithmic && o.range && !(o.range->second > 0));
    try {
        o.check();
        check(roomy && logFits, "options that do not go together were taken");
    } catch (const AppError& e) {
        check(!(roomy && logFits), "options that go together were refused");
        const std::string said = e.what();
        check(said.rfind(roomy ? "--range: " : "--size: ", 0) == 0,
              "a refusal that does not name its option");
    }
    return 0;
}
