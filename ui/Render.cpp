#include "ui/Render.h"

#include "animation/Pump.h"
#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/NumberText.h"
#include "core/Threads.h"
#include "data/BatchFile.h"
#include "data/DataFiles.h"
#include "data/OpenFile.h"
#include "data/Paths.h"
#include "data/WholeFile.h"
#include "explore/Compare.h"
#include "explore/ExploreView.h"
#include "export/NetcdfExport.h"
#include "ui/CompareFigure.h"
#include "ui/ExploreFigure.h"
#include "ui/FrameSink.h"
#include "ui/PictureFile.h"
#include "ui/SeriesPlot.h"
#include "ui/SignalCatcher.h"
#include "ui/Workspace.h"

#include <qcustomplot.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <numeric>
#include <optional>
#include <QApplication>
#include <QScopeGuard>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

/// The files written, in order, for the report on standard output.
std::vector<std::string> written;

/// The workspace of the run, once made: no file it reads is written over.
const Workspace* runWorkspace = nullptr;

void stopIfInterrupted()
{
    if (SignalCatcher::caughtSignal() != 0)
        throw Interrupted{};
}

void writePng(const QImage& image, const std::string& path);

/// Writes `image` as a PNG file at `path` and notes it as written.
void savePng(const QImage& image, const std::string& path)
{
    writePng(image, path);
    written.push_back(path);
}
void writePng(const std::pair<QImage, std::string>& file)
{
    writePng(file.first, file.second);
}

/// Writes `image` as a PNG file at `path`, taken byte for byte (a folder name need not be
/// UTF-8), whole or not at all; may run on any thread.
void writePng(const QImage& image, const std::string& path)
{
    stopIfInterrupted();
    // Never over a file the run reads (a data file named drawing.png in the output folder),
    // however it is named.
    if (runWorkspace)
        if (const std::string why = runWorkspace->whyNotWrite(path); !why.empty())
            throw AppError(why);
    // Quality 80 asks for fast compression: the images are written in about half the time (the
    // files come out about as large, up to a quarter larger for small animation panels), which
    // matters when batch folders are rendered by the hundred.
    WritePng(image, path, 80);
}

std::string fileIn(const std::string& folder, const QString& name)
{
    return folder + "/" + name.toStdString();
}

} // namespace

void ReportWritten(bool everyFrame)
{
    // Frame files (name_00001.png) come panel after panel at each frame: count them per panel.
    const auto isFrame = [everyFrame](const std::string& path) {
        const auto underscore = path.rfind('_');
        return everyFrame && underscore != std::string::npos && path.size() == underscore + 10 &&
               path.compare(path.size() - 4, 4, ".png") == 0;
    };
    std::vector<std::pair<std::string, int>> panels;
    for (const std::string& path : written) {
        if (!isFrame(path))
            continue;
        const std::string panel = path.substr(0, path.rfind('_'));
        auto it = std::find_if(panels.begin(), panels.end(),
                               [&](const auto& p) { return p.first == panel; });
        if (it == panels.end())
            panels.emplace_back(panel, 1);
        else
            ++it->second;
    }
    for (const auto& [panel, count] : panels)
        std::printf("%s_00001.png ... %s_%05d.png: %d frames\n", panel.c_str(), panel.c_str(),
                    count, count);
    for (const std::string& path : written)
        if (!isFrame(path))
            std::printf("%s\n", path.c_str());
}

namespace {

/// At every shown frame of the animation: the panels in use saved, unless only the last frame
/// is wanted; a progress line on a terminal. No waiting: the pace does not matter here.
class RenderPump final : public Pump {
public:
    RenderPump(Workspace& workspace, std::string output, bool lastOnly)
        : workspace_(workspace)
        , output_(std::move(output))
        , lastOnly_(lastOnly)
        , terminal_(::isatty(::fileno(stderr)) != 0)
    {
    }
    void processMessages() override
    {
        stopIfInterrupted();
        ++frame;
        if (!lastOnly_)
            for (Picture* panel : panels())
                savePng(panel->image(), fileIn(output_, QStringLiteral("%1_%2.png")
                                                            .arg(panel->name())
                                                            .arg(frame, 5, 10, QLatin1Char('0'))));
        if (terminal_)
            std::fprintf(stderr, "\rframe %d", frame);
    }
    void wait(int) override {}

    /// The animation panels in use.
    std::vector<Picture*> panels() const
    {
        std::vector<Picture*> shown;
        for (Picture& p : workspace_.panels)
            if (p.shown)
                shown.push_back(&p);
        return shown;
    }
    void endProgressLine() const
    {
        if (terminal_ && frame > 0)
            std::fprintf(stderr, "\n");
    }

    int frame = 0;

private:
    Workspace& workspace_;
    std::string output_;
    bool lastOnly_;
    bool terminal_;
};

} // namespace

void RenderFigure(const std::string& out, const std::vector<std::string>& files,
                  const FigureOptions& o)
{
    written.clear();
    // Never over a file the run reads: the data files and the legend beside them.
    if (const std::string why =
            WhyNotWriteOverInput(out, FilesRead(files, true), "this run", "the figure is");
        !why.empty())
        throw AppError(why);
    const ScannedRun run = ScanRun(files[0], o.choice);
    std::optional<ScannedRun> other;
    if (files.size() == 2)
        other = ScanRun(files[1], o.choice);
    stopIfInterrupted();
    // A figure of nothing is an error, not an empty picture; rows that end early are said.
    for (const ScannedRun* r : {&run, other ? &*other : static_cast<const ScannedRun*>(nullptr)}) {
        if (!r)
            continue;
        // Where its rows end early is said first: it may be why nothing is left to draw (a
        // decimal comma in the first row).
        const std::string notice = RowsEndedNotice(r->path, r->scanned);
        if (const std::string why = WhyNoFigure(*r); !why.empty())
            throw AppError(notice.empty() ? why : why + " (" + notice + ")");
        if (!notice.empty())
            std::fprintf(stderr, "vosterim-render: %s; later years are missing\n", notice.c_str());
    }
    if (other)
        if (const std::string notice = UnitsDifferNotice(run, &*other); !notice.empty())
            std::fprintf(stderr, "vosterim-render: %s\n", notice.c_str());
    if (other && o.map == ColourMap::Legend)
        throw AppError("--cmap: legend classes are of values, not of the difference of two files");

    QCustomPlot plot;
    ExploreFigure figure(&plot);
    FigureContent content;
    const std::int64_t total = std::max(run.scanned.rows, other ? other->scanned.rows : 0);
    const ViewWindow whole = WholeRunWindow(run, total);
    content.window.oldYear = o.years ? static_cast<double>(o.years->first) : whole.oldYear;
    content.window.youngYear = o.years ? static_cast<double>(o.years->second) : whole.youngYear;
    content.window.topMm = o.depth ? o.depth->first : whole.topMm;
    content.window.bottomMm = o.depth ? o.depth->second : whole.bottomMm;
    content.title = o.title ? VisibleText(*o.title) : ViewTitle(run, other ? &*other : nullptr);
    content.barLabel = BarLabel(run, other ? &*other : nullptr);
    content.difference = other.has_value();
    content.calendarYears =
        o.calendarYears.value_or(run.datedYears && (!other || other->datedYears));
    figure.show(content);
    // Laid out at the size it is written at (texts as on a screen of 96 dpi, printed at the
    // resolution asked for), so that the cells are read for as many pixels as they fill.
    const QSize area = figure.cellsAreaAt(o.width, o.height, o.dpi);
    content.window.width = area.width();
    content.window.height = area.height();
    content.plan = PlanRunView(run, total, content.window);
    if (content.plan.empty())
        throw AppError("--years and --depth: no year or layer of \"" + run.path +
                       "\" lies in the window asked for");
    // A signal stops the reading at its next look at the progress.
    std::atomic<bool> stop{false};
    content.values = ReadView(content.plan, run, other ? &*other : nullptr, o.mean, stop,
                              [&](double) { stop = SignalCatcher::caughtSignal() != 0; });
    if (!content.values.message.empty())
        throw AppError(content.values.message);
    stopIfInterrupted();

    // The scale: the file's range (a difference: the view's, centred on 0), or the one given.
    std::vector<double> shown;
    for (int y = 0; y < content.values.height; ++y)
        for (int x = 0; x < content.values.width; ++x)
            shown.push_back(content.shown(x, y));
    double fileLow = run.low, fileHigh = run.high;
    RangeFrom from = o.range ? RangeFrom::Typed : other ? RangeFrom::View : RangeFrom::File;
    content.scale.map = o.map;
    content.scale.reversed = o.reversed;
    content.scale.logarithmic = o.logarithmic;
    std::tie(content.scale.low, content.scale.high) =
        ScaleEnds(from, shown, fileLow, fileHigh, o.range, content.difference, o.logarithmic);
    if (o.map == ColourMap::Legend) {
        // The class legend beside the file.
        ReadLegendFileAt(content.legend, LegendFileName(run.path));
    }
    figure.show(content);
    if (!figure.write(out, o.format, o.width, o.height, o.dpi,
                      [] { return SignalCatcher::caughtSignal() != 0; }))
        throw Interrupted{};
    written.push_back(out);
}

namespace {

/// Scans `path` for a figure: where its rows end early is said; a run with nothing to draw is
/// an error.
ScannedRun scanForFigure(const std::string& path, const RunChoice& choice)
{
    ScannedRun run = ScanRun(path, choice);
    // Where its rows end early is said first: it may be why nothing is left to draw (a
    // decimal comma in the first row).
    const std::string notice = RowsEndedNotice(run.path, run.scanned);
    if (const std::string why = WhyNoFigure(run); !why.empty())
        throw AppError(notice.empty() ? why : why + " (" + notice + ")");
    if (!notice.empty())
        std::fprintf(stderr, "vosterim-render: %s; later years are missing\n", notice.c_str());
    return run;
}

/// Runs scanned for a figure or a table, and pointers to them in order.
struct ScannedRuns {
    std::deque<ScannedRun> scanned;
    std::vector<const ScannedRun*> runs;
};

/// Scans `paths` for `out` (`what` is written there: "the figure is"), which must not be a file
/// the run reads (the data files and the legends beside them).
ScannedRuns scanRunsFor(const std::string& out, const std::vector<std::string>& paths,
                        const char* what, const RunChoice& choice)
{
    if (const std::string why = WhyNotWriteOverInput(out, FilesRead(paths, true), "this run", what);
        !why.empty())
        throw AppError(why);
    ScannedRuns made;
    for (const std::string& path : paths) {
        made.scanned.push_back(scanForFigure(path, choice));
        made.runs.push_back(&made.scanned.back());
        stopIfInterrupted();
    }
    return made;
}

/// Whether two names name one file.
bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

} // namespace

void RenderPanels(const std::string& out, const std::vector<std::string>& files,
                  const PanelsRender& options)
{
    written.clear();
    const FigureOptions& o = options.figure;
    // The reference among the runs, or shown first.
    std::vector<std::string> paths = files;
    int reference = -1;
    if (!options.reference.empty()) {
        const auto at = std::find_if(paths.begin(), paths.end(), [&](const std::string& p) {
            return sameFile(p, options.reference);
        });
        reference = at == paths.end() ? 0 : static_cast<int>(at - paths.begin());
        if (at == paths.end())
            paths.insert(paths.begin(), options.reference);
    }
    const ScannedRuns scanned = scanRunsFor(out, paths, "the figure is", o.choice);
    const std::vector<const ScannedRun*>& runs = scanned.runs;
    ViewWindow window = WholeCompareWindow(runs);
    if (o.years) {
        window.oldYear = static_cast<double>(o.years->first);
        window.youngYear = static_cast<double>(o.years->second);
    }
    if (o.depth) {
        window.topMm = o.depth->first;
        window.bottomMm = o.depth->second;
    }
    Comparison comparison;
    comparison.runs = runs;
    comparison.reference = reference;
    comparison.colours.map = o.map;
    comparison.colours.reversed = o.reversed;
    comparison.colours.logarithmic = o.logarithmic;
    comparison.colours.range = o.range;
    comparison.colours.eachScale = options.eachScale;
    comparison.mean = o.mean;
    comparison.label = options.label;
    comparison.calendarYears = o.calendarYears.value_or(AllDated(runs));

    QCustomPlot plot;
    CompareFigure figure(&plot);
    CompareContent content = LayoutOfComparison(comparison, window);
    content.letters = options.letters;
    content.columns =
        GridOfPanels(static_cast<int>(runs.size()), options.columns, o.width, o.height).columns;
    const ScannedRun* ref = comparison.referenceRun();
    content.title = o.title ? VisibleText(*o.title)
                    : ref   ? VisibleText("Differences from " + PanelName(*ref))
                            : std::string();
    figure.show(content);
    // Each panel's cells, read for as many pixels as they fill.
    const std::vector<QSize> areas = figure.cellsAreasAt(o.width, o.height, o.dpi);
    // Panels too small for their texts are drawn all the same, and said.
    const QSize smallest =
        std::accumulate(areas.begin(), areas.end(), areas.front(), [](QSize a, QSize b) {
            return QSize(std::min(a.width(), b.width()), std::min(a.height(), b.height()));
        });
    if (smallest.width() * 96 < 90 * o.dpi || smallest.height() * 96 < 45 * o.dpi)
        std::fprintf(stderr,
                     "vosterim-render: the panels' cells are %dx%d pixels at %d dpi, too small "
                     "for their ticks and names to read well; a larger --size, or other "
                     "--columns, reads better\n",
                     smallest.width(), smallest.height(), o.dpi);
    std::atomic<bool> stop{false};
    const std::string failed = ReadComparison(comparison, content, areas, stop, [&](double) {
        stop = SignalCatcher::caughtSignal() != 0;
    });
    stopIfInterrupted();
    if (!failed.empty())
        throw AppError(failed);
    if (std::all_of(content.panels.begin(), content.panels.end(),
                    [](const FigureContent& panel) { return panel.plan.empty(); }))
        throw AppError("--years and --depth: no year or layer of any run lies in the window "
                       "asked for");
    if (!comparison.notice.empty())
        std::fprintf(stderr, "vosterim-render: %s\n", comparison.notice.c_str());
    figure.show(content);
    if (!figure.write(out, o.format, o.width, o.height, o.dpi,
                      [] { return SignalCatcher::caughtSignal() != 0; }))
        throw Interrupted{};
    written.push_back(out);
}

void RenderSeries(const std::string& out, const std::vector<std::string>& files,
                  SeriesLine::Kind kind, double at, const FigureOptions& o, bool csv)
{
    written.clear();
    const bool history = kind == SeriesLine::Kind::History;
    const ScannedRuns scanned =
        scanRunsFor(out, files, csv ? "the table is" : "the figure is", o.choice);
    const std::vector<const ScannedRun*>& runs = scanned.runs;
    const std::vector<std::string> names = PanelNames(runs);
    const long long totalRows = CompareRows(runs);
    std::atomic<bool> stop{false};
    const std::vector<SeriesLine> lines =
        history ? ReadHistories(runs, names, at, totalRows, stop,
                                [&](double) { stop = SignalCatcher::caughtSignal() != 0; })
                : ReadProfiles(runs, names, at, totalRows, stop);
    stopIfInterrupted();
    // A run without a line is said: not that deep, or without that year.
    for (std::size_t k = 0; k < names.size(); ++k)
        if (std::none_of(
                lines.begin(), lines.end(),
                [&](const SeriesLine& line) { return line.runIndex == static_cast<int>(k); }) &&
            !lines.empty())
            std::fprintf(stderr, "vosterim-render: %s %s; it has no line\n", names[k].c_str(),
                         history
                             ? ("does not reach " + GeneralText(at, 10) + " mm deep").c_str()
                             : ("does not hold the year " + GeneralText(at, 10) + " BP").c_str());
    if (lines.empty()) {
        // The oldest and the youngest year a row of the runs stands for.
        double oldest = 0, youngest = 0;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const ScannedRun& run = *runs[k];
            if (run.scanned.rows <= 0)
                continue;
            const double first = run.yearOfRow(1, totalRows);
            const double last = run.yearOfRow(run.scanned.rows, totalRows);
            oldest = k == 0 ? first : std::max(oldest, first);
            youngest = k == 0 ? last : std::min(youngest, last);
        }
        throw AppError(history ? "--depth: no run reaches " + GeneralText(at, 10) + " mm deep"
                               : "--year: no run holds the year " + GeneralText(at, 10) +
                                     " BP (the years run from " + YearText(oldest) + " to " +
                                     YearText(youngest) + " BP)");
    }
    if (csv) {
        WholeFile target(out);
        target.write(SeriesTable(lines, TableStyle::Csv));
        stopIfInterrupted();
        target.commit();
        written.push_back(out);
        return;
    }
    QCustomPlot plot;
    SeriesPlot figure(&plot, kind);
    const std::string title = o.title   ? *o.title
                              : history ? "History at " + GeneralText(at, 10) + " mm"
                                        : "Profiles at " + GeneralText(at, 10) + " BP";
    figure.show(lines, title);
    if (!figure.write(out, o.format, o.width, o.height, o.dpi,
                      [] { return SignalCatcher::caughtSignal() != 0; }))
        throw Interrupted{};
    written.push_back(out);
}

BatchRenderResult RenderBatch(const BatchRender& options)
{
    namespace fs = std::filesystem;
    BatchRenderResult result;
    written.clear();
    if (!options.mp4File.empty())
        RequireFfmpeg(options.mp4File); // before the run, not after it
    // The batch file must be a file: a folder, a device or a pipe is said so.
    const std::string batchFile = options.batchFolder + "/" + kBatchFileName;
    const OpenedFile opened = OpenRegularFile(batchFile);
    if (opened.fd < 0)
        throw AppError(fileMessage(opened.fault == OpenFault::NotFound ? "File not found"
                                                                       : "File access denied",
                                   batchFile) +
                       (opened.reason.empty() ? "" : ": " + opened.reason));
    ::close(opened.fd);
    std::error_code ec;
    fs::create_directories(options.output, ec);
    if (!fs::is_directory(options.output))
        throw AppError(fileMessage("Unable to create file", options.output) +
                       (ec ? ": " + ec.message() : std::string()));
    // The batch file's names are read relative to its folder, as the window would.
    fs::current_path(options.batchFolder);
    // An output the batch cannot give is refused before anything is drawn or written (and
    // after the run, should the batch file have been changed meanwhile).
    const auto refuseWhatItCannotGive = [&](bool animation) {
        if (animation && (options.pdf || options.svg))
            throw AppError("--pdf and --svg write the static graphs, but the batch file of \"" +
                           options.batchFolder + "\" plays the animation");
        if (!animation && (!options.gifFile.empty() || !options.mp4File.empty()))
            throw AppError("--gif and --mp4 write the animation, but the batch file of \"" +
                           options.batchFolder + "\" draws the static graphs");
    };
    WatchedFiles unwatched;
    refuseWhatItCannotGive(ReadBatchRun(WorkingFolder(), unwatched).animation);
    PrefetchBatchFiles();

    // No window and no dialog: a batch run asks nothing, it does what its file says, and
    // its errors end it with their message on standard error. One pixel per logical pixel,
    // whatever the scale of a screen.
    Workspace workspace(1);
    RenderPump renderPump(workspace, options.output, options.last);
    UnattendedBatchView batchView(workspace, renderPump);
    runWorkspace = &workspace;
    const auto forget = qScopeGuard([] { runWorkspace = nullptr; });
    workspace.noteCells = false; // nothing reads a value out here
    workspace.runBatch(batchView);
    result.played = batchView.played;
    renderPump.endProgressLine();
    refuseWhatItCannotGive(result.played);

    if (result.played) {
        if (options.last)
            for (Picture* panel : renderPump.panels())
                savePng(panel->image(),
                        fileIn(options.output, panel->name() + QStringLiteral(".png")));
        // The animation again, off the screen, into a video file; the percentage done on
        // a terminal.
        for (const auto& [file, asMp4] :
             {std::pair{options.gifFile, false}, std::pair{options.mp4File, true}}) {
            if (file.empty())
                continue;
            const bool terminal = isatty(STDERR_FILENO) != 0;
            // The option decides the format, whatever the name ends in.
            const bool done = workspace.exportAnimation(
                file,
                [&, name = file](int percent) {
                    if (terminal)
                        std::fprintf(stderr, "\rWriting %s: %3d%%", name.c_str(), percent);
                    return SignalCatcher::caughtSignal() == 0;
                },
                asMp4);
            if (!done) {
                std::fprintf(stderr, "%svosterim-render: interrupted; \"%s\" is not written\n",
                             terminal ? "\n" : "", file.c_str());
                result.interrupted = true;
                return result;
            }
            if (terminal)
                std::fprintf(stderr, "\n");
            written.push_back(file);
        }
    } else {
        std::vector<std::pair<QImage, std::string>> images;
        for (Picture* picture :
             {&workspace.bigGraph, &workspace.graph1, &workspace.graph2, &workspace.climateStrip})
            if (picture->shown)
                images.emplace_back(
                    picture->image(),
                    fileIn(options.output, picture->name() + QStringLiteral(".png")));
        // The drawing area as the window shows it, pictures over one another as placed,
        // from the colour key down: the key and the pictures only, none of the buttons.
        const QRect area = Workspace::drawingArea();
        PictureParts drawn;
        for (Picture* picture : {&workspace.key, &workspace.bigGraph, &workspace.graph1,
                                 &workspace.graph2, &workspace.climateStrip})
            if (picture->shown)
                drawn.emplace_back(picture, picture->place().topLeft());
        images.emplace_back(workspace.composeImage(drawn, area), options.output + "/drawing.png");
        // None is written when one of them would be over a file the run reads.
        std::vector<std::string> planned;
        for (const auto& [image, path] : images)
            planned.push_back(path);
        for (const auto& [wanted, name] :
             {std::pair{options.pdf, "/drawing.pdf"}, std::pair{options.svg, "/drawing.svg"},
              std::pair{true, "/key.png"}})
            if (wanted)
                planned.push_back(options.output + name);
        for (const std::string& path : planned)
            if (const std::string why = workspace.whyNotWrite(path); !why.empty())
                throw AppError(why);
        // The files are written side by side, the largest on a thread of its own, and
        // listed in this order, also when one fails or the run is interrupted.
        std::vector<char> done(images.size(), 0);
        std::exception_ptr failed, firstFailed;
        SecondCore first([&] {
            try {
                writePng(images.front());
                done.front() = 1;
            } catch (...) {
                firstFailed = std::current_exception();
            }
        });
        for (std::size_t i = 1; i < images.size(); ++i) {
            try {
                writePng(images[i]);
                done[i] = 1;
            } catch (...) {
                failed = failed ? failed : std::current_exception();
            }
        }
        first.join();
        failed = failed ? failed : firstFailed;
        for (std::size_t i = 0; i < images.size(); ++i)
            if (done[i])
                written.push_back(images[i].second);
        if (failed)
            std::rethrow_exception(failed);
        // The same area as vectors: every part where the window shows it.
        for (const auto& [wanted, name] :
             {std::pair{options.pdf, "/drawing.pdf"}, std::pair{options.svg, "/drawing.svg"}})
            if (wanted && !drawn.empty()) {
                workspace.writeVector(options.output + name, drawn, area);
                written.push_back(options.output + name);
            }
    }
    // The colour key alone, as it stands under the readout.
    if (workspace.key.shown)
        savePng(workspace.key.image(), options.output + "/key.png");
    return result;
}

bool RenderNetcdf(const std::string& file, const std::string& out, const std::string& longName)
{
    written.clear();
    // Never over the data file read, or the legend beside it.
    if (const std::string why =
            WhyNotWriteOverInput(out, FilesRead({file}, true), "this run", "the netCDF file is");
        !why.empty())
        throw AppError(why);
    const bool terminal = isatty(STDERR_FILENO) != 0;
    // One scan: rows that end early are said, as for a figure, and the writing
    // takes what the scan found.
    const ScannedRun run = ScanRun(file);
    if (const std::string notice = RowsEndedNotice(run.path, run.scanned); !notice.empty())
        std::fprintf(stderr, "vosterim-render: %s; later years are fill values\n", notice.c_str());
    std::atomic<bool> stop{false};
    const bool done = WriteNetcdf(
        run, out, stop,
        [&](double f) {
            // A signal stops the writing at the next block of rows.
            if (SignalCatcher::caughtSignal() != 0)
                stop = true;
            if (terminal)
                std::fprintf(stderr, "\rWriting %s: %3d%%", out.c_str(), static_cast<int>(f * 100));
        },
        longName);
    if (terminal)
        std::fprintf(stderr, "\n");
    if (!done)
        return false;
    written.push_back(out);
    return true;
}
