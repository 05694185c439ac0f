#include "board/pieces/cachedshadoweffect.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// One pass of a box blur along rows or columns: each value becomes the mean
// (rounded down) of the 2 * radius + 1 values around it, the edge values
// standing in for those beyond the edge. Columns are summed all at once,
// row by row, so the pass reads memory in order.
void boxPass(std::vector<int>& data, int width, int height, int radius, bool rows)
{
    const int window = 2 * radius + 1;
    if (rows) {
        std::vector<int> line(width);
        for (int y = 0; y < height; ++y) {
            int* row = data.data() + size_t(y) * width;
            std::copy(row, row + width, line.begin());
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, width - 1)];
            for (int i = 0; i < width; ++i) {
                row[i] = sum / window;
                sum += line[std::min(i + radius + 1, width - 1)] - line[std::max(i - radius, 0)];
            }
        }
        return;
    }
    const std::vector<int> source = data;
    auto rowOf = [&source, width](int y) { return source.data() + size_t(y) * width; };
    std::vector<int> sums(width, 0);
    for (int i = -radius; i <= radius; ++i) {
        const int* row = rowOf(std::clamp(i, 0, height - 1));
        for (int x = 0; x < width; ++x) sums[x] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        int* out = data.data() + size_t(y) * width;
        const int* enter = rowOf(std::min(y + radius + 1, height - 1));
        const int* leave = rowOf(std::max(y - radius, 0));
        for (int x = 0; x < width; ++x) {
            out[x] = sums[x] / window;
            sums[x] += enter[x] - leave[x];
        }
    }
}

}  // namespace

QImage CachedShadowEffect::shadowed(const QImage& sourceImage, QPointF offset, qreal blurRadius, QColor colour)
{
    // Worked on in its own pixels, whatever ratio the caller's image has.
    QImage source = sourceImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    source.setDevicePixelRatio(1);
    const int w = source.width(), h = source.height();
    std::vector<int> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = qAlpha(row[x]);
    }
    // Three box passes come close to a gaussian of the blur radius.
    const int radius = std::max(1, int(blurRadius / 3 + 0.5));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, w, h, radius, true);
        boxPass(alpha, w, h, radius, false);
    }
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    const int red = colour.red(), green = colour.green(), blue = colour.blue(), opacity = colour.alpha();
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = alpha[size_t(y) * w + x] * opacity / 255;
            row[x] = qRgba(red * a / 255, green * a / 255, blue * a / 255, a);
        }
    }
    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage(offset, shadow);
    painter.drawImage(0, 0, source);
    return result;
}

void CachedShadowEffect::draw(QPainter* painter)
{
    QPoint at;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &at, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull()) return;
    // The source has the painter's pixel ratio: offset and blur, given in
    // logical pixels, scale with it, and the picture keeps it.
    const qreal ratio = source.devicePixelRatioF();
    auto sameLook = [&](const Made& m) {
        return m.size == source.size() && m.ratio == ratio && m.offset == offset() && m.blurRadius == blurRadius() &&
               m.colour == color();
    };
    auto found = std::find_if(made.begin(), made.end(),
                              [&](const Made& m) { return m.sourceKey == source.cacheKey() && sameLook(m); });
    if (found == made.end()) {
        // Qt draws the source again for another transform: the same pixels
        // under a new key.
        const QImage image = source.toImage();
        const uint hash = qHashBits(image.constBits(), size_t(image.sizeInBytes()));
        found = std::find_if(made.begin(), made.end(),
                             [&](const Made& m) { return m.sourceHash == hash && sameLook(m); });
        if (found == made.end()) {
            Made m;
            m.sourceHash = hash;
            m.size = source.size();
            m.ratio = ratio;
            m.offset = offset();
            m.blurRadius = blurRadius();
            m.colour = color();
            m.picture = QPixmap::fromImage(shadowed(image, offset() * ratio, blurRadius() * ratio, color()));
            m.picture.setDevicePixelRatio(ratio);
            if (made.size() >= kKept) made.pop_back();
            made.insert(made.begin(), std::move(m));
            found = made.begin();
        }
        found->sourceKey = source.cacheKey();
    }
    if (found != made.begin()) std::rotate(made.begin(), found, found + 1);
    picture = made.front().picture;
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(at, picture);
    painter->restore();
}
