#include "app/MainWindow.h"

#include "app/CellPlot.h"
#include "app/CompareWindow.h"
#include "app/ExploreWindow.h"

#include "core/AppError.h"
#include "data/BatchFile.h"
#include "data/Paths.h"
#include "data/WholeFile.h"
#include "export/NetcdfExport.h"
#include "ui/ImageControl.h"
#include "ui/PictureFile.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>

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
        menu.addAction(QStringLiteral("Compare runs..."), this, [this] { openCompare(); });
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

std::string MainWindow::whyNotWrite(const std::string& path, const char* what) const
{
    return workspace_.whyNotWrite(path, what);
}

std::string MainWindow::fileOfImage(ImageControl* image) const
{
    return workspace_.fileOfPicture(&image->picture());
}

ExploreWindow* MainWindow::openExplore(const std::string& path, const std::string& other)
{
    return OpenExploreWindow(
        *dialogs_, state_, path, other,
        [this](const std::string& target) { return whyNotWrite(target); },
        [this](const PlotCell& cell) { showCellPlot(cell); }, this);
}

CompareWindow* MainWindow::openCompare()
{
    // The runs loaded, in their order; more are added in the window.
    std::vector<std::string> paths;
    for (int k = 1; k <= workspace_.graphs && k <= static_cast<int>(state_.runs.size()); ++k)
        if (!state_.run(k).path.empty())
            paths.push_back(state_.run(k).path);
    return OpenCompareWindow(
        *dialogs_, paths, [this](const std::string& target) { return whyNotWrite(target); }, {},
        this);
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
            if (!paused_ || g < 1 || g > workspace_.animationSetup.graphs || row <= 0)
                return;
            const auto k = static_cast<std::size_t>(g);
            if (state_.run(g).path != cellPlot_->cell().request.path ||
                !(workspace_.animationSetup.stamps[k] == cellPlot_->cell().request.stamp))
                return;
            cellPlot_->showRow(g, workspace_.animationSetup.rowShown(g, row));
        });
    }
    cellPlot_->showCell(cell);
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
    return workspace_.panelGraph(&image->picture());
}

std::string MainWindow::readout(ImageControl* image, const QPoint& at) const
{
    return workspace_.readout(&image->picture(), at);
}

std::optional<PlotCell> MainWindow::cellAt(ImageControl* image, const QPoint& at) const
{
    return workspace_.cellAt(&image->picture(), at);
}

void MainWindow::saveAsNetcdf(const std::string& dataFile)
{
    // The data file's name with ".nc", in its folder.
    const auto path = dialogs_->saveFile(
        this, QStringLiteral("Save as netCDF"), QStringLiteral("netCDF file (*.nc)"),
        QString::fromStdString(WithSuffix(dataFile, "nc")), QStringLiteral("nc"));
    if (!path)
        return;
    if (const std::string why = whyNotWrite(*path, "the netCDF file is"); !why.empty()) {
        guarded([&] { throw AppError(why); });
        return;
    }
    QProgressDialog dialog(
        QStringLiteral("Writing %1").arg(QString::fromStdString(VisibleText(BareFileName(*path)))),
        QStringLiteral("Cancel"), 0, 100, this);
    SetUpWritingProgress(dialog);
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
