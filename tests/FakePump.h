#pragma once

#include "animation/Pump.h"

#include <functional>
#include <vector>

/// A pump that takes no time: it counts the frames (each lets pending events through once),
/// records the waits and can act at a frame as a user would.
class FakePump final : public Pump {
public:
    void processMessages() override
    {
        ++frames;
        if (atFrame)
            atFrame(frames);
    }
    void wait(int ms) override { waits.push_back(ms); }

    int frames = 0;
    std::vector<int> waits;
    /// Called with the frame's number (from 1) when its pending events are let through.
    std::function<void(int)> atFrame;
};
