#include "app/FakeDialogs.h"
#include "app/SharedState.h"
#include "specs/untTDSpecs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

class SpecsWindow : public testing::Test {
protected:
    SpecsWindow()
        : specs(state, dialogs, [this] { return itemIndex; }) {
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
    TfrmSpecs specs;
};

TEST_F(SpecsWindow, ControlsSitWhereTheLayoutPutsThem) {
    EXPECT_EQ(specs.windowTitle(), "Special effects");
    EXPECT_EQ(specs.size(), QSize(696, 539));
    EXPECT_EQ(specs.pos(), QPoint(205, 115));
    const struct {
        const char* name;
        QWidget* control;
        QWidget* parent;
        QRect geometry;
    } controls[] = {
        {"GroupBox1", specs.GroupBox1, &specs, {16, 12, 281, 96}},
        {"edtMin", specs.edtMin, specs.GroupBox1, {24, 6, 121, 21}},
        {"edtMax", specs.edtMax, specs.GroupBox1, {24, 42, 121, 21}},
        {"bttnApply", specs.bttnApply, specs.GroupBox1, {152, 22, 105, 25}},
        {"GroupBox4", specs.GroupBox4, &specs, {16, 113, 281, 96}},
        {"GroupBox6", specs.GroupBox6, &specs, {16, 215, 281, 96}},
        {"GroupBox7", specs.GroupBox7, &specs, {16, 315, 281, 96}},
        {"GroupBox8", specs.GroupBox8, &specs, {16, 417, 281, 96}},
        {"edtMin3", specs.edtMin3, specs.GroupBox7, {24, 7, 121, 21}},
        {"edtMax3", specs.edtMax3, specs.GroupBox7, {24, 43, 121, 21}},
        {"bttnApply4", specs.bttnApply4, specs.GroupBox8, {152, 23, 105, 25}},
        {"GroupBox2", specs.GroupBox2, &specs, {412, 24, 273, 105}},
        {"Edit2", specs.Edit2, specs.GroupBox2, {24, 24, 121, 21}},
        {"edtMaxDepth", specs.edtMaxDepth, specs.GroupBox2, {24, 60, 121, 21}},
        {"bttnApplyDepth", specs.bttnApplyDepth, specs.GroupBox2, {152, 40, 105, 25}},
        {"CheckBox1", specs.CheckBox1, specs.GroupBox2, {162, 11, 99, 19}},
        {"GroupBox3", specs.GroupBox3, &specs, {412, 144, 273, 105}},
        {"edtStartYearBP", specs.edtStartYearBP, specs.GroupBox3, {24, 24, 121, 21}},
        {"edtEndYearBP", specs.edtEndYearBP, specs.GroupBox3, {24, 60, 121, 21}},
        {"bttnApplyYears", specs.bttnApplyYears, specs.GroupBox3, {152, 40, 105, 25}},
        {"GroupBox5", specs.GroupBox5, &specs, {292, 280, 393, 105}},
        {"spndtYearstep", specs.spndtYearstep, specs.GroupBox5, {23, 10, 50, 21}},
        {"spndtDelay", specs.spndtDelay, specs.GroupBox5, {23, 48, 50, 21}},
        {"bttnApplyAnim", specs.bttnApplyAnim, specs.GroupBox5, {270, 24, 105, 25}},
        {"bttnReturn", specs.bttnReturn, &specs, {592, 488, 75, 25}},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->parentWidget(), c.parent) << c.name;
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.name;
    }
    EXPECT_EQ(specs.GroupBox1->title(), " Other min-max data values (tdd1)  ");
    EXPECT_EQ(specs.GroupBox8->title(), " Other min-max data values (tdd5) ");
    EXPECT_EQ(specs.GroupBox3->title(), " Subset time intervals (years BP) (all TDD) ");
    EXPECT_EQ(specs.CheckBox1->text(), "Align TDD at top");
    EXPECT_FALSE(specs.Edit2->isEnabled());
    EXPECT_EQ(specs.Edit2->text(), "0");
    EXPECT_EQ(specs.bttnReturn->text(), "Return");
    const auto labels = specs.GroupBox5->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "years between 2 animation frames");
    EXPECT_EQ(labels[0]->pos(), QPoint(86, 13));
    EXPECT_EQ(labels[1]->text(), "delay (msec) between 2 animation frames");
    EXPECT_EQ(labels[1]->pos(), QPoint(86, 51));
}

TEST_F(SpecsWindow, ActivationRefillsTheEditsForOneGraph) {
    specs.show();
    specs.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(specs.edtMin->text(), "     0.50000");
    EXPECT_EQ(specs.edtMax->text(), "     2.00000");
    EXPECT_EQ(specs.GroupBox1->title(), " Other min-max data values (site1.asg) ");
    EXPECT_EQ(specs.edtMin1->text(), "-");
    EXPECT_EQ(specs.edtMax4->text(), "-");
    EXPECT_EQ(specs.GroupBox4->title(), " No second TDD ");
    EXPECT_EQ(specs.GroupBox8->title(), " No fifth TDD ");
    EXPECT_EQ(specs.edtMaxDepth->text(), " 2000");
    EXPECT_EQ(specs.edtStartYearBP->text(), " 2500");
    EXPECT_EQ(specs.edtEndYearBP->text(), "    0");

    // "Apply" of a graph not chosen, as refilled: refused through the message box.
    specs.bttnApply2->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "Modifications unacceptable");
    // The refilled range is accepted as it stands.
    specs.bttnApply->click();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(state.MaxValue, 2.0);
    specs.close();
    EXPECT_FALSE(specs.isVisible());
}

TEST_F(SpecsWindow, RejectedEntriesChangeNothing) {
    specs.edtMaxDepth->setText("0");
    specs.bttnApplyDepth->click();
    specs.edtStartYearBP->setText("500");
    specs.edtEndYearBP->setText("500");
    specs.bttnApplyYears->click();
    specs.edtMin->setText("0,5");
    specs.bttnApply->click();
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(state.MaxNoCols, 40);
    EXPECT_EQ(state.MaxNoRows, 2500);
    EXPECT_EQ(state.MinValue, 0.5);

    specs.edtMaxDepth->setText("130");
    specs.bttnApplyDepth->click();
    EXPECT_EQ(state.MaxNoCols, 3);
    EXPECT_EQ(dialogs.messages.size(), 3u);
}

TEST_F(SpecsWindow, CheckBoxActsAtOnceSpinEditsOnlyOnApply) {
    specs.CheckBox1->setChecked(true);
    EXPECT_TRUE(state.AlignTop);
    specs.CheckBox1->setChecked(false);
    EXPECT_FALSE(state.AlignTop);

    EXPECT_EQ(specs.spndtYearstep->minimum(), 1);
    EXPECT_EQ(specs.spndtYearstep->maximum(), 200);
    EXPECT_EQ(specs.spndtYearstep->value(), 10);
    EXPECT_EQ(specs.spndtDelay->minimum(), 1);
    EXPECT_EQ(specs.spndtDelay->maximum(), 50);
    EXPECT_EQ(specs.spndtDelay->value(), 5);
    specs.spndtYearstep->setValue(500); // held within its range
    EXPECT_EQ(specs.spndtYearstep->value(), 200);
    specs.spndtDelay->setValue(20);
    specs.show();
    specs.close();
    specs.show();
    QApplication::processEvents();
    EXPECT_EQ(state.YearStep, 10);            // not applied
    EXPECT_EQ(specs.spndtDelay->value(), 20); // kept between openings
    specs.bttnApplyAnim->click();
    EXPECT_EQ(state.YearStep, 200);
    EXPECT_EQ(state.DelayStep, 20);
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
