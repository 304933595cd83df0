// While an animation is exported, the window takes no command that
// changes the files or starts another drawing, as while it plays. Each case acts at the third
// frame of the export, as a drop, a click or the window's activation would.
#include "app/MainWindow.h"
#include "app/WindowFixture.h"
#include "data/DataFiles.h"
#include "DataFileText.h"
#include "FakePump.h"
#include "TempFolder.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

class ExportHoldsTheWindow : public testing::Test, protected FakedWindow {
protected:
    ExportHoldsTheWindow()
    {
        for (const char* name : {"corg40.asg", "clay30.asg"})
            std::filesystem::copy_file(std::filesystem::path(EXAMPLES) / name,
                                       folder.path() / name);
        other = folder.write("other.asg", dataFileText(3, 10, 50, [](int r, int c) {
                                 return std::to_string(r + c);
                             }));
        load();
    }
    /// The two examples, grayscale, 10 frames.
    void load()
    {
        Session& s = window->state();
        window->rdgrpNoGraphs->setItemIndex(1);
        s.run(1).path = (folder.path() / "corg40.asg").string();
        s.run(2).path = (folder.path() / "clay30.asg").string();
        ScanDataFiles(s, 2, true);
        s.grayscale = true;
        s.yearStep = 250;
        s.frameDelay = 40;
    }

    TempFolder folder;
    std::string other;
};

TEST_F(ExportHoldsTheWindow, NoFilesLoadedNoPlaybackNoBatchRun)
{
    // A batch file in the working folder that would load another file.
    folder.write("TDGraphBatch.txt", "1\nother.asg\ngrey\nimages\n");
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"files given", [&] { window->loadFiles({other}); }},
        {"files dropped",
         [&] {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
             QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                                   Qt::NoModifier);
             QApplication::sendEvent(window.get(), &enter);
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                             Qt::NoModifier);
             QApplication::sendEvent(window.get(), &drop);
         }},
        {"window activated with a batch file",
         [&] {
             QEvent activate(QEvent::WindowActivate);
             QApplication::sendEvent(window.get(), &activate);
         }},
        {"Show animation", [&] { window->showAnimation(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        const std::string before1 = window->state().run(1).path;
        int frames = 0, framesInside = 0;
        const bool done = window->exportAnimation((folder.path() / "anim.gif").string(), [&](int) {
            if (++frames == 3) {
                const int pumped = pump->frames;
                c.act();
                framesInside = pump->frames - pumped;
            }
            return true;
        });
        EXPECT_TRUE(done);
        EXPECT_EQ(window->state().run(1).path, before1);
        EXPECT_EQ(window->rdgrpNoGraphs->itemIndex(), 1);
        EXPECT_EQ(framesInside, 0) << "a playback ran inside the export";
    }
    std::filesystem::current_path(here);
    EXPECT_TRUE(dialogs->errors.empty());
}

// Space, the player's pause key, pressed while the progress dialog is up leaves the export
// going; a click on Cancel cancels it and leaves no file.
TEST_F(ExportHoldsTheWindow, SpaceInTheProgressDialogDoesNotCancel)
{
    for (const bool space : {true, false}) {
        SCOPED_TRACE(space ? "Space" : "a click on Cancel");
        const std::filesystem::path gif = folder.path() / "anim.gif";
        std::filesystem::remove(gif);
        dialogs->saves.push_back(gif.string());
        bool acted = false;
        QTimer actor;
        QObject::connect(&actor, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (acted || !dialog || dialog->value() < 20)
                return;
            acted = true;
            if (!space) {
                dialog->findChild<QPushButton*>()->click();
                return;
            }
            // Where the keyboard is: the focused control, or the dialog itself.
            QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                QApplication::sendEvent(target, &event);
            }
        });
        actor.start(0);
        window->saveAnimation();
        actor.stop();
        EXPECT_TRUE(acted);
        EXPECT_EQ(std::filesystem::exists(gif), space);
    }
    EXPECT_TRUE(dialogs->errors.empty());
}

// SIGTERM, SIGHUP (a logout) or Ctrl-C during "Save animation..." cancels the export, removes
// its unfinished file, leaves the file it would have replaced as it was, and ends the program
// with 128 + the signal, instead of killing it with the temporary file left behind.
TEST_F(ExportHoldsTheWindow, ASignalCancelsTheExportAndQuits)
{
    namespace fs = std::filesystem;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        load();
        window->catchSignals();
        const fs::path gif = folder.path() / "anim.gif";
        std::ofstream(gif) << "the old animation";
        dialogs->saves.push_back(gif.string());
        bool sent = false;
        QTimer sender;
        QObject::connect(&sender, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (sent || !dialog || dialog->value() < 20)
                return;
            sent = true;
            ::kill(::getpid(), signal);
        });
        sender.start(0);
        window->saveAnimation();
        sender.stop();
        EXPECT_TRUE(sent);
        EXPECT_EQ(window->endingSignal(), signal);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names,
                  (std::vector<std::string>{"anim.gif", "clay30.asg", "corg40.asg", "other.asg"}));
        std::ifstream in(gif);
        std::string content;
        std::getline(in, content);
        EXPECT_EQ(content, "the old animation");
        remake(); // a new window for the next signal
    }
    EXPECT_TRUE(dialogs->errors.empty());
}

} // namespace
