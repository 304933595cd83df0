#include "app/MainWindow.h"

#include "app/CellPlot.h"
#include "app/ExploreWindow.h"

#include "colour/Legend.h"
#include "core/AppError.h"
#include "data/BatchFile.h"
#include "data/Paths.h"
#include "data/WholeFile.h"
#include "export/NetcdfExport.h"
#include "graphs/ClimateStrip.h"
#include "graphs/Readout.h"
#include "graphs/StaticGraphs.h"
#include "ui/ImageControl.h"
#include "ui/PictureFile.h"
#include "ui/QtCanvas.h"
#include "ui/VectorCanvas.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QSvgGenerator>

#include <map>
#include <optional>

// What can be done with a drawn image: the readout of the cell under the pointer, and the
// context menu that saves or copies the image.

void MainWindow::imageMenu(ImageControl* image, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Save image..."), this, [this, image] { saveImage(image); });
    menu.addAction(QStringLiteral("Copy image"), this, [this, image] { copyImage(image); });
    if (const std::string file = fileOfImage(image); !file.empty()) {
        menu.addAction(QStringLiteral("Explore..."), this, [this, file] { openExplore(file); });
        QAction* netcdf = menu.addAction(QStringLiteral("Save as netCDF..."), this,
                                         [this, file] { saveAsNetcdf(file); });
        netcdf->setEnabled(!workspace_.playing && !workspace_.exporting);
    }
    if (image == imgANIM || image == imgANIM1 || image == imgANIM2 || image == imgANIM3 ||
        image == imgANIM4) {
        QAction* save =
            menu.addAction(QStringLiteral("Save animation..."), this, [this] { saveAnimation(); });
        save->setEnabled(!workspace_.playing);
    }
    menu.exec(globalPos);
}

void MainWindow::saveImage(ImageControl* image)
{
    // A static graph may also go out as a vector drawing, with the colour key above it.
    const bool graph = image == imgBIG || image == Image1 || image == Image2;
    // The dialog adds ".png" to a bare name itself, so that its question before replacing a
    // file is asked of the name written.
    const auto path = dialogs_->saveFile(
        this, QStringLiteral("Save image"),
        graph ? QStringLiteral("PNG image (*.png);;PDF document (*.pdf);;SVG image (*.svg)")
              : QStringLiteral("PNG image (*.png)"),
        dialogFolder_, QStringLiteral("png"));
    if (!path)
        return;
    const QString file = QString::fromStdString(*path);
    // A static graph goes out with the colour key above it, in every format, so that the
    // picture reads alone.
    PictureParts parts;
    const bool key = graph && workspace_.key.shown;
    if (key)
        parts.emplace_back(&workspace_.key, QPoint(0, 0));
    parts.emplace_back(&image->picture(), QPoint(0, key ? imgKey->height() : 0));
    if (graph && (file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ||
                  file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))) {
        guarded([&] { workspace_.writeVector(*path, parts); });
        return;
    }
    if (const std::string why = whyNotWrite(*path); !why.empty()) {
        guarded([&] { throw AppError(why); });
        return;
    }
    guarded([&] { WritePng(workspace_.composeImage(parts), *path); });
}

std::string MainWindow::whyNotWrite(const std::string& path) const
{
    return workspace_.whyNotWrite(path);
}

std::string MainWindow::fileOfImage(ImageControl* image) const
{
    if (const int g = panelGraph(image); g > 0)
        return g <= animationSetup_.graphs ? state_.run(g).path : std::string();
    if (image == imgBIG || image == Image1 || image == Image2)
        return image->cells.path;
    return {};
}

ExploreWindow* MainWindow::openExplore(const std::string& path, const std::string& other)
{
    return OpenExploreWindow(
        *dialogs_, state_, path, other,
        [this](const std::string& target) { return whyNotWrite(target); },
        [this](const PlotCell& cell) { showCellPlot(cell); }, this);
}

void MainWindow::openCellPlot(ImageControl* image, const QPoint& at)
{
    const std::optional<PlotCell> cell = cellAt(image, at);
    if (cell)
        showCellPlot(*cell);
}

void MainWindow::showCellPlot(const PlotCell& cell)
{
    if (!cellPlot_) {
        cellPlot_ = new CellPlotWindow(
            *dialogs_, [this](const std::string& path) { return whyNotWrite(path); }, this);
        // The year shown by the animation: each graph stands at its last row past it.
        // The year a paused animation is stepped to, when it plays the file of the cell.
        connect(this, &MainWindow::profileShown, cellPlot_, [this](int row) {
            const int g = cellPlot_->cell().graph;
            if (!paused_ || g < 1 || g > animationSetup_.graphs || row <= 0)
                return;
            const auto k = static_cast<std::size_t>(g);
            if (state_.run(g).path != cellPlot_->cell().request.path ||
                !(animationSetup_.stamps[k] == cellPlot_->cell().request.stamp))
                return;
            cellPlot_->showRow(g, std::min(row, animationSetup_.nr[k]));
        });
    }
    cellPlot_->showCell(cell);
}

std::optional<PlotCell> MainWindow::cellAt(ImageControl* image, const QPoint& at) const
{
    PlotCell cell;
    if (!state_.grayscale) {
        for (int k = 1; k <= state_.legend.count && k <= kMostLegendClasses; ++k)
            for (double bound : {state_.legend.at(k).low, state_.legend.at(k).high})
                cell.classBounds.push_back(bound);
        std::sort(cell.classBounds.begin(), cell.classBounds.end());
        cell.classBounds.erase(std::unique(cell.classBounds.begin(), cell.classBounds.end()),
                               cell.classBounds.end());
    }
    int dataSet = 0;
    if (const int g = panelGraph(image); g > 0) {
        const std::optional<std::size_t> i = bandAt(g, at);
        const auto k = static_cast<std::size_t>(g);
        if (!i || shownProfile_.bands[*i].col < 1 ||
            shownProfile_.bands[*i].col > animationSetup_.nc[k])
            return std::nullopt;
        cell.request.path = state_.run(g).path;
        cell.request.stamp = animationSetup_.stamps[k];
        cell.request.column = shownProfile_.bands[*i].col;
        cell.request.row = std::min(shownProfile_.row, animationSetup_.nr[k]);
        cell.totalRows = state_.totalRows;
        cell.graph = g;
        dataSet = g;
    }
    if (dataSet == 0) {
        const CellMap::Cell* c = image->cells.at(at.x(), at.y());
        if (!c || c->col < 1 || image->cells.path.empty())
            return std::nullopt;
        cell.request.path = image->cells.path;
        cell.request.stamp = image->cells.stamp;
        cell.request.column = c->col;
        cell.request.row = c->row;
        cell.totalRows = image->cells.totalRows;
        dataSet = image->cells.dataSet;
    }
    if (dataSet >= 1 && dataSet <= kMostGraphs)
        cell.request.index = state_.run(dataSet).rowStarts;
    return cell;
}

void MainWindow::copyImage(ImageControl* image)
{
    QGuiApplication::clipboard()->setImage(image->image());
}

void MainWindow::showReadout(ImageControl* image, const QPoint& at)
{
    pointerImage_ = image;
    pointerAt_ = at;
    if (workspace_.playing && !paused_)
        return; // the readout tells the player's keys then
    const std::string text = readout(image, at);
    // Paused, the player's keys are told wherever no cell is.
    if (workspace_.playing && text.empty())
        showPlayerState();
    else
        lblReadout->setText(QString::fromStdString(text));
}

int MainWindow::panelGraph(ImageControl* image) const
{
    ImageControl* const panels[] = {imgANIM, imgANIM1, imgANIM2, imgANIM3, imgANIM4};
    for (int g = 1; g <= kMostGraphs; ++g)
        if (image == panels[g - 1])
            return g;
    return 0;
}

std::optional<std::size_t> MainWindow::bandAt(int graph, const QPoint& at) const
{
    const AnimationView::Profile& p = shownProfile_;
    if (p.row == 0 || graph > animationSetup_.graphs || at.x() < p.left || at.x() >= p.right)
        return std::nullopt;
    // Where bands meet, the later one was drawn over the earlier.
    const auto k = static_cast<std::size_t>(graph);
    for (std::size_t i = std::min(p.bands.size(), p.values[k].size()); i-- > 0;)
        if (at.y() >= p.bands[i].top && at.y() < p.bands[i].bottom)
            return i;
    return std::nullopt;
}

std::string MainWindow::readout(ImageControl* image, const QPoint& at) const
{
    if (const int g = panelGraph(image); g > 0) {
        const std::optional<std::size_t> i = bandAt(g, at);
        if (!i)
            return {};
        const auto k = static_cast<std::size_t>(g);
        const int row = std::min(shownProfile_.row, animationSetup_.nr[k]);
        return ReadoutText(state_, static_cast<long long>(state_.totalRows) + 1 - row,
                           shownProfile_.bands[*i].col, animationSetup_.thickness[k],
                           shownProfile_.values[k][*i], state_.run(g).units);
    }
    const CellMap::Cell* cell = image->cells.at(at.x(), at.y());
    if (!cell)
        return {};
    // A shallower file drawn pushed down: its own depth, and the depth scale's beside it.
    const double onScale =
        image->cells.pushedDown ? (at.y() - 20) * image->cells.axisMmPerPixel : -1;
    return ReadoutText(state_, image->cells.totalRows + 1 - cell->row, cell->col,
                       image->cells.thickness, cell->value, image->cells.units, onScale);
}

void MainWindow::saveAsNetcdf(const std::string& dataFile)
{
    // The data file's name with ".nc", in its folder.
    const auto path = dialogs_->saveFile(
        this, QStringLiteral("Save as netCDF"), QStringLiteral("netCDF file (*.nc)"),
        QString::fromStdString(WithSuffix(dataFile, "nc")), QStringLiteral("nc"));
    if (!path)
        return;
    if (const std::string why = whyNotWrite(*path); !why.empty()) {
        guarded([&] { throw AppError(why); });
        return;
    }
    QProgressDialog dialog(
        QStringLiteral("Writing %1").arg(QString::fromStdString(VisibleText(BareFileName(*path)))),
        QStringLiteral("Cancel"), 0, 100, this);
    // Holding every window, as an animation export does: nothing else starts meanwhile.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    std::atomic<bool> cancel{false};
    workspace_.exporting = true;
    guarded([&] {
        const bool written = WriteNetcdf(dataFile, *path, cancel, [&](double done) {
            dialog.setValue(static_cast<int>(done * 100));
            QCoreApplication::processEvents();
            if (dialog.wasCanceled() || endingSignal_ != 0)
                cancel = true;
        });
        // Where it went, where the readout stands.
        if (written)
            lblReadout->setText(QStringLiteral("Saved ") +
                                QString::fromStdString(VisibleText(*path)));
    });
    workspace_.exporting = false;
}
