#include "app/CellPlot.h"
#include "app/MainWindow.h"
#include "app/WindowFixture.h"
#include "data/DataFiles.h"
#include "DataFileText.h"
#include "FakePump.h"
#include "TempFolder.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <qcustomplot.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

/// 6 columns of 20 mm over 40 years, values with two decimals that name their row and column;
/// -999 (missing) in column 2 of rows 5 to 7, every row over two lines with a value too many.
std::string fixture()
{
    std::string text = "6 (UNITS: g/kg)\n40\n20\n";
    for (int r = 1; r <= 40; ++r) {
        for (int c = 1; c <= 6; ++c) {
            text += c == 2 && r >= 5 && r <= 7 ? std::string("-999")
                                               : std::to_string(r) + "." + std::to_string(c) + "5";
            text += c == 3 ? "\n" : " ";
        }
        text += "77\n";
    }
    return text;
}

/// The value the fixture holds at row `row`, column `col`; NaN for a missing one.
double fixtureValue(int row, int col)
{
    if (col == 2 && row >= 5 && row <= 7)
        return std::nan("");
    const std::string text = std::to_string(row) + "." + std::to_string(col) + "5";
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

class CellPlot : public testing::Test, protected FakedWindow {
protected:
    CellPlot()
    {
        path = folder.write("clay(g per kg).asg", fixture());
        Session& s = window->state();
        window->rdgrpNoGraphs->setItemIndex(0);
        s.run(1).path = path;
        ScanDataFiles(s, 1, true);
        s.grayscale = true;
        s.yearStep = 1;
    }
    /// A left click at `at` of `image`.
    static void click(ImageControl* image, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), image->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &press);
    }
    /// Lets events through until the history window's read ends.
    void waitForTheRead()
    {
        QElapsedTimer clock;
        clock.start();
        while (window->cellPlot()->reading() && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window->cellPlot()->reading());
    }
    /// A pixel of `image` where the cell of (row, col) was drawn.
    static QPoint pixelOf(ImageControl* image, int row, int col)
    {
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                if (const CellMap::Cell* c = image->cells.at(x, y);
                    c && c->row == row && c->col == col)
                    return {x, y};
        ADD_FAILURE() << "no pixel of row " << row << ", column " << col;
        return {};
    }
    /// The history plotted: (year BP, value) pairs.
    std::vector<std::pair<double, double>> plotted(QCustomPlot* plot)
    {
        std::vector<std::pair<double, double>> points;
        for (auto it = plot->graph(0)->data()->constBegin();
             it != plot->graph(0)->data()->constEnd(); ++it)
            points.emplace_back(it->key, it->value);
        return points;
    }

    TempFolder folder;
    std::string path;
};

TEST_F(CellPlot, AClickOnAStaticGraphPlotsItsColumnAndItsYear)
{
    window->showGraphs();
    ASSERT_EQ(window->cellPlot(), nullptr);
    click(window->imgBIG, pixelOf(window->imgBIG, 6, 2)); // a missing cell of column 2
    ASSERT_NE(window->cellPlot(), nullptr);
    CellPlotWindow& plot = *window->cellPlot();
    EXPECT_TRUE(plot.isVisible());
    waitForTheRead();

    // Every row, oldest year (40 BP) first, the missing values as gaps (NaN).
    const auto history = plotted(plot.history);
    ASSERT_EQ(history.size(), 40u);
    for (int r = 1; r <= 40; ++r) {
        EXPECT_EQ(history[std::size_t(40 - r)].first, 41 - r); // keys ascend: row 40 first
        EXPECT_TRUE(same(history[std::size_t(40 - r)].second, fixtureValue(r, 2))) << "row " << r;
    }
    // The profile of row 6 over depth: the middle of each 20 mm column.
    const auto profile = plotted(plot.profile);
    ASSERT_EQ(profile.size(), 6u);
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(profile[std::size_t(c - 1)].first, (c - 0.5) * 20);
        EXPECT_TRUE(same(profile[std::size_t(c - 1)].second, fixtureValue(6, c))) << "column " << c;
    }
    EXPECT_TRUE(plot.history->xAxis->rangeReversed()); // the oldest year on the left
    EXPECT_TRUE(plot.profile->yAxis->rangeReversed()); // depth downwards
    EXPECT_EQ(plot.history->yAxis->label(), "g/kg");
    EXPECT_EQ(plot.status->text().toStdString(),
              "clay(g per kg).asg: year 35 BP, column 2: missing");

    // Another cell: its value to the two decimals of the file.
    click(window->imgBIG, pixelOf(window->imgBIG, 30, 4));
    waitForTheRead();
    EXPECT_EQ(plot.status->text().toStdString(),
              "clay(g per kg).asg: year 11 BP, column 4: 30.45 g/kg");
    EXPECT_EQ(plot.cell().request.column, 4);
    EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(CellPlot, ALaterClickCancelsAnEarlierRead)
{
    window->showGraphs();
    int ended = 0;
    click(window->imgBIG, pixelOf(window->imgBIG, 6, 2));
    QObject::connect(window->cellPlot(), &CellPlotWindow::readEnded, [&] { ++ended; });
    click(window->imgBIG, pixelOf(window->imgBIG, 20, 5));
    waitForTheRead();
    QApplication::processEvents();
    EXPECT_EQ(ended, 1); // the first read's end is never shown
    EXPECT_EQ(window->cellPlot()->cell().request.column, 5);
    EXPECT_TRUE(same(plotted(window->cellPlot()->history)[0].second, fixtureValue(40, 5)));
}

// Closing the history window cancels its read: a history of a large file is not read on in the
// background for a window no one sees.
TEST_F(CellPlot, ClosingTheWindowCancelsItsRead)
{
    Session& s = window->state();
    s.run(1).path = folder.write("large.asg", dataFileText(200, 20000, 5, [](int r, int c) {
                                     return std::to_string(r % 97 + c);
                                 }));
    ScanDataFiles(s, 1, true);
    window->showGraphs();
    click(window->imgBIG, QPoint(500, 100));
    ASSERT_NE(window->cellPlot(), nullptr);
    window->cellPlot()->close();
    waitForTheRead();
    EXPECT_FALSE(window->cellPlot()->isVisible());
    EXPECT_EQ(plotted(window->cellPlot()->history).size(), 0u);
    EXPECT_TRUE(window->cellPlot()->status->text().endsWith(QStringLiteral("cancelled")))
        << window->cellPlot()->status->text().toStdString();
}

TEST_F(CellPlot, AFileChangedSinceItWasDrawnIsSaidInTheWindow)
{
    window->showGraphs();
    folder.write("clay(g per kg).asg", fixture() + "\n"); // rewritten by another model run
    click(window->imgBIG, pixelOf(window->imgBIG, 6, 2));
    waitForTheRead();
    EXPECT_NE(window->cellPlot()->plotNote->text().indexOf("changed"), -1)
        << window->cellPlot()->plotNote->text().toStdString();
    EXPECT_TRUE(window->cellPlot()->series().history.empty());
    // The message where the plots would stand, no empty axes beside it.
    EXPECT_TRUE(window->cellPlot()->plotNote->isVisible());
    EXPECT_NE(window->cellPlot()->plotNote->text().indexOf("changed"), -1);
    EXPECT_FALSE(window->cellPlot()->history->isVisible());
    EXPECT_FALSE(window->cellPlot()->bttnSave->isEnabled()); // no empty axes to save
    std::remove(path.c_str());
    click(window->imgBIG, pixelOf(window->imgBIG, 7, 2));
    waitForTheRead();
    EXPECT_FALSE(window->cellPlot()->plotNote->text().isEmpty());
    EXPECT_TRUE(window->cellPlot()->plotNote->isVisible());
    EXPECT_TRUE(dialogs->errors.empty()); // no error box
}

TEST_F(CellPlot, TheYearFollowsTheStepsOfAPausedAnimation)
{
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    const auto press = [&](Qt::Key key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &down);
    };
    std::vector<long long> profileRows;
    pump->atFrame = [&](int call) {
        if (call == 10)
            press(Qt::Key_Space); // paused at row 10
        if (call == 11) {
            // Column 3 of the panel: bands of 350 / 6 px from y 20.
            click(window->imgANIM, QPoint(100, 20 + int(2.5 * 350 / 6)));
            ASSERT_NE(window->cellPlot(), nullptr);
            waitForTheRead();
            profileRows.push_back(window->cellPlot()->cell().request.row);
            // Back to the main window, whose keys step the animation.
            window->activateWindow();
            QApplication::processEvents();
            press(Qt::Key_Right);
        }
        if (call > 13) {
            window->close();
            ADD_FAILURE() << "the keys did not reach the player: active "
                          << window->isActiveWindow() << ", paused " << window->paused();
        }
        if (call == 12 || call == 13) {
            waitForTheRead();
            profileRows.push_back(window->cellPlot()->cell().request.row);
            const auto profile = plotted(window->cellPlot()->profile);
            for (int c = 1; c <= 6; ++c)
                EXPECT_TRUE(same(profile[std::size_t(c - 1)].second,
                                 fixtureValue(int(profileRows.back()), c)));
            press(call == 12 ? Qt::Key_End : Qt::Key_Escape);
        }
    };
    window->showAnimation();
    ASSERT_NE(window->cellPlot(), nullptr);
    EXPECT_EQ(profileRows, (std::vector<long long>{10, 11, 40}));
    EXPECT_EQ(window->cellPlot()->cell().graph, 1);
    EXPECT_EQ(window->cellPlot()->cell().request.column, 3);
}

// The saved image shows what the window shows: the plots with the mark of the clicked value.
TEST_F(CellPlot, TheSavedImageHoldsTheMarkOfTheValue)
{
    window->showGraphs();
    click(window->imgBIG, pixelOf(window->imgBIG, 20, 4));
    waitForTheRead();
    CellPlotWindow& plot = *window->cellPlot();
    const std::string png = (folder.path() / "cell.png").string();
    ASSERT_EQ(plot.saveTo(png), "");
    const QImage image = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    // The circle around the value in the history: red right and left of its centre, where the
    // year's line (through the centre) is not.
    const QPoint centre(qRound(plot.history->xAxis->coordToPixel(21)),
                        qRound(plot.history->yAxis->coordToPixel(fixtureValue(20, 4))));
    int red = 0;
    for (int dx : {-5, -4, -3, 3, 4, 5})
        for (int dy = -1; dy <= 1; ++dy) {
            const QRgb p = image.pixel(centre + QPoint(dx, dy));
            red += qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100;
        }
    EXPECT_GT(red, 2) << "no mark around " << centre.x() << ", " << centre.y();
}

TEST_F(CellPlot, SavedAsPngAndPdfNeverOverAFileTheRunReads)
{
    window->showGraphs();
    click(window->imgBIG, pixelOf(window->imgBIG, 6, 2));
    waitForTheRead();
    CellPlotWindow& plot = *window->cellPlot();
    const std::string png = (folder.path() / "cell.png").string();
    const std::string pdf = (folder.path() / "cell.PDF").string();
    EXPECT_EQ(plot.saveTo(png), "");
    EXPECT_EQ(plot.saveTo(pdf), "");
    QImage image(QString::fromStdString(png));
    EXPECT_FALSE(image.isNull());
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");

    const std::string before = fixture();
    EXPECT_NE(plot.saveTo(path).find("it is a file this run reads"), std::string::npos);
    std::ifstream data(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(data), {}), before);
    // A folder that does not exist: an error, and nothing written.
    const std::string nowhere = (folder.path() / "no such folder" / "cell.png").string();
    EXPECT_NE(plot.saveTo(nowhere), "");
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

} // namespace

namespace {

// "Save data..." writes the history and the profile shown as CSV, "Copy data" puts them on the
// clipboard as tab-separated text; never over a file the run reads.
TEST_F(CellPlot, TheValuesShownGoOutAsTables)
{
    window->showGraphs();
    click(window->imgBIG, pixelOf(window->imgBIG, 6, 2));
    waitForTheRead();
    CellPlotWindow& plot = *window->cellPlot();
    const std::string csv = (folder.path() / "cell.csv").string();
    ASSERT_EQ(plot.saveDataTo(csv), "");
    std::ifstream in(csv);
    std::string header, first, missing;
    std::getline(in, header);
    std::getline(in, first);
    EXPECT_EQ(header, "run,series,year_bp,depth_top_mm,depth_bottom_mm,value,units");
    EXPECT_EQ(first, "clay(g per kg).asg,history,40,20,40,1.25,g/kg"); // row 1, the oldest year
    for (int r = 2; r <= 6; ++r)
        std::getline(in, missing);
    EXPECT_EQ(missing, "clay(g per kg).asg,history,35,20,40,,g/kg"); // row 6: -999 in the file
    emit plot.bttnCopyData->clicked();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("run\tseries\tyear_bp"))) << copied.toStdString();
    EXPECT_TRUE(
        copied.contains(QStringLiteral("\nclay(g per kg).asg\thistory\t40\t20\t40\t1.25\t")));
    EXPECT_NE(plot.saveDataTo(path), "");
    EXPECT_EQ(std::filesystem::file_size(path), fixture().size());
}

} // namespace
