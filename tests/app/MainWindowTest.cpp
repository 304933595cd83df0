#include "app/MainWindow.h"
#include "app/FakeDialogs.h"
#include "TempFolder.h"
#include "ui/AutoLabel.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <fstream>
#include <iterator>

namespace {

class MainWindowLayout : public testing::Test {
protected:
    MainWindowLayout()
    {
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<MainWindow>(std::move(fake));
    }

    /// Picks `count` graphs as a user would, by clicking the radio button.
    void chooseGraphs(int count) { window->rdgrpNoGraphs->item(count - 1)->click(); }
    void chooseFiles(std::initializer_list<std::optional<std::string>> answers)
    {
        dialogs->files.assign(answers.begin(), answers.end());
        dialogs->titles.clear();
        window->bttnSelectFiles->click();
    }
    struct Buttons {
        bool chooseFiles, contLeg, specialEffects, showAnim;
        bool operator==(const Buttons&) const = default;
    };
    Buttons buttons() const
    {
        return {window->bttnSelectFiles->isEnabled(), window->bttnGrayscale->isEnabled(),
                window->bttnSpecialEffects->isEnabled(), window->bttnShowAnim->isEnabled()};
    }

    FakeDialogs* dialogs;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowLayout, ControlsSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ(window->windowTitle(), "Vosterim");
    EXPECT_EQ(window->size(), QSize(1061, 700));
    EXPECT_EQ(window->pos(), QPoint(141, 0));

    const struct {
        const char* name;
        QWidget* control;
        QRect geometry;
        bool hidden;
    } controls[] = {
        {"Image2", window->Image2, {32, 480, 1000, 200}, false},
        {"Image1", window->Image1, {32, 181, 1000, 200}, false},
        {"imgBIG", window->imgBIG, {32, 181, 1000, 450}, true},
        {"bttnSelectFiles", window->bttnSelectFiles, {7, 128, 137, 25}, false},
        {"bttnGrayscale", window->bttnGrayscale, {152, 128, 137, 25}, false},
        {"bttnSpecialEffects", window->bttnSpecialEffects, {6, 155, 138, 25}, false},
        {"bttnShowAnim", window->bttnShowAnim, {152, 155, 137, 25}, false},
        {"imgANIM", window->imgANIM, {15, 212, 200, 400}, false},
        {"ProgressBar1", window->progressBar, {535, 183, 410, 20}, true},
        {"imgANIM1", window->imgANIM1, {223, 212, 200, 400}, false},
        {"imgANIM2", window->imgANIM2, {431, 212, 200, 400}, false},
        {"imgANIM3", window->imgANIM3, {639, 212, 200, 400}, false},
        {"imgANIM4", window->imgANIM4, {848, 212, 200, 400}, false},
        {"Image4", window->Image4, {32, 407, 1000, 50}, false},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.name;
        EXPECT_EQ(c.control->isHidden(), c.hidden) << c.name;
    }
    // The radio group at (7, 2), 126 high, at least 65 wide and wide enough for its caption;
    // the file labels start right of it.
    const QRect group = window->rdgrpNoGraphs->geometry();
    EXPECT_EQ(group.topLeft(), QPoint(7, 2));
    EXPECT_EQ(group.height(), 126);
    EXPECT_GE(group.width(), 65);
    EXPECT_GE(group.width(),
              window->rdgrpNoGraphs->fontMetrics().horizontalAdvance(" No. of T/D Graphs ") + 16);
    const int labelsAt = group.right() + 9;
    // Labels size themselves to their captions: their anchor edge is what is fixed.
    const struct {
        const char* name;
        AutoLabel* label;
        QPoint topLeft;
        QString caption;
        bool hidden;
    } labels[] = {
        {"fileLabel1", window->fileLabel1, {labelsAt, 26}, "Filename", false},
        {"fileLabel2", window->fileLabel2, {labelsAt, 46}, "Filename", false},
        {"fileLabel3", window->fileLabel3, {labelsAt, 66}, "Filename", false},
        {"fileLabel4", window->fileLabel4, {labelsAt, 85}, "Filename", false},
        {"fileLabel5", window->fileLabel5, {labelsAt, 104}, "Filename", false},
        {"youngestYearLabel", window->youngestYearLabel, {955, 185}, "", true},
    };
    for (const auto& l : labels) {
        EXPECT_EQ(l.label->geometry().topLeft(), l.topLeft) << l.name;
        EXPECT_EQ(l.label->caption(), l.caption) << l.name;
        EXPECT_EQ(l.label->isHidden(), l.hidden) << l.name;
    }
    EXPECT_EQ(window->oldestYearLabel->geometry().right() + 1, 496 + 33); // right-aligned
    EXPECT_EQ(window->oldestYearLabel->caption(), "");
    EXPECT_TRUE(window->oldestYearLabel->isHidden());

    // Creation order decides what is drawn over what: the animation panels lie over Image1.
    const auto children = window->children();
    EXPECT_LT(children.indexOf(window->Image1), children.indexOf(window->imgANIM));
    EXPECT_LT(children.indexOf(window->imgBIG), children.indexOf(window->imgANIM4));

    EXPECT_EQ(window->rdgrpNoGraphs->title(), " No. of T/D Graphs ");
    ASSERT_EQ(window->rdgrpNoGraphs->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window->rdgrpNoGraphs->item(i)->text(), QString::number(i + 1));
    EXPECT_EQ(window->rdgrpNoGraphs->itemIndex(), 0);
    EXPECT_EQ(window->bttnSelectFiles->text(), "Select T/D file(s)");
    EXPECT_EQ(window->bttnGrayscale->text(), "Continuous grayscale");
    EXPECT_EQ(window->bttnSpecialEffects->text(), "Special Effects");
    EXPECT_EQ(window->bttnShowAnim->text(), "Show animation");
    EXPECT_EQ(window->font().pixelSize(), 11);
}

TEST_F(MainWindowLayout, StartValues)
{
    const Session& s = window->state();
    EXPECT_EQ(s.yearStep, 10);
    EXPECT_EQ(s.frameDelay, 5);
    EXPECT_EQ(s.depthWindowStart, 0);
    EXPECT_EQ(s.youngestYear, 0);
    EXPECT_FALSE(s.grayscale);
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false}));
    EXPECT_EQ(window->dialogFolder(), QString::fromStdString(std::filesystem::current_path()));
}

TEST_F(MainWindowLayout, EnabledStatesFollowTheCommands)
{
    const std::string file = fixture("worked_example.asg");

    chooseGraphs(2);
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false}));

    chooseFiles({file, file});
    EXPECT_EQ(buttons(), (Buttons{true, true, true, false}));
    EXPECT_EQ(window->state().totalRows, 4); // the scan ran

    window->bttnGrayscale->click();
    EXPECT_EQ(buttons(), (Buttons{true, true, true, true}));
    EXPECT_TRUE(window->state().grayscale);

    chooseGraphs(3);
    EXPECT_EQ(buttons(), (Buttons{true, false, true, true}));

    // A selection with a cancelled dialog: nothing draws on the scan of the files before (the
    // new first file on the old axes and ranges), "Show graphs" follows "Show animation".
    chooseFiles({file, std::nullopt, file});
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false}));
    EXPECT_FALSE(window->bttnShowGraphs->isEnabled());
    // A complete selection scans them: both are usable again.
    chooseFiles({file, file, file});
    EXPECT_EQ(buttons(), (Buttons{true, true, true, true}));
    EXPECT_TRUE(window->bttnShowGraphs->isEnabled());
}

TEST_F(MainWindowLayout, SelectionGoesOnAfterACancelledDialog)
{
    const std::string file = fixture("worked_example.asg");
    chooseGraphs(3);
    window->state().oldestYear = 1234;
    chooseFiles({file, std::nullopt, file});

    const std::vector<QString> titles = {"Select first Time/Depth datafile",
                                         "Select second Time/Depth datafile",
                                         "Select third Time/Depth datafile"};
    EXPECT_EQ(dialogs->titles, titles);
    EXPECT_EQ(dialogs->filter,
              "Time/depth data file (*.asg *.tdd *.tdc);;netCDF file (*.nc);;All files (*)");
    EXPECT_EQ(window->fileLabel1->caption(), "worked_example.asg");
    EXPECT_EQ(window->fileLabel2->caption(), "");
    EXPECT_EQ(window->fileLabel3->caption(), "worked_example.asg");
    EXPECT_EQ(window->fileLabel4->caption(), "");
    EXPECT_EQ(window->state().oldestYear, 1234); // nothing was read
    EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(MainWindowLayout, CompleteSelectionScansAndNamesTheFiles)
{
    const std::string file = fixture("worked_example.asg");
    chooseGraphs(5);
    chooseFiles({file, file, file, file, file});
    ASSERT_EQ(dialogs->titles.size(), 5u);
    EXPECT_EQ(dialogs->titles[3], "Select fourth Time/Depth datafile");
    EXPECT_EQ(dialogs->titles[4], "Select fifth Time/Depth datafile");
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(window->fileLabel(k)->caption(), "worked_example.asg") << k;
        EXPECT_EQ(window->state().run(k).path, file);
    }
    EXPECT_EQ(window->state().climateFile, fixture("Climate.txt"));
    EXPECT_EQ(window->state().run(5).high, 3.8);

    // A new selection with fewer graphs forgets the other paths and clears every label.
    chooseGraphs(1);
    chooseFiles({file});
    EXPECT_EQ(window->state().run(2).path, "");
    EXPECT_EQ(window->state().run(5).path, "");
    for (int k = 2; k <= 5; ++k)
        EXPECT_EQ(window->fileLabel(k)->caption(), "") << k;
}

TEST_F(MainWindowLayout, ScanErrorsShowTheErrorBoxAndKeepTheLabels)
{
    TempFolder folder;
    const std::string missing = (folder.path() / "nothere.asg").string();
    chooseFiles({missing});
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_EQ(dialogs->errors[0], QString::fromStdString("File not found \"" + missing + "\""));
    EXPECT_EQ(window->fileLabel1->caption(), "nothere.asg");
    EXPECT_TRUE(window->bttnGrayscale->isEnabled()); // enabled before the scan ran

    // Cancel in the error box ends the program: the main window closes.
    window->show();
    dialogs->goOnAfterError = false;
    chooseFiles({missing});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowLayout, ContinuousGrayscaleClearsTheImages)
{
    window->Image1->canvas().setPenColour(kBlack);
    window->Image1->canvas().setBrushColour(kBlack);
    window->Image1->canvas().rectangle(0, 0, 50, 50);
    ASSERT_EQ(window->Image1->image().pixel(10, 10), qRgb(0, 0, 0));
    chooseGraphs(1);
    chooseFiles({fixture("worked_example.asg")});
    window->Image1->canvas().rectangle(0, 0, 50, 50);
    window->bttnGrayscale->click();
    for (ImageControl* image : window->allImages()) {
        const QImage& img = image->image();
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), qRgb(255, 255, 255));
    }
    EXPECT_EQ(window->Image1->image().pixel(10, 10), qRgb(255, 255, 255));
}

TEST_F(MainWindowLayout, ActivationWithoutBatchFileOnlyPaints)
{
    TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    window->state().batchMode = true;
    // The first appearance activates the window by itself.
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(window->state().batchMode);
    EXPECT_TRUE(dialogs->errors.empty());
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false}));
    std::filesystem::current_path(previous);
}

TEST_F(MainWindowLayout, ImagesShowACrossHairOncePointedAt)
{
    auto moveOver = [](QWidget* w) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    };
    EXPECT_NE(window->Image1->cursor().shape(), Qt::CrossCursor);
    moveOver(window->Image1);
    moveOver(window->Image2);
    EXPECT_EQ(window->Image1->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(window->Image2->cursor().shape(), Qt::CrossCursor);
    // A move over an animation panel sets the large image's pointer.
    moveOver(window->imgANIM2);
    EXPECT_EQ(window->imgBIG->cursor().shape(), Qt::CrossCursor);
}

TEST(RadioGroupTest, RefusesAnIndexOutOfRange)
{
    RadioGroup group(nullptr, 0, 0, 65, 126, "g", {"1", "2"});
    group.setItemIndex(1);
    EXPECT_EQ(group.itemIndex(), 1);
    group.setItemIndex(-1);
    EXPECT_EQ(group.itemIndex(), -1);
    EXPECT_THROW(group.setItemIndex(2), std::exception);
    EXPECT_THROW(group.setItemIndex(-2), std::exception);
    EXPECT_EQ(group.itemIndex(), -1);
}

} // namespace

#include "specs/SpecialEffectsWindow.h"

#include <QLineEdit>
#include <QTimer>

namespace {

TEST_F(MainWindowLayout, SpecialEffectsOpensTheWindowModally)
{
    SpecialEffectsWindow effectsWindow(
        window->state(), window->dialogs(), [this] { return window->rdgrpNoGraphs->itemIndex(); },
        window.get());
    window->setEffectsWindow(&effectsWindow);
    chooseGraphs(1);
    chooseFiles({fixture("worked_example.asg")});
    QWidget* modal = nullptr;
    QString depth;
    QTimer::singleShot(0, [&] {
        QApplication::processEvents(); // the activation that refills the edits
        modal = QApplication::activeModalWidget();
        depth = effectsWindow.edtMaxDepth->text();
        effectsWindow.bttnReturn->click();
    });
    window->bttnSpecialEffects->click();
    EXPECT_EQ(modal, &effectsWindow);
    EXPECT_EQ(depth, "  150"); // refilled on activation: 3 columns of 50 mm
    EXPECT_FALSE(effectsWindow.isVisible());
}

// "Class legend..." asks before it replaces a different legend beside data file 1 (a new user
// lost examples/corg40.leg that way): No leaves it and changes nothing; the same legend again
// is no question.
TEST_F(MainWindowLayout, AClassLegendAsksBeforeReplacingAnother)
{
    TempFolder folder;
    const std::string data = folder.write("site.asg", "2 (UNITS: %)\n2\n50\n1 2\n3 4\n");
    const std::string beside = folder.write("site.leg", "1\n1 0 10 255 kept\n");
    const std::string chosen = folder.write("other.leg", "1\n1 0 10 65280 chosen\n");
    chooseGraphs(1);
    chooseFiles({data});
    window->bttnGrayscale->click();
    const struct {
        bool yes;
        const char* legendAfter;
        bool contLegAfter;
    } answers[] = {{false, "1\n1 0 10 255 kept\n", true},
                   {true, "1\n1 0 10 65280 chosen\n", false}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.yes ? "Yes" : "No");
        dialogs->questions.clear();
        dialogs->answers = {a.yes};
        dialogs->files = {chosen};
        window->bttnClassLeg->click();
        ASSERT_EQ(dialogs->questions.size(), 1u);
        EXPECT_TRUE(dialogs->questions[0].contains(QString::fromStdString(beside)));
        EXPECT_TRUE(dialogs->questions[0].contains(QString::fromStdString(chosen)));
        std::ifstream in(beside);
        const std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content, a.legendAfter);
        EXPECT_EQ(window->state().grayscale, a.contLegAfter);
    }
    // Now the same as the chosen one: nothing to ask.
    dialogs->questions.clear();
    dialogs->files = {chosen};
    window->bttnClassLeg->click();
    EXPECT_TRUE(dialogs->questions.empty());
    EXPECT_TRUE(dialogs->errors.empty());
}

// With the class legend chosen, a new selection whose first file has no legend beside it: the
// error says so, and how to choose the colours, instead of a bare "File not found" for a
// legend the user never named.
TEST_F(MainWindowLayout, NoLegendBesideANewFirstFileIsExplained)
{
    TempFolder folder;
    const std::string data = folder.write("site.asg", "2 (UNITS: %)\n2\n50\n1 2\n3 4\n");
    folder.write("site.leg", "1\n1 0 10 255 kept\n");
    const std::string other = folder.write("other.asg", "2 (UNITS: %)\n2\n50\n1 2\n3 4\n");
    chooseGraphs(1);
    chooseFiles({data});
    dialogs->files = {(folder.path() / "site.leg").string()};
    window->bttnClassLeg->click();
    ASSERT_FALSE(window->state().grayscale);
    chooseFiles({other});
    window->bttnShowGraphs->click();
    ASSERT_EQ(dialogs->errors.size(), 1u);
    const std::string error = dialogs->errors[0].toStdString();
    EXPECT_EQ(error.rfind("File not found \"" + (folder.path() / "other.leg").string() + "\"", 0),
              0u)
        << error;
    EXPECT_NE(error.find("no legend lies beside the data file \"" + other + "\""),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("\"Class legend...\" or \"Continuous grayscale\" chooses the colours"),
              std::string::npos)
        << error;
}

// On a screen too narrow for the window at its place (141, 0), it moves left as far as needed,
// so that the fifth panel and the colour key at its right edge are seen whole.
TEST(MainWindowPlace, MovedOnlyAsFarAsTheScreenNeeds)
{
    const QSize size(1061, 700);
    const struct {
        QRect available;
        QPoint expected;
    } cases[] = {
        {{0, 0, 1280, 1024}, {141, 0}}, // room enough: where it belongs
        {{0, 0, 1200, 900}, {139, 0}},  // 2 px short
        {{0, 0, 1024, 768}, {0, 0}},    // too narrow for it whole: its left edge shows
        {{1280, 0, 1280, 1024}, {1280, 0}},
        {{0, 30, 1280, 600}, {141, 30}}, // a panel on top; too low: the top shows
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainWindow::fittedPosition({141, 0}, size, c.available), c.expected)
            << c.available.width() << "x" << c.available.height();
}

} // namespace
