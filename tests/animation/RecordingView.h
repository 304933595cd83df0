/*
 * Stands in for an animation's view without a window: frames and progress are recorded, while
 * stop, pause and loop are answered from public fields a test can change between calls.
 */
#pragma once

#include "animation/Animation.h"
#include "graphs/RecordingCanvas.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

/// Five recording panels of 200 x 400 px (or another size) and a progress bar.
class RecordingView final : public AnimationView {
public:
    explicit RecordingView(int width = 200, int height = 400)
    {
        for (auto& p : panels)
            p = std::make_unique<RecordingCanvas>(width, height);
    }
    // Graphs count from 1: graph 1 is panels[0], graph 5 is panels[4], and the caller must stay
    // within 1 to 5.
    Canvas& panel(int graph) override { return *panels[static_cast<std::size_t>(graph - 1)]; }
    RecordingCanvas& rec(int graph) { return *panels[static_cast<std::size_t>(graph - 1)]; }
    void showFrame() override { ++shown; }
    void setProgress(int position) override { progress.push_back(position); }
    bool stopRequested() const override { return stop; }
    bool paused() const override { return pause; }
    bool looping() const override { return loop; }
    // Calling an empty std::function throws, so an unset onSeek gives a default Seek.
    Seek takeSeek() override { return onSeek ? onSeek() : Seek{}; }

    std::array<std::unique_ptr<RecordingCanvas>, 5> panels;
    int shown = 0;
    std::vector<int> progress;
    bool stop = false;
    bool pause = false;
    bool loop = false;
    /// Asked for a step while paused.
    std::function<Seek()> onSeek;
};
