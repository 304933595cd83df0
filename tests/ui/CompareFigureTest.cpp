// The figure of runs compared, laid out and drawn offscreen.
#include "ui/CompareFigure.h"

#include "DataFileText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <atomic>
#include <deque>

namespace {

/// Small runs on disk, scanned.
struct Runs {
    TempFolder folder;
    std::deque<ScannedRun> scanned;
    /// `cols` layers of `thickness` mm over `rows` years, every value `value`.
    const ScannedRun* add(const std::string& name, int cols, int rows, double thickness,
                          double value, const std::string& units = "mg")
    {
        const std::string text = dataFileText(
            cols, rows, thickness, [&](int, int) { return std::to_string(value); }, units);
        scanned.push_back(ScanRun(folder.write(name, text)));
        return &scanned.back();
    }
};

/// A figure of `comparison`, `columns` wide (0: as suits `size`), read and shown at `size`.
struct Drawn {
    QCustomPlot plot;
    CompareFigure figure{&plot};
    Drawn(Comparison& comparison, QSize size, int columns = 0)
    {
        plot.resize(size);
        plot.show(); // its viewport takes the size
        CompareContent content =
            LayoutOfComparison(comparison, WholeCompareWindow(comparison.runs));
        content.columns = GridOfPanels(static_cast<int>(comparison.runs.size()), columns,
                                       size.width(), size.height())
                              .columns;
        figure.show(content);
        const std::atomic<bool> cancel{false};
        EXPECT_EQ(ReadComparison(comparison, content,
                                 figure.cellsAreasAt(size.width(), size.height(), 96), cancel),
                  "");
        figure.show(content);
    }
    QImage image() { return plot.toPixmap(plot.width(), plot.height()).toImage(); }
};

// Every panel's cells area is of one size, whatever its neighbours' labels and bars; the tick
// labels are on the outer panels only: the years under the lowest of each column, the depths
// left of the first of each row.
TEST(CompareFigure, PanelsOfOneSizeLabelledOnTheOutside)
{
    Runs r;
    for (const int count : {1, 2, 5, 7, 24}) {
        // One scale, each its own, and a reference with its own bar beside differences that
        // share one.
        for (const int mode : {0, 1, 2}) {
            const bool eachScale = mode == 1;
            Comparison comparison;
            comparison.colours.eachScale = eachScale;
            comparison.reference = mode == 2 && count > 1 ? 0 : -1;
            for (int k = 0; k < count; ++k)
                comparison.runs.push_back(
                    r.add("run" + std::to_string(k) + ".asg", 4 + k % 3, 50 + 10 * k, 20, k + 0.5));
            Drawn drawn(comparison, QSize(1600, 1000));
            const CompareFigure& f = drawn.figure;
            ASSERT_EQ(f.panelCount(), count);
            drawn.plot.replot();
            const QSize first = f.cellsArea(0)->rect().size();
            const PanelGrid grid{f.content().columns,
                                 (count + f.content().columns - 1) / f.content().columns};
            const std::vector<PanelPlace> places = PlacePanels(count, grid);
            for (int k = 0; k < count; ++k) {
                const QSize size = f.cellsArea(k)->rect().size();
                const std::string what = std::to_string(k) + " of " + std::to_string(count) +
                                         (mode == 1   ? ", each its own scale"
                                          : mode == 2 ? ", differences"
                                                      : "");
                EXPECT_LE(std::abs(size.width() - first.width()), 1) << what;
                EXPECT_LE(std::abs(size.height() - first.height()), 1) << what;
                EXPECT_GT(size.width(), 20) << what;
                EXPECT_EQ(f.cellsArea(k)->axis(QCPAxis::atBottom)->tickLabels(),
                          places[static_cast<std::size_t>(k)].yearLabels)
                    << what;
                EXPECT_EQ(f.cellsArea(k)->axis(QCPAxis::atLeft)->tickLabels(),
                          places[static_cast<std::size_t>(k)].depthLabels)
                    << what;
                EXPECT_EQ(f.panelTitle(k)->text().toStdString(),
                          "run" + std::to_string(k) + ".asg");
                const bool own = eachScale || (comparison.reference == 0 && k == 0);
                EXPECT_EQ(f.bar(k) == f.sharedBar(), !own) << what;
            }
            // The panels share one window: the same years and depths on every axis.
            for (int k = 1; k < count; ++k) {
                EXPECT_EQ(f.cellsArea(k)->axis(QCPAxis::atBottom)->range(),
                          f.cellsArea(0)->axis(QCPAxis::atBottom)->range());
                EXPECT_EQ(f.cellsArea(k)->axis(QCPAxis::atLeft)->range(),
                          f.cellsArea(0)->axis(QCPAxis::atLeft)->range());
            }
        }
    }
}

// A shallower run's cells end at its own last layer, the background below them: its panel is
// never stretched or pushed down to the depth of a deeper one beside it. One scale over both:
// the same value is the same colour in either panel.
TEST(CompareFigure, AShallowerRunEndsAtItsOwnLastLayer)
{
    Runs r;
    Comparison comparison;
    comparison.runs = {r.add("deep.asg", 10, 100, 20, 5),    // 200 mm
                       r.add("shallow.asg", 4, 100, 25, 5)}; // 100 mm
    Drawn drawn(comparison, QSize(1200, 500), 2);
    const QImage image = drawn.image();
    const auto pixelAt = [&](int k, double year, double mm) {
        QCPAxisRect* area = drawn.figure.cellsArea(k);
        const int x =
            static_cast<int>(std::lround(area->axis(QCPAxis::atBottom)->coordToPixel(year)));
        const int y = static_cast<int>(std::lround(area->axis(QCPAxis::atLeft)->coordToPixel(mm)));
        return image.pixel(x, y);
    };
    const QRgb cells = pixelAt(0, 50, 50);
    EXPECT_NE(cells, qRgb(255, 255, 255));
    EXPECT_EQ(pixelAt(1, 50, 50), cells);
    EXPECT_EQ(pixelAt(1, 50, 97), cells);
    EXPECT_EQ(pixelAt(1, 50, 103), qRgb(255, 255, 255));
    EXPECT_EQ(pixelAt(1, 50, 190), qRgb(255, 255, 255));
    EXPECT_EQ(pixelAt(0, 50, 190), cells);
    // No missing cell in view: the bar does not name the colour of missing values.
    EXPECT_FALSE(drawn.figure.sharedBar()->label().contains(QStringLiteral("missing")));
    EXPECT_EQ(drawn.figure.sharedBar()->label().toStdString(), "mg");
}

// Letters a, b, c... when asked for; a title only when one is given.
TEST(CompareFigure, LettersAndTitleOnRequest)
{
    Runs r;
    Comparison comparison;
    for (int k = 0; k < 3; ++k)
        comparison.runs.push_back(r.add("r" + std::to_string(k) + ".asg", 3, 10, 10, k));
    QCustomPlot plot;
    plot.resize(900, 600);
    CompareFigure figure(&plot);
    CompareContent content = LayoutOfComparison(comparison, WholeCompareWindow(comparison.runs));
    content.columns = 3;
    figure.show(content);
    EXPECT_EQ(figure.letter(0), nullptr);
    EXPECT_EQ(figure.title(), nullptr);
    content.letters = true;
    content.title = "Three runs";
    figure.show(content);
    ASSERT_NE(figure.letter(2), nullptr);
    EXPECT_EQ(figure.letter(2)->text().toStdString(), "c");
    ASSERT_NE(figure.title(), nullptr);
    plot.replot();
    EXPECT_EQ(figure.title()->text().toStdString(), "Three runs");
}

} // namespace
