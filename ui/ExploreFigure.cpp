#include "ui/ExploreFigure.h"

#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/NumberText.h"
#include "explore/Difference.h"
#include "ui/PictureFile.h"
#include "ui/QtColour.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <QScopeGuard>

#include <cmath>
#include <functional>
#include <limits>

/// The cells of a view as QCustomPlot places them, coloured by our own scale rather than by
/// a gradient: the legend's exact class colours, the missing and under-range colours, and the
/// very colours of the map tables.
class CellColourMap : public QCPColorMap {
public:
    CellColourMap(QCPAxis* keyAxis, QCPAxis* valueAxis)
        : QCPColorMap(keyAxis, valueAxis)
    {
    }
    const FigureContent* content = nullptr;
    /// The cells changed: their image is made again at the next drawing.
    void invalidate() { mMapImageInvalidated = true; }

protected:
    /// On paper (PDF, SVG) the cells go in as one image of a pixel per cell, not through the
    /// buffer of three times the page's resolution QCustomPlot draws a map into there: a
    /// figure of many pixels at a low resolution would take gigabytes. A cell image never has
    /// more pixels than the figure.
    void draw(QCPPainter* painter) override
    {
        const QCPPainter::PainterModes modes = painter->modes();
        painter->setMode(QCPPainter::pmVectorized, false);
        QCPColorMap::draw(painter);
        painter->setModes(modes);
    }

    void updateMapImage() override
    {
        const int keys = mMapData->keySize(), values = mMapData->valueSize();
        mMapImage = QImage(QSize(keys, values), QImage::Format_RGB32);
        mUndersampledMapImage = QImage();
        if (content && !content->plan.empty()) {
            const FigureContent& c = *content;
            const int width = c.values.width, height = c.values.height;
            for (int line = 0; line < values; ++line) {
                // Line 0 of the image holds the highest value index, as QCustomPlot draws it.
                const int j = values - 1 - line;
                const int y = std::min(j, height - 1);
                auto* pixels = reinterpret_cast<QRgb*>(mMapImage.scanLine(line));
                const bool inFile = c.plan.columnOfCell[static_cast<std::size_t>(y)] != 0;
                for (int i = 0; i < keys; ++i) {
                    // Keys rise with the index; the first cell is the oldest year.
                    const int x = std::clamp(width - 1 - i, 0, width - 1);
                    // Outside the file (before its first year, below its last layer) is no
                    // cell at all: the background, not the colour of a missing value.
                    if (!inFile || c.plan.rowOfCell[static_cast<std::size_t>(x)] == 0) {
                        pixels[i] = qRgb(255, 255, 255);
                        continue;
                    }
                    const Colour colour = c.scale.colourOf(c.shown(x, y), &c.legend);
                    pixels[i] = RgbOf(colour);
                }
            }
        } else {
            mMapImage.fill(Qt::white);
        }
        mMapImageInvalidated = false;
    }
};

double FigureContent::shown(int x, int y) const
{
    if (difference && values.difference.empty())
        return std::numeric_limits<double>::quiet_NaN(); // read without the file compared with
    return values.at(difference ? values.difference : values.first, x, y);
}

namespace {

/// Up to this many classes, the legend's bar labels the bounds at the bands' edges apart from
/// the names.
constexpr int kClassesWithEdges = 7;

/// Tick labels with the decimals their step needs, in exponent form when too long to write out.
class StepTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override
    {
        step_ = QCPAxisTicker::getTickStep(range);
        largest_ = std::max(std::abs(range.lower), std::abs(range.upper));
        return step_;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return QString::fromStdString(TickText(tick, step_, largest_));
    }

private:
    double step_ = 1, largest_ = 1;
};

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

/// A colour's name for a label: the usual ones by name, others as #rrggbb.
QString colourName(Colour c)
{
    if (c == kMissingColour)
        return QStringLiteral("cyan");
    if (c == 0x808080)
        return QStringLiteral("grey");
    if (c == 0)
        return QStringLiteral("black");
    if (c == 0xFFFFFF)
        return QStringLiteral("white");
    return QColourOf(c).name();
}

} // namespace

ExploreFigure::ExploreFigure(QCustomPlot* plot)
    : plot_(plot)
{
    plot_->setBackground(Qt::white);
    plot_->setLocale(QLocale::c()); // numbers with a point, whatever the desktop's language
    // The title above the cells and the bar together, as wide as the figure.
    QCPAxisRect* cellsArea = plot_->axisRect();
    plot_->plotLayout()->take(cellsArea);
    plot_->plotLayout()->simplify();
    auto* body = new QCPLayoutGrid;
    plot_->plotLayout()->addElement(0, 0, body);
    body->addElement(0, 0, cellsArea);
    plot_->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot_, QString(), QFont(plot_->font().family(), 11, QFont::Bold));
    plot_->plotLayout()->addElement(0, 0, title_);

    QCPAxis* x = plot_->xAxis;
    QCPAxis* y = plot_->yAxis;
    x->setLabel(QStringLiteral("Years BP"));
    y->setLabel(QStringLiteral("Depth (mm)"));
    y->setRangeReversed(true); // the surface at the top
    x->setTicker(QSharedPointer<QCPAxisTicker>(new StepTicker));
    y->setTicker(QSharedPointer<QCPAxisTicker>(new StepTicker));

    cells_ = new CellColourMap(x, y);
    cells_->content = &content_;
    cells_->setInterpolate(false);
    cells_->setTightBoundary(false);

    bar_ = new QCPColorScale(plot_);
    body->addElement(0, 1, bar_);
    bar_->setType(QCPAxis::atRight);
    bar_->setBarWidth(14);
    // The bar spans the cells' height.
    auto* group = new QCPMarginGroup(plot_);
    plot_->axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    bar_->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    QObject::connect(plot_, &QCustomPlot::beforeReplot, plot_,
                     [this] { fitTexts(plot_->viewport().width(), plot_->viewport().height()); });
}

void ExploreFigure::fitTexts(int width, int height) const
{
    // As many ticks as their labels have room for, with as many decimals as their steps need.
    const auto fit = [](QCPAxis* axis, int length, int perTick) {
        const int ticks = std::clamp(length / perTick, 2, 8);
        axis->ticker()->setTickCount(ticks);
    };
    fit(plot_->xAxis, width - 200, 90);
    fit(plot_->yAxis, height - 120, 45);
    // The title smaller, down to 7 points, or cut short, rather than wider than the figure.
    QFont font = title_->font();
    const QString text = QString::fromStdString(content_.title);
    int size = 11;
    for (; size > 7; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width - 20)
            break;
    }
    font.setPointSize(size);
    title_->setFont(font);
    title_->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(width - 20, 40)));
}

void ExploreFigure::setWindow(const ViewWindow& window, bool youngestLeft)
{
    content_.window = window;
    content_.youngestLeft = youngestLeft;
    plot_->xAxis->setRangeReversed(!youngestLeft);
    plot_->xAxis->setRange(window.youngYear, window.oldYear);
    plot_->yAxis->setRange(window.topMm, window.bottomMm);
}

void ExploreFigure::show(const FigureContent& content)
{
    content_ = content;
    const ViewPlan& plan = content_.plan;
    QCPColorMapData* data = cells_->data();
    if (plan.empty()) {
        data->setSize(0, 0);
        cells_->setVisible(false);
    } else {
        cells_->setVisible(true);
        const int w = content_.values.width, h = content_.values.height;
        // One cell alone is given a twin, so that QCustomPlot can tell its size.
        const int keys = std::max(w, 2), values = std::max(h, 2);
        // One cell alone is given a twin, so that QCustomPlot can tell its size; each of the
        // two then spans half of it.
        const double lowYear = std::min(plan.firstYear, plan.lastYear);
        const double highYear = std::max(plan.firstYear, plan.lastYear);
        const double keyLow = w > 1 ? lowYear : lowYear - plan.cellYears / 4;
        const double keyHigh = w > 1 ? highYear : highYear + plan.cellYears / 4;
        const double top = h > 1 ? plan.firstMm : plan.firstMm - plan.cellMm / 4;
        const double bottom = h > 1 ? plan.lastMm : plan.lastMm + plan.cellMm / 4;
        data->setSize(keys, values);
        data->setRange(QCPRange(keyLow, keyHigh), QCPRange(top, bottom));
        cells_->setDataRange(QCPRange(content_.scale.low, content_.scale.high));
        cells_->invalidate(); // the colours come from updateMapImage
    }
    setWindow(content_.window, content_.youngestLeft);
    updateBar();
    plot_->replot();
}

void ExploreFigure::updateBar()
{
    const ColourScale& s = content_.scale;
    QCPColorGradient gradient;
    gradient.clearColorStops();
    gradient.setLevelCount(350);
    QMap<double, QColor> stops;
    QSharedPointer<QCPAxisTicker> ticker;
    const bool legend = s.map == ColourMap::Legend;
    double low = s.low, high = s.high;
    if (legend) {
        // Each class a band of its own colour, its bounds written beside it.
        auto classes = QSharedPointer<QCPAxisTickerText>(new QCPAxisTickerText);
        const int n = content_.legend.count;
        low = 0;
        high = std::max(n, 1);
        const auto& classOf = [&](int k) -> const LegendClass& { return content_.legend.at(k); };
        for (int k = 1; k <= n && k <= kMostLegendClasses; ++k) {
            const LegendClass& c = classOf(k);
            const double a = (k - 1.0) / high, b = k / high;
            stops[a + 1e-6] = QColourOf(ColourOf(c.colour));
            stops[b - 1e-6] = QColourOf(ColourOf(c.colour));
            // The name in the middle of its band, the bounds at its edges: where a class ends
            // and the next begins one number, or both when they differ. Many classes would
            // crowd twice as many labels: then each band says its name and bounds at once.
            const std::string name = TrimmedText(c.text);
            if (n > kClassesWithEdges) {
                classes->addTick(k - 0.5,
                                 text((name.empty() ? "" : name + ": ") + GeneralText(c.low, 15) +
                                      " to " + GeneralText(c.high, 15)));
                continue;
            }
            if (!name.empty())
                classes->addTick(k - 0.5, text(name));
            std::string edge = GeneralText(c.high, 15);
            if (k < n && k < kMostLegendClasses && classOf(k + 1).low != c.high)
                edge += " | " + GeneralText(classOf(k + 1).low, 15);
            if (k == 1)
                classes->addTick(0, text(GeneralText(c.low, 15)));
            classes->addTick(k, text(edge));
        }
        ticker = classes;
    } else {
        for (int i = 0; i <= 64; ++i) {
            const double t = i / 64.0;
            // The bar's colours from the scale itself, at evenly spaced values.
            const double v = s.logarithmic && s.low > 0 ? s.low * std::pow(s.high / s.low, t)
                                                        : s.low + (s.high - s.low) * t;
            stops[t] = QColourOf(s.colourOf(v));
        }
        if (s.logarithmic)
            ticker = QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog);
        else
            ticker = QSharedPointer<QCPAxisTicker>(new StepTicker);
    }
    if (stops.isEmpty())
        stops[0] = Qt::white;
    gradient.setColorStops(stops);
    bar_->setGradient(gradient);
    bar_->axis()->setTicker(ticker);
    bar_->setDataScaleType(s.logarithmic && !legend ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    bar_->setDataRange(QCPRange(low, high));
    cells_->setDataScaleType(QCPAxis::stLinear);
    // Short lines: the label runs along the bar.
    QStringList lines;
    if (!content_.barLabel.empty())
        lines << text(content_.barLabel);
    if (s.logarithmic && !legend)
        lines << QStringLiteral("%1: 0 or below").arg(colourName(s.underRange));
    lines << QStringLiteral("%1: missing").arg(colourName(s.missing));
    bar_->setLabel(lines.join(QStringLiteral("\n")));
}

namespace {
/// The size a figure of `width` x `height` px is laid out at, in px of 96 dpi, `scale` being
/// its dpi / 96: its texts then come out as large on paper as on a screen.
std::pair<int, int> layoutSize(int width, int height, double scale)
{
    return {std::max(1, static_cast<int>(std::ceil(width / scale))),
            std::max(1, static_cast<int>(std::ceil(height / scale)))};
}
} // namespace

QSize ExploreFigure::cellsAreaAt(int width, int height, int dpi) const
{
    const double scale = dpi / 96.0;
    const auto [w, h] = layoutSize(width, height, scale);
    const QSize before = plot_->size();
    fitTexts(w, h);
    // Laid out by a drawing onto one pixel: QCustomPlot lays out before it draws, and a
    // replot would first make buffers of the whole picture's size.
    QImage pixel(1, 1, QImage::Format_RGB32);
    QCPPainter painter(&pixel);
    plot_->toPainter(&painter, w, h);
    painter.end();
    const QRect area = plot_->axisRect()->rect();
    fitTexts(before.width(), before.height());
    return {std::max(1, static_cast<int>(std::lround(area.width() * scale))),
            std::max(1, static_cast<int>(std::lround(area.height() * scale)))};
}

bool ExploreFigure::write(const std::string& path, FigureOptions::Format format, int width,
                          int height, int dpi, const std::function<bool()>& stopped) const
{
    const auto stop = [&] { return stopped && stopped(); };
    // Drawn at the size that makes its texts as large, on paper at `dpi`, as on a screen of
    // 96 dpi: the picture of width x height pixels is width / scale by height / scale points
    // of 1/96 inch.
    const double scale = dpi / 96.0;
    const auto size = layoutSize(width, height, scale);
    const int w = size.first, h = size.second; // plain names: a lambda below takes them
    if (static_cast<long long>(width) * height > FigureOptions::kMostPixels)
        throw AppError(fileMessage("Unable to write to file", path) + ": " + std::to_string(width) +
                       " x " + std::to_string(height) + " pixels are more than 40 million");
    if (const std::string why = FigureOptions::whySizeTooSmall(width, height, dpi); !why.empty())
        throw AppError(fileMessage("Unable to write to file", path) + ": " + why);
    const QSize before = plot_->size();
    fitTexts(w, h);
    const auto restore = qScopeGuard([&] {
        if (plot_->size() != before)
            plot_->resize(before);
        fitTexts(before.width(), before.height());
    });
    if (format == FigureOptions::Format::Png) {
        // Exactly the pixels asked for: drawn scaled, the part of a pixel past them cut.
        QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
        if (!image.isNull() && !stop()) {
            image.fill(Qt::white);
            QCPPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            plot_->toPainter(&painter, w, h);
            painter.end();
            image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
            image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        } else {
            image = QImage(); // no memory for it, or stopped: not written
        }
        return WritePng(image, path, -1, stopped);
    }
    // Vectors at 96 dpi, a pixel of the screen; the cells go in as they are, compressed
    // without loss.
    const bool pdf = format == FigureOptions::Format::Pdf;
    return WriteVectorPicture(
        path, format, QSize(w, h), 96, text(content_.title),
        [&](QPaintDevice& device) {
            QCPPainter painter;
            if (!painter.begin(&device))
                return false;
            painter.setMode(QCPPainter::pmVectorized);
            painter.setMode(QCPPainter::pmNoCaching);
            if (pdf)
                painter.setRenderHint(QPainter::LosslessImageRendering);
            plot_->toPainter(&painter, w, h);
            return painter.end();
        },
        stopped);
}
