/*
 * Checks the Special Effects window by working its widgets as a user would and then reading what
 * changed. A test types into edits or sets boxes, clicks an "Apply" button, and looks at the
 * Session the window writes to and at the messages the fake dialogs recorded. An accepted entry
 * shows up in the Session and leaves no message; a refused one leaves a message and the old
 * values. Tests that read refilled edits must show and activate the window and let Qt process its
 * events first. The locale test builds its own session, dialogs and window, because the
 * application's number locale has to be changed before the window exists.
 */
#include "app/FakeDialogs.h"
#include "data/Session.h"
#include "specs/SpecialEffectsWindow.h"

#include "CommaLocale.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

class SpecsWindow : public testing::Test {
protected:
    // The window is built before this body runs, so the range, depth and year values set here
    // cannot reach its edits during construction; they arrive when the window is activated. The
    // callback reads itemIndex each time it is called, not once at construction.
    SpecsWindow()
        : effectsWindow(state, dialogs, [this] { return itemIndex; })
    {
        state.run(1).path = "/runs/site1.asg";
        state.run(1).low = 0.5;
        state.run(1).high = 2;
        // Counted in columns, not mm: 40 columns of layerThickness 50 mm show up as 2000 in the
        // maximum depth edit.
        state.depthWindowEnd = 40;
        state.layerThickness = 50;
        state.oldestYear = 2500;
        state.yearStep = 10;
        state.frameDelay = 5;
    }
    // The session, dialogs and itemIndex must stay declared above effectsWindow. Members are built
    // in declaration order and destroyed in reverse, so the window finds them ready and goes
    // before they do.
    Session state;
    FakeDialogs dialogs;
    // Zero-based choice of the number of graphs: 0 means one graph, so ranges 2 to 5 count as not
    // chosen.
    int itemIndex = 0;
    SpecialEffectsWindow effectsWindow;
};

TEST_F(SpecsWindow, ControlsSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ(effectsWindow.windowTitle(), "Special effects");
    EXPECT_EQ(effectsWindow.size(), QSize(696, 539));
    EXPECT_EQ(effectsWindow.pos(), QPoint(205, 115));
    // Geometry is relative to the listed parent. Row order matters inside a group: the first row
    // of a group fixes the shift that its later rows must share, so alignTopBox has to come after
    // a depthGroup control with a fixed place.
    const struct {
        const char* name;
        QWidget* control;
        QWidget* parent;
        QRect geometry;
    } controls[] = {
        {"rangeGroup1", effectsWindow.rangeGroup1, &effectsWindow, {16, 12, 281, 96}},
        {"edtLow1", effectsWindow.edtLow1, effectsWindow.rangeGroup1, {24, 6, 121, 21}},
        {"edtHigh1", effectsWindow.edtHigh1, effectsWindow.rangeGroup1, {24, 42, 121, 21}},
        {"bttnApplyRange1",
         effectsWindow.bttnApplyRange1,
         effectsWindow.rangeGroup1,
         {152, 22, 105, 25}},
        {"rangeGroup2", effectsWindow.rangeGroup2, &effectsWindow, {16, 113, 281, 96}},
        {"rangeGroup3", effectsWindow.rangeGroup3, &effectsWindow, {16, 215, 281, 96}},
        {"rangeGroup4", effectsWindow.rangeGroup4, &effectsWindow, {16, 315, 281, 96}},
        {"rangeGroup5", effectsWindow.rangeGroup5, &effectsWindow, {16, 417, 281, 96}},
        {"edtLow4", effectsWindow.edtLow4, effectsWindow.rangeGroup4, {24, 7, 121, 21}},
        {"edtHigh4", effectsWindow.edtHigh4, effectsWindow.rangeGroup4, {24, 43, 121, 21}},
        {"bttnApplyRange5",
         effectsWindow.bttnApplyRange5,
         effectsWindow.rangeGroup5,
         {152, 23, 105, 25}},
        {"depthGroup", effectsWindow.depthGroup, &effectsWindow, {412, 24, 273, 105}},
        {"edtTopDepth", effectsWindow.edtTopDepth, effectsWindow.depthGroup, {24, 24, 121, 21}},
        {"edtMaxDepth", effectsWindow.edtMaxDepth, effectsWindow.depthGroup, {24, 60, 121, 21}},
        {"bttnApplyDepth",
         effectsWindow.bttnApplyDepth,
         effectsWindow.depthGroup,
         {152, 40, 105, 25}},
        {"alignTopBox", effectsWindow.alignTopBox, effectsWindow.depthGroup, {162, 11, 99, 19}},
        {"yearsGroup", effectsWindow.yearsGroup, &effectsWindow, {412, 144, 273, 105}},
        {"edtStartYearBP",
         effectsWindow.edtStartYearBP,
         effectsWindow.yearsGroup,
         {24, 24, 121, 21}},
        {"edtEndYearBP", effectsWindow.edtEndYearBP, effectsWindow.yearsGroup, {24, 60, 121, 21}},
        {"bttnApplyYears",
         effectsWindow.bttnApplyYears,
         effectsWindow.yearsGroup,
         {152, 40, 105, 25}},
        {"paceGroup", effectsWindow.paceGroup, &effectsWindow, {292, 280, 393, 105}},
        {"spnYearStep", effectsWindow.spnYearStep, effectsWindow.paceGroup, {23, 10, 50, 21}},
        {"spnFrameDelay", effectsWindow.spnFrameDelay, effectsWindow.paceGroup, {23, 48, 50, 21}},
        {"bttnApplyAnim", effectsWindow.bttnApplyAnim, effectsWindow.paceGroup, {270, 24, 105, 25}},
        {"bttnReturn", effectsWindow.bttnReturn, &effectsWindow, {592, 488, 75, 25}},
    };
    // The controls of a group may sit lower by one amount, so that the group's caption lies
    // above them; the check box may be wider (and further left) to show its whole text.
    std::map<QWidget*, int> shift;
    for (const auto& c : controls) {
        // Checked before the geometry, since a position means nothing until the parent it is
        // measured from is known.
        EXPECT_EQ(c.control->parentWidget(), c.parent) << c.name;
        QRect expected = c.geometry;
        if (c.parent != &effectsWindow) {
            // emplace stores a shift only for the first control of a group and hands back the
            // stored one afterwards. If edtLow1, listed at y 6, really sits at 20, dy is 14 and
            // edtHigh1 must then be at 42 + 14 = 56.
            const int dy = shift.emplace(c.parent, c.control->y() - expected.y()).first->second;
            EXPECT_GE(dy, 0) << c.name;
            expected.translate(0, dy);
            // A line of text in the group's font has to fit above the control, or the caption
            // would run into it.
            EXPECT_GE(expected.top(), c.parent->fontMetrics().height()) << c.name;
            EXPECT_LE(expected.bottom(), c.parent->height()) << c.name;
        }
        // The width of the check box depends on the font, so its exact rectangle is not compared:
        // it must hold its text, end inside the group and keep the row given by the group's shift.
        if (c.control == effectsWindow.alignTopBox) {
            EXPECT_GE(c.control->width(), c.control->sizeHint().width());
            EXPECT_LE(c.control->geometry().right(), c.parent->width());
            EXPECT_EQ(c.control->y(), expected.y());
            continue;
        }
        EXPECT_EQ(c.control->geometry(), expected) << c.name;
    }
    // Titles before any activation, compared with their blanks: the first ends in two, the fifth
    // in one. Activation replaces them with a file name or a "No ... TDD" text.
    EXPECT_EQ(effectsWindow.rangeGroup1->title(), " Other min-max data values (tdd1)  ");
    EXPECT_EQ(effectsWindow.rangeGroup5->title(), " Other min-max data values (tdd5) ");
    EXPECT_EQ(effectsWindow.yearsGroup->title(), " Subset time intervals (years BP) (all TDD) ");
    EXPECT_EQ(effectsWindow.alignTopBox->text(), "Align TDD at top");
    EXPECT_FALSE(effectsWindow.edtTopDepth->isEnabled());
    EXPECT_EQ(effectsWindow.edtTopDepth->text(), "0");
    EXPECT_EQ(effectsWindow.bttnReturn->text(), "Return");
    const auto labels = effectsWindow.paceGroup->findChildren<QLabel*>();
    // Stops the test here if a label is missing, because the lines below index the list.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "years between 2 animation frames");
    // The labels are not in the table, so they take the shift that spnYearStep recorded for this
    // group.
    const int dy = shift[effectsWindow.paceGroup];
    EXPECT_EQ(labels[0]->pos(), QPoint(86, 13 + dy));
    EXPECT_EQ(labels[1]->text(), "delay (msec) between 2 animation frames");
    EXPECT_EQ(labels[1]->pos(), QPoint(86, 51 + dy));
}

TEST_F(SpecsWindow, ActivationRefillsTheEditsForOneGraph)
{
    effectsWindow.show();
    effectsWindow.activateWindow();
    // The refill hangs on the activation, which reaches the window through the event loop; without
    // this the edits could still hold their earlier texts.
    QApplication::processEvents();
    // Range values are padded to 12 characters with five decimals, depths and years to 5
    // characters, so the leading blanks are part of the expected text.
    EXPECT_EQ(effectsWindow.edtLow1->text(), "     0.50000");
    EXPECT_EQ(effectsWindow.edtHigh1->text(), "     2.00000");
    EXPECT_EQ(effectsWindow.rangeGroup1->title(), " Other min-max data values (site1.asg) ");
    EXPECT_EQ(effectsWindow.edtLow2->text(), "-");
    EXPECT_EQ(effectsWindow.edtHigh5->text(), "-");
    EXPECT_EQ(effectsWindow.rangeGroup2->title(), " No second TDD ");
    EXPECT_EQ(effectsWindow.rangeGroup5->title(), " No fifth TDD ");
    // 40 columns of 50 mm make 2000 mm.
    EXPECT_EQ(effectsWindow.edtMaxDepth->text(), " 2000");
    EXPECT_EQ(effectsWindow.edtStartYearBP->text(), " 2500");
    EXPECT_EQ(effectsWindow.edtEndYearBP->text(), "    0");

    // "Apply" of a graph not chosen, as refilled: refused through the message box.
    effectsWindow.bttnApplyRange3->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "Modifications unacceptable");
    // The refilled range is accepted as it stands.
    effectsWindow.bttnApplyRange1->click();
    // Still the one message from range 3: the padded text is read back as a number, so an
    // untouched range can be applied again.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(state.run(1).high, 2.0);
    effectsWindow.close();
    EXPECT_FALSE(effectsWindow.isVisible());
}

TEST_F(SpecsWindow, RejectedEntriesChangeNothing)
{
    effectsWindow.edtMaxDepth->setText("0");
    effectsWindow.bttnApplyDepth->click();
    // Equal years are refused too: the start must be strictly older than the end.
    effectsWindow.edtStartYearBP->setText("500");
    effectsWindow.edtEndYearBP->setText("500");
    effectsWindow.bttnApplyYears->click();
    effectsWindow.edtLow1->setText("0,5");
    effectsWindow.bttnApplyRange1->click();
    // One message for each of the three refused clicks.
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(state.depthWindowEnd, 40);
    EXPECT_EQ(state.oldestYear, 2500);
    EXPECT_EQ(state.run(1).low, 0.5);

    effectsWindow.edtMaxDepth->setText("130");
    effectsWindow.bttnApplyDepth->click();
    // Depth is rounded to the nearest whole column: 130 / 50 = 2.6 gives 3.
    EXPECT_EQ(state.depthWindowEnd, 3);
    EXPECT_EQ(dialogs.messages.size(), 3u);
}

// "Modifications unacceptable" keeps its words; its details name the field and what is wrong.
TEST_F(SpecsWindow, ARefusalSaysWhichFieldAndWhy)
{
    // The cases run in order on one window, and what one types stays for the next. The last case
    // sets only the start year and leaves 200 from the case before as the end year, so the
    // complaint is about the start year alone.
    const struct {
        std::function<void()> enter;
        QPushButton* apply;
        const char* details;
    } cases[] = {
        {[&] { effectsWindow.edtLow1->setText("0,5"); }, effectsWindow.bttnApplyRange1,
         "Minimum (data set 1): \"0,5\" is not a number: write a decimal point, not a comma"},
        {[&] {
             // Both numbers are well formed, so the refusal concerns the pair and names both
             // fields.
             effectsWindow.edtLow1->setText("5");
             effectsWindow.edtHigh1->setText("2");
         },
         effectsWindow.bttnApplyRange1,
         "Minimum and maximum (data set 1): the minimum 5 is above the maximum 2; the minimum "
         "must be below it"},
        {[&] { effectsWindow.edtMaxDepth->setText("-3"); }, effectsWindow.bttnApplyDepth,
         "Maximum depth: the depth must be more than 0 mm"},
        {[&] { effectsWindow.edtMaxDepth->setText("20"); }, effectsWindow.bttnApplyDepth,
         "Maximum depth: 20 mm is less than half a column of 50 mm"},
        {[&] {
             effectsWindow.edtStartYearBP->setText("100");
             effectsWindow.edtEndYearBP->setText("200");
         },
         effectsWindow.bttnApplyYears,
         "Start and end year BP: the start year 100 BP must be older (larger) than the end "
         "year 200 BP"},
        {[&] { effectsWindow.edtStartYearBP->setText("1.5"); }, effectsWindow.bttnApplyYears,
         "Start year BP: \"1.5\" is not a whole number"},
    };
    int applied = 0;
    effectsWindow.setOnApplied([&] { ++applied; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.details);
        // Emptied for each case, so that index 0 below belongs to this click and the count of one
        // holds.
        dialogs.messages.clear();
        dialogs.details.clear();
        c.enter();
        c.apply->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], "Modifications unacceptable");
        EXPECT_EQ(dialogs.details[0].toStdString(), c.details);
    }
    // The callback must stay silent on a refusal, as its user redraws graphs on it; the valid
    // range that follows calls it exactly once.
    EXPECT_EQ(applied, 0);
    effectsWindow.edtLow1->setText("1");
    effectsWindow.edtHigh1->setText("2");
    effectsWindow.bttnApplyRange1->click();
    EXPECT_EQ(applied, 1);
}

TEST_F(SpecsWindow, CheckBoxActsAtOnceSpinEditsOnlyOnApply)
{
    // No "Apply" is clicked here: the toggle itself writes to the session.
    effectsWindow.alignTopBox->setChecked(true);
    EXPECT_TRUE(state.alignTop);
    effectsWindow.alignTopBox->setChecked(false);
    EXPECT_FALSE(state.alignTop);

    EXPECT_EQ(effectsWindow.spnYearStep->minimum(), 1);
    EXPECT_EQ(effectsWindow.spnYearStep->maximum(), 200);
    EXPECT_EQ(effectsWindow.spnYearStep->value(), 10);
    EXPECT_EQ(effectsWindow.spnFrameDelay->minimum(), 1);
    EXPECT_EQ(effectsWindow.spnFrameDelay->maximum(), 50);
    EXPECT_EQ(effectsWindow.spnFrameDelay->value(), 5);
    effectsWindow.spnYearStep->setValue(500); // held within its range
    EXPECT_EQ(effectsWindow.spnYearStep->value(), 200);
    effectsWindow.spnFrameDelay->setValue(20);
    // Closing and opening again gives any refill the chance to overwrite the spin boxes; they must
    // keep what was typed while the session keeps its old values.
    effectsWindow.show();
    effectsWindow.close();
    effectsWindow.show();
    QApplication::processEvents();
    EXPECT_EQ(state.yearStep, 10);                       // not applied
    EXPECT_EQ(effectsWindow.spnFrameDelay->value(), 20); // kept between openings
    effectsWindow.bttnApplyAnim->click();
    // One click applies both boxes, and the step is the held value 200, not the 500 asked for.
    EXPECT_EQ(state.yearStep, 200);
    EXPECT_EQ(state.frameDelay, 20);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A German desk: Qt and the C library take the user's locale for numbers.
TEST(SpecsWindowLocale, DecimalPointUnderACommaLocale)
{
    CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    // A default-constructed QLocale copies the current default, kept here to be put back at the
    // end.
    const QLocale previous;
    // Qt's default is separate from the C library's locale and is set on its own. It comes before
    // the window is built, since QLocale objects that already exist do not follow a later change.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        Session state;
        state.run(1).low = 0.5;
        state.run(1).high = 2;
        state.layerThickness = 50;
        state.depthWindowEnd = 40;
        FakeDialogs dialogs;
        SpecialEffectsWindow effectsWindow(state, dialogs, [] { return 0; });
        effectsWindow.show();
        effectsWindow.activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(effectsWindow.edtLow1->text(), "     0.50000");
        EXPECT_EQ(effectsWindow.edtHigh1->text(), "     2.00000");
        effectsWindow.spnYearStep->setValue(12);
        EXPECT_EQ(effectsWindow.spnYearStep->text(), "12");
        EXPECT_EQ(effectsWindow.spnYearStep->locale().decimalPoint(), ".");

        effectsWindow.edtLow1->setText("1.5");
        effectsWindow.bttnApplyRange1->click();
        // The upper bound still holds its refilled 2, so 1.5 is a valid minimum; a reader that
        // stopped at the point would have stored 1.
        EXPECT_EQ(state.run(1).low, 1.5);
        effectsWindow.edtMaxDepth->setText("112.5");
        effectsWindow.bttnApplyDepth->click();
        EXPECT_EQ(state.depthWindowEnd, 2); // 2.25 columns
        EXPECT_TRUE(dialogs.messages.empty());
        effectsWindow.close();
    }
    // The block above has closed, so the window is gone by now. It uses only EXPECT checks: a
    // failing ASSERT would return early and leave the German default to later tests.
    QLocale::setDefault(previous);
}

// Sends the events straight to the target, whether or not it has focus, and returns once they are
// handled. A key the target ignores passes on to its parents, which is how Return or Esc in an
// edit could reach the window. sendEvent does not take ownership, so the events can live on the
// stack.
void pressKey(QWidget* target, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

// Return in an edit applies nothing (no "Apply" is a default button); Esc does not close the
// window: it closes by "Return" or its title bar.
TEST_F(SpecsWindow, ReturnAndEscInTheEditsDoNothing)
{
    effectsWindow.show();
    effectsWindow.activateWindow();
    QApplication::processEvents();
    // In a dialog, Return presses the default button, and an autoDefault button can take that
    // role, so both properties must be off.
    for (QPushButton* b : effectsWindow.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    }
    // Both entries are valid and differ from the session, so an unwanted "Apply" would show as a
    // low of 1.25 or a depth of 100 / 50 = 2 columns.
    effectsWindow.edtLow1->setText("1.25");
    effectsWindow.edtMaxDepth->setText("100");
    effectsWindow.edtMaxDepth->setFocus();
    pressKey(effectsWindow.edtMaxDepth, Qt::Key_Return);
    // Key_Enter is the keypad key, distinct from Key_Return.
    pressKey(effectsWindow.edtLow1, Qt::Key_Enter);
    EXPECT_EQ(state.run(1).low, 0.5);
    EXPECT_EQ(state.depthWindowEnd, 40);
    EXPECT_TRUE(dialogs.messages.empty());
    pressKey(effectsWindow.edtMaxDepth, Qt::Key_Escape);
    // Lets a close that was only queued take effect before the window is checked.
    QApplication::processEvents();
    EXPECT_TRUE(effectsWindow.isVisible());
    effectsWindow.bttnReturn->click();
    EXPECT_FALSE(effectsWindow.isVisible());
}

} // namespace
