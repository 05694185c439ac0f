#pragma once
// Finds circles in a picture by Hough voting on its Sobel edges.
#include <cstdint>
#include <vector>

#include <QImage>

class QColor;
class QPoint;

class HoughCircleDetector {
public:
    // Vote counters of one radius, indexed [x][y].
    using VotePlane = std::vector<std::vector<std::uint32_t>>;

    // The source as RGB888 with every detected circle drawn in yellow.
    // maxR 0 means min(width, height) / 2, minR 0 means 5; radii run from
    // minR up to maxR - 1.
    static QImage detect(const QImage& source, unsigned minR, unsigned maxR);

    // Mono image of the source's size, index 1 on edge pixels.
    static QImage edges(const QImage& source);

    static void accum_circle(VotePlane& plane, const QPoint& centre, unsigned r);
    static void accum_pixel(VotePlane& plane, const QPoint& p);
    static void draw_circle(QImage& image, const QPoint& centre, unsigned r, const QColor& colour);
    static void draw_pixel(QImage& image, const QPoint& p, const QColor& colour);
};
