#include "ui/Workspace.h"

#include "animation/Pump.h"
#include "colour/Legend.h"
#include "colour/LegendInstall.h"
#include "core/AppError.h"
#include "data/Paths.h"
#include "data/RowStream.h"
#include "explore/FigureOptions.h"
#include "graphs/ClimateStrip.h"
#include "graphs/Readout.h"
#include "graphs/StaticGraphs.h"
#include "ui/ExportBand.h"
#include "ui/FrameSink.h"
#include "ui/PictureFile.h"
#include "ui/VectorCanvas.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <QCoreApplication>
#include <QPainter>
#include <QScopeGuard>
#include <system_error>

Picture::Picture(const char* name, QRect place, qreal ratio)
    : name_(QLatin1String(name))
    , place_(place)
    , image_(qRound(place.width() * ratio), qRound(place.height() * ratio), QImage::Format_RGB32)
{
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
    canvas_ = std::make_unique<QtCanvas>(image_);
    cells.reset(place.width(), place.height());
}

const QImage& Picture::image()
{
    canvas_->flush();
    return image_;
}

void Picture::clear()
{
    canvas_->setPenColour(kWhite);
    canvas_->setBrushColour(kWhite);
    canvas_->rectangle(0, 0, width(), height());
    cells.clear();
}

Workspace::Workspace(qreal ratio)
    : ratio_(ratio)
{
    for (Picture* picture : {&graph2, &graph1, &climateStrip})
        picture->shown = true;
    for (Picture& p : panels)
        p.shown = true;
    // The working folder stays the same from here on: a batch file there is read, never
    // written.
    session.batchFile = BatchPath(kBatchFileName, WorkingFolder());
    session.yearStep = 10;
    session.frameDelay = 5;
}

Workspace::~Workspace() = default;

std::vector<Picture*> Workspace::drawnPictures()
{
    std::vector<Picture*> pictures{&bigGraph};
    for (Picture& p : panels)
        pictures.push_back(&p);
    for (Picture* p : {&graph1, &graph2, &climateStrip})
        pictures.push_back(p);
    return pictures;
}

int Workspace::panelGraph(const Picture* picture) const
{
    for (int g = 1; g <= kMostGraphs; ++g)
        if (picture == &panels[static_cast<std::size_t>(g - 1)])
            return g;
    return 0;
}

void Workspace::clearPictures()
{
    shownProfile = {};
    staticGraphsShown = false;
    key.shown = false;
    for (Picture* picture : drawnPictures())
        picture->clear();
}

void Workspace::drawStaticGraphs(const std::function<void(Picture&)>& shown)
{
    clearPictures();
    for (Picture* p : {&graph1, &graph2, &bigGraph})
        p->shown = false;
    for (Picture& p : panels)
        p.shown = false;
    // With one graph the big graph reaches down to y 631: the climate strip goes below it
    // instead of over its rows; with two it sits between the two graphs.
    climateStrip.moveTo({32, graphs == 1 ? 640 : 407});
    if (shown)
        shown(climateStrip); // the cleared state shows before the drawing starts
    requireLegendBesideFile1();

    StaticGraphTargets targets;
    targets.big = &bigGraph.canvas();
    targets.small1 = &graph1.canvas();
    targets.small2 = &graph2.canvas();
    if (noteCells) {
        targets.bigCells = &bigGraph.cells;
        targets.small1Cells = &graph1.cells;
        targets.small2Cells = &graph2.cells;
    }
    targets.blockDone = [&](int block) {
        Picture& done = block == 1 ? bigGraph : block == 2 ? graph1 : graph2;
        done.shown = block == 1 ? graphs == 1 : block == 2 ? graphs != 1 : true;
        if (shown)
            shown(done);
    };
    const double pixelsPerYear = DrawStaticGraphs(session, targets);
    DrawClimateStrip(session, climateStrip.canvas(), pixelsPerYear);
    climateStrip.shown = true;
    if (shown)
        shown(climateStrip);
    // Data set 1, and data set 2 when it is drawn too.
    if (graphs > 1 && !session.run(2).path.empty())
        showKey({1, 2});
    else
        showKey({1});
    staticGraphsShown = true;
}

bool Workspace::showKey(const std::vector<int>& keyOf)
{
    const ColourKey wanted = MakeColourKey(session, keyOf);
    if (key.shown && wanted == shownKey_ && keyOf == keyGraphs_)
        return false;
    keyGraphs_ = keyOf;
    shownKey_ = wanted;
    keyAreas_ = DrawColourKey(key.canvas(), wanted);
    key.shown = true;
    return true;
}

void Workspace::chooseGrayscale()
{
    clearPictures();
    session.grayscale = true;
    coloursChosen = true;
}

void Workspace::chooseLegend(const std::string& chosen)
{
    // Read first (an error names the chosen file), then copied safely beside data file 1,
    // never over a data file of the run.
    const std::string legendBeside = LegendFileName(session.run(1).path);
    {
        ClassLegend check;
        ReadLegendFileAt(check, chosen);
    }
    if (legendBeside != chosen)
        InstallLegendFile(chosen, legendBeside, session.filesRead(false));
    session.legendFile = chosen;
    session.grayscale = false;
    coloursChosen = true;
}

void Workspace::requireLegendBesideFile1() const
{
    // With the class legend chosen for other files, a new selection finds none beside its
    // first file: a legend the user never named would be "not found" unexplained.
    const std::string& file1 = session.run(1).path;
    if (session.grayscale || file1.empty())
        return;
    const std::string legend = LegendFileName(file1);
    std::error_code ec;
    if (std::filesystem::exists(legend, ec) || ec)
        return; // whatever else is wrong with it, reading it says
    throw AppError(fileMessage("File not found", legend) + ": no legend lies beside " +
                   fileMessage("the data file", file1) +
                   "; \"Class legend...\" or \"Continuous grayscale\" chooses the colours");
}

bool Workspace::chooseFiles(const std::function<std::optional<std::string>(int k)>& choose)
{
    session.scanLayers = 0;
    session.scanRows = 0;
    for (int k = 1; k <= kMostGraphs; ++k)
        session.run(k).path.clear();
    bool complete = false;
    for (int k = 1; k <= graphs; ++k) {
        const auto chosen = choose(k);
        if (chosen && !chosen->empty()) {
            session.run(k).path = *chosen;
            if (k == 1)
                session.climateFile = ClimateFileOf(session.run(1).path, WorkingFolder());
        }
        // A cancelled dialog does not end the selection: the next file is asked for.
        complete = (k == 1 ? true : complete) && !session.run(k).path.empty();
    }
    return complete;
}

const std::array<ScannedFile, 6>& Workspace::scanFiles(bool guardRows)
{
    lastScan = ScanDataFiles(session, graphs, guardRows);
    return lastScan;
}

bool Workspace::runBatchIfDue(BatchRunView& view)
{
    if (batchRunning)
        return true; // an activation during the batch run's own animation
    // After a run that ended in an error, the error box's closing activates the window again:
    // the same run would fail the same way for ever. It runs again once a file it read changed.
    if (batchFailed_ && batchFiles_.unchanged())
        return false;
    batchFiles_.clear();
    try {
        runBatch(view);
        batchFailed_ = false;
    } catch (...) {
        batchFailed_ = true;
        throw;
    }
    return true;
}

void Workspace::runBatch(BatchRunView& view)
{
    // The animation lets events through, an activation among them: a batch run is never
    // started inside another one.
    if (batchRunning)
        return;
    batchRunning = true;
    const auto done = qScopeGuard([this] { batchRunning = false; });

    const std::string folder = WorkingFolder();
    const BatchRun batch = ReadBatchRun(folder, batchFiles_);
    graphs = batch.graphs;
    view.graphCountSet(batch.graphs);
    session.run(1).path = batch.file1;
    if (batch.graphs > 1)
        session.run(2).path = batch.file2;

    session.scanLayers = 0;
    session.scanRows = 0;
    clearPictures();
    if (graphs >= 1) {
        session.climateFile = ClimateFileOf(session.run(1).path, folder);
        const bool complete =
            !session.run(1).path.empty() && (batch.graphs < 2 || !session.run(2).path.empty());
        // The names as the batch file writes them (a bare name stays bare); a second file
        // from an earlier selection by its full path.
        if (batch.graphs > 1)
            batchLine2_ = {session.run(2).path, batch.file2Line};
        view.filesNamed(batch.file1Line,
                        session.run(2).path == batchLine2_.first ? batchLine2_.second
                                                                 : session.run(2).path,
                        complete);
        if (complete)
            view.scanned(scanFiles(false), graphs);
    }

    if (!batch.legend.empty()) {
        session.legendFile = batch.legend;
        const std::string legendBeside = LegendFileName(session.run(1).path);
        session.grayscale = false;
        coloursChosen = true;
        view.coloursChosen();
        if (legendBeside != session.legendFile) {
            InstallLegendFile(session.legendFile, legendBeside, session.filesRead(false));
            // The run's own copy is no change for the next activation to act on.
            batchFiles_.restampLast();
        }
    } else {
        chooseGrayscale();
        view.coloursChosen();
    }

    if (batch.animation)
        view.showAnimation();
    else
        view.showGraphs();
}

std::string Workspace::whyNotWrite(const std::string& path, const char* what) const
{
    // A name typed with another suffix ("clay30.asg") keeps it: never over a file the run reads,
    // nor over a file an explore window of this session shows, or the legend beside it.
    std::vector<std::string> read = session.filesRead(true);
    if (alsoRead)
        for (const std::string& file : alsoRead())
            read.push_back(file);
    return WhyNotWriteOverInput(path, read, "this run", what);
}

QImage Workspace::composeImage(const PictureParts& parts, QRect page)
{
    if (page.isEmpty())
        for (const auto& [picture, at] : parts)
            page |= QRect(at, picture->size());
    // At the resolution of the pictures (a high-resolution screen's), on white.
    qreal ratio = 1;
    for (const auto& [picture, at] : parts)
        ratio = std::max(ratio, picture->image().devicePixelRatio());
    if (parts.size() == 1 && page == QRect(parts[0].second, parts[0].first->size()))
        return parts[0].first->image(); // one picture whole: as drawn, pixel for pixel
    QImage composed(page.size() * ratio, QImage::Format_RGB32);
    composed.setDevicePixelRatio(ratio);
    composed.fill(Qt::white);
    QPainter painter(&composed);
    for (const auto& [picture, at] : parts)
        painter.drawImage(at - page.topLeft(), picture->image());
    return composed;
}

void Workspace::writeVector(const std::string& path, const PictureParts& parts, QRect page)
{
    if (const std::string why = whyNotWrite(path); !why.empty())
        throw AppError(why);
    if (page.isEmpty())
        for (const auto& [picture, at] : parts)
            page |= QRect(at, picture->size());
    const QString name = QString::fromStdString(path);
    const auto format = name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)
                            ? FigureOptions::Format::Svg
                            : FigureOptions::Format::Pdf;
    // A point of the PDF page, a CSS pixel of the SVG drawing, per pixel of the screen.
    const int resolution = format == FigureOptions::Format::Svg ? 96 : 72;
    WriteVectorPicture(path, format, page.size(), resolution, QStringLiteral("Vosterim"),
                       [&](QPaintDevice& device) { return drawVector(device, parts, page); });
}

bool Workspace::drawVector(QPaintDevice& device, const PictureParts& parts, QRect page)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Every group of an SVG file names the painter's font: the CSS name of the family.
    QFont font = QtCanvas::defaultFont();
    font.setFamily(QStringLiteral("sans-serif"));
    painter.setFont(font);
    painter.fillRect(QRect(QPoint(0, 0), page.size()), Qt::white);

    // Each part drawn again, at its place on the page, on a canvas that keeps lines and texts
    // as vectors; a picture not asked for is drawn on a scratch image.
    std::map<Picture*, std::unique_ptr<Canvas>> canvases;
    std::vector<std::unique_ptr<QImage>> scratch;
    for (const auto& [picture, at] : parts)
        canvases[picture] = std::make_unique<VectorCanvas>(painter, picture->width(),
                                                           picture->height(), at - page.topLeft());
    const auto canvasOf = [&](Picture* picture) -> Canvas* {
        auto& canvas = canvases[picture];
        if (!canvas) {
            scratch.push_back(std::make_unique<QImage>(picture->size(), QImage::Format_RGB32));
            scratch.back()->fill(Qt::white);
            canvas = std::make_unique<QtCanvas>(*scratch.back());
        }
        return canvas.get();
    };
    for (const auto& [picture, at] : parts)
        if (picture == &key)
            DrawColourKey(*canvases[picture], shownKey_);
    const bool drawsGraphs = std::any_of(parts.begin(), parts.end(), [&](const auto& part) {
        return part.first == &bigGraph || part.first == &graph1 || part.first == &graph2 ||
               part.first == &climateStrip;
    });
    if (drawsGraphs) {
        StaticGraphTargets targets;
        targets.big = canvasOf(&bigGraph);
        targets.small1 = canvasOf(&graph1);
        targets.small2 = canvasOf(&graph2);
        const double pixelsPerYear = DrawStaticGraphs(session, targets);
        if (canvases.count(&climateStrip))
            DrawClimateStrip(session, *canvasOf(&climateStrip), pixelsPerYear);
    }
    canvases.clear();
    return painter.end();
}

AnimationSetup Workspace::readyAnimation(AnimationView& view)
{
    const int inUse = std::max(graphs, 1);
    clearPictures();
    for (Picture* p : {&graph1, &graph2, &climateStrip, &bigGraph})
        p->shown = false;
    for (int g = 1; g <= kMostGraphs; ++g)
        panel(g).shown = g <= inUse;
    requireLegendBesideFile1();
    const AnimationSetup setup = PrepareAnimation(session, inUse, view);
    std::vector<int> keyOf;
    for (int g = 1; g <= setup.graphs; ++g)
        keyOf.push_back(g);
    showKey(keyOf);
    return setup;
}

std::string Workspace::fileOfPicture(const Picture* picture) const
{
    if (const int g = panelGraph(picture); g > 0)
        return g <= animationSetup.graphs ? session.run(g).path : std::string();
    if (picture == &bigGraph || picture == &graph1 || picture == &graph2)
        return picture->cells.path;
    return {};
}

std::optional<PlotCell> Workspace::cellAt(const Picture* picture, const QPoint& at) const
{
    PlotCell cell;
    if (!session.grayscale) {
        for (int k = 1; k <= session.legend.count && k <= kMostLegendClasses; ++k)
            for (double bound : {session.legend.at(k).low, session.legend.at(k).high})
                cell.classBounds.push_back(bound);
        std::sort(cell.classBounds.begin(), cell.classBounds.end());
        cell.classBounds.erase(std::unique(cell.classBounds.begin(), cell.classBounds.end()),
                               cell.classBounds.end());
    }
    int dataSet = 0;
    if (const int g = panelGraph(picture); g > 0) {
        const std::optional<std::size_t> i = bandAt(g, at);
        const auto k = static_cast<std::size_t>(g);
        if (!i || shownProfile.bands[*i].col < 1 ||
            shownProfile.bands[*i].col > animationSetup.nc[k])
            return std::nullopt;
        cell.request.path = session.run(g).path;
        cell.request.stamp = animationSetup.stamps[k];
        cell.request.column = shownProfile.bands[*i].col;
        cell.request.row = animationSetup.rowShown(g, shownProfile.row);
        cell.totalRows = session.totalRows;
        cell.graph = g;
        dataSet = g;
    }
    if (dataSet == 0) {
        const CellMap::Cell* c = picture->cells.at(at.x(), at.y());
        if (!c || c->col < 1 || picture->cells.path.empty())
            return std::nullopt;
        cell.request.path = picture->cells.path;
        cell.request.stamp = picture->cells.stamp;
        cell.request.column = c->col;
        cell.request.row = c->row;
        cell.totalRows = picture->cells.totalRows;
        dataSet = picture->cells.dataSet;
    }
    if (dataSet >= 1 && dataSet <= kMostGraphs) {
        cell.request.index = session.run(dataSet).rowStarts;
        // A run of another format is read through the run drawn.
        cell.run = panelGraph(picture) > 0 ? animationSetup.runs[static_cast<std::size_t>(dataSet)]
                                           : picture->cells.run;
    }
    return cell;
}

std::optional<std::size_t> Workspace::bandAt(int graph, const QPoint& at) const
{
    const AnimationView::Profile& p = shownProfile;
    if (p.row == 0 || graph > animationSetup.graphs || at.x() < p.left || at.x() >= p.right)
        return std::nullopt;
    // Where bands meet, the later one was drawn over the earlier.
    const auto k = static_cast<std::size_t>(graph);
    for (std::size_t i = std::min(p.bands.size(), p.values[k].size()); i-- > 0;)
        if (at.y() >= p.bands[i].top && at.y() < p.bands[i].bottom)
            return i;
    return std::nullopt;
}

std::string Workspace::readout(const Picture* picture, const QPoint& at) const
{
    if (const int g = panelGraph(picture); g > 0) {
        const std::optional<std::size_t> i = bandAt(g, at);
        if (!i)
            return {};
        const auto k = static_cast<std::size_t>(g);
        const int row = animationSetup.rowShown(g, shownProfile.row);
        return ReadoutText(session, static_cast<long long>(session.totalRows) + 1 - row,
                           shownProfile.bands[*i].col, animationSetup.thickness[k],
                           shownProfile.values[k][*i], session.run(g).units);
    }
    const CellMap::Cell* cell = picture->cells.at(at.x(), at.y());
    if (!cell)
        return {};
    // A shallower file drawn pushed down: its own depth, and the depth scale's beside it.
    const double onScale =
        picture->cells.pushedDown ? (at.y() - 20) * picture->cells.axisMmPerPixel : -1;
    return ReadoutText(session, picture->cells.totalRows + 1 - cell->row, cell->col,
                       picture->cells.thickness, cell->value, picture->cells.units, onScale);
}

QString Workspace::yearLineOf(int row, int totalRows)
{
    if (row <= 0)
        return {};
    // In 64 bits: a header may announce 2^31 - 1 years.
    return QStringLiteral("%1 BP - row %2 of %3")
        .arg(static_cast<long long>(totalRows) + 1 - row)
        .arg(row)
        .arg(totalRows);
}

namespace {

/// The animation's view when it is exported: panels of their own, off the screen, composed
/// side by side as the workspace places them, the colour key beside them and the year shown
/// with a progress line under them, into the frames of a file that reads alone.
class ExportView final : public AnimationView {
public:
    ExportView(Workspace& workspace, int graphs, FrameSink& sink,
               const std::function<bool(int)>& progress)
        : session_(workspace.session)
        , sink_(sink)
        , progress_(progress)
    {
        const int left = workspace.panel(1).place().x();
        for (int g = 0; g < kMostGraphs; ++g) {
            const auto i = static_cast<std::size_t>(g);
            images_[i] = QImage(workspace.panels[i].size(), QImage::Format_RGB32);
            images_[i].fill(Qt::white);
            canvases_[i] = std::make_unique<QtCanvas>(images_[i]);
            at_[i] = workspace.panels[i].place().x() - left;
        }
        graphs_ = std::clamp(graphs, 1, kMostGraphs);
        const QRect lastPanel = workspace.panel(graphs_).place();
        keyAt_ = lastPanel.x() + lastPanel.width() - left + kKeyGap;
        const int height = workspace.panel(1).height();
        key_ = QImage(kKeyWidth, height, QImage::Format_RGB32);
        key_.fill(Qt::white);
        keyCanvas_ = std::make_unique<QtCanvas>(key_);
        size_ = QSize(keyAt_ + kKeyWidth, height + kExportBandHeight);
        startYear_ = QString::number(session_.oldestYear);
        endYear_ = QString::number(session_.youngestYear);
    }
    Canvas& panel(int graph) override { return *canvases_[static_cast<std::size_t>(graph - 1)]; }
    // The frame goes out when the progress line has moved to it, which follows at once.
    void showFrame() override { pending_ = true; }
    void setProgress(int position) override
    {
        position_ = position;
        if (pending_)
            emitFrame();
        if (!stopped_ && progress_ && !progress_(position))
            stopped_ = true;
    }
    bool stopRequested() const override { return stopped_; }
    void profileDrawn(const Profile& profile) override
    {
        drawnSince_ = true;
        row_ = profile.row;
    }

    /// The last rows drawn after the last frame, as the window shows them when it has ended.
    void finish()
    {
        if (pending_ || drawnSince_ || frames_ == 0)
            emitFrame();
    }

private:
    /// Where the colour key stands right of the panels, and its size, px.
    static constexpr int kKeyGap = 10;
    static constexpr int kKeyWidth = 220;

    void emitFrame()
    {
        pending_ = false;
        drawnSince_ = false;
        QImage frame(size_, QImage::Format_RGB32);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        for (int g = 0; g < graphs_; ++g) {
            canvases_[static_cast<std::size_t>(g)]->flush();
            painter.drawImage(at_[static_cast<std::size_t>(g)], 0,
                              images_[static_cast<std::size_t>(g)]);
        }
        // The key of the graphs in use, as the window shows it under its readout, one item
        // under the other where they do not fit side by side.
        std::vector<int> inUse;
        for (int g = 1; g <= graphs_; ++g)
            inUse.push_back(g);
        if (const ColourKey key = MakeColourKey(session_, inUse); !(key == drawnKey_)) {
            DrawColourKey(*keyCanvas_, key);
            keyCanvas_->flush();
            drawnKey_ = key;
        }
        painter.drawImage(keyAt_, 0, key_);
        DrawExportBand(
            painter, QRect(0, size_.height() - kExportBandHeight, size_.width(), kExportBandHeight),
            Workspace::yearLineOf(row_, session_.totalRows), startYear_, endYear_, position_);
        painter.end();
        // A cancel is taken while an encoder that is behind holds the frame back.
        if (!sink_.add(frame, session_.frameDelay,
                       [this] { return !stopped_ && (!progress_ || progress_(position_)); }))
            stopped_ = true;
        ++frames_;
    }

    const Session& session_;
    FrameSink& sink_;
    std::function<bool(int)> progress_;
    std::array<QImage, kMostGraphs> images_;
    std::array<std::unique_ptr<QtCanvas>, kMostGraphs> canvases_;
    std::array<int, kMostGraphs> at_{};
    QImage key_; ///< the colour key beside the panels
    std::unique_ptr<QtCanvas> keyCanvas_;
    ColourKey drawnKey_;
    int keyAt_ = 0;
    int row_ = 0; ///< the data row the panels show (0: none yet)
    QSize size_;
    int graphs_ = 1;
    QString startYear_, endYear_;
    int position_ = 0;
    bool pending_ = false;
    bool drawnSince_ = false;
    bool stopped_ = false;
    int frames_ = 0;
};

/// Lets the events through (a progress dialog and its Cancel) and never waits: the frames'
/// time is in the file.
class ExportPump final : public Pump {
public:
    void processMessages() override { QCoreApplication::processEvents(); }
    void wait(int) override {}
};

} // namespace

bool Workspace::exportAnimation(const std::string& path, const std::function<bool(int)>& progress,
                                std::optional<bool> asMp4)
{
    if (playing)
        throw AppError("The animation cannot be saved while it plays: stop it first (Esc).");
    if (exporting)
        return false;
    // While it is exported, nothing loads files, draws or runs the batch: the export reads
    // the files and the session as they are.
    exporting = true;
    const auto done = qScopeGuard([this] { exporting = false; });
    if (const std::string why = whyNotWrite(path); !why.empty())
        throw AppError(why);
    const QString name = QString::fromStdString(path);
    const bool mp4 = asMp4 ? *asMp4 : name.endsWith(QStringLiteral(".mp4"), Qt::CaseInsensitive);
    const std::unique_ptr<FrameSink> sink =
        mp4 ? MakeMp4Sink(path, session.frameDelay) : MakeGifSink(path);
    const int inUse = std::max(graphs, 1);
    ExportView view(*this, inUse, *sink, progress);
    const AnimationSetup setup = PrepareAnimation(session, inUse, view);
    if (setup.reRead) {
        ExportPump pump;
        PlayAnimation(session, setup, view, pump);
    }
    view.finish();
    if (view.stopRequested())
        return false; // cancelled: the sink leaves nothing behind
    // A file rewritten or cut short while it was read would end its rows in missing values:
    // such an export shows no run, and is not written.
    for (int g = 1; g <= setup.graphs; ++g)
        if (const auto& rows = setup.rows[static_cast<std::size_t>(g)];
            rows && rows->changedOnDisk())
            throw AppError(fileMessage("Unable to write to file", path) + ": " +
                           fileMessage("the data file", session.run(g).path) +
                           " changed while the animation was exported; nothing is written");
    // The last percent is said while the file is completed, so that a cancel is still taken.
    return sink->finish([&] { return !progress || progress(100); });
}

void UnattendedBatchView::showAnimation()
{
    PanelsView view(workspace_);
    workspace_.animationSetup = workspace_.readyAnimation(view);
    played = true;
    if (workspace_.animationSetup.reRead)
        PlayAnimation(workspace_.session, workspace_.animationSetup, view, pump_);
}
