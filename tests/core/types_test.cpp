/*
 * Pins down the default values, copying, moving and comparison of the basic value types: the
 * history record, moves, pieces, move formats, results and PGN records. The tests of copying and
 * moving a history record start from one filled by richHist, so that its texts, its list of scores
 * and its coach scores all have something to lose. Several checks fix defaults that are easy to
 * get wrong, such as a side that is black rather than none.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/base/types.h"

using namespace quorvel;

TEST(Types, DefaultHist)
{
    Hist h;
    EXPECT_EQ(h.move.from, 0);
    EXPECT_EQ(h.move.dest, 0);
    EXPECT_EQ(h.move.promotion, 0);
    EXPECT_EQ(h.move.piece.type, 0);
    // An unset piece here reads as black, so its type of 0, not its side, tells that there is
    // none.
    EXPECT_EQ(h.move.piece.side, Side::black);
    EXPECT_EQ(h.move.value, 0);
    EXPECT_TRUE(h.moveString.empty());
    EXPECT_EQ(h.cap.type, 0);
    EXPECT_EQ(h.enpassant, 0);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.castled, 0);
    EXPECT_EQ(h.castleRights[0], 0);
    EXPECT_EQ(h.castleRights[1], 0);
    EXPECT_EQ(h.hashKey, 0u);
    EXPECT_EQ(h.quietCnt, 0);
    EXPECT_EQ(h.flags, 0);
    // Starts at -1, unlike the other counters, so 0 remains free as a real value.
    EXPECT_EQ(h.plyCounter, -1);
    EXPECT_TRUE(h.comment.empty());
    EXPECT_TRUE(h.fenText.empty());
    EXPECT_EQ(h.mes, MoveEvaluationSymbol::none);
    // The symbol for none is 6, so clearing the field to zero would not clear the mark.
    EXPECT_EQ(static_cast<int>(h.mes), 6);
    EXPECT_TRUE(h.engineScores.empty());
    EXPECT_EQ(h.vr.level, 0);
    EXPECT_EQ(h.vr.index, 0);
    EXPECT_EQ(h.vr.flag, 0);
    EXPECT_EQ(h.coachVerdict, 0);
    EXPECT_TRUE(h.coach.empty());
    EXPECT_EQ(h.coach.moveScore().score, EngineScore::NoScore);
    EXPECT_FALSE(h.coach.bestScore().mating);
}

static Hist richHist()
{
    Hist h;
    // From 52 to 36 is e2 to e4, with squares counted from a8 = 0: 52 is 6 * 8 + 4 and 36 is 4 * 8
    // + 4.
    h.move = MoveFull(52, 36, 0, Piece(PAWN, Side::white, 4), 0);
    h.moveString = "e4";
    h.comment = "the king's pawn";
    h.fenText = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    for (int i = 1; i <= 3; i++) {
        EngineScore s;
        s.depth = 10 * i;
        s.score = 25 * i;
        s.pvText = "e7e5 g1f3 line " + std::to_string(i);
        h.engineScores.push_back(s);
    }
    h.vr = VariationRec{1, 2, 1};
    h.coachVerdict = 3;
    h.coach.editMoveScore().score = 40;
    h.coach.editBestScore().pvText = "d2d4";
    return h;
}

TEST(Types, HistCopyIsDeepAndIndependent)
{
    Hist a = richHist();
    Hist b = a;
    ASSERT_EQ(b.engineScores.size(), 3u);
    EXPECT_EQ(b.comment, a.comment);
    EXPECT_EQ(b.fenText, a.fenText);
    EXPECT_EQ(b.engineScores[2].pvText, "e7e5 g1f3 line 3");
    EXPECT_EQ(b.vr, a.vr);
    EXPECT_EQ(b.coach.bestScore().pvText, "d2d4");

    // Changes each kind of owned data in the copy, by appending, clearing, overwriting and
    // shrinking. If the two records shared storage, one of the checks on the original would fail.
    b.comment += " changed";
    b.fenText.clear();
    b.engineScores[0].pvText = "other";
    b.engineScores.pop_back();
    b.coach.editBestScore().pvText.clear();
    EXPECT_EQ(a.comment, "the king's pawn");
    EXPECT_FALSE(a.fenText.empty());
    ASSERT_EQ(a.engineScores.size(), 3u);
    EXPECT_EQ(a.engineScores[0].pvText, "e7e5 g1f3 line 1");
    EXPECT_EQ(a.coach.bestScore().pvText, "d2d4");

    // Assignment is checked apart from copy construction, as the two may be different code.
    Hist c;
    c = a;
    EXPECT_EQ(c.engineScores.size(), 3u);
    EXPECT_EQ(c.move, a.move);
    EXPECT_EQ(c.moveString, "e4");
}

// The contents pass from a to b by construction and from b to c by assignment. The moved-from
// records are not read again, since their state is not promised.
TEST(Types, HistMoveTakesTheTexts)
{
    Hist a = richHist();
    Hist b(std::move(a));
    EXPECT_EQ(b.engineScores.size(), 3u);
    EXPECT_EQ(b.comment, "the king's pawn");
    EXPECT_EQ(b.move.from, 52);
    Hist c;
    c = std::move(b);
    EXPECT_EQ(c.engineScores.size(), 3u);
    EXPECT_EQ(c.coach.moveScore().score, 40);
    EXPECT_EQ(c.vr, (VariationRec{1, 2, 1}));
}

TEST(Types, CoachScoresAreMadeOnlyWhenSet)
{
    Hist h;
    EXPECT_EQ(h.coach.bestScore().depth, 0);
    EXPECT_TRUE(h.coach.empty());   // reading makes nothing
    // A record smaller than one EngineScore cannot contain one, so the coach scores have to live
    // outside it. This keeps long game histories small, and embedding a score would break the
    // check.
    EXPECT_LT(sizeof(Hist), sizeof(EngineScore));
    Hist plain = h;
    EXPECT_TRUE(plain.coach.empty());

    h.coach.editBestScore().score = 7;
    EXPECT_FALSE(h.coach.empty());
    // Setting one of the two scores leaves the other reading as not set.
    EXPECT_EQ(h.coach.moveScore().score, EngineScore::NoScore);
    Hist copy = h;
    copy.coach.editBestScore().score = 9;
    EXPECT_EQ(h.coach.bestScore().score, 7);
    // Assigning a record without coach scores must drop those the target already had, not leave
    // them in place.
    copy = plain;
    EXPECT_TRUE(copy.coach.empty());
    EXPECT_EQ(copy.coach.bestScore().score, EngineScore::NoScore);
}

TEST(Types, IllegalMovesAndEmptyPiece)
{
    EXPECT_EQ(Move::illegalMove.from, -1);
    EXPECT_EQ(Move::illegalMove.dest, -1);
    EXPECT_EQ(Move::illegalMove.promotion, 0);
    EXPECT_FALSE(Move::illegalMove.isValid());
    EXPECT_EQ(MoveFull::illegalMove.from, -1);
    EXPECT_EQ(MoveFull::illegalMove.dest, -1);
    EXPECT_EQ(MoveFull::illegalMove.value, 0);
    // The piece of the illegal full move is all zero: black, not none.
    EXPECT_EQ(MoveFull::illegalMove.piece.type, 0);
    EXPECT_EQ(MoveFull::illegalMove.piece.idx, 0);
    EXPECT_EQ(MoveFull::illegalMove.piece.side, Side::black);
    EXPECT_EQ(Piece::emptyPiece.type, 0);
    EXPECT_EQ(Piece::emptyPiece.idx, 0);
    EXPECT_EQ(Piece::emptyPiece.side, Side::none);

    // A full move serves as a move; comparison is by from, dest and promotion.
    MoveFull mf(12, 4, 2, Piece(PAWN, Side::white), 7);
    const Move& m = mf;
    EXPECT_EQ(m, Move(12, 4, 2));
    EXPECT_NE(m, Move(12, 4, 3));
    // A move needs two different squares, neither of them negative.
    EXPECT_FALSE(Move(5, 5, 0).isValid());
    EXPECT_FALSE(Move(-1, 5, 0).isValid());
}

TEST(Types, MoveFormatGlobals)
{
    EXPECT_EQ(moveFormat.xqLetterSet, 0);
    EXPECT_FALSE(moveFormat.xqRankFromOne);
    EXPECT_EQ(moveFormat_ucci.xqLetterSet, 0);
    EXPECT_EQ(moveFormat_wiki.xqLetterSet, 1);
    // In the fields checked here the wiki format differs from the default only in its letter set.
    EXPECT_EQ(moveFormat_wiki.xqRankFromOne, moveFormat.xqRankFromOne);
    const char signs[4] = {'+', '-', '=', '*'};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(moveFormat.signs[i], signs[i]);
        EXPECT_EQ(moveFormat_ucci.signs[i], signs[i]);
        EXPECT_EQ(moveFormat_wiki.signs[i], signs[i]);
    }
}

TEST(Types, ResultAndPgnRecord)
{
    Result r;
    EXPECT_EQ(r.result, ResultType::noresult);
    EXPECT_EQ(r.reason, ReasonType::noreason);
    EXPECT_TRUE(r.comment.empty());
    EXPECT_TRUE(r.isNone());
    Result w(ResultType::win, ReasonType::mate, "checkmate");
    Result copy = w;
    copy.comment.clear();
    EXPECT_EQ(w.comment, "checkmate");
    // Reset clears the comment along with result and reason, so no old text is left beside an
    // empty result.
    w.reset();
    EXPECT_TRUE(w.isNone());
    EXPECT_TRUE(w.comment.empty());

    PgnRecord rec;
    rec.tags["White"] = "Alice";
    rec.moves = "1. e4 e5";
    EXPECT_STREQ(rec.moveText(), "1. e4 e5");
    const char* elsewhere = "1. d4 d5";
    // Once movesPtr is set it wins over the moves string, which still holds the first text.
    rec.movesPtr = elsewhere;
    EXPECT_STREQ(rec.moveText(), "1. d4 d5");
    PgnRecord other = rec;
    other.tags["White"] = "Bob";
    EXPECT_EQ(rec.tags["White"], "Alice");
}
