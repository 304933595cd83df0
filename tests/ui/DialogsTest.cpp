#include "ui/Dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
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
