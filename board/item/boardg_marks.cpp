// Square marks and target highlights of the board item.
#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QMutexLocker>
#include <QPen>
#include <QPropertyAnimation>
#include <QRadialGradient>

#include "board/item/boardg.h"
#include "board/marks/targethighlights.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// The fill stays solid out to 0.4 of the radius, then blends into the frame colour at the rim.
// With the callers' radius of 0.7 of the side, just under the half diagonal of 0.707, only the
// corners of a square reach the pure frame colour; the middles of its edges are about half
// blended.
QRadialGradient markGradient(QPointF centre, double radius, QColor fill, QColor frame)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0.0, fill);
    gradient.setColorAt(0.4, fill);
    gradient.setColorAt(1.0, frame);
    return gradient;
}

// Outline of one L-shaped corner of a square centred on the origin. With h 48, q 24, t 8 and both
// signs 1, the arms start at (-48, -48), end at x = -24 and y = -24, and are 8 thick. A sign of -1
// mirrors the shape to another corner.
QPolygonF cornerBracket(int h, int q, int t, int sx, int sy)
{
    const QPointF pts[6] = {{double(-h), double(-h)}, {double(-q), double(-h)}, {double(-q), double(t - h)},
                            {double(t - h), double(t - h)}, {double(t - h), double(-q)}, {double(-h), double(-q)}};
    QPolygonF polygon;
    for (const QPointF& p : pts) polygon << QPointF(p.x() * sx, p.y() * sy);
    polygon << polygon.first();
    return polygon;
}

}  // namespace

// The returned pointer is the handle to both animation and group. By default start() keeps a
// finished animation alive, so callers can store the pointer and read its target long after the
// fade, until they delete it.
QPropertyAnimation* BoardG::fadeIn(TargetHighlights* group, int ms)
{
    auto animation = new QPropertyAnimation(group, "opacity");
    group->setParent(animation);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->start();
    return animation;
}

// Returns the member itself by reference, so that clearMarks can null it after the delete. Cursor
// and selection share the default slot, so drawing one replaces the other. The callers hold
// markMutex and check the range first.
QPropertyAnimation*& BoardG::markSlot(MarkType type)
{
    switch (type) {
    case markTypeMove: return moveMarkAnimation;
    case markTypeCheck: return checkMarkAnimation;
    case markTypeThreat: return threatMarkAnimation;
    default: return cursorMarkAnimation;
    }
}

void BoardG::setHighlights(const QList<int>& squares)
{
    delete highlightsAnimation;
    highlightsAnimation = nullptr;
    if (squares.isEmpty()) return;
    auto group = new TargetHighlights(this);
    // Mark rectangles are centred on posToPoint, so this offset centres a pixmap a quarter of a
    // cell wide: for a cell of 80, -10 centres one of 20.
    const int shift = -cellWidth / 8;
    for (int pos : squares) {
        auto ball = new QGraphicsPixmapItem(ballPixmap ? *ballPixmap : QPixmap(), group);
        ball->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        // Multiplies with the opacity of the group, so a ball ends at 0.8 when the fade reaches 1.
        ball->setOpacity(0.8);
        ball->setZValue(30);
        ball->setPos(posToPoint(pos) + QPoint(shift, shift));
    }
    highlightsAnimation = fadeIn(group, 300);
}

void BoardG::clearHighlights()
{
    delete highlightsAnimation;
    highlightsAnimation = nullptr;
}

void BoardG::clearMarks(MarkType type)
{
    if (type == markTypeSelection) selectedPos = -1;
    QMutexLocker lock(&markMutex);
    if (type == markTypeUser) {
        qDeleteAll(userMasks);
        userMasks.clear();
        return;
    }
    // Without this check an unknown type would fall to the default of markSlot and delete the
    // cursor mark.
    if (type < markTypeCursor || type > markTypeThreat) return;
    QPropertyAnimation*& slot = markSlot(type);
    delete slot;
    slot = nullptr;
}

void BoardG::setMark(int pos, MarkType type)
{
    setMarks(QList<int>{pos}, type);
}

void BoardG::setMark_cursor(int pos)
{
    cursorPos = pos;
    if (pos < 0) {
        QMutexLocker lock(&markMutex);
        delete cursorMarkAnimation;
        cursorMarkAnimation = nullptr;
        return;
    }
    setMark(pos, markTypeCursor);
}

// Toggles: choosing the selected square again, or passing a negative position, deselects and
// removes the mark.
void BoardG::setMark_selection(int pos)
{
    if (pos < 0 || pos == selectedPos) {
        selectedPos = -1;
        QMutexLocker lock(&markMutex);
        delete cursorMarkAnimation;
        cursorMarkAnimation = nullptr;
        return;
    }
    setMark(pos, markTypeSelection);
    // Must follow setMark, which runs clearMarks and so resets selectedPos to -1. The square
    // counts as selected even when the settings keep its mark from being drawn.
    selectedPos = pos;
}

void BoardG::setMarks(const QList<int>& squares, MarkType type)
{
    // Done before the checks below, so an empty list, or marks switched off in the settings, still
    // removes the old marks of this type.
    clearMarks(type);
    const Settings* s = Settings::instance;
    if (squares.isEmpty() || !s || !s->move_cursor_mode) return;
    if (type == markTypeMove || type > markTypeThreat) {
        setMark_move(squares);
        return;
    }
    QColor fill, frame;
    switch (type) {
    case markTypeCursor:
        // Made from the RGB value: these marks are opaque.
        fill = QColor(QRgb(s->accessibility_color_main));
        frame = QColor(QRgb(s->accessibility_color_border));
        break;
    case markTypeSelection:
        fill = Qt::green;
        frame = Qt::darkGreen;
        break;
    case markTypeCheck:
        fill = Qt::red;
        frame = Qt::darkRed;
        break;
    default: {
        const unsigned c = s->threat_pieceColor;
        fill = QColor(QRgb(c));
        // A third of each colour channel gives a darker frame of the same hue: 0xff9900 becomes
        // 0x553300. The alpha bits have no effect, as QColor made from a QRgb ignores them.
        frame = QColor(QRgb((c & 0xff000000u) | ((((c >> 16) & 0xff) / 3) << 16) | ((((c >> 8) & 0xff) / 3) << 8) |
                            ((c & 0xff) / 3)));
        break;
    }
    }
    setMarks(squares, type, fill, frame);
}

void BoardG::setMarks(const QList<int>& squares, MarkType type, QColor fill, QColor frame)
{
    QMutexLocker lock(&markMutex);
    // User masks toggle: the first listed square that already has a mask loses it, and the call
    // ends there without drawing.
    if (type == markTypeUser) {
        for (int pos : squares) {
            auto it = userMasks.find(pos);
            if (it != userMasks.end()) {
                delete it.value();
                userMasks.erase(it);
                return;
            }
        }
    }
    if (squares.isEmpty()) return;
    auto group = new TargetHighlights(this);
    const QRectF shape(-cellWidth / 2, -cellWidth / 2, cellWidth, cellWidth);
    const bool framed = type == markTypeCursor || type == markTypeSelection;
    const QBrush brush = (type == markTypeCheck || type == markTypeThreat)
                             ? QBrush(markGradient(shape.center(), 0.7 * cellWidth, fill, frame))
                             : QBrush(fill);
    for (int pos : squares) {
        auto rect = new QGraphicsRectItem(shape, group);
        rect->setBrush(brush);
        if (framed) rect->setPen(QPen(frame, cellWidth / 20));
        rect->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        rect->setZValue(3);
        rect->setPos(posToPoint(pos));
    }
    QPropertyAnimation* animation = fadeIn(group, 20);
    switch (type) {
    case markTypeCursor:
    case markTypeSelection:
        // The old mark goes only now that its successor exists. The slot may be null here, as
        // after clearMarks, and deleting null does nothing.
        delete cursorMarkAnimation;
        cursorMarkAnimation = animation;
        break;
    case markTypeCheck:
        delete checkMarkAnimation;
        checkMarkAnimation = animation;
        break;
    case markTypeThreat:
        delete threatMarkAnimation;
        threatMarkAnimation = animation;
        break;
    case markTypeUser:
        // The group is filed under its first square, the key that userMaskGroup looks up.
        userMasks.insert(squares.first(), animation);
        break;
    default:
        // Move marks have their own drawing; nothing keeps this group.
        delete animation;
        break;
    }
}

void BoardG::setMark_move(const quorvel::Move& move)
{
    {
        // The inner scope releases markMutex before the list overload locks it again; a
        // non-recursive mutex would deadlock otherwise. The old mark goes even when the settings
        // stop a new one.
        QMutexLocker lock(&markMutex);
        delete moveMarkAnimation;
        moveMarkAnimation = nullptr;
    }
    const Settings* s = Settings::instance;
    if (s && s->move_cursor_mode) setMark_move(QList<int>{move.from, move.dest});
}

void BoardG::setMark_move(const QList<int>& squares)
{
    // A move mark needs both squares; a shorter list draws nothing.
    const Settings* s = Settings::instance;
    if (squares.size() < 2 || !s) return;
    QMutexLocker lock(&markMutex);
    const int theme = s->move_movemark_theme;
    // Themes 0 to 3 index the presets and any other value takes the user's own style. The
    // destination differs from the origin only for the custom theme with move_movemark_same off.
    const MarkStyleRec from = theme >= 0 && theme <= 3 ? s->markStylePresets[theme] : s->move_markFrom;
    const MarkStyleRec dest = (theme == markStyleThemeCustom && !s->move_movemark_same) ? s->move_markDest : from;
    auto group = new TargetHighlights(this);
    _setMark_move(group, squares[0], from);
    _setMark_move(group, squares[1], dest);
    // Pieces are siblings of this group with a Z value of 5, so 23 draws the marks over them and 3
    // beneath.
    group->setZValue(s->move_movemark_above ? 23 : 3);
    delete moveMarkAnimation;
    moveMarkAnimation = fadeIn(group, 50);
}

// Draws one square's mark as a child of the group, in coordinates centred on the square. Sizes
// follow the style's percentage of the cell: 80 percent of a cell of 80 gives a side of 64. Styles
// other than 1 to 3 become a plain ellipse, so item is set in every case.
void BoardG::_setMark_move(TargetHighlights* group, int pos, const MarkStyleRec& style)
{
    const int s = style.percent * cellWidth / 100;
    const QRectF shape(-s / 2, -s / 2, s, s);
    const QColor fill = UiLib::colorWithAlpha(style.color);
    const QColor frame = UiLib::colorWithAlpha(style.border);
    QBrush brush(fill);
    QPen pen(style.style == 3 ? fill : frame, cellWidth / 20);
    if (style.gradient) brush = QBrush(markGradient(QPointF(0, 0), 0.7 * s, fill, frame));

    QAbstractGraphicsShapeItem* item = nullptr;
    switch (style.style) {
    case 1:
        item = new QGraphicsRectItem(shape, group);
        break;
    case 2: {
        const int h = style.percent * cellWidth / 200;
        const int q = style.percent * cellWidth / 400;
        const int t = style.percent * cellWidth / 1200;
        QPainterPath path;
        for (auto [sx, sy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) path.addPolygon(cornerBracket(h, q, t, sx, sy));
        item = new QGraphicsPathItem(path, group);
        break;
    }
    case 3: {
        // Integer division gives 0 for small cells, such as 80 percent of 16; Qt then draws the
        // ring with a one-pixel cosmetic pen.
        const int w = style.percent * cellWidth / 1600;
        auto ringItem = new QGraphicsEllipseItem(shape, group);
        ringItem->setBrush(Qt::NoBrush);
        ringItem->setPen(QPen(fill, w));
        ringItem->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        ringItem->setPos(posToPoint(pos));
        // Leaves a gap between ring and disc. With s 64 and w 4, the ring covers radii 30 to 34
        // and the disc has radius 22, or 24 with its own pen of 4.
        const double d = s - 5.0 * w;
        item = new QGraphicsEllipseItem(QRectF(-d / 2, -d / 2, d, d), group);
        break;
    }
    default:
        item = new QGraphicsEllipseItem(shape, group);
        break;
    }
    item->setBrush(brush);
    if (!style.gradient) item->setPen(pen);
    item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    item->setPos(posToPoint(pos));
}

// The cast only lets a const method use markSlot; nothing is changed. The target is a
// TargetHighlights because fadeIn makes these animations. The group still belongs to its
// animation, so the pointer dies when the mark is cleared or replaced.
TargetHighlights* BoardG::markGroup(MarkType type) const
{
    QMutexLocker lock(&markMutex);
    if (type < markTypeCursor || type > markTypeThreat) return nullptr;
    QPropertyAnimation* animation = const_cast<BoardG*>(this)->markSlot(type);
    return animation ? static_cast<TargetHighlights*>(animation->targetObject()) : nullptr;
}

TargetHighlights* BoardG::userMaskGroup(int pos) const
{
    QMutexLocker lock(&markMutex);
    QPropertyAnimation* animation = userMasks.value(pos, nullptr);
    return animation ? static_cast<TargetHighlights*>(animation->targetObject()) : nullptr;
}

TargetHighlights* BoardG::highlightsGroup() const
{
    return highlightsAnimation ? static_cast<TargetHighlights*>(highlightsAnimation->targetObject()) : nullptr;
}
