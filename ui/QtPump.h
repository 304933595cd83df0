#pragma once

#include "animation/Pump.h"

/// Pump over Qt: pending events are processed, the wait sleeps the GUI thread.
class QtPump final : public Pump {
public:
    void processMessages() override;
    void wait(int ms) override;
};
