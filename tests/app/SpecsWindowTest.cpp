#include "app/FakeDialogs.h"
#include "core/SharedState.h"
#include "specs/untTDSpecs.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>
#include <functional>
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
    SpecsWindow()
        : frmSpecs(state, dialogs, [this] { return itemIndex; })
    {
        state.TDDN1 = "/runs/site1.asg";
        state.MinValue = 0.5;
        state.MaxValue = 2;
        state.MaxNoCols = 40;
        state.ColSize = 50;
        state.MaxNoRows = 2500;
        state.YearStep = 10;
        state.DelayStep = 5;
    }
    SharedState state;
    FakeDialogs dialogs;
    int itemIndex = 0;
    TfrmSpecs frmSpecs;
};

TEST_F(SpecsWindow, ControlsSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ(frmSpecs.windowTitle(), "Special effects");
    EXPECT_EQ(frmSpecs.size(), QSize(696, 539));
    EXPECT_EQ(frmSpecs.pos(), QPoint(205, 115));
    const struct {
        const char* name;
        QWidget* control;
        QWidget* parent;
        QRect geometry;
    } controls[] = {
        {"GroupBox1", frmSpecs.GroupBox1, &frmSpecs, {16, 12, 281, 96}},
        {"edtMin", frmSpecs.edtMin, frmSpecs.GroupBox1, {24, 6, 121, 21}},
        {"edtMax", frmSpecs.edtMax, frmSpecs.GroupBox1, {24, 42, 121, 21}},
        {"bttnApply", frmSpecs.bttnApply, frmSpecs.GroupBox1, {152, 22, 105, 25}},
        {"GroupBox4", frmSpecs.GroupBox4, &frmSpecs, {16, 113, 281, 96}},
        {"GroupBox6", frmSpecs.GroupBox6, &frmSpecs, {16, 215, 281, 96}},
        {"GroupBox7", frmSpecs.GroupBox7, &frmSpecs, {16, 315, 281, 96}},
        {"GroupBox8", frmSpecs.GroupBox8, &frmSpecs, {16, 417, 281, 96}},
        {"edtMin3", frmSpecs.edtMin3, frmSpecs.GroupBox7, {24, 7, 121, 21}},
        {"edtMax3", frmSpecs.edtMax3, frmSpecs.GroupBox7, {24, 43, 121, 21}},
        {"bttnApply4", frmSpecs.bttnApply4, frmSpecs.GroupBox8, {152, 23, 105, 25}},
        {"GroupBox2", frmSpecs.GroupBox2, &frmSpecs, {412, 24, 273, 105}},
        {"Edit2", frmSpecs.Edit2, frmSpecs.GroupBox2, {24, 24, 121, 21}},
        {"edtMaxDepth", frmSpecs.edtMaxDepth, frmSpecs.GroupBox2, {24, 60, 121, 21}},
        {"bttnApplyDepth", frmSpecs.bttnApplyDepth, frmSpecs.GroupBox2, {152, 40, 105, 25}},
        {"CheckBox1", frmSpecs.CheckBox1, frmSpecs.GroupBox2, {162, 11, 99, 19}},
        {"GroupBox3", frmSpecs.GroupBox3, &frmSpecs, {412, 144, 273, 105}},
        {"edtStartYearBP", frmSpecs.edtStartYearBP, frmSpecs.GroupBox3, {24, 24, 121, 21}},
        {"edtEndYearBP", frmSpecs.edtEndYearBP, frmSpecs.GroupBox3, {24, 60, 121, 21}},
        {"bttnApplyYears", frmSpecs.bttnApplyYears, frmSpecs.GroupBox3, {152, 40, 105, 25}},
        {"GroupBox5", frmSpecs.GroupBox5, &frmSpecs, {292, 280, 393, 105}},
        {"spndtYearstep", frmSpecs.spndtYearstep, frmSpecs.GroupBox5, {23, 10, 50, 21}},
        {"spndtDelay", frmSpecs.spndtDelay, frmSpecs.GroupBox5, {23, 48, 50, 21}},
        {"bttnApplyAnim", frmSpecs.bttnApplyAnim, frmSpecs.GroupBox5, {270, 24, 105, 25}},
        {"bttnReturn", frmSpecs.bttnReturn, &frmSpecs, {592, 488, 75, 25}},
    };
    // The controls of a group may sit lower by one amount, so that the group's caption lies
    // above them; the check box may be wider (and further left) to show its whole text.
    std::map<QWidget*, int> shift;
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->parentWidget(), c.parent) << c.name;
        QRect expected = c.geometry;
        if (c.parent != &frmSpecs) {
            const int dy = shift.emplace(c.parent, c.control->y() - expected.y()).first->second;
            EXPECT_GE(dy, 0) << c.name;
            expected.translate(0, dy);
            EXPECT_GE(expected.top(), c.parent->fontMetrics().height()) << c.name;
            EXPECT_LE(expected.bottom(), c.parent->height()) << c.name;
        }
        if (c.control == frmSpecs.CheckBox1) {
            EXPECT_GE(c.control->width(), c.control->sizeHint().width());
            EXPECT_LE(c.control->geometry().right(), c.parent->width());
            EXPECT_EQ(c.control->y(), expected.y());
            continue;
        }
        EXPECT_EQ(c.control->geometry(), expected) << c.name;
    }
    EXPECT_EQ(frmSpecs.GroupBox1->title(), " Other min-max data values (tdd1)  ");
    EXPECT_EQ(frmSpecs.GroupBox8->title(), " Other min-max data values (tdd5) ");
    EXPECT_EQ(frmSpecs.GroupBox3->title(), " Subset time intervals (years BP) (all TDD) ");
    EXPECT_EQ(frmSpecs.CheckBox1->text(), "Align TDD at top");
    EXPECT_FALSE(frmSpecs.Edit2->isEnabled());
    EXPECT_EQ(frmSpecs.Edit2->text(), "0");
    EXPECT_EQ(frmSpecs.bttnReturn->text(), "Return");
    const auto labels = frmSpecs.GroupBox5->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "years between 2 animation frames");
    const int dy = shift[frmSpecs.GroupBox5];
    EXPECT_EQ(labels[0]->pos(), QPoint(86, 13 + dy));
    EXPECT_EQ(labels[1]->text(), "delay (msec) between 2 animation frames");
    EXPECT_EQ(labels[1]->pos(), QPoint(86, 51 + dy));
}

TEST_F(SpecsWindow, ActivationRefillsTheEditsForOneGraph)
{
    frmSpecs.show();
    frmSpecs.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(frmSpecs.edtMin->text(), "     0.50000");
    EXPECT_EQ(frmSpecs.edtMax->text(), "     2.00000");
    EXPECT_EQ(frmSpecs.GroupBox1->title(), " Other min-max data values (site1.asg) ");
    EXPECT_EQ(frmSpecs.edtMin1->text(), "-");
    EXPECT_EQ(frmSpecs.edtMax4->text(), "-");
    EXPECT_EQ(frmSpecs.GroupBox4->title(), " No second TDD ");
    EXPECT_EQ(frmSpecs.GroupBox8->title(), " No fifth TDD ");
    EXPECT_EQ(frmSpecs.edtMaxDepth->text(), " 2000");
    EXPECT_EQ(frmSpecs.edtStartYearBP->text(), " 2500");
    EXPECT_EQ(frmSpecs.edtEndYearBP->text(), "    0");

    // "Apply" of a graph not chosen, as refilled: refused through the message box.
    frmSpecs.bttnApply2->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "Modifications unacceptable");
    // The refilled range is accepted as it stands.
    frmSpecs.bttnApply->click();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(state.MaxValue, 2.0);
    frmSpecs.close();
    EXPECT_FALSE(frmSpecs.isVisible());
}

TEST_F(SpecsWindow, RejectedEntriesChangeNothing)
{
    frmSpecs.edtMaxDepth->setText("0");
    frmSpecs.bttnApplyDepth->click();
    frmSpecs.edtStartYearBP->setText("500");
    frmSpecs.edtEndYearBP->setText("500");
    frmSpecs.bttnApplyYears->click();
    frmSpecs.edtMin->setText("0,5");
    frmSpecs.bttnApply->click();
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(state.MaxNoCols, 40);
    EXPECT_EQ(state.MaxNoRows, 2500);
    EXPECT_EQ(state.MinValue, 0.5);

    frmSpecs.edtMaxDepth->setText("130");
    frmSpecs.bttnApplyDepth->click();
    EXPECT_EQ(state.MaxNoCols, 3);
    EXPECT_EQ(dialogs.messages.size(), 3u);
}

// "Modifications unacceptable" keeps its words; its details name the field and what is wrong.
TEST_F(SpecsWindow, ARefusalSaysWhichFieldAndWhy)
{
    const struct {
        std::function<void()> enter;
        QPushButton* apply;
        const char* details;
    } cases[] = {
        {[&] { frmSpecs.edtMin->setText("0,5"); }, frmSpecs.bttnApply,
         "Minimum (data set 1): \"0,5\" is not a number: write a decimal point, not a comma"},
        {[&] {
             frmSpecs.edtMin->setText("5");
             frmSpecs.edtMax->setText("2");
         },
         frmSpecs.bttnApply,
         "Minimum and maximum (data set 1): the minimum 5 is above the maximum 2; the minimum "
         "must be below it"},
        {[&] { frmSpecs.edtMaxDepth->setText("-3"); }, frmSpecs.bttnApplyDepth,
         "Maximum depth: the depth must be more than 0 mm"},
        {[&] { frmSpecs.edtMaxDepth->setText("20"); }, frmSpecs.bttnApplyDepth,
         "Maximum depth: 20 mm is less than half a column of 50 mm"},
        {[&] {
             frmSpecs.edtStartYearBP->setText("100");
             frmSpecs.edtEndYearBP->setText("200");
         },
         frmSpecs.bttnApplyYears,
         "Start and end year BP: the start year 100 BP must be older (larger) than the end "
         "year 200 BP"},
        {[&] { frmSpecs.edtStartYearBP->setText("1.5"); }, frmSpecs.bttnApplyYears,
         "Start year BP: \"1.5\" is not a whole number"},
    };
    int applied = 0;
    frmSpecs.setOnApplied([&] { ++applied; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.details);
        dialogs.messages.clear();
        dialogs.details.clear();
        c.enter();
        c.apply->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], "Modifications unacceptable");
        EXPECT_EQ(dialogs.details[0].toStdString(), c.details);
    }
    EXPECT_EQ(applied, 0);
    frmSpecs.edtMin->setText("1");
    frmSpecs.edtMax->setText("2");
    frmSpecs.bttnApply->click();
    EXPECT_EQ(applied, 1);
}

TEST_F(SpecsWindow, CheckBoxActsAtOnceSpinEditsOnlyOnApply)
{
    frmSpecs.CheckBox1->setChecked(true);
    EXPECT_TRUE(state.AlignTop);
    frmSpecs.CheckBox1->setChecked(false);
    EXPECT_FALSE(state.AlignTop);

    EXPECT_EQ(frmSpecs.spndtYearstep->minimum(), 1);
    EXPECT_EQ(frmSpecs.spndtYearstep->maximum(), 200);
    EXPECT_EQ(frmSpecs.spndtYearstep->value(), 10);
    EXPECT_EQ(frmSpecs.spndtDelay->minimum(), 1);
    EXPECT_EQ(frmSpecs.spndtDelay->maximum(), 50);
    EXPECT_EQ(frmSpecs.spndtDelay->value(), 5);
    frmSpecs.spndtYearstep->setValue(500); // held within its range
    EXPECT_EQ(frmSpecs.spndtYearstep->value(), 200);
    frmSpecs.spndtDelay->setValue(20);
    frmSpecs.show();
    frmSpecs.close();
    frmSpecs.show();
    QApplication::processEvents();
    EXPECT_EQ(state.YearStep, 10);               // not applied
    EXPECT_EQ(frmSpecs.spndtDelay->value(), 20); // kept between openings
    frmSpecs.bttnApplyAnim->click();
    EXPECT_EQ(state.YearStep, 200);
    EXPECT_EQ(state.DelayStep, 20);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A German desk: Qt and the C library take the user's locale for numbers.
TEST(SpecsWindowLocale, DecimalPointUnderACommaLocale)
{
    CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        SharedState state;
        state.MinValue = 0.5;
        state.MaxValue = 2;
        state.ColSize = 50;
        state.MaxNoCols = 40;
        FakeDialogs dialogs;
        TfrmSpecs frmSpecs(state, dialogs, [] { return 0; });
        frmSpecs.show();
        frmSpecs.activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(frmSpecs.edtMin->text(), "     0.50000");
        EXPECT_EQ(frmSpecs.edtMax->text(), "     2.00000");
        frmSpecs.spndtYearstep->setValue(12);
        EXPECT_EQ(frmSpecs.spndtYearstep->text(), "12");
        EXPECT_EQ(frmSpecs.spndtYearstep->locale().decimalPoint(), ".");

        frmSpecs.edtMin->setText("1.5");
        frmSpecs.bttnApply->click();
        EXPECT_EQ(state.MinValue, 1.5);
        frmSpecs.edtMaxDepth->setText("112.5");
        frmSpecs.bttnApplyDepth->click();
        EXPECT_EQ(state.MaxNoCols, 2); // 2.25 columns
        EXPECT_TRUE(dialogs.messages.empty());
        frmSpecs.close();
    }
    QLocale::setDefault(previous);
}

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
    frmSpecs.show();
    frmSpecs.activateWindow();
    QApplication::processEvents();
    for (QPushButton* b : frmSpecs.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    }
    frmSpecs.edtMin->setText("1.25");
    frmSpecs.edtMaxDepth->setText("100");
    frmSpecs.edtMaxDepth->setFocus();
    pressKey(frmSpecs.edtMaxDepth, Qt::Key_Return);
    pressKey(frmSpecs.edtMin, Qt::Key_Enter);
    EXPECT_EQ(state.MinValue, 0.5);
    EXPECT_EQ(state.MaxNoCols, 40);
    EXPECT_TRUE(dialogs.messages.empty());
    pressKey(frmSpecs.edtMaxDepth, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(frmSpecs.isVisible());
    frmSpecs.bttnReturn->click();
    EXPECT_FALSE(frmSpecs.isVisible());
}

} // namespace
