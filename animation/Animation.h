#pragma once

#include "core/RowIndex.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

class Canvas;
class Pump;
class RowSource;
struct ScannedRun;
struct Session;

/// What the animation needs from the window it plays in.
class AnimationView {
public:
    virtual ~AnimationView() = default;
    /// The image of graph `graph` (1..5), 200 x 400 px.
    virtual Canvas& panel(int graph) = 0;
    /// Puts the five images on the screen now, as they are drawn.
    virtual void showFrame() = 0;
    /// Moves the progress bar (0..100).
    virtual void setProgress(int position) = 0;
    /// The user asked to end the playback (the window is closing, or a stop key).
    virtual bool stopRequested() const = 0;
    /// The user holds the playback; it goes on when this turns false again.
    virtual bool paused() const { return false; }
    /// At the last row the playback starts again from the first year.
    virtual bool looping() const { return false; }

    /// Where the user asks a paused playback to go.
    struct Seek {
        enum class To { Nowhere, PreviousFrame, NextFrame, FirstFrame, LastRow, Fraction };
        To to = To::Nowhere;
        double fraction = 0; ///< with Fraction: the place along the progress bar, 0..1
    };
    /// The step asked for while paused (each request is handed over once).
    virtual Seek takeSeek() { return {}; }

    /// One band of a drawn profile: pixel rows [top, bottom) hold depth column `col`.
    struct Band {
        int top, bottom;
        long long col;
    };
    /// A profile as drawn on the panels in use.
    struct Profile {
        int row = 0;             ///< the data row drawn (0: none yet)
        int left = 0, right = 0; ///< the bands span pixel columns [left, right)
        std::vector<Band> bands; ///< the bands that cover a pixel, from the top down
        /// Per graph (index 1..5), the value drawn in each band, in the order of `bands`.
        std::array<std::vector<double>, 6> values;
    };
    /// The profile of a data row was just drawn on every panel in use.
    virtual void profileDrawn(const Profile& /*profile*/) {}
};

/// What the set-up hands to the playback.
struct AnimationSetup {
    int graphs = 1;                    ///< graphs in use, 1..5
    bool reRead = false;               ///< the data were read: the playback runs
    std::array<int, 6> nc{};           ///< column count of graph 1..5 (index 0 unused)
    std::array<int, 6> nr{};           ///< row count of graph 1..5
    std::array<double, 6> thickness{}; ///< column thickness of graph 1..5, mm
    double HDist = 0;                  ///< width of a band, px
    double VDist = 0;                  ///< height of a depth column, px
    std::array<FileStamp, 6> stamps{}; ///< the file of graph 1..5 as it was opened
    /// The data rows of graph 1..5, read as the playback reaches them (with `reRead`).
    std::array<std::shared_ptr<RowSource>, 6> rows;
    /// The run of graph 1..5 when its file is not a text file (null for a text file).
    std::array<std::shared_ptr<const ScannedRun>, 6> runs;

    /// The data row graph `graph` shows when the playback stands at row `row`: a graph past its
    /// last row shows that row (its rows read it so).
    int rowShown(int graph, int row) const
    {
        return std::min(row, nr[static_cast<std::size_t>(graph)]);
    }
};

/// The set-up of the animation after the screen was prepared: the legend (class mode), the
/// data files of the graphs in use opened at their first data row, and on each of the five
/// images the depth scale, grey scale strip, range labels, units text, title and frame. Every
/// file of a graph in use is opened; the rows are read only when the last graph's file has a
/// header, and then only by the playback, row by row: a frame needs one row per graph. Refuses,
/// before anything is drawn, a graph in use without a file and a file that announces no column
/// or no row. Errors propagate as AppError.
AnimationSetup PrepareAnimation(Session& state, int graphs, AnimationView& view);

/// The playback: the rows from the oldest year on, the profile of every graph in use drawn as
/// one band per depth column for each row inside the time window, a frame shown every
/// yearStep rows (pending events let through, the images shown, the progress bar moved, a wait
/// of frameDelay ms). Settings are read afresh at every row. Ends early when the view asks to
/// stop. Every row between two frames covers the bands of the row before it, so only the last
/// row before each frame is drawn: the images are the same at every frame. A graph past its
/// last row shows that row; a read error in a file's rows ends them silently, the row it lies
/// in keeping the values before it and later rows drawn as missing.
///
/// While paused, the view may ask to step a frame back or forward, to the first frame or the
/// last row, or to a place along the progress bar: the panels then show what playing to that
/// row shows (the profile of the last row in the time window up to it, or none before the
/// window), and the playback goes on from there when resumed. With looping on, the playback
/// starts again from the first year after the last row, until stopped.
void PlayAnimation(Session& state, const AnimationSetup& setup, AnimationView& view, Pump& pump);
