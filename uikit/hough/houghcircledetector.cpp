/*
 * Finds circles by letting edge pixels vote for possible centres. detect marks the edges with
 * Sobel kernels, then for each radius has every edge pixel raise the counters on a circle of that
 * radius around itself, so the centre of a real circle collects votes from its whole outline.
 * Counters above a threshold that grows with the radius become circles in the result. Voting and
 * drawing share midpointCircle, and both drop points that fall outside their target.
 */
#include "uikit/hough/houghcircledetector.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QPoint>

namespace {

// Mirrors a coordinate into [0, size) without repeating the border pixel.
int mirror(int v, int size)
{
    // A single row or column has no neighbour to mirror to: v = 1 would give -1 below. With size
    // 5, -1 becomes 1 and 5 becomes 3.
    if (size == 1) return 0;
    if (v < 0) return -v;
    if (v >= size) return 2 * size - 2 - v;
    return v;
}

int grey(QRgb c)
{
    return (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32;
}

// Midpoint circle: calls visit(x, y) for every point of the circle.
template <typename Visit>
void midpointCircle(int cx, int cy, int r, Visit visit)
{
    visit(cx, cy + r);
    visit(cx, cy - r);
    visit(cx + r, cy);
    visit(cx - r, cy);
    if (r <= 0) return;

    // The sign of f tells when y must step down to stay on the circle. For r = 5 the loop reaches
    // the offsets (1,5), (2,5), (3,4) and (4,3); the last repeats the eight points of the third,
    // so 28 pixels get 36 visits.
    int f = 1 - r;
    int ddx = 1;
    int ddy = -2 * r;
    int x = 0;
    int y = r;
    while (x < y) {
        if (f >= 0) {
            --y;
            ddy += 2;
            f += ddy;
        }
        ++x;
        ddx += 2;
        f += ddx;
        visit(cx + x, cy + y);
        visit(cx - x, cy + y);
        visit(cx + x, cy - y);
        visit(cx - x, cy - y);
        visit(cx + y, cy + x);
        visit(cx - y, cy + x);
        visit(cx + y, cy - x);
        visit(cx - y, cy - x);
    }
}

}  // namespace

QImage HoughCircleDetector::edges(const QImage& source)
{
    const int w = source.width();
    const int h = source.height();
    QImage out(w, h, QImage::Format_Mono);
    if (out.isNull()) return out;
    out.setColorCount(2);
    out.setColor(0, qRgb(0, 0, 0));
    out.setColor(1, qRgb(255, 255, 255));
    // A new QImage has uninitialised pixels, and the loop below sets only the edges.
    out.fill(0);

    static const int kernelA[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
    static const int kernelB[3][3] = {{1, 2, 1}, {0, 0, 0}, {-1, -2, -1}};

    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            double a = 0;
            double b = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const int g = grey(source.pixel(mirror(x + dx, w), mirror(y + dy, h)));
                    a += kernelA[dx + 1][dy + 1] * g;
                    b += kernelB[dx + 1][dy + 1] * g;
                }
            }
            // The kernel weights a straight step between two flat areas by 4: 32 grey levels give
            // 128 and stay black, 33 give 132 and become an edge.
            if (std::sqrt(a * a + b * b) > 128) out.setPixel(x, y, 1);
        }
    }
    return out;
}

QImage HoughCircleDetector::detect(const QImage& source, unsigned minR, unsigned maxR)
{
    QImage result = source.convertToFormat(QImage::Format_RGB888);
    if (maxR == 0) maxR = static_cast<unsigned>(std::min(source.width(), source.height()) / 2);
    if (minR == 0) minR = 5;
    if (maxR <= minR || source.isNull()) return result;

    // Edges come from the source, not from result, so circles already drawn never vote.
    const QImage edge = edges(source);
    const int w = edge.width();
    const int h = edge.height();

    std::vector<QPoint> edgePixels;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (edge.pixelIndex(x, y) == 1) edgePixels.emplace_back(x, y);

    // Each radius is judged on its own plane, so one plane is reused.
    VotePlane plane;
    const QColor yellow(Qt::yellow);
    for (unsigned r = minR; r < maxR; ++r) {
        plane.assign(static_cast<size_t>(w), std::vector<std::uint32_t>(static_cast<size_t>(h), 0));
        for (const QPoint& p : edgePixels) accum_circle(plane, p, r);

        // For r = 5 the product 24.5 is cut to 24, so a centre needs at least 25 of the 36 votes
        // that a complete outline gives.
        const std::uint32_t threshold = static_cast<std::uint32_t>(4.9 * r);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (plane[x][y] > threshold) draw_circle(result, QPoint(x, y), r, yellow);
    }
    return result;
}

void HoughCircleDetector::accum_circle(VotePlane& plane, const QPoint& centre, unsigned r)
{
    midpointCircle(centre.x(), centre.y(), static_cast<int>(r),
                   [&plane](int x, int y) { accum_pixel(plane, QPoint(x, y)); });
}

void HoughCircleDetector::accum_pixel(VotePlane& plane, const QPoint& p)
{
    // Circles around edge pixels near the border reach outside the plane; those votes are dropped.
    if (p.x() < 0 || static_cast<size_t>(p.x()) >= plane.size()) return;
    std::vector<std::uint32_t>& column = plane[static_cast<size_t>(p.x())];
    if (p.y() < 0 || static_cast<size_t>(p.y()) >= column.size()) return;
    ++column[static_cast<size_t>(p.y())];
}

void HoughCircleDetector::draw_circle(QImage& image, const QPoint& centre, unsigned r,
                                      const QColor& colour)
{
    midpointCircle(centre.x(), centre.y(), static_cast<int>(r),
                   [&image, &colour](int x, int y) { draw_pixel(image, QPoint(x, y), colour); });
}

void HoughCircleDetector::draw_pixel(QImage& image, const QPoint& p, const QColor& colour)
{
    if (!image.valid(p)) return;
    image.setPixel(p, colour.rgb());
}
