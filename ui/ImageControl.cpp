#include "ui/ImageControl.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

ImageControl::ImageControl(QWidget* parent, int left, int top, int width, int height)
    : QWidget(parent)
    , image_(width, height, QImage::Format_RGB32)
    , canvas_(image_)
{
    image_.fill(Qt::white);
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
    painter.drawImage(event->rect(), image_, event->rect());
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

void ImageControl::contextMenuEvent(QContextMenuEvent* event)
{
    if (onContextMenu)
        onContextMenu(event->globalPos());
}
