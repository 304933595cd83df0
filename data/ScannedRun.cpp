#include "data/ScannedRun.h"

#include "core/NumberText.h"
#include "data/DataFiles.h"
#include "data/RowStream.h"
#include "data/TextFile.h"

ScannedRun ScanRun(const std::string& path)
{
    ScannedRun run = ScanDataFile(path);
    run.scanned.units = TrimmedText(run.scanned.units); // "( g/kg)" reads as "(g/kg)"
    if (!run.scanned.hasHeader)
        run.thickness = 50;
    if (!run.scanned.anyValue) {
        run.low = 0;
        run.high = -1;
    }
    return run;
}

std::unique_ptr<RowStream> OpenScannedRows(const ScannedRun& run, bool& changed)
{
    auto file = std::make_unique<TextFile>(run.path);
    if (run.scanned.hasHeader)
        ReadHeader(*file, false); // as the scan read it

    changed = !(file->stamp() == run.stamp);
    auto rows = std::make_unique<RowStream>(std::move(file), run.scanned.cols, run.scanned.rows,
                                            &run.index);
    // Read whole from the file as it was scanned, or dropped: its stamp is looked at once, at
    // the end, not at every row.
    rows->watchEveryRow(false);
    return rows;
}
