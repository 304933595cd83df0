#include "ui/Dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <vector>

namespace {

/// Runs `answer` on the modal dialog once it is up.
void whenModal(const std::function<void(QWidget*)>& answer)
{
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            // Not up yet: look again.
            whenModal(answer);
            return;
        }
        answer(modal);
    });
}

// The error box says what its buttons do: OK goes on, "Quit Vosterim" ends the program.
TEST(QtDialogs, ErrorBoxButtons)
{
    QtDialogs dialogs;
    for (const bool quit : {false, true}) {
        QStringList texts;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                texts << b->text();
            box->button(quit ? QMessageBox::Cancel : QMessageBox::Ok)->click();
        });
        EXPECT_EQ(dialogs.errorBox(nullptr, QStringLiteral("File not found \"x\"")), !quit);
        EXPECT_TRUE(texts.contains(QStringLiteral("Quit Vosterim")))
            << texts.join(",").toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("OK"))) << texts.join(",").toStdString();
    }
}

// The save dialog adds the suffix itself, so that its question before replacing a file is
// asked of the name that will be written.
TEST(QtDialogs, SaveDialogOwnsTheSuffix)
{
    QtDialogs dialogs;
    QString suffix;
    bool confirms = false;
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        suffix = dialog->defaultSuffix();
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->reject();
    });
    EXPECT_FALSE(dialogs.saveFile(nullptr, QStringLiteral("Save image"),
                                  QStringLiteral("PNG image (*.png)"), QDir::tempPath(),
                                  QStringLiteral("png")));
    EXPECT_EQ(suffix, "png");
    EXPECT_TRUE(confirms);

    // Another type chosen: a bare name gets its suffix.
    std::vector<QString> suffixes;
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        for (const QString& type :
             {QStringLiteral("PDF document (*.pdf)"), QStringLiteral("SVG image (*.svg)"),
              QStringLiteral("PNG image (*.png)")}) {
            dialog->selectNameFilter(type);
            emit dialog->filterSelected(type); // as the type box does when the user picks one
            suffixes.push_back(dialog->defaultSuffix());
        }
        dialog->reject();
    });
    dialogs.saveFile(nullptr, QStringLiteral("Save image"),
                     QStringLiteral("PNG image (*.png);;PDF document (*.pdf);;SVG image (*.svg)"),
                     QDir::tempPath(), QStringLiteral("png"));
    EXPECT_EQ(suffixes, (std::vector<QString>{"pdf", "svg", "png"}));
}

} // namespace

namespace {

// A figure's size in pixels, mm, cm or inches at a resolution, or a journal's column width with
// the height in proportion; pixels that cannot be written keep OK from being pressed.
TEST(QtDialogs, FigureSizeInPrintedUnits)
{
    QtDialogs dialogs;
    const struct {
        const char* what;
        std::function<void(QDialog*)> set;
        int width, height, dpi;
    } cases[] = {
        {"two journal columns",
         [](QDialog* d) { d->findChild<QComboBox*>(QStringLiteral("preset"))->setCurrentIndex(2); },
         2126, 1240, 300},
        {"one column at 600 dpi",
         [](QDialog* d) {
             d->findChild<QSpinBox*>(QStringLiteral("dpi"))->setValue(600);
             d->findChild<QComboBox*>(QStringLiteral("preset"))->setCurrentIndex(1);
         },
         2008, 1171, 600},
        {"inches",
         [](QDialog* d) {
             d->findChild<QComboBox*>(QStringLiteral("unit"))->setCurrentIndex(3);
             d->findChild<QDoubleSpinBox*>(QStringLiteral("width"))->setValue(3.5);
             d->findChild<QDoubleSpinBox*>(QStringLiteral("height"))->setValue(2.5);
         },
         1050, 750, 300},
        {"a printed size kept at another resolution",
         [](QDialog* d) {
             d->findChild<QComboBox*>(QStringLiteral("unit"))->setCurrentIndex(1);
             d->findChild<QDoubleSpinBox*>(QStringLiteral("width"))->setValue(100);
             d->findChild<QSpinBox*>(QStringLiteral("dpi"))->setValue(150);
         },
         591, 525, 150},
    };
    for (const auto& c : cases) {
        whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            c.set(dialog);
            dialog->accept();
        });
        int width = 1800, height = 1050, dpi = 300;
        ASSERT_TRUE(dialogs.figureSize(nullptr, width, height, dpi)) << c.what;
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        EXPECT_EQ(dpi, c.dpi) << c.what;
    }
    bool okEnabled = true;
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        dialog->findChild<QComboBox*>(QStringLiteral("unit"))->setCurrentIndex(3);
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("width"))->setValue(200);
        okEnabled =
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
        dialog->reject();
    });
    int width = 1800, height = 1050, dpi = 300;
    EXPECT_FALSE(dialogs.figureSize(nullptr, width, height, dpi));
    EXPECT_FALSE(okEnabled); // 200 inches at 300 dpi are 60000 pixels
}

} // namespace
