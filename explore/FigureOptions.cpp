/*
 * Turns the texts typed for a figure's options into checked values, throwing AppError with the
 * option and the text when one does not fit. The setters that take a pair work alike: cut the text
 * in two, read both halves, test their order or limits, and store them last, so a refused text
 * leaves the old pair in place. Size and resolution share state: setSize makes pixels of a printed
 * size at the current dpi and keeps the inches, from which setDpi works the pixels out anew. What
 * depends on several options together waits for check(), which has to run after they are all set.
 */
#include "explore/FigureOptions.h"

#include "core/AppError.h"
#include "core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// Never returns, which lets a caller go straight on to use a value it has just tested, such as
// *two in pairOf.
[[noreturn]] void wrong(const char* option, const std::string& text, const std::string& why)
{
    throw AppError(std::string(option) + ": \"" + VisibleText(text, 60) + "\" " + why);
}

/// A number as every typed number is read; and a whole number.
std::optional<double> numberOf(std::string_view text)
{
    return TypedNumber(text);
}

std::optional<std::int64_t> integerOf(std::string_view text)
{
    return TypedInteger(text);
}

/// The two values either side of the first of `separators` in `text`, each read by `read`;
/// nothing when there is no separator or either side is no value.
template <class T>
std::optional<std::pair<T, T>> twoOf(const std::string& text, const char* separators,
                                     std::optional<T> (*read)(std::string_view))
{
    // The first separator alone cuts the text: "1:2:3" gives "1" and "2:3", and `read` decides
    // whether the second half is a number.
    const auto at = text.find_first_of(separators);
    if (at == std::string::npos)
        return std::nullopt;
    const std::optional<T> a = read(std::string_view(text).substr(0, at));
    // A separator at the very end is within bounds: at + 1 is then the length of the text, which
    // substr accepts, and `read` gets an empty half.
    const std::optional<T> b = read(std::string_view(text).substr(at + 1));
    if (!a || !b)
        return std::nullopt;
    return std::pair<T, T>{*a, *b};
}

/// "A:B" as two numbers; `what` names them in a message.
std::pair<double, double> pairOf(const char* option, const std::string& text, const char* what)
{
    const auto two = twoOf(text, ":", numberOf);
    if (!two)
        wrong(option, text,
              std::string("is not ") + what + ", two numbers with a decimal point and a colon" +
                  (text.find(',') != std::string::npos ? " (write 0.5, not 0,5)" : ""));
    return *two;
}

} // namespace

void FigureOptions::setFormatOf(const std::string& path, const char* option)
{
    // The last dot of the whole path counts, so "run.v2.PDF" gives "pdf". Without a dot the suffix
    // stays empty and is refused below.
    const auto dot = path.rfind('.');
    std::string suffix = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF, which bytes above 127 are where char is signed.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (suffix == "png")
        format = Format::Png;
    else if (suffix == "pdf")
        format = Format::Pdf;
    else if (suffix == "svg")
        format = Format::Svg;
    else
        wrong(option, path, "ends in neither .png, .pdf nor .svg, which choose the format");
}

void FigureOptions::setMap(const std::string& text)
{
    const std::optional<ColourMap> named = ColourMapNamed(text);
    if (!named) {
        std::string names;
        for (const ColourMap m : AllColourMaps())
            names += (names.empty() ? "" : ", ") + ColourMapName(m);
        wrong("--cmap", text, "is no colour map; the maps are " + names);
    }
    map = *named;
}

void FigureOptions::setRange(const std::string& text)
{
    const auto [low, high] = pairOf("--range", text, "MIN:MAX");
    // Written as a negation so that a NaN, which compares false with everything, is refused along
    // with equal or swapped ends.
    if (!(low < high))
        wrong("--range", text, "has a minimum that is not below its maximum");
    // Tested here for a linear scale, since the log setting may still change; check() repeats the
    // test for a log scale and quotes rangeText.
    if (const std::string why = WhyNotScaleRange(low, high, false); !why.empty())
        wrong("--range", text, why);
    range = {low, high};
    rangeText = text;
}

void FigureOptions::setYears(const std::string& text)
{
    const auto two = twoOf(text, ":", integerOf);
    if (!two)
        wrong("--years", text, "is not OLD:YOUNG, two whole years BP and a colon");
    // Years BP count backwards, so the older one is the larger: 5000:1000 passes, 1000:5000 and
    // 1000:1000 do not.
    if (!(two->first > two->second))
        wrong("--years", text, "has a first year that is not older (larger) than the second");
    years = two;
}

void FigureOptions::setTime(const std::string& text)
{
    if (text == "calendar")
        calendarYears = true;
    else if (text == "bp")
        calendarYears = false;
    else
        wrong("--time", text, "is not calendar or bp");
}

void FigureOptions::setSelect(const std::string& text)
{
    // Emptied first, so that a second call replaces the earlier choices instead of adding to them.
    choice.select.clear();
    std::size_t from = 0;
    // With <= the loop also runs for an empty text and after a trailing comma; both give an empty
    // part, which has no '=' and is refused. After the last part `from` is size + 1, which ends
    // the loop.
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string part = text.substr(from, comma - from);
        const std::size_t equals = part.find('=');
        const auto index =
            equals == std::string::npos ? std::nullopt : integerOf(part.substr(equals + 1));
        if (equals == 0 || !index || *index < 0)
            wrong("--select", text, "is not NAME=INDEX[,NAME=INDEX], indices from 0");
        const std::string name = part.substr(0, equals);
        for (const auto& [taken, unused] : choice.select)
            if (taken == name)
                wrong("--select", text, "names \"" + name + "\" twice");
        choice.select.emplace_back(name, *index);
        from = comma + 1;
    }
}

void FigureOptions::setDepth(const std::string& text)
{
    const auto [top, bottom] = pairOf("--depth", text, "TOP:BOTTOM");
    if (top < 0 || !(top < bottom))
        wrong("--depth", text, "is not a top of 0 mm or deeper above a deeper bottom");
    if (!AxisCanShow(top, bottom))
        wrong("--depth", text,
              "is more than an axis can show (depths within 1e250 mm, less than 1e250 mm and "
              "more than 1e-280 mm apart)");
    depth = {top, bottom};
}

namespace {

/// Pixels of `inches` at `dpi`, the nearest whole number (a billion at most: a size that
/// large is refused all the same).
long long pixelsOf(double inches, int dpi)
{
    // The cap comes before the rounding, because llround has no defined result for a value too
    // large for long long.
    return std::llround(std::min(inches * dpi, 1e9));
}

/// Why a figure of `w` x `h` pixels cannot be written, or empty.
std::string whyNotPixels(long long w, long long h)
{
    // The sides are tested before the product, which is then at most 20000 x 20000 and cannot
    // overflow. The total may equal the limit: 8000x5000 passes, 8000x5001 does not.
    if (w < 100 || h < 100 || w > 20000 || h > 20000)
        return "not between 100 and 20000 pixels each way";
    if (w * h > FigureOptions::kMostPixels)
        return "more than 40 million pixels";
    return {};
}

} // namespace

void FigureOptions::setSize(const std::string& text)
{
    // A printed size: its unit at the end.
    const struct {
        const char* unit;
        double perInch;
    } units[] = {{"mm", 25.4}, {"cm", 2.54}, {"in", 1}};
    for (const auto& u : units) {
        const std::string unit = u.unit;
        // The length test keeps the subtraction below from wrapping round. A text that is nothing
        // but a unit matches none here and is refused as a pixel size further down.
        if (text.size() <= unit.size() ||
            text.compare(text.size() - unit.size(), unit.size(), unit) != 0)
            continue;
        const auto two = twoOf(text.substr(0, text.size() - unit.size()), "xX", numberOf);
        if (!two || !(two->first > 0) || !(two->second > 0))
            wrong("--size", text,
                  "is not WxH" + unit + ", a width and a height above 0 (180x120mm, 3.5x2.5in)");
        // 180x120mm is about 7.087 x 4.724 inches, which at 300 dpi makes 2126x1417 pixels. The
        // unrounded inches are what is kept, so changing the dpi several times adds up no rounding
        // errors.
        const std::pair inches{two->first / u.perInch, two->second / u.perInch};
        const long long w = pixelsOf(inches.first, dpi), h = pixelsOf(inches.second, dpi);
        if (const std::string why = whyNotPixels(w, h); !why.empty())
            wrong("--size", text,
                  "is " + std::to_string(w) + "x" + std::to_string(h) + " pixels at " +
                      std::to_string(dpi) + " dpi, " + why);
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        printedInches = inches;
        sizeText = text;
        return;
    }
    const bool px = text.size() > 2 && text.compare(text.size() - 2, 2, "px") == 0;
    const auto two = twoOf(px ? text.substr(0, text.size() - 2) : text, "xX", integerOf);
    if (!two)
        wrong("--size", text,
              "is not WxH, a width and a height in pixels (1800x1050), or in mm, cm or inches "
              "(180x120mm, 3.5x2.5in)");
    const auto [w, h] = *two;
    if (w < 100 || h < 100 || w > 20000 || h > 20000)
        wrong("--size", text, "is not between 100 and 20000 pixels each way");
    if (w * h > kMostPixels)
        wrong("--size", text, "is more than 40 million pixels");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    // Forgets an earlier printed size; otherwise a later setDpi would overwrite these pixels with
    // ones made from the old inches.
    printedInches.reset();
    sizeText = text;
}

void FigureOptions::setDpi(const std::string& text)
{
    const auto n = integerOf(text);
    if (!n)
        wrong("--dpi", text, "is not a whole number");
    if (*n < 100 || *n > 600)
        wrong("--dpi", text, "is not between 100 and 600");
    const int at = static_cast<int>(*n);
    // A size given in pixels keeps its pixels, and just the resolution changes. A printed size is
    // tested again: 500x500mm is 5906x5906 pixels at 300 dpi, but 11811x11811 at 600, which is
    // over the total allowed.
    if (printedInches) {
        // The printed size in pixels at this resolution.
        const long long w = pixelsOf(printedInches->first, at);
        const long long h = pixelsOf(printedInches->second, at);
        if (const std::string why = whyNotPixels(w, h); !why.empty())
            wrong("--dpi", text,
                  "makes --size " + sizeText + " " + std::to_string(w) + "x" + std::to_string(h) +
                      " pixels, " + why);
        width = static_cast<int>(w);
        height = static_cast<int>(h);
    }
    // Stored after the tests, so that a refusal leaves the resolution and the pixels still
    // matching each other.
    dpi = at;
}

std::string FigureOptions::whySizeTooSmall(int width, int height, int dpi)
{
    const auto least = [dpi](int at96) {
        // Rounded up, so the least size never falls short by part of a pixel: at 300 dpi it is
        // 1000x625, at 100 dpi 333.3 and 208.3 become 334x209.
        return static_cast<long long>(std::ceil(static_cast<double>(at96) * dpi / 96.0));
    };
    if (width >= least(kLeastWidth96) && height >= least(kLeastHeight96))
        return {};
    return std::to_string(width) + "x" + std::to_string(height) + " pixels at " +
           std::to_string(dpi) + " dpi are too small to hold the axes; at " + std::to_string(dpi) +
           " dpi a figure needs at least " + std::to_string(least(kLeastWidth96)) + "x" +
           std::to_string(least(kLeastHeight96));
}

void FigureOptions::check() const
{
    // Size and resolution can each be valid and still not go together: the default 1800x1050
    // passes at 300 dpi, but at 600 the least is 2000x1250.
    if (const std::string why = whySizeTooSmall(width, height, dpi); !why.empty())
        throw AppError("--size: " + why);
    if (logarithmic && range)
        if (const std::string why = WhyNotScaleRange(range->first, range->second, true);
            !why.empty())
            wrong("--range", rangeText, why);
}
