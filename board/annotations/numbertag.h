#pragma once
// A small ball with a short text in the upper right corner of a square (the
// annotation symbol of the move shown).
#include <QGraphicsObject>
#include <QString>

class BoardG;

class NumberTag : public QGraphicsObject {
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 1 };

    NumberTag(int pos, const QString& text, BoardG* board);
    ~NumberTag() override;
    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    BoardG* board;
    QString text;
    int value = 0;
    int square;
    QRectF bound;
    QRectF ballRect;
};
