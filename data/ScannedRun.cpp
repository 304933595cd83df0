/*
 * Scans data files into ScannedRun records, describes them for the user and opens their rows again
 * later. A name is offered to the added readers in the order they were added, and one that none
 * claims is scanned as a text file, so readers must be added before the first scan. From then on
 * the run's `format`, null for a text file, decides how its rows are opened.
 */
#include "data/ScannedRun.h"

#include "core/NumberText.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "data/RowStream.h"
#include "data/TextFile.h"

#include <algorithm>
#include <cmath>

namespace {
// Built at its first use, so a reader can be added at any point of the program's start.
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

// The pointer leads into the list of readers, and adding another reader may move them: use it at
// once, don't keep it.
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

std::string RunSummary(const ScannedRun& run)
{
    const ScannedFile& f = run.scanned;
    // Runs without rows or layers leave here too, so row 1 and layer 1 exist for everything below.
    if (!run.format || f.rows <= 0 || f.cols <= 0)
        return FileSummary(f);
    const auto year = [&](long long row) {
        const double bp = run.yearOfRow(row, f.rows);
        return run.datedYears ? CalendarYearText(bp) : YearText(bp) + " BP";
    };
    std::string text = std::to_string(f.rows) + (f.rows == 1 ? " time, " : " times from ") +
                       (f.rows == 1 ? year(1) : year(1) + " to " + year(f.rows)) + ", " +
                       std::to_string(f.cols) + " layers ";
    if (run.layerEdges.empty()) {
        text += "of " + GeneralText(run.thickness, 6) + " mm";
    } else {
        // Edges 0, 20, 50 give "20 to 30 mm thick".
        double thinnest = HUGE_VAL, thickest = 0;
        for (long long c = 1; c <= f.cols; ++c) {
            thinnest = std::min(thinnest, run.layerBottom(c) - run.layerTop(c));
            thickest = std::max(thickest, run.layerBottom(c) - run.layerTop(c));
        }
        text += GeneralText(thinnest, 6) + " to " + GeneralText(thickest, 6) + " mm thick";
    }
    text += " (" + GeneralText(run.layerTop(1), 6) + " to " + GeneralText(run.deepest(), 6) +
            " mm deep)\nUnits: " + (f.units.empty() ? std::string("none") : f.units);
    text += f.anyValue ? "\nValues from " + GeneralText(f.low, 6) + " to " + GeneralText(f.high, 6)
                       : std::string("\nNo values (all missing)");
    return text;
}

ScannedRun ScanRun(const std::string& path, const RunChoice& choice)
{
    if (const RunReader* reader = ReaderOf(path))
        return reader->scan(path, choice);
    ScannedRun run = ScanDataFile(path);
    run.scanned.units = TrimmedText(run.scanned.units); // "( g/kg)" reads as "(g/kg)"
    if (!run.scanned.hasHeader)
        run.thickness = 50;
    // low > high is the mark of an empty range.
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
    // The header has to be consumed first, because the row stream takes the file over from where
    // it stands.
    if (run.scanned.hasHeader)
        ReadHeader(*file, false); // as the scan read it

    // Compared before the file is moved into the row stream, after which `file` is null.
    changed = !(file->stamp() == run.stamp);
    auto rows = std::make_unique<RowStream>(std::move(file), run.scanned.cols, run.scanned.rows,
                                            &run.index);
    // Read whole from the file as it was scanned, or dropped: its stamp is looked at once, at
    // the end, not at every row.
    rows->watchEveryRow(false);
    return rows;
}
