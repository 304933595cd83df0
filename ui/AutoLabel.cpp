#include "ui/AutoLabel.h"

AutoLabel::AutoLabel(QWidget* parent, int left, int top, int width, int height,
                     const QString& caption, bool rightAligned)
    : QLabel(parent)
    , rightAligned_(rightAligned)
{
    setGeometry(left, top, width, height);
    setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setCaption(caption);
}

void AutoLabel::setCaption(const std::string& caption)
{
    setCaption(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void AutoLabel::setCaption(const QString& caption)
{
    setText(caption);
    const QRect old = geometry();
    const int w = fontMetrics().horizontalAdvance(caption);
    const int h = fontMetrics().height();
    if (rightAligned_)
        setGeometry(old.right() + 1 - w, old.top(), w, h);
    else
        setGeometry(old.left(), old.top(), w, h);
}
