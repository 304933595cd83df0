#include "ui/QtCanvas.h"

#include <gtest/gtest.h>

namespace {

QRgb rgb(Colour c)
{
    return RgbOf(c);
}

class QtCanvasTest : public testing::Test {
protected:
    QtCanvasTest()
        : image(60, 40, QImage::Format_RGB32)
        , canvas(image)
    {
        image.fill(Qt::white);
    }
    QRgb at(int x, int y)
    {
        canvas.flush();
        return image.pixel(x, y);
    }
    QImage image;
    QtCanvas canvas;
};

TEST_F(QtCanvasTest, ColoursAreBlueGreenRed)
{
    EXPECT_EQ(rgb(kMissingColour), qRgb(0, 255, 255));
    EXPECT_EQ(rgb(0x0000FF), qRgb(255, 0, 0));
    EXPECT_EQ(rgb(128 * 65793), qRgb(128, 128, 128));
}

TEST_F(QtCanvasTest, RectangleCoversItsLeftAndTopEdgesOnly)
{
    canvas.setPenColour(0x0000FF);
    canvas.setBrushColour(0x00FF00);
    canvas.rectangle(10, 5, 20, 15);
    EXPECT_EQ(at(10, 5), qRgb(255, 0, 0)); // outline in the pen colour
    EXPECT_EQ(at(19, 14), qRgb(255, 0, 0));
    EXPECT_EQ(at(15, 10), qRgb(0, 255, 0)); // inside in the brush colour
    EXPECT_EQ(at(20, 10), qRgb(255, 255, 255));
    EXPECT_EQ(at(15, 15), qRgb(255, 255, 255));
    canvas.rectangle(30, 5, 30, 15); // no width: nothing
    EXPECT_EQ(at(30, 10), qRgb(255, 255, 255));
}

TEST_F(QtCanvasTest, LinesPaintBothEnds)
{
    canvas.setPenColour(kBlack);
    canvas.moveTo(10, 20);
    canvas.lineTo(30, 20);
    EXPECT_EQ(at(10, 20), qRgb(0, 0, 0));
    EXPECT_EQ(at(30, 20), qRgb(0, 0, 0));
    EXPECT_EQ(at(31, 20), qRgb(255, 255, 255));
}

TEST_F(QtCanvasTest, PutPixelsMatchesRectanglesAndKeepsMarkedPixels)
{
    std::vector<Colour> pixels(60 * 40, Canvas::kKeepPixel);
    for (int y = 3; y < 9; ++y)
        for (int x = 4; x < 7; ++x)
            pixels[std::size_t(y * 60 + x)] = kMissingColour;
    canvas.setPenColour(kBlack);
    canvas.setBrushColour(kBlack);
    canvas.rectangle(0, 0, 60, 2);
    canvas.putPixels(pixels, 60, 40);
    EXPECT_EQ(at(4, 3), qRgb(0, 255, 255));
    EXPECT_EQ(at(6, 8), qRgb(0, 255, 255));
    EXPECT_EQ(at(7, 8), qRgb(255, 255, 255));
    EXPECT_EQ(at(5, 1), qRgb(0, 0, 0)); // kept

    QImage viaRectangles(60, 40, QImage::Format_RGB32);
    viaRectangles.fill(Qt::white);
    {
        QtCanvas other(viaRectangles);
        other.setPenColour(kBlack);
        other.setBrushColour(kBlack);
        other.rectangle(0, 0, 60, 2);
        other.setPenColour(kMissingColour);
        other.setBrushColour(kMissingColour);
        other.rectangle(4, 3, 7, 9);
    }
    canvas.flush();
    EXPECT_EQ(image, viaRectangles);
}

TEST_F(QtCanvasTest, TextOnTheBrushColour)
{
    canvas.setBrushColour(0x00FF00);
    canvas.textOut(2, 2, "Wy");
    const int w = canvas.textWidth("Wy");
    EXPECT_GT(w, 0);
    EXPECT_EQ(at(2, 2), qRgb(0, 255, 0)); // the text's background, top left
    EXPECT_EQ(at(2 + w, 2), qRgb(255, 255, 255));
}

// On a high-resolution screen (a device pixel ratio of 2) every logical pixel is a 2 x 2 block
// of what the same drawing leaves at ratio 1: cells, outlines, lines and pixel runs alike.
TEST(QtCanvasRatio, EachLogicalPixelIsABlockAtRatioTwo)
{
    const auto draw = [](QImage& image) {
        QtCanvas c(image);
        EXPECT_EQ(c.width(), 60);
        EXPECT_EQ(c.height(), 40);
        c.setPenColour(0x0000FF);
        c.setBrushColour(0x00FF00);
        c.rectangle(10, 5, 20, 15);
        c.setPenColour(0x123456);
        c.setBrushColour(0x123456);
        c.rectangle(25, 5, 26, 30);
        c.setPenColour(kBlack);
        c.moveTo(2, 35);
        c.lineTo(55, 35);
        c.lineTo(55, 2);
        std::vector<Colour> pixels(60 * 40, Canvas::kKeepPixel);
        for (int x = 30; x < 50; ++x)
            pixels[std::size_t(20 * 60 + x)] = x % 2 ? kMissingColour : 0xFF00FF;
        c.putPixels(pixels, 60, 40);
        c.flush();
    };
    QImage one(60, 40, QImage::Format_RGB32);
    one.fill(Qt::white);
    draw(one);
    QImage two(120, 80, QImage::Format_RGB32);
    two.setDevicePixelRatio(2);
    two.fill(Qt::white);
    draw(two);
    int differences = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            for (int d = 0; d < 4; ++d)
                if (two.pixel(2 * x + d % 2, 2 * y + d / 2) != one.pixel(x, y) && differences++ < 5)
                    ADD_FAILURE() << "logical pixel (" << x << ", " << y << ")";
    EXPECT_EQ(differences, 0);
}

// At a ratio that is no whole number, a fill to the image's edge reaches its last device pixel.
TEST(QtCanvasRatio, FractionalRatioReachesTheEdges)
{
    QImage image(15, 13, QImage::Format_RGB32); // 10 x 9 logical pixels at 1.5, rounded
    image.setDevicePixelRatio(1.5);
    image.fill(Qt::white);
    QtCanvas c(image);
    EXPECT_EQ(c.width(), 10);
    EXPECT_EQ(c.height(), 9);
    c.setPenColour(0x0000FF);
    c.setBrushColour(0x0000FF);
    c.rectangle(0, 0, 10, 9);
    c.flush();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(image.pixel(x, y), qRgb(255, 0, 0)) << x << ", " << y;
    image.fill(Qt::white);
    std::vector<Colour> pixels(90, 0x00FF00);
    c.putPixels(pixels, 10, 9);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(image.pixel(x, y), qRgb(0, 255, 0)) << x << ", " << y;
}

// Text at ratio 2 is drawn at full resolution in the same logical place.
TEST(QtCanvasRatio, TextKeepsItsLogicalPlace)
{
    QImage two(200, 60, QImage::Format_RGB32);
    two.setDevicePixelRatio(2);
    two.fill(Qt::white);
    QtCanvas c(two);
    c.setBrushColour(0x00FF00);
    c.textOut(10, 5, "Depth");
    const int w = c.textWidth("Depth");
    c.flush();
    EXPECT_EQ(two.pixel(2 * 10, 2 * 5), qRgb(0, 255, 0)); // the text's background
    EXPECT_EQ(two.pixel(2 * (10 + w) - 1, 2 * 5), qRgb(0, 255, 0));
    EXPECT_EQ(two.pixel(2 * (10 + w) + 1, 2 * 5), qRgb(255, 255, 255));
}

} // namespace
