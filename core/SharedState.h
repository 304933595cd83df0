#pragma once

#include "core/LegendClass.h"
#include "core/Constants.h"
#include "core/RowIndex.h"

#include <array>
#include <string>

/// Every variable that the windows and operations share, under the names the program uses
/// throughout. Owned by the main window and handed by reference to whatever needs it; nothing
/// is saved between runs. Rows and years: data row r of a file is year TotalRows + 1 - r
/// before present; columns count from the top of the profile.
struct SharedState {
    // Data file paths, as chosen or as written in the batch file.
    std::string TDDN1, TDDN2, TDDN3, TDDN4, TDDN5;
    // Units text of each data set.
    std::string Eenheden1, Eenheden2, Eenheden3, Eenheden4, Eenheden5;
    std::string ClimFileName; ///< Climate.txt in the folder of data file 1
    std::string LegFileName;  ///< legend file named in the batch file

    int MaxNoCols = 0; ///< last column of the depth window
    int MinNoCols = 0; ///< 0: the depth window starts at column 1
    int TotalRows = 0; ///< largest row count of the loaded data sets
    int MaxNoRows = 0; ///< oldest year of the time window, years BP
    int MinNoRows = 0; ///< youngest year of the time window, years BP

    // Colour range of each data set.
    double MinValue = 0, MaxValue = 0;
    double MinValue2 = 0, MaxValue2 = 0;
    double MinValue3 = 0, MaxValue3 = 0;
    double MinValue4 = 0, MaxValue4 = 0;
    double MinValue5 = 0, MaxValue5 = 0;
    // Widening step of each colour range; never reset by a scan.
    double DeltValue = 0, DeltValue2 = 0, DeltValue3 = 0, DeltValue4 = 0, DeltValue5 = 0;

    double ColSize = 0; ///< column thickness, mm, of the last data file loaded with a header

    /// Legend classes 1..MAXLEGEND; entry 0 is unused so that indices match the legend file.
    std::array<LegendClass, MAXLEGEND + 1> Legend{};
    int NoLegend = 0;

    bool ContLeg = false;   ///< true: continuous grayscale; false: class legend
    bool BatchMode = false; ///< a batch file was found at the last activation
    bool AlignTop = false;  ///< align shallower data sets at the top of the static graph
    int TicInt = 0;         ///< tick interval of the time axis
    int YearStep = 0;       ///< years between two animation frames (10 from window creation)
    int DelayStep = 0;      ///< pause between two animation frames, ms (5 from creation)

    // Where the rows of data set 1..5 start (index 0 unused), as the last loading scan found
    // them: a later reading of the same, unchanged file goes straight to the rows it needs.
    std::array<RowIndex, MAXGRAPHS + 1> RowStarts;

    // Working values of the loading scan: the counts of the last file read with a header.
    // Set to 0 by the command that starts the scan.
    int NoCols = 0;
    int NoRows = 0;

    // Access by data set number k = 1..5, for logic written once for all five.
    std::string& TDDN(int k);
    const std::string& TDDN(int k) const;
    std::string& Eenheden(int k);
    double& MinValueOf(int k);
    double& MaxValueOf(int k);
    double MinValueOf(int k) const { return const_cast<SharedState*>(this)->MinValueOf(k); }
    double MaxValueOf(int k) const { return const_cast<SharedState*>(this)->MaxValueOf(k); }
    double& DeltValueOf(int k);
    const std::string& Eenheden(int k) const { return const_cast<SharedState*>(this)->Eenheden(k); }
};
