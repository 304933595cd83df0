/*
 * Stacks radio buttons whose ids in the button group equal their positions in buttons_, so that
 * the id of the checked button serves directly as the item index.
 */
#include "ui/RadioGroup.h"

#include "core/AppError.h"

#include <algorithm>
#include <QVBoxLayout>

RadioGroup::RadioGroup(QWidget* parent, int left, int top, int width, int height,
                       const QString& caption, const QStringList& items)
    : QGroupBox(caption, parent)
{
    // Wide enough for its whole caption: Linux fonts are wider than the classic layout's.
    setGeometry(left, top, std::max(width, fontMetrics().horizontalAdvance(caption) + 16), height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 4, 4);
    layout->setSpacing(0);
    int id = 0;
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        layout->addWidget(button);
        group_.addButton(button, id++);
        buttons_.push_back(button);
    }
    group_.setExclusive(true);
    // A new choice toggles two buttons, the old one off and the new one on; passing on only the
    // second gives one clicked() per change.
    connect(&group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            emit clicked();
    });
}

int RadioGroup::itemIndex() const
{
    // Qt gives -1 when no button is checked, which is also the index for none.
    return group_.checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index < -1 || index >= count())
        throw AppError("List index out of bounds (" + std::to_string(index) + ")");
    // Blocks the group's idToggled, so the constructor's lambda stays silent; the buttons still
    // change state.
    const QSignalBlocker blocker(group_);
    if (index == -1) {
        // An exclusive group keeps one button checked: lift the rule to clear it.
        group_.setExclusive(false);
        for (auto* button : buttons_)
            button->setChecked(false);
        group_.setExclusive(true);
    } else {
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    }
}
