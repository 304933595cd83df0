#pragma once

#include "app/CellPlot.h"
#include "core/Threads.h"
#include "explore/ExploreView.h"
#include "explore/FigureOptions.h"
#include "ui/ExploreFigure.h"
#include "ui/RunChooser.h"

#include <atomic>
#include <functional>
#include <memory>
#include <QWidget>
#include <string>

class Dialogs;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

/// A resizable window that shows one data file as a time/depth image (or the difference of
/// two), for exploring and for figures: zoom with the wheel about the pointer or a box dragged
/// with Shift, pan by dragging, typed limits, colour maps, a log scale, a readout, and "Save
/// figure...". Only the cells in view are read, at most one row per pixel column, on a worker
/// thread: a newer view cancels an older read and the last picture stays until the new one is
/// ready. Any number of these windows may be open; each has its own map and range.
class ExploreWindow : public QWidget {
    Q_OBJECT
public:
    /// `refusal` tells why a path must not be written (a file the run reads), or nothing;
    /// `openCell` opens the history window of a clicked cell.
    ExploreWindow(Dialogs& dialogs, std::function<std::string(const std::string&)> refusal,
                  std::function<void(const PlotCell&)> openCell, QWidget* parent = nullptr);
    ~ExploreWindow() override;

    /// Shows `path`, or `path` - `other` when `other` is given; `legend` gives the class legend
    /// for the legend map (none: that map is not offered).
    void open(const std::string& path, const std::string& other = {},
              const ClassLegend* legend = nullptr);
    /// Shows the difference of the file with `other` (empty: the file alone again).
    void compareWith(const std::string& other);
    /// The whole file again.
    void resetView();
    /// Shows the years `oldYear`..`youngYear` BP and depths `topMm`..`bottomMm`.
    void setView(double oldYear, double youngYear, double topMm, double bottomMm);
    /// Writes the figure to `path`; an error text, or empty when written.
    std::string saveFigure(const std::string& path, int width, int height, int dpi);
    /// Writes the values in view (or every year and layer of the file) to `path` as CSV; an
    /// error text, or empty when written.
    std::string saveDataTo(const std::string& path, bool wholeFile);
    /// The readout of the cell at `at` (plot coordinates, px); empty outside the cells.
    QString readoutAt(const QPointF& at) const;
    /// The cell at `at`, for the history window.
    std::optional<PlotCell> cellAt(const QPointF& at) const;

    /// A scan or a read is running or about to.
    bool reading() const { return reading_ || readPending_; }
    const ExploreFigure& figure() const { return *figure_; }
    const ScannedRun* run() const { return run_.get(); }
    /// The file compared with, if one is.
    const ScannedRun* other() const { return other_.get(); }

    QComboBox* cmbMap;
    QCheckBox* chkReversed;
    QCheckBox* chkLog;
    QComboBox* cmbRange;
    QLineEdit* edtLow;
    QLineEdit* edtHigh;
    QPushButton* bttnMissing;
    QLineEdit* edtOld;
    QLineEdit* edtYoung;
    QLineEdit* edtTop;
    QLineEdit* edtBottom;
    QPushButton* bttnReset;
    QCheckBox* chkYoungestLeft;
    QLabel* lblYears;    ///< "Years BP", for a run whose file does not date its years
    QComboBox* cmbYears; ///< years BP or calendar years, for a run whose file dates them
    QCheckBox* chkLink;
    QComboBox* cmbPixel;
    QPushButton* bttnCompare;
    QPushButton* bttnSave;
    QPushButton* bttnSaveData; ///< a menu: the values in view, or the whole file, as CSV
    QLineEdit* edtTitle;       ///< the title; empty: the file's bare name and units
    QCustomPlot* plot;
    QLabel* lblReadout;
    QLabel* lblStatus;
    QProgressBar* progress;

signals:
    /// A read ended with a picture shown (or failed, or was cancelled).
    void readEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// Several data files dropped on the window open a compare window of them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// What the worker is asked to do; it runs with a flag that a newer job sets.
    using Job = std::function<void(const std::atomic<bool>&)>;
    /// Hands `job` to the window's runner, the newest replacing an older one.
    void post(Job job);
    /// The files are scanned on the worker, then the view is read.
    void scanRuns(const ChosenRun& path, const std::optional<ChosenRun>& other);
    /// Reads the view as the axes now stand, soon (changes in a row are read once).
    void requestRead();
    void readNow();
    void showValues(ViewPlan plan, ViewValues values);
    /// The colour scale from the controls and the values in view.
    ColourScale scaleNow() const;
    void redraw();
    void axesChanged();
    void typedLimits();
    void updateEdits();
    /// The years are shown as calendar years.
    bool calendarYears() const;
    void chooseMissingColour();
    void stopReading();
    /// Why `path` must not be written (a file the run or this window reads), or empty; `what`
    /// is written ("figure is", "data are").
    std::string whyNotWrite(const std::string& path, const std::string& what) const;
    /// The folder of the file shown, where the file dialogs start.
    QString folderOfRun() const;
    /// The file's summary for the status line, and a warning when the units of a difference
    /// differ.
    QString summary() const;
    /// The data file's path with `suffix` in place of its own: the name a save dialog offers.
    QString suggestedFile(const char* suffix) const;
    void saveFigureAsked();
    void saveDataAsked(bool wholeFile);
    void compareAsked();
    void linkTimeAxes(bool on);
    ViewWindow windowNow() const;
    std::string titleNow() const;
    std::string defaultTitle() const;
    std::string barLabelNow() const;

    Dialogs& dialogs_;
    std::function<std::string(const std::string&)> refusal_;
    std::function<void(const PlotCell&)> openCell_;
    std::unique_ptr<ExploreFigure> figure_;
    std::shared_ptr<const ScannedRun> run_, other_;
    ClassLegend legend_;
    bool hasLegend_ = false;
    Colour missing_ = kMissingColour;
    bool reading_ = false;
    bool readPending_ = false;
    bool shownMean_ = false; ///< the picture shown is of the means of the years
    bool settingAxes_ = false;
    QPointF pressedAt_; ///< where the left button went down: a click opens the cell's history
    unsigned generation_ = 0;

    JobRunner jobs_; ///< last: the first to go, its job stopped and waited for
};

/// Opens an explore window on `path` (the difference with `other` when given), shown at once,
/// coloured as `session` colours: its class legend when it holds one, otherwise the legend
/// beside the file if one reads there. `refusal` and `openCell` as for the window's
/// constructor.
ExploreWindow* OpenExploreWindow(Dialogs& dialogs, const Session& session, const std::string& path,
                                 const std::string& other,
                                 std::function<std::string(const std::string&)> refusal,
                                 std::function<void(const PlotCell&)> openCell,
                                 QWidget* parent = nullptr);

/// The explore window of `vosterim --explore`: on files[0] (the difference with files[1] when
/// given) without a main window, its history window its own. Nothing is written over the files
/// it shows, the legends beside them, or the batch file of the working folder.
ExploreWindow* OpenExploreAlone(Dialogs& dialogs, const std::vector<std::string>& files);
