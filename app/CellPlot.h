#pragma once

#include "core/Threads.h"
#include "data/CellSeries.h"
#include "data/CellTables.h"
#include "ui/CellPlots.h"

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

/// The history of a clicked cell's depth column (value over the years, oldest left) and the
/// profile of its year (value over depth, depth downwards), read from the data file in the
/// background, with zoom and pan, a reset and "Save image...". One window for the program,
/// reused by later clicks: a later click cancels a read still running.
class CellPlotWindow : public QWidget {
    Q_OBJECT
public:
    /// `refusal` tells why a path must not be written (a file the run reads), or nothing.
    CellPlotWindow(Dialogs& dialogs, std::function<std::string(const std::string&)> refusal,
                   QWidget* parent = nullptr);
    ~CellPlotWindow() override;

    /// Reads and shows the history and profile of `cell`.
    void showCell(const PlotCell& cell);
    /// The animation now shows data row `row` (0: none) of graph `graph`: the year mark and
    /// the profile follow, when the plots are of that graph.
    void showRow(int graph, long long row);
    /// A read is running.
    bool reading() const { return reading_; }
    /// The values shown: the history of the last cell read, the profile of the year marked.
    const CellSeries& series() const { return series_; }
    const PlotCell& cell() const { return cell_; }
    /// Asks for a file and writes both plots to it: PNG, or PDF for a name ending in ".pdf".
    void saveImage();
    /// Writes both plots to `path` (PDF when it ends in ".pdf", otherwise PNG); an error text,
    /// or empty when written. Nothing is left at `path` when the writing fails.
    std::string saveTo(const std::string& path);
    /// Asks for a file and writes the history and the profile to it as CSV.
    void saveData();
    /// Writes them to `path` as CSV; an error text, or empty when written (whole or not at all).
    std::string saveDataTo(const std::string& path);
    /// The history and the profile shown, as tables.
    std::string tables(TableStyle style) const;
    /// Both plots back to the whole of their data.
    void resetView();

    QLabel* status;       ///< what is read, or what went wrong
    QLabel* plotNote;     ///< in place of the plots when there is nothing to plot
    QCustomPlot* history; ///< value over the years
    QCustomPlot* profile; ///< value over depth
    QPushButton* bttnReset;
    QPushButton* bttnSave;
    QPushButton* bttnSaveData; ///< "Save data...": CSV
    QPushButton* bttnCopyData; ///< "Copy data": tab-separated, to the clipboard

signals:
    /// A read ended (done, failed or cancelled by a later one).
    void readEnded();

protected:
    /// Closing the window cancels a read under way (a history of a large file takes a while).
    void closeEvent(QCloseEvent* event) override;

private:
    using Work =
        std::function<CellSeries(const std::atomic<bool>&, const std::function<void(double)>&)>;
    /// Runs `work` on a worker thread after cancelling the one running; `whole`: it reads
    /// the history too; `row`: the row whose profile it reads.
    void start(Work work, bool whole, long long row);
    void stopWorker();
    /// A read of the profile of `row` (and of the history, `whole`) ended with `result`.
    void finished(unsigned generation, CellSeries result, bool whole, long long row);
    /// Marks the year and depth of the cell and tells its value.
    void placeMarks();
    std::string valueText(double value) const;
    std::string fileName() const;

    Dialogs& dialogs_;
    std::function<std::string(const std::string&)> refusal_;
    PlotCell cell_;
    CellSeries series_;
    long long profileRow_ = 0;                  ///< the row whose profile series_ holds
    std::shared_ptr<std::atomic<bool>> cancel_; ///< the running read's cancel flag
    unsigned generation_ = 0;
    bool reading_ = false;
    bool readingWhole_ = false; ///< the read running is of the history too
    QWidget* plots_;
    std::unique_ptr<CellPlots> cellPlots_;
    JobRunner jobs_; ///< last: the first to go, its job stopped and waited for
};
