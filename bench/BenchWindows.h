#pragma once

// What the benchmarks of the windows share: waiting for a window's reads, and an explore
// window of a known size.

#include "app/ExploreWindow.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <qcustomplot.h>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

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

/// A zoom or pan step of the explore and compare windows' benchmarks: a view of a random span
/// of years (50 to all `rows`, evenly on a log scale) and depths.
struct RandomView {
    double oldest, youngest, top, bottom;
};
inline RandomView randomView(std::mt19937& random, double rows)
{
    const double span =
        std::exp(std::uniform_real_distribution<double>(std::log(50.0), std::log(rows))(random));
    const double young = std::uniform_real_distribution<double>(0, rows - span)(random);
    const double top = std::uniform_real_distribution<double>(0, 4000)(random);
    const double depth = std::uniform_real_distribution<double>(100, 5000 - top)(random);
    return {young + span, young, top, top + depth};
}

/// One step of an explore window to `v`: from the request to the picture drawn, ms.
inline double timedViewStep(ExploreWindow& w, const RandomView& v)
{
    const auto start = std::chrono::steady_clock::now();
    w.setView(v.oldest, v.youngest, v.top, v.bottom);
    settle(w);
    w.plot->replot(QCustomPlot::rpImmediateRefresh);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}
