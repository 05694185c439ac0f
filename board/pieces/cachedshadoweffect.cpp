#include "board/pieces/cachedshadoweffect.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// One pass of a box blur along rows or columns: each value becomes the mean
// (rounded down, read from the table of a window's sums) of the
// 2 * radius + 1 values around it, the edge values standing in for those
// beyond the edge. Columns are summed all at once, row by row, so the pass
// reads memory in order.
void boxPass(std::vector<quint8>& data, int width, int height, int radius, bool rows,
             const std::vector<quint8>& mean)
{
    if (rows) {
        std::vector<quint8> line(width);
        for (int y = 0; y < height; ++y) {
            quint8* row = data.data() + size_t(y) * width;
            std::copy(row, row + width, line.begin());
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, width - 1)];
            for (int i = 0; i < width; ++i) {
                row[i] = mean[sum];
                sum += line[std::min(i + radius + 1, width - 1)] - line[std::max(i - radius, 0)];
            }
        }
        return;
    }
    const std::vector<quint8> source = data;
    auto rowOf = [&source, width](int y) { return source.data() + size_t(y) * width; };
    std::vector<int> sums(width, 0);
    for (int i = -radius; i <= radius; ++i) {
        const quint8* row = rowOf(std::clamp(i, 0, height - 1));
        for (int x = 0; x < width; ++x) sums[x] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        quint8* out = data.data() + size_t(y) * width;
        const quint8* enter = rowOf(std::min(y + radius + 1, height - 1));
        const quint8* leave = rowOf(std::max(y - radius, 0));
        for (int x = 0; x < width; ++x) {
            out[x] = mean[sums[x]];
            sums[x] += enter[x] - leave[x];
        }
    }
}

quint64 drawnSources = 0;

}  // namespace

QImage CachedShadowEffect::shadowed(const QImage& sourceImage, QPointF offset, qreal blurRadius, QColor colour)
{
    // Worked on in its own pixels, whatever ratio the caller's image has.
    QImage source = sourceImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    source.setDevicePixelRatio(1);
    const int w = source.width(), h = source.height();
    std::vector<quint8> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = quint8(qAlpha(row[x]));
    }
    // Three box passes come close to a gaussian of the blur radius.
    const int radius = std::max(1, int(blurRadius / 3 + 0.5));
    const int window = 2 * radius + 1;
    std::vector<quint8> mean(size_t(255) * window + 1);
    for (size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = quint8(sum / window);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, w, h, radius, true, mean);
        boxPass(alpha, w, h, radius, false, mean);
    }
    // The shadow's pixel for each blurred alpha.
    QRgb ink[256];
    const int red = colour.red(), green = colour.green(), blue = colour.blue(), opacity = colour.alpha();
    for (int value = 0; value < 256; ++value) {
        const int a = value * opacity / 255;
        ink[value] = qRgba(red * a / 255, green * a / 255, blue * a / 255, a);
    }
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        const quint8* values = alpha.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) row[x] = ink[values[x]];
    }
    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage(offset, shadow);
    painter.drawImage(0, 0, source);
    return result;
}

bool CachedShadowEffect::Look::operator==(const Look& other) const
{
    return kind == other.kind && size == other.size && ratio == other.ratio && offset == other.offset &&
           blurRadius == other.blurRadius && colour == other.colour;
}

// The shadowed pictures of the whole program, each with the source it was
// made from: a source is known by its pixels, as Qt draws an item again under
// a new key for each transform and each item of a kind.
class CachedShadowEffect::Shared {
public:
    static Shared& instance()
    {
        static Shared shared;
        return shared;
    }

    QPixmap find(const Look& look, const QImage& source)
    {
        for (Entry& entry : entries) {
            if (entry.look == look && entry.source == source) {
                entry.used = ++clock;
                return entry.picture;
            }
        }
        return QPixmap();
    }

    void add(const Look& look, const QImage& source, const QPixmap& picture)
    {
        // Pixmaps must go before the application does (a process may make
        // another one after it).
        if (!releaseAdded) {
            qAddPostRoutine([] { instance().release(); });
            releaseAdded = true;
        }
        const qint64 size = source.sizeInBytes() + qint64(picture.width()) * picture.height() * picture.depth() / 8;
        entries.push_back(Entry{look, source, picture, size, ++clock});
        bytes += size;
        // The newest stays even alone over the limit: its item draws it anyway.
        while (bytes > sharedLimit && entries.size() > 1) {
            auto oldest = std::min_element(entries.begin(), entries.end(),
                                           [](const Entry& a, const Entry& b) { return a.used < b.used; });
            bytes -= oldest->bytes;
            entries.erase(oldest);
        }
    }

    void release()
    {
        entries.clear();
        bytes = 0;
        releaseAdded = false;
    }

    qint64 heldBytes() const { return bytes; }

private:
    struct Entry {
        Look look;
        QImage source;
        QPixmap picture;
        qint64 bytes = 0;
        quint64 used = 0;
    };
    std::vector<Entry> entries;
    qint64 bytes = 0;
    quint64 clock = 0;
    bool releaseAdded = false;
};

CachedShadowEffect::CachedShadowEffect(int kind_, QObject* parent) : QGraphicsDropShadowEffect(parent), kind(kind_)
{
}

quint64 CachedShadowEffect::sourcesDrawn()
{
    return drawnSources;
}

qint64 CachedShadowEffect::sharedBytes()
{
    return Shared::instance().heldBytes();
}

void CachedShadowEffect::draw(QPainter* painter)
{
    QPoint at;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &at, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull()) return;
    // The source has the painter's pixel ratio: offset and blur, given in
    // logical pixels, scale with it, and the picture keeps it.
    const qreal ratio = source.devicePixelRatioF();
    const Look now{kind, source.size(), ratio, offset(), blurRadius(), color()};
    if (source.cacheKey() != sourceKey) ++drawnSources;
    if (picture.isNull() || source.cacheKey() != sourceKey || !(now == look)) {
        const QImage image = source.toImage();
        Shared& shared = Shared::instance();
        picture = shared.find(now, image);
        if (picture.isNull()) {
            picture = QPixmap::fromImage(shadowed(image, offset() * ratio, blurRadius() * ratio, color()));
            picture.setDevicePixelRatio(ratio);
            shared.add(now, image, picture);
        }
        look = now;
        sourceKey = source.cacheKey();
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(at, picture);
    painter->restore();
}
