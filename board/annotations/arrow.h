#pragma once
// Arrows and bubbles on the board: an arrow from square to square, and a
// bubble (a filled circle with one or two short texts, or a bold score text)
// on a square, usually joined by a thin line to its origin.
#include <QGraphicsItem>
#include <QGraphicsPolygonItem>
#include <QPointF>
#include <QString>

#include "board/item/boardtypes.h"

class BoardG;

class Arrow : public QGraphicsPolygonItem {
public:
    // 0 centre to centre; 1 the end pulled back, 2 the start moved forward,
    // each by a third of a square.
    enum ArrowLength : int { lengthFull = 0, lengthShortEnd = 1, lengthShortStart = 2 };

    Arrow(int id, int from, int to, unsigned color, int offset, int level, ArrowType type, ArrowLength length,
          BoardG* board);
    ~Arrow() override;

    int id;
    int from, to;
    int level;
    unsigned color;
    ArrowType type;
    ArrowLength length;
    BoardG* board;
    QPointF fromPoint, toPoint;

private:
    void create(int offset);
};

class ArrowBody : public QGraphicsItem {
public:
    ArrowBody(const QPointF& from, const QPointF& to, unsigned color, BoardG* board);
    ~ArrowBody() override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QPointF fromPoint, toPoint;
    unsigned color;
    BoardG* board;
};

class ArrowTag : public QGraphicsItem {
public:
    ArrowTag(ArrowType type, const QPointF& pos, unsigned color, int size, const QString& text, const QString& text2,
             bool highlight, BoardG* board);
    ~ArrowTag() override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The circle painted, inside the tag's share of its square.
    QRectF circleRect() const;
    // Bubbles that end on one square share it, each in its own part.
    void setShare(const QPointF& partCentre, int perRow);

    ArrowType type;
    QPointF centre;   // the bubble's centre
    int perRow = 1;   // bubbles per row and column of its square
    int value = 0;
    int size;
    unsigned color;
    QString text, text2;
    bool highlight;
    BoardG* board;

    // The point size of every score text, fitted at the first one painted.
    static int fontSz_score;

private:
    void paint_score(QPainter* painter);
};

// One bubble: not an item itself, it owns its line and its tag.
class ArrowNumber {
public:
    ArrowNumber(int id, int from, int to, unsigned color, ArrowType type, int size, const QString& text,
                const QString& text2, bool highlight, BoardG* board);
    virtual ~ArrowNumber();
    void updateValue(const QString& text, const QString& text2, unsigned color, int size);

    int id;
    int from, to;
    int value = 0;
    int size = 0;
    unsigned color = 0;
    QString text, text2;
    bool highlight;
    ArrowType type;
    ArrowBody* body = nullptr;
    ArrowTag* tag = nullptr;
    BoardG* board;
};
