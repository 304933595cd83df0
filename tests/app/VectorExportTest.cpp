#include "app/FakeDialogs.h"
#include "app/MainWindow.h"
#include "data/DataFiles.h"
#include "TempFolder.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

namespace {

/// Text of a file.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Runs a program and gives its standard output; empty when it failed.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

class VectorExport : public testing::Test {
protected:
    VectorExport()
    {
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<MainWindow>(std::move(fake));
        Session& s = window->state();
        window->rdgrpNoGraphs->setItemIndex(1);
        s.run(1).path = data1 =
            folder.write("corg(g per kg).asg", contentOf(EXAMPLES "/corg40.asg"));
        s.run(2).path = folder.write("clay30.asg", contentOf(EXAMPLES "/clay30.asg"));
        ScanDataFiles(s, 2, true);
        s.grayscale = true;
        window->showGraphs();
    }
    /// Every pixel of the cells of `image` (away from the edges of a cell, where a renderer
    /// may blend) equals the page's pixel `offset` lower.
    void expectCellsMatch(const QImage& page, ImageControl* image, QPoint offset)
    {
        const QImage shown = image->image().convertToFormat(QImage::Format_RGB32);
        int compared = 0, differing = 0;
        for (int y = 1; y + 1 < shown.height(); y += 3)
            for (int x = 1; x + 1 < shown.width(); x += 3) {
                if (!image->cells.at(x, y))
                    continue;
                const QRgb c = shown.pixel(x, y);
                bool uniform = true;
                for (int dy = -1; dy <= 1 && uniform; ++dy)
                    for (int dx = -1; dx <= 1 && uniform; ++dx)
                        uniform = shown.pixel(x + dx, y + dy) == c;
                if (!uniform)
                    continue;
                ++compared;
                if (page.pixel(x + offset.x(), y + offset.y()) != c)
                    ++differing;
            }
        EXPECT_GT(compared, 1000);
        EXPECT_EQ(differing, 0) << "of " << compared;
    }

    TempFolder folder;
    FakeDialogs* dialogs;
    std::unique_ptr<MainWindow> window;
    std::string data1;
};

TEST_F(VectorExport, PdfHoldsTheTextsAndTheCellsAsDrawn)
{
    const std::string pdf = (folder.path() / "graph.pdf").string();
    dialogs->saves.push_back(pdf);
    window->saveImage(window->Image1);
    ASSERT_TRUE(dialogs->errors.empty());
    EXPECT_EQ(contentOf(pdf).rfind("%PDF-", 0), 0u);
    // The title, the units and the key's texts are text, not pixels.
    const QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")}));
    EXPECT_TRUE(text.contains(QStringLiteral("corg(g per kg).asg UNITS: g/kg")) ||
                text.contains(QStringLiteral("corg(g per kg).asg   UNITS:  g/kg")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("missing"))) << text.toStdString();
    // Rendered at one pixel a point: the key above, the graph's cells as on the screen.
    const QString prefix = QString::fromStdString((folder.path() / "page").string());
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), QString::fromStdString(pdf), prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(1000, 30 + 200));
    expectCellsMatch(page.convertToFormat(QImage::Format_RGB32), window->Image1, QPoint(0, 30));
}

TEST_F(VectorExport, SvgHoldsTheTextsAndTheCellsAsDrawn)
{
    const std::string svg = (folder.path() / "graph.SVG").string();
    dialogs->saves.push_back(svg);
    window->saveImage(window->Image2);
    ASSERT_TRUE(dialogs->errors.empty());
    const std::string content = contentOf(svg);
    EXPECT_NE(content.find("clay30.asg"), std::string::npos);
    EXPECT_NE(content.find("<image"), std::string::npos); // the cells, as one image
    QSvgRenderer renderer(QString::fromStdString(svg));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 1000, 230));
    QImage page(renderer.viewBox().size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    renderer.render(&painter);
    painter.end();
    expectCellsMatch(page, window->Image2, QPoint(0, 30));
}

TEST_F(VectorExport, NeverOverAFileTheRunReadsNorHalfWritten)
{
    const std::string before = contentOf(data1);
    // A data file of the run, named with the suffix of a vector drawing.
    const std::string pdfNamed = data1.substr(0, data1.size() - 4) + ".pdf";
    std::filesystem::create_symlink(data1, pdfNamed);
    dialogs->saves.push_back(pdfNamed);
    window->saveImage(window->Image1);
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].contains("it is a file this run reads"));
    EXPECT_EQ(contentOf(data1), before);
    // A folder that is not there: an error, nothing written.
    const std::string nowhere = (folder.path() / "none" / "graph.svg").string();
    dialogs->saves.push_back(nowhere);
    window->saveImage(window->Image1);
    EXPECT_EQ(dialogs->errors.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // The animation panels and the climate strip stay PNG only.
    dialogs->saves.push_back((folder.path() / "strip.png").string());
    window->saveImage(window->Image4);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "strip.png"));
}

/// vosterim-render with `options` over a copy of the example batch of static graphs, in
/// `folder`; the output folder, or an empty path when the run failed.
std::filesystem::path renderGraphs(const TempFolder& folder, const QStringList& options)
{
    const std::filesystem::path batch = folder.path() / "graphs";
    std::filesystem::copy(std::filesystem::path(EXAMPLES) / "batch" / "graphs", batch,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path out = folder.path() / "out";
    QProcess process;
    process.start(QStringLiteral(VOSTERIM_RENDER),
                  options + QStringList{QStringLiteral("--quiet"),
                                        QString::fromStdString(batch.string()),
                                        QString::fromStdString(out.string())});
    const bool ended = process.waitForFinished(120000);
    EXPECT_TRUE(ended && process.exitCode() == 0) << process.readAllStandardError().toStdString();
    return ended && process.exitCode() == 0 ? out : std::filesystem::path();
}

TEST(RenderVector, DrawingPdfAndSvgBesideThePng)
{
    TempFolder folder;
    const std::filesystem::path out =
        renderGraphs(folder, {QStringLiteral("--pdf"), QStringLiteral("--svg")});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(contentOf((out / "drawing.pdf").string()).rfind("%PDF-", 0), 0u);
    // The SVG page is the PNG drawing's area, and shows what it shows: every pixel that
    // stands amid pixels of its own colour (away from the edges of texts and cells, where a
    // renderer may blend) is the same.
    const QImage png = QImage(QString::fromStdString((out / "drawing.png").string()))
                           .convertToFormat(QImage::Format_RGB32);
    QSvgRenderer renderer(QString::fromStdString((out / "drawing.svg").string()));
    ASSERT_TRUE(renderer.isValid());
    ASSERT_EQ(renderer.viewBox().size(), png.size());
    QImage page(png.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    renderer.render(&painter);
    painter.end();
    int compared = 0, differing = 0;
    for (int y = 1; y + 1 < png.height(); y += 2)
        for (int x = 1; x + 1 < png.width(); x += 2) {
            const QRgb c = png.pixel(x, y);
            bool uniform = true;
            for (int dy = -1; dy <= 1 && uniform; ++dy)
                for (int dx = -1; dx <= 1 && uniform; ++dx)
                    uniform = png.pixel(x + dx, y + dy) == c;
            if (!uniform || c == qRgb(255, 255, 255))
                continue;
            ++compared;
            differing += page.pixel(x, y) != c;
        }
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(differing, 0) << "of " << compared;
}

// Every text of an SVG drawing names a CSS generic family (alone or as the last fallback), so
// that a viewer without fontconfig's aliases does not fall back to a serif font.
TEST(RenderVector, SvgNamesFontsAViewerKnows)
{
    TempFolder folder;
    const std::filesystem::path out = renderGraphs(folder, {QStringLiteral("--svg")});
    ASSERT_FALSE(out.empty());
    std::ifstream in(out / "drawing.svg");
    const QString svg = QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    const std::set<QString> generic{"serif", "sans-serif", "monospace"};
    std::set<QString> named;
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    for (auto m = family.globalMatch(svg); m.hasNext();)
        named.insert(m.next().captured(1));
    ASSERT_FALSE(named.empty());
    for (const QString& name : named) {
        const QString last = name.section(QLatin1Char(','), -1).trimmed().remove(QLatin1Char('\''));
        EXPECT_TRUE(generic.count(last)) << name.toStdString();
    }
}

// A pipe (or a device, as /dev/null is to root) named as the target of a saved image is
// refused and stays what it is: it is never replaced by a plain file.
TEST_F(VectorExport, APipeIsNeverReplaced)
{
    for (const char* name : {"pipe.pdf", "pipe.svg", "pipe.png"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path pipe = folder.path() / name;
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
        dialogs->saves.push_back(pipe.string());
        const std::size_t errors = dialogs->errors.size();
        window->saveImage(window->Image1);
        EXPECT_EQ(dialogs->errors.size(), errors + 1);
        EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(pipe)));
    }
}

} // namespace
