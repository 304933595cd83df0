#pragma once

#include "data/CellSeries.h"

#include <QString>
#include <string>
#include <vector>

class QCPGraph;
class QCPItemStraightLine;
class QCPItemTracer;
class QCPTextElement;
class QCustomPlot;
class QWidget;

/// The two plots of a clicked cell, side by side in `row` (a widget with a horizontal layout):
/// the history of its depth column (value over the years, oldest left) and the profile of a
/// year (value over depth, depth downwards), with zoom and pan, the class bounds across the
/// value axes and the year and depth shown marked on a layer of their own.
class CellPlots {
public:
    explicit CellPlots(QWidget* row);

    QCustomPlot* history; ///< value over the years
    QCustomPlot* profile; ///< value over depth

    /// Plots the history of `series`, titled with `fileName` and the column of `cell`.
    void drawHistory(const CellSeries& series, const PlotCell& cell, const std::string& fileName);
    /// Plots the profile of `series`, the values of data row `row`.
    void drawProfile(const CellSeries& series, const PlotCell& cell, long long row);
    /// The value axis of the profile follows its values (another year's may lie elsewhere).
    void followProfileValues();
    /// Marks the year and depth of `cell` (a dot on each value shown: the profile's only when
    /// it is of `profileRow`); returns the history's value there (NaN: none).
    double placeMarks(const CellSeries& series, const PlotCell& cell, long long profileRow);
    /// Both plots back to the whole of their data, with a little room around it.
    void resetView();
    /// Writes both plots side by side to `path` as a PDF of their size, lines and texts as
    /// vectors; throws AppError.
    void writePdf(const std::string& path) const;

    /// The middle of `column` in mm, or the column itself where no thickness is known.
    static double depthOf(const CellSeries& series, long long column);

private:
    QCPGraph* historyGraph_;
    QCPGraph* profileGraph_;
    QCPItemStraightLine* yearLine_;
    QCPItemStraightLine* depthLine_;
    QCPItemTracer* historyDot_;
    QCPItemTracer* profileDot_;
    QCPTextElement* historyTitle_;
    QCPTextElement* profileTitle_;
    std::vector<QCPItemStraightLine*> boundLines_;
};
