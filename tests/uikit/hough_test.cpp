/*
 * Draws small synthetic images, runs the circle detector on them and checks the result pixel by
 * pixel. The first tests look at the edge image alone, the next ones at the full detection, where
 * found circles are drawn in yellow on a copy of the source. The last test calls the voting and
 * drawing helpers directly and checks that both visit the same points and skip those outside.
 * Because the sources are black, white or plain, a yellow pixel in a result can only come from the
 * detector.
 */
#include <cmath>

#include <QColor>
#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include "uikit/hough/houghcircledetector.h"

namespace {

// qRgb gives an opaque colour, the form in which QImage::pixel returns pixels of formats without
// alpha, so the two compare directly.
const QRgb yellow = qRgb(255, 255, 0);

QImage blank(int w, int h, QRgb colour = qRgb(0, 0, 0))
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the fill is needed.
    img.fill(colour);
    return img;
}

// A white disc on black.
QImage disc(int w, int h, int cx, int cy, int r)
{
    QImage img = blank(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}

int countYellow(const QImage& img)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(x, y) == yellow) ++n;
    return n;
}

// The edge image has one bit per pixel, so the index is read rather than the colour; 1 marks an
// edge.
int countEdges(const QImage& edges)
{
    int n = 0;
    for (int x = 0; x < edges.width(); ++x)
        for (int y = 0; y < edges.height(); ++y)
            if (edges.pixelIndex(x, y) == 1) ++n;
    return n;
}

TEST(HoughCircles, UniformImageHasNoEdgesAndComesBackPlain)
{
    const QImage src = blank(40, 30, qRgb(90, 140, 200));
    const QImage e = HoughCircleDetector::edges(src);
    EXPECT_EQ(e.format(), QImage::Format_Mono);
    EXPECT_EQ(e.size(), src.size());
    EXPECT_EQ(countEdges(e), 0);

    // 0 and 0 leave the radius range to the detector; the second disc below, of radius 20, is
    // found with the same arguments.
    const QImage out = HoughCircleDetector::detect(src, 0, 0);
    EXPECT_EQ(out.format(), QImage::Format_RGB888);
    // QImage equality needs matching formats, hence the conversion of the source.
    EXPECT_EQ(out, src.convertToFormat(QImage::Format_RGB888));
}

TEST(HoughCircles, StepGivesEdgesOnBothSides)
{
    QImage src = blank(20, 10);
    for (int x = 10; x < 20; ++x)
        for (int y = 0; y < 10; ++y) src.setPixel(x, y, qRgb(255, 255, 255));
    const QImage e = HoughCircleDetector::edges(src);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool edge = e.pixelIndex(x, y) == 1;
            // The step lies between columns 9 and 10 and marks both. Pixels on the image border,
            // such as column 0 or row 0, must not count as edges by themselves.
            EXPECT_EQ(edge, x == 9 || x == 10) << x << "," << y;
        }
    }
}

TEST(HoughCircles, FindsADiscWhereItIs)
{
    // The first case gives a range of 8 to 16 around its radius 12; the second passes zeros.
    struct Case { int w, h, cx, cy, r; unsigned minR, maxR; };
    const Case cases[] = {
        {64, 64, 30, 34, 12, 8, 16},
        {80, 60, 50, 28, 20, 0, 0},
    };
    for (const Case& c : cases) {
        const QImage out = HoughCircleDetector::detect(disc(c.w, c.h, c.cx, c.cy, c.r), c.minR, c.maxR);
        ASSERT_EQ(out.size(), QSize(c.w, c.h));
        EXPECT_GT(countYellow(out), 0) << "radius " << c.r;
        // Every drawn point lies near the true circle.
        for (int x = 0; x < c.w; ++x) {
            for (int y = 0; y < c.h; ++y) {
                if (out.pixel(x, y) != yellow) continue;
                const double d = std::hypot(x - c.cx, y - c.cy);
                // Neighbouring centres and radii may also gather enough votes, so points up to 3
                // pixels off the true circle are accepted.
                EXPECT_NEAR(d, c.r, 3.0) << x << "," << y;
            }
        }
        // The circle itself is marked all round.
        for (const QPoint& p : {QPoint(c.cx + c.r, c.cy), QPoint(c.cx - c.r, c.cy),
                                QPoint(c.cx, c.cy + c.r), QPoint(c.cx, c.cy - c.r)}) {
            // Looks at the 3 by 3 block around the point, since the drawn circle may be one pixel
            // off. valid keeps the reads inside the image.
            bool near = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (out.valid(p.x() + dx, p.y() + dy) && out.pixel(p.x() + dx, p.y() + dy) == yellow) near = true;
            EXPECT_TRUE(near) << p.x() << "," << p.y();
        }
    }
}

TEST(HoughCircles, NoCircleOutsideTheRadiusRangeOrFromFewEdges)
{
    const QImage src = disc(64, 64, 32, 32, 12);
    // The disc has radius 12. The ranges 20 to 20 and 15 to 25 miss it; 20 to 10 is reversed and
    // must find nothing, although 12 lies between the two numbers.
    for (auto range : {std::make_pair(20u, 20u), std::make_pair(20u, 10u), std::make_pair(15u, 25u)})
        EXPECT_EQ(countYellow(HoughCircleDetector::detect(src, range.first, range.second)), 0)
            << range.first << ".." << range.second;

    // A single dot has only a handful of edge pixels: two votes each cannot
    // pass the threshold of any radius.
    QImage dot = blank(50, 50);
    dot.setPixel(25, 25, qRgb(255, 255, 255));
    // Allows at most 12 edge pixels for the dot, as 2 * 12 = 24.
    EXPECT_LE(2 * countEdges(HoughCircleDetector::edges(dot)), 24);
    EXPECT_EQ(countYellow(HoughCircleDetector::detect(dot, 0, 0)), 0);

    EXPECT_TRUE(HoughCircleDetector::detect(QImage(), 0, 0).isNull());
}

TEST(HoughCircles, VotesAndPointsOutsideAreSkipped)
{
    // Indexed as plane[x][y]: 10 columns of 8 rows.
    HoughCircleDetector::VotePlane plane(10, std::vector<std::uint32_t>(8, 0));
    HoughCircleDetector::accum_circle(plane, QPoint(0, 0), 5);   // mostly outside
    HoughCircleDetector::accum_pixel(plane, QPoint(-1, 3));
    // Rows end at 7, so y 8 is the first one outside, just as x -1 is the last one before the
    // plane.
    HoughCircleDetector::accum_pixel(plane, QPoint(3, 8));
    unsigned total = 0;
    for (const auto& column : plane)
        for (std::uint32_t v : column) total += v;
    EXPECT_GT(total, 0u);
    // A circle of radius 5 around the origin crosses the axes at (5, 0) and (0, 5). Exactly one
    // vote each shows that points shared by two arcs are not counted twice.
    EXPECT_EQ(plane[5][0], 1u);
    EXPECT_EQ(plane[0][5], 1u);

    QImage img = blank(10, 8).convertToFormat(QImage::Format_RGB888);
    HoughCircleDetector::draw_circle(img, QPoint(0, 0), 5, Qt::yellow);
    // Columns end at 9, so this point must be dropped, not wrapped into another row.
    HoughCircleDetector::draw_pixel(img, QPoint(10, 0), Qt::yellow);
    EXPECT_EQ(img.pixel(5, 0), yellow);
    EXPECT_EQ(img.pixel(0, 5), yellow);
    // Drawing visits the same points that voting does.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 8; ++y) EXPECT_EQ(img.pixel(x, y) == yellow, plane[x][y] > 0) << x << "," << y;
}

}  // namespace
