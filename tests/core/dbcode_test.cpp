/*
 * Checks the compact move codes of ChessBoard and the keys used to find duplicate games. Known
 * moves pin the exact code values, broken codes pin the failure result, and random games send each
 * legal move through encoding and decoding. The one-byte code names a piece by its place on the
 * board, so encoding and decoding must both happen on the position before the move is made.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/board/chessboard.h"

using namespace quorvel;

namespace {

const char* const codeStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

Move mv(const std::string& text) { return ChessBoard::chessMoveFromCoordiateString(text); }

// An ASSERT inside a helper leaves only the helper, so a caller must check the resulting position
// itself before relying on it.
void play(ChessBoard& board, const std::vector<std::string>& moves)
{
    for (const auto& m : moves) {
        auto move = mv(m);
        ASSERT_TRUE(board.checkMake(move.from, move.dest, move.promotion)) << m;
    }
}

// The piece is taken from the board, so call this before the move is made.
MoveFull fullMove(const ChessBoard& board, const std::string& text)
{
    auto m = mv(text);
    return MoveFull(m.from, m.dest, m.promotion, board.pieces[static_cast<size_t>(m.from)]);
}

// The bytes of a one-byte code, low byte first.
std::vector<signed char> bytesOf(std::pair<int, int> code)
{
    std::vector<signed char> bytes;
    // For d1h5 the pair (0x01FB, 2) gives the bytes FB and 01.
    for (int i = 0; i < code.second; i++) bytes.push_back(static_cast<signed char>((code.first >> (8 * i)) & 0xFF));
    return bytes;
}

}  // namespace

TEST(DbCode, TwoByteCodes)
{
    struct Case {
        const char* move;
        uint16_t code;
    };
    // The low six bits are the from square and the next six the destination, counted from a1 = 0:
    // e2 is 12 and e4 is 28, and 12 + 28 * 64 = 0x070C. The top four bits hold the promotion, from
    // 2 for a knight to 5 for a queen. The board stays at the starting position, where e7e8q
    // cannot be played, so legality plays no part.
    const Case cases[] = {{"e2e4", 0x070C}, {"g1f3", 0x0546}, {"e7e8q", 0x5F34}, {"e7e8n", 0x2F34},
                          {"e7e8r", 0x4F34}, {"e7e8b", 0x3F34}, {"e1g1", 0x0184}};
    ChessBoard board;
    board.newGame(codeStartFen);
    for (const auto& c : cases) {
        Hist hist;
        hist.move = MoveFull(mv(c.move));
        EXPECT_EQ(board.encode2Bytes(hist), c.code) << c.move;
        EXPECT_EQ(board.decode2Bytes(c.code), mv(c.move)) << c.move;
    }
}

TEST(DbCode, OneByteCodesOfKnownMoves)
{
    struct Case {
        const char* fen;
        const char* move;
        int code;
        int length;
        int promotion;
    };
    // The low four bits number the mover's pieces from a8 to h1, so White's e2 pawn is 4 and the
    // g1 knight 14, while Black's e7 pawn is 12. The bits above tell the step, whose meaning
    // depends on the piece. A queen needs two bytes: 0x01FB is piece 11 with destination 0x1F =
    // 31, which is h5 when a8 is 0.
    const Case cases[] = {
        {codeStartFen, "e2e4", 0x34, 1, 0},
        {codeStartFen, "g1f3", 0x0E, 1, 0},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e5", 0x3C, 1, 0},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1", "e1g1", 0x6C, 1, 0},
        {codeStartFen, "f1c4", 0x4D, 1, 0},
        {codeStartFen, "f1h3", 0x5D, 1, 0},
        {codeStartFen, "a1a4", 0x98, 1, 0},
        {codeStartFen, "d1h5", 0x01FB, 2, 0},
        {"1k6/PPPPP3/8/8/8/8/8/7K w - - 0 1", "e7e8n", 0xD4, 1, KNIGHT},
    };
    for (const auto& c : cases) {
        ChessBoard board;
        board.newGame(c.fen);
        auto move = fullMove(board, c.move);
        auto code = board.encode1Byte(move);
        EXPECT_EQ(code.first, c.code) << c.move;
        EXPECT_EQ(code.second, c.length) << c.move;
        auto bytes = bytesOf(code);
        auto decoded = board.decode1Byte(bytes.data());
        EXPECT_EQ(decoded.first, Move(move.from, move.dest, c.promotion)) << c.move;
        EXPECT_EQ(decoded.second, c.length) << c.move;
    }
}

TEST(DbCode, OneByteDecodeFailures)
{
    // Squares run from 0 to 63, so a from square of 64 cannot be mistaken for a real move.
    const Move failed(64, 0, 0);
    struct Case {
        const char* fen;
        std::vector<signed char> bytes;
        // The number of bytes the decoder may read, which can cut a code short.
        size_t available;
    };
    // In the last case the bytes form 0x0400, and shifting out the four piece bits leaves
    // destination 64, one past h1.
    const Case cases[] = {
        // index 5 names no white piece
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", {0x05, 0}, 2},
        // king step indexes 10 and 15
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", {static_cast<signed char>(0xA0), 0}, 2},
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", {static_cast<signed char>(0xF0), 0}, 2},
        // king on a8 stepping -9 leaves the board
        {"K7/8/8/8/8/8/8/k7 w - - 0 1", {0x00, 0}, 2},
        // knight step index 8 (bit 7 set)
        {"k7/8/8/8/8/8/8/N6K w - - 0 1", {static_cast<signed char>(0x80), 0}, 2},
        // a queen code with its second byte missing
        {"k7/8/8/8/8/8/8/Q6K w - - 0 1", {static_cast<signed char>(0x10)}, 1},
        // nothing left at all
        {"k7/8/8/8/8/8/8/Q6K w - - 0 1", {0x00}, 0},
        // a queen destination beyond h1 (bits 10-15 set)
        {"k7/8/8/8/8/8/8/Q6K w - - 0 1", {0x00, 0x04}, 2},
    };
    for (const auto& c : cases) {
        ChessBoard board;
        board.newGame(c.fen);
        // The decoder prints a message when it fails. Each capture has to be ended before the next
        // one starts, since gtest allows only one at a time.
        testing::internal::CaptureStdout();
        auto r = board.decode1Byte(c.bytes.data(), c.available);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.first, failed) << c.fen << " " << int(static_cast<unsigned char>(c.bytes[0]));
        // A failed decode reports length 0, so a loop that advances by the length must test for
        // failure or it will not move on.
        EXPECT_EQ(r.second, 0);
    }

    ChessBoard board;
    board.newGame("k7/8/8/8/8/8/8/K7 w - - 0 1");
    const signed char code[1] = {0x05};
    testing::internal::CaptureStdout();
    auto r = board.decode1Byte(code);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error on decode1Byte. Stop!\n");
    EXPECT_EQ(r.first, failed);

    // A one-byte code at the very end of the string still decodes.
    board.newGame(codeStartFen);
    const signed char last[1] = {0x34};
    EXPECT_EQ(board.decode1Byte(last, 1).first, mv("e2e4"));
}

// Every legal move of many positions survives both codes.
TEST(DbCode, RoundTripsOfEveryLegalMove)
{
    // Between them the positions offer castling on both wings, promotions with and without
    // capture, and an en passant square on f6.
    const char* const fens[] = {
        codeStartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    // The fixed seed gives the same random numbers on each run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    int checked = 0;
    for (const char* fen : fens) {
        for (int game = 0; game < 25; game++) {
            ChessBoard board;
            board.newGame(fen);
            for (int ply = 0; ply < 80; ply++) {
                std::vector<MoveFull> moves;
                board.genLegalOnly(moves, board.side);
                // Checkmate or stalemate ends a game before its 80 plies.
                if (moves.empty()) break;
                for (const auto& m : moves) {
                    Hist hist;
                    hist.move = m;
                    auto two = board.encode2Bytes(hist);
                    // The cast compares only the Move part, since the codes do not carry the other
                    // data of a MoveFull.
                    ASSERT_EQ(board.decode2Bytes(two), static_cast<const Move&>(m)) << board.getFen(false, false);
                    auto one = board.encode1Byte(m);
                    auto bytes = bytesOf(one);
                    // The exact length is passed, so a one-byte code must decode without a second
                    // byte behind it.
                    auto decoded = board.decode1Byte(bytes.data(), bytes.size());
                    ASSERT_EQ(decoded.first, static_cast<const Move&>(m))
                        << board.getFen(false, false) << " code " << one.first;
                    ASSERT_EQ(decoded.second, one.second);
                    checked++;
                }
                board.make(moves[rng() % moves.size()]);
            }
        }
    }
    // Guards against a generator that returns too few moves, which would let the loops pass after
    // testing little.
    EXPECT_GT(checked, 50000);
}

TEST(DbCode, DuplicateKeysDependOnThePly)
{
    const uint64_t start = 0x463B96181691FC9CULL;
    ChessBoard board;
    board.newGame(codeStartFen);
    // -1 asks for the current position, which is ply 0 in a new game, so both calls agree here.
    EXPECT_EQ(board.getHashKeyForCheckingDuplicates(-1), start ^ 0x9D39247E33776D41ULL);
    EXPECT_EQ(board.getHashKeyForCheckingDuplicates(0), start ^ 0x9D39247E33776D41ULL);

    // Both knights go out and return, which restores the starting key at ply 4.
    play(board, {"g1f3", "g8f6", "f3g1", "f6g8"});
    ASSERT_EQ(board.hashKey, start);
    EXPECT_EQ(board.getHashKeyForCheckingDuplicates(0), start ^ polyglotRandom64[0]);
    // The position equals the one at ply 0, but the key is mixed with entry 4 instead of entry 0,
    // so a repetition within a game gets a different duplicate key.
    EXPECT_EQ(board.getHashKeyForCheckingDuplicates(-1), start ^ polyglotRandom64[4]);
    // Ply 4 has no entry in histList yet; it is the current position.
    EXPECT_EQ(board.getHashKeyForCheckingDuplicates(4), start ^ polyglotRandom64[4]);
    EXPECT_NE(board.getHashKeyForCheckingDuplicates(-1), board.getHashKeyForCheckingDuplicates(0));
    EXPECT_EQ(board.getHashKeyForCheckingDuplicates(2), board.histList[2].hashKey ^ polyglotRandom64[2]);
}

TEST(DbCode, NoDuplicateKeyPastTheRandomTable)
{
    ChessBoard board;
    board.newGame(codeStartFen);
    const char* const shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // 784 is a multiple of 4, so the shuffle ends on the starting position, a few plies past the
    // end of the table.
    for (int ply = 0; ply < 784; ply++) board.make(MoveFull(mv(shuffle[ply % 4])));
    ASSERT_EQ(board.histList.size(), 784u);
    EXPECT_EQ(board.getHashKeyForCheckingDuplicates(780), board.histList[780].hashKey ^ polyglotRandom64[780]);
    // The table has 781 entries, so 780 is the last usable ply. Beyond it the result is 0, also
    // for -1, which means ply 784 here.
    EXPECT_EQ(board.getHashKeyForCheckingDuplicates(781), 0u);
    EXPECT_EQ(board.getHashKeyForCheckingDuplicates(-1), 0u);
}

TEST(DbCode, SixteenBitPackingAndPieceHelpers)
{
    ChessBoard board;
    int from, dest, promotion;
    bool flag;
    for (bool f : {false, true}) {
        int code = board.move2i16(52, 36, QUEEN, f);
        // The flag makes the code negative, so the sign alone tells it apart.
        EXPECT_EQ(code < 0, f);
        board.i16ToMove(code, from, dest, promotion, flag);
        EXPECT_EQ(from, 52);
        EXPECT_EQ(dest, 36);
        EXPECT_EQ(promotion, QUEEN);
        EXPECT_EQ(flag, f);
    }
    // From takes the low six bits and the destination the next six: 1 + 2 * 64 = 129.
    EXPECT_EQ(board.move2i16(1, 2, 0, false), 1 | (2 << 6));

    EXPECT_TRUE(board.isValueSmaller(PAWN, BISHOP));
    EXPECT_TRUE(board.isValueSmaller(EMPTY, PAWN));
    EXPECT_TRUE(board.isValueSmaller(QUEEN, KING));
    EXPECT_TRUE(board.isValueSmaller(KNIGHT, ROOK));
    // Bishop and knight count as equal, so neither is smaller than the other.
    EXPECT_FALSE(board.isValueSmaller(BISHOP, KNIGHT));
    EXPECT_FALSE(board.isValueSmaller(KNIGHT, BISHOP));
    EXPECT_FALSE(board.isValueSmaller(KING, QUEEN));

    for (int t = 0; t <= 7; t++) EXPECT_EQ(board.isValidPromotion(t), t >= QUEEN && t <= KNIGHT) << t;

    std::vector<MoveFull> moves;
    // A move without promotion must yield exactly one entry and keep its value of 7.
    MoveFull m(52, 36, 0, Piece(PAWN, Side::white, 4), 7);
    board.createFullMoves(moves, m);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(static_cast<const Move&>(moves[0]), static_cast<const Move&>(m));
    EXPECT_EQ(moves[0].value, 7);
}
