#pragma once

#include <QLabel>
#include <string>

/// A label that sizes itself to its caption. A right-aligned label keeps its right edge, a
/// left-aligned one its left edge.
class AutoLabel : public QLabel {
    Q_OBJECT
public:
    AutoLabel(QWidget* parent, int left, int top, int width, int height, const QString& caption,
              bool rightAligned = false);
    void setCaption(const QString& caption);
    void setCaption(const std::string& caption);
    QString caption() const { return text(); }

private:
    bool rightAligned_;
};
