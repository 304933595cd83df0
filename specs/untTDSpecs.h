#pragma once

#include <QDialog>

struct SharedState;

/// The special effects window: shown modally by the main window; closing only hides it.
class TfrmSpecs : public QDialog {
    Q_OBJECT
public:
    TfrmSpecs(SharedState& state, QWidget* parent = nullptr);

private:
    SharedState& state_;
};
