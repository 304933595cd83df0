/*
 * Sets up a modal dialog titled "Special effects", with its font, position and starting size,
 * around a shared state.
 */
#include "specs/untTDSpecs.h"

#include "app/SharedState.h"
#include "ui/QtCanvas.h"

TfrmSpecs::TfrmSpecs(SharedState& state, QWidget* parent)
    : QDialog(parent)
    , state_(state) {
    setObjectName(QStringLiteral("frmSpecs"));
    setWindowTitle(QStringLiteral("Special effects"));
    setFont(QtCanvas::defaultFont());
    setModal(true);
    move(205, 115);
    resize(696, 539);
}
