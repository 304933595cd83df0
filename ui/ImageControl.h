#pragma once

#include "ui/Workspace.h"

#include <functional>
#include <QImage>
#include <QWidget>

/// An image control: a widget showing a picture of a workspace at the picture's place, as the
/// program draws on it. Paint events only copy the image to the screen.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    /// A control of `parent` showing `picture`, which must outlive it.
    ImageControl(QWidget* parent, Picture& picture);

    Picture& picture() { return picture_; }
    Canvas& canvas() { return picture_.canvas(); }
    /// The image as drawn so far, at the device pixel ratio it was made for.
    const QImage& image() { return picture_.image(); }
    /// Shows the picture as it is now: at its place, shown or hidden, drawn again.
    void showPicture();

    /// The cell of the data drawn at each pixel, for the readout; cleared with the image.
    CellMap& cells;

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
    Picture& picture_;
};
