#include "ui/FigureParts.h"

#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/NumberText.h"
#include "core/Threads.h"
#include "ui/PictureFile.h"
#include "ui/QtColour.h"

#include <QComboBox>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

CellColourMap::CellColourMap(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPColorMap(keyAxis, valueAxis)
{
    setInterpolate(false);
    setTightBoundary(false);
}

void CellColourMap::showContent(const FigureContent* shown)
{
    content = shown;
    const ViewPlan& plan = content->plan;
    QCPColorMapData* cells = data();
    if (plan.empty()) {
        cells->setSize(0, 0);
        setVisible(false);
        return;
    }
    setVisible(true);
    const int w = content->values.width, h = content->values.height;
    // One cell alone is given a twin, so that QCustomPlot can tell its size; each of the two
    // then spans half of it.
    const int keys = std::max(w, 2), values = std::max(h, 2);
    const double lowYear = std::min(plan.firstYear, plan.lastYear);
    const double highYear = std::max(plan.firstYear, plan.lastYear);
    const double keyLow = w > 1 ? lowYear : lowYear - plan.cellYears / 4;
    const double keyHigh = w > 1 ? highYear : highYear + plan.cellYears / 4;
    const double top = h > 1 ? plan.firstMm : plan.firstMm - plan.cellMm / 4;
    const double bottom = h > 1 ? plan.lastMm : plan.lastMm + plan.cellMm / 4;
    cells->setSize(keys, values);
    cells->setRange(QCPRange(keyLow, keyHigh), QCPRange(top, bottom));
    setDataRange(QCPRange(content->scale.low, content->scale.high));
    invalidate(); // the colours come from updateMapImage
}

void CellColourMap::draw(QCPPainter* painter)
{
    // On paper (PDF, SVG) the cells go in as one image of a pixel per cell, not through the
    // buffer of three times the page's resolution QCustomPlot draws a map into there: a figure
    // of many pixels at a low resolution would take gigabytes. A cell image never has more
    // pixels than the figure.
    const QCPPainter::PainterModes modes = painter->modes();
    painter->setMode(QCPPainter::pmVectorized, false);
    QCPColorMap::draw(painter);
    painter->setModes(modes);
}

void CellColourMap::updateMapImage()
{
    const int keys = mMapData->keySize(), values = mMapData->valueSize();
    mMapImage = QImage(QSize(keys, values), QImage::Format_RGB32);
    mUndersampledMapImage = QImage();
    if (content && !content->plan.empty()) {
        const FigureContent& c = *content;
        const int width = c.values.width, height = c.values.height;
        // The lines' memory taken here, once: QImage::scanLine is not for two threads.
        uchar* const bits = mMapImage.bits();
        const qsizetype bytesPerLine = mMapImage.bytesPerLine();
        const auto colourLines = [&, bits, bytesPerLine](int from, int to) {
            for (int line = from; line < to; ++line) {
                // Line 0 of the image holds the highest value index, as QCustomPlot draws it.
                const int j = values - 1 - line;
                const int y = std::min(j, height - 1);
                auto* pixels = reinterpret_cast<QRgb*>(bits + bytesPerLine * line);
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
                    pixels[i] = RgbOf(c.scale.colourOf(c.shown(x, y), &c.legend));
                }
            }
        };
        // Many cells are coloured on both cores, half the lines each.
        const int half = static_cast<long long>(keys) * values >= 20000 && SecondCore::available()
                             ? values / 2
                             : values;
        SecondCore other;
        if (half < values)
            other.start([&] { colourLines(half, values); });
        colourLines(0, half);
        other.join();
    } else {
        mMapImage.fill(Qt::white);
    }
    mMapImageInvalidated = false;
}

double StepTicker::getTickStep(const QCPRange& range)
{
    step_ = QCPAxisTicker::getTickStep(range);
    largest_ = std::max(std::abs(range.lower), std::abs(range.upper));
    return step_;
}

QVector<double> StepTicker::createTickVector(double tickStep, const QCPRange& range)
{
    if (!calendar_ || !(tickStep > 0))
        return QCPAxisTicker::createTickVector(tickStep, range);
    // Years AD from 1 on, years BC (1 - the astronomical year) before: each a whole number of
    // steps, placed at its year BP.
    const double adLow = kPresentYearAd - range.upper, adHigh = kPresentYearAd - range.lower;
    QVector<double> ticks;
    if ((adHigh - adLow) / tickStep > 1000)
        return QCPAxisTicker::createTickVector(tickStep, range);
    for (double k = std::ceil(std::max(adLow, 1.0) / tickStep); k * tickStep <= adHigh; ++k)
        if (k * tickStep >= 1)
            ticks.push_back(kPresentYearAd - k * tickStep);
    // BC b is the astronomical year 1 - b.
    for (double k = std::ceil((1 - std::min(adHigh, 0.0)) / tickStep); 1 - k * tickStep >= adLow;
         ++k)
        if (k * tickStep >= 1)
            ticks.push_back(kPresentYearAd - (1 - k * tickStep));
    std::sort(ticks.begin(), ticks.end());
    return ticks;
}

QString StepTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    if (!calendar_)
        return QString::fromStdString(TickText(tick, step_, largest_));
    const double ad = kPresentYearAd - tick;
    const double largest = largest_ + kPresentYearAd;
    return QString::fromStdString(ad >= 1 ? TickText(ad, step_, largest)
                                          : TickText(1 - ad, step_, largest) + " BC");
}

namespace {

/// Up to this many classes, the legend's bar labels the bounds at the bands' edges apart from
/// the names.
constexpr int kClassesWithEdges = 7;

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

void ShowScaleOnBar(QCPColorScale* bar, const ColourScale& s, const ClassLegend& legendShown,
                    const std::string& label, bool missingInView)
{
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
        const int n = legendShown.count;
        low = 0;
        high = std::max(n, 1);
        const auto& classOf = [&](int k) -> const LegendClass& { return legendShown.at(k); };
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
    bar->setGradient(gradient);
    bar->axis()->setTicker(ticker);
    bar->setDataScaleType(s.logarithmic && !legend ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    bar->setDataRange(QCPRange(low, high));
    // Short lines: the label runs along the bar.
    QStringList lines;
    if (!label.empty())
        lines << text(label);
    if (s.logarithmic && !legend)
        lines << QStringLiteral("%1: 0 or below").arg(colourName(s.underRange));
    if (missingInView)
        lines << QStringLiteral("%1: missing").arg(colourName(s.missing));
    bar->setLabel(lines.join(QStringLiteral("\n")));
}

void ShowTitleRow(QCustomPlot* plot, QCPTextElement* title, bool titled)
{
    if (titled != (title->layout() != nullptr)) {
        if (titled) {
            plot->plotLayout()->insertRow(0);
            plot->plotLayout()->addElement(0, 0, title);
        } else {
            plot->plotLayout()->take(title);
            plot->plotLayout()->simplify();
        }
    }
    title->setVisible(titled);
}

void SetUpCellAxes(QCPAxis* years, QCPAxis* depths)
{
    years->setLabel(QStringLiteral("Years BP"));
    depths->setLabel(QStringLiteral("Depth (mm)"));
    depths->setRangeReversed(true); // the surface at the top
    years->setTicker(QSharedPointer<QCPAxisTicker>(new StepTicker));
    depths->setTicker(QSharedPointer<QCPAxisTicker>(new StepTicker));
}

QString YearField(double year)
{
    const double hundredths = std::round(year * 100) / 100;
    return std::fabs(hundredths - std::round(year)) < 0.005
               ? QString::number(std::round(year), 'f', 0)
               : QString::fromStdString(YearText(hundredths));
}

QComboBox* NewYearsChoice(QWidget* parent)
{
    auto* choice = new QComboBox(parent);
    choice->setObjectName(QStringLiteral("years"));
    choice->addItems({QStringLiteral("Years BP"), QStringLiteral("Year AD")});
    choice->setCurrentIndex(1);
    choice->hide();
    return choice;
}

void ShowYearsAs(QCPAxis* years, bool calendar)
{
    if (auto* ticker = dynamic_cast<StepTicker*>(years->ticker().data()))
        ticker->setCalendar(calendar);
    years->setLabel(calendar ? QStringLiteral("Year AD") : QStringLiteral("Years BP"));
}

std::pair<int, int> LayoutSize(int width, int height, double scale)
{
    return {std::max(1, static_cast<int>(std::ceil(width / scale))),
            std::max(1, static_cast<int>(std::ceil(height / scale)))};
}

void LayOutPlot(QCustomPlot* plot, int width, int height)
{
    // Laid out by a drawing onto one pixel: QCustomPlot lays out before it draws, and a replot
    // would first make buffers of the whole picture's size.
    QImage pixel(1, 1, QImage::Format_RGB32);
    QCPPainter painter(&pixel);
    plot->toPainter(&painter, width, height);
    painter.end();
}

bool WritePlotFigure(QCustomPlot* plot, const std::string& path, FigureOptions::Format format,
                     int width, int height, int dpi, const std::string& title,
                     const std::function<void(int, int)>& fitTexts,
                     const std::function<bool()>& stopped)
{
    const auto stop = [&] { return stopped && stopped(); };
    // Drawn at the size that makes its texts as large, on paper at `dpi`, as on a screen of
    // 96 dpi: the picture of width x height pixels is width / scale by height / scale points
    // of 1/96 inch.
    const double scale = dpi / 96.0;
    const auto size = LayoutSize(width, height, scale);
    const int w = size.first, h = size.second; // plain names: a lambda below takes them
    if (static_cast<long long>(width) * height > FigureOptions::kMostPixels)
        throw AppError(fileMessage("Unable to write to file", path) + ": " + std::to_string(width) +
                       " x " + std::to_string(height) + " pixels are more than 40 million");
    if (const std::string why = FigureOptions::whySizeTooSmall(width, height, dpi); !why.empty())
        throw AppError(fileMessage("Unable to write to file", path) + ": " + why);
    const QSize before = plot->size();
    fitTexts(w, h);
    const auto restore = qScopeGuard([&] {
        if (plot->size() != before)
            plot->resize(before);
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
            plot->toPainter(&painter, w, h);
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
        path, format, QSize(w, h), 96, text(title),
        [&](QPaintDevice& device) {
            QCPPainter painter;
            if (!painter.begin(&device))
                return false;
            painter.setMode(QCPPainter::pmVectorized);
            painter.setMode(QCPPainter::pmNoCaching);
            if (pdf)
                painter.setRenderHint(QPainter::LosslessImageRendering);
            plot->toPainter(&painter, w, h);
            return painter.end();
        },
        stopped);
}
