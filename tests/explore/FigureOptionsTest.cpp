#include "explore/FigureOptions.h"

#include "core/AppError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

/// The message of setting `text` through `set`, or "" when it is taken.
std::string refusalOf(const std::function<void(FigureOptions&, const std::string&)>& set,
                      const std::string& text, FigureOptions& options)
{
    try {
        set(options, text);
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}

// Each option takes its value from its text, or says which option is wrong and why.
TEST(FigureOptions, ValuesAndTheirErrors)
{
    using Set = std::function<void(FigureOptions&, const std::string&)>;
    const Set range = [](FigureOptions& o, const std::string& t) { o.setRange(t); };
    const Set years = [](FigureOptions& o, const std::string& t) { o.setYears(t); };
    const Set depth = [](FigureOptions& o, const std::string& t) { o.setDepth(t); };
    const Set size = [](FigureOptions& o, const std::string& t) { o.setSize(t); };
    const Set dpi = [](FigureOptions& o, const std::string& t) { o.setDpi(t); };
    const Set map = [](FigureOptions& o, const std::string& t) { o.setMap(t); };
    const Set format = [](FigureOptions& o, const std::string& t) { o.setFormatOf(t); };
    const struct {
        const char* what;
        Set set;
        const char* text;
        const char* refusal; ///< the start of the message, or "" when taken
    } cases[] = {
        {"a range", range, "0.5:12", ""},
        {"a range with a decimal comma", range, "0,5:12", "--range: \"0,5:12\" is not MIN:MAX"},
        {"a range upside down", range, "12:0.5", "--range: \"12:0.5\" has a minimum that is not"},
        {"a range without a colon", range, "12", "--range: \"12\" is not MIN:MAX"},
        {"years", years, "2500:0", ""},
        {"years the wrong way", years, "0:2500", "--years: \"0:2500\" has a first year"},
        {"years not whole", years, "2500.5:0", "--years: \"2500.5:0\" is not OLD:YOUNG"},
        {"a depth", depth, "0:1000", ""},
        {"a depth above the surface", depth, "-5:1000", "--depth: \"-5:1000\" is not a top"},
        {"a depth past any axis", depth, "0:1e300", "--depth: \"0:1e300\" is more than an axis"},
        {"a depth as deep as any axis", depth, "0:1e250", "--depth: \"0:1e250\" is more than"},
        {"a range past any bar", range, "0:1e251",
         "--range: \"0:1e251\" is more than a colour bar"},
        {"a range wider than any bar", range, "-6e249:6e249", "--range: \"-6e249:6e249\" is more"},
        {"a range too narrow for any bar", range, "0:1e-300", "--range: \"0:1e-300\" is more"},
        {"a size", size, "1600x900", ""},
        {"a size too small", size, "50x900", "--size: \"50x900\" is not between"},
        {"a size without an x", size, "1600", "--size: \"1600\" is not WxH"},
        {"too many pixels", size, "8000x6000", "--size: \"8000x6000\" is more than 40 million"},
        {"a dpi", dpi, "600", ""},
        {"a dpi too low", dpi, "50", "--dpi: \"50\" is not between 100 and 600"},
        {"a dpi not a number", dpi, "high", "--dpi: \"high\" is not a whole number"},
        {"a map", map, "cividis", ""},
        {"no map", map, "jet", "--cmap: \"jet\" is no colour map; the maps are grayscale"},
        {"a PDF", format, "fig.PDF", ""},
        {"no format", format, "fig.jpg", "--figure: \"fig.jpg\" ends in neither"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FigureOptions options;
        const std::string said = refusalOf(c.set, c.text, options);
        if (*c.refusal == '\0') {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said.rfind(c.refusal, 0), 0u) << said;
        }
    }
    // What the options taken give, read back; a number as every typed number is read (blanks at
    // either end left out, one sign only).
    FigureOptions taken;
    EXPECT_EQ(refusalOf(range, " 0.5:12 ", taken), "");
    EXPECT_EQ(taken.range, std::make_pair(0.5, 12.0));
    EXPECT_EQ(refusalOf(years, "2500:0", taken), "");
    EXPECT_EQ(taken.years, std::make_pair(std::int64_t{2500}, std::int64_t{0}));
    EXPECT_EQ(refusalOf(depth, "10:1000.5", taken), "");
    EXPECT_EQ(taken.depth, std::make_pair(10.0, 1000.5));
    EXPECT_EQ(refusalOf(size, "1600x900", taken), "");
    EXPECT_EQ(std::make_pair(taken.width, taken.height), std::make_pair(1600, 900));
    EXPECT_EQ(refusalOf(dpi, "150", taken), "");
    EXPECT_EQ(taken.dpi, 150);
    EXPECT_EQ(refusalOf(map, "cividis", taken), "");
    EXPECT_EQ(taken.map, ColourMap::Cividis);
    EXPECT_EQ(refusalOf(format, "fig.PDF", taken), "");
    EXPECT_EQ(taken.format, FigureOptions::Format::Pdf);
    EXPECT_NE(refusalOf(range, "-5:+-1", taken), "");  // one sign only
    EXPECT_EQ(taken.range, std::make_pair(0.5, 12.0)); // a refused text changes nothing

    // Options that only together are wrong: a log scale of a range below 0, a figure too
    // small for its axes (said with the least size that holds them).
    const auto checked = [](const std::function<void(FigureOptions&)>& set) {
        FigureOptions options;
        set(options);
        try {
            options.check();
        } catch (const AppError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(checked([](FigureOptions& f) {
                  f.logarithmic = true;
                  f.setRange("-5:-1");
              }).rfind("--range: \"-5:-1\" has no value above 0", 0),
              0u);
    EXPECT_EQ(checked([](FigureOptions& f) {
                  f.logarithmic = true;
                  f.setRange("-5:10");
              }),
              "");
    EXPECT_EQ(checked([](FigureOptions& f) {
                  f.setSize("100x100");
                  f.setDpi("600");
              }),
              "--size: 100x100 pixels at 600 dpi are too small to hold the axes; at 600 dpi a "
              "figure needs at least 2000x1250");
    EXPECT_EQ(checked([](FigureOptions&) {}), ""); // the default size

    FigureOptions o;
    o.setRange("-1e3:2.5");
    o.setYears("+2500:0");
    o.setSize("1600X900");
    o.setMap("blue-white-red");
    o.setFormatOf("/a.b/fig.svg");
    EXPECT_EQ(o.range, (std::pair<double, double>{-1000, 2.5}));
    EXPECT_EQ(o.years, (std::pair<std::int64_t, std::int64_t>{2500, 0}));
    EXPECT_EQ(o.width, 1600);
    EXPECT_EQ(o.height, 900);
    EXPECT_EQ(o.map, ColourMap::BlueWhiteRed);
    EXPECT_EQ(o.format, FigureOptions::Format::Svg);
}

} // namespace

// A printed size, as journals give it, is made pixels at the resolution asked for, and moves
// with a resolution set after it; one that makes too few or too many pixels is refused with
// its pixels, and so is a resolution that would make it so.
TEST(FigureOptions, PrintedSizes)
{
    const struct {
        const char* size;
        const char* dpi; ///< given before the size; null: the default, 300
        int width, height;
        const char* refusal; ///< the start of the message, or "" when taken
    } cases[] = {
        {"180x120mm", nullptr, 2126, 1417, ""}, // 180 mm = 7.087 in
        {"18x12cm", nullptr, 2126, 1417, ""},
        {"3.5x2.5in", "600", 2100, 1500, ""},
        {"85x60mm", "100", 335, 236, ""},
        {"1800x1050px", nullptr, 1800, 1050, ""},
        {"5x5mm", nullptr, 0, 0, "--size: \"5x5mm\" is 59x59 pixels at 300 dpi, not between"},
        {"10x10mm", nullptr, 0, 0, "--size: 118x118 pixels at 300 dpi are too small"},
        {"1000x1000mm", "600", 0, 0, "--size: \"1000x1000mm\" is 23622x23622 pixels at 600"},
        {"0x10in", nullptr, 0, 0, "--size: \"0x10in\" is not WxHin, a width and a height above 0"},
        {"3,5x2,5in", nullptr, 0, 0, "--size: \"3,5x2,5in\" is not WxHin"},
        {"180mm", nullptr, 0, 0, "--size: \"180mm\" is not WxHmm"},
        {"180x120ft", nullptr, 0, 0, "--size: \"180x120ft\" is not WxH, a width and a height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        FigureOptions o;
        std::string said;
        try {
            if (c.dpi)
                o.setDpi(c.dpi);
            o.setSize(c.size);
            o.check();
        } catch (const AppError& e) {
            said = e.what();
        }
        if (*c.refusal == '\0') {
            EXPECT_EQ(said, "");
            EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(c.width, c.height));
        } else {
            EXPECT_EQ(said.rfind(c.refusal, 0), 0u) << said;
        }
    }
    // A resolution set after a printed size moves its pixels, or is refused and changes nothing.
    FigureOptions o;
    o.setSize("1000x100mm");
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(11811, 1181));
    o.setDpi("200");
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(7874, 787));
    try {
        o.setDpi("600");
        ADD_FAILURE() << "taken";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("--dpi: \"600\" makes --size 1000x100mm 23622x2362 "
                                              "pixels, not between",
                                              0),
                  0u)
            << e.what();
    }
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(7874, 787));
    EXPECT_EQ(o.dpi, 200);
    // A size in pixels after a printed one replaces it: the resolution no longer moves it.
    o.setSize("1600x900");
    o.setDpi("600");
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(1600, 900));
}
