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
    const auto now = Clock::now();
    const auto length = std::chrono::milliseconds(ms);
    // A frame a `ms` apart: the time since the last wait ended is taken off this one. After a
    // longer gap (the first frame, a slow one) the wait is whole.
    const auto end = now - lastWaitEnd_ <= length ? lastWaitEnd_ + length : now + length;
    std::this_thread::sleep_until(end);
    lastWaitEnd_ = end;
}
