#pragma once

#include "core/ClassLegend.h"
#include "explore/ColourScale.h"
#include "explore/FigureOptions.h"
#include "ui/ExploreFigure.h"

#include <qcustomplot.h>

#include <functional>
#include <string>

class QComboBox;

// The pieces the figures of runs are made of, one explore view or many compared: the cells as
// a colour map of our own colours, tick labels with the decimals their step needs, a colour
// bar showing a scale, and the writing of a figure as PNG, PDF or SVG.

/// The cells of a view as QCustomPlot places them, coloured by our own scale rather than by
/// a gradient: the legend's exact class colours, the missing and under-range colours, and the
/// very colours of the map tables.
class CellColourMap : public QCPColorMap {
public:
    CellColourMap(QCPAxis* keyAxis, QCPAxis* valueAxis);
    const FigureContent* content = nullptr;
    /// The cells changed: their image is made again at the next drawing.
    void invalidate() { mMapImageInvalidated = true; }
    /// Places the cells of `content` (kept by the caller) on the axes.
    void showContent(const FigureContent* content);

protected:
    void draw(QCPPainter* painter) override;
    void updateMapImage() override;
};

/// Tick labels with the decimals their step needs, in exponent form when too long to write out.
class StepTicker : public QCPAxisTicker {
public:
    /// On: the ticks are years BP labelled as calendar years ("1850", "500 BC").
    void setCalendar(bool on) { calendar_ = on; }

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale&, QChar, int) override;
    /// Calendar years: ticks where their labels are round (1900, 500 BC), not the years BP.
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    double step_ = 1, largest_ = 1;
    bool calendar_ = false;
};

/// Shows `scale` on `bar`: its colours, ticks and a label of short lines along it: `label`,
/// on a log scale the colour of values at or below 0, and with `missingInView` the colour of
/// missing values. `legend` gives the classes of the legend map.
void ShowScaleOnBar(QCPColorScale* bar, const ColourScale& scale, const ClassLegend& legend,
                    const std::string& label, bool missingInView);

/// Keeps `title` in the first row of `plot`'s layout when `titled`, and takes it out otherwise:
/// a figure without a title keeps no room for one.
void ShowTitleRow(QCustomPlot* plot, QCPTextElement* title, bool titled);

/// Years BP along x, depth in mm down y from the surface, tick labels with their steps' decimals.
void SetUpCellAxes(QCPAxis* years, QCPAxis* depths);
/// A choice of years BP ("Years BP") or calendar years ("Year AD", chosen), hidden: for the
/// runs whose files date their years.
QComboBox* NewYearsChoice(QWidget* parent);

/// A year in a window's field: whole, or to a hundredth when it lies between whole years.
QString YearField(double year);

/// Labels the years BP of `years` as calendar years (AD, and BC before year 1), or as years BP.
void ShowYearsAs(QCPAxis* years, bool calendar);

/// The size a figure of `width` x `height` px is laid out at, in px of 96 dpi, `scale` being
/// its dpi / 96: its texts then come out as large on paper as on a screen.
std::pair<int, int> LayoutSize(int width, int height, double scale);

/// Lays `plot` out at `width` x `height` px of 96 dpi without drawing it.
void LayOutPlot(QCustomPlot* plot, int width, int height);

/// Writes `plot` as a figure to `path` (see ExploreFigure::write), titled `title` in a PDF's
/// or SVG's metadata; `fitTexts(w, h)` readies its texts for the size it is drawn at, and is
/// called again with the plot's own size when done.
bool WritePlotFigure(QCustomPlot* plot, const std::string& path, FigureOptions::Format format,
                     int width, int height, int dpi, const std::string& title,
                     const std::function<void(int, int)>& fitTexts,
                     const std::function<bool()>& stopped);
