#pragma once

#include "core/RowIndex.h"
#include "data/ScannedRun.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// What a click on a cell of a graph asks of its data file.
struct CellRequest {
    /// The data file: a header of 3 lines (cols and units / rows / thickness), or none (then
    /// its first line's fields are the columns, and its rows run to the end of the file).
    std::string path;
    /// The file as it was drawn; when the file's stamp now differs (or it is gone), nothing is
    /// read and the message says so.
    FileStamp stamp;
    long long column = 1; ///< depth column, from 1
    long long row = 1;    ///< data row whose profile is wanted, from 1
    /// A copy of the loading scan's row index for this file; used only when it stands for the
    /// file as it is now (RowIndex::standsFor), so it may be empty or another file's.
    RowIndex index;
};

/// A clicked cell: where its data lie and how its plots are labelled.
struct PlotCell {
    CellRequest request;     ///< the file as drawn, the column and the row clicked
    long long totalRows = 0; ///< the year of data row r is totalRows + 1 - r BP
    /// The animation graph (1..5) it was clicked on, whose shown year the plots follow; 0 for
    /// a static graph.
    int graph = 0;
    /// With a class legend, the bounds of its classes, drawn across the value axis.
    std::vector<double> classBounds;
    /// The run clicked when its file is not a text file: its cells are read through it.
    std::shared_ptr<const ScannedRun> run;
};

/// One column's values over the rows (the history) and one row's values over the columns (the
/// profile) of a data file. A missing value is NaN: -999 in the file, a column
/// past the file's count, and every value after a read error or past the file's end.
struct CellSeries {
    /// Value at the column asked for in rows 1..rows. It has fewer entries than `rows` only
    /// when the header announces more rows than the file could hold (the rest all missing).
    /// A count of 0 or less in the header means no data row, as the other readers take it;
    /// without a header the rows run to the end of the file, and ReadCellSeries sets `rows` to
    /// the number of rows found.
    /// ReadRowProfile leaves it empty.
    std::vector<double> history;
    /// Values of the row asked for, columns 1..cols (at most as many as the file could hold).
    std::vector<double> profile;
    long long cols = 0, rows = 0; ///< as the header announces (without one: as found)
    double thickness = 0;         ///< column thickness, mm (line 3)
    std::string units;            ///< units text of line 1, as the loading scan derives it
    /// Most digits after the point in the values read into history and profile, or -1 when one
    /// of them had an exponent (then shortest general form shows them best).
    int decimals = -1;
    /// Empty when everything was read; otherwise a sentence naming the file (and the line of a
    /// read error): the file changed on disk or vanished since it was drawn (then no values),
    /// has no value in the first line of a file without a header (no values), or a bad value at
    /// some line ends its rows (the values before it stand).
    std::string message;
    bool cancelled = false; ///< the read stopped at the cancel flag: no values are kept
    /// The year BP of each row and the edges of the layers in mm, when the file states them
    /// (a netCDF run); empty for a text file.
    std::vector<double> years, edges;

    /// The year BP of row `row`, counted from `totalRows` when the file does not state it.
    double yearOf(long long row, long long totalRows) const
    {
        return YearOfRow(years, row, totalRows);
    }
    /// The depth of the top and of the bottom of layer `column`, mm.
    double layerTop(long long column) const { return LayerTopOf(edges, thickness, column); }
    double layerBottom(long long column) const { return LayerBottomOf(edges, thickness, column); }
    bool depthsKnown() const { return thickness > 0 || !edges.empty(); }
};

/// When the rows of a file are read on two threads; tests make it small.
struct CellSplit {
    std::int64_t fromBytes = 4 << 20; ///< rows after the header shorter than this: one thread
};

/// Reads the history of req.column over every row and the profile of req.row, streaming the
/// file: no grid is kept, memory is the history, one row and the index. When the rows take
/// `split.fromBytes` or more and req.index stands for the file, they are read on two threads,
/// split at a noted row near the middle, each half with its own reader. `cancel` is looked at
/// every 1024 rows at least (and every 65536 values within long rows); when set, returns
/// promptly with cancelled = true. `progress` (may be empty) is called now and then, on the
/// calling thread only, with the fraction done, 0..1.
CellSeries ReadCellSeries(const CellRequest& req, const std::atomic<bool>& cancel,
                          const std::function<void(double)>& progress, const CellSplit& split = {});

/// Only the profile of req.row (for stepping through the years): read from the row noted in
/// req.index at or before it when the index stands for the file, else from the first row.
CellSeries ReadRowProfile(const CellRequest& req, const std::atomic<bool>& cancel);
