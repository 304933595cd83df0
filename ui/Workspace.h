#pragma once

#include "animation/Animation.h"
#include "data/BatchFile.h"
#include "data/CellSeries.h"
#include "data/DataFiles.h"
#include "data/Session.h"
#include "graphs/CellMap.h"
#include "graphs/ColourKey.h"
#include "ui/QtCanvas.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <QImage>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

class FrameSink;
class QPaintDevice;

/// One picture of the drawing area: its name (a render names its file after it), its place in
/// the area, the image drawn so far (at a device pixel ratio, so that a high-resolution screen
/// shows sharp lines and texts), the canvas that draws on it, the data cell drawn at each pixel
/// and whether it is shown. A window shows it in a control at its place; a render writes it.
class Picture {
public:
    Picture(const char* name, QRect place, qreal ratio);
    // The canvas draws on the image it was made with: a picture stays where it is.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    Canvas& canvas() { return *canvas_; }
    /// The image with everything drawn so far.
    const QImage& image();
    const QString& name() const { return name_; }
    QRect place() const { return place_; }
    QSize size() const { return place_.size(); }
    int width() const { return place_.width(); }
    int height() const { return place_.height(); }
    /// Moves the picture in the area, its size kept.
    void moveTo(QPoint at) { place_.moveTopLeft(at); }
    /// White again, no cell noted.
    void clear();

    bool shown = false;
    /// The cell of the data drawn at each pixel, for the readout; cleared with the image.
    CellMap cells;

private:
    QString name_;
    QRect place_;
    QImage image_;
    std::unique_ptr<QtCanvas> canvas_;
};

/// Parts of the drawing area, each at its place on a page.
using PictureParts = std::vector<std::pair<Picture*, QPoint>>;

/// What a batch run shows as it goes: a window names the files on its labels, tells what the
/// scan found and plays the animation with its player; a render needs none of it and plays
/// the animation off any screen.
class BatchRunView {
public:
    virtual ~BatchRunView() = default;
    /// The batch asks for `graphs` data files (0..2).
    virtual void graphCountSet(int /*graphs*/) {}
    /// The files are named, data file 1 as the batch file writes it and data file 2 as it
    /// is shown (`complete`: every file asked for is named).
    virtual void filesNamed(const std::string& /*file1*/, const std::string& /*file2*/,
                            bool /*complete*/)
    {
    }
    /// What the loading scan found in the `n` files.
    virtual void scanned(const std::array<ScannedFile, 6>& /*files*/, int /*n*/) {}
    /// The colours are chosen: the class legend or the grayscale.
    virtual void coloursChosen() {}
    /// Plays the animation of the files loaded.
    virtual void showAnimation() = 0;
    /// Draws the static graphs of the files loaded.
    virtual void showGraphs() = 0;
};

/// A session with the pictures it is drawn on and what can be done with them, with or without a
/// window: load files, run the batch file, draw the static graphs and the colour key, play the
/// animation into the panels, export it, compose or write the drawing area. The main window
/// holds one and shows its pictures; vosterim-render holds one without a window.
class Workspace {
    qreal ratio_; ///< device pixels per logical pixel of the pictures

public:
    /// Pictures made at `ratio` device pixels per logical pixel.
    explicit Workspace(qreal ratio);
    ~Workspace();

    /// The size of the area the pictures stand in: the main window's.
    static constexpr int kAreaWidth = 1061;
    static constexpr int kAreaHeight = 700;

    Session session;

    // The pictures, at their places in the area.
    Picture graph2{"Image2", {32, 480, 1000, 200}, ratio_};
    Picture graph1{"Image1", {32, 181, 1000, 200}, ratio_};
    Picture bigGraph{"imgBIG", {32, 181, 1000, 450}, ratio_};
    std::array<Picture, kMostGraphs> panels{Picture{"imgANIM", {15, 212, 200, 400}, ratio_},
                                            Picture{"imgANIM1", {223, 212, 200, 400}, ratio_},
                                            Picture{"imgANIM2", {431, 212, 200, 400}, ratio_},
                                            Picture{"imgANIM3", {639, 212, 200, 400}, ratio_},
                                            Picture{"imgANIM4", {848, 212, 200, 400}, ratio_}};
    Picture climateStrip{"Image4", {32, 407, 1000, 50}, ratio_};
    Picture key{"imgKey", {441, 148, 610, 30}, ratio_};

    /// The pictures in the order they are cleared: the big graph, the panels, the small graphs,
    /// the climate strip.
    std::vector<Picture*> drawnPictures();
    /// Animation panel of graph 1..5.
    Picture& panel(int graph) { return panels[static_cast<std::size_t>(graph - 1)]; }
    /// The graph (1..5) of animation panel `picture`, or 0 when it is no panel.
    int panelGraph(const Picture* picture) const;
    /// The drawing area under the buttons: the key and every graph.
    static QRect drawingArea() { return {0, 148, kAreaWidth, kAreaHeight - 148}; }

    /// The graphs in use, 1..5 (0: none chosen).
    int graphs = 1;
    /// Whether the static graphs note the cell drawn at each pixel, for a readout.
    bool noteCells = true;
    bool playing = false;   ///< the animation is playing its frames
    bool exporting = false; ///< the animation is being exported
    bool batchRunning = false;
    bool staticGraphsShown = false; ///< the static graphs are drawn, as last drawn
    /// A colour mode was chosen (grayscale or legend, by hand or by a batch run).
    bool coloursChosen = false;
    /// What the last scan found in each file.
    std::array<ScannedFile, 6> lastScan{};

    /// Every picture white, no cell noted, no profile shown, the key hidden.
    void clearPictures();
    /// Draws the static graphs and the climate strip into their pictures and shows the key of
    /// what they draw; `shown` hears each picture as it is finished. Throws AppError when the
    /// class legend is chosen but none lies beside data file 1.
    void drawStaticGraphs(const std::function<void(Picture&)>& shown = {});
    /// Shows the colour key of data sets `keyOf` as they are drawn now; true when it was drawn
    /// again (it changed, or it was hidden).
    bool showKey(const std::vector<int>& keyOf);
    const std::vector<int>& keyGraphs() const { return keyGraphs_; }
    const ColourKey& shownKey() const { return shownKey_; }
    const std::vector<KeyArea>& keyAreas() const { return keyAreas_; }
    /// The grayscale is chosen; the pictures are cleared.
    void chooseGrayscale();
    /// The legend file `chosen` is read (an error names it), copied beside data file 1 (never
    /// over a file the run reads) and chosen.
    void chooseLegend(const std::string& chosen);
    /// Throws AppError, saying how to choose the colours, when the class legend is chosen but no
    /// legend lies beside data file 1.
    void requireLegendBesideFile1() const;

    /// Files 1..n of the session named by `choose` (nothing or empty: none), n = `graphs`.
    /// Returns whether every file is named.
    bool chooseFiles(const std::function<std::optional<std::string>(int k)>& choose);
    /// The loading scan of files 1..n (see ScanDataFiles), kept as the last scan.
    const std::array<ScannedFile, 6>& scanFiles(bool guardRows);

    /// Runs the batch file of the working folder: loads the files it names, installs its
    /// legend or the grayscale, then plays the animation or draws the static graphs, telling
    /// `view` as it goes. Does nothing inside another batch run.
    void runBatch(BatchRunView& view);
    /// Runs the batch unless its last run failed and none of the files it read changed since;
    /// false when it did not run for that reason.
    bool runBatchIfDue(BatchRunView& view);

    /// The files an explore window of this session shows, besides the session's own.
    std::function<std::vector<std::string>()> alsoRead;
    /// Why `path` must not be written (a file this run reads), or empty.
    std::string whyNotWrite(const std::string& path, const char* what = "the image is") const;

    /// `parts` as one picture of `page` (or just large enough for the parts), on white, at the
    /// pictures' resolution; one picture whole as drawn, pixel for pixel.
    QImage composeImage(const PictureParts& parts, QRect page = {});
    /// Draws `parts` again (the colour key too) as a vector drawing into `path`: PDF, or SVG for
    /// a name ending in ".svg". Lines and texts stay vectors, the cells of a graph go in as one
    /// image at full resolution. Throws AppError when it cannot be written; nothing is then left
    /// at `path`. The page is `page`, or else just large enough for the parts.
    void writeVector(const std::string& path, const PictureParts& parts, QRect page = {});

    /// Readies the panels for the animation of the graphs in use: the graphs and the strip
    /// hidden, the panels in use shown with their scales, the key of the graphs in use shown.
    /// The rows are read as the playback (PlayAnimation with the same view) reaches them. Throws
    /// AppError as PrepareAnimation does, and when the class legend is chosen but none lies
    /// beside data file 1.
    AnimationSetup readyAnimation(AnimationView& view);

    /// Plays the animation of the graphs in use off the screen into `path`: an animated GIF, or
    /// an MP4 for a name ending in ".mp4" (or as `asMp4` says). `progress` hears the percentage
    /// done and ends the export when it answers false. False when cancelled; AppError when it
    /// cannot be written. Nothing is left at `path` unless the file was written whole.
    bool exportAnimation(const std::string& path, const std::function<bool(int)>& progress,
                         std::optional<bool> asMp4 = std::nullopt);

    /// The animation as last readied, and the profile its panels show.
    AnimationSetup animationSetup;
    AnimationView::Profile shownProfile;
    /// The data file a picture shows (a static graph or an animation panel); empty for others.
    std::string fileOfPicture(const Picture* picture) const;
    /// The band of the profile shown on panel `graph` drawn last at `at`, if any.
    std::optional<std::size_t> bandAt(int graph, const QPoint& at) const;
    /// The cell drawn at `at` of `picture`, as the history window reads it.
    std::optional<PlotCell> cellAt(const Picture* picture, const QPoint& at) const;
    /// What the readout says of pixel `at` of `picture`: empty where no cell was drawn.
    std::string readout(const Picture* picture, const QPoint& at) const;

    /// "2011 BP - row 490 of 2500": data row `row` of `totalRows` as a year, and where it lies;
    /// empty for row 0.
    static QString yearLineOf(int row, int totalRows);

private:
    bool drawVector(QPaintDevice& device, const PictureParts& parts, QRect page);

    std::vector<int> keyGraphs_; ///< the data sets the key is of
    ColourKey shownKey_;
    std::vector<KeyArea> keyAreas_; ///< where the key's items are, for their tips
    bool batchFailed_ = false;      ///< the last batch run ended in an error
    WatchedFiles batchFiles_;       ///< the files the last batch run read or wrote
    /// Data file 2 as a batch run named it: its path, and its line as written there.
    std::pair<std::string, std::string> batchLine2_;
};

/// A batch run without a window: the animation played into the panels, each frame through
/// `pump` (which need not wait: the pace matters to no one here), or the static graphs drawn.
class UnattendedBatchView : public BatchRunView {
public:
    UnattendedBatchView(Workspace& workspace, Pump& pump)
        : workspace_(workspace)
        , pump_(pump)
    {
    }
    void showAnimation() override;
    void showGraphs() override { workspace_.drawStaticGraphs(); }

    bool played = false; ///< the batch played the animation

protected:
    Workspace& workspace_;
    Pump& pump_;
};

/// The animation's view of a workspace's panels, off any screen: the frames are drawn on the
/// panels and the key follows the ranges and the legend as the frames are drawn with them.
class PanelsView : public AnimationView {
public:
    explicit PanelsView(Workspace& workspace)
        : workspace_(workspace)
    {
    }
    Canvas& panel(int graph) override { return workspace_.panel(graph).canvas(); }
    void showFrame() override { workspace_.showKey(workspace_.keyGraphs()); }
    void setProgress(int) override {}
    bool stopRequested() const override { return false; }

protected:
    Workspace& workspace_;
};
