#pragma once

#include "graphs/CellMap.h"
#include "ui/QtCanvas.h"

#include <functional>
#include <QImage>
#include <QWidget>

/// An image control: a widget of fixed size showing a persistent image that the program draws
/// on through canvas(). Paint events only copy the image to the screen.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    /// A control at (left, top) of `parent`, width x height logical px, its image white and
    /// held at `ratio` device pixels per logical pixel (0: the screen's device pixel ratio).
    ImageControl(QWidget* parent, int left, int top, int width, int height, qreal ratio = 0);

    Canvas& canvas() { return canvas_; }
    /// The image as drawn so far, at the device pixel ratio it was made for.
    const QImage& image();

    /// The cell of the data drawn at each pixel, for the readout; cleared with the image.
    CellMap cells;

    /// Called on every mouse move over the control, with the pointer's position in it.
    std::function<void(const QPoint&)> onMouseMove;
    /// Called when the left button is pressed over the control, with the pointer's position.
    std::function<void(const QPoint&)> onClick;
    /// A double click with the left button, at the position in logical px.
    std::function<void(const QPoint&)> onDoubleClick;
    /// Called when the pointer leaves the control.
    std::function<void()> onLeave;
    /// Called when the user asks for the context menu, with the position on the screen.
    std::function<void(const QPoint&)> onContextMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QImage image_;
    QtCanvas canvas_;
};
