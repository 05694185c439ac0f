/*
 * Draws the score as a marker on a vertical bar and fills the bar once one side is clearly ahead.
 * The bar's size is measured from the board's cell width at construction, while score and the
 * range setting are read at each paint. markerY does the scaling for both the marker and the fill,
 * so the two stay aligned.
 */
#include "board/texts/scoreindicator.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "board/item/boardg.h"
#include "uikit/settings/settings.h"

namespace {

QPen barPen(QColor colour, int width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The range in centipawns; none or a negative range counts as one centipawn.
int rangeOf(int rangePawns)
{
    return std::max(1, rangePawns * 100);
}

}  // namespace

ScoreIndicator::ScoreIndicator(BoardG* board_) : QGraphicsObject(board_), board(board_)
{
    // The board is used at once, so it must not be null.
    const double c = board->getCellWidth();
    bound = QRectF(0, 0, 0.5 * c, 4.2 * c);
    bar = QRectF(0.15 * c, 0, 0.2 * c, 4.2 * c);
    gloss = QRectF(0.2 * c, 40, 30, 4.2 * c - 80);
}

ScoreIndicator::~ScoreIndicator() = default;

QRectF ScoreIndicator::boundingRect() const
{
    return bound;
}

int ScoreIndicator::markerY(int score, int rangePawns, double barHeight)
{
    const int r = rangeOf(rangePawns);
    // Scores beyond the range stick to the ends. With a range of 10 and a height of 252, score 500
    // gives 500 * 252 / 2000 = 63, score 0 gives 126 and score 3000 gives 0.
    const int s = std::clamp(score, -r, r);
    return int((r - s) * barHeight / (2.0 * r));
}

void ScoreIndicator::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const Settings* s = Settings::instance;
    const int rangePawns = s ? s->score_indicator_range : 10;
    const int r = rangeOf(rangePawns);
    const int clamped = std::clamp(score, -r, r);
    const double h = bar.height();
    const int y = markerY(score, rangePawns, h);
    const double cw = board->getCellWidth();
    painter->setRenderHint(QPainter::Antialiasing);

    painter->setBrush(Qt::black);
    painter->drawRect(QRectF(0.1 * cw, h / 2 - 10, 0.3 * cw, 20));

    painter->setPen(barPen(QColor(0, 0, 0, 100), 12));
    painter->setBrush(QColor(180, 180, 180, 130));
    painter->drawRect(bar);

    // The fill starts at half the range but at 1000 at the latest: 500 for a range of 10, 1000 for
    // a range of 30.
    if (std::abs(clamped) >= std::min(r / 2, 1000)) {
        painter->setPen(barPen(Qt::black, 12));
        if (clamped > 0) {
            painter->setBrush(QColor(240, 240, 240));
            painter->drawRect(QRectF(bar.x(), y, bar.width(), h - y));
        } else {
            painter->setBrush(Qt::black);
            painter->drawRect(QRectF(bar.x(), bar.y(), bar.width(), y));
        }
    }

    painter->setPen(QColor(QString()));
    painter->setBrush(QColor(255, 255, 255, 150));
    painter->drawRect(gloss);

    painter->setPen(barPen(Qt::blue, 14));
    painter->setBrush(QColor(0, 255, 0));
    // y is the marker's middle, with 40 units on either side.
    painter->drawRect(QRectF(0.1 * cw, y - 40, 0.3 * cw, 80));
}
