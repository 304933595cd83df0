#pragma once

#include "explore/FigureOptions.h"

#include <functional>
#include <QImage>
#include <QSize>
#include <QString>
#include <string>

class QPaintDevice;

// The one writer of pictures (a window's images, the explore figure, the history plots,
// vosterim-render's files): drawn into memory, then written whole or not at all through
// WholeFile, never over what it refuses.

/// Writes `image` to `path` as PNG, with the image's resolution (its dots per metre) and
/// `quality` (-1: Qt's default; 80 compresses faster into files about as large). False when
/// `stopped` holds before the file is in place (nothing is left then). Throws AppError naming
/// `path` when it cannot be written.
bool WritePng(const QImage& image, const std::string& path, int quality = -1,
              const std::function<bool()>& stopped = {});

/// Writes the picture that `paint` draws on the device it is handed, `size` device pixels of
/// `resolution` dots per inch, to `path` as a PDF page of as many points as it measures
/// (size x 72 / resolution) or an SVG drawing of `size` (`format` Pdf or Svg), titled `title`
/// and made by "Vosterim". `paint` answers false when it could not draw. False when `stopped`
/// holds before the file is in place; AppError when it cannot be written.
bool WriteVectorPicture(const std::string& path, FigureOptions::Format format, QSize size,
                        int resolution, const QString& title,
                        const std::function<bool(QPaintDevice&)>& paint,
                        const std::function<bool()>& stopped = {});
