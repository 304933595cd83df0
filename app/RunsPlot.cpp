/*
 * Draws one line per run for a chosen cell, histories in one plot and profiles in the other, and
 * saves either plot. showCells and addYear copy the cell, read it in a job on jobs_ and post the
 * finished lines back to the window's thread, where widgets and members are changed. Both raise
 * generation_ when they start, and a result carrying an older number is dropped. addYear works on
 * the cell_ that showCells stored, so showCells has to come first. Saving takes the lines the
 * plots hold and does not read the runs again.
 */
#include "app/RunsPlot.h"

#include "core/AppError.h"
#include "core/NumberText.h"
#include "data/Paths.h"
#include "data/RunSeries.h"
#include "data/Session.h"
#include "data/WholeFile.h"
#include "ui/Dialogs.h"
#include "ui/SeriesPlot.h"

#include <qcustomplot.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString qText(const std::string& s)
{
    return QString::fromStdString(s);
}

bool endsInCsv(const std::string& path)
{
    // The size test keeps substr in range and means a bare ".csv" does not count; "a.CSV" does,
    // since case is ignored.
    return path.size() > 4 && QString::fromStdString(path.substr(path.size() - 4))
                                      .compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0;
}

} // namespace

RunsPlotWindow::RunsPlotWindow(Dialogs& dialogs,
                               std::function<std::string(const std::string&)> refusal,
                               QWidget* parent)
    : QWidget(parent, Qt::Window)
    , dialogs_(dialogs)
    , refusal_(std::move(refusal))
{
    setWindowTitle(QStringLiteral("Runs: histories and profiles"));
    resize(1100, 520);
    status = new QLabel(this);
    // Messages can carry file names, so characters such as "<" must show as typed and not as
    // markup.
    status->setTextFormat(Qt::PlainText);
    // With its width hint ignored, a long message cannot force the window wider.
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    historyPlot = new QCustomPlot(this);
    profilePlot = new QCustomPlot(this);
    for (QCustomPlot* plot : {historyPlot, profilePlot})
        plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    histories_ = std::make_unique<SeriesPlot>(historyPlot, SeriesLine::Kind::History);
    profiles_ = std::make_unique<SeriesPlot>(profilePlot, SeriesLine::Kind::Profile);
    bttnAddYear = new QPushButton(QStringLiteral("Add year..."), this);
    bttnAddYear->setToolTip(QStringLiteral("The profiles at another year too"));
    bttnReset = new QPushButton(QStringLiteral("Reset view"), this);
    bttnSaveHistories = new QPushButton(QStringLiteral("Save histories..."), this);
    bttnSaveProfiles = new QPushButton(QStringLiteral("Save profiles..."), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bttnAddYear);
    buttons->addWidget(bttnReset);
    buttons->addStretch();
    buttons->addWidget(bttnSaveHistories);
    buttons->addWidget(bttnSaveProfiles);
    auto* plots = new QHBoxLayout;
    // Stretch 3 to 2: of 1000 px to share, the histories get about 600 and the profiles 400.
    plots->addWidget(historyPlot, 3);
    plots->addWidget(profilePlot, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status);
    layout->addLayout(plots, 1);
    layout->addLayout(buttons);
    connect(bttnAddYear, &QPushButton::clicked, this, [this] { addYearAsked(); });
    connect(bttnReset, &QPushButton::clicked, this, [this] {
        histories_->resetView();
        profiles_->resetView();
    });
    connect(bttnSaveHistories, &QPushButton::clicked, this,
            [this] { saveAsked(SeriesLine::Kind::History); });
    connect(bttnSaveProfiles, &QPushButton::clicked, this,
            [this] { saveAsked(SeriesLine::Kind::Profile); });
}

// Defined here because the header only forward-declares SeriesPlot, and unique_ptr needs the
// complete type to delete it.
RunsPlotWindow::~RunsPlotWindow() = default;

void RunsPlotWindow::closeEvent(QCloseEvent* event)
{
    // generation_ stays as it is, so a showCells read cut short here still delivers its result:
    // that clears reading_ and emits readEnded but leaves the plots alone.
    jobs_.cancelRunning();
    QWidget::closeEvent(event);
}

void RunsPlotWindow::showCells(const ComparedCell& cell)
{
    cell_ = cell;
    const unsigned generation = ++generation_;
    reading_ = true;
    status->setText(QStringLiteral("Reading the histories of %1 runs...").arg(cell.cells.size()));
    show();
    raise();
    // The job gets its own copy of the cell, as a later click may replace cell_ while the worker
    // is still reading.
    jobs_.submit([this, cell, generation](const std::atomic<bool>& cancel) {
        std::vector<SeriesLine> histories, profiles;
        std::string message;
        for (std::size_t k = 0; k < cell.cells.size() && !cancel; ++k) {
            const PlotCell& c = cell.cells[k];
            const CellSeries read = ReadCell(c, cancel, {});
            if (read.cancelled)
                break;
            // Only the first message is kept; the runs after it are still read and drawn.
            if (!read.message.empty() && message.empty())
                message = read.message;
            if (read.history.empty() && read.profile.empty())
                continue; // changed or gone: said, no line
            auto [history, profile] =
                LinesOfCell(read, cell.names[k], c.request.column, c.request.row, c.totalRows);
            // Both lines of a run carry its place from the cell, not its position in the vectors,
            // so a skipped run does not shift the ones after it: with the second of three skipped,
            // the third still gets places[2].
            history.runIndex = profile.runIndex = cell.places[k];
            histories.push_back(std::move(history));
            // A run without the year clicked (it ends before it) has no profile there.
            if (c.request.row <= read.rows && !profile.values.empty())
                profiles.push_back(std::move(profile));
        }
        // Taken as a value on the worker, so the posted call needs no reference to the job's flag.
        const bool cancelled = cancel.load();
        // Queued to the window's thread, since widgets may not be touched from the worker. With
        // the window as context, Qt discards the call if the window is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, histories = std::move(histories), profiles = std::move(profiles), message,
             cancelled, generation]() mutable {
                // A newer read has started; reading_ and readEnded now belong to that one.
                if (generation != generation_)
                    return;
                reading_ = false;
                if (!cancelled) {
                    histories_->show(histories,
                                     "History at " + GeneralText(cell_.depthMm, 10) + " mm");
                    showProfiles(std::move(profiles));
                    status->setText(message.empty()
                                        ? QStringLiteral("%1 runs").arg(histories.size())
                                        : qText(message));
                }
                emit readEnded();
            },
            Qt::QueuedConnection);
    });
}

void RunsPlotWindow::showProfiles(std::vector<SeriesLine> lines)
{
    // The title names a year only if every line shares the first line's: profiles all at 1000 are
    // titled with it, while 1000 and 2000 together give plain "Profiles". An empty list never
    // reaches front().
    bool oneYear = true;
    for (const SeriesLine& line : lines)
        oneYear = oneYear && line.yearOf(line.row) == lines.front().yearOf(lines.front().row);
    const std::string title =
        lines.empty() ? "Profiles"
        : oneYear     ? "Profiles at " + YearText(lines.front().yearOf(lines.front().row)) + " BP"
                      : "Profiles";
    profiles_->show(lines, title);
}

void RunsPlotWindow::addYear(long long year)
{
    // Without a cell no read starts, so readEnded is not emitted either.
    if (cell_.cells.empty())
        return;
    const unsigned generation = ++generation_;
    reading_ = true;
    const ComparedCell cell = cell_;
    jobs_.submit([this, cell, year, generation](const std::atomic<bool>& cancel) {
        std::vector<SeriesLine> added;
        std::string message;
        for (std::size_t k = 0; k < cell.cells.size() && !cancel; ++k) {
            PlotCell at = cell.cells[k];
            CellRequest& req = at.request;
            // Without a run object, rows count down in years from the last one: with 5000 rows,
            // year 1000 is row 4001 and year 5000 is row 1. Year 5001 would be row 0, which the
            // check below skips.
            req.row = at.run ? RowAtYear(*at.run, static_cast<double>(year), at.totalRows)
                             : at.totalRows + 1 - year;
            if (req.row < 1)
                continue;
            const CellSeries read = ReadCellProfile(at, cancel);
            if (read.cancelled)
                break;
            if (!read.message.empty() && message.empty())
                message = read.message;
            if (read.profile.empty() || req.row > read.rows)
                continue; // the run ends before that year
            auto lines =
                LinesOfCell(read, cell.names[k], req.column, req.row, cell.cells[k].totalRows);
            lines.second.runIndex = cell.places[k];
            added.push_back(std::move(lines.second));
        }
        QMetaObject::invokeMethod(
            this,
            [this, added = std::move(added), message, generation, year]() mutable {
                if (generation != generation_)
                    return;
                reading_ = false;
                // The lines already shown are fetched when the result arrives, and the new ones go
                // behind them, because show is given the whole set.
                std::vector<SeriesLine> lines = profiles_->lines();
                for (SeriesLine& line : added)
                    lines.push_back(std::move(line));
                // Moving the lines out leaves their emptied elements in added, so this still tells
                // whether any run had a profile.
                if (added.empty())
                    status->setText(QStringLiteral("No run holds the year %1 BP").arg(year));
                else if (!message.empty())
                    status->setText(qText(message));
                showProfiles(std::move(lines));
                emit readEnded();
            },
            Qt::QueuedConnection);
    });
}

void RunsPlotWindow::addYearAsked()
{
    const auto typed = dialogs_.text(this, QStringLiteral("Add year"),
                                     QStringLiteral("Profiles at the year (BP)"), QString());
    if (!typed)
        return;
    // Blanks around the number are accepted, but the error below quotes the text as it was typed.
    const std::optional<std::int64_t> year = TypedInteger(typed->trimmed().toStdString());
    if (!year || *year < 0) {
        status->setText(QStringLiteral("The year: ") + qText(NotANumberText(typed->toStdString())) +
                        QStringLiteral("; a whole year BP, 0 or more"));
        return;
    }
    addYear(*year);
}

std::string RunsPlotWindow::saveTo(SeriesLine::Kind kind, const std::string& path, int width,
                                   int height, int dpi)
{
    const bool history = kind == SeriesLine::Kind::History;
    const SeriesPlot& plot = history ? *histories_ : *profiles_;
    const bool csv = endsInCsv(path);
    std::vector<std::string> read;
    for (const PlotCell& c : cell_.cells)
        read.push_back(c.request.path);
    // Both refusals come before anything is opened for writing, so a refused path is left
    // untouched. The files behind every run of the cell count as inputs, even those that gave no
    // line.
    if (std::string why = WhyNotWriteOverInput(path, FilesRead(read, true), "this window",
                                               csv ? "the table is" : "the figure is");
        !why.empty())
        return why;
    // Calling an empty std::function would throw, so a window made without a refusal skips this
    // check.
    if (refusal_)
        if (std::string why = refusal_(path); !why.empty())
            return why;
    try {
        if (csv) {
            // An AppError from write skips commit and leaves through the catch below as the
            // returned text.
            WholeFile target(path);
            target.write(SeriesTable(plot.lines(), TableStyle::Csv));
            target.commit();
        } else {
            FigureOptions format;
            format.setFormatOf(path);
            plot.write(path, format.format, width, height, dpi);
        }
    } catch (const AppError& e) {
        return e.what();
    }
    status->setText(QStringLiteral("Saved ") + qText(VisibleText(path)));
    return {};
}

void RunsPlotWindow::saveAsked(SeriesLine::Kind kind)
{
    const bool history = kind == SeriesLine::Kind::History;
    const auto path = dialogs_.saveFile(
        this, history ? QStringLiteral("Save histories") : QStringLiteral("Save profiles"),
        QStringLiteral("PNG image (*.png);;PDF document (*.pdf);;SVG image (*.svg);;CSV table "
                       "(*.csv)"),
        QString(), QStringLiteral("png"));
    if (!path)
        return;
    QCustomPlot* plot = history ? historyPlot : profilePlot;
    int dpi = 300;
    // Scales the plot's screen size from 96 px per inch to 300: 660 px become 2062. Multiplying
    // first matters, as 300 / 96 in integers is 3 and would give 1980.
    int width = plot->width() * dpi / 96, height = plot->height() * dpi / 96;
    // A table has no picture size, so CSV skips the question and saveTo leaves the three numbers
    // unused.
    if (!endsInCsv(*path) && !dialogs_.figureSize(this, width, height, dpi))
        return;
    if (const std::string error = saveTo(kind, *path, width, height, dpi); !error.empty())
        dialogs_.message(this, qText(error));
}
