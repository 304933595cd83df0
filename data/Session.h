#pragma once

#include "core/ClassLegend.h"
#include "core/Constants.h"
#include "core/RowIndex.h"
#include "data/ScannedRun.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

/// One run as the session keeps it: the data file, what the loading scan found of it that the
/// drawings need, and its colour range.
struct RunSettings {
    std::string path;  ///< the data file, as chosen or as written in the batch file
    std::string units; ///< the units text of its header
    /// Its colour range, as the loading scan set it and the special effects window changed it.
    double low = 0, high = 0;
    /// The widening step of the colour range: a constant run's range is widened by it around
    /// its value. Never reset by a scan.
    double widening = 0;
    /// Where its rows start, as the last loading scan found them: a later reading of the same,
    /// unchanged file goes straight to the rows it needs.
    RowIndex rowStarts;
    /// A run in another format than the text files (a netCDF variable), as the last loading
    /// scan found it: read through its format; null for a text file.
    std::shared_ptr<const ScannedRun> otherFormat;
    std::string otherFormatName; ///< the name `otherFormat` was scanned under
};

/// What the windows and operations of one session share: the runs, the time and depth windows,
/// the legend, the colour mode, the alignment and the animation's pace. Plain data without a
/// toolkit; the main window holds one, and so does a program without a window. Nothing is saved
/// between sessions. Rows and years: data row r of a run is year totalRows + 1 - r before
/// present; layers count from the top of the profile.
struct Session {
    /// The runs, numbered from 1 as the windows number them (run(1) is runs[0]).
    std::deque<RunSettings> runs; ///< a run stays where it is when more are added
    /// Run `number` (from 1); asking for a run past the last adds empty runs up to it.
    RunSettings& run(int number);
    /// Run `number` (from 1); an empty run past the last.
    const RunSettings& run(int number) const;

    std::string climateFile; ///< Climate.txt in the folder of run 1
    std::string legendFile;  ///< the legend file named in the batch file, or chosen
    std::string batchFile;   ///< the batch file of the working folder, read when it lies there

    /// Every file this session reads: the runs' data files, the climate file and the batch
    /// file; with `legends` also the legend beside each run and the legend file named. Nothing
    /// the program writes may replace one of them (see WhyNotWriteOverInput).
    std::vector<std::string> filesRead(bool legends) const;

    int depthWindowEnd = 0;   ///< last layer of the depth window
    int depthWindowStart = 0; ///< layers above the depth window (0: it starts at the top)
    int totalRows = 0;        ///< largest row count of the loaded runs
    int oldestYear = 0;       ///< oldest year of the time window, years BP
    int youngestYear = 0;     ///< youngest year of the time window, years BP

    double layerThickness = 0; ///< layer thickness, mm, of the last run loaded with a header

    ClassLegend legend; ///< the class legend, when one was read

    bool grayscale = false; ///< true: continuous grayscale; false: class legend
    bool batchMode = false; ///< a batch file was found at the last activation
    bool alignTop = false;  ///< align shallower runs at the top of the static graph
    int tickInterval = 0;   ///< tick interval of the time axis
    int yearStep = 0;       ///< years between two animation frames (10 from window creation)
    int frameDelay = 0;     ///< pause between two animation frames, ms (5 from creation)

    // Working values of the loading scan: the counts of the last file read with a header.
    // Set to 0 by the command that starts the scan.
    int scanLayers = 0;
    int scanRows = 0;
};

/// The data files `dataFiles` and, with `legends`, the legend beside each: what a session of
/// these runs reads (empty names left out).
std::vector<std::string> FilesRead(const std::vector<std::string>& dataFiles, bool legends);
