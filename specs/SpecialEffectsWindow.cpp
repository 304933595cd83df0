/*
 * Builds the special effects dialog at fixed pixel positions and carries its entries into the
 * shared session settings. Each activation fills the edits from those settings through
 * FillSpecsTexts. An Apply button for a range, the depth or the years sends the typed text to the
 * matching function of SpecsApply, and outcome() then shows the refusal or runs the callback that
 * lets the drawing follow. The alignment check box and the animation's pace are written to the
 * settings directly, without a check that could refuse them.
 */
#include "specs/SpecialEffectsWindow.h"

#include "data/Session.h"
#include "specs/SpecsApply.h"
#include "ui/Dialogs.h"
#include "ui/QtCanvas.h"

#include <algorithm>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The position is relative to `parent`, which also owns the box and deletes it.
QGroupBox* group(QWidget* parent, int left, int top, int width, int height, const char* caption)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setGeometry(left, top, width, height);
    return box;
}

QLineEdit* edit(QWidget* parent, int left, int top, const char* text)
{
    auto* e = new QLineEdit(QString::fromUtf8(text), parent);
    e->setGeometry(left, top, 121, 21);
    return e;
}

QPushButton* button(QWidget* parent, int left, int top, const char* caption, int width = 105)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setGeometry(left, top, width, 25);
    // No default button: Return in an edit must not press the first "Apply" of the window.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The range is set before the value, because a spin box clamps its value to the range in force:
// with Qt's default of 0 to 99, a start value of 150 would become 99.
QSpinBox* spin(QWidget* parent, int left, int top, int min, int max, int value)
{
    auto* s = new QSpinBox(parent);
    s->setGeometry(left, top, 50, 21);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

void label(QWidget* parent, int left, int top, const char* caption)
{
    // No pointer is kept: the parent owns the label. It is sized to its text because no layout
    // does it here.
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->move(left, top);
    l->adjustSize();
}

/// Moves the controls of `box` down, all by the same amount, until its caption lies above them.
void makeRoomForCaption(QGroupBox* box)
{
    // Where the style draws the frame below the caption, plus a little air.
    const int room = std::max(box->contentsRect().top(), box->fontMetrics().height()) + 2;
    // Starting from `room` means that a box without children, or with all of them low enough,
    // gives a shift of 0 or less and stays as it is.
    int top = room;
    int bottom = 0;
    for (QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        top = std::min(top, w->y());
        bottom = std::max(bottom, w->geometry().bottom());
    }
    // The shift stops where the lowest control would come within 2 pixels of the box's bottom
    // edge. With a room of 20 and controls from y = 6 to 62 in a box 96 high, the caption asks for
    // 14 and the bottom allows 32, so all move by 14.
    const int shift = std::min(room - top, box->height() - 2 - bottom);
    if (shift <= 0)
        return;
    for (QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->move(w->x(), w->y() + shift);
}

std::string text(const QLineEdit* e)
{
    return e->text().toStdString();
}

} // namespace

// The controls are made first, then connected, then adjusted to the real font sizes. The session
// is not read here: texts such as "edtMin" are placeholders until activated() replaces them.
SpecialEffectsWindow::SpecialEffectsWindow(Session& state, Dialogs& dialogs,
                                           std::function<int()> graphsItemIndex, QWidget* parent)
    : QDialog(parent)
    , state_(state)
    , dialogs_(dialogs)
    , graphsItemIndex_(std::move(graphsItemIndex))
{
    setObjectName(QStringLiteral("specialEffectsWindow"));
    setWindowTitle(QStringLiteral("Special effects"));
    // Set before any control exists, so that the sizes measured below, of labels, the check box
    // and captions, are those of this font.
    setFont(QtCanvas::defaultFont());
    // Numbers show a decimal point whatever the user's locale.
    setLocale(QLocale::c());
    setModal(true);
    move(205, 115);
    // The controls have absolute positions and would not follow a change of size.
    setFixedSize(696, 539);

    rangeGroup1 = group(this, 16, 12, 281, 96, " Other min-max data values (tdd1)  ");
    edtLow1 = edit(rangeGroup1, 24, 6, "edtMin");
    edtHigh1 = edit(rangeGroup1, 24, 42, "edtMax");
    bttnApplyRange1 = button(rangeGroup1, 152, 22, "Apply");
    // Groups 2 to 5 share one placement of their controls.
    struct Range {
        // References to the window's member pointers: assigning through them in the loop below
        // sets the members themselves, even though the table is const.
        QGroupBox*& box;
        QLineEdit*& low;
        QLineEdit*& high;
        QPushButton*& apply;
        int top;
        const char* caption;
    };
    const Range ranges[] = {
        {rangeGroup2, edtLow2, edtHigh2, bttnApplyRange2, 113,
         " Other min-max data values (tdd2) "},
        {rangeGroup3, edtLow3, edtHigh3, bttnApplyRange3, 215,
         " Other min-max data values (tdd3) "},
        {rangeGroup4, edtLow4, edtHigh4, bttnApplyRange4, 315,
         " Other min-max data values (tdd4) "},
        {rangeGroup5, edtLow5, edtHigh5, bttnApplyRange5, 417,
         " Other min-max data values (tdd5) "},
    };
    for (const Range& r : ranges) {
        r.box = group(this, 16, r.top, 281, 96, r.caption);
        r.low = edit(r.box, 24, 7, "edtMin");
        r.high = edit(r.box, 24, 43, "edtMax");
        r.apply = button(r.box, 152, 23, "Apply");
    }

    depthGroup = group(this, 412, 24, 273, 105, " Subset depth intervals (all TDD) ");
    edtTopDepth = edit(depthGroup, 24, 24, "0");
    // Shown for information only: the depth interval starts at 0, and applyDepthClicked() reads
    // just the maximum.
    edtTopDepth->setEnabled(false);
    edtMaxDepth = edit(depthGroup, 24, 60, "edtMaxDepth");
    bttnApplyDepth = button(depthGroup, 152, 40, "Apply");
    alignTopBox = new QCheckBox(QStringLiteral("Align TDD at top"), depthGroup);
    alignTopBox->setGeometry(162, 11, 99, 19);
    alignTopBox->setToolTip(QStringLiteral(
        "Draws a file shallower than the others from the top of the depth axis on the large "
        "image (one graph). The small images still draw it at the bottom, as their titles say."));

    yearsGroup = group(this, 412, 144, 273, 105, " Subset time intervals (years BP) (all TDD) ");
    edtStartYearBP = edit(yearsGroup, 24, 24, "0");
    edtEndYearBP = edit(yearsGroup, 24, 60, "End year (BP)");
    bttnApplyYears = button(yearsGroup, 152, 40, "Apply");

    paceGroup = group(this, 292, 280, 393, 105, " Animation properties ");
    // The limits keep both pace values at 1 or more. The start values 10 and 5 reach the session
    // only when this group's Apply is pressed.
    spnYearStep = spin(paceGroup, 23, 10, 1, 200, 10);
    label(paceGroup, 86, 13, "years between 2 animation frames");
    spnFrameDelay = spin(paceGroup, 23, 48, 1, 50, 5);
    label(paceGroup, 86, 51, "delay (msec) between 2 animation frames");
    bttnApplyAnim = button(paceGroup, 270, 24, "Apply");

    bttnReturn = button(this, 592, 488, "Return", 75);

    // Entry g - 1 serves graph g. This table and the arrays in the accessors below hold five
    // entries, so kMostGraphs must not exceed 5 unless they grow too.
    void (SpecialEffectsWindow::*const rangeHandlers[])() = {
        &SpecialEffectsWindow::applyRange1Clicked, &SpecialEffectsWindow::applyRange2Clicked,
        &SpecialEffectsWindow::applyRange3Clicked, &SpecialEffectsWindow::applyRange4Clicked,
        &SpecialEffectsWindow::applyRange5Clicked};
    for (int g = 1; g <= kMostGraphs; ++g)
        connect(rangeApply(g), &QPushButton::clicked, this, rangeHandlers[g - 1]);
    connect(bttnApplyDepth, &QPushButton::clicked, this, &SpecialEffectsWindow::applyDepthClicked);
    connect(alignTopBox, &QCheckBox::toggled, this, &SpecialEffectsWindow::alignTopChanged);
    connect(bttnApplyYears, &QPushButton::clicked, this, &SpecialEffectsWindow::applyYearsClicked);
    connect(bttnApplyAnim, &QPushButton::clicked, this, &SpecialEffectsWindow::applyPaceClicked);
    connect(bttnReturn, &QPushButton::clicked, this, &SpecialEffectsWindow::returnClicked);

    // Linux fonts need more room than the classic layout gave: the check box shows its whole
    // text, and no group caption lies under the controls of its group.
    alignTopBox->resize(alignTopBox->sizeHint().width(), alignTopBox->height());
    // A check box that became too wide moves left until it ends 4 pixels inside the group: at 120
    // wide in the group's 273 it goes from x = 162 to 149.
    alignTopBox->move(std::min(alignTopBox->x(), depthGroup->width() - alignTopBox->width() - 4),
                      alignTopBox->y());
    // Comes last, since it measures the controls in their final sizes and positions.
    for (QGroupBox* box : findChildren<QGroupBox*>())
        makeRoomForCaption(box);
}

// Like the three accessors after it, takes a graph number from 1 to 5 and does not check it.
QGroupBox* SpecialEffectsWindow::rangeGroup(int graph) const
{
    QGroupBox* const groups[] = {rangeGroup1, rangeGroup2, rangeGroup3, rangeGroup4, rangeGroup5};
    return groups[graph - 1];
}
QLineEdit* SpecialEffectsWindow::lowerEdit(int graph) const
{
    QLineEdit* const edits[] = {edtLow1, edtLow2, edtLow3, edtLow4, edtLow5};
    return edits[graph - 1];
}
QLineEdit* SpecialEffectsWindow::upperEdit(int graph) const
{
    QLineEdit* const edits[] = {edtHigh1, edtHigh2, edtHigh3, edtHigh4, edtHigh5};
    return edits[graph - 1];
}
QPushButton* SpecialEffectsWindow::rangeApply(int graph) const
{
    QPushButton* const buttons[] = {bttnApplyRange1, bttnApplyRange2, bttnApplyRange3,
                                    bttnApplyRange4, bttnApplyRange5};
    return buttons[graph - 1];
}

bool SpecialEffectsWindow::event(QEvent* e)
{
    // Refilling here covers a return from another window as well as the first showing; text typed
    // but not applied is replaced.
    if (e->type() == QEvent::WindowActivate)
        activated();
    return QDialog::event(e);
}

void SpecialEffectsWindow::keyPressEvent(QKeyEvent* e)
{
    // The window closes by "Return" or its title bar, not by Esc (a dialog's usual reject),
    // which during a playback would rather be meant for the player.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    // Return and Enter get here too. QDialog would click a default button, but button() leaves the
    // window without one.
    QDialog::keyPressEvent(e);
}

void SpecialEffectsWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Without a window manager nothing activates a shown window: ask for it, so that the edits
    // are refilled whenever the window opens.
    activateWindow();
}

// Copies the texts made by FillSpecsTexts into the edits and the range captions. The top depth,
// the check box and the spin edits are not touched.
void SpecialEffectsWindow::activated()
{
    // Without a callback the window behaves as if one graph were selected.
    const SpecsTexts t = FillSpecsTexts(state_, graphsItemIndex_ ? graphsItemIndex_() : 0);
    for (int g = 1; g <= kMostGraphs; ++g) {
        const auto k = static_cast<std::size_t>(g);
        lowerEdit(g)->setText(QString::fromStdString(t.min[k]));
        upperEdit(g)->setText(QString::fromStdString(t.max[k]));
        rangeGroup(g)->setTitle(QString::fromStdString(t.caption[k]));
    }
    edtMaxDepth->setText(QString::fromStdString(t.maxDepth));
    edtStartYearBP->setText(QString::fromStdString(t.startYear));
    edtEndYearBP->setText(QString::fromStdString(t.endYear));
}

// Common end of the handlers that change a drawing. A refusal is only reported, and the callback
// does not run, as the settings are unchanged.
void SpecialEffectsWindow::outcome(bool applied, const std::string& why)
{
    if (!applied) {
        // The message keeps its words; the details say which field and what is wrong.
        dialogs_.message(this, QString::fromUtf8(kModificationsUnacceptable),
                         QString::fromStdString(why));
        return;
    }
    // The callback is optional; without one the setting still counts.
    if (onApplied_)
        onApplied_();
}

// Shared by the five range handlers, which differ only in the graph number. ApplyRange checks both
// texts before it stores either.
void SpecialEffectsWindow::applyRange(int graph)
{
    std::string why;
    const bool applied =
        ApplyRange(state_, graph, text(lowerEdit(graph)), text(upperEdit(graph)), &why);
    outcome(applied, why);
}

// The edit keeps the typed depth for now; the depth of whole columns actually stored appears at
// the next activation.
void SpecialEffectsWindow::applyDepthClicked()
{
    std::string why;
    const bool applied = ApplyDepth(state_, text(edtMaxDepth), &why);
    outcome(applied, why);
}

// Takes effect at each toggle, without an Apply button. There is nothing to refuse, so outcome()
// is called only to let the drawing follow.
void SpecialEffectsWindow::alignTopChanged()
{
    state_.alignTop = alignTopBox->isChecked();
    outcome(true, {});
}

// Both years are passed together because they are checked against each other: the start must be
// the older one.
void SpecialEffectsWindow::applyYearsClicked()
{
    std::string why;
    const bool applied = ApplyYears(state_, text(edtStartYearBP), text(edtEndYearBP), &why);
    outcome(applied, why);
}

// The spin edits' ranges already bound both values, so no check is made. The drawing callback is
// not run, as the pace changes no drawing.
void SpecialEffectsWindow::applyPaceClicked()
{
    state_.yearStep = spnYearStep->value();
    state_.frameDelay = spnFrameDelay->value();
}

// Entries not applied stay out of the session, and the next activation overwrites those in the
// refilled edits.
void SpecialEffectsWindow::returnClicked()
{
    close();
}
