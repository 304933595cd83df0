#include "app/MainWindow.h"

#include "colour/Legend.h"
#include "colour/LegendInstall.h"
#include "core/AppError.h"
#include "data/BatchFile.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "ui/AutoLabel.h"
#include "ui/RadioGroup.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <filesystem>
#include <sys/stat.h>

// The batch run: what TDGraphBatch.txt in the working folder asks for, through the same
// workers as the commands.

namespace {

/// What the file system says of each file: whether it is there, and which file with which
/// size and times. Two equal lists mean that none of the files was created, changed or removed.
std::string stampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return path + " absent";
    return path + " " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

std::vector<std::string> stampsOf(const std::vector<std::string>& paths)
{
    std::vector<std::string> stamps;
    for (const std::string& path : paths)
        stamps.push_back(stampOf(path));
    return stamps;
}

} // namespace

void MainWindow::watch(const std::string& path)
{
    batchFiles_.push_back(path);
    batchStamps_.push_back(stampOf(path));
}

void MainWindow::runBatchIfDue()
{
    if (batchRunning_)
        return; // an activation during the batch run's own animation
    // After a run that ended in an error, the error box's closing activates the window again:
    // the same run would fail the same way for ever. It runs again once a file it read changed.
    if (batchFailed_ && stampsOf(batchFiles_) == batchStamps_) {
        lblReadout->setText(QStringLiteral(
            "The batch run stopped at an error: it runs again once TDGraphBatch.txt or a file it "
            "names has changed."));
        return;
    }
    batchFiles_.clear();
    batchStamps_.clear();
    try {
        runBatch();
        batchFailed_ = false;
    } catch (...) {
        batchFailed_ = true;
        throw;
    }
}

void PrefetchBatchFiles()
{
    // Only a help: whatever is wrong with the batch file is found and said by the run itself.
    try {
        const std::string folder = WorkingFolder();
        const std::string path = BatchPath(kBatchFileName, folder);
        if (!std::filesystem::is_regular_file(path))
            return;
        const BatchFile batch = ReadBatchFile(path);
        if (batch.NrGraphs < 1)
            return;
        std::vector<std::string> files{BatchPath(batch.file1, folder)};
        if (batch.NrGraphs > 1)
            files.push_back(BatchPath(batch.file2, folder));
        PrefetchScan(files);
    } catch (const std::exception&) {
    }
}

void MainWindow::runBatch()
{
    // The animation lets events through, an activation among them: a batch run is never
    // started inside another one.
    if (batchRunning_)
        return;
    batchRunning_ = true;
    const auto done = qScopeGuard([this] { batchRunning_ = false; });

    const std::string folder = WorkingFolder();
    watch(BatchPath(kBatchFileName, folder));
    const BatchFile batch = ReadBatchFile(BatchPath(kBatchFileName, folder));
    if (batch.NrGraphs < 0 || batch.NrGraphs > kMostGraphs)
        throw AppError(fileMessage("Invalid input", BatchPath(kBatchFileName, folder)) +
                       ", line 1: " + std::to_string(batch.NrGraphs) +
                       " graphs asked for; a batch file asks for 0, 1 or 2 graphs");
    if (batch.NrGraphs > 2)
        throw AppError(fileMessage("Invalid input", BatchPath(kBatchFileName, folder)) +
                       ", line 1: " + std::to_string(batch.NrGraphs) +
                       " graphs asked for, but a batch file names at most two data files");

    // Every file the run reads or writes, noted before it is used: a change to any of them
    // after a failed run lets the next activation try again.
    watch(BatchPath(batch.file1, folder));
    if (batch.NrGraphs > 1)
        watch(BatchPath(batch.file2, folder));
    if (batch.classLegend()) {
        watch(BatchPath(batch.legendFile, folder));
        watch(LegendFileName(BatchPath(batch.file1, folder))); // the copy's target: last
    }

    rdgrpNoGraphs->setItemIndex(batch.NrGraphs - 1);
    applyGraphCount();
    state_.run(1).path = BatchPath(batch.file1, folder);
    if (batch.NrGraphs > 1)
        state_.run(2).path = BatchPath(batch.file2, folder);

    state_.scanLayers = 0;
    state_.scanRows = 0;
    bool Success = false;
    clearImages();
    if (rdgrpNoGraphs->itemIndex() >= 0) {
        state_.climateFile = ClimateFileOf(state_.run(1).path, folder);
        Success =
            !state_.run(1).path.empty() && (batch.NrGraphs < 2 || !state_.run(2).path.empty());
        // The names as the batch file writes them (a bare name stays bare); a second file
        // from an earlier selection by its full path.
        if (batch.NrGraphs > 1)
            batchLine2_ = {state_.run(2).path, batch.file2};
        fileLabel1->setCaption(ShortenedPath(VisibleText(batch.file1)));
        fileLabel2->setCaption(ShortenedPath(VisibleText(
            state_.run(2).path == batchLine2_.first ? batchLine2_.second : state_.run(2).path)));
        bttnGrayscale->setEnabled(Success);
        bttnSpecialEffects->setEnabled(Success);
        if (Success)
            showScan(ScanDataFiles(state_, rdgrpNoGraphs->itemIndex() + 1, false),
                     rdgrpNoGraphs->itemIndex() + 1);
    }

    if (batch.classLegend()) {
        state_.legendFile = BatchPath(batch.legendFile, folder);
        const std::string legendBeside = LegendFileName(state_.run(1).path);
        state_.grayscale = false;
        colourChosen_ = true;
        bttnShowAnim->setEnabled(true);
        if (legendBeside != state_.legendFile) {
            InstallLegendFile(state_.legendFile, legendBeside, state_.filesRead(false));
            // The run's own copy is no change for the next activation to act on.
            batchStamps_.back() = stampOf(batchFiles_.back());
        }
    } else {
        chooseGrayscale();
    }

    if (batch.animation())
        showAnimation();
    else
        showGraphs();
}
