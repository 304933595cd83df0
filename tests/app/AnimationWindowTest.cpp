#include "app/MainWindow.h"
#include "app/WindowFixture.h"
#include "data/DataFiles.h"
#include "DataFileText.h"
#include "FakePump.h"
#include "TempFolder.h"
#include "ui/AutoLabel.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

class AnimationWindow : public testing::Test, protected FakedWindow {
protected:
    AnimationWindow() {}
    /// Chooses `graphs` graphs, selects `graphs` files of `rows` rows and presses "Continuous
    /// grayscale", as a user would.
    void loadAndGray(int graphs, int rows)
    {
        window->rdgrpNoGraphs->item(graphs - 1)->click();
        for (int k = 1; k <= graphs; ++k)
            dialogs->files.push_back(folder.write(
                "g" + std::to_string(k) + ".asg",
                dataFileText(4, rows, 50, [](int r, int c) { return std::to_string(r + c); })));
        window->bttnSelectFiles->click();
        window->bttnGrayscale->click();
        window->state().yearStep = 1;
    }

    TempFolder folder;
};

TEST_F(AnimationWindow, PanelsOfTheGraphsInUse)
{
    for (int graphs : {1, 3}) {
        loadAndGray(graphs, 20);
        window->bttnShowAnim->click();
        ImageControl* const panels[] = {window->imgANIM, window->imgANIM1, window->imgANIM2,
                                        window->imgANIM3, window->imgANIM4};
        for (int g = 1; g <= 5; ++g)
            EXPECT_EQ(panels[g - 1]->isVisibleTo(window.get()), g <= graphs) << graphs << ", " << g;
        for (QWidget* hidden : std::initializer_list<QWidget*>{window->Image1, window->Image2,
                                                               window->Image4, window->imgBIG})
            EXPECT_FALSE(hidden->isVisibleTo(window.get()));
        EXPECT_TRUE(window->progressBar->isVisibleTo(window.get()));
        EXPECT_EQ(window->progressBar->value(), 100);
        EXPECT_EQ(window->oldestYearLabel->caption(), "20"); // the start year BP, left of the bar
        EXPECT_EQ(window->youngestYearLabel->caption(), "0");
        EXPECT_EQ(window->oldestYearLabel->geometry().right() + 1, 529);
        EXPECT_TRUE(dialogs->errors.empty());
    }
}

TEST_F(AnimationWindow, CommandsHeldDuringThePlayback)
{
    loadAndGray(2, 30);
    int frames = 0;
    pump->atFrame = [&](int frame) {
        frames = frame;
        EXPECT_TRUE(window->playing());
        EXPECT_FALSE(window->bttnSelectFiles->isEnabled());
        EXPECT_FALSE(window->bttnShowAnim->isEnabled());
        EXPECT_FALSE(window->rdgrpNoGraphs->isEnabled());
        EXPECT_TRUE(window->bttnSpecialEffects->isEnabled());
        EXPECT_TRUE(window->bttnGrayscale->isEnabled());
        // A legend chosen now would colour the rows still to come with a legend the playback
        // never read (every band black): held as the file selection is.
        EXPECT_FALSE(window->bttnClassLeg->isEnabled());
        if (frame == 4) {
            dialogs->files.push_back(fixture("batch/texture.leg"));
            window->chooseClassLegend();
            EXPECT_TRUE(window->state().grayscale);
            EXPECT_EQ(dialogs->files.size(), 1u) << "the legend dialog was shown";
            dialogs->files.clear();
        }
        if (frame == 3) {
            // "Continuous grayscale" acts from the next row but leaves "Show animation" off.
            window->bttnGrayscale->click();
            EXPECT_FALSE(window->bttnShowAnim->isEnabled());
        }
        if (frame == 5) {
            // A second start from within the playback (a batch run, a queued click) is ignored.
            window->showAnimation();
        }
    };
    window->bttnShowAnim->click();
    EXPECT_EQ(frames, 30);
    EXPECT_FALSE(window->playing());
    EXPECT_TRUE(window->bttnSelectFiles->isEnabled());
    EXPECT_TRUE(window->bttnShowAnim->isEnabled());
    EXPECT_TRUE(window->rdgrpNoGraphs->isEnabled());
    EXPECT_TRUE(window->bttnClassLeg->isEnabled());
}

TEST_F(AnimationWindow, ClosingDuringThePlaybackEndsIt)
{
    loadAndGray(1, 1000);
    window->show();
    pump->atFrame = [&](int frame) {
        if (frame == 3)
            window->close();
    };
    window->bttnShowAnim->click();
    EXPECT_EQ(pump->frames, 3);
    EXPECT_EQ(pump->waits.size(), 2u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(AnimationWindow, ErrorsShowTheErrorBox)
{
    loadAndGray(2, 10);
    window->state().grayscale = false; // class mode, and no legend beside the first file
    window->bttnShowAnim->click();
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].startsWith("File not found"))
        << dialogs->errors[0].toStdString();
    EXPECT_EQ(window->imgANIM->image().pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(pump->frames, 0);
    EXPECT_TRUE(window->bttnShowAnim->isEnabled());
}

} // namespace

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <map>

namespace {

void press(QWidget* target, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

TEST_F(AnimationWindow, SpacePausesAndResumesEscStops)
{
    loadAndGray(1, 50);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    std::vector<std::pair<int, bool>> calls; // (call, paused) at each pass of events
    pump->atFrame = [&](int call) {
        calls.emplace_back(call, window->paused());
        if (call == 3) {
            press(window->bttnSpecialEffects, Qt::Key_Space); // wherever the focus is
            // The year shown first, then the keys.
            EXPECT_TRUE(
                window->lblReadout->text().startsWith("48 BP - row 3 of 50 - Animation paused"))
                << window->lblReadout->text().toStdString();
        }
        if (call == 6)
            press(window.get(), Qt::Key_Space);
        if (call == 10)
            press(window.get(), Qt::Key_Escape);
    };
    window->bttnShowAnim->click();
    // Paused from call 3 to call 6: the events kept being let through, with short waits.
    EXPECT_EQ(calls[3].second, true);
    EXPECT_EQ(calls[6].second, false);
    EXPECT_EQ(pump->frames, 10);
    EXPECT_FALSE(window->playing());
    EXPECT_TRUE(window->bttnShowAnim->isEnabled());
    EXPECT_TRUE(window->bttnSelectFiles->isEnabled());
    EXPECT_TRUE(window->lblReadout->text().isEmpty());
    // The profile drawn last stays: row 7 (calls 4 and 5 were pauses).
    EXPECT_NE(window->imgANIM->image().pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(AnimationWindow, StepsAndJumpsWhilePaused)
{
    loadAndGray(1, 50);
    window->state().yearStep = 5;
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    std::vector<int> rowsShown; // as told to a history window
    QObject::connect(window.get(), &MainWindow::profileShown,
                     [&](int row) { rowsShown.push_back(row); });
    const auto click = [&](double fraction) {
        const QPointF at(fraction * (window->progressBar->width() - 1), 5);
        QMouseEvent down(QEvent::MouseButtonPress, at, window->progressBar->mapToGlobal(at),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->progressBar, &down);
    };
    // (call, key or click, the row shown and the bar's place at the next call)
    struct Step {
        int call;
        std::function<void()> act;
        int row, progress;
    };
    const std::vector<Step> steps = {
        // Events pass at a frame after it is drawn, before the bar moves to it.
        {3, [&] { press(window.get(), Qt::Key_Left); }, 20, 30},  // playing: not a step
        {4, [&] { press(window.get(), Qt::Key_Space); }, 20, 40}, // paused: the bar follows
        {5, [&] { press(window.get(), Qt::Key_Right); }, 25, 50},
        {6,
         [&] {
             press(window->bttnSpecialEffects, Qt::Key_Left);
             press(window.get(), Qt::Key_Left);
         },
         15, 30},
        {7, [&] { press(window.get(), Qt::Key_End); }, 50, 100},
        {8, [&] { press(window.get(), Qt::Key_Home); }, 5, 10},
        {9, [&] { click(0.5); }, 26, 52},
        {10, [&] { press(window.get(), Qt::Key_L); }, 26, 52},
    };
    std::map<int, std::pair<int, int>> seen; // call -> (row, progress)
    pump->atFrame = [&](int call) {
        seen[call] = {window->shownRow(), window->progressBar->value()};
        for (const Step& step : steps)
            if (step.call == call)
                step.act();
        if (call == 11) {
            EXPECT_TRUE(window->looping());
            EXPECT_TRUE(window->lblReadout->text().contains("L stops looping"));
            // Cut at whole clauses to the label's width, never inside a word; whole in the
            // tooltip.
            const QString shown = window->lblReadout->text();
            EXPECT_LE(QFontMetrics(window->lblReadout->font()).horizontalAdvance(shown),
                      window->lblReadout->width());
            EXPECT_TRUE(shown.contains("Esc stops")) << shown.toStdString();
            EXPECT_TRUE(window->lblReadout->toolTip().endsWith("click on the bar jump"));
            press(window.get(), Qt::Key_Escape);
        }
    };
    window->bttnShowAnim->click();
    for (const Step& step : steps) {
        SCOPED_TRACE("after call " + std::to_string(step.call));
        EXPECT_EQ(seen[step.call + 1].first, step.row);
        EXPECT_EQ(seen[step.call + 1].second, step.progress);
    }
    EXPECT_FALSE(window->playing());
    ASSERT_FALSE(rowsShown.empty());
    EXPECT_EQ(rowsShown.back(), 26);
    EXPECT_TRUE(dialogs->errors.empty());
}

// In another window (Special Effects, a file dialog) Space and Esc type and close as usual.
TEST_F(AnimationWindow, PlayerKeysOnlyInTheMainWindow)
{
    loadAndGray(1, 20);
    window->show();
    QLineEdit other;
    pump->atFrame = [&](int call) {
        if (call != 3)
            return;
        other.show();
        other.activateWindow();
        QApplication::processEvents();
        ASSERT_FALSE(window->isActiveWindow());
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&other, &space);
        press(&other, Qt::Key_Escape);
    };
    window->bttnShowAnim->click();
    EXPECT_EQ(other.text(), " ");
    EXPECT_EQ(pump->frames, 20); // neither paused nor stopped
}

// When the playback ends, the panels show what was drawn last: 25 rows at yearStep 10 show
// rows 10 and 20 as frames, and row 25 once the playback is over.
TEST_F(AnimationWindow, LastRowsReachTheScreenWhenThePlaybackEnds)
{
    for (const bool stop : {false, true}) {
        loadAndGray(1, 25);
        window->state().yearStep = 10;
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        std::vector<int> paintedRows;
        struct PaintSpy : QObject {
            std::function<void()> onPaint;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    onPaint();
                return false;
            }
        } spy;
        spy.onPaint = [&] { paintedRows.push_back(window->shownRow()); };
        window->imgANIM->installEventFilter(&spy);
        pump->frames = 0;
        pump->atFrame = [&](int call) {
            if (stop && call == 1)
                press(window.get(), Qt::Key_Escape);
        };
        window->bttnShowAnim->click();
        QApplication::processEvents();
        window->imgANIM->removeEventFilter(&spy);
        ASSERT_FALSE(paintedRows.empty());
        EXPECT_EQ(paintedRows.back(), window->shownRow()) << stop;
        if (!stop) {
            EXPECT_EQ(window->shownRow(), 25);
        }
    }
}

TEST_F(AnimationWindow, ShowGraphsGoesWithShowAnimation)
{
    EXPECT_FALSE(window->bttnShowGraphs->isEnabled());
    loadAndGray(1, 20);
    EXPECT_TRUE(window->bttnShowGraphs->isEnabled());
    EXPECT_EQ(window->bttnShowGraphs->text(), "Show graphs");
    EXPECT_EQ(window->bttnShowGraphs->geometry(), QRect(297, 155, 137, 25));
    pump->atFrame = [&](int) { EXPECT_FALSE(window->bttnShowGraphs->isEnabled()); };
    window->bttnShowAnim->click();
    EXPECT_TRUE(window->bttnShowGraphs->isEnabled());
    window->bttnShowGraphs->click();
    EXPECT_TRUE(window->imgBIG->isVisibleTo(window.get()));
    EXPECT_EQ(window->imgBIG->image().pixel(30, 100), qRgb(0, 0, 0));
    EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(AnimationWindow, SavedImageLoadsBackAsDrawn)
{
    loadAndGray(1, 20);
    window->bttnShowGraphs->click();
    const std::string path = (folder.path() / "saved.png").string();
    dialogs->saves = {path};
    window->saveImage(window->imgBIG);
    EXPECT_EQ(dialogs->saveSuffix, "png"); // the dialog adds it, before asking to replace
    QImage saved(QString::fromStdString(path));
    ASSERT_FALSE(saved.isNull());
    // The graph with its colour key above it, laid out as in a PDF, so that it reads alone.
    const QImage& graph = window->imgBIG->image();
    const QImage& key = window->imgKey->image();
    ASSERT_TRUE(window->imgKey->isVisibleTo(window.get()));
    EXPECT_EQ(saved.size(), QSize(graph.width(), key.height() + graph.height()));
    saved = saved.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.copy(0, key.height(), graph.width(), graph.height()), graph);
    EXPECT_EQ(saved.copy(0, 0, key.width(), key.height()), key);
    EXPECT_EQ(saved.pixel(graph.width() - 1, 0), qRgb(255, 255, 255)); // white beside the key
    window->copyImage(window->imgBIG);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              window->imgBIG->image());
    // Nothing is written when the dialog is cancelled.
    window->saveImage(window->imgBIG);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              2); // the data file and the saved image
    // The name the dialog confirmed is the name written: no suffix is added behind its back,
    // so an existing "profile.png" is not replaced unasked.
    dialogs->saves = {(folder.path() / "profile").string()};
    window->saveImage(window->imgBIG);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "profile"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "profile.png"));
    // Never over a file the run reads, whatever the name typed.
    const std::string data = window->state().run(1).path;
    const auto before = std::filesystem::file_size(data);
    dialogs->saves = {data};
    window->saveImage(window->imgBIG);
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].contains("it is a file this run reads"));
    EXPECT_EQ(std::filesystem::file_size(data), before);
    dialogs->errors.clear();
    // A place that cannot be written is said so.
    dialogs->saves = {(folder.path() / "no" / "such" / "folder.png").string()};
    window->saveImage(window->imgBIG);
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].startsWith("Unable to write to file"));
}

// During the playback, and while a paused one is stepped, the readout band tells the year
// shown and where it lies, wherever the pointer is.
TEST_F(AnimationWindow, TheYearShownIsTold)
{
    loadAndGray(1, 30);
    std::vector<std::string> said;
    pump->atFrame = [&](int) { said.push_back(window->lblReadout->text().toStdString()); };
    window->bttnShowAnim->click();
    ASSERT_EQ(said.size(), 30u);
    EXPECT_EQ(said[0].rfind("30 BP - row 1 of 30 - Animation playing", 0), 0u) << said[0];
    EXPECT_EQ(said[9].rfind("21 BP - row 10 of 30 - ", 0), 0u) << said[9];
}

// A data file touched, appended to or replaced by rename during the playback plays on as it
// was read (the panels end as without the change); one rewritten in place ends its rows at the
// row read last (later bands missing, cyan), and the readout band says which file and where.
TEST_F(AnimationWindow, OnlyARewrittenFileEndsItsRowsAndIsTold)
{
    namespace fs = std::filesystem;
    loadAndGray(1, 30);
    window->bttnShowAnim->click();
    const QImage unchanged = window->imgANIM->image().copy();
    const std::string path = window->state().run(1).path;
    std::string content;
    {
        std::ifstream in(path, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    const struct {
        const char* what;
        std::function<void()> change;
        bool ends;
    } cases[] = {
        {"touched",
         [&] { fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5)); },
         false},
        {"appended to", [&] { std::ofstream(path, std::ios::app) << "9 9 9 9\n"; }, false},
        {"replaced by rename",
         [&] {
             std::ofstream(path + ".new", std::ios::binary) << std::string(content.size(), '7');
             fs::rename(path + ".new", path);
         },
         false},
        {"rewritten in place",
         [&] {
             std::string other = content;
             std::replace(other.begin() + 20, other.end(), '1', '8');
             std::ofstream(path, std::ios::binary) << other;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary) << content;
        window->chooseGrayscale(); // as a user starting it again
        pump->frames = 0;
        pump->atFrame = [&](int frame) {
            if (frame == 10)
                c.change();
        };
        window->bttnShowAnim->click();
        pump->atFrame = nullptr;
        const QImage after = window->imgANIM->image();
        const std::string said = window->lblReadout->text().toStdString();
        if (c.ends) {
            // The last row drawn as missing: cyan bands.
            EXPECT_EQ(after.pixel(100, 200), qRgb(0, 255, 255));
            EXPECT_NE(said.find("g1.asg was rewritten or cut short on disk during the playback: "
                                "its rows end at row "),
                      std::string::npos)
                << said;
        } else {
            EXPECT_EQ(after, unchanged);
            EXPECT_EQ(said.find("rewritten"), std::string::npos) << said;
        }
    }
}

} // namespace
