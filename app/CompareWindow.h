#pragma once

#include "core/Threads.h"
#include "data/CellSeries.h"
#include "ui/CompareFigure.h"
#include "ui/RunChooser.h"

#include <atomic>
#include <functional>
#include <memory>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

class Dialogs;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class RunsPlotWindow;

/// A cell clicked in a compare window: the cell of the run clicked, and the same depth and
/// year in every run shown (the run clicked among them), for a history window that plots them
/// together.
struct ComparedCell {
    PlotCell cell;               ///< of the run clicked
    std::vector<PlotCell> cells; ///< of every run that deep, at the depth and year clicked
    std::vector<std::string> names;
    std::vector<int> places; ///< each cell's run among those compared, from 0
    double depthMm = 0;      ///< the depth clicked: the centre of the clicked cell's layer
};

/// A resizable window of runs compared side by side: one time/depth panel per run, any number
/// of them, in a grid of equal panels on shared axes that move together (zoom with the wheel
/// about the pointer or a box dragged with Shift, pan by dragging, Home, typed limits), one
/// colour scale over all (or each its own), differences from a chosen run, a readout, and
/// "Save figure...". Only the cells in view are read, on a worker thread: a newer view cancels
/// an older read and the last picture stays until the new one is ready.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    /// `refusal` tells why a path must not be written (a file the run reads), or nothing;
    /// `openCell` opens the history window of a clicked cell (empty: the window's own, which
    /// plots the cell's history and profile in every run).
    CompareWindow(Dialogs& dialogs, std::function<std::string(const std::string&)> refusal,
                  std::function<void(const ComparedCell&)> openCell, QWidget* parent = nullptr);
    ~CompareWindow() override;

    /// Shows the runs `paths` (scanned first; one that cannot be drawn is said and left out).
    void open(const std::vector<std::string>& paths);
    /// Adds the runs `paths` to those shown.
    void addRuns(const std::vector<std::string>& paths);
    /// Every run whole.
    void resetView();
    /// Shows the years `oldYear`..`youngYear` BP and depths `topMm`..`bottomMm` in every panel.
    void setView(double oldYear, double youngYear, double topMm, double bottomMm);
    /// Names panel `k` `name` (empty: the file's name again).
    void renamePanel(int k, const std::string& name);
    /// Writes the figure to `path`; an error text, or empty when written.
    std::string saveFigure(const std::string& path, int width, int height, int dpi);
    /// The readout of the cell at `at` (plot coordinates, px); empty outside the cells.
    QString readoutAt(const QPointF& at) const;
    /// The cell at `at` and the same cell in every run.
    std::optional<ComparedCell> cellAt(const QPointF& at) const;

    /// A scan or a read is running or about to.
    bool reading() const { return reading_ || readPending_ || scanning_; }
    const CompareFigure& figure() const { return *figure_; }
    std::size_t runCount() const { return runs_.size(); }
    /// The data files of the runs shown.
    std::vector<std::string> paths() const;

    QComboBox* cmbMap;
    QCheckBox* chkReversed;
    QCheckBox* chkLog;
    QComboBox* cmbRange; ///< the runs' range, or typed
    QLineEdit* edtLow;
    QLineEdit* edtHigh;
    QPushButton* bttnMissing;
    QCheckBox* chkEachScale;
    QComboBox* cmbReference; ///< none, or the run the others are differences from
    QPushButton* bttnAdd;
    QPushButton* bttnSave;
    QLineEdit* edtOld;
    QLineEdit* edtYoung;
    QLineEdit* edtTop;
    QLineEdit* edtBottom;
    QPushButton* bttnReset;
    QCheckBox* chkYoungestLeft;
    QLabel* lblYears;    ///< "Years BP", unless every run's file dates its years
    QComboBox* cmbYears; ///< years BP or calendar years, when every run's file dates them
    QComboBox* cmbPixel;
    QSpinBox* spnColumns; ///< 0: as many as suit the window's shape
    QCheckBox* chkLetters;
    QLineEdit* edtLabel; ///< the colour bar's label; empty: the units
    QLineEdit* edtTitle; ///< the figure's title; empty: none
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

private:
    using Job = std::function<void(const std::atomic<bool>&)>;
    void post(Job job);
    /// What a scan is for: the runs to show, runs added, or the runs shown scanned again
    /// after a change on disk (their view stays).
    enum class ScanFor { Open, Adding, Again };
    void scanRuns(std::vector<ChosenRun> paths, ScanFor why);
    /// The runs of `paths`, with what a netCDF file leaves open asked of the user.
    std::vector<ChosenRun> chosenRuns(const std::vector<std::string>& paths);
    void scanned_(const std::vector<std::shared_ptr<const ScannedRun>>& scanned,
                  const std::vector<std::string>& refused, ScanFor why);
    void requestRead();
    void readNow();
    /// The runs and how they are compared, as the controls stand.
    Comparison comparisonNow() const;
    /// The content to lay the figure out with, before its cells are read.
    CompareContent layoutNow(const Comparison& comparison) const;
    void axesChanged(int panel);
    void applyWindow();
    void typedLimits();
    void updateEdits();
    /// The years are shown as calendar years.
    bool calendarYears() const;
    void fillReferences();
    void saveFigureAsked();
    void addAsked();
    std::string whyNotWrite(const std::string& path) const;
    int panelOf(const QPointF& at, int& x, int& y) const;

    Dialogs& dialogs_;
    std::function<std::string(const std::string&)> refusal_;
    std::function<void(const ComparedCell&)> openCell_;
    std::unique_ptr<CompareFigure> figure_;
    std::vector<std::shared_ptr<const ScannedRun>> runs_;
    std::vector<std::string> names_; ///< typed names; empty: the file's
    ViewWindow window_;              ///< the years and depths every panel shows
    Colour missing_ = kMissingColour;
    bool reading_ = false;
    bool readPending_ = false;
    bool settingAxes_ = false;
    QPointF pressedAt_;
    unsigned generation_ = 0;

    QPointer<RunsPlotWindow> runsPlot_; ///< its own history window, once opened
    bool scanning_ = false;
    std::vector<std::pair<std::vector<ChosenRun>, ScanFor>> waitingScans_;
    std::atomic<bool> closing_{false}; ///< the window closes: a scan stops at the next file
    JobRunner scans_;                  ///< the runs' scans, one after another
    JobRunner jobs_;                   ///< last: the first to go, its job stopped and waited for
};

/// Opens a compare window of `paths`, shown at once. `refusal` and `openCell` as for the
/// window's constructor.
CompareWindow* OpenCompareWindow(Dialogs& dialogs, const std::vector<std::string>& paths,
                                 std::function<std::string(const std::string&)> refusal,
                                 std::function<void(const ComparedCell&)> openCell,
                                 QWidget* parent = nullptr);

/// The compare window of `vosterim --compare`: on `files` without a main window, its history
/// window its own. Nothing is written over the files it shows, the legends beside them, or the
/// batch file of the working folder.
CompareWindow* OpenCompareAlone(Dialogs& dialogs, const std::vector<std::string>& files);
