// Square marks, move marks and target highlights.
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>

#include "boardtesthelper.h"

using namespace boardtest;

namespace {

// Checks what the board draws for each kind of mark: a test sets marks, fetches their group from
// the board and casts its children to Qt item types to read sizes, pens, brushes and positions. A
// mark that should be gone shows as a null group. Move mark tests write the style to the settings
// first and set the mark afterwards, because the shapes are made from the settings at that moment.
// Expected sizes come from the board's own cell width, with the same integer divisions.
class MarkTest : public BoardFixture {
protected:
    // Fills the custom style of the origin square, which the destination shares unless
    // move_movemark_same is off. It changes settings only, so the mark has to be set after this
    // call for the change to show.
    void customMoveMark(int style, int percent, bool gradient)
    {
        settings->move_movemark_theme = markStyleThemeCustom;
        settings->move_markFrom.style = style;
        settings->move_markFrom.percent = percent;
        settings->move_markFrom.gradient = gradient;
    }
    // A missing group gives an empty list, so value(0) on the result is null and the test fails at
    // its assertion instead of following a bad pointer.
    QList<QGraphicsItem*> moveShapes() const
    {
        TargetHighlights* group = board->markGroup(markTypeMove);
        return group ? group->childItems() : QList<QGraphicsItem*>();
    }
};

// Selecting works as a toggle: the second call with 12 must leave no group at all, not an empty
// one.
TEST_F(MarkTest, ASecondSelectionOfTheSquareClearsIt)
{
    board->setMark_selection(12);
    TargetHighlights* first = board->markGroup(markTypeSelection);
    ASSERT_NE(first, nullptr);
    // value(0) is null for a group without children and the cast keeps it null, so the one
    // assertion below catches a missing shape as well as one of the wrong type.
    auto rect = dynamic_cast<QGraphicsRectItem*>(first->childItems().value(0));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->brush().color(), QColor(Qt::green));
    EXPECT_EQ(rect->pen().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(rect->pos(), QPointF(board->posToPoint(12)));
    board->setMark_selection(12);
    EXPECT_EQ(board->markGroup(markTypeSelection), nullptr);
}

// Either mark type finds whatever was set last, because the cursor and the selection are held in
// the same group.
TEST_F(MarkTest, CursorAndSelectionShareOneSlot)
{
    board->setMark_selection(12);
    board->setMark_cursor(20);
    EXPECT_EQ(board->cursorPos, 20);
    TargetHighlights* cursor = board->markGroup(markTypeCursor);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor, board->markGroup(markTypeSelection));
    auto rect = dynamic_cast<QGraphicsRectItem*>(cursor->childItems().value(0));
    ASSERT_NE(rect, nullptr);
    // The cursor's colours come opaque from their RGB values.
    EXPECT_EQ(rect->brush().color(), QColor(255, 0, 255));
    // The slot now holds a selection, yet it is found under the cursor's type. For the same reason
    // a cursor of -1 takes this selection away.
    board->setMark_selection(30);
    EXPECT_NE(board->markGroup(markTypeCursor), nullptr);
    board->setMark_cursor(-1);
    EXPECT_EQ(board->markGroup(markTypeSelection), nullptr);
}

// User masks are looked up by square, and squares marked in one call share a group: asking for 5
// finds two children, those of 5 and 6.
TEST_F(MarkTest, AUserMaskToggles)
{
    board->setMarks({5, 6}, markTypeUser, Qt::red, Qt::black);
    ASSERT_NE(board->userMaskGroup(5), nullptr);
    EXPECT_EQ(board->userMaskGroup(5)->childItems().size(), 2);
    board->setMarks({7}, markTypeUser, Qt::blue, Qt::black);
    // Red on 5 once more takes its mask off, while the blue mask on 7, set in between, has to
    // survive.
    board->setMarks({5}, markTypeUser, Qt::red, Qt::black);
    EXPECT_EQ(board->userMaskGroup(5), nullptr);
    EXPECT_NE(board->userMaskGroup(7), nullptr);
    board->clearMarks(markTypeUser);
    EXPECT_EQ(board->userMaskGroup(7), nullptr);
}

// With cursor mode off the setters below still run but must leave no group behind; user masks are
// exempt from the setting.
TEST_F(MarkTest, WithoutCursorModeOnlyUserMasksAreDrawn)
{
    settings->move_cursor_mode = false;
    board->setMark_cursor(3);
    board->setMark_selection(4);
    board->setMark(4, markTypeCheck);
    board->setMarks({8, 9}, markTypeThreat);
    board->setMark_move(quorvel::Move(52, 36));
    // The selection is not listed because it would be found in the cursor's group anyway.
    for (MarkType type : {markTypeCursor, markTypeCheck, markTypeThreat, markTypeMove}) {
        EXPECT_EQ(board->markGroup(type), nullptr) << type;
    }
    board->setMarks({10}, markTypeUser, Qt::red, Qt::black);
    EXPECT_NE(board->userMaskGroup(10), nullptr);
}

TEST_F(MarkTest, CheckAndThreatMarksAreGradients)
{
    board->setMark(4, markTypeCheck);
    board->setMarks({8, 9}, markTypeThreat);
    auto check = dynamic_cast<QGraphicsRectItem*>(board->markGroup(markTypeCheck)->childItems().value(0));
    ASSERT_NE(check, nullptr);
    // QBrush::gradient() is null for a plain brush, so the assertion below proves that the fill is
    // a gradient.
    const QGradient* gradient = check->brush().gradient();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->stops().first().second, QColor(Qt::red));
    EXPECT_EQ(gradient->stops().last().second, QColor(Qt::darkRed));
    // Child 1 belongs to the second square of the list, which shows that each of the two squares
    // gets its own shape.
    auto threat = dynamic_cast<QGraphicsRectItem*>(board->markGroup(markTypeThreat)->childItems().value(1));
    ASSERT_NE(threat, nullptr);
    // 0x88cc00cc: opaque, the frame a third as bright.
    EXPECT_EQ(threat->brush().gradient()->stops().first().second, QColor(0xcc, 0, 0xcc));
    // Each channel is divided by three: 0xcc is 204, 204 / 3 = 68, which is 0x44.
    EXPECT_EQ(threat->brush().gradient()->stops().last().second, QColor(0x44, 0, 0x44));
    board->clearMarks(markTypeCheck);
    EXPECT_EQ(board->markGroup(markTypeCheck), nullptr);
    EXPECT_NE(board->markGroup(markTypeThreat), nullptr);
}

TEST_F(MarkTest, EmptyHighlightsClearThem)
{
    board->setHighlights({20, 21, 22});
    ASSERT_NE(board->highlightsGroup(), nullptr);
    const QList<QGraphicsItem*> balls = board->highlightsGroup()->childItems();
    ASSERT_EQ(balls.size(), 3);
    EXPECT_EQ(balls[0]->zValue(), 30);
    EXPECT_EQ(balls[0]->opacity(), 0.8);
    // Integer division, as the board does it: a cell 720 wide gives a shift of 90 up and to the
    // left of the square's point.
    const int shift = board->getCellWidth() / 8;
    EXPECT_EQ(balls[0]->pos(), QPointF(board->posToPoint(20) - QPoint(shift, shift)));
    // An empty list removes the group itself, so a null group is the sign that nothing is
    // highlighted.
    board->setHighlights({});
    EXPECT_EQ(board->highlightsGroup(), nullptr);
}

// Runs through the four custom styles: 0 a circle, 1 a square, 2 corner brackets, 3 a ring with a
// disc.
TEST_F(MarkTest, MoveMarkSizesAndShapesFollowTheirStyle)
{
    const int cw = board->getCellWidth();
    customMoveMark(0, 50, false);
    board->setMark_move(quorvel::Move(52, 36));
    QList<QGraphicsItem*> shapes = moveShapes();
    ASSERT_EQ(shapes.size(), 2);
    auto circle = dynamic_cast<QGraphicsEllipseItem*>(shapes[0]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->rect().width(), cw / 2);
    EXPECT_EQ(circle->pen().width(), cw / 20);
    EXPECT_EQ(shapes[1]->pos(), QPointF(board->posToPoint(36)));

    customMoveMark(1, 100, true);
    // Setting the same move again rebuilds its shapes in the new style; unlike a selection it does
    // not toggle off.
    board->setMark_move(quorvel::Move(52, 36));
    auto square = dynamic_cast<QGraphicsRectItem*>(moveShapes().value(0));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->rect().width(), cw);
    EXPECT_NE(square->brush().gradient(), nullptr);

    customMoveMark(2, 100, false);
    board->setMark_move(quorvel::Move(52, 36));
    auto brackets = dynamic_cast<QGraphicsPathItem*>(moveShapes().value(0));
    ASSERT_NE(brackets, nullptr);
    // Each subpath becomes one polygon, so four separate corners must give exactly four.
    const QList<QPolygonF> corners = brackets->path().toSubpathPolygons();
    ASSERT_EQ(corners.size(), 4);
    // Half, quarter and thickness: a cell of 720 gives h = 360, q = 180 and t = 60.
    const int h = cw / 2, q = cw / 4, t = cw / 12;
    for (const QPolygonF& corner : corners) {
        const QRectF box = corner.boundingRect();
        EXPECT_EQ(box.width(), h - q);   // each arm a quarter of the shape long
        EXPECT_EQ(box.height(), h - q);
        EXPECT_TRUE(box.left() == -h || box.right() == h);
        // thickness t: the polygon's area is two arms less their overlap
        double area = 0;
        // The shoelace sum gives twice the signed area. It does not wrap from the last point to
        // the first, so it relies on each polygon ending on its starting point.
        for (int i = 0; i + 1 < corner.size(); ++i) area += corner[i].x() * corner[i + 1].y() - corner[i + 1].x() * corner[i].y();
        // The sign depends on the winding, hence the absolute value. With h = 360, q = 180 and t =
        // 60 the area is 2 * 180 * 60 - 3600 = 18000.
        EXPECT_NEAR(std::abs(area) / 2, 2.0 * (h - q) * t - double(t) * t, 1);
    }

    customMoveMark(3, 100, false);
    board->setMark_move(quorvel::Move(52, 36));
    shapes = moveShapes();
    ASSERT_EQ(shapes.size(), 4);   // a ring and a disc on each square
    auto ring = dynamic_cast<QGraphicsEllipseItem*>(shapes[0]);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->brush().style(), Qt::NoBrush);
    EXPECT_EQ(ring->pen().width(), cw / 16);
    auto disc = dynamic_cast<QGraphicsEllipseItem*>(shapes[1]);
    // Five ring widths are taken off the cell: for 720 the ring is 45 wide and the disc 720 - 225
    // = 495.
    EXPECT_EQ(disc->rect().width(), cw - 5 * (cw / 16));
}

// Pieces have z value 5, so a mark at 3 lies under them and one at 23 above. The setting is read
// when a mark is set, which is why the move is marked again after the change.
TEST_F(MarkTest, MoveMarksLieUnderThePiecesUnlessAskedAbove)
{
    board->setMark_move(quorvel::Move(52, 36));
    EXPECT_EQ(board->markGroup(markTypeMove)->zValue(), 3);
    settings->move_movemark_above = true;
    board->setMark_move(quorvel::Move(52, 36));
    EXPECT_EQ(board->markGroup(markTypeMove)->zValue(), 23);
    // The two-argument form hands move marks on.
    board->setMarks({1, 2}, markTypeMove);
    EXPECT_NE(board->markGroup(markTypeMove), nullptr);
}

TEST_F(MarkTest, AMoveMarkNeedsTwoSquares)
{
    board->setMark_move(QList<int>{});
    board->setMark_move(QList<int>{5});
    EXPECT_EQ(board->markGroup(markTypeMove), nullptr);
    board->setMarks({5}, markTypeMove);
    EXPECT_EQ(board->markGroup(markTypeMove), nullptr);
}

// Child 0 marks the origin and child 1 the destination, so turning the shared style off must give
// a circle followed by a square.
TEST_F(MarkTest, TheDestinationTakesItsOwnCustomStyle)
{
    customMoveMark(0, 100, true);
    settings->move_movemark_same = false;
    settings->move_markDest.style = 1;
    board->setMark_move(quorvel::Move(52, 36));
    EXPECT_NE(dynamic_cast<QGraphicsEllipseItem*>(moveShapes().value(0)), nullptr);
    EXPECT_NE(dynamic_cast<QGraphicsRectItem*>(moveShapes().value(1)), nullptr);
}

TEST_F(MarkTest, TheDropMarkFollowsTheMouse)
{
    board->hoverAtPos(27);
    ASSERT_TRUE(board->dropMark()->isVisible());
    // The item's position plus the middle of its local bounds is its centre on the board, wherever
    // the picture's own origin lies.
    const QPointF centre = board->dropMark()->pos() + board->dropMark()->boundingRect().center();
    EXPECT_NEAR(centre.x(), board->posToPoint(27).x(), 1);
    EXPECT_NEAR(centre.y(), board->posToPoint(27).y(), 1);
    // A position of -1 stands for no square. The item is hidden, not removed, so dropMark() can
    // still be asked afterwards.
    board->hoverAtPos(-1);
    EXPECT_FALSE(board->dropMark()->isVisible());
}

}  // namespace
