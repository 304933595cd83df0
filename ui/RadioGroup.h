#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <vector>

/// A captioned group of radio buttons stacked one per line, with the selected item's index
/// (-1 for none).
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(QWidget* parent, int left, int top, int width, int height, const QString& caption,
               const QStringList& items);

    int itemIndex() const;
    /// Selects item `index`, or none for -1. Any other index throws AppError ("List index out
    /// of bounds"). Emits no click.
    void setItemIndex(int index);
    int count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* item(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

signals:
    /// The user selected another item.
    void clicked();

private:
    QButtonGroup group_;
    std::vector<QRadioButton*> buttons_;
};
