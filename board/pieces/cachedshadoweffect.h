#pragma once
// The drop shadow of the SVG and image pieces, drawn from a picture made once
// per cached piece picture: the item's own cache holds the piece at its size,
// and the shadowed copy is made again only when that picture changes (a new
// size, a new style), not at every repaint of the board.
#include <QGraphicsDropShadowEffect>
#include <QPixmap>

class CachedShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

    // The source with its shadow beneath, offset and blurred.
    static QImage shadowed(const QImage& source, QPointF offset, qreal blurRadius, QColor colour);
    // The shadowed picture in use (0 before the first paint); a new key
    // means the shadow was made again.
    qint64 pictureKey() const { return picture.cacheKey(); }

protected:
    void draw(QPainter* painter) override;

private:
    qint64 sourceKey = 0;
    QPixmap picture;
};
