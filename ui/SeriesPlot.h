#pragma once

#include "data/RunSeries.h"
#include "explore/FigureOptions.h"

#include <functional>
#include <string>
#include <vector>

class QCPTextElement;
class QCustomPlot;

/// A plot of lines of runs on one axes, a line per run (or per run and year) in colours told
/// apart (a run the colour of its place among those compared), named in a legend: histories (value
/// over the years, the oldest left) or profiles (value over depth, depth downwards). The runs plot
/// window shows two; vosterim-render
/// --histories and --profiles write one without a screen.
class SeriesPlot {
public:
    /// Lays out `plot`, which stays the caller's, for lines of `kind`.
    SeriesPlot(QCustomPlot* plot, SeriesLine::Kind kind);

    /// Shows `lines` (all of the plot's kind) under `title`, the axes fitted to them.
    void show(const std::vector<SeriesLine>& lines, const std::string& title);
    /// The axes back to the whole of the lines, with a little room around them.
    void resetView();
    const std::vector<SeriesLine>& lines() const { return lines_; }
    QCustomPlot* plot() const { return plot_; }

    /// Writes the plot to `path` as a figure of `width` x `height` px at `dpi` (PNG, PDF or
    /// SVG), as the figures of runs are written. Throws AppError naming the file.
    bool write(const std::string& path, FigureOptions::Format format, int width, int height,
               int dpi, const std::function<bool()>& stopped = {}) const;

    /// The colour of line `k` (00BBGGRR): eight told apart also by the colour-blind, then again.
    static unsigned colourOf(std::size_t k);

private:
    QCustomPlot* plot_;
    SeriesLine::Kind kind_;
    std::vector<SeriesLine> lines_;
    std::string title_;
    QCPTextElement* titleText_;
};
