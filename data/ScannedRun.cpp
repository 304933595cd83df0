#include "data/ScannedRun.h"

#include "core/NumberText.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "data/RowStream.h"
#include "data/TextFile.h"

namespace {
std::vector<RunReader>& readers()
{
    static std::vector<RunReader> all;
    return all;
}
} // namespace

void AddRunReader(RunReader reader)
{
    readers().push_back(std::move(reader));
}

const RunReader* ReaderOf(const std::string& name)
{
    for (const RunReader& reader : readers())
        if (reader.claims(name))
            return &reader;
    return nullptr;
}

std::string RunLabel(const ScannedRun& run)
{
    return BareFileName(run.path) + (run.variable.empty() ? "" : ":" + run.variable) +
           (run.chosen.empty() ? "" : " [" + run.chosen + "]");
}

ScannedRun ScanRun(const std::string& path, const RunChoice& choice)
{
    if (const RunReader* reader = ReaderOf(path))
        return reader->scan(path, choice);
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

std::unique_ptr<RowSource> OpenScannedRows(const ScannedRun& run, bool& changed)
{
    if (run.format)
        return run.format->openRows(run, changed);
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
