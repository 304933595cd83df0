#pragma once

#include "animation/Pump.h"

#include <chrono>

/// Pump over Qt: pending events are processed, the wait sleeps the GUI thread until `ms` after
/// the previous wait ended, so that the drawing between two waits counts into the pace instead
/// of adding to it.
class QtPump final : public Pump {
public:
    void processMessages() override;
    void wait(int ms) override;

private:
    std::chrono::steady_clock::time_point lastWaitEnd_{};
};
