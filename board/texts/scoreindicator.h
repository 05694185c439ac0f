#pragma once
// The evaluation bar beside the board: a vertical bar whose marker follows
// the engine's score, White's side of the scale always at the top.
#include <QGraphicsObject>

class BoardG;

class ScoreIndicator : public QGraphicsObject {
    Q_OBJECT
public:
    explicit ScoreIndicator(BoardG* board);
    ~ScoreIndicator() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The marker's top edge for a score and the bar's height H: +R at 0, -R at H.
    static int markerY(int score, int rangePawns, double barHeight);

    BoardG* board;
    int score = 0;   // centipawns, positive for White
    QRectF bound;
    QRectF bar;
    QRectF gloss;
};
