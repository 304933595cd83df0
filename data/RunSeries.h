#pragma once

#include "data/CellTables.h"
#include "data/ScannedRun.h"

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/// A line of a plot of runs: a run's history at one layer (a value per year) or its profile at
/// one year (a value per layer).
struct SeriesLine {
    enum class Kind { History, Profile };
    Kind kind = Kind::History;
    std::string run;            ///< the run's name
    int runIndex = 0;           ///< the run's place among those compared, from 0
    std::string units;          ///< of its values
    long long column = 0;       ///< a history's layer, from 1
    long long row = 0;          ///< a profile's data row, from 1
    long long totalRows = 0;    ///< row r is the year totalRows + 1 - r BP
    double thickness = 0;       ///< mm per layer (0: not known)
    std::vector<double> years;  ///< the year BP of each row, when the file states them
    std::vector<double> edges;  ///< the layers' edges in mm, when they differ in thickness
    std::vector<double> values; ///< from row 1 (history) or layer 1 (profile); NaN missing
    int decimals = -1;          ///< of the file's values (-1: the shortest exact form)

    /// The year BP of data row `r`.
    double yearOf(long long r) const { return YearOfRow(years, r, totalRows); }
    /// The depth of the top and the bottom of layer `c` in mm.
    double topOf(long long c) const { return LayerTopOf(edges, thickness, c); }
    double bottomOf(long long c) const { return LayerBottomOf(edges, thickness, c); }
    /// The depths of its layers are known.
    bool depthsKnown() const { return thickness > 0 || !edges.empty(); }
    /// What the line is, for a legend: the run's name, and a profile's year.
    std::string label() const;
};

/// `lines` as one table that a spreadsheet and a CSV reader take in one call: a header line of
/// column names, then a line per value:
///   run,series,year_bp,depth_top_mm,depth_bottom_mm,value,units
/// (series "history" or "profile"). Numbers with a point whatever the locale, values with
/// their file's decimals, a missing one an empty field.
std::string SeriesTable(const std::vector<SeriesLine>& lines, TableStyle style);

/// The history (at `column`) and the profile (of data row `row`) of a cell as ReadCellSeries
/// read them, as two lines of the run named `name`.
std::pair<SeriesLine, SeriesLine> LinesOfCell(const CellSeries& read, const std::string& name,
                                              long long column, long long row, long long totalRows);

/// The history at the cell's layer and the profile of its row: from a text file as
/// ReadCellSeries reads it, or through the run (cell.run) of another format.
CellSeries ReadCell(const PlotCell& cell, const std::atomic<bool>& cancel,
                    const std::function<void(double)>& progress);
/// Only the profile of the cell's row, as ReadRowProfile reads it.
CellSeries ReadCellProfile(const PlotCell& cell, const std::atomic<bool>& cancel);

/// The layer of `run` that holds the depth `mm` (from 1); 0 when it lies below the run's last
/// layer or above its surface.
long long LayerAtDepth(const ScannedRun& run, double mm);

/// The data row of `run` that holds year `year` BP (its years counted from `totalRows` when its
/// file does not state them): a row stands from its year to the next row's; 0 when none does.
long long RowAtYear(const ScannedRun& run, double year, long long totalRows);

/// Reads the history of every run in `runs` (named `names`) at the layer holding depth `mm`.
/// Years are counted from `totalRows`. A run not that deep has no line; a read error, a file
/// changed since its scan, throws AppError naming the file. Returns early, with the lines
/// read so far, when `cancel` is set; `progress` (may be empty) gets the fraction done.
std::vector<SeriesLine> ReadHistories(const std::vector<const ScannedRun*>& runs,
                                      const std::vector<std::string>& names, double mm,
                                      long long totalRows, const std::atomic<bool>& cancel,
                                      const std::function<void(double)>& progress = {});

/// Reads the profile of every run at year `year` BP (the row that holds it), as ReadHistories
/// does; a run without that year has no line.
std::vector<SeriesLine> ReadProfiles(const std::vector<const ScannedRun*>& runs,
                                     const std::vector<std::string>& names, double year,
                                     long long totalRows, const std::atomic<bool>& cancel);
