#include "ui/ImageControl.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

namespace {

/// The image of a control: at the screen's resolution, so that texts and lines stay sharp on a
/// high-resolution screen, with the same logical size.
QImage makeImage(QWidget* self, int width, int height, qreal ratio)
{
    if (ratio <= 0)
        ratio = self->devicePixelRatioF();
    QImage image(qRound(width * ratio), qRound(height * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

} // namespace

ImageControl::ImageControl(QWidget* parent, int left, int top, int width, int height, qreal ratio)
    : QWidget(parent)
    , image_(makeImage(this, width, height, ratio))
    , canvas_(image_)
{
    cells.reset(width, height);
    setGeometry(left, top, width, height);
    setMouseTracking(true);
    // The image covers the whole control: nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage& ImageControl::image()
{
    canvas_.flush();
    return image_;
}

void ImageControl::paintEvent(QPaintEvent* event)
{
    canvas_.flush();
    QPainter painter(this);
    const QRect r = event->rect();
    const qreal ratio = image_.devicePixelRatio();
    painter.drawImage(r, image_,
                      QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove)
        onMouseMove(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void ImageControl::leaveEvent(QEvent* event)
{
    if (onLeave)
        onLeave();
    QWidget::leaveEvent(event);
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onClick)
        onClick(event->position().toPoint());
    else
        QWidget::mousePressEvent(event);
}

void ImageControl::contextMenuEvent(QContextMenuEvent* event)
{
    if (onContextMenu)
        onContextMenu(event->globalPos());
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(event->position().toPoint());
    else
        QWidget::mouseDoubleClickEvent(event);
}
