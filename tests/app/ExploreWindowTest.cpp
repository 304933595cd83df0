#include "app/ExploreWindow.h"
#include "app/FakeDialogs.h"
#include "app/WindowFixture.h"
#include "core/NumberText.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "DataFileText.h"
#include "TempFolder.h"
#include "ui/ImageControl.h"
#include "ui/QtColour.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <qcustomplot.h>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <QMenu>
#include <QThread>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

/// The value of row r, column c of the fixtures: r + c / 100, 10 (and -999 at row 7 column 3
/// of the first).
double value(int r, int c)
{
    return r + c / 100.0;
}

std::string fixture(int rows, int cols, double thickness, bool withMissing)
{
    return dataFileText(cols, rows, thickness, [&](int r, int c) {
        if (withMissing && r == 7 && c == 3)
            return std::string("-999");
        return std::to_string(r) + "." + (c < 10 ? "0" : "") + std::to_string(c);
    });
}

QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput() + process.readAllStandardError();
}

class Explore : public ::testing::Test, public FakedWindow {
protected:
    Explore()
    {
        path = folder.write("soil(a).asg", fixture(300, 8, 20, true));
        other = folder.write("other.asg", fixture(200, 4, 30, false));
    }
    ExploreWindow* open(const std::string& file, const std::string& second = {})
    {
        ExploreWindow* w = window->openExplore(file, second);
        w->resize(1000, 700);
        settle(w);
        return w;
    }
    /// Lets events through until the window's reads end.
    static void settle(ExploreWindow* w)
    {
        QElapsedTimer clock;
        clock.start();
        do
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        while (w->reading() && clock.elapsed() < 20000);
        ASSERT_FALSE(w->reading());
    }
    /// A click of the left button at `at` of the plot.
    static void click(ExploreWindow* w, QPointF at)
    {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, w->plot->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(w->plot, &event);
        }
    }
    /// The pixel of the plot at the centre of the cell of `year` BP and `mm` deep.
    static QPointF pixelAt(ExploreWindow* w, double year, double mm)
    {
        return {w->plot->xAxis->coordToPixel(year), w->plot->yAxis->coordToPixel(mm)};
    }
    static QRgb colourAt(ExploreWindow* w, QPointF at)
    {
        return w->plot->toPixmap().toImage().pixel(at.toPoint());
    }
    TempFolder folder;
    std::string path, other;
};

// A file opens whole, oldest year left, the surface at the top, each cell in the colour of its
// value on the file's range; zoomed in by typed limits, the cells in view are read again one
// per row, and the readout and a click give the cell under the pointer.
TEST_F(Explore, ShowsEachCellInTheColourOfItsValue)
{
    ExploreWindow* w = open(path);
    EXPECT_EQ(w->plot->xAxis->range(), QCPRange(0, 300));
    EXPECT_TRUE(w->plot->xAxis->rangeReversed());
    EXPECT_EQ(w->plot->yAxis->range(), QCPRange(0, 160));
    EXPECT_EQ(w->figure().title()->text().toStdString(), "soil(a).asg (mg)");
    const ColourScale& scale = w->figure().content().scale;
    EXPECT_EQ(scale.map, ColourMap::Viridis);
    EXPECT_DOUBLE_EQ(scale.low, value(1, 1));
    EXPECT_DOUBLE_EQ(scale.high, value(300, 8));

    w->edtOld->setText(QStringLiteral("40"));
    w->edtYoung->setText(QStringLiteral("20"));
    w->edtTop->setText(QStringLiteral("20"));
    w->edtBottom->setText(QStringLiteral("100"));
    emit w->edtBottom->returnPressed();
    settle(w);
    const ViewPlan& plan = w->figure().content().plan;
    EXPECT_FALSE(plan.thinnedRows);
    // Years 40..20 BP of 300: rows 261..281; the cell of row r covers year 301 - r and the
    // younger one after it.
    ASSERT_EQ(plan.rowOfCell.size(), 20u);
    EXPECT_EQ(plan.rowOfCell.front(), 261);
    // Row 270 (year 31 BP), column 3 (40..60 mm).
    EXPECT_EQ(colourAt(w, pixelAt(w, 30.5, 50)), RgbOf(scale.colourOf(value(270, 3))));
    EXPECT_EQ(w->readoutAt(pixelAt(w, 30.5, 50)).toStdString(),
              "Year 31 BP, depth 40 to 60 mm: 270.03 mg");

    // Before the file's first year there is no cell: the background, not "missing".
    w->setView(330, 290, 0, 160);
    settle(w);
    EXPECT_EQ(colourAt(w, pixelAt(w, 320, 50)), qRgb(255, 255, 255));
    EXPECT_EQ(colourAt(w, pixelAt(w, 295.5, 50)), RgbOf(scale.colourOf(value(5, 3))));
    w->setView(40, 20, 20, 100);
    settle(w);

    std::optional<PlotCell> clicked;
    const auto cell = w->cellAt(pixelAt(w, 30.5, 50));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->request.row, 270);
    EXPECT_EQ(cell->request.column, 3);
    EXPECT_EQ(cell->request.path, path);
    // A click opens the history window of that cell.
    click(w, pixelAt(w, 30.5, 50));
    ASSERT_NE(window->cellPlot(), nullptr);
    EXPECT_EQ(window->cellPlot()->cell().request.row, 270);
    EXPECT_EQ(window->cellPlot()->cell().request.column, 3);
}

// `vosterim --explore` makes no main window: the explore window stands alone, the history of a
// clicked cell opens beside it, and it still writes over none of the files it reads.
TEST_F(Explore, AloneWithoutAMainWindow)
{
    window.reset(); // the fixture's main window
    FakeDialogs alone;
    QPointer<ExploreWindow> w = OpenExploreAlone(alone, {path});
    w->resize(1000, 700);
    settle(w);
    for (QWidget* widget : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<MainWindow*>(widget), nullptr);
    EXPECT_TRUE(w->isVisible());

    click(w, pixelAt(w, 30.5, 50));
    const auto histories = w->findChildren<CellPlotWindow*>();
    ASSERT_EQ(histories.size(), 1);
    EXPECT_EQ(histories[0]->cell().request.path, path);

    EXPECT_FALSE(w->saveFigure(path, 640, 480, 100).empty()); // never over the file it shows
    EXPECT_FALSE(histories[0]->saveTo(path).empty());         // nor from its history window
    delete w;
}

// The controls change the colours, not the cells: a map reversed, a log scale, a typed range, a
// range from the view or its percentiles, the missing colour.
TEST_F(Explore, ColoursFollowTheControls)
{
    ExploreWindow* w = open(path);
    w->setView(10, 0, 0, 160);
    settle(w);
    const auto colourOf = [&](double year, double mm) { return colourAt(w, pixelAt(w, year, mm)); };
    const struct {
        const char* what;
        std::function<void()> set;
        ColourMap map;
        bool reversed, log;
        double low, high;
    } cases[] = {
        {"magma reversed",
         [&] {
             w->cmbMap->setCurrentIndex(w->cmbMap->findText(QStringLiteral("magma")));
             w->chkReversed->setChecked(true);
         },
         ColourMap::Magma, true, false, value(1, 1), value(300, 8)},
        {"typed, log",
         [&] {
             w->chkLog->setChecked(true);
             w->edtLow->setText(QStringLiteral("291"));
             w->edtHigh->setText(QStringLiteral("299"));
             emit w->edtHigh->editingFinished();
         },
         ColourMap::Magma, true, true, 291, 299},
        {"the view's range",
         [&] {
             w->chkLog->setChecked(false);
             w->cmbRange->setCurrentIndex(static_cast<int>(RangeFrom::View));
         },
         ColourMap::Magma, true, false, value(291, 1), value(300, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        const ColourScale& s = w->figure().content().scale;
        EXPECT_EQ(s.map, c.map);
        EXPECT_EQ(s.reversed, c.reversed);
        EXPECT_EQ(s.logarithmic, c.log);
        EXPECT_DOUBLE_EQ(s.low, c.low);
        EXPECT_DOUBLE_EQ(s.high, c.high);
        // Row 295 (year 6 BP), column 5.
        EXPECT_EQ(colourOf(5.5, 90), RgbOf(s.colourOf(value(295, 5))));
    }
    // The missing value (row 7, column 3) in the colour chosen.
    w->resetView();
    w->setView(300, 290, 0, 160);
    settle(w);
    EXPECT_EQ(colourOf(293.5, 50), RgbOf(kMissingColour));
    dialogs->colours.push_back(0x0000FF);
    emit w->bttnMissing->clicked();
    EXPECT_EQ(colourOf(293.5, 50), qRgb(255, 0, 0));
}

// The difference of two runs: rows by year, depths by millimetres, on the diverging map
// centred on 0; the title names both files and the readout gives both values.
TEST_F(Explore, TheDifferenceOfTwoRuns)
{
    ExploreWindow* w = open(path, other);
    EXPECT_EQ(w->figure().title()->text().toStdString(), "soil(a).asg - other.asg (mg)");
    // The file compared with is read too: the main window's guard, through which the history
    // window of a cell clicked here saves, refuses it.
    EXPECT_FALSE(window->whyNotWrite(other).empty());
    const ColourScale& s = w->figure().content().scale;
    EXPECT_EQ(s.map, ColourMap::BlueWhiteRed);
    EXPECT_DOUBLE_EQ(s.low, -s.high);
    w->setView(300, 290, 0, 160);
    settle(w);
    // Row 5 (year 296 BP), column 3 (40..60 mm): in the second file column 2 (30..60 mm).
    const QPointF at = pixelAt(w, 295.5, 50);
    EXPECT_EQ(w->readoutAt(at).toStdString(), "Year 296 BP, depth 40 to 60 mm: soil(a).asg "
                                              "5.03, other.asg 5.02, difference 0.01 mg");
    EXPECT_EQ(colourAt(w, at), RgbOf(w->figure().content().scale.colourOf(5.03 - 5.02)));
    // Below the second file's last column (120 mm): missing.
    EXPECT_EQ(colourAt(w, pixelAt(w, 295.5, 150)), RgbOf(kMissingColour));
}

// Explore windows with their time axes linked share their years as they zoom.
TEST_F(Explore, LinkedTimeAxesShareTheirYears)
{
    ExploreWindow* a = open(path);
    ExploreWindow* b = open(other);
    ExploreWindow* c = open(other);
    a->chkLink->setChecked(true);
    b->chkLink->setChecked(true);
    a->setView(120, 80, 0, 100);
    settle(a);
    settle(b);
    EXPECT_EQ(b->plot->xAxis->range(), QCPRange(80, 120));
    EXPECT_EQ(c->plot->xAxis->range(), QCPRange(0, 200));
    // Its cells are those of its own years.
    EXPECT_EQ(b->figure().content().plan.rowOfCell.front(), 81);
}

// A figure for a paper: the PDF holds the title, the axis labels and the bar's texts as text,
// and its cells render as the window shows them; a PNG has the size and resolution asked for.
TEST_F(Explore, SavedFigures)
{
    ExploreWindow* w = open(path);
    w->setView(300, 280, 0, 160);
    settle(w);
    const std::string pdf = (folder.path() / "figure.pdf").string();
    const QSize size = w->plot->size();
    ASSERT_EQ(w->saveFigure(pdf, size.width(), size.height(), 96), "");
    const QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")}));
    for (const char* wanted :
         {"soil(a).asg (mg)", "Years BP", "Depth (mm)", "cyan: missing", "290"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(wanted)))
            << wanted << " in " << text.toStdString();
    // Rendered at three pixels a pixel of the window: the cells are one image of that
    // resolution in the file, taken pixel for pixel.
    const QString prefix = QString::fromStdString((folder.path() / "page").string());
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("288"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), QString::fromStdString(pdf), prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    // The page in whole points: the size within a pixel.
    ASSERT_NEAR(page.width(), 3 * size.width(), 3);
    ASSERT_NEAR(page.height(), 3 * size.height(), 3);
    const QImage shown = w->plot->toPixmap().toImage();
    for (const auto& [year, mm] :
         {std::pair{295.5, 10.0}, {285.5, 150.0}, {281.5, 70.0}, {293.5, 50.0}}) {
        const QPoint at = pixelAt(w, year, mm).toPoint();
        EXPECT_EQ(page.pixel(3 * at), shown.pixel(at)) << year << " BP, " << mm << " mm";
    }

    // The title can be typed; empty again, it is the file's name and units.
    w->edtTitle->setText(QStringLiteral("Organic carbon"));
    emit w->edtTitle->editingFinished();
    EXPECT_EQ(w->figure().title()->text().toStdString(), "Organic carbon");
    w->edtTitle->clear();
    emit w->edtTitle->editingFinished();
    EXPECT_EQ(w->figure().title()->text().toStdString(), "soil(a).asg (mg)");

    const std::string png = (folder.path() / "figure.png").string();
    ASSERT_EQ(w->saveFigure(png, 1800, 1000, 300), "");
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(1800, 1000));
    EXPECT_EQ(std::lround(image.dotsPerMeterX() * 0.0254), 300);
    // Never over a file the window reads, whatever its name says.
    const std::string named = folder.write("run.png", fixture(30, 3, 10, false));
    ExploreWindow* v = open(named, path);
    for (const std::string& input : {named, path})
        EXPECT_NE(v->saveFigure(input, 800, 600, 100).find("it is a file this window reads"),
                  std::string::npos);
    EXPECT_EQ(fs::file_size(named), fixture(30, 3, 10, false).size());
    EXPECT_EQ(fs::file_size(path), fixture(300, 8, 20, true).size());
}

// Nothing the window or the run reads is written over: not the data files, nor the legend
// beside them that colours the cells, under any name or through a link.
TEST_F(Explore, NeverOverTheLegendItColoursWith)
{
    const std::string legendText = "2\n 1 0 100 255 low\n 2 100 400 65280 high\n";
    const std::string legend = folder.write("soil(a).leg", legendText);
    const fs::path link = folder.path() / "leg.png";
    fs::create_symlink(legend, link);
    ExploreWindow* w = open(path);
    EXPECT_NE(w->saveDataTo(legend, false).find("it is a file this window reads"),
              std::string::npos);
    EXPECT_NE(w->saveFigure(link.string(), 800, 600, 100).find("it is a file this window reads"),
              std::string::npos);
    int code = -1;
    const QByteArray said =
        run(QStringLiteral(VOSTERIM_RENDER),
            {QStringLiteral("--figure"), QString::fromStdString(link.string()),
             QStringLiteral("--cmap"), QStringLiteral("legend"), QString::fromStdString(path)},
            &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(said.contains("it is a file this run reads")) << said.toStdString();
    std::ifstream in(legend);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), legendText);
}

// What the window says is true and whole: range fields that show whole numbers at the opening
// size, a log scale that refuses a range below 0 rather than make one up, a difference of
// other units told, the class bounds on the legend's bar, save dialogs that offer the file's
// name, and where a file went.
TEST_F(Explore, WhatTheWindowSaysIsWhole)
{
    ExploreWindow* w = window->openExplore(path);
    settle(w);
    for (QLineEdit* field : {w->edtLow, w->edtHigh, w->edtOld, w->edtBottom})
        for (const QString& number : {QStringLiteral("-36.25"), QStringLiteral("27.178"),
                                      QStringLiteral("2.002"), QStringLiteral("100000")})
            EXPECT_LE(field->fontMetrics().horizontalAdvance(number) + 8, field->width())
                << number.toStdString() << " in " << field->width() << " px";

    w->chkLog->setChecked(false);
    w->cmbRange->setCurrentIndex(static_cast<int>(RangeFrom::Typed));
    w->edtLow->setText(QStringLiteral("-5"));
    w->edtHigh->setText(QStringLiteral("-1"));
    emit w->edtHigh->editingFinished();
    w->chkLog->setChecked(true);
    EXPECT_TRUE(w->lblStatus->text().contains("has no value above 0"))
        << w->lblStatus->text().toStdString();
    EXPECT_DOUBLE_EQ(w->figure().content().scale.low, value(1, 1)); // the file's, not 1.01
    w->edtLow->setText(QStringLiteral("-3"));
    emit w->edtHigh->editingFinished();
    EXPECT_TRUE(w->lblStatus->text().contains("has no value above 0"));
    EXPECT_DOUBLE_EQ(w->figure().content().scale.low, value(1, 1)); // the last range stays
    w->chkLog->setChecked(false);
    // A field that holds no number is named, a decimal comma told; the range shown stays.
    w->edtLow->setText(QStringLiteral("0,5"));
    emit w->edtLow->editingFinished();
    EXPECT_EQ(w->lblStatus->text().toStdString(),
              "The low end of the colour range: \"0,5\" is not a number: write a decimal point, "
              "not a comma");
    EXPECT_EQ(w->edtLow->text().toStdString(),
              GeneralText(w->figure().content().scale.low, 10)); // the low end in use
    w->edtOld->setText(QStringLiteral("2000,5"));
    emit w->edtOld->returnPressed();
    EXPECT_EQ(w->lblStatus->text().toStdString(),
              "The oldest year: \"2000,5\" is not a number: write a decimal point, not a comma");

    // Save dialogs offer the data file's name with the new suffix, in its folder.
    const std::string stem = (folder.path() / "soil(a)").string();
    emit w->bttnSave->clicked();
    EXPECT_EQ(dialogs->saveOffered.toStdString(), stem + ".png");
    w->bttnSaveData->menu()->actions().front()->trigger();
    EXPECT_EQ(dialogs->saveOffered.toStdString(), stem + ".csv");
    const std::string csv = (folder.path() / "view.csv").string();
    ASSERT_EQ(w->saveDataTo(csv, false), "");
    EXPECT_EQ(w->lblStatus->text().toStdString(), "Saved " + csv);
    // The main window's "Save as netCDF..." too; its readout then says where the file went.
    const std::string nc = (folder.path() / "out.nc").string();
    dialogs->saves.push_back(nc);
    window->saveAsNetcdf(path);
    EXPECT_EQ(dialogs->saveOffered.toStdString(), stem + ".nc");
    EXPECT_TRUE(fs::exists(nc));
    EXPECT_EQ(window->lblReadout->text().toStdString(), "Saved " + nc);

    // The legend's bar: each class's name and the bounds between them.
    folder.write("soil(a).leg", "2\n 1 0 100 255 low\n 2 100 400 65280 high\n");
    ExploreWindow* classes = open(path);
    classes->cmbMap->setCurrentIndex(
        classes->cmbMap->findData(static_cast<int>(ColourMap::Legend)));
    auto ticker = classes->figure().bar()->axis()->ticker().dynamicCast<QCPAxisTickerText>();
    ASSERT_TRUE(ticker);
    QStringList labels;
    for (const QString& label : ticker->ticks())
        labels << label;
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("0"), QStringLiteral("low"), QStringLiteral("100"),
                           QStringLiteral("high"), QStringLiteral("400")}));

    // A difference of numbers in other units: told, and both units in the readout.
    const std::string percent = folder.write(
        "pct.asg", dataFileText(
                       4, 200, 30, [](int r, int c) { return std::to_string(r + c); }, "%"));
    ExploreWindow* d = open(path, percent);
    EXPECT_TRUE(d->lblStatus->text().contains("The units differ (soil(a).asg: mg, pct.asg: %)"))
        << d->lblStatus->text().toStdString();
    d->setView(300, 290, 0, 160);
    settle(d);
    EXPECT_TRUE(d->readoutAt(pixelAt(d, 295.5, 50)).endsWith(" mg - %"))
        << d->readoutAt(pixelAt(d, 295.5, 50)).toStdString();
}

// A figure on paper holds its cells at a pixel per cell, whatever its size: a PDF of 20000 x
// 2000 px at 100 dpi takes a small image and little memory, where a buffer of three times the
// page's resolution took 4 GB. A signal while a long figure is drawn ends the run with nothing
// written.
TEST_F(Explore, FiguresOnPaperFitInMemoryAndStopOnASignal)
{
    const QString render = QStringLiteral(VOSTERIM_RENDER);
    const std::string small = folder.write("small.asg", fixture(6, 5, 10, false));
    const QString pdf = QString::fromStdString((folder.path() / "wide.pdf").string());
    int code = -1;
    run(render,
        {QStringLiteral("--figure"), pdf, QStringLiteral("--size"), QStringLiteral("20000x2000"),
         QStringLiteral("--dpi"), QStringLiteral("100"), QString::fromStdString(small)},
        &code);
    ASSERT_EQ(code, 0);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(children.ru_maxrss, 300 * 1024) << "kB at most of a child";
#endif
    // pdfimages lists the images of the page: the cells, 6 years by 5 layers, and the bar's.
    const QString images =
        QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}));
    const QStringList lines = images.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << images.toStdString();
    bool cells = false;
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        EXPECT_LE(f.value(3).toInt() * f.value(4).toInt(), 20000 * 2000 / 100)
            << line.toStdString();
        cells = cells || (f.value(3) == QStringLiteral("6") && f.value(4) == QStringLiteral("5"));
    }
    EXPECT_TRUE(cells) << images.toStdString();

    // A PNG of 40 million pixels takes a second or more to draw and write: a SIGTERM then ends
    // it, not the figure.
    const QString png = QString::fromStdString((folder.path() / "wide.png").string());
    QProcess process;
    process.start(render, {QStringLiteral("--figure"), png, QStringLiteral("--size"),
                           QStringLiteral("20000x2000"), QStringLiteral("--dpi"),
                           QStringLiteral("100"), QString::fromStdString(path)});
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(600);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    // Ended by the signal: caught (128 + 15), or before the program could catch it at all.
    if (process.exitStatus() == QProcess::NormalExit) {
        EXPECT_EQ(process.exitCode(), 128 + SIGTERM)
            << process.readAllStandardError().toStdString();
    }
    EXPECT_FALSE(fs::exists(png.toStdString()));
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string().rfind(".vosterim-", 0), 0u) << entry.path();
}

// A double click on a static graph opens an explore window of its file; the animation's panels
// and the static graphs offer it in their menus, for the file they show.
TEST_F(Explore, OpenedFromTheMainWindow)
{
    Session& s = window->state();
    window->rdgrpNoGraphs->setItemIndex(0);
    s.run(1).path = path;
    ScanDataFiles(s, 1, true);
    s.grayscale = true;
    window->showGraphs();
    EXPECT_EQ(window->fileOfImage(window->imgBIG), path);
    EXPECT_EQ(window->fileOfImage(window->imgKey), "");
    const QPointF at(300, 100);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, window->imgBIG->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->imgBIG, &twice);
    const auto opened = window->findChildren<ExploreWindow*>();
    ASSERT_EQ(opened.size(), 1);
    settle(opened.front());
    ASSERT_NE(opened.front()->run(), nullptr);
    EXPECT_EQ(opened.front()->run()->path, path);
    EXPECT_EQ(opened.front()->plot->xAxis->range(), QCPRange(0, 300));
}

// The values in view go out as CSV, one line per year shown; the whole file on request, every
// year and layer, missing values empty.
TEST_F(Explore, ValuesOutAsCsv)
{
    ExploreWindow* w = open(path);
    w->setView(10, 0, 20, 60);
    settle(w);
    const std::string view = (folder.path() / "view.csv").string();
    ASSERT_EQ(w->saveDataTo(view, false), "");
    std::ifstream in(view);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "year_bp (soil(a).asg (mg)),20 to 40 mm,40 to 60 mm");
    std::getline(in, line);
    EXPECT_EQ(line, "10,291.02,291.03"); // row 291 holds year 10 BP
    const std::string all = (folder.path() / "all.csv").string();
    ASSERT_EQ(w->saveDataTo(all, true), "");
    std::ifstream whole(all);
    int lines = 0;
    std::string row7;
    while (std::getline(whole, line))
        if (++lines == 8)
            row7 = line;
    EXPECT_EQ(lines, 301);
    EXPECT_EQ(row7, "294,7.01,7.02,,7.04,7.05,7.06,7.07,7.08");
    EXPECT_NE(w->saveDataTo(path, true), "");
    EXPECT_EQ(fs::file_size(path), fixture(300, 8, 20, true).size());

    // Every year of a long file goes under a progress dialog whose Cancel leaves nothing.
    ExploreWindow* big = open(folder.write("big.asg", fixture(60000, 8, 20, false)));
    QTimer::singleShot(0, [] {
        if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
            progress->cancel();
    });
    const std::string cancelled = (folder.path() / "cancelled.csv").string();
    EXPECT_EQ(big->saveDataTo(cancelled, true), "");
    EXPECT_FALSE(fs::exists(cancelled));
    EXPECT_EQ(big->lblStatus->text().toStdString(), "Cancelled; nothing is written");
    // The file scanned again while the dialog lets events through: the writing keeps the run
    // it began with (AddressSanitizer tells a run freed under it).
    QTimer rescans;
    QObject::connect(&rescans, &QTimer::timeout, big, [big] { big->compareWith({}); });
    rescans.start(0);
    const std::string everyYear = (folder.path() / "every.csv").string();
    EXPECT_EQ(big->saveDataTo(everyYear, true), "");
    rescans.stop();
    EXPECT_GT(fs::file_size(everyYear), 60000u * 8 * 5);
}

// vosterim-render --figure: the same figure without a screen; a wrong value names its option.
TEST_F(Explore, FiguresWithoutAScreen)
{
    const QString render = QStringLiteral(VOSTERIM_RENDER);
    const QString out = QString::fromStdString((folder.path() / "fig.svg").string());
    int code = -1;
    const QByteArray said =
        run(render,
            {QStringLiteral("--figure"), out, QString::fromStdString(path),
             QString::fromStdString(other), QStringLiteral("--cmap"), QStringLiteral("inferno"),
             QStringLiteral("--years"), QStringLiteral("300:100"), QStringLiteral("--title"),
             QStringLiteral("Run A minus run B")},
            &code);
    EXPECT_EQ(code, 0) << said.toStdString();
    EXPECT_EQ(said.toStdString(), out.toStdString() + "\n");
    QFile svg(out);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray content = svg.readAll();
    EXPECT_TRUE(content.contains("Run A minus run B"));
    EXPECT_TRUE(content.contains("<image")); // the cells, one image

    const QString png = QString::fromStdString((folder.path() / "fig.png").string());
    EXPECT_EQ(run(render,
                  {QStringLiteral("--figure"), png, QString::fromStdString(path),
                   QStringLiteral("--size"), QStringLiteral("640x480"), QStringLiteral("--dpi"),
                   QStringLiteral("150"), QStringLiteral("--log"), QStringLiteral("--mean"),
                   QStringLiteral("--quiet")},
                  &code),
              "");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QImage(png).size(), QSize(640, 480));
    EXPECT_EQ(std::lround(QImage(png).dotsPerMeterX() * 0.0254), 150); // the dpi asked for

    const struct {
        QStringList args;
        const char* said;
    } wrong[] = {
        {{QStringLiteral("--dpi"), QStringLiteral("50")}, "--dpi"},
        {{QStringLiteral("--cmap"), QStringLiteral("jet")}, "--cmap"},
        {{QStringLiteral("--range"), QStringLiteral("5:1")}, "--range"},
        {{QStringLiteral("--size"), QStringLiteral("0x10")}, "--size"},
        // A log scale of a range with no value above 0 is refused, not replaced unasked.
        {{QStringLiteral("--log"), QStringLiteral("--range"), QStringLiteral("-5:-1")}, "--range"},
        // Too small for its axes at that resolution: the least size that holds them is said.
        {{QStringLiteral("--size"), QStringLiteral("100x100"), QStringLiteral("--dpi"),
          QStringLiteral("600")},
         "at least 2000x1250"},
        // Numbers no axis or colour bar can show.
        {{QStringLiteral("--range"), QStringLiteral("0:1e300")}, "--range"},
        {{QStringLiteral("--depth"), QStringLiteral("1e300:1e301")}, "--depth"},
    };
    for (const auto& c : wrong) {
        const QByteArray text =
            run(render,
                QStringList{QStringLiteral("--figure"), png, QString::fromStdString(path)} + c.args,
                &code);
        EXPECT_EQ(code, 1) << c.said;
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
    }
    // A file with nothing to draw is an error; rows that end early are said.
    const struct {
        const char* what;
        std::string text;
        int code;
        const char* said;
    } inputs[] = {
        {"only missing values",
         dataFileText(2, 3, 10, [](int, int) { return std::string("-999"); }), 1, "holds no value"},
        {"no rows", "2 (UNITS: mg)\n0\n10\n", 1, "no rows or no layers"},
        // Nothing left to draw because the first row has a decimal comma: the comma is told.
        {"a decimal comma in the first row", "2 (UNITS: mg)\n3\n10\n1,5 2\n3 4\n5 6\n", 1,
         "numbers need a decimal point, not a comma"},
        {"no thickness", dataFileText(2, 3, 0, [](int r, int) { return std::to_string(r); }), 1,
         "thickness is not above 0"},
        {"layers deeper than an axis",
         dataFileText(2, 3, 1e300, [](int r, int) { return std::to_string(r); }), 1,
         "more than an axis can show"},
        {"layers thinner than an axis",
         dataFileText(2, 3, 1e-300, [](int r, int) { return std::to_string(r); }), 1,
         "more than an axis can show"},
        {"rows ending early",
         dataFileText(2, 3, 10,
                      [](int r, int) { return r == 2 ? std::string("x") : std::to_string(r); }),
         0, "rows end at line 5"},
    };
    for (const auto& c : inputs) {
        const std::string file = folder.write("odd.asg", c.text);
        const QByteArray text =
            run(render, {QStringLiteral("--figure"), png, QString::fromStdString(file)}, &code);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_TRUE(text.contains(c.said)) << c.what << ": " << text.toStdString();
    }
    EXPECT_TRUE(run(render,
                    {QStringLiteral("--cmap"), QStringLiteral("magma"),
                     QString::fromStdString(folder.path().string()), png},
                    &code)
                    .contains("--cmap goes with --figure or --panels only"));
    EXPECT_EQ(code, 1);

    const QByteArray missing = run(render,
                                   {QStringLiteral("--figure"), png,
                                    QString::fromStdString((folder.path() / "none.asg").string())},
                                   &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(missing.contains("none.asg")) << missing.toStdString();
    const std::string input = folder.write("data.pdf", fixture(30, 3, 10, false));
    EXPECT_TRUE(run(render,
                    {QStringLiteral("--figure"), QString::fromStdString(input),
                     QString::fromStdString(input)},
                    &code)
                    .contains("it is a file this run reads"));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(fs::file_size(input), fixture(30, 3, 10, false).size());
}

} // namespace
