#include "app/untTDGraph.h"

#include "colour/Legend.h"
#include "core/AppError.h"
#include "data/BatchFile.h"
#include "data/Paths.h"
#include "graphs/Readout.h"
#include "ui/ImageControl.h"

#include <filesystem>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

// What can be done with a drawn image: the readout of the cell under the pointer, and the
// context menu that saves or copies the image.

void TfrmTDGraph::imageMenu(ImageControl* image, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Save image..."), this, [this, image] { saveImage(image); });
    menu.addAction(QStringLiteral("Copy image"), this, [this, image] { copyImage(image); });
    menu.exec(globalPos);
}

void TfrmTDGraph::saveImage(ImageControl* image)
{
    // The dialog adds ".png" to a bare name itself, so that its question before replacing a
    // file is asked of the name written.
    const auto path =
        dialogs_->saveFile(this, QStringLiteral("Save image"), QStringLiteral("PNG image (*.png)"),
                           dialogFolder_, QStringLiteral("png"));
    if (!path)
        return;
    const QString file = QString::fromStdString(*path);
    // A name typed with another suffix ("clay30.asg") keeps it: never over a file the run reads.
    std::error_code ec;
    for (const std::string& input :
         {state_.TDDN1, state_.TDDN2, state_.TDDN3, state_.TDDN4, state_.TDDN5,
          LegendFileName(state_.TDDN1), state_.ClimFileName,
          BatchPath(kBatchFileName, WorkingFolder())}) {
        if (!input.empty() && std::filesystem::equivalent(input, *path, ec) && !ec) {
            guarded([&] {
                throw AppError(fileMessage("Unable to write to file", *path) +
                               ": it is a file this run reads; the image is not saved over it");
            });
            return;
        }
    }
    if (!image->image().save(file, "PNG"))
        guarded(
            [&] { throw AppError(fileMessage("Unable to write to file", file.toStdString())); });
}

void TfrmTDGraph::copyImage(ImageControl* image)
{
    QGuiApplication::clipboard()->setImage(image->image());
}

void TfrmTDGraph::showReadout(ImageControl* image, const QPoint& at)
{
    pointerImage_ = image;
    pointerAt_ = at;
    if (playing_ && !paused_)
        return; // the readout tells the player's keys then
    const std::string text = readout(image, at);
    // Paused, the player's keys are told wherever no cell is.
    if (playing_ && text.empty())
        showPlayerState();
    else
        lblReadout->setText(QString::fromStdString(text));
}

std::string TfrmTDGraph::readout(ImageControl* image, const QPoint& at) const
{
    ImageControl* const panels[] = {imgANIM, imgANIM1, imgANIM2, imgANIM3, imgANIM4};
    for (int g = 1; g <= MAXGRAPHS; ++g) {
        if (image != panels[g - 1])
            continue;
        const AnimationView::Profile& p = shownProfile_;
        if (p.row == 0 || g > animationSetup_.graphs || at.x() < p.left || at.x() >= p.right)
            return {};
        const auto k = static_cast<std::size_t>(g);
        // Where bands meet, the later one was drawn over the earlier.
        for (std::size_t i = std::min(p.bands.size(), p.values[k].size()); i-- > 0;) {
            const AnimationView::Band& band = p.bands[i];
            if (at.y() < band.top || at.y() >= band.bottom)
                continue;
            const int row = std::min(p.row, animationSetup_.nr[k]);
            return ReadoutText(state_, static_cast<long long>(state_.TotalRows) + 1 - row,
                               band.col, animationSetup_.thickness[k], p.values[k][i],
                               state_.Eenheden(g));
        }
        return {};
    }
    const CellMap::Cell* cell = image->cells.at(at.x(), at.y());
    if (!cell)
        return {};
    return ReadoutText(state_, image->cells.totalRows + 1 - cell->row, cell->col,
                       image->cells.thickness, cell->value, image->cells.units);
}
