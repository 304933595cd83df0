#pragma once

// What the benchmarks of the windows share: waiting for a window's reads, and an explore
// window of a known size.

#include "app/ExploreWindow.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <qcustomplot.h>
#include <QEventLoop>
#include <QTimer>

#include <memory>

/// Waits in the event loop (sleeping, as the program does, not spinning on a core the reads
/// need) until the window's scans and reads end, also a read asked for as a scan ends.
template <class Window> void settle(Window& w)
{
    QEventLoop loop;
    QObject::connect(&w, &Window::readEnded, &loop, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!w.reading())
            loop.quit();
    });
    check.start(5);
    while (w.reading()) {
        loop.exec();
        QApplication::processEvents();
    }
}

/// An explore window whose cells' area is 1200 x 700 px, showing nothing yet.
inline std::unique_ptr<ExploreWindow> sizedExploreWindow(Dialogs& dialogs)
{
    auto w = std::make_unique<ExploreWindow>(dialogs, nullptr, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1400, 900);
    w->show();
    QApplication::processEvents();
    w->plot->replot();
    const QRect area = w->plot->axisRect()->rect();
    w->resize(w->width() + 1200 - area.width(), w->height() + 700 - area.height());
    QApplication::processEvents();
    return w;
}
