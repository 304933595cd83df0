#pragma once

#include <functional>
#include <QDialog>

class Dialogs;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct Session;

/// The special effects window: colour ranges, depth and time intervals, alignment and the
/// animation's pace. Shown modally by the main window; closing only hides it. Its edits are
/// refilled from the settings at every activation; the check box and the spin edits keep their
/// own state.
class SpecialEffectsWindow : public QDialog {
    Q_OBJECT
public:
    /// `state` and `dialogs` belong to the main window; `graphsItemIndex` gives the selected
    /// item of its number of graphs (0 for one graph).
    SpecialEffectsWindow(Session& state, Dialogs& dialogs, std::function<int()> graphsItemIndex,
                         QWidget* parent = nullptr);
    /// Called after every setting that changes a drawing was applied (a range, the depth, the
    /// years, the alignment), so that what is on screen can follow.
    void setOnApplied(std::function<void()> onApplied) { onApplied_ = std::move(onApplied); }

    // Handlers.
    void activated();
    void applyRange1Clicked() { applyRange(1); }
    void applyRange2Clicked() { applyRange(2); }
    void applyRange3Clicked() { applyRange(3); }
    void applyRange4Clicked() { applyRange(4); }
    void applyRange5Clicked() { applyRange(5); }
    void applyDepthClicked();
    void alignTopChanged();
    void applyYearsClicked();
    void applyPaceClicked();
    void returnClicked();

    // Controls. Range group of graph N: groups[N], lower[N], upper[N], apply[N] (N = 1..5).
    QGroupBox* rangeGroup1;
    QGroupBox* rangeGroup2;
    QGroupBox* rangeGroup3;
    QGroupBox* rangeGroup4;
    QGroupBox* rangeGroup5;
    QLineEdit *edtLow1, *edtHigh1, *edtLow2, *edtHigh2, *edtLow3, *edtHigh3, *edtLow4, *edtHigh4,
        *edtLow5, *edtHigh5;
    QPushButton *bttnApplyRange1, *bttnApplyRange2, *bttnApplyRange3, *bttnApplyRange4,
        *bttnApplyRange5;
    QGroupBox* depthGroup;
    QLineEdit* edtTopDepth;
    QLineEdit* edtMaxDepth;
    QPushButton* bttnApplyDepth;
    QCheckBox* alignTopBox;
    QGroupBox* yearsGroup;
    QLineEdit* edtStartYearBP;
    QLineEdit* edtEndYearBP;
    QPushButton* bttnApplyYears;
    QGroupBox* paceGroup;
    QSpinBox* spnYearStep;
    QSpinBox* spnFrameDelay;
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

    Session& state_;
    Dialogs& dialogs_;
    std::function<int()> graphsItemIndex_;
    std::function<void()> onApplied_;
};
