/*
 * Puts up modal Qt dialogs for files, texts, choices, colours, messages and a figure's size, and
 * turns each answer into a plain value. The calls block until the user answers; a cancelled one
 * comes back as nothing, an empty list or false, so a caller tests the result before using it. The
 * figure size dialog is the one with state of its own: a size in pixels that its fields show in a
 * chosen unit and that its signal handlers keep in step. The progress dialog is merely set up
 * here, and its caller runs it.
 */
#include "ui/Dialogs.h"

#include "ui/QtColour.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

std::optional<std::string> QtDialogs::openFile(QWidget* parent, const QString& title,
                                               const QString& filter, const QString& folder)
{
    const QString path = QFileDialog::getOpenFileName(parent, title, folder, filter);
    // Qt returns an empty path on cancel, and it is turned into nothing here so that no caller
    // takes it for a file.
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::vector<std::string> QtDialogs::openFiles(QWidget* parent, const QString& title,
                                              const QString& filter, const QString& folder)
{
    std::vector<std::string> paths;
    for (const QString& path : QFileDialog::getOpenFileNames(parent, title, folder, filter))
        paths.push_back(path.toStdString());
    return paths;
}

std::optional<int> QtDialogs::choose(QWidget* parent, const QString& title, const QString& label,
                                     const QStringList& items)
{
    // Qt tells through this flag whether OK was pressed; the text returned does not tell it.
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, title, label, items, 0, false, &ok);
    if (!ok)
        return std::nullopt;
    // The dialog returns the text chosen, so its place is looked up again. The texts have to
    // differ: of two equal ones the first place is returned. A text that is not in the list counts
    // as nothing chosen.
    const auto at = items.indexOf(chosen);
    return at < 0 ? std::nullopt : std::optional<int>(static_cast<int>(at));
}

std::optional<QString> QtDialogs::text(QWidget* parent, const QString& title, const QString& label,
                                       const QString& initial)
{
    bool ok = false;
    const QString typed =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    // The flag decides, not the text: OK on an empty field returns an empty string, which differs
    // from cancelling.
    if (!ok)
        return std::nullopt;
    return typed;
}

std::optional<std::string> QtDialogs::saveFile(QWidget* parent, const QString& title,
                                               const QString& filter, const QString& folder,
                                               const QString& defaultSuffix)
{
    // The dialog is built by hand rather than by getSaveFileName because its default suffix has to
    // be set, and changed while it is open.
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A bare name gets the suffix of the type chosen ("PDF document (*.pdf)" adds ".pdf").
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& type) {
            // The first "*.suffix" in the type counts: "Images (*.png *.jpg)" gives "png". A type
            // without one, such as "All files (*)", does not match and leaves the suffix as it
            // was.
            static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
            if (const QRegularExpressionMatch match = pattern.match(type); match.hasMatch())
                dialog.setDefaultSuffix(match.captured(1));
        });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

void QtDialogs::message(QWidget* parent, const QString& text, const QString& details)
{
    // Plain text: a file named "<i>x.asg" is shown as it is named.
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // Set only when there are details, since a detailed text adds a button to the box.
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

bool QtDialogs::ask(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No); // nothing is replaced by a hasty Return
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::errorBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // Say what the second button does: it ends the program.
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Quit Vosterim"));
    // Escape or the title bar's close button go on: only an explicit Cancel ends the program.
    box.setEscapeButton(QMessageBox::Ok);
    // The button renamed above is still the standard Cancel to Qt, so exec returns Cancel for it
    // whatever its text says.
    return box.exec() != QMessageBox::Cancel;
}

std::optional<unsigned> QtDialogs::colour(QWidget* parent, const QString& title, unsigned initial)
{
    const QColor chosen =
        QColorDialog::getColor(QColourOf(static_cast<Colour>(initial)), parent, title);
    // Cancelling gives an invalid colour, which must not be converted: it would pass for a colour
    // chosen.
    if (!chosen.isValid())
        return std::nullopt;
    return static_cast<unsigned>(ColourOfQColor(chosen));
}

namespace {

/// The units a figure's size is given in, and how many of each make an inch (0: pixels).
const struct {
    const char* name;
    // Zero also keeps pixels out of the conversions, which divide by this value. The unit box is
    // filled in the order of this table, so a place in one is a place in the other.
    double perInch;
    // The fields are coarser than the pixels: 0.1 mm at 600 dpi is about 2.4 px. The size is
    // therefore not kept in the fields.
    int decimals;
} kSizeUnits[] = {{"px", 0, 0}, {"mm", 25.4, 1}, {"cm", 2.54, 2}, {"in", 1, 2}};

} // namespace

// Works on copies of the size and writes width, height and dpi back only on OK, so cancelling
// leaves the caller's values as they were. The handlers below capture local variables by
// reference, which holds because the dialog lives and runs within this call.
bool QtDialogs::figureSize(QWidget* parent, int& width, int& height, int& dpi)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Figure size"));
    auto* form = new QFormLayout(&dialog);
    auto* preset = new QComboBox(&dialog);
    preset->setObjectName(QStringLiteral("preset"));
    preset->addItems({QStringLiteral("As typed"), QStringLiteral("One journal column, 85 mm wide"),
                      QStringLiteral("Two journal columns, 180 mm wide")});
    auto* unit = new QComboBox(&dialog);
    unit->setObjectName(QStringLiteral("unit"));
    for (const auto& u : kSizeUnits)
        unit->addItem(QString::fromLatin1(u.name));
    const auto length = [&](const QString& name) {
        auto* box = new QDoubleSpinBox(&dialog);
        box->setObjectName(name);
        box->setRange(0.01, 20000);
        return box;
    };
    QDoubleSpinBox* w = length(QStringLiteral("width"));
    QDoubleSpinBox* h = length(QStringLiteral("height"));
    auto* r = new QSpinBox(&dialog);
    r->setObjectName(QStringLiteral("dpi"));
    r->setRange(100, 600);
    // A resolution out of range is brought to the nearest end, 96 to 100 for instance, and the
    // size in pixels is then taken at that resolution.
    r->setValue(std::clamp(dpi, 100, 600));
    r->setSuffix(QStringLiteral(" dpi"));
    auto* pixels = new QLabel(&dialog);
    pixels->setObjectName(QStringLiteral("pixels"));
    form->addRow(QStringLiteral("Size"), preset);
    form->addRow(QStringLiteral("Unit"), unit);
    form->addRow(QStringLiteral("Width"), w);
    form->addRow(QStringLiteral("Height"), h);
    form->addRow(QStringLiteral("Resolution"), r);
    form->addRow(QStringLiteral("In pixels"), pixels);
    auto* note = new QLabel(QStringLiteral("Texts are as large on paper at this resolution as on a "
                                           "screen of 96 dpi; PDF and SVG take the same size."),
                            &dialog);
    note->setWordWrap(true);
    form->addRow(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    // The size is kept in pixels at the resolution; the fields show it in the unit chosen.
    double pxWidth = width, pxHeight = height;
    // True while show fills the fields, so that their valueChanged signals are not taken for
    // typing.
    bool updating = false;
    // A box with nothing selected has index -1, which is read as the first unit, px.
    const auto perInch = [&] { return kSizeUnits[std::max(unit->currentIndex(), 0)].perInch; };
    // 1200 px at 300 dpi are 4 inches, so 101.6 in mm; toPixels turns 101.6 back into 1200. In px
    // both return the number unchanged.
    const auto toUnit = [&](double px) { return perInch() > 0 ? px / r->value() * perInch() : px; };
    const auto toPixels = [&](double v) { return perInch() > 0 ? v / perInch() * r->value() : v; };
    const auto show = [&] {
        // Without the flag the rounded numbers in the fields would flow back into the size, and a
        // preset would jump back to "As typed" as soon as it was shown.
        updating = true;
        // The decimals come before the values because a spin box rounds a value to the decimals it
        // has when the value is set.
        const int decimals = kSizeUnits[std::max(unit->currentIndex(), 0)].decimals;
        for (QDoubleSpinBox* box : {w, h})
            box->setDecimals(decimals);
        w->setValue(toUnit(pxWidth));
        h->setValue(toUnit(pxHeight));
        updating = false;
        // The check uses the same rounding as the result, so the size shown is the size returned.
        // 8000 x 5000 is just allowed. The long long product holds even the largest numbers the
        // fields take.
        const long long pw = std::llround(pxWidth), ph = std::llround(pxHeight);
        const bool fits =
            pw >= 100 && ph >= 100 && pw <= 20000 && ph <= 20000 && pw * ph <= 40'000'000;
        pixels->setText(QStringLiteral("%1 x %2%3")
                            .arg(pw)
                            .arg(ph)
                            .arg(fits ? QString()
                                      : QStringLiteral(": not 100 to 20000 each way, at most "
                                                       "40 million")));
        buttons->button(QDialogButtonBox::Ok)->setEnabled(fits);
    };
    QObject::connect(unit, &QComboBox::currentIndexChanged, &dialog, show);
    // A printed size keeps its inches when the resolution changes; pixels stay pixels.
    int lastDpi = r->value();
    QObject::connect(r, &QSpinBox::valueChanged, &dialog, [&](int now) {
        if (perInch() > 0) {
            // The signal carries only the new resolution, so the old one is remembered to convert
            // with: 1200 px at 300 dpi become 2400 px at 600, still 4 inches.
            pxWidth = pxWidth / lastDpi * now;
            pxHeight = pxHeight / lastDpi * now;
        }
        lastDpi = now;
        show();
    });
    for (QDoubleSpinBox* box : {w, h})
        QObject::connect(box, &QDoubleSpinBox::valueChanged, &dialog, [&] {
            if (updating)
                return;
            // Both fields are read back, so the side not typed in takes its rounded value too:
            // 669.29 px at 300 dpi is shown as 56.7 mm and becomes 669.69 px.
            pxWidth = toPixels(w->value());
            pxHeight = toPixels(h->value());
            // This runs the preset's own handler with 0, which returns at once and leaves the
            // typed size alone.
            preset->setCurrentIndex(0);
            show();
        });
    // A journal's column width in mm, the height kept in proportion.
    QObject::connect(preset, &QComboBox::currentIndexChanged, &dialog, [&](int chosen) {
        if (chosen <= 0)
            return;
        const double mm = chosen == 1 ? 85 : 180;
        // Taken before the width changes. 1200 x 800 px at 300 dpi with the 85 mm preset become
        // 1003.94 x 669.29, shown as 1004 x 669.
        const double aspect = pxHeight / std::max(pxWidth, 1.0);
        pxWidth = mm / 25.4 * r->value();
        pxHeight = pxWidth * aspect;
        // The unit's signal is held back so that the fields are filled once, by the call below.
        // Place 1 is mm in kSizeUnits.
        const QSignalBlocker quiet(unit);
        unit->setCurrentIndex(1);
        show();
    });
    // Fills the fields and sets the OK button for the size passed in, before anything is typed.
    show();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    width = static_cast<int>(std::llround(pxWidth));
    height = static_cast<int>(std::llround(pxHeight));
    dpi = r->value();
    return true;
}

void SetUpWritingProgress(QProgressDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    // By default Qt waits some seconds before it shows a progress dialog.
    dialog.setMinimumDuration(0);
    // With the default, reaching the maximum would reset the dialog, and the automatic close would
    // then hide it.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setFocusPolicy(Qt::NoFocus);
    // The dialog takes over the button, replaces its own with it and connects its click to
    // cancelling.
    dialog.setCancelButton(cancel);
}
