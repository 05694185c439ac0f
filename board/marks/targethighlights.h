#pragma once
// A group of mark shapes that fades in as one: a child item of the board
// without contents of its own, and the QObject child of the animation that
// fades it, so deleting the animation deletes the group and its shapes.
#include <QGraphicsObject>

class TargetHighlights : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TargetHighlights(QGraphicsItem* parent) : QGraphicsObject(parent)
    {
        setFlag(QGraphicsItem::ItemHasNoContents);
    }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};
