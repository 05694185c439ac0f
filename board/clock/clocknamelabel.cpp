/*
 * Draws a label's text cut to the room it has, and reports size hints to match. gapWidth() is
 * shared by the hints and the painting, so the blank reserved is the blank drawn.
 */
#include "board/clock/clocknamelabel.h"

#include <QPainter>
#include <QStyle>

int ClockNameLabel::gapWidth() const
{
    // Centred names stand alone; a name in a row keeps a blank towards the time.
    return alignment() & Qt::AlignHCenter ? 0 : fontMetrics().horizontalAdvance(QLatin1Char(' '));
}

QSize ClockNameLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return {hint.width() + gapWidth(), hint.height()};
}

QSize ClockNameLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    // Room for one wide letter, the ellipsis and the gap is enough; a name shorter than that asks
    // for its own width.
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")) + gapWidth();
    return {qMin(hint.width(), least), hint.height()};
}

void ClockNameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect room = contentsRect();
    const int gap = gapWidth();
    // The blank goes on the side facing the time: left of a right-aligned name, right of a
    // left-aligned one.
    if (alignment() & Qt::AlignRight)
        room.setLeft(room.left() + gap);
    else
        room.setRight(room.right() - gap);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
