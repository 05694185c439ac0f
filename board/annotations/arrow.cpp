/*
 * Draws arrows and the round or text tags at their targets as Qt graphics items that are children
 * of the board item. A plain arrow is one polygon, built once when it is constructed. A numbered
 * arrow is a small owner of up to two items, a line and a tag, and passes each change of text,
 * colour or size on to them. Sizes derive from the board's cell width, and a tag shrinks further
 * when it has to share its place with others. Score tags are painted as outlined text in one
 * common font size, kept in a static member.
 */
#include "board/annotations/arrow.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "board/item/boardg.h"
#include "uikit/lib/uilib.h"

// Zero means not yet measured. The first score tag painted fills it in for all, so after a change
// of the cell size it has to be set back to zero to be measured again.
int ArrowTag::fontSz_score = 0;

namespace {

QPen linePen(QColor colour, int width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

}  // namespace

// ---- Arrow ---------------------------------------------------------------------

Arrow::Arrow(int id_, int from_, int to_, unsigned color_, int offset, int level_, ArrowType type_,
             ArrowLength length_, BoardG* board_)
    : QGraphicsPolygonItem(board_), id(id_), from(from_), to(to_), level(level_), color(color_), type(type_),
      length(length_), board(board_)
{
    create(offset);
}

Arrow::~Arrow()
{
    hide();
    setParentItem(nullptr);
}

// The shape is laid out as if the arrow pointed right from its starting point, then turned around
// that point to its real direction. Only one set of corner sums is needed this way.
void Arrow::create(int offset)
{
    fromPoint = board->posToPoint(from);
    toPoint = board->posToPoint(to);
    if (offset != 0) {
        // Arrows along a file or a rank move aside, so two can be told apart.
        if (fromPoint.x() == toPoint.x()) {
            fromPoint.rx() += offset;
            toPoint.rx() += offset;
        } else if (fromPoint.y() == toPoint.y()) {
            fromPoint.ry() += offset;
            toPoint.ry() += offset;
        }
    }
    setPen(linePen(Qt::black, 4));
    setBrush(UiLib::colorWithAlpha(color));
    setOpacity(0.8);

    const int cw = board->getCellWidth();
    static const int divisors[4] = {20, 30, 40, 50};
    // Half the shaft's width, in whole pixels. With a cell of 90, a user arrow gets 6, level 0
    // gets 4 and level 3 gets 1; levels outside 0 to 3 are clamped, so the table is never overrun.
    const int hw = (type == arrowTypeTemporary || type == arrowTypeUser) ? cw / 15 : cw / divisors[std::clamp(level, 0, 3)];
    const double fx = fromPoint.x(), fy = fromPoint.y();
    const double len = std::hypot(toPoint.x() - fx, toPoint.y() - fy);
    const double x0 = fx + (length == lengthShortStart ? cw / 3 : 0);
    const double x1 = fx + len - (length == lengthShortEnd ? cw / 3 : 0);
    // The head takes a quarter of a cell. With a cell of 90, a start at x = 45 and a length of
    // 180, the tip is at 225 and the head begins at 203.
    const double xh = x1 - cw / 4;
    QPolygonF polygon;
    if (type == arrowTypeBubbles) {
        polygon << QPointF(x0, fy + hw) << QPointF(x0, fy - hw) << QPointF(x1, fy - hw) << QPointF(x1, fy + hw);
    } else {
        // Seven corners, from the tail along the upper edge to the tip and back. The head reaches
        // 2 * hw to each side, twice as far as the shaft.
        polygon << QPointF(x0, fy + hw) << QPointF(x0, fy - hw) << QPointF(xh, fy - hw) << QPointF(xh, fy - 2 * hw)
                << QPointF(x1, fy) << QPointF(xh, fy + 2 * hw) << QPointF(xh, fy + hw);
    }
    setPolygon(polygon);
    // Without this the rotation would turn around the item's origin and carry the tail away from
    // its square.
    setTransformOriginPoint(fromPoint);
    const double dx = toPoint.x() - fx, dy = toPoint.y() - fy;
    double angle;
    if (dx == 0) {
        // Qt's y axis points down and positive angles turn clockwise, so 90 points down the
        // screen. In the other branch dx = 90 and dy = -90 give -45, up and to the right.
        angle = dy > 0 ? 90 : -90;
    } else {
        angle = std::atan2(dy, dx) * 180 / M_PI;
    }
    setRotation(angle);
}

// ---- ArrowBody -----------------------------------------------------------------

ArrowBody::ArrowBody(const QPointF& from, const QPointF& to, unsigned color_, BoardG* board_)
    : QGraphicsItem(board_), fromPoint(from), toPoint(to), color(color_), board(board_)
{
}

ArrowBody::~ArrowBody()
{
    hide();
    setParentItem(nullptr);
}

QRectF ArrowBody::boundingRect() const
{
    // Half a cell of margin leaves room for the thick pen and its square ends. A line along a file
    // would otherwise have a rectangle of zero width, and painting outside the rectangle leaves
    // traces.
    const int half = board->getCellWidth() / 2;
    const double left = std::min(fromPoint.x(), toPoint.x()) - half;
    const double top = std::min(fromPoint.y(), toPoint.y()) - half;
    return QRectF(left, top, std::abs(toPoint.x() - fromPoint.x()) + 2 * half,
                  std::abs(toPoint.y() - fromPoint.y()) + 2 * half);
}

void ArrowBody::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(linePen(UiLib::colorWithAlpha(color), 8));
    painter->drawLine(fromPoint, toPoint);
}

// ---- ArrowTag ------------------------------------------------------------------

ArrowTag::ArrowTag(ArrowType type_, const QPointF& pos_, unsigned color_, int size_, const QString& text_,
                   const QString& text2_, bool highlight_, BoardG* board_)
    : QGraphicsItem(board_), type(type_), centre(pos_), size(size_), color(color_), text(text_), text2(text2_),
      highlight(highlight_), board(board_)
{
}

ArrowTag::~ArrowTag() = default;

QRectF ArrowTag::boundingRect() const
{
    const int cw = board->getCellWidth() / perRow;
    // A score is text wider than a cell, so it gets double width. The circle's size does not enter
    // here, so changing it leaves this rectangle as it is.
    const int w = type == arrowTypeScore ? 2 * cw : cw;
    return QRectF(centre.x() - w / 2, centre.y() - cw / 2, w, cw);
}

QRectF ArrowTag::circleRect() const
{
    static const int divisors[3] = {30, 20, 12};
    // d is a tenth of the diameter. With a cell of 90 and no sharing, sizes 0, 1 and 2 give
    // circles of 30, 45 and 75 pixels; with two in a row each is halved.
    const double d = double(board->getCellWidth()) / divisors[std::clamp(size, 0, 2)] / perRow;
    return QRectF(centre.x() - 5 * d, centre.y() - 5 * d, 10 * d, 10 * d);
}

void ArrowTag::setShare(const QPointF& partCentre, int rowCount)
{
    if (partCentre == centre && rowCount == perRow) return;
    // Qt requires this call before anything boundingRect depends on changes, here the centre and
    // the row count; otherwise the scene keeps an outdated area.
    prepareGeometryChange();
    centre = partCentre;
    // At least 1, because the rectangles and the highlight pen divide by it.
    perRow = std::max(1, rowCount);
}

void ArrowTag::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (type == arrowTypeScore) {
        paint_score(painter);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);   // the high-quality hint is a no-op in Qt 5
    const QRectF circle = circleRect();
    const int d = std::max(1, int(circle.width() / 10));

    painter->setBrush(UiLib::shadowColor);
    painter->drawEllipse(circle.translated(UiLib::shadowOffset));
    painter->setPen(highlight ? linePen(QColor(88, 0, 0), 24 / perRow) : linePen(Qt::black, 4));
    painter->setBrush(UiLib::colorWithAlpha(color));
    painter->drawEllipse(circle);

    // A lone text is centred in the whole circle. With a second text the first one keeps to the
    // upper half, moved down by 4 pixels.
    const QRectF textRect = text2.isEmpty()
                                ? circle
                                : QRectF(QRect(int(centre.x() - 5 * d), int(centre.y() - 5 * d + 4), 10 * d, 5 * d));
    painter->setFont(UiLib::fitFont(text, QSize(int(0.7 * 10 * d), int(textRect.height())), "Arial", 200, -4));
    painter->setPen(Qt::white);
    painter->drawText(textRect, Qt::AlignCenter, text);
    if (!text2.isEmpty()) {
        // With d = 7 this box runs from 11 pixels above the centre to 41 below, so the centred
        // second text sits about 15 below the middle.
        const QRectF second(centre.x() - 5 * d, centre.y() - 5 * d + 35 * d / 10, 10 * d, 15 * d / 2);
        painter->setFont(UiLib::fitFont(text2, QSize(30 * d / 4, 15 * d / 2), "Arial", 120, -4));
        painter->drawText(second, Qt::AlignCenter, text2);
    }
}

void ArrowTag::paint_score(QPainter* painter)
{
    const int cw = board->getCellWidth();
    if (fontSz_score == 0) {
        // Measured on a wide sample rather than the actual text, so that short and long scores
        // come out equally large.
        fontSz_score = UiLib::fitFont("+99.0", QSize(4 * cw, 9 * cw / 10), "Arial", 450, -10).pointSize();
        // A font sized in pixels reports a point size of -1. Raising it to 1 keeps the font valid
        // and stops zero from asking for a new measurement at each paint.
        if (fontSz_score <= 0) fontSz_score = 1;
    }
    QFont font("Arial", fontSz_score, 75);
    const QFontMetrics metrics(font);
    const QRect r = metrics.boundingRect(text);
    // addText places text by its baseline, not its top. A text 40 high with a descent of 8 is
    // centred with its baseline 12 below the centre.
    const QPoint baseline(int(centre.x() - r.width() / 2.0), int(centre.y() + r.height() / 2.0 - metrics.descent()));
    QPainterPath path;
    path.addText(baseline, font, text);
    const bool negative = text.contains('-');
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, negative ? QColor(255, 0, 0) : QColor(0, 0, 128));
    // Stroked after the fill, so the inner half of the 8 pixel outline lies over the letters'
    // edges.
    painter->strokePath(path, linePen(negative ? Qt::black : Qt::white, 8));
}

// ---- ArrowNumber ---------------------------------------------------------------

ArrowNumber::ArrowNumber(int id_, int from_, int to_, unsigned color_, ArrowType type_, int size_,
                         const QString& text_, const QString& text2_, bool highlight_, BoardG* board_)
    : id(id_), from(from_), to(to_), highlight(highlight_), type(type_), board(board_)
{
    const QPointF centre = board->posToPoint(to);
    // A negative from means there is no starting square, so only the tag is made. Scores never get
    // a line, and body then stays null unlike tag, which is always created.
    if (from >= 0 && type != arrowTypeScore) {
        body = new ArrowBody(board->posToPoint(from), centre, color_, board);
        body->setZValue(4);
    }
    tag = new ArrowTag(type, centre, color_, size_, text_, text2_, highlight, board);
    // The order of layers is lines at 4, round tags at 8 and scores at 22, so a line never covers
    // a tag.
    tag->setZValue(type == arrowTypeScore ? 22 : 8);
    // Also sets this object's own texts, colour and size, which the initialiser list leaves out.
    updateValue(text_, text2_, color_, size_);
}

ArrowNumber::~ArrowNumber()
{
    if (body) {
        body->hide();
        body->setParentItem(nullptr);
    }
    if (tag) {
        tag->hide();
        tag->setParentItem(nullptr);
    }
    // Deleting a graphics item takes it out of its scene and parent, and deleting a null body does
    // nothing.
    delete body;
    delete tag;
}

void ArrowNumber::updateValue(const QString& text_, const QString& text2_, unsigned color_, int size_)
{
    text = text_;
    text2 = text2_;
    color = color_;
    size = size_;
    if (body) body->color = color_;
    tag->text = text_;
    tag->text2 = text2_;
    tag->size = size_;
    tag->color = color_;
    // A repaint is enough, without announcing a geometry change, because none of the values set
    // here enters the tag's boundingRect.
    tag->update();
}
