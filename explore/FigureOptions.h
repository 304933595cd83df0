#pragma once

#include "data/ScannedRun.h"
#include "explore/ColourScale.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

/// What a figure of a run is asked to be, from the options of a command line (vosterim-render
/// --figure) or a dialog: each value is taken from its text here, and a wrong one throws
/// AppError naming the option and what is wrong ("--dpi: 50 is not between 100 and 600").
struct FigureOptions {
    enum class Format { Png, Pdf, Svg };

    Format format = Format::Png;
    ColourMap map = ColourMap::Viridis;
    bool reversed = false;
    bool logarithmic = false;
    bool mean = false; ///< a pixel shows the mean of its years, not the last one
    std::optional<std::pair<double, double>> range;             ///< the colour scale's low and high
    std::optional<std::pair<std::int64_t, std::int64_t>> years; ///< oldest and youngest, BP
    std::optional<std::pair<double, double>> depth;             ///< top and bottom, mm
    int width = 1800, height = 1050;                            ///< px: 6 x 3.5 inches at 300 dpi
    int dpi = 300;
    /// None: the file's bare name and units; empty: no title.
    std::optional<std::string> title;
    /// Years labelled as calendar years (true) or years BP (false); none: calendar years when
    /// every run's file dates its years.
    std::optional<bool> calendarYears;
    /// The index along each other dimension of a netCDF variable.
    RunChoice choice;

    /// The format by the suffix of the file to write (.png, .pdf, .svg, in any case), given
    /// with `option`.
    void setFormatOf(const std::string& path, const char* option);
    void setFormatOf(const std::string& path) { setFormatOf(path, "--figure"); }
    void setMap(const std::string& text);   ///< --cmap NAME
    void setRange(const std::string& text); ///< --range MIN:MAX, MIN below MAX
    void setYears(const std::string& text); ///< --years OLD:YOUNG, OLD older
    void setDepth(const std::string& text); ///< --depth TOP:BOTTOM, TOP above
    void setTime(const std::string& text);  ///< --time calendar|bp
    /// --select NAME=INDEX[,NAME=INDEX]: indices from 0, each dimension once.
    void setSelect(const std::string& text);
    /// --size WxH: pixels (1800x1050, or 1800x1050px), or a printed size in mm, cm or inches
    /// (180x120mm, 3.5x2.5in) made pixels at the resolution (--dpi, which moves them when set
    /// after it); 100 to 20000 pixels each way, at most kMostPixels in all.
    void setSize(const std::string& text);
    static constexpr long long kMostPixels = 40'000'000;
    /// --dpi N, 100 to 600; refused when it would make a printed size too few or too many pixels
    void setDpi(const std::string& text);
    /// A printed size asked for, in inches (width, height); none for a size in pixels.
    std::optional<std::pair<double, double>> printedInches;
    std::string sizeText; ///< --size as given, for a message
    /// Options that do not go together: a log scale of a typed range with no value above 0;
    /// a size too small, at the resolution asked for, to hold the axes (whySizeTooSmall).
    void check() const;
    /// The least size of a figure, in px at 96 dpi (its texts as on a screen): smaller, the
    /// tick labels run into each other.
    static constexpr int kLeastWidth96 = 320, kLeastHeight96 = 200;
    /// Why `width` x `height` px at `dpi` cannot hold a figure's axes, naming the least size
    /// that can; empty when it can.
    static std::string whySizeTooSmall(int width, int height, int dpi);
    std::string rangeText; ///< --range as given, for a message
};
