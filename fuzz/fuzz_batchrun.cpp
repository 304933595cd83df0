// A batch run as a whole, as vosterim-render runs it: a fuzzed batch file with its data,
// legend and climate files in one folder, through the main window's batch logic on Qt's
// offscreen platform, drawn without a screen.
//
// Input: parts cut at FF FE: TDGraphBatch.txt, site1.asg, site2.asg, classes.leg, Climate.txt.
#include "animation/Pump.h"
#include "app/untTDGraph.h"
#include "FuzzInput.h"
#include "FuzzParts.h"
#include "ui/Dialogs.h"

#include <cstdlib>
#include <filesystem>
#include <QApplication>

namespace {

/// Dialogs that answer at once: no file chosen, every error box answered with OK.
class SilentDialogs final : public Dialogs {
public:
    std::optional<std::string> openFile(QWidget*, const QString&, const QString&,
                                        const QString&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(QWidget*, const QString&, const QString&, const QString&,
                                        const QString&) override
    {
        return std::nullopt;
    }
    void message(QWidget*, const QString&) override {}
    bool errorBox(QWidget*, const QString&) override { return true; }
};

class NoWait final : public Pump {
public:
    void processMessages() override {}
    void wait(int) override {}
};

QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_batchrun";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    application();
    std::vector<std::string> parts = splitParts(data, size, 0);
    parts.resize(5);
    static const char* const names[] = {"TDGraphBatch.txt", "site1.asg", "site2.asg", "classes.leg",
                                        "Climate.txt"};
    std::string folder;
    for (std::size_t i = 0; i < parts.size(); ++i)
        folder = inputFolder(writeInput(reinterpret_cast<const std::uint8_t*>(parts[i].data()),
                                        parts[i].size(), names[i]));
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(folder) / "site1.leg", ec);
    // The batch names its files relative to its folder; libFuzzer's own paths are relative to
    // where it started: back there after the run.
    static const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    struct Back {
        ~Back() { std::filesystem::current_path(start); }
    } back;

    TfrmTDGraph window(std::make_unique<SilentDialogs>(), std::make_unique<NoWait>());
    window.state().YearStep = 50; // few frames: the rows are walked all the same
    try {
        window.RunBatch();
    } catch (const std::exception&) {
    }
    return 0;
}
