/*
 * Checks the Chess960 board: the numbering of start positions, the reading and writing of the
 * castle field, and castling given as the king moving onto its own rook. The castling tests load a
 * FEN with newGame, play from the king's square to the rook's square with checkMake, and expect
 * takeBack to restore the earlier position. FEN text and hash key are compared separately, and the
 * stored hashKey must equal what initHashKey returns. getTransitionList then tells where king and
 * rook really went.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/board/chessboard960.h"

using namespace quorvel;

namespace {

int sq960(const char* name) { return chessCoordinateStringToPos(name); }

// Joins the FEN with the hash key, so that comparing two states also catches a key that takeBack
// left wrong while the pieces look right.
std::string state(const ChessBoard& b)
{
    return b.getFen(false, false) + " " + std::to_string(b.hashKey);
}

}  // namespace

TEST(Chess960, StartPositionNumbering)
{
    EXPECT_EQ(ChessBoard960::index2string(518), "RNBQKBNR");
    EXPECT_EQ(ChessBoard960::index2string(0), "BBQNNRKR");
    EXPECT_EQ(ChessBoard960::index2string(959), "RKRNNQBB");
    EXPECT_EQ(ChessBoard960::index2string(960), "");
    EXPECT_EQ(ChessBoard960::index2string(-1), "");
    EXPECT_EQ(ChessBoard960::index2Fen(518), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // A number outside 0 to 959 gives an empty rank, not an error, and index2Fen still builds a
    // FEN around it. The number has to be checked before the FEN is used.
    EXPECT_EQ(ChessBoard960::index2Fen(960), "/pppppppp/8/8/8/8/PPPPPPPP/ w KQkq - 0 1");

    auto all = ChessBoard960::allPos();
    ASSERT_EQ(all.size(), 960u);
    std::set<std::string> ids;
    for (int n = 0; n < 960; n++) {
        const auto& p = all[static_cast<size_t>(n)];
        EXPECT_EQ(p.number, n);
        ids.insert(p.identifier);
        // Bishops on both colours, the king between the rooks.
        auto k = p.identifier.find('K');
        auto r1 = p.identifier.find('R'), r2 = p.identifier.rfind('R');
        EXPECT_TRUE(r1 < k && k < r2) << p.identifier;
        auto b1 = p.identifier.find('B'), b2 = p.identifier.rfind('B');
        // On one rank, two squares differ in colour exactly when their file numbers differ in
        // parity. A rank with a single bishop fails too, as both searches then give the same
        // index.
        EXPECT_NE(b1 % 2, b2 % 2) << p.identifier;
        ChessBoard960 b;
        b.newGame(p.fen);
        EXPECT_TRUE(b.isValid()) << p.fen;
        EXPECT_EQ(b.getFen(false, false), p.fen);
    }
    EXPECT_EQ(ids.size(), 960u);
}

TEST(Chess960, CastleFieldReadingAndWriting)
{
    ChessBoard960 b;
    b.newGame(ChessBoard960::index2Fen(0));   // BBQNNRKR
    // Counted from file a as 0, BBQNNRKR has its rooks on 5 and 7 and the king on 6. Each rook is
    // the outermost on its side of the king, so plain KQkq is enough.
    EXPECT_EQ(b.kingColumn, 6);
    EXPECT_EQ(b.kingRookColumn, 7);
    EXPECT_EQ(b.queenRookColumn, 5);
    EXPECT_EQ(b.getFenCastleRights(), "KQkq");

    ChessBoard960 h;
    h.newGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
    EXPECT_EQ(h.kingColumn, 4);
    EXPECT_EQ(h.queenRookColumn, 0);
    EXPECT_EQ(h.kingRookColumn, 7);
    EXPECT_EQ(h.castleRights[0], 3);
    EXPECT_EQ(h.castleRights[1], 3);
    EXPECT_EQ(h.getFenCastleRights(), "KQkq");

    // The white king's file is found although black's king has left rank 8.
    ChessBoard960 k;
    k.newGame("8/4k3/8/8/8/8/8/R3K2R w KQ - 0 1");
    EXPECT_EQ(k.kingColumn, 4);
    EXPECT_EQ(k.getFenCastleRights(), "KQ");

    // An inner rook holding the right is named by its file.
    ChessBoard960 r;
    // Rooks stand on a1 and b1, and the right belongs to the one on b1. Q would point to the
    // outermost rook on a1, so the letter B has to survive writing and reading back.
    r.newGame("4k3/8/8/8/8/8/8/RR2K3 w B - 0 1");
    EXPECT_EQ(r.queenRookColumn, 1);
    EXPECT_EQ(r.getFenCastleRights(), "B");
    ChessBoard960 r2;
    r2.newGame(r.getFen(false, false));
    EXPECT_EQ(r2.queenRookColumn, 1);
    EXPECT_TRUE(r2.isValid());

    // Rights without a king file are not valid.
    ChessBoard960 none;
    none.newGame("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(none.kingColumn, -1);
    none.castleRights[1] = ChessBoard::CastleKingSide;
    EXPECT_FALSE(none.isValid());

    // An empty FEN starts one of the 960 positions.
    ChessBoard960 random;
    random.newGame("");
    EXPECT_TRUE(random.isValid());
    EXPECT_EQ(random.getFenCastleRights(), "KQkq");
}

TEST(Chess960, CastlingCountsTowardsTheFiftyMoves)
{
    // The FENs after the castling as Stockfish gives them (UCI_Chess960 on).
    const struct {
        const char* fen;
        const char* king;
        const char* rook;
        const char* after;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/6KR w K - 5 1", "g1", "h1", "4k3/8/8/8/8/8/8/5RK1 b - - 6 1"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8", "a8", "2kr3r/8/8/8/8/8/8/4K3 w - - 1 2"},
    };
    for (const auto& c : cases) {
        ChessBoard960 b;
        b.newGame(c.fen);
        // In the first case the king already stands on g1 and only the rook moves, h1 to f1; the
        // count still goes from 5 to 6. In the second black castles, so the full-move number rises
        // from 1 to 2 as well.
        ASSERT_TRUE(b.checkMake(sq960(c.king), sq960(c.rook), 0)) << c.fen;
        EXPECT_EQ(b.getFen(false, false), c.after);
        b.takeBack();
        EXPECT_EQ(b.getFen(false, false), c.fen);
    }
}

TEST(Chess960, CastlingMovesAndTakeBack)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* rook;
        const char* kingTo;
        const char* rookTo;
    } cases[] = {
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BB3RKR w KQkq - 0 1", "g1", "f1", "c1", "d1"},  // queen side
        {"4k3/8/8/8/8/8/8/6KR w K - 0 1", "g1", "h1", "g1", "f1"},                           // king stays
        {"4k3/8/8/8/8/8/8/5KR1 w K - 0 1", "f1", "g1", "g1", "f1"},                          // swap
        {"4k3/8/8/8/8/8/8/1KR5 w C - 0 1", "b1", "c1", "g1", "f1"},
        {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1", "a1", "c1", "d1"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8", "a8", "c8", "d8"},
    };
    for (const auto& c : cases) {
        ChessBoard960 b;
        b.newGame(c.fen);
        ASSERT_TRUE(b.isValid()) << c.fen;
        auto before = state(b);
        int piecesBefore = 0;
        // Counted before and after, because king and rook may land on each other's squares. In the
        // swap case f1 and g1 trade places, and clearing a square after filling it would lose a
        // piece.
        for (const auto& p : b.pieces) piecesBefore += p.type != EMPTY;
        std::vector<MoveFull> moves;
        b.genLegalOnly(moves, b.side);
        bool found = false;
        for (const auto& m : moves) found |= m.from == sq960(c.from) && m.dest == sq960(c.rook);
        ASSERT_TRUE(found) << c.fen;

        ASSERT_TRUE(b.checkMake(sq960(c.from), sq960(c.rook), 0)) << c.fen;
        EXPECT_EQ(b.pieces[static_cast<size_t>(sq960(c.kingTo))].type, KING) << c.fen;
        EXPECT_EQ(b.pieces[static_cast<size_t>(sq960(c.rookTo))].type, ROOK) << c.fen;
        int pieceCount = 0;
        for (const auto& p : b.pieces) pieceCount += p.type != EMPTY;
        EXPECT_EQ(pieceCount, piecesBefore) << c.fen;
        // checkMake has passed the turn on, so xSide(b.side) is the side that castled.
        EXPECT_EQ(b.castleRights[static_cast<int>(xSide(b.side))], 0);
        // No capture nor pawn move: the fifty-move count goes on.
        EXPECT_EQ(b.quietCnt, 1) << c.fen;
        EXPECT_EQ(b.hashKey, b.initHashKey()) << c.fen;
        const auto& h = b.histList.back();
        auto t = b.getTransitionList(h);
        ASSERT_EQ(t.size(), 2u);
        // The king's step comes first, then the rook's. It is listed even where the king stays, as
        // g1 to g1, so the list has two entries in each case.
        EXPECT_EQ(t[0], Move(sq960(c.from), sq960(c.kingTo), 0));
        EXPECT_EQ(t[1], Move(sq960(c.rook), sq960(c.rookTo), 0));

        b.takeBack();
        EXPECT_EQ(state(b), before) << c.fen;
    }
}

TEST(Chess960, CastlingTextsAndPosition518)
{
    ChessBoard960 b;
    b.newGame(ChessBoard960::index2Fen(518));
    EXPECT_EQ(b.moveFromString_castling("O-O", Side::white), Move(sq960("e1"), sq960("h1"), 0));
    EXPECT_EQ(b.moveFromString_castling("O-O-O", Side::white), Move(sq960("e1"), sq960("a1"), 0));
    EXPECT_EQ(b.moveFromString_castling("O-O", Side::black), Move(sq960("e8"), sq960("h8"), 0));

    for (auto m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"}) {
        auto mv = ChessBoard::chessMoveFromCoordiateString(m);
        ASSERT_TRUE(b.checkMake(mv.from, mv.dest, mv.promotion)) << m;
    }
    // Castling is king-takes-rook on this board; the two-file step is no move.
    EXPECT_FALSE(b.isLegalMove(sq960("e1"), sq960("g1"), 0));
    EXPECT_TRUE(b.isLegalMove(sq960("e1"), sq960("h1"), 0));
    ASSERT_TRUE(b.checkMake(sq960("e1"), sq960("h1"), 0));
    auto t = b.getTransitionList(b.histList.back());
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], Move(sq960("e1"), sq960("g1"), 0));
    EXPECT_EQ(t[1], Move(sq960("h1"), sq960("f1"), 0));

    // The same keys as on the standard board for the same position.
    ChessBoard std;
    // The castled position is carried over as a FEN; with the same pieces, rights and side to
    // move, both classes must arrive at one key.
    std.newGame(b.getFen(false, false));
    EXPECT_EQ(std.hashKey, b.hashKey);

    ChessBoard960 none;
    none.newGame("8/8/8/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(none.moveFromString_castling("O-O", Side::white), Move::illegalMove);
}

TEST(Chess960, RookMovesAndCapturesClearSingleRights)
{
    ChessBoard960 b;
    b.newGame("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1");
    EXPECT_EQ(b.queenRookColumn, 1);
    EXPECT_EQ(b.kingRookColumn, 6);
    // One move ends two rights: the rook leaves g1, which costs white the king side, and captures
    // on g8, which costs black the same wing. Both queen-side rights must remain.
    ASSERT_TRUE(b.checkMake(sq960("g1"), sq960("g8"), 0));   // takes black's king-side rook
    // The b-file rooks are the outermost of their wing: plain letters.
    EXPECT_EQ(b.getFenCastleRights(), "Qq");
    EXPECT_EQ(b.hashKey, b.initHashKey());
}
