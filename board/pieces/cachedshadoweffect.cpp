#include "board/pieces/cachedshadoweffect.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// One pass of a box blur along rows (step 1) or columns (step width).
void boxPass(std::vector<int>& data, int width, int height, int radius, bool rows)
{
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    std::vector<int> line(length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> int& { return rows ? data[l * width + i] : data[i * width + l]; };
        for (int i = 0; i < length; ++i) line[i] = at(i);
        int sum = 0;
        const int window = 2 * radius + 1;
        for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, length - 1)];
        for (int i = 0; i < length; ++i) {
            at(i) = sum / window;
            sum += line[std::min(i + radius + 1, length - 1)] - line[std::max(i - radius, 0)];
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
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = alpha[size_t(y) * w + x] * colour.alpha() / 255;
            row[x] = qRgba(colour.red() * a / 255, colour.green() * a / 255, colour.blue() * a / 255, a);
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
    if (source.cacheKey() != sourceKey || picture.isNull()) {
        sourceKey = source.cacheKey();
        picture = QPixmap::fromImage(shadowed(source.toImage(), offset() * ratio, blurRadius() * ratio, color()));
        picture.setDevicePixelRatio(ratio);
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(at, picture);
    painter->restore();
}
