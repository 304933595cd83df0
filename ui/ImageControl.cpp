/*
 * Shows a workspace picture in a widget and hands pointer events on to callbacks. The constructor
 * and showPicture() take place and visibility from the picture; paintEvent() then copies the
 * exposed part of its image. The callbacks may be left empty, as the handlers test them before the
 * call.
 */
#include "ui/ImageControl.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

ImageControl::ImageControl(QWidget* parent, Picture& picture)
    : QWidget(parent)
    , cells(picture.cells)
    , picture_(picture)
{
    setObjectName(picture.name());
    setGeometry(picture.place());
    setVisible(picture.shown);
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    // The image covers the whole control: nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageControl::showPicture()
{
    if (geometry() != picture_.place())
        setGeometry(picture_.place());
    setVisible(picture_.shown);
    update();
}

void ImageControl::paintEvent(QPaintEvent* event)
{
    const QImage& image = picture_.image();
    QPainter painter(this);
    const QRect r = event->rect();
    // The event's rectangle is in logical px, the source rectangle in image pixels: at ratio 2, 30
    // x 40 at (10, 20) is read from 60 x 80 at (20, 40).
    const qreal ratio = image.devicePixelRatio();
    painter.drawImage(r, image,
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

// Qt's default handler calls mousePressEvent(), so without onDoubleClick the second press of a
// double click counts as another onClick.
void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(event->position().toPoint());
    else
        QWidget::mouseDoubleClickEvent(event);
}
