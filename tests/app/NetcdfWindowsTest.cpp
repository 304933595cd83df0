// netCDF runs in the windows: what a file leaves open is asked, the years are calendar years,
// the cells and their histories are the file's, and the main window says where they open.
#include "app/CellPlot.h"
#include "app/CompareWindow.h"
#include "app/ExploreWindow.h"
#include "app/MainWindow.h"
#include "export/NetcdfExport.h"
#include "FakeDialogs.h"
#include "netcdf/NcFixture.h"
#include "netcdf/NetcdfRun.h"
#include "TempFolder.h"
#include "ui/ImageControl.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <qcustomplot.h>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <cmath>

namespace {

/// Soil temperature and moisture at three sites, in years without leap days from 1900, four
/// layers 100 to 400 mm thick. A value tells its site, year and layer: 100 x site + year +
/// layer / 4.
std::string writeSites(const std::string& path)
{
    NcFixture nc(path);
    const int t = nc.dim("time", 30), d = nc.dim("depth", 4), s = nc.dim("site", 3),
              b = nc.dim("nv", 2);
    const int time = nc.var("time", NC_DOUBLE, {t});
    nc.text(time, "units", "days since 1900-01-01");
    nc.text(time, "calendar", "noleap");
    const int depth = nc.var("depth", NC_DOUBLE, {d});
    nc.text(depth, "units", "m");
    nc.text(depth, "positive", "down");
    nc.text(depth, "bounds", "depth_bnds");
    const int bounds = nc.var("depth_bnds", NC_DOUBLE, {d, b});
    const int site = nc.var("site", NC_INT, {s});
    const int temp = nc.var("tsoil", NC_DOUBLE, {t, s, d});
    nc.text(temp, "long_name", "soil temperature");
    nc.text(temp, "units", "K");
    const int moist = nc.var("moist", NC_DOUBLE, {t, s, d});
    nc.endDefinitions();
    std::vector<double> days, values;
    for (int k = 0; k < 30; ++k)
        days.push_back(365.0 * k);
    nc.put(time, days);
    nc.put(depth, {0.05, 0.2, 0.45, 0.8});
    nc.put(bounds, {0, 0.1, 0.1, 0.3, 0.3, 0.6, 0.6, 1.0});
    nc.put(site, {101, 102, 103});
    for (int k = 0; k < 30; ++k)
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 4; ++c)
                values.push_back(100.0 * i + k + c * 0.25);
    nc.put(temp, values);
    nc.put(moist, values);
    return path;
}

template <class Window> void settleWindow(Window* w)
{
    QElapsedTimer clock;
    clock.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (w->reading() && clock.elapsed() < 20000);
    ASSERT_FALSE(w->reading());
}

} // namespace

TEST(NetcdfWindows, ExploreAsksWhatTheFileLeavesOpenAndShowsItsYearsAndLayers)
{
    UseNetcdfRuns();
    TempFolder folder;
    const std::string path = writeSites((folder.path() / "sites.nc").string());
    FakeDialogs dialogs;
    dialogs.choices = {0, 2}; // tsoil, at the third site
    QPointer<ExploreWindow> w = OpenExploreAlone(dialogs, {path});
    w->resize(1000, 700);
    settleWindow(w.data());
    ASSERT_EQ(dialogs.choicesOffered.size(), 2u);
    EXPECT_EQ(dialogs.choicesOffered[0],
              (QStringList{QStringLiteral("tsoil (soil temperature, K); time=30, site=3, depth=4"),
                           QStringLiteral("moist; time=30, site=3, depth=4")}));
    EXPECT_EQ(dialogs.choicesOffered[1],
              (QStringList{QStringLiteral("0: 101"), QStringLiteral("1: 102"),
                           QStringLiteral("2: 103")}));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("sites.nc:tsoil [site=2 (103)]")))
        << w->windowTitle().toStdString();
    // Calendar years, the oldest left: 1900 to 1930 AD.
    EXPECT_TRUE(w->cmbYears->isVisibleTo(w));
    EXPECT_EQ(w->edtOld->text(), QStringLiteral("1900"));
    EXPECT_EQ(w->edtYoung->text(), QStringLiteral("1930"));
    // 1910 AD is 40 BP; 200 mm lies in the second layer, 100 to 300 mm.
    const QPointF at(w->plot->xAxis->coordToPixel(39.5), w->plot->yAxis->coordToPixel(200));
    EXPECT_EQ(w->readoutAt(at).toStdString(), "Year 1910 AD, depth 100 to 300 mm: 210.25 K");
    w->cmbYears->setCurrentIndex(0);
    settleWindow(w.data());
    EXPECT_EQ(w->edtOld->text(), QStringLiteral("50"));
    EXPECT_EQ(w->readoutAt(at).toStdString(), "Year 40 BP, depth 100 to 300 mm: 210.25 K");

    // A click reads the cell's history through the file, at the file's years.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, w->plot->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w->plot, &event);
    }
    const auto histories = w->findChildren<CellPlotWindow*>();
    ASSERT_EQ(histories.size(), 1);
    settleWindow(histories[0]);
    const CellSeries& series = histories[0]->series();
    ASSERT_EQ(series.history.size(), 30u);
    EXPECT_EQ(series.history[0], 200.25);
    EXPECT_EQ(series.history[29], 229.25);
    EXPECT_EQ(series.profile, (std::vector<double>{210, 210.25, 210.5, 210.75}));
    EXPECT_EQ(series.yearOf(1, 0), 50);
    EXPECT_EQ(series.layerBottom(2), 300);
    // Never over the file it shows.
    EXPECT_FALSE(w->saveFigure(path, 640, 480, 100).empty());
    delete w;

    // Cancelled, nothing is read.
    FakeDialogs cancelled;
    QPointer<ExploreWindow> none = OpenExploreAlone(cancelled, {path});
    settleWindow(none.data());
    EXPECT_EQ(cancelled.choicesOffered.size(), 1u);
    EXPECT_TRUE(none->readoutAt(at).isEmpty());
    delete none;
}

TEST(NetcdfWindows, CompareBesideATextRunAndTheMainWindowSaysWhereTheyOpen)
{
    UseNetcdfRuns();
    TempFolder folder;
    const std::string path = writeSites((folder.path() / "sites.nc").string());
    std::string text = "2 (UNITS: K)\n3\n100\n";
    for (int r = 0; r < 3; ++r)
        text += "1 2\n";
    const std::string asg = folder.write("run.asg", text);
    FakeDialogs dialogs;
    dialogs.choices = {1, 0}; // moist, the first site
    QPointer<CompareWindow> w = OpenCompareWindow(dialogs, {path, asg}, {}, {});
    w->resize(1200, 800);
    settleWindow(w.data());
    QApplication::processEvents();
    settleWindow(w.data());
    ASSERT_EQ(w->figure().panelCount(), 2);
    // The text run's years are counted from its rows: no calendar for both.
    EXPECT_FALSE(w->cmbYears->isVisibleTo(w));
    QCPAxisRect* area = w->figure().cellsArea(0);
    const QPointF at(area->axis(QCPAxis::atBottom)->coordToPixel(39.5),
                     area->axis(QCPAxis::atLeft)->coordToPixel(650));
    EXPECT_EQ(w->readoutAt(at).toStdString(),
              "sites.nc:moist [site=0 (101)]: Year 40 BP, depth 600 to 1000 mm: 10.75");
    delete w;

    // Layers 100 to 400 mm thick, years from 1900 AD: the main window cannot draw them.
    FakedWindow main;
    main.window->guarded([&] { main.window->loadFiles({path + ":tsoil"}); });
    ASSERT_EQ(main.dialogs->errors.size(), 1u);
    EXPECT_TRUE(main.dialogs->errors[0].contains(QStringLiteral("sites.nc:tsoil")));
    EXPECT_TRUE(main.dialogs->errors[0].contains(QStringLiteral("differ in thickness")));
    EXPECT_TRUE(main.dialogs->errors[0].contains(QStringLiteral("explore window")));
}

TEST(NetcdfWindows, TheMainWindowDrawsOurOwnNetcdfAsTheTextFileItCameFrom)
{
    UseNetcdfRuns();
    TempFolder folder;
    const std::string text = EXAMPLES "/corg40.asg";
    const std::string nc = (folder.path() / "corg40.nc").string();
    const std::atomic<bool> go{false};
    ASSERT_TRUE(WriteNetcdf(text, nc, go));

    // The static graph, the last frame of the animation and a cell's history, of each.
    struct Drawn {
        QImage graph, frame;
        std::vector<double> history;
    };
    const auto draw = [](const std::string& path) {
        FakedWindow main;
        main.window->loadFiles({path});
        EXPECT_TRUE(main.dialogs->errors.empty()) << path;
        Drawn drawn;
        drawn.graph = main.window->imgBIG->image().copy();
        main.window->state().yearStep = 7;
        main.window->bttnShowAnim->click();
        drawn.frame = main.window->imgANIM->image().copy();
        ImageControl* image = main.window->imgBIG;
        main.window->showGraphs();
        for (int y = 0; y < image->height() && !main.window->cellPlot(); y += 5)
            if (const CellMap::Cell* c = image->cells.at(image->width() / 2, y); c && c->col > 3)
                main.window->openCellPlot(image, {image->width() / 2, y});
        EXPECT_NE(main.window->cellPlot(), nullptr) << path;
        if (CellPlotWindow* plot = main.window->cellPlot()) {
            QElapsedTimer clock;
            clock.start();
            while (plot->reading() && clock.elapsed() < 20000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            for (auto it = plot->history->graph(0)->data()->constBegin();
                 it != plot->history->graph(0)->data()->constEnd(); ++it)
                drawn.history.push_back(it->value);
        }
        return drawn;
    };
    const Drawn a = draw(text), b = draw(nc);
    if (const char* dir = std::getenv("VOSTERIM_SAVE_IMAGES")) {
        a.frame.save(QString("%1/frame-text.png").arg(dir));
        b.frame.save(QString("%1/frame-netcdf.png").arg(dir));
    }
    ASSERT_EQ(b.graph.size(), a.graph.size());
    ASSERT_EQ(b.frame.size(), a.frame.size());
    // Below the titles (which name the file) and, in the animation, above the units under the
    // grey scale (the text file's read from its name, the netCDF file's from the file), pixel
    // for pixel.
    const auto rowsEqual = [](const QImage& x, const QImage& y, int units) {
        int differ = 0;
        for (int row = 14; row < x.height() - units; ++row)
            for (int col = 0; col < x.width(); ++col)
                differ += x.pixel(col, row) != y.pixel(col, row);
        return differ;
    };
    EXPECT_EQ(rowsEqual(b.graph, a.graph, 0), 0);
    EXPECT_EQ(rowsEqual(b.frame, a.frame, 15), 0);
    EXPECT_FALSE(a.history.empty());
    ASSERT_EQ(b.history.size(), a.history.size());
    for (std::size_t i = 0; i < a.history.size(); ++i)
        EXPECT_TRUE(b.history[i] == a.history[i] ||
                    (std::isnan(b.history[i]) && std::isnan(a.history[i])))
            << i;
}

TEST(NetcdfWindows, TheMainWindowSaysWhyItCannotDrawARun)
{
    UseNetcdfRuns();
    TempFolder folder;
    // Ten years of five layers of 20 mm, in years BP: 10 to 1, or 9 to 0.
    const auto write = [&](const std::string& name, double youngest) {
        const std::string path = (folder.path() / name).string();
        NcFixture nc(path);
        const int t = nc.dim("time", 10), d = nc.dim("depth", 5);
        const int time = nc.var("time", NC_DOUBLE, {t});
        nc.text(time, "units", "years BP");
        const int depth = nc.var("depth", NC_DOUBLE, {d});
        nc.text(depth, "units", "mm");
        nc.text(depth, "positive", "down");
        const int v = nc.var("v", NC_DOUBLE, {t, d});
        nc.endDefinitions();
        std::vector<double> years, values;
        for (int k = 0; k < 10; ++k)
            years.push_back(youngest + 9 - k);
        nc.put(time, years);
        nc.put(depth, {10, 30, 50, 70, 90});
        for (int k = 0; k < 50; ++k)
            values.push_back(k);
        nc.put(v, values);
        return path;
    };
    const std::string counted = write("counted.nc", 1), present = write("present.nc", 0);
    std::string longer = "5 (UNITS: K)\n20\n20\n";
    for (int r = 0; r < 20; ++r)
        longer += "1 2 3 4 5\n";
    const std::string asg = folder.write("longer.asg", longer);
    struct Case {
        std::vector<std::string> files;
        const char* says; // empty: drawn
    };
    const Case cases[] = {
        {{counted}, ""},
        {{present}, "its years (9 to 0 BP) are not counted"},
        {{counted, asg}, "would be drawn as the years 20 to 11 BP"},
        {{asg, present}, "its years (9 to 0 BP) are not counted"},
    };
    for (const Case& c : cases) {
        FakedWindow main;
        main.window->guarded([&] { main.window->loadFiles(c.files); });
        if (*c.says == 0) {
            EXPECT_TRUE(main.dialogs->errors.empty()) << c.files[0];
            continue;
        }
        ASSERT_EQ(main.dialogs->errors.size(), 1u) << c.says;
        EXPECT_TRUE(main.dialogs->errors[0].contains(QString::fromUtf8(c.says)))
            << main.dialogs->errors[0].toStdString();
        // Drawn after all (the colours chosen, "Show graphs"): refused again, never drawn.
        if (c.files.size() == 2) {
            main.window->state().grayscale = true;
            main.window->guarded([&] { main.window->showGraphs(); });
            ASSERT_EQ(main.dialogs->errors.size(), 2u) << c.says;
            EXPECT_TRUE(main.dialogs->errors[1].contains(QString::fromUtf8(c.says)))
                << main.dialogs->errors[1].toStdString();
        }
    }

    // A run named anew without a scan (a batch file's "0") is the run drawn, with the ranges
    // of the last scan: a text file in place of a netCDF file scanned last, and a netCDF file
    // in place of a text file. Its cells hold its values: every one 99, or none.
    std::string tenRows = "5 (UNITS: K)\n10\n20\n";
    for (int r = 0; r < 10; ++r)
        tenRows += "99 99 99 99 99\n";
    const std::string nines = folder.write("nines.asg", tenRows);
    for (const auto& [scanned, drawn] : {std::pair{counted, nines}, std::pair{nines, counted}}) {
        FakedWindow main;
        main.window->loadFiles({scanned});
        main.window->state().run(1).path = drawn;
        main.window->guarded([&] { main.window->showGraphs(); });
        EXPECT_TRUE(main.dialogs->errors.empty());
        const ImageControl& image = *main.window->imgBIG;
        int cells = 0, nine = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const CellMap::Cell* cell = image.cells.at(x, y)) {
                    ++cells;
                    nine += cell->value == 99;
                }
        EXPECT_GT(cells, 0) << drawn;
        EXPECT_EQ(nine, drawn == nines ? cells : 0) << drawn;
    }
}
