/*
 * Paints a ball pixmap with a short text centred over it, as a child item of the board. The
 * constructor turns the cell width into the ball's rectangle and places the item on its square;
 * paint() then scales the font to that rectangle.
 */
#include "board/annotations/numbertag.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "board/item/boardg.h"
#include "board/item/boardresources.h"

namespace {

const char* const tagImagePaths[3] = {":/green.png", ":/red.png", ":/yellow.png"};
QPixmap* tagImages[3] = {nullptr, nullptr, nullptr};

const QPixmap& tagImage(int index)
{
    // Loading waits for the first paint, since a QPixmap needs the running QGuiApplication; index
    // must lie in 0 to 2.
    if (!tagImages[index]) {
        initBoardResources();
        tagImages[index] = new QPixmap(tagImagePaths[index]);
    }
    return *tagImages[index];
}

}  // namespace

NumberTag::NumberTag(int pos_, const QString& text_, BoardG* board_)
    : QGraphicsObject(board_), board(board_), text(text_), square(pos_)
{
    const double cw = board->getCellWidth();
    // With a cell of 100 the ball spans x 20 to 70 and y -60 to -10 from the item's position.
    bound = ballRect = QRectF(0.2 * cw, -0.6 * cw, 0.5 * cw, 0.5 * cw);
    setZValue(6);
    setPos(board->posToPoint(square));
}

NumberTag::~NumberTag() = default;

QRectF NumberTag::boundingRect() const
{
    return bound;
}

void NumberTag::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap& image = tagImage(1);
    painter->setOpacity(0.8);
    painter->drawPixmap(ballRect, image, QRectF(image.rect()));
    painter->setOpacity(1.0);
    if (text.isEmpty()) return;
    painter->setPen(Qt::white);
    QFont font("Times New Roman");
    const int flags = Qt::AlignCenter | Qt::TextDontClip;
    const QRect textRect = QFontMetrics(font).boundingRect(bound.toRect(), flags, text);
    if (textRect.width() > 0 && textRect.height() > 0) {
        // The smaller ratio makes the text fit both ways, and the factor 0.6 leaves a rim; the
        // floor of 1 keeps the point size positive.
        const float f = std::min(float(bound.width() / textRect.width()), float(bound.height() / textRect.height()));
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * f * 0.6));
    }
    painter->setFont(font);
    painter->drawText(bound, flags, text);
}
