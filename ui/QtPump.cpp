#include "ui/QtPump.h"

#include <QCoreApplication>

#include <thread>

void QtPump::processMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPump::wait(int ms)
{
    if (ms <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    // A frame every `ms`: the wait ends `ms` after the previous one ended, so that the drawing
    // between two waits counts into the pace. When that moment has passed already (a slow
    // frame, a dialog, the first frame), there is no wait, and the pace counts from now.
    const auto now = Clock::now();
    const auto end = lastWaitEnd_ + std::chrono::milliseconds(ms);
    if (end > now) {
        std::this_thread::sleep_until(end);
        lastWaitEnd_ = end;
    } else {
        lastWaitEnd_ = now;
    }
}
