#include "ui/Dialogs.h"

#include "ui/QtColour.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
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

std::optional<QString> QtDialogs::text(QWidget* parent, const QString& title, const QString& label,
                                       const QString& initial)
{
    bool ok = false;
    const QString typed =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return typed;
}

std::optional<std::string> QtDialogs::saveFile(QWidget* parent, const QString& title,
                                               const QString& filter, const QString& folder,
                                               const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A bare name gets the suffix of the type chosen ("PDF document (*.pdf)" adds ".pdf").
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& type) {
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
    return box.exec() != QMessageBox::Cancel;
}

std::optional<unsigned> QtDialogs::colour(QWidget* parent, const QString& title, unsigned initial)
{
    const QColor chosen =
        QColorDialog::getColor(QColourOf(static_cast<Colour>(initial)), parent, title);
    if (!chosen.isValid())
        return std::nullopt;
    return static_cast<unsigned>(ColourOfQColor(chosen));
}

bool QtDialogs::figureSize(QWidget* parent, int& width, int& height, int& dpi)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Figure size"));
    auto* form = new QFormLayout(&dialog);
    const auto spin = [&](int value, int low, int high, const QString& suffix) {
        auto* box = new QSpinBox(&dialog);
        box->setRange(low, high);
        box->setValue(std::clamp(value, low, high));
        box->setSuffix(suffix);
        return box;
    };
    QSpinBox* w = spin(width, 100, 20000, QStringLiteral(" px"));
    QSpinBox* h = spin(height, 100, 20000, QStringLiteral(" px"));
    QSpinBox* r = spin(dpi, 100, 600, QStringLiteral(" dpi"));
    form->addRow(QStringLiteral("Width"), w);
    form->addRow(QStringLiteral("Height"), h);
    form->addRow(QStringLiteral("Resolution"), r);
    auto* note = new QLabel(QStringLiteral("Texts are as large on paper at this resolution as on a "
                                           "screen of 96 dpi; PDF and SVG take the same size."),
                            &dialog);
    note->setWordWrap(true);
    form->addRow(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    width = w->value();
    height = h->value();
    dpi = r->value();
    return true;
}

void SetUpWritingProgress(QProgressDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setFocusPolicy(Qt::NoFocus);
    dialog.setCancelButton(cancel);
}
