#include "app/untTDGraph.h"

#include "colour/Legend.h"
#include "colour/LegendInstall.h"
#include "core/AppError.h"
#include "data/BatchFile.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "ui/AutoLabel.h"
#include "ui/RadioGroup.h"

#include <QPushButton>
#include <QScopeGuard>

// The batch run: what TDGraphBatch.txt in the working folder asks for, through the same
// workers as the commands.

void TfrmTDGraph::RunBatch()
{
    // The animation lets events through, an activation among them: a batch run is never
    // started inside another one.
    if (batchRunning_)
        return;
    batchRunning_ = true;
    const auto done = qScopeGuard([this] { batchRunning_ = false; });

    const std::string folder = WorkingFolder();
    const BatchFile batch = ReadBatchFile(BatchPath(kBatchFileName, folder));
    if (batch.NrGraphs < 0 || batch.NrGraphs > MAXGRAPHS)
        throw AppError(fileMessage("Invalid input", BatchPath(kBatchFileName, folder)) +
                       ", line 1: " + std::to_string(batch.NrGraphs) +
                       " graphs asked for; a batch file asks for 0, 1 or 2 graphs");
    if (batch.NrGraphs > 2)
        throw AppError(fileMessage("Invalid input", BatchPath(kBatchFileName, folder)) +
                       ", line 1: " + std::to_string(batch.NrGraphs) +
                       " graphs asked for, but a batch file names at most two data files");

    rdgrpNoGraphs->setItemIndex(batch.NrGraphs - 1);
    Do_rdgrpNoGraphsClick();
    state_.TDDN1 = BatchPath(batch.file1, folder);
    if (batch.NrGraphs > 1)
        state_.TDDN2 = BatchPath(batch.file2, folder);

    state_.NoCols = 0;
    state_.NoRows = 0;
    bool Success = false;
    ClearImages();
    if (rdgrpNoGraphs->itemIndex() >= 0) {
        state_.ClimFileName = ClimateFileOf(state_.TDDN1, folder);
        Success = !state_.TDDN1.empty() && (batch.NrGraphs < 2 || !state_.TDDN2.empty());
        Label1->setCaption(ShortenedPath(state_.TDDN1));
        Label2->setCaption(ShortenedPath(state_.TDDN2));
        bttnContLeg->setEnabled(Success);
        bttnSpecs->setEnabled(Success);
        if (Success)
            ScanDataFiles(state_, rdgrpNoGraphs->itemIndex() + 1, false);
    }

    if (batch.classLegend()) {
        state_.LegFileName = batch.LegFileName;
        const std::string TmpLeg = LegendFileName(state_.TDDN1);
        state_.ContLeg = false;
        bttnShowAnim->setEnabled(true);
        if (TmpLeg != state_.LegFileName)
            InstallLegendFile(state_.LegFileName, TmpLeg, {state_.TDDN1, state_.TDDN2});
    } else {
        Do_bttnContLegClick();
    }

    if (batch.animation())
        Do_bttnShowAnimClick();
    else
        Do_bttnShowGraphsClick();
}
