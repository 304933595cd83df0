#include "app/CompareWindow.h"
#include "app/FakeDialogs.h"
#include "app/RunsPlot.h"
#include "DataFileText.h"
#include "TempFolder.h"
#include "ui/SeriesPlot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <qcustomplot.h>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

/// value(row, col) = row + col / 100 + add.
std::string runText(int cols, int rows, double thickness, int add, const std::string& units = "mg")
{
    return dataFileText(
        cols, rows, thickness,
        [&](int r, int c) {
            return std::to_string(r + add) + "." + (c < 10 ? "0" : "") + std::to_string(c);
        },
        units);
}

/// Lets events through until `busy` says the reads ended.
template <class Window> void settle(const Window* w)
{
    QElapsedTimer clock;
    clock.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (w->reading() && clock.elapsed() < 20000);
    ASSERT_FALSE(w->reading());
}

class Compare : public ::testing::Test {
protected:
    Compare()
    {
        deep = folder.write("deep.asg", runText(8, 300, 20, 0));       // 160 mm, 300 years
        shallow = folder.write("shallow.asg", runText(4, 200, 20, 5)); // 80 mm, 200 years
        third = folder.write("third.asg", runText(8, 300, 10, 10));    // 80 mm, 300 years
    }
    CompareWindow* open(const std::vector<std::string>& files)
    {
        window = OpenCompareWindow(dialogs, files, {}, {});
        window->resize(1200, 800);
        settle(window.data());
        QApplication::processEvents();
        settle(window.data());
        return window;
    }
    ~Compare() override { delete window.data(); }
    /// The pixel of panel `k` at the centre of the cell of `year` BP and `mm` deep.
    QPointF pixelAt(int k, double year, double mm) const
    {
        QCPAxisRect* area = window->figure().cellsArea(k);
        return {area->axis(QCPAxis::atBottom)->coordToPixel(year),
                area->axis(QCPAxis::atLeft)->coordToPixel(mm)};
    }
    TempFolder folder;
    FakeDialogs dialogs;
    std::string deep, shallow, third;
    QPointer<CompareWindow> window;
};

// The panels move together: a range given to one panel's axes is every panel's, the typed
// limits follow, and Home shows every run whole again.
TEST_F(Compare, PanelsMoveTogether)
{
    CompareWindow* w = open({deep, shallow, third});
    ASSERT_EQ(w->figure().panelCount(), 3);
    EXPECT_EQ(w->edtOld->text(), QStringLiteral("300"));
    EXPECT_EQ(w->edtBottom->text(), QStringLiteral("160"));
    w->figure().cellsArea(1)->axis(QCPAxis::atBottom)->setRange(100, 250);
    w->figure().cellsArea(1)->axis(QCPAxis::atLeft)->setRange(10, 70);
    settle(w);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w->figure().cellsArea(k)->axis(QCPAxis::atBottom)->range(), QCPRange(100, 250));
        EXPECT_EQ(w->figure().cellsArea(k)->axis(QCPAxis::atLeft)->range(), QCPRange(10, 70));
    }
    EXPECT_EQ(w->edtOld->text(), QStringLiteral("250"));
    EXPECT_EQ(w->edtTop->text(), QStringLiteral("10"));
    w->resetView();
    settle(w);
    EXPECT_EQ(w->figure().cellsArea(2)->axis(QCPAxis::atBottom)->range(), QCPRange(0, 300));
}

// The readout names the run and tells its value at its own depths; a shallower run has no
// cell below its last layer, a shorter one none after its last year.
TEST_F(Compare, ReadoutOfEachRunAtItsOwnDepths)
{
    CompareWindow* w = open({deep, shallow});
    // Row 51 (year 250 BP), layer 2 (20..40 mm): 51.02 in deep, 56.02 in shallow.
    EXPECT_EQ(w->readoutAt(pixelAt(0, 249.5, 30)).toStdString(),
              "deep.asg: Year 250 BP, depth 20 to 40 mm: 51.02 mg");
    EXPECT_EQ(w->readoutAt(pixelAt(1, 249.5, 30)).toStdString(),
              "shallow.asg: Year 250 BP, depth 20 to 40 mm: 56.02 mg");
    EXPECT_EQ(w->readoutAt(pixelAt(1, 249.5, 120)), QString()); // below its 80 mm
    EXPECT_EQ(w->readoutAt(pixelAt(1, 50, 30)), QString());     // after its 200 years
    EXPECT_FALSE(w->readoutAt(pixelAt(0, 50, 120)).isEmpty());
}

// Differences from a chosen run: the others show run minus reference on one symmetric scale,
// said in their readout; runs whose units differ are given each their own scale, and told.
TEST_F(Compare, DifferencesAndUnits)
{
    CompareWindow* w = open({deep, shallow, third});
    w->cmbReference->setCurrentIndex(1); // deep.asg
    settle(w);
    const CompareContent& c = w->figure().content();
    EXPECT_FALSE(c.panels[0].difference);
    EXPECT_TRUE(c.panels[1].difference);
    EXPECT_EQ(c.sharedLabel, "difference from deep.asg, mg");
    EXPECT_EQ(c.panels[1].scale.low, -c.panels[1].scale.high);
    EXPECT_EQ(c.panels[2].scale.high, c.panels[1].scale.high);
    // third.asg, row 51 layer 3 (20..30 mm): 61.03; deep.asg holds 25 mm in its layer 2: 51.02.
    EXPECT_EQ(w->readoutAt(pixelAt(2, 249.5, 25)).toStdString(),
              "third.asg: Year 250 BP, depth 20 to 30 mm: third.asg 61.03, deep.asg 51.02, "
              "difference 10.01 mg");

    const std::string percent = folder.write("percent.asg", runText(3, 100, 10, 0, "%"));
    w->cmbReference->setCurrentIndex(0);
    w->addRuns({percent});
    settle(w);
    settle(w);
    EXPECT_EQ(w->runCount(), 4u);
    // "Missing colour..." colours the missing cells of every panel.
    dialogs.colours.push_back(0x0000FF);
    emit w->bttnMissing->clicked();
    settle(w);
    for (const FigureContent& panel : w->figure().content().panels)
        EXPECT_EQ(panel.scale.missing, 0x0000FFu);
    EXPECT_TRUE(w->lblStatus->text().startsWith(QStringLiteral("The units differ")))
        << w->lblStatus->text().toStdString();
    EXPECT_EQ(w->figure().sharedBar(), nullptr);
}

// A click opens the runs' histories at the clicked depth and their profiles at its year, the
// values of their files; "Add year" adds the profiles at another; both go out as one table.
TEST_F(Compare, AClickPlotsTheCellInEveryRun)
{
    CompareWindow* w = open({deep, shallow});
    const std::optional<ComparedCell> cell = w->cellAt(pixelAt(1, 249.5, 30));
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->cells.size(), 2u);
    EXPECT_EQ(cell->cell.request.path, shallow);
    EXPECT_EQ(cell->cells[0].request.column, 2);
    EXPECT_EQ(cell->cells[0].request.row, 51);

    // Below the shallower run's last layer only the deeper run has a cell.
    const std::optional<ComparedCell> deepOnly = w->cellAt(pixelAt(0, 249.5, 130));
    ASSERT_TRUE(deepOnly);
    EXPECT_EQ(deepOnly->cells.size(), 1u);
    EXPECT_EQ(deepOnly->places, std::vector<int>{0});
    EXPECT_EQ(deepOnly->depthMm, 130);

    RunsPlotWindow plots(dialogs, {});
    plots.showCells(*cell);
    settle(&plots);
    const std::vector<SeriesLine>& h = plots.histories().lines();
    ASSERT_EQ(h.size(), 2u);
    ASSERT_EQ(h[1].values.size(), 200u);
    for (int r = 1; r <= 200; ++r)
        EXPECT_DOUBLE_EQ(h[1].values[r - 1], r + 5 + 0.02);
    EXPECT_EQ(h[1].yearOf(200), 101);
    ASSERT_EQ(plots.profiles().lines().size(), 2u);
    EXPECT_EQ(plots.profiles().lines()[0].values,
              (std::vector<double>{51.01, 51.02, 51.03, 51.04, 51.05, 51.06, 51.07, 51.08}));
    plots.addYear(20); // row 281: only deep.asg has it
    settle(&plots);
    ASSERT_EQ(plots.profiles().lines().size(), 3u);
    EXPECT_EQ(plots.profiles().lines()[2].values.front(), 281.01);
    plots.addYear(5000);
    settle(&plots);
    EXPECT_EQ(plots.status->text(), QStringLiteral("No run holds the year 5000 BP"));

    const std::string csv = (folder.path() / "profiles.csv").string();
    ASSERT_EQ(plots.saveTo(SeriesLine::Kind::Profile, csv, 0, 0, 0), "");
    const std::string check =
        std::string("/usr/bin/python3 '") + CSV_CHECK + "' '" + csv + "' > /dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0);
    const std::string png = (folder.path() / "histories.png").string();
    ASSERT_EQ(plots.saveTo(SeriesLine::Kind::History, png, 1200, 800, 150), "");
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(1200, 800));
    EXPECT_NE(plots.saveTo(SeriesLine::Kind::History, deep, 1200, 800, 150), "");
}

// A file that changes on disk while it is shown is scanned again and read again, the view kept.
TEST_F(Compare, AChangedFileIsScannedAgain)
{
    CompareWindow* w = open({deep, shallow});
    w->setView(300, 100, 0, 160);
    settle(w);
    std::ofstream(shallow, std::ios::trunc) << runText(4, 100, 20, 7);
    w->setView(290, 100, 0, 160);
    settle(w);
    settle(w);
    EXPECT_EQ(w->edtOld->text(), QStringLiteral("290"));
    EXPECT_EQ(w->readoutAt(pixelAt(1, 249.5, 30)).toStdString(),
              "shallow.asg: Year 250 BP, depth 20 to 40 mm: 58.02 mg");
    EXPECT_EQ(w->readoutAt(pixelAt(1, 150, 30)), QString()); // past its 100 years now
}

// The figure saves at the size asked for, never over a run it shows.
TEST_F(Compare, SaveFigure)
{
    CompareWindow* w = open({deep, shallow});
    w->chkLetters->setChecked(true);
    w->spnColumns->setValue(1);
    settle(w);
    ASSERT_NE(w->figure().letter(1), nullptr);
    const std::string png = (folder.path() / "runs.png").string();
    ASSERT_EQ(w->saveFigure(png, 1500, 1200, 150), "");
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(1500, 1200));
    EXPECT_NE(w->saveFigure(shallow, 1500, 1200, 150).find("it is a file this window reads"),
              std::string::npos);
    std::ifstream in(shallow);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "4 (UNITS: mg)");
}

} // namespace
