#pragma once
// The drop shadow of the SVG and image pieces, drawn from a picture made once
// per piece picture, not at every repaint of the board. Pieces of a kind at a
// size look alike, so their items share one shadowed picture from a cache of
// the whole program (GUI thread only, at most sharedLimit bytes): a board
// drawn at two sizes in turn (the view and an export's frames) blurs each
// kind once a size, and a piece that moves finds its shadow made.
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPixmap>

class CachedShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    // Items of one kind may share their pictures; other kinds are not
    // compared with them.
    explicit CachedShadowEffect(int kind, QObject* parent = nullptr);

    // The source with its shadow beneath, offset and blurred.
    static QImage shadowed(const QImage& source, QPointF offset, qreal blurRadius, QColor colour);
    // The shadowed picture in use (0 before the first paint); a new key
    // means another picture, made again or shared.
    qint64 pictureKey() const { return picture.cacheKey(); }

    // Pictures of their items that shadows were handed, all items together:
    // each is an item Qt drew again.
    static quint64 sourcesDrawn();
    // What the shared pictures hold, sources and shadows.
    static qint64 sharedBytes();
    static constexpr qint64 sharedLimit = 32 * 1024 * 1024;

protected:
    void draw(QPainter* painter) override;

private:
    // All that the shadowed picture of a source depends on but its pixels.
    struct Look {
        int kind = 0;
        QSize size;
        qreal ratio = 1;
        QPointF offset;
        qreal blurRadius = 0;
        QColor colour;
        bool operator==(const Look& other) const;
    };
    class Shared;

    int kind;
    Look look;              // of the picture in use
    qint64 sourceKey = 0;   // of the source the picture was found for
    QPixmap picture;
};
