#include "ui/QtPump.h"

#include <QCoreApplication>
#include <QThread>

void QtPump::processMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPump::wait(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}
