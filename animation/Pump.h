#pragma once

/// What a long drawing needs from the toolkit to stay alive and paced: letting pending events
/// through, and a blocking wait. Tests replace it so that they take no real time.
class Pump {
public:
    virtual ~Pump() = default;
    virtual void processMessages() = 0;
    /// Blocks the calling thread for `ms` milliseconds.
    virtual void wait(int ms) = 0;
};
