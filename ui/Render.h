#pragma once

#include "data/RunSeries.h"
#include "explore/FigureOptions.h"

#include <string>
#include <vector>

// What vosterim-render makes without a screen: the pictures of a batch run, the figure of a
// data file, a data file as netCDF. Each notes the files it wrote whole, in order; a signal
// (SignalCatcher) stops it, leaving nothing unfinished behind.

/// Thrown where a render stops for a signal (Ctrl-C, SIGTERM, SIGHUP): what is being written is
/// removed as the stack unwinds, what was written whole stays.
struct Interrupted {};

/// Lists on standard output what was written, one line per file; with `everyFrame` the frames
/// of each animation panel in one line.
void ReportWritten(bool everyFrame);

/// A batch run to render: the folder of its TDGraphBatch.txt, the folder for the PNG files, and
/// what else to write.
struct BatchRender {
    std::string batchFolder;
    std::string output;
    std::string gifFile; ///< the animation as an animated GIF too, unless empty
    std::string mp4File; ///< the animation as an MP4 video too, unless empty
    bool last = false;   ///< only the final frame of the animation
    bool pdf = false;    ///< the static graphs' drawing area as drawing.pdf too
    bool svg = false;    ///< and as drawing.svg
};

struct BatchRenderResult {
    bool played = false;      ///< the batch played the animation
    bool interrupted = false; ///< a signal stopped the writing of a video (said)
};

/// Runs the batch file of `options.batchFolder` as the main window would and writes what it
/// shows as PNG files into `options.output` (made if missing): the static graphs, the drawing
/// area and the colour key, or every shown frame of the animation's panels (or the last); a
/// video too when asked. Throws AppError naming what failed, Interrupted on a signal.
BatchRenderResult RenderBatch(const BatchRender& options);

/// Writes the figure of `files[0]` (or of files[0] - files[1]) that an explore window would
/// save to `out`, as `options` ask. Throws AppError, Interrupted on a signal.
void RenderFigure(const std::string& out, const std::vector<std::string>& files,
                  const FigureOptions& options);

/// What a figure of runs compared is asked to be, beside the options of a figure of one.
struct PanelsRender {
    FigureOptions figure; ///< the title none unless given (with a reference: the differences)
    int columns = 0;      ///< of the grid; 0: as many as suit the figure's shape
    bool letters = false; ///< a, b, c... on the panels
    std::string label;    ///< the colour bar's label; empty: the units
    bool eachScale = false;
    std::string reference; ///< the others are shown as their differences from it; empty: none
};

/// Writes the figure of the runs `files` compared side by side, one panel each, to `out`, as
/// `options` ask. A reference not among the files is shown first. Throws AppError,
/// Interrupted on a signal.
void RenderPanels(const std::string& out, const std::vector<std::string>& files,
                  const PanelsRender& options);

/// Writes the histories at depth `at` mm (`kind` History) or the profiles at year `at` BP
/// (Profile) of the runs `files`, a line each, to `out`: as one CSV table when `csv`, otherwise
/// a plot as `options` ask (their size, resolution, format and title). Throws AppError,
/// Interrupted on a signal.
void RenderSeries(const std::string& out, const std::vector<std::string>& files,
                  SeriesLine::Kind kind, double at, const FigureOptions& options, bool csv);

/// Writes the whole data file `file` to `out` as netCDF-4, the variable's long_name `longName`
/// (empty: the file's name), the percentage done on a terminal. False when a signal stopped it
/// (nothing is then written). Throws AppError.
bool RenderNetcdf(const std::string& file, const std::string& out, const std::string& longName);
