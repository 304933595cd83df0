#pragma once

#include <functional>

class Canvas;
class CellMap;
struct Session;

/// The images the static graphs draw on, and what to do when a block is complete.
struct StaticGraphTargets {
    Canvas* big = nullptr;    ///< data set 1 when one graph is chosen (1000 x 450)
    Canvas* small1 = nullptr; ///< data set 1 when two or more are chosen (1000 x 200)
    Canvas* small2 = nullptr; ///< data set 2 (1000 x 200)
    /// Where each image notes the cell drawn at each pixel, for the readout; may be null.
    CellMap* bigCells = nullptr;
    CellMap* small1Cells = nullptr;
    CellMap* small2Cells = nullptr;
    /// Called with 1, 2 or 3 when that block has drawn its title, before the next one starts.
    std::function<void(int block)> blockDone;
};

/// Draws the static time/depth graphs: run 1 on `big` and on `small1`, then, when run 2 has a
/// path, run 2 on `small2`; each with its cells, frame, depth scale, time scale and
/// title. In class mode the legend is read before blocks 1 and 3. Returns HDist (pixels per
/// year) of the last block drawn. Errors propagate as AppError and end the drawing where they
/// occur; a read error in the data rows of a file with a header only ends that block's cells.
///
/// The pixels are exactly those that one filled rectangle per cell, drawn in file order, would
/// leave, but only the cells that remain visible are coloured and drawn, and data set 1 is
/// parsed once for both of its images.
double DrawStaticGraphs(Session& state, const StaticGraphTargets& targets);

/// Thickness of a column in mm assumed for a headerless file.
inline constexpr double kDefaultColumnThickness = 50.0;
