// Materials: colour, user image, built-in textures and the cache.
#include <QImage>
#include <QPainter>

#include "common/settingsfixture.h"
#include "uikit/material/material.h"

namespace {

// setup is called once, yet later changes to these fields show up in updateImg, so a Material
// watches them rather than keeping copies. They must therefore outlive it, which members of the
// fixture do.
class MaterialTest : public qvgtest::SettingsFixture {
protected:
    int kind = 1;
    QString path;
    QColor color = QColor(10, 20, 30);
};

TEST_F(MaterialTest, PlainColourHasNoImageAndFills)
{
    Material m;
    m.setup(kind, path, color);
    // Null means there is no image to draw, and paint then falls back to the colour.
    EXPECT_EQ(m.updateImg(), nullptr);
    QImage canvas(20, 10, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    m.paint(&painter, QSize(20, 10), false);
    // The painter has to finish before the canvas is read.
    painter.end();
    // The bottom right pixel shows that the fill covers the whole size.
    EXPECT_EQ(canvas.pixelColor(19, 9), color);
}

TEST_F(MaterialTest, UserKindWithEmptyPathShowsDarkMarble)
{
    kind = 0;
    Material m;
    m.setup(kind, path, color);
    QImage* img = m.updateImg();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(*img, QImage(":/dark-marble.jpg"));
}

TEST_F(MaterialTest, ChangedPathReloadsAndUnchangedReturnsTheSameImage)
{
    const QString first = QString::fromStdString(dir.file("a.png"));
    const QString second = QString::fromStdString(dir.file("b.png"));
    QImage a(4, 4, QImage::Format_RGB32);
    a.fill(Qt::red);
    a.save(first);
    QImage b(6, 3, QImage::Format_RGB32);
    b.fill(Qt::blue);
    b.save(second);

    kind = 0;
    path = first;
    Material m;
    m.setup(kind, path, color);
    QImage* img = m.updateImg();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->size(), QSize(4, 4));
    // Compares pointers, not contents: a second load of the same file would fail.
    EXPECT_EQ(m.updateImg(), img) << "nothing changed: the cached image";

    path = second;
    // Changing the path is enough; setup is not called again. The old pointer is not used after
    // this, as the image behind it may have been replaced.
    QImage* reloaded = m.updateImg();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->size(), QSize(6, 3));

    path = QString::fromStdString(dir.file("missing.png"));
    EXPECT_EQ(m.updateImg(), nullptr) << "an image that does not load paints the colour";
}

TEST_F(MaterialTest, EveryBuiltInTextureLoads)
{
    Material m;
    m.setup(kind, path, color);
    // The loop counts with the member itself, because that is the variable the Material watches.
    for (kind = 2; kind <= 30; ++kind) {
        QImage* img = m.updateImg();
        ASSERT_NE(img, nullptr) << Settings::getMaterial(kind, color, path).toStdString();
        EXPECT_LE(img->width(), 512);
        EXPECT_LE(img->height(), 512);
        EXPECT_GE(img->width(), 64);
    }
}

TEST_F(MaterialTest, TiledPaintRepeatsTheImage)
{
    kind = 17;   // a square tile
    Material m;
    m.setup(kind, path, color);
    const QImage* img = m.updateImg();
    ASSERT_NE(img, nullptr);
    // Two tiles and 5 pixels wide, one tile and 3 pixels high, so tiles cut off at the edges are
    // covered too.
    QImage canvas(img->width() * 2 + 5, img->height() + 3, QImage::Format_RGB32);
    QPainter painter(&canvas);
    m.paint(&painter, canvas.size(), true);
    painter.end();
    EXPECT_EQ(canvas.pixel(img->width() + 2, 2), img->pixel(2, 2));
    // Lies in the third column and second row of tiles, one pixel in from each side, so it must
    // equal pixel (1, 1) of the image.
    EXPECT_EQ(canvas.pixel(2 * img->width() + 1, img->height() + 1), img->pixel(1, 1));
}

}  // namespace
