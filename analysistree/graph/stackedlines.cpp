#include "analysistree/graph/stackedlines.h"

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace {

constexpr int blockSide = 16;   // device pixels
constexpr size_t firstBatch = 64, lastBatch = 4096;

// Which blocks of the device pixels under the clip are the pen's colour
// throughout, as far as the lines drawn so far were read back.
class Coverage {
public:
    // area: the clip in device pixels, within the image; a unit is scaleX
    // by scaleY device pixels, the widget's 0, 0 at offset.
    Coverage(const QImage& image, QRgb ink, const QRect& area, QPointF scale, QPointF offset)
        : image(image), ink(ink), area(area), scale(scale), offset(offset - QPointF(area.topLeft())),
          columns((area.width() + blockSide - 1) / blockSide), rows((area.height() + blockSide - 1) / blockSide),
          full(size_t(columns) * size_t(rows), 0), touched(full.size(), 0),
          fullBefore(size_t(columns + 1) * size_t(rows + 1), 0)
    {
    }

    // Whether every pixel the line can draw here is the colour already:
    // first its box, then its course block by block.
    bool covered(const QLine& l)
    {
        const Course c = courseOf(l);
        if (c.from > c.to) return true;   // nothing of it in the picture
        const int a0 = int(c.from) / blockSide, a1 = int(c.to) / blockSide;
        const double u = c.across(c.from), v = c.across(c.to);
        const double lo = std::min(u, v) - c.margin, hi = std::max(u, v) + c.margin;
        if (hi < 0 || lo > c.acrossLimit - 1) return true;
        const int c0 = int(std::max(lo, 0.0)) / blockSide;
        const int c1 = int(std::min(hi, c.acrossLimit - 1.0)) / blockSide;
        if (c.steep ? boxFull(c0, a0, c1, a1) : boxFull(a0, c0, a1, c1)) return true;
        blocks.clear();
        walk(c, blocks);
        return std::all_of(blocks.begin(), blocks.end(), [this](int b) { return full[size_t(b)] != 0; });
    }

    // The blocks of the last line found not covered will change.
    void touchLast()
    {
        for (int b : blocks) {
            if (full[size_t(b)] || touched[size_t(b)]) continue;
            touched[size_t(b)] = 1;
            touchedList.push_back(b);
        }
    }

    // Reads the touched blocks back after their lines were drawn.
    void refresh()
    {
        for (int b : touchedList) {
            touched[size_t(b)] = 0;
            full[size_t(b)] = inkThroughout(b);
        }
        touchedList.clear();
        const size_t stride = size_t(columns) + 1;
        for (int r = 0; r < rows; ++r) {
            int run = 0;
            for (int col = 0; col < columns; ++col) {
                run += full[size_t(r) * size_t(columns) + size_t(col)];
                fullBefore[size_t(r + 1) * stride + size_t(col + 1)] = fullBefore[size_t(r) * stride + size_t(col + 1)] + run;
            }
        }
    }

private:
    // A line in device pixels of the picture along its longer axis: from
    // and to along it (clipped, margin added), c1 and c2 across it at a1, a2.
    struct Course {
        bool steep;
        double a1, a2, c1, c2, from, to, margin, slope;
        int acrossLimit;
        double across(double a) const { return c1 + slope * (std::min(std::max(a, a1), a2) - a1); }
    };

    Course courseOf(const QLine& l) const
    {
        const double x1 = l.x1() * scale.x() + offset.x(), y1 = l.y1() * scale.y() + offset.y();
        const double x2 = l.x2() * scale.x() + offset.x(), y2 = l.y2() * scale.y() + offset.y();
        Course c;
        // Two units wider on each side than any pen or rounding takes its pixels.
        c.margin = 2 * std::max(scale.x(), scale.y()) + 1;
        c.steep = std::abs(y2 - y1) > std::abs(x2 - x1);
        c.a1 = c.steep ? y1 : x1;
        c.a2 = c.steep ? y2 : x2;
        c.c1 = c.steep ? x1 : y1;
        c.c2 = c.steep ? x2 : y2;
        if (c.a1 > c.a2) {
            std::swap(c.a1, c.a2);
            std::swap(c.c1, c.c2);
        }
        const int alongLimit = c.steep ? area.height() : area.width();
        c.acrossLimit = c.steep ? area.width() : area.height();
        c.slope = c.a2 == c.a1 ? 0 : (c.c2 - c.c1) / (c.a2 - c.a1);
        c.from = std::max(c.a1 - c.margin, 0.0);
        c.to = std::min(c.a2 + c.margin, alongLimit - 1.0);
        return c;
    }

    void walk(const Course& c, std::vector<int>& out) const
    {
        for (int ba = int(c.from) / blockSide; ba <= int(c.to) / blockSide; ++ba) {
            const double s = std::max(c.from, double(ba * blockSide));
            const double e = std::min(c.to, double(ba * blockSide + blockSide - 1));
            const double u = c.across(s), v = c.across(e);
            const double lo = std::min(u, v) - c.margin, hi = std::max(u, v) + c.margin;
            if (hi < 0 || lo > c.acrossLimit - 1) continue;
            const int first = int(std::max(lo, 0.0)) / blockSide;
            const int last = int(std::min(hi, c.acrossLimit - 1.0)) / blockSide;
            for (int bc = first; bc <= last; ++bc) out.push_back(c.steep ? ba * columns + bc : bc * columns + ba);
        }
    }

    // Whether the blocks of columns col0-col1 and rows row0-row1 are all full.
    bool boxFull(int col0, int row0, int col1, int row1) const
    {
        const size_t stride = size_t(columns) + 1;
        auto at = [&](int r, int col) { return fullBefore[size_t(r) * stride + size_t(col)]; };
        const int n = at(row1 + 1, col1 + 1) - at(row0, col1 + 1) - at(row1 + 1, col0) + at(row0, col0);
        return n == (col1 - col0 + 1) * (row1 - row0 + 1);
    }

    bool inkThroughout(int b) const
    {
        const int left = area.left() + (b % columns) * blockSide, top = area.top() + (b / columns) * blockSide;
        const int right = std::min(left + blockSide, area.right() + 1), bottom = std::min(top + blockSide, area.bottom() + 1);
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = left; x < right; ++x) {
                if (row[x] != ink) return false;
            }
        }
        return true;
    }

    const QImage& image;
    const QRgb ink;
    const QRect area;
    const QPointF scale, offset;
    const int columns, rows;
    std::vector<uint8_t> full, touched;
    std::vector<int> fullBefore;   // full blocks above and left of each corner
    std::vector<int> touchedList, blocks;
};

}  // namespace

void drawStackedLines(QPainter& painter, const QImage* image, const QRect& clip, const std::vector<QLine>& lines)
{
    const QTransform m = painter.deviceTransform();
    const QImage::Format f = image ? image->format() : QImage::Format_Invalid;
    const bool readable = (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) && m.type() <= QTransform::TxScale && m.m11() > 0 &&
                          m.m22() > 0 && painter.pen().color().alpha() == 255;
    const QRect area = readable ? m.mapRect(QRectF(clip)).toAlignedRect() & image->rect() : QRect();
    if (area.isEmpty()) {
        painter.drawLines(lines.data(), int(lines.size()));
        return;
    }
    Coverage coverage(*image, qPremultiply(painter.pen().color().rgba()), area, QPointF(m.m11(), m.m22()),
                      QPointF(m.dx(), m.dy()));
    std::vector<QLine> batch;
    size_t batchLimit = firstBatch;
    auto flush = [&] {
        painter.drawLines(batch.data(), int(batch.size()));
        batch.clear();
        coverage.refresh();
        batchLimit = std::min(batchLimit * 2, lastBatch);
    };
    // Lines come sorted by place; taken in a scattered order the first
    // batches fill every stack a little, so later ones find them covered.
    const size_t n = lines.size();
    size_t step = n > 1 ? size_t(double(n) * 0.618) | 1 : 1;
    while (n > 1 && std::gcd(step, n) != 1) step += 2;
    for (size_t i = 0, at = 0; i < n; ++i, at = (at + step) % n) {
        const QLine& line = lines[at];
        if (coverage.covered(line)) continue;
        coverage.touchLast();
        batch.push_back(line);
        if (batch.size() == batchLimit) flush();
    }
    if (!batch.empty()) flush();
}
