#pragma once

#include "app/CompareWindow.h"
#include "core/Threads.h"
#include "data/RunSeries.h"

#include <atomic>
#include <functional>
#include <memory>
#include <QWidget>
#include <string>
#include <vector>

class Dialogs;
class QCustomPlot;
class QLabel;
class QPushButton;
class SeriesPlot;

/// The history window of runs compared: the history of a clicked depth in every run on one
/// axes, and their profiles at the clicked year on a second (depth down), a line per run named
/// in a legend. "Add year..." adds the profiles at another year, so that one run's profiles at
/// 1000, 2000 and 5000 BP can be compared. Each plot saves as PNG, PDF or SVG, or its values as
/// one CSV table. Read on a worker thread; a later click cancels a read still running.
class RunsPlotWindow : public QWidget {
    Q_OBJECT
public:
    /// `refusal` tells why a path must not be written (a file the run reads), or nothing.
    RunsPlotWindow(Dialogs& dialogs, std::function<std::string(const std::string&)> refusal,
                   QWidget* parent = nullptr);
    ~RunsPlotWindow() override;

    /// Reads and shows the histories at the cell's depth and the profiles at its year.
    void showCells(const ComparedCell& cell);
    /// Adds the profiles of every run at year `year` BP.
    void addYear(long long year);
    /// Writes the histories or the profiles to `path`: a CSV table of their values for a name
    /// ending in ".csv", otherwise a figure of `width` x `height` px at `dpi` (.png, .pdf, .svg).
    /// An error text, or empty when written (whole or not at all).
    std::string saveTo(SeriesLine::Kind kind, const std::string& path, int width, int height,
                       int dpi);
    const SeriesPlot& histories() const { return *histories_; }
    const SeriesPlot& profiles() const { return *profiles_; }
    bool reading() const { return reading_; }

    QLabel* status;
    QCustomPlot* historyPlot;
    QCustomPlot* profilePlot;
    QPushButton* bttnAddYear;
    QPushButton* bttnReset;
    QPushButton* bttnSaveHistories;
    QPushButton* bttnSaveProfiles;

signals:
    /// A read ended (done, failed or cancelled by a later one).
    void readEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void saveAsked(SeriesLine::Kind kind);
    void addYearAsked();
    void showProfiles(std::vector<SeriesLine> lines);

    Dialogs& dialogs_;
    std::function<std::string(const std::string&)> refusal_;
    ComparedCell cell_;
    std::unique_ptr<SeriesPlot> histories_, profiles_;
    bool reading_ = false;
    unsigned generation_ = 0;
    JobRunner jobs_; ///< last: the first to go, its job stopped and waited for
};
