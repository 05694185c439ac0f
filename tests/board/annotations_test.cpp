// Arrows, bubbles, score texts and number tags.
#include "board/annotations/arrow.h"
#include "board/annotations/numbertag.h"
#include "boardtesthelper.h"

using namespace boardtest;

namespace {

// Squares are numbered row by row from a8 = 0 to h1 = 63, so the index is 8 * (8 - rank) + file
// with the a-file as 0. For e2 that is 8 * 6 + 4 = 52.
constexpr int e2 = 52, e4 = 36, e7 = 12, e5 = 28, g1 = 62, f3 = 45, d2 = 51, d4 = 35;

// Packs a move into one number, with the start square in the low byte and the end square above it:
// e2 to e4 is 52 + 256 * 36 = 9268.
int code(int from, int to) { return from + 256 * to; }

class AnnotationTest : public BoardFixture {};

TEST_F(AnnotationTest, ALineFadesOutAndThinsFromItsFirstMove)
{
    startPosition();
    // One call with a list of moves makes one arrow per move, and they all carry the same id.
    board->showArrow(7, {code(e2, e4), code(e7, e5), code(g1, f3)}, 0xff0000ffu, 0, false, arrowTypeThinking);
    const QList<Arrow*> arrows = board->arrows();
    ASSERT_EQ(arrows.size(), 3);
    const int cw = board->getCellWidth();
    // The alpha byte drops by a third of its full value with each move: 255, 170, 85, or ff, aa,
    // 55 in hex. The other colour bytes stay as they are.
    const unsigned colours[3] = {0xff0000ffu, 0xaa0000ffu, 0x550000ffu};
    // Whole-number divisions, which the expected values have to repeat. A cell of 120 gives 6, 3
    // and 4, so the second arrow is the thinnest and not the third.
    const int halfWidths[3] = {cw / 20, cw / 40, cw / 30};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(arrows[i]->id, 7);
        EXPECT_EQ(arrows[i]->color, colours[i]) << i;
        // The head is four half widths across.
        EXPECT_EQ(arrows[i]->polygon().boundingRect().height(), 4 * halfWidths[i]) << i;
        EXPECT_EQ(arrows[i]->zValue(), 20);
    }
    // The piece of the line's first move is raised above the arrows at 20, while the pieces of the
    // later moves stay beneath them at 5.
    EXPECT_EQ(board->pieceAt(e2)->zValue(), 22);
    EXPECT_EQ(board->pieceAt(g1)->zValue(), 5);
    EXPECT_EQ(board->pieceAt(e7)->zValue(), 5);

    // A colour without alpha is used as it is; a move onto its own square is skipped.
    board->showArrow(8, {code(d2, d4), code(d4, d4), code(e7, e5)}, 0x00ff00u, 0, true, arrowTypeEngine);
    // Counts only the arrows of the second call, as those with id 7 may still be on the board. Of
    // its three moves d4 to d4 is dropped, which leaves two.
    int eight = 0;
    for (const Arrow* a : board->arrows()) {
        if (a->id != 8) continue;
        ++eight;
        EXPECT_EQ(a->color, 0x00ff00u);
    }
    EXPECT_EQ(eight, 2);
}

TEST_F(AnnotationTest, ArrowsPointFromTheirStartSquare)
{
    board->showArrow(1, e2, e4, 0xff00ff00u, 0, false, arrowTypeMove);
    board->showArrow(2, g1, f3, 0xff00ff00u, 0, false, arrowTypeUser);
    board->showArrow(3, e4, e2, 0xff00ff00u, 0, false, arrowTypeTemporary);
    const QList<Arrow*> arrows = board->arrows();
    // Qt turns clockwise for positive angles, so -90 points up the screen and 90 points down. The
    // board is therefore seen with White at the bottom.
    EXPECT_EQ(arrows[0]->rotation(), -90);
    EXPECT_EQ(arrows[2]->rotation(), 90);
    // The height depends on the type: a user arrow lies at 42, above a temporary one at 40.
    EXPECT_EQ(arrows[1]->zValue(), 42);
    EXPECT_EQ(arrows[2]->zValue(), 40);
    // The tip of the head is the end square's centre.
    const QPointF tip = arrows[0]->mapToParent(arrows[0]->polygon()[4]);
    // A small tolerance is needed because the rotation is computed in floating point.
    EXPECT_NEAR(tip.x(), board->posToPoint(e4).x(), 1e-6);
    EXPECT_NEAR(tip.y(), board->posToPoint(e4).y(), 1e-6);
    EXPECT_EQ(arrows[1]->polygon().boundingRect().height(), 4 * (board->getCellWidth() / 15));
    // An offset moves an arrow along a file aside.
    board->showArrow(4, e2, e4, 0xff00ff00u, 30, false, arrowTypeMove);
    // The offset of 30 goes to the side of an arrow that runs along a file, so it shows in x.
    EXPECT_EQ(board->arrows().last()->fromPoint.x(), board->posToPoint(e2).x() + 30);
}

TEST_F(AnnotationTest, ClearingKeepsWhatItShould)
{
    board->showArrow(1, e2, e4, 0xff00ff00u, 0, false, arrowTypeThinking);
    board->showArrow(2, d2, d4, 0xff00ff00u, 0, false, arrowTypeThinking);
    // The true argument removes the arrows that already have this id before the new one is added.
    // The arrow with id 2 stays and so comes first in the list.
    board->showArrow(1, g1, f3, 0xff00ff00u, 0, true, arrowTypeThinking);
    QList<Arrow*> arrows = board->arrows();
    ASSERT_EQ(arrows.size(), 2);
    EXPECT_EQ(arrows[0]->id, 2);
    EXPECT_EQ(arrows[1]->from, g1);

    board->showArrow(3, e7, e5, 0xff00ff00u, 0, false, arrowTypeUser);
    board->showArrow(4, e2, e4, 0xff00ff00u, 0, false, arrowTypeThreat);
    board->showArrow(5, d2, d4, 0xff00ff00u, 0, false, arrowTypeUser);
    board->showBubble(9, g1, f3, 0xff008800u, arrowTypeBook, 1, "12", "", false);
    // Clearing by the bubble type empties the bubbles only. The arrows with ids 2, 1, 3, 4 and 5
    // are all still there, which makes five.
    board->clearArrows(arrowTypeBubbles);
    EXPECT_TRUE(board->bubbles().isEmpty());
    EXPECT_EQ(board->arrows().size(), 5);

    // The thinking and threat arrows go, and the two user arrows keep their order.
    board->clearArrows_exceptUserArrow();
    arrows = board->arrows();
    ASSERT_EQ(arrows.size(), 2);
    EXPECT_EQ(arrows[0]->id, 3);
    EXPECT_EQ(arrows[1]->id, 5);

    board->clearArrows(arrowTypeUser);
    EXPECT_TRUE(board->arrows().isEmpty());

    board->showArrow(6, e2, e4, 0xff00ff00u, 0, false, arrowTypeMove);
    board->showBubble(6, e2, e4, 0xff00ff00u, arrowTypeEngine, 1, "a", "", false);
    board->showBubble(7, e2, e4, 0xff00ff00u, arrowTypeEngine, 1, "b", "", false);
    // Clearing by a set of ids reaches both lists: the arrow and the bubble with id 6 go, although
    // their types differ, and the bubble with id 7 stays.
    board->clearArrows(QSet<int>{6});
    EXPECT_TRUE(board->arrows().isEmpty());
    ASSERT_EQ(board->bubbles().size(), 1);
    EXPECT_EQ(board->bubbles()[0]->id, 7);
}

TEST_F(AnnotationTest, TheSameUserArrowTwiceRemovesIt)
{
    // With no arrow there is nothing to remove, and the answer is false; a caller can then draw
    // the arrow.
    EXPECT_FALSE(board->checkToRemoveArrow(e2, e4, arrowTypeUser));
    board->showArrow(0, e2, e4, 0xffff0000u, 0, false, arrowTypeUser);
    // The type has to match as well as the squares, so asking for a move arrow leaves the user
    // arrow alone.
    EXPECT_FALSE(board->checkToRemoveArrow(e2, e4, arrowTypeMove));
    EXPECT_TRUE(board->checkToRemoveArrow(e2, e4, arrowTypeUser));
    EXPECT_TRUE(board->arrows().isEmpty());
    EXPECT_FALSE(board->checkToRemoveArrow(e2, e4, arrowTypeUser));
}

TEST_F(AnnotationTest, BubblesUpdateInPlaceAndRefuseBadSquares)
{
    board->updateBubble(3, g1, f3, 0xff008800u, arrowTypeBook, 0, "10%", "", false);
    // The first call finds no bubble with this id and squares and adds one; the second finds it
    // and changes colour, size and texts without adding another.
    board->updateBubble(3, g1, f3, 0xff880000u, arrowTypeBook, 2, "40%", "+0.3", true);
    ASSERT_EQ(board->bubbles().size(), 1);
    const ArrowNumber* bubble = board->bubbles()[0];
    EXPECT_EQ(bubble->text, "40%");
    EXPECT_EQ(bubble->text2, "+0.3");
    // The bubble keeps its own copy of the text, so an update has to reach the drawn tag and body
    // as well.
    EXPECT_EQ(bubble->tag->text, "40%");
    EXPECT_EQ(bubble->tag->size, 2);
    EXPECT_EQ(bubble->body->color, 0xff880000u);
    // Resting pieces lie at 5, so the arrow body at 4 runs beneath them and the number at 8 stays
    // readable above them.
    EXPECT_EQ(bubble->body->zValue(), 4);
    EXPECT_EQ(bubble->tag->zValue(), 8);

    // A bubble needs an end square that differs from its start, so this call and the next two add
    // nothing. A start of -1 is allowed and gives a number without an arrow body, which makes two
    // bubbles in all.
    board->showBubble(1, e2, -1, 0xff000000u, arrowTypeBook, 0, "x", "", false);
    board->showBubble(1, e2, e2, 0xff000000u, arrowTypeBook, 0, "x", "", false);
    board->updateBubble(1, e2, e2, 0xff000000u, arrowTypeBook, 0, "x", "", false);
    board->showBubble(1, -1, e4, 0xff000000u, arrowTypeTablebase, 0, "D", "", false);
    ASSERT_EQ(board->bubbles().size(), 2);
    EXPECT_EQ(board->bubbles()[1]->body, nullptr);

    board->showScore(5, "+1.25", false, e2, e4);
    const ArrowNumber* score = board->bubbles().last();
    EXPECT_EQ(score->type, arrowTypeScore);
    // A score has no arrow body even when both squares are given.
    EXPECT_EQ(score->body, nullptr);
    EXPECT_EQ(score->tag->zValue(), 22);
    EXPECT_EQ(score->color, 0xff0000ffu);
    // The same name clears by type or by id, depending on the argument: this call removes the
    // score, and the plain 3 in the next one removes the book bubble.
    board->clearBubbles(arrowTypeScore);
    board->clearBubbles(3);
    ASSERT_EQ(board->bubbles().size(), 1);
    EXPECT_EQ(board->bubbles()[0]->type, arrowTypeTablebase);
}

// Two books (or two moves) ending on one square each get a part of it, so
// both numbers can be read; when one goes, the other has the square again.
TEST_F(AnnotationTest, BubblesOnOneSquareShareItWithoutCovering)
{
    board->showBubble(1, e2, e4, 0xff008800u, arrowTypeBook, 2, "40", "", true);
    // Kept from the time when the bubble had the square to itself, to compare with once its
    // neighbours are gone.
    const QRectF alone = board->bubbles()[0]->tag->circleRect();
    board->showBubble(2, e2, e4, 0xff008800u, arrowTypeBook, 2, "12", "", false);
    board->showBubble(3, -1, e4, 0xff008800u, arrowTypeTablebase, 2, "D", "", false);
    board->showBubble(4, d2, d4, 0xff008800u, arrowTypeBook, 2, "7", "", false);
    const QList<ArrowNumber*> list = board->bubbles();
    ASSERT_EQ(list.size(), 4);
    const QPointF middle = board->posToPoint(e4);
    const double cw = board->getCellWidth();
    // posToPoint gives the centre of a square, so half a cell is taken off to get its corner.
    const QRectF square(middle.x() - cw / 2, middle.y() - cw / 2, cw, cw);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const QRectF circle = list[i]->tag->circleRect();
        // One unit of slack on each side allows for rounding in the layout.
        EXPECT_TRUE(square.adjusted(-1, -1, 1, 1).contains(circle));
        // Starting at i + 1 tests each pair of the three circles once.
        for (int j = i + 1; j < 3; j++) EXPECT_FALSE(circle.intersects(list[j]->tag->circleRect())) << j;
    }
    // The fourth bubble ends on another square, so it has no neighbour to make room for and stays
    // in the centre.
    EXPECT_EQ(list[3]->tag->circleRect().center(), QPointF(board->posToPoint(d4)));
    board->clearBubbles(2);
    board->clearBubbles(3);
    ASSERT_EQ(board->bubbles().size(), 2);
    // Removing a bubble has to lay out the rest again, so the one that is left gets back exactly
    // its first circle.
    EXPECT_EQ(board->bubbles()[0]->tag->circleRect(), alone);
}

TEST_F(AnnotationTest, PointingAtAPieceShowsOnlyItsBubbles)
{
    startPosition();
    board->showBubble(1, g1, f3, 0xff008800u, arrowTypeBook, 1, "a", "", false);
    board->showBubble(1, e2, e4, 0xff008800u, arrowTypeBook, 1, "b", "", false);
    board->showBubble(1, -1, d4, 0xff008800u, arrowTypeBook, 1, "c", "", false);
    // Reads the visibility of the tags in the order the bubbles were added: a, b, c.
    auto visible = [this] {
        QList<bool> v;
        for (const ArrowNumber* b : board->bubbles()) v << b->tag->isVisible();
        return v;
    };
    board->displayArrowNumbers(g1);
    EXPECT_EQ(visible(), (QList<bool>{true, false, false}));
    // The arrow body is hidden together with its number.
    EXPECT_FALSE(board->bubbles()[1]->body->isVisible());
    board->displayArrowNumbers(e2);
    EXPECT_EQ(visible(), (QList<bool>{false, true, false}));
    // A bubble ends on d4, but no piece stands there, so every bubble is shown.
    board->displayArrowNumbers(d4);   // empty square
    EXPECT_EQ(visible(), (QList<bool>{true, true, true}));
    board->displayArrowNumbers(g1);
    // The call before this one hid two bubbles, so this shows that -1, for no square, brings them
    // back.
    board->displayArrowNumbers(-1);
    EXPECT_EQ(visible(), (QList<bool>{true, true, true}));
}

TEST_F(AnnotationTest, ScoreTextsAreRedForMinusAndNavyOtherwise)
{
    auto colours = [this](const QString& text) {
        // Clears the score of the earlier call, so each picture holds only the text being
        // measured.
        board->clearBubbles();
        board->showScore(1, text, false, -1, 27);
        const QImage image = render(800);
        const QPoint c = pixelOf(image, board->posToPoint(27));
        const QRect area(c.x() - 100, c.y() - 50, 200, 100);
        const int red = countPixels(image, area, [](QColor p) { return p.red() > 230 && p.green() < 30 && p.blue() < 30; });
        // The blue range is closed at both ends: navy, with blue at 128, falls inside, while full
        // blue at 255 and black at 0 stay out.
        const int navy = countPixels(image, area, [](QColor p) { return p.red() < 20 && p.green() < 20 && p.blue() > 100 && p.blue() < 150; });
        const int blackPx = countPixels(image, area, [](QColor p) { return p.red() < 25 && p.green() < 25 && p.blue() < 25; });
        const int whitePx = countPixels(image, area, [](QColor p) { return p.red() > 245 && p.green() > 245 && p.blue() > 245; });
        // The order is red, navy, black, white, and the checks below go by these positions.
        return std::array<int, 4>{red, navy, blackPx, whitePx};
    };
    const auto minus = colours("-1.50");
    EXPECT_GT(minus[0], 50);
    EXPECT_EQ(minus[1], 0);
    // The minus text has to come with black pixels, and the plus text below with white ones.
    EXPECT_GT(minus[2], 20);
    const auto plus = colours("+0.75");
    EXPECT_EQ(plus[0], 0);
    EXPECT_GT(plus[1], 50);
    EXPECT_GT(plus[3], 20);
}

TEST_F(AnnotationTest, ASingleTextIsCentredInItsBubble)
{
    auto textCentre = [this](const QString& text2) {
        board->clearBubbles();
        // The bubble is black, so the bright pixels around the centre of the square are taken for
        // the text.
        board->showBubble(1, -1, 27, 0xff000000u, arrowTypeBook, 2, "88", text2, false);
        const QImage image = render(800);
        const QPoint c = pixelOf(image, board->posToPoint(27));
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = c.y() - 50; y <= c.y() + 50; ++y) {
            for (int x = c.x() - 50; x <= c.x() + 50; ++x) {
                const QColor p = QColor::fromRgba(image.pixel(x, y));
                if (p.red() > 200 && p.green() > 200 && p.blue() > 200) {
                    // Sums the coordinates of the bright pixels. Divided by their number and less
                    // the square's centre they give the text's offset: pixels at -2 and 4 average
                    // to 1.
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        }
        // This check does not stop the function. With no bright pixel the division gives a value
        // that is not a number, and the comparisons below then fail too.
        EXPECT_GT(n, 10);
        return QPointF(sx / n - c.x(), sy / n - c.y());
    };
    const QPointF single = textCentre("");
    EXPECT_LT(std::abs(single.x()), 4);
    EXPECT_LT(std::abs(single.y()), 4);
}

TEST_F(AnnotationTest, NumberTagsSitInTheUpperRightCorner)
{
    board->showNumberTag(e4, "!?");
    ASSERT_EQ(board->numberTags().size(), 1);
    NumberTag* tag = board->numberTags()[0];
    // The same object is asked for its type through both base classes, and both have to give the
    // same answer: UserType is 65536, so UserType + 1 is 65537.
    const QGraphicsItem* asItem = tag;
    const QGraphicsObject* asObject = tag;
    EXPECT_EQ(asItem->type(), QGraphicsItem::UserType + 1);
    EXPECT_EQ(asObject->type(), 65537);
    const double cw = board->getCellWidth();
    // The rectangle is measured from the centre of the square. For a cell of 100 it runs from 20
    // to 70 across and from -60 to -10 down, so it reaches 20 past the right edge and 10 past the
    // upper one.
    EXPECT_EQ(tag->boundingRect(), QRectF(0.2 * cw, -0.6 * cw, 0.5 * cw, 0.5 * cw));
    EXPECT_EQ(tag->pos(), QPointF(board->posToPoint(e4)));
    EXPECT_EQ(tag->zValue(), 6);
    const QImage image = render(800);
    // The middle of that rectangle: 0.2 + 0.25 = 0.45 across and -0.6 + 0.25 = -0.35 down.
    const QPoint ball = pixelOf(image, board->posToPoint(e4) + QPointF(0.45 * cw, -0.35 * cw));
    EXPECT_GT(QColor::fromRgba(image.pixel(ball)).red(), 120);
    board->removeNumberTags();
    EXPECT_TRUE(board->numberTags().isEmpty());
}

}  // namespace
