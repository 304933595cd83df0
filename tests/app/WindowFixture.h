#pragma once

#include "app/FakeDialogs.h"
#include "app/MainWindow.h"
#include "FakePump.h"

#include <filesystem>
#include <memory>

/// A main window whose dialogs answer from a script and whose pump takes no time, both at
/// hand: what the tests of the window start from.
struct FakedWindow {
    FakedWindow() { remake(); }
    /// A new window with new fakes (after the working folder was set, say).
    void remake()
    {
        auto fakeDialogs = std::make_unique<FakeDialogs>();
        auto fakePump = std::make_unique<FakePump>();
        dialogs = fakeDialogs.get();
        pump = fakePump.get();
        window.reset();
        window = std::make_unique<MainWindow>(std::move(fakeDialogs), std::move(fakePump));
    }

    FakeDialogs* dialogs = nullptr;
    FakePump* pump = nullptr;
    std::unique_ptr<MainWindow> window;
};

/// The working folder is `folder` for the life of the object (a batch folder, say).
class InWorkingFolder {
public:
    explicit InWorkingFolder(const std::filesystem::path& folder)
        : before_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InWorkingFolder() { std::filesystem::current_path(before_); }
    InWorkingFolder(const InWorkingFolder&) = delete;
    InWorkingFolder& operator=(const InWorkingFolder&) = delete;

private:
    std::filesystem::path before_;
};
