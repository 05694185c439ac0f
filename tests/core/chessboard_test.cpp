/*
 * Pins down how the standard board reads and writes FEN, which positions isValid accepts, how
 * squares and moves turn into text, and how boards are copied or created by variant. Many tests
 * load a table of positions through setFen or newGame and compare public fields with literal
 * values. Reading is lenient: a field that does not fit is dropped or replaced by a default, and
 * judging the position is left to isValid. Moves given as text go through checkMake, which refuses
 * an illegal one by returning false.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/board/boardfactory.h"
#include "core/board/chessboard960.h"

using namespace quorvel;

namespace {

// The first 50 characters end right after KQkq, and a test below cuts the text there, so the
// length matters as well as the content.
const char* const boardStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

int boardSq(const char* name) { return chessCoordinateStringToPos(name); }

// Plays a move given as text, such as e2e4. The return value is checkMake's verdict, so tests also
// use a false result to assert that a move is illegal.
bool makeCoord(ChessBoard& b, const char* text)
{
    auto m = ChessBoard::chessMoveFromCoordiateString(text);
    return b.checkMake(m.from, m.dest, m.promotion);
}

}  // namespace

TEST(ChessBoardFen, EmptyFenGivesTheStartPosition)
{
    ChessBoard b;
    b.newGame("");
    EXPECT_EQ(b.side, Side::white);
    EXPECT_EQ(b.getFenCastleRights(), "KQkq");
    EXPECT_EQ(b.enpassant, -1);
    EXPECT_EQ(b.quietCnt, 0);
    EXPECT_EQ(b.startFullMove, 1);
    EXPECT_TRUE(b.startFen.empty());
    EXPECT_EQ(b.getFen(false, 0, 1, false), boardStartFen);
    EXPECT_TRUE(b.isValid());
}

TEST(ChessBoardFen, StartPositionAfterAnyOtherIsWhollyReset)
{
    // A board read in another FEN, moved on and finished, then started
    // again in the standard position equals a new board reading its FEN.
    ChessBoard fresh;
    fresh.setFen("8/8/8/8/8/8/8/K6k b - - 3 9");
    fresh.setFen(boardStartFen);
    const char* others[] = {
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 7 42",
        "8/8/8/8/8/8/8/K6k b - - 3 9",
    };
    for (auto other : others) {
        for (const std::string& start : {std::string(), std::string(boardStartFen)}) {
            ChessBoard b;
            b.newGame(other);
            b.result = Result(ResultType::draw, ReasonType::adjudication_length);
            // Only the first position has white to move, and there e5f6 takes en passant, which
            // leaves a history entry for newGame to clear.
            if (b.side == Side::white) { EXPECT_TRUE(makeCoord(b, "e5f6")); }
            b.newGame(start);
            EXPECT_EQ(b.getFen(false, false), boardStartFen) << other;
            EXPECT_TRUE(b.startFen.empty());
            EXPECT_TRUE(b.histList.empty());
            EXPECT_TRUE(b.result.isNone());
            EXPECT_EQ(b.side, fresh.side);
            EXPECT_EQ(b.status, fresh.status);
            EXPECT_EQ(b.enpassant, fresh.enpassant);
            EXPECT_EQ(b.quietCnt, fresh.quietCnt);
            EXPECT_EQ(b.startFullMove, fresh.startFullMove);
            EXPECT_EQ(b.castleRights[0], fresh.castleRights[0]);
            EXPECT_EQ(b.castleRights[1], fresh.castleRights[1]);
            EXPECT_EQ(b.hashKey, fresh.hashKey);
            EXPECT_EQ(b.hashKey, b.initHashKey());
            ASSERT_EQ(b.pieces.size(), fresh.pieces.size());
            for (size_t i = 0; i < b.pieces.size(); ++i) {
                EXPECT_EQ(b.pieces[i], fresh.pieces[i]) << i;
                EXPECT_EQ(b.pieces[i].idx, fresh.pieces[i].idx) << i;
            }
        }
    }
    // A Chess960 board given the standard position reads it as a FEN.
    ChessBoard960 c;
    c.newGame(boardStartFen);
    EXPECT_EQ(c.getFen(false, false), boardStartFen);
}

TEST(ChessBoardFen, OriginTextWithCountersKeepsStartFenEmptyButReadsCounters)
{
    ChessBoard b;
    // The cut keeps the board, side and castle fields, and new counters follow. An empty startFen
    // therefore means the standard arrangement, not counters of 0 and 1; those must be taken from
    // quietCnt and startFullMove.
    b.setFen(std::string(boardStartFen).substr(0, 50) + " - 12 30");
    EXPECT_TRUE(b.startFen.empty());
    EXPECT_EQ(b.quietCnt, 12);
    EXPECT_EQ(b.startFullMove, 30);
}

TEST(ChessBoardFen, RoundTripsAndNormalisesStartFen)
{
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 7 42",
    };
    for (auto fen : fens) {
        ChessBoard b;
        b.newGame(fen);
        EXPECT_EQ(b.getFen(false, false), fen);
        EXPECT_EQ(b.startFen, fen);
        EXPECT_TRUE(b.isValid()) << fen;
    }
    // Mirrored, each rank is written from the h-file.
    ChessBoard m;
    m.newGame(fens[0]);
    // Only the files within a rank turn round: r3k2r becomes r2k3r. The ranks keep their order and
    // the castle letters stay as they are.
    EXPECT_EQ(m.getFen(false, 0, 1, true), "r2k3r/1bpqpp1p/1pnp2nb/3NP3/3P2p1/p1Q2N2/PPPBBPPP/R2K3R w KQkq - 0 1");
    // Extra blanks and fields beyond the sixth are harmless.
    ChessBoard b;
    b.setFen("  8/8/8/8/8/8/8/K6k   b   -   -  3  9 extra ");
    EXPECT_EQ(b.getFen(false, false), "8/8/8/8/8/8/8/K6k b - - 3 9");
}

TEST(ChessBoardFen, FieldsAndCounters)
{
    // The counters are limited one by one. A quiet count of 101 stays, but 4001 and -1 become 0; a
    // full-move number of 0 or 2001 becomes 1, while the 80 next to 4001 is kept. Squares count
    // from a8 as 0, so e3 is row 5, column 4: 5 * 8 + 4 = 44. Without a side field the side is
    // none. The fmvn inside the quoted id must be passed over, so that the real one gives 40.
    struct Case {
        const char* fen;
        int quiet, fullMove, ep;
        Side side;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 12 30", 12, 30, -1, Side::white},
        {"4k3/8/8/8/8/8/8/4K3 b - - 12 30", 12, 30, -1, Side::black},
        {"4k3/8/8/8/8/8/8/4K3 w - - 101 0", 101, 1, -1, Side::white},   // past the fifty moves: kept
        {"4k3/8/8/8/8/8/8/4K3 w - - 4001 80", 0, 80, -1, Side::white},
        {"4k3/8/8/8/8/8/8/4K3 w - - -1 2001", 0, 1, -1, Side::white},
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", 0, 1, 44, Side::white},   // kept whoever moves
        {"4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1", 0, 1, -1, Side::black},   // row 4: dropped
        {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", 0, 1, -1, Side::black},      // only 'w' is white
        {"4k3/8/8/8/8/8/8/4K3", 0, 1, -1, Side::none},
        // EPD lines (as the program writes them, and with other operations
        // around): the counters come from hmvc and fmvn, not the number fields.
        {"4k3/8/8/8/8/8/8/4K3 w - - hmvc 7; fmvn 12;", 7, 12, -1, Side::white},
        {"4k3/8/8/8/8/8/8/4K3 b - - bm Kd2; id \"a fmvn b\"; fmvn 40; hmvc 3;", 3, 40, -1, Side::black},
        {"4k3/8/8/8/8/8/8/4K3 w - - id \"x\"; acd 9;", 0, 1, -1, Side::white},
    };
    for (const auto& c : cases) {
        ChessBoard b;
        b.setFen(c.fen);
        EXPECT_EQ(b.quietCnt, c.quiet) << c.fen;
        EXPECT_EQ(b.startFullMove, c.fullMove) << c.fen;
        EXPECT_EQ(b.enpassant, c.ep) << c.fen;
        EXPECT_EQ(b.side, c.side) << c.fen;
    }
    ChessBoard b;
    b.setFen("4k3/8/8/8/8/8/8/4K3");
    // Side none is written as b, so reading that text back gives black.
    EXPECT_NE(b.getFen(false, false).find(" b "), std::string::npos);
}

TEST(ChessBoardFen, FullMoveFieldFollowsTheHistory)
{
    ChessBoard b;
    b.newGame("");
    EXPECT_EQ(b.getFen(false, false), boardStartFen);
    ASSERT_TRUE(makeCoord(b, "g1f3"));
    EXPECT_EQ(b.getFen(false, false).substr(b.getFen(false, false).size() - 4), " 1 1");
    ASSERT_TRUE(makeCoord(b, "g8f6"));
    EXPECT_EQ(b.getFen(false, false).substr(b.getFen(false, false).size() - 4), " 2 2");

    ChessBoard c;
    // Black moves first here, so the number goes from 40 to 41 after a single move. Adding half
    // the history length, rounded down, would leave it at 40.
    c.newGame("4k3/8/8/8/8/8/8/4K3 b - - 0 40");
    ASSERT_TRUE(makeCoord(c, "e8d8"));
    EXPECT_EQ(c.getFen(false, false), "3k4/8/8/8/8/8/8/4K3 w - - 1 41");
}

TEST(ChessBoardFen, EnpassantWrittenAsAskedFor)
{
    ChessBoard b;
    b.newGame("");
    ASSERT_TRUE(makeCoord(b, "e2e4"));
    // After e2e4 no black pawn can take on e3: with false the square is written anyway, with true
    // it becomes a dash. After d7d5 the pawn on e5 can take on d6, and both forms write it.
    EXPECT_NE(b.getFen(false, false).find(" e3 "), std::string::npos);
    EXPECT_NE(b.getFen(true, false).find(" KQkq - "), std::string::npos);
    for (auto m : {"c7c5", "e4e5", "d7d5"}) ASSERT_TRUE(makeCoord(b, m));
    EXPECT_NE(b.getFen(false, false).find(" d6 "), std::string::npos);
    EXPECT_NE(b.getFen(true, false).find(" d6 "), std::string::npos);
}

TEST(ChessBoardFen, CastleLettersNeedKingAndRookAtHome)
{
    ChessBoard b;
    b.setFen("r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1");
    // Letters without their pieces are dropped on reading: h1 is empty, so only K goes. In the
    // next position both kings are away from home and nothing remains.
    EXPECT_EQ(b.getFenCastleRights(), "Qkq");
    b.setFen("r6r/3k4/8/8/8/8/3K4/R6R w Kk - 0 1");
    EXPECT_EQ(b.getFenCastleRights(), "-");
    b.setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    b.setFenCastleRights("KQkq");
    EXPECT_EQ(b.getFenCastleRights(), "KQkq");
}

TEST(ChessBoardFen, BoardFieldIsNotCheckedForRanks)
{
    ChessBoard b;
    // Eight full ranks fill squares 0 to 63, so the ninth, which holds the black king, falls off
    // the board and findKing returns -1.
    b.setFen("8/8/8/8/8/8/8/7K/k w - - 0 1");
    EXPECT_EQ(b.pieces[63].type, KING);
    EXPECT_EQ(b.findKing(Side::black), -1);
    // A xiangqi FEN stores only what fits.
    b.setFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
    EXPECT_EQ(b.pieces.size(), 64u);
}

TEST(ChessBoardFen, QuickFenCheck)
{
    // A rougher test than isValid, for it accepts ranks of seven files: 8 * 7 = 56 squares pass,
    // while 6 * 8 + 2 = 50 are too few. The stray x after the last counter does not matter either.
    EXPECT_TRUE(ChessBoard::isChessFenValid(boardStartFen));
    EXPECT_FALSE(ChessBoard::isChessFenValid("8/8/8/8/8/8/8/8 w - - 0 1"));
    EXPECT_FALSE(ChessBoard::isChessFenValid("K7/k7"));
    EXPECT_FALSE(ChessBoard::isChessFenValid("k7/8/8/8/8/8/K1 w - - 0 1"));        // 50 squares
    EXPECT_TRUE(ChessBoard::isChessFenValid("k6/7/7/7/7/7/7/K6 w - - 0 1x"));         // 56 squares
}

TEST(ChessBoardValidity, Table)
{
    // Extra pieces must be paid for with pawns: nine queens take eight promotions, so no pawn may
    // be left beside them, and a tenth queen is impossible. The last position is valid although
    // the queen on d8 attacks the black king with white to move, so isValid does not tell whether
    // the side not to move stands in check.
    struct Case {
        const char* fen;
        bool valid;
    } cases[] = {
        {"8/8/8/8/8/8/8/8 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", false},              // pawn on a1
        {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", false},              // pawn on h8
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", false},       // nine pawns
        {"QQQQk3/QQQQQQ2/8/8/8/8/8/4K3 w - - 0 1", false},      // ten queens
        {"QQQQk3/QQQQQ3/PPPPPPP1/8/8/8/8/4K3 w - - 0 1", false}, // 9 queens + 7 pawns
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", true},                 // dropped letter
        {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", false},              // nothing passed e6
        {"QQQQk3/QQQQQRRB/BNN5/8/8/8/8/4K3 w - - 0 1", true},    // 15 pieces
    };
    for (const auto& c : cases) {
        ChessBoard b;
        b.setFen(c.fen);
        EXPECT_EQ(b.isValid(), c.valid) << c.fen;
    }
    ChessBoard b;
    b.setFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // A letter K in the FEN of this position is dropped on reading and does no harm, but a right
    // set directly in the field stays and makes the board invalid.
    b.castleRights[1] = ChessBoard::CastleKingSide;
    EXPECT_FALSE(b.isValid());
}

TEST(ChessBoardValidity, BrokenPositionsNeverLeadOffTheBoard)
{
    // Pawns on their own last rows, too many pawns, no kings: the generator
    // and the legal filters must stay on the board (checked under ASan too).
    const char* fens[] = {
        "P6P/8/8/8/8/8/8/p6p w - - 0 1",
        "P6P/8/8/8/8/8/8/p6p b - - 0 1",
        "pppppppp/pppppppp/8/8/8/8/PPPPPPPP/PPPPPPPP w - a6 0 1",
        "pppppppp/pppppppp/8/8/8/8/PPPPPPPP/PPPPPPPP b - h3 0 1",
        "K7/8/8/8/8/8/8/8 b - - 0 1",
        "8/8/8/8/8/8/8/8 w KQkq e3 0 1",
    };
    for (auto fen : fens) {
        ChessBoard b;
        b.newGame(fen);
        EXPECT_FALSE(b.isValid()) << fen;
        for (auto s : {Side::white, Side::black}) {
            std::vector<MoveFull> moves;
            b.genLegalOnly(moves, s);
            for (const auto& m : moves) {
                EXPECT_TRUE(m.from >= 0 && m.from < 64 && m.dest >= 0 && m.dest < 64) << fen;
            }
        }
        // Two runs from one position must count alike, which also requires perft to take back what
        // it makes; the next line checks the key after those moves.
        EXPECT_EQ(b.perft(2, 0), b.perft(2, 0));
        EXPECT_EQ(b.initHashKey(), b.hashKey);
    }
}

TEST(ChessBoardText, StartPosition)
{
    ChessBoard b;
    b.newGame("");
    auto text = b.toString();
    // Searching backwards from index 0 can match only at index 0, so this asserts that the text
    // begins with the FEN and the first board row.
    EXPECT_EQ(text.rfind(std::string(boardStartFen) + "\nr n b q k b n r  8\n", 0), 0u) << text;
    EXPECT_NE(text.find("\na b c d e f g h  white\n"), std::string::npos);
    EXPECT_NE(text.find("key: " + std::to_string(0x463B96181691FC9CULL) + "\n"), std::string::npos);
}

TEST(ChessBoardCoordinates, SquaresAndMoveTexts)
{
    ChessBoard b;
    EXPECT_EQ(b.coordinateStringToPos("a8", moveFormat), 0);
    EXPECT_EQ(b.coordinateStringToPos("h1", moveFormat), 63);
    EXPECT_EQ(b.coordinateStringToPos("i1", moveFormat), -1);
    EXPECT_EQ(b.posToCoordinateString(36, moveFormat), "e4");
    EXPECT_FALSE(b.canLocatePiece(PAWN, Side::white, 3));
    EXPECT_FALSE(b.canLocatePiece(PAWN, Side::black, 60));
    EXPECT_TRUE(b.canLocatePiece(PAWN, Side::white, 12));
    EXPECT_TRUE(b.canLocatePiece(KING, Side::white, 3));

    // Each part is read for itself: a bad square becomes -1 while the other is still given, an
    // equals sign is skipped, and an unknown promotion letter counts as 0. Both squares need a
    // check before they serve as indexes.
    struct Case {
        const char* text;
        Move move;
    } cases[] = {
        {"e2e4", Move(boardSq("e2"), boardSq("e4"), 0)},
        {"e7e8q", Move(boardSq("e7"), boardSq("e8"), QUEEN)},
        {"e7e8Q", Move(boardSq("e7"), boardSq("e8"), QUEEN)},
        {"e7e8=n", Move(boardSq("e7"), boardSq("e8"), KNIGHT)},
        {"e7e8x", Move(boardSq("e7"), boardSq("e8"), 0)},
        {"e7", Move(boardSq("e7"), -1, 0)},
        {"z9e4", Move(-1, boardSq("e4"), 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(ChessBoard::chessMoveFromCoordiateString(c.text), c.move) << c.text;
    EXPECT_EQ(ChessBoard::moveString_coordinate(Move(boardSq("e7"), boardSq("e8"), QUEEN)), "e7e8q");
    EXPECT_EQ(ChessBoard::moveString_coordinate(Move(boardSq("e7"), boardSq("e8"), PAWN)), "e7e8");
    // A square off the board is left out, as its own text is empty.
    EXPECT_EQ(ChessBoard::moveString_coordinate(Move(-1, boardSq("e4"), 0)), "e4");
    EXPECT_EQ(ChessBoard::moveString_coordinate(Move(boardSq("a7"), 64, KNIGHT)), "a7n");
}

TEST(ChessBoardCopy, CloneAndFactory)
{
    ChessBoard b;
    b.newGame("r3k2r/8/8/8/4Pp2/8/8/R3K2R b KQkq e3 0 20");
    // An en passant capture, whose victim does not stand on the target square. The later takeBack
    // on the copy needs the copied history to put the pawn back on e4.
    ASSERT_TRUE(makeCoord(b, "f4e3"));

    std::unique_ptr<BoardCore> copy(cloneBoardFrom(&b));
    auto cb = dynamic_cast<ChessBoard*>(copy.get());
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(dynamic_cast<ChessBoard960*>(copy.get()), nullptr);
    EXPECT_EQ(cb->getFen(false, false), b.getFen(false, false));
    EXPECT_EQ(cb->histList.size(), 1u);
    EXPECT_EQ(cb->startFen, b.startFen);
    EXPECT_EQ(cb->key(), b.key());
    cb->takeBack();
    EXPECT_EQ(cb->getFen(false, false), "r3k2r/8/8/8/4Pp2/8/8/R3K2R b KQkq e3 0 20");

    ChessBoard c(b);
    EXPECT_EQ(c.getFen(false, false), b.getFen(false, false));
    EXPECT_EQ(c.moveErrorCount, 0);

    for (auto v : {ChessVariant::xiangqi, ChessVariant::jeiqi, ChessVariant::nocastling, ChessVariant::unknown,
                   ChessVariant::chess960}) {
        std::unique_ptr<BoardCore> nb(createBoard(v));
        EXPECT_NE(dynamic_cast<ChessBoard960*>(nb.get()), nullptr);
    }
    std::unique_ptr<BoardCore> sb(createBoard(ChessVariant::standard));
    EXPECT_EQ(dynamic_cast<ChessBoard960*>(sb.get()), nullptr);

    ChessBoard odd(ChessVariant::nocastling);
    // This overload can return null, as here for nocastling, though the one taking a variant gives
    // a ChessBoard960 for the same value.
    EXPECT_EQ(createBoard(static_cast<const BoardCore*>(&odd)), nullptr);

    ChessBoard960 source;
    source.newGame(ChessBoard960::index2Fen(0));
    BoardCore* target = new ChessBoard();
    // The kinds differ, so a board of the source's kind comes back, and from here on only the
    // returned pointer is used and freed. In the second call the kinds agree and the target itself
    // is returned, so one delete is enough.
    auto result = cloneBoardFrom(target, &source);
    ASSERT_NE(dynamic_cast<ChessBoard960*>(result), nullptr);
    EXPECT_EQ(result->getFen(false, false), source.getFen(false, false));
    auto same = cloneBoardFrom(result, &source);
    EXPECT_EQ(same, result);
    delete same;

    auto v = ChessVariant::nocastling;
    // Works in place and turns nocastling into standard. Without this step createBoard would make
    // a ChessBoard960 for that variant.
    standardiseVariant(v);
    EXPECT_EQ(v, ChessVariant::standard);
    v = ChessVariant::chess960;
    standardiseVariant(v);
    EXPECT_EQ(v, ChessVariant::chess960);
}

TEST(ChessBoardMaterial, StartPosition)
{
    ChessBoard b;
    b.newGame("");
    EXPECT_EQ(b.materials(), 255594300);
}

TEST(ChessBoardLegality, CheckLeftStandingByAnEditedStartIsStillAnswered)
{
    // The side not to move starts in check: no move made so far tells the
    // board that the king is attacked, so it must look for itself.
    ChessBoard b;
    b.newGame("4k3/p7/8/8/8/8/8/4R1K1 w - - 0 1");
    ASSERT_TRUE(makeCoord(b, "g1h1"));
    // The rook on e1 attacks e8 along the open file, so a7a6 leaves the king in check and is
    // refused. The refusal must leave the position as it was, since e8d7 is tried straight after
    // it.
    EXPECT_FALSE(makeCoord(b, "a7a6"));
    EXPECT_TRUE(makeCoord(b, "e8d7"));
    // After sound moves the pin test is back to one line, and still holds.
    ASSERT_TRUE(makeCoord(b, "h1g1"));
    EXPECT_TRUE(makeCoord(b, "a7a6"));
    ASSERT_TRUE(makeCoord(b, "e1d1"));
    EXPECT_FALSE(makeCoord(b, "a6a5"));
}
