#pragma once

#include <functional>
#include <QDialog>

class Dialogs;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct SharedState;

/// The special effects window: colour ranges, depth and time intervals, alignment and the
/// animation's pace. Shown modally by the main window; closing only hides it. Its edits are
/// refilled from the settings at every activation; the check box and the spin edits keep their
/// own state.
class TfrmSpecs : public QDialog {
    Q_OBJECT
public:
    /// `state` and `dialogs` belong to the main window; `graphsItemIndex` gives the selected
    /// item of its number of graphs (0 for one graph).
    TfrmSpecs(SharedState& state, Dialogs& dialogs, std::function<int()> graphsItemIndex,
              QWidget* parent = nullptr);
    /// Called after every setting that changes a drawing was applied (a range, the depth, the
    /// years, the alignment), so that what is on screen can follow.
    void setOnApplied(std::function<void()> onApplied) { onApplied_ = std::move(onApplied); }

    // Handlers.
    void FormActivate();
    void bttnApplyClick() { applyRange(1); }
    void bttnApply1Click() { applyRange(2); }
    void bttnApply2Click() { applyRange(3); }
    void bttnApply3Click() { applyRange(4); }
    void bttnApply4Click() { applyRange(5); }
    void bttnApplyDepthClick();
    void CheckBox1Change();
    void bttnApplyYearsClick();
    void bttnApplyAnimClick();
    void bttnReturnClick();

    // Controls. Range group of graph N: groups[N], lower[N], upper[N], apply[N] (N = 1..5).
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox4;
    QGroupBox* GroupBox6;
    QGroupBox* GroupBox7;
    QGroupBox* GroupBox8;
    QLineEdit *edtMin, *edtMax, *edtMin1, *edtMax1, *edtMin2, *edtMax2, *edtMin3, *edtMax3,
        *edtMin4, *edtMax4;
    QPushButton *bttnApply, *bttnApply1, *bttnApply2, *bttnApply3, *bttnApply4;
    QGroupBox* GroupBox2;
    QLineEdit* Edit2;
    QLineEdit* edtMaxDepth;
    QPushButton* bttnApplyDepth;
    QCheckBox* CheckBox1;
    QGroupBox* GroupBox3;
    QLineEdit* edtStartYearBP;
    QLineEdit* edtEndYearBP;
    QPushButton* bttnApplyYears;
    QGroupBox* GroupBox5;
    QSpinBox* spndtYearstep;
    QSpinBox* spndtDelay;
    QPushButton* bttnApplyAnim;
    QPushButton* bttnReturn;

    QGroupBox* rangeGroup(int graph) const;
    QLineEdit* lowerEdit(int graph) const;
    QLineEdit* upperEdit(int graph) const;
    QPushButton* rangeApply(int graph) const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyRange(int graph);
    /// "Modifications unacceptable", `why` in its details; or, when `applied`, the drawing
    /// follows.
    void outcome(bool applied, const std::string& why);

    SharedState& state_;
    Dialogs& dialogs_;
    std::function<int()> graphsItemIndex_;
    std::function<void()> onApplied_;
};
