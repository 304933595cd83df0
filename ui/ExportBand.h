#pragma once

#include <QString>

class QPainter;
class QRect;

/// Height of the band under the panels of an exported animation's frame, px.
constexpr int kExportBandHeight = 44;

/// The band under the panels of an exported animation's frame, in `band`: on its first line
/// the year shown and where it lies (`yearLine`, "2011 BP - row 490 of 2500"), on its second
/// the first year of the time window, a progress bar at `position` (0..100) and the last year,
/// so that a frame tells its year wherever it is shown.
void DrawExportBand(QPainter& painter, const QRect& band, const QString& yearLine,
                    const QString& startYear, const QString& endYear, int position);
