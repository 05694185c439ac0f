/*
 * Paints text over the parent board in one of two modes fixed at construction. The central layer
 * reads its text, font and colour from the settings at each paint, while the other layer draws the
 * two strings handed to the show methods. The drop shadow is separate state that paint never
 * touches, so syncShadow has to run after a settings change that affects it.
 */
#include "board/texts/boardtext.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include "board/item/boardg.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

BoardText::BoardText(bool central, QGraphicsItem* parent) : QGraphicsItem(parent), isCentral(central)
{
    syncShadow();
}

// The shadow is set up outside painting, and only while a text shows: an
// effect over the whole board would blur it at every repaint.
void BoardText::syncShadow()
{
    if (isCentral) {
        const Settings* s = Settings::instance;
        setupShadowEffect(s && s->board_centralText_shadow && !s->board_centralText_text.isEmpty());
    } else {
        // Only the result decides: a special text alone gets no shadow, but it shares the effect
        // while a result shows, since the effect covers the whole item.
        setupShadowEffect(!resultString.isEmpty());
    }
}

// The item owns its effect and deletes it with itself.
BoardText::~BoardText() = default;

QRectF BoardText::boundingRect() const
{
    // The cast is unchecked, so a parent must be a BoardG. Without a parent the area is empty.
    const auto board = static_cast<const BoardG*>(parentItem());
    return board ? board->boundingRect() : QRectF();
}

void BoardText::showGameResultString(const QString& text)
{
    if (text == resultString) return;
    resultString = text;
    syncShadow();
    update();
}

void BoardText::showGameSpecialString(const QString& text)
{
    if (text == specialString) return;
    specialString = text;
    // No syncShadow here, because the shadow does not depend on this string.
    update();
}

void BoardText::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (isCentral) {
        const Settings* s = Settings::instance;
        if (!s) return;
        drawCenterText(painter, s->board_centralText_text, s->board_centralText_fontName, s->board_centralText_fontSz,
                       UiLib::colorWithAlpha(s->board_centralText_color), false);
        return;
    }
    drawGameResult(painter);
    drawSpecialString(painter);
}

void BoardText::drawGameResult(QPainter* painter)
{
    const auto board = static_cast<BoardG*>(parentItem());
    // The letters scale with the board: a cell width of 60 gives font size 45.
    const int cw = board ? board->getCellWidth() : BoardG::getFixedCellWidth();
    drawCenterText(painter, resultString, "Arial", int(0.75 * cw), QColor(255, 255, 255, 200), true);
}

void BoardText::drawSpecialString(QPainter* painter)
{
    const auto board = static_cast<BoardG*>(parentItem());
    if (specialString.isEmpty() || !board) return;
    board->calFont();
    painter->setFont(BoardG::coFont);
    painter->setPen(Qt::blue);
    const double cw = board->getCellWidth();
    const QPoint corner = board->posToPoint(0, false);
    // The y value is the text's baseline. With a corner point of (40, 50) and a cell width of 60,
    // the text starts at x 10 on baseline 14.
    painter->drawText(QPointF(corner.x() - 0.5 * cw, corner.y() - 0.6 * cw), specialString);
}

void BoardText::setupShadowEffect(bool on)
{
    // Acts only when the state changes, so repeated calls with the same value cost nothing.
    if (on && !shadowEffect) {
        shadowEffect = new QGraphicsDropShadowEffect();
        shadowEffect->setBlurRadius(10);
        shadowEffect->setOffset(4, 2);
        setGraphicsEffect(shadowEffect);
    } else if (!on && shadowEffect) {
        delete shadowEffect;   // removes itself from the item
        shadowEffect = nullptr;
    }
}

void BoardText::drawCenterText(QPainter* painter, const QString& text, const QString& family, int size,
                               QColor colour, bool extraShadow)
{
    // A tiny board can round the size down to 0, as int(0.75 * 1) does, and then nothing is drawn.
    if (text.isEmpty() || size <= 0) return;
    const QFont font(family, size);
    const QRect r = QFontMetrics(font).boundingRect(text);
    const QRect box = boundingRect().toRect();
    // Text is drawn from its baseline, so r usually has a negative top. For a box from 0 to 599
    // and r from -20 to 4 vertically, the baseline is 299 + 8 = 307.
    const QPoint base((box.left() + box.right()) / 2 - (r.left() + r.right()) / 2,
                      (box.top() + box.bottom()) / 2 - (r.top() + r.bottom()) / 2);
    painter->setFont(font);
    if (extraShadow) {
        painter->setPen(QColor(0, 0, 0, 180));
        painter->drawText(base + UiLib::shadowOffset, text);
    }
    painter->setPen(colour);
    painter->drawText(base, text);
}
