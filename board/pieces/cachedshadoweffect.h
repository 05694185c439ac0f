#pragma once
// The drop shadow of the SVG and image pieces, drawn from a picture made once
// per cached piece picture: the item's own cache holds the piece at its size,
// and the shadowed copy is made again only when that picture changes (a new
// size, a new style), not at every repaint of the board.  A few pictures are
// kept: a board drawn at two sizes in turn (the view and an export's frames)
// blurs each piece once a size.
#include <QGraphicsDropShadowEffect>
#include <QPixmap>

#include <vector>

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
    struct Made {
        qint64 sourceKey = 0;
        uint sourceHash = 0;    // of the source's pixels, for a source drawn again
        QSize size;
        qreal ratio = 1;
        QPointF offset;
        qreal blurRadius = 0;
        QColor colour;
        QPixmap picture;
    };
    static constexpr size_t kKept = 4;
    std::vector<Made> made;     // the last used first
    QPixmap picture;
};
