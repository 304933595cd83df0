/*
 * Paints the band from the background up with the caller's painter, whose font and pen stay
 * changed afterwards; the measured widths of the two year labels decide what room the progress bar
 * gets.
 */
#include "ui/ExportBand.h"

#include "ui/QtCanvas.h"

#include <algorithm>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

void DrawExportBand(QPainter& painter, const QRect& band, const QString& yearLine,
                    const QString& startYear, const QString& endYear, int position)
{
    painter.fillRect(band, Qt::white);
    painter.setFont(QtCanvas::defaultFont());
    painter.setPen(Qt::black);
    const QFontMetrics fm(painter.font());
    const int line = kExportBandHeight / 2;
    // The year shown, left, above the bar.
    const int yearY = band.top() + (line + fm.ascent() - fm.descent()) / 2;
    painter.drawText(band.left() + 4, yearY, yearLine);
    // The progress line: the first year of the time window left, the last right.
    const int top = band.top() + line + 2;
    // With a band of 44, line is 22: the bar starts 24 px down and is 16 high, leaving 4 px below.
    const int barHeight = line - 6;
    const int textY = top + (barHeight + fm.ascent() - fm.descent()) / 2;
    painter.drawText(band.left() + 4, textY, startYear);
    // QRect::right() is the last pixel inside, hence the + 1 before the margin.
    const int right = band.right() + 1 - 4 - fm.horizontalAdvance(endYear);
    painter.drawText(right, textY, endYear);
    const int barLeft = band.left() + 4 + fm.horizontalAdvance(startYear) + 6;
    const int barRight = right - 6;
    if (barRight > barLeft) {
        painter.fillRect(barLeft, top, barRight - barLeft, barHeight, QColor(230, 230, 230));
        // Multiplied before dividing, as integer position / 100 would be 0 below 100: 250 px at 50
        // fills 125.
        painter.fillRect(barLeft, top, (barRight - barLeft) * std::clamp(position, 0, 100) / 100,
                         barHeight, QColor(31, 98, 200));
    }
}
