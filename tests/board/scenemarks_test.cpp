// What the scene base draws after a step: check and threat marks, threat
// arrows, annotation tags, the arrows others ask for, highlights, move texts.
#include <gtest/gtest.h>

#include "board/annotations/arrow.h"
#include "board/annotations/numbertag.h"
#include "scenebasictesthelper.h"

using namespace basictest;

namespace {

// Each test sets up a scene over a real game with sceneWithMoves, changes a setting, a ply or a
// copy of the board, and then reads the marks, arrows and tags off the board item. The game's own
// board and the scene's copies are separate, so a change to the first is seen by the scene after
// cloneBoards. Marks follow the show board, which goMoveAtPly moves through the game's history.
// Settings that decide what is drawn must be set before the drawing call, or the drawing repeated.
class SceneMarksTest : public BasicSceneFixture {
protected:
    QList<Arrow*> arrowsOf(ArrowType type) const
    {
        QList<Arrow*> list;
        for (Arrow* a : scene->getBoardG()->arrows())
            if (a->type == type) list.append(a);
        return list;
    }
};

}  // namespace

TEST_F(SceneMarksTest, ThreatTable)
{
    struct Case {
        const char* name;
        const char* fen;
        QList<const char*> threatened;
    };
    // Squares are numbered from a8 = 0 along the rows, so d5 is 3 + 3 * 8 = 27 and e3 is 4 + 5 * 8
    // = 44. In the last case both knights attack each other and neither is defended, so both
    // squares are expected.
    const QList<Case> cases = {
        // a pawn attacks a knight defended by a pawn: a cheaper attacker
        {"pawn on defended knight", "4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", {"d5"}},
        // a bishop on a knight defended by a pawn: equal value, recapture
        {"bishop on defended knight", "4k3/8/4p3/3n4/8/1B6/8/4K3 w - - 0 1", {}},
        // a knight on an undefended knight
        {"knight on loose knight", "4k3/8/8/3n4/8/4N3/8/4K3 w - - 0 1", {"d5", "e3"}},
    };
    // This comes before the scenes are built because the marks are drawn while sceneWithMoves
    // shows the position; with an empty move list it still clones and shows.
    settings->threat_pieces = true;
    for (const Case& c : cases) {
        sceneWithMoves("", boardPurposeMain, c.fen);
        QList<int> expected;
        for (const char* sq : c.threatened) expected.append(square(sq));
        // markedSquares returns a sorted list, so the expected one is sorted too and a case may
        // name its squares in any order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(markedSquares(markTypeThreat), expected) << c.name;
        EXPECT_TRUE(arrowsOf(arrowTypeThreat).isEmpty()) << c.name;
    }
}

TEST_F(SceneMarksTest, ACheckIsMarkedEvenWithThreatsOffAndDrawnWithThreatMoves)
{
    // The rook on e1 looks up an open e-file at the king on e8, and Black is to move.
    sceneWithMoves("", boardPurposeMain, "4k3/8/8/8/8/8/8/K3R3 b - - 0 1");
    EXPECT_EQ(markedSquares(markTypeCheck), QList<int>{square("e8")});
    EXPECT_TRUE(markedSquares(markTypeThreat).isEmpty());
    EXPECT_TRUE(arrowsOf(arrowTypeThreat).isEmpty());

    settings->threat_moves = true;
    // The position was drawn before the setting changed, so the marks are drawn again before the
    // arrows are read.
    scene->showLastMoveMarks();
    const QList<Arrow*> arrows = arrowsOf(arrowTypeThreat);
    // An assertion that stops the test is needed here, since the next lines index the first arrow.
    ASSERT_EQ(arrows.size(), 1);
    EXPECT_EQ(arrows[0]->from, square("e1"));
    EXPECT_EQ(arrows[0]->to, square("e8"));
}

TEST_F(SceneMarksTest, TheLastMoveAndItsSymbolComeFromTheGameCopy)
{
    TestScene* s = sceneWithMoves("e2e4 e7e5");
    {
        // The inner block ends the lock before cloneBoards runs. A std::mutex cannot be taken
        // twice by one thread, so a clone that locks the same board would hang inside it.
        quorvel::BoardCore* own = s->getGame()->getBoard();
        std::lock_guard<std::mutex> guard(own->dataMutex);
        own->histList[0].mes = quorvel::MoveEvaluationSymbol::good;
    }
    s->cloneBoards();
    // Ply 1 shows histList[0], the move that got the symbol; ply 2 shows e7e5, which has none, so
    // the tag must go.
    s->goMoveAtPly(1);
    ASSERT_EQ(s->getBoardG()->numberTags().size(), 1);
    EXPECT_EQ(s->getBoardG()->numberTags()[0]->text, "!");
    EXPECT_NE(s->getBoardG()->markGroup(markTypeMove), nullptr);
    s->goMoveAtPly(2);
    EXPECT_TRUE(s->getBoardG()->numberTags().isEmpty());
}

TEST_F(SceneMarksTest, HighlightsListLegalTargetsAndNoneWhileReviewing)
{
    TestScene* s = sceneWithMoves("e2e4 e7e5");
    QList<int> targets = s->genHighlights(square("g1"), false);
    std::sort(targets.begin(), targets.end());
    // The bishop still stands on f1 but the pawn has left e2, which gives the knight its third
    // square.
    QList<int> expected{square("e2"), square("f3"), square("h3")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(targets, expected);
    EXPECT_TRUE(s->genHighlights(square("e3"), false).isEmpty());
    EXPECT_TRUE(s->genHighlights(-1, false).isEmpty());
    // The show board is now one ply behind the game. With false the call lists nothing there; with
    // true it lists e6 and e5 for the pawn on e7.
    s->goMoveAtPly(1);
    EXPECT_TRUE(s->genHighlights(square("e7"), false).isEmpty());
    EXPECT_EQ(s->genHighlights(square("e7"), true).size(), 2);
}

TEST_F(SceneMarksTest, APromotionSquareIsListedOncePerPiece)
{
    TestScene* s = sceneWithMoves("", boardPurposeMain, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    // The target list may hold duplicates: a8 appears once for each of the four promotion pieces,
    // so its length is not a number of squares.
    EXPECT_EQ(s->genHighlights(square("a7"), false).count(square("a8")), 4);
}

TEST_F(SceneMarksTest, TemporaryArrowsGoAfterTheirTime)
{
    TestScene* s = sceneWithMoves("e2e4");
    // A time of 0 keeps the arrow, while 50 lets it expire. That is why the d7 arrow is the one
    // left at the end.
    s->showTempArrow(square("d7"), square("d5"), 0xff00ff00u, 0);
    s->showTempArrow(square("g8"), square("f6"), 0xff00ff00u, 50);
    s->showTempArrow(square("a1"), square("a1"), 0xff00ff00u, 0);   // same square: nothing
    s->showTempArrow(-1, square("a1"), 0xff00ff00u, 0);
    // No events have been processed since the arrows were made, so both are still counted here.
    EXPECT_EQ(arrowsOf(arrowTypeTemporary).size(), 2);
    ASSERT_TRUE(qvgtest::waitFor([&] { return arrowsOf(arrowTypeTemporary).size() == 1; }, 3000));
    EXPECT_EQ(arrowsOf(arrowTypeTemporary)[0]->from, square("d7"));
}

TEST_F(SceneMarksTest, AUserArrowIsRedrawnUnderOneId)
{
    TestScene* s = sceneWithMoves("e2e4");
    // userFromPos holds the start of the arrow and each call gives a new end, so the second call
    // replaces e2-e3 by e2-e4.
    s->userFromPos = square("e2");
    s->showUserArrow(square("e3"));
    s->showUserArrow(square("e4"));
    const QList<Arrow*> arrows = arrowsOf(arrowTypeUser);
    ASSERT_EQ(arrows.size(), 1);
    EXPECT_EQ(arrows[0]->to, square("e4"));
    EXPECT_EQ(arrows[0]->id, s->userArrowId);
    s->addUserMask();
    EXPECT_NE(s->getBoardG()->userMaskGroup(square("e2")), nullptr);
}

TEST_F(SceneMarksTest, MoveTextsCarryNumbers)
{
    TestScene* s = sceneWithMoves("e2e4 e7e5");
    s->goMoveAtPly(1);
    EXPECT_EQ(s->currentMoveString(true), "1. e4");
    EXPECT_EQ(s->currentMoveString(false), "e4");
    s->goMoveAtPly(2);
    EXPECT_EQ(s->currentMoveString(true), "1. ... e5");
    EXPECT_EQ(s->moveString(1, true), "1. e4");
    // Plies count from 1 here. Ply 3 lies past the two moves played and gives an empty text, as
    // does the start position below.
    EXPECT_EQ(s->moveString(3, true), "");
    s->goMoveAtPly(0);
    EXPECT_EQ(s->currentMoveString(true), "");
    // The king goes from e1 (60) to g1 (62), so the rook goes from h1 (63) to f1 (61). Towards c1
    // (58) it goes from a1 (56) to d1 (59).
    EXPECT_EQ(s->castlingRookMove(60, 62), qMakePair(63, 61));
    EXPECT_EQ(s->castlingRookMove(60, 58), qMakePair(56, 59));
}

TEST_F(SceneMarksTest, TheBoardPictureCoversTheWholeItem)
{
    TestScene* s = sceneWithMoves("e2e4");
    // The pixmap comes back as a raw pointer, which the test takes over and deletes.
    std::unique_ptr<QPixmap> pixmap(s->getBoardPimap(0));
    const QRect rect = s->getBoardG()->getItemRect();
    EXPECT_EQ(pixmap->size(), QSize(rect.width() + 1, rect.height() + 1));
    EXPECT_FALSE(pixmap->toImage().isNull());
}

TEST_F(SceneMarksTest, DroppingOffTheBoardTriesNoMove)
{
    TestScene* s = sceneWithMoves("e2e4");
    PieceG* piece = s->getBoardG()->pieceAt(square("g1"));
    ASSERT_NE(piece, nullptr);
    s->dropPiece(piece, square("g1"), -1);
    EXPECT_EQ(s->tries, 0);
    s->dropPiece(nullptr, square("g1"), square("f3"));
    EXPECT_EQ(s->tries, 0);
    // After e2e4 it is Black's turn, yet this drop of a white knight still reaches tryMove; the
    // two drops above, off the board and without a piece, do not.
    s->dropPiece(piece, square("g1"), square("f3"));
    EXPECT_EQ(s->tries, 1);
}

TEST_F(SceneMarksTest, FlippingRedrawsAndVariantsRenewBothCopies)
{
    TestScene* s = sceneWithMoves("e2e4");
    // Building the scene may already have counted some updates, so the test compares against this
    // value instead of a fixed number.
    const int bubbles = s->bubbleUpdates;
    s->flip();
    EXPECT_TRUE(s->getBoardG()->isFlipped());
    EXPECT_GT(s->bubbleUpdates, bubbles);
    EXPECT_NE(s->getBoardG()->pieceAt(square("e4")), nullptr);
    s->flip();
    EXPECT_FALSE(s->getBoardG()->isFlipped());

    // The result tells whether the variant changed. Asking for the current one returns false,
    // while a real change renews the boards and drops the move made above, leaving 0 plies.
    EXPECT_FALSE(s->updateVariant(quorvel::ChessVariant::standard));
    EXPECT_TRUE(s->updateVariant(quorvel::ChessVariant::chess960));
    EXPECT_EQ(s->getBoard()->variant, quorvel::ChessVariant::chess960);
    EXPECT_EQ(s->getShowBoard()->variant, quorvel::ChessVariant::chess960);
    EXPECT_EQ(s->plies(), 0);
}
