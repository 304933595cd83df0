// A batch run as a whole, as vosterim-render runs it (a workspace without a window, the
// animation played or the graphs drawn unattended): a fuzzed batch file with its data, legend
// and climate files in one folder, on Qt's offscreen platform.
//
// Input: pieces cut at FF FE: TDGraphBatch.txt, site1.asg, site2.asg, classes.leg, Climate.txt
// (site1.asg also as sub/site1.asg).
#include "animation/Pump.h"
#include "core/AppError.h"
#include "data/BatchFile.h"
#include "FuzzInput.h"
#include "FuzzPieces.h"
#include "ui/Workspace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <QApplication>

namespace {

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
    namespace fs = std::filesystem;
    application();
    std::vector<std::string> pieces = splitPieces(data, size, 0);
    pieces.resize(5);
    // A fresh folder for each input: nothing of an earlier input (a legend installed beside
    // another data file's name) may change what this one does.
    static const fs::path folder = fs::path(inputFolder(writeInput(nullptr, 0))) / "run";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "sub");
    static const char* const names[] = {"TDGraphBatch.txt", "site1.asg", "site2.asg", "classes.leg",
                                        "Climate.txt"};
    for (std::size_t i = 0; i < pieces.size(); ++i)
        std::ofstream(folder / names[i], std::ios::binary) << pieces[i];
    fs::copy_file(folder / "site1.asg", folder / "sub" / "site1.asg", ec);

    // The batch names files relative to its folder; one that reaches outside it (an absolute
    // path, "..") would have the run read or write files of the machine: not this harness's job.
    try {
        const BatchFile batch = ReadBatchFile((folder / names[0]).string());
        for (const std::string& name : {batch.file1, batch.file2, batch.legendFile})
            if (!name.empty() && (name.front() == '/' || name.find("..") != std::string::npos))
                return 0;
    } catch (const AppError&) {
    }

    // libFuzzer's own paths are relative to where it started: back there after the run.
    static const fs::path start = fs::current_path();
    fs::current_path(folder);
    struct Back {
        ~Back() { std::filesystem::current_path(start); }
    } back;

    Workspace workspace(1);
    workspace.session.yearStep = 1000; // few frames: the rows are read all the same
    NoWait pump;
    UnattendedBatchView shown(workspace, pump);
    try {
        workspace.runBatch(shown);
    } catch (const std::exception&) {
    }
    return 0;
}
