/*
 * Pins down how a chess position is held as bitboards: the square tables, the twelve words of a
 * position record, piece counts, comparison of two records with a tolerance, and the sliding of a
 * pattern over the board. Tests build records from FEN text with recordOf and compare single words
 * with expected bits. Board squares count from a8 = 0 to h1 = 63, while bits count from a1 = 0 to
 * h8 = 63, so bit() converts between the two. The fixture fills the static tables before its first
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/board/bitboards.h"
#include "core/board/chessboard.h"

using namespace quorvel;

namespace {

const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Hands the caller a record that it owns. The board is local and gone on return, so the record has
// to stand on its own.
std::unique_ptr<ChessBitboard> recordOf(const std::string& fen)
{
    ChessBoard board;
    board.newGame(fen);
    return std::unique_ptr<ChessBitboard>(static_cast<ChessBitboard*>(board.posToBitboards()));
}

// XOR with 56 mirrors the row and keeps the column: e2 is square 52, and 52 ^ 56 = 12, the fifth
// bit of the second byte.
uint64_t bit(const char* square) { return uint64_t(1) << (chessCoordinateStringToPos(square) ^ 56); }

// Owns the raw pointers that pattern_shift appends to the list, and frees them even when an ASSERT
// leaves the test early. at() throws on an index past the end.
struct PatternList {
    std::vector<BitboardBase*> list;
    ~PatternList()
    {
        for (auto* p : list) delete p;
    }
    const ChessBitboard& at(size_t i) const { return *static_cast<const ChessBitboard*>(list.at(i)); }
};

class Bitboards : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ChessBoard::staticInit(); }
};

}  // namespace

TEST_F(Bitboards, StaticTables)
{
    EXPECT_EQ(ChessBoard::_posToBitboard[0], uint64_t(1) << 56);
    EXPECT_EQ(ChessBoard::_posToBitboard[7], uint64_t(1) << 63);
    EXPECT_EQ(ChessBoard::_posToBitboard[56], uint64_t(1));
    EXPECT_EQ(ChessBoard::_posToBitboard[63], uint64_t(1) << 7);
    EXPECT_EQ(ChessBoard::bb_edge_left, 0x0101010101010101ULL);
    EXPECT_EQ(ChessBoard::bb_edge_right, 0x8080808080808080ULL);
    EXPECT_EQ(ChessBoard::bb_edge_top, 0xFF00000000000000ULL);
    EXPECT_EQ(ChessBoard::bb_edge_bottom, 0x00000000000000FFULL);

    // A second call must leave the tables at 64 entries and not append to them.
    ChessBoard::staticInit();
    ASSERT_EQ(ChessBoard::diagonalStarts.size(), 64u);
    struct Case {
        int square, falling, rising;
    };
    // The low byte holds where the falling diagonal starts, the high byte where the rising one
    // does. Square 36 (e4) falls from 0 (a8), and its rising diagonal starts at the lower left
    // end: 36, 43, 50, 57 (b1).
    for (auto c : {Case{0, 0, 0}, Case{36, 0, 57}, Case{56, 56, 56}, Case{63, 0, 63}, Case{1, 1, 8}}) {
        EXPECT_EQ(ChessBoard::diagonalStarts[static_cast<size_t>(c.square)] & 0xFF, c.falling) << c.square;
        EXPECT_EQ(ChessBoard::diagonalStarts[static_cast<size_t>(c.square)] >> 8, c.rising) << c.square;
    }
    // Squares share a diagonal exactly when they share its start.
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            // Rows count downwards, so equal steps in row and column run along a falling diagonal
            // and opposite steps along a rising one.
            int dr = (b >> 3) - (a >> 3), dc = (b & 7) - (a & 7);
            EXPECT_EQ((ChessBoard::diagonalStarts[a] & 0xFF) == (ChessBoard::diagonalStarts[b] & 0xFF), dr == dc);
            EXPECT_EQ((ChessBoard::diagonalStarts[a] >> 8) == (ChessBoard::diagonalStarts[b] >> 8), dr == -dc);
        }
    }
}

TEST_F(Bitboards, SetText)
{
    // The text starts with bit 0, so rank 1 is the first line printed and not the last. The
    // decimal value follows: eight low bits make 255.
    std::string expected = "1 1 1 1 1 1 1 1 \n";
    for (int i = 0; i < 7; i++) expected += ". . . . . . . . \n";
    expected += "bb: 255\n";
    EXPECT_EQ(ChessBoard::bitboard2string(ChessBoard::bb_edge_bottom), expected);

    ChessBB set;
    EXPECT_TRUE(set.isZero());
    set.setBit(chessCoordinateStringToPos("a1"));
    EXPECT_FALSE(set.isZero());
    EXPECT_EQ(set.bb, 1u);
    EXPECT_EQ(set.toString(), ChessBoard::bitboard2string(1));
}

TEST_F(Bitboards, StartPositionRecord)
{
    auto r = recordOf(startFen);
    ASSERT_EQ(r->size(), 12u);
    EXPECT_FALSE(r->isEmpty());
    EXPECT_EQ(r->getHash(), 0x463B96181691FC9CULL);
    // Word 4 holds the white pieces and word 3 the black ones. Word 10 has the pawns of both
    // sides, words 1 and 2 the black and the white king, word 5 both kings and word 6 both queens.
    EXPECT_EQ(r->bbs[4], 0x000000000000FFFFULL);
    EXPECT_EQ(r->bbs[3], 0xFFFF000000000000ULL);
    EXPECT_EQ(r->bbs[10], 0x00FF00000000FF00ULL);
    EXPECT_EQ(r->bbs[1], uint64_t(1) << 60);
    EXPECT_EQ(r->bbs[2], uint64_t(1) << 4);
    EXPECT_EQ(r->bbs[5], (uint64_t(1) << 60) | (uint64_t(1) << 4));
    EXPECT_EQ(r->bbs[6], bit("d1") | bit("d8"));
    // The extras word: 255 in the low byte means no en passant square, and the two pairs of bits
    // above it are full castling rights, 255 + 3 * 256 + 3 * 1024 = 4095.
    EXPECT_EQ(r->bbs[11], 0xFFFu);

    ChessBitboard empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.size(), 0u);

    // En passant square and partial rights in the extras word.
    auto e = recordOf("rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b Kq e3 0 3");
    // The low byte is now e3, square 44, and each pair of castling bits has one of its two bits
    // set.
    EXPECT_EQ(e->bbs[11], 44u | (1u << 8) | (2u << 10));
}

TEST_F(Bitboards, PieceCounts)
{
    auto r = recordOf(startFen);
    struct Case {
        const char* name;
        int count;
    };
    // The case of a single letter picks the colour, yet "b" is the black bishops while "black" is
    // the whole side, so the full name has to be told apart from its first letter. Unknown names
    // count 0.
    for (auto c : {Case{"K", 1}, Case{"Q", 1}, Case{"R", 2}, Case{"B", 2}, Case{"N", 2}, Case{"P", 8},
                   Case{"k", 1}, Case{"q", 1}, Case{"r", 2}, Case{"b", 2}, Case{"n", 2}, Case{"p", 8},
                   Case{"black", 16}, Case{"w", 16}, Case{"white", 16}, Case{"x", 0}, Case{"1", 0}}) {
        EXPECT_EQ(r->getPieceCount(c.name, nullptr), c.count) << c.name;
    }
    ChessBB mask;
    mask.setBit(chessCoordinateStringToPos("e2"));
    mask.setBit(chessCoordinateStringToPos("c1"));
    mask.setBit(chessCoordinateStringToPos("c8"));
    // The mask holds e2, c1 and c8, so a count sees one white pawn, one white bishop and one black
    // bishop; "w" adds up the first two.
    EXPECT_EQ(r->getPieceCount("P", &mask), 1);
    EXPECT_EQ(r->getPieceCount("B", &mask), 1);
    EXPECT_EQ(r->getPieceCount("b", &mask), 1);
    EXPECT_EQ(r->getPieceCount("black", &mask), 1);
    EXPECT_EQ(r->getPieceCount("w", &mask), 2);
    EXPECT_EQ(r->getPieceCount("x", &mask), 0);
    // An empty name throws, unlike an unknown one.
    EXPECT_THROW(r->getPieceCount("", nullptr), std::out_of_range);
}

TEST_F(Bitboards, SymmetricPatterns)
{
    auto a = recordOf(startFen);
    auto b = recordOf(startFen);
    EXPECT_TRUE(a->evaluate_pattern(b.get(), PatternOperandEqual, 0));
    auto moved = recordOf("rnbqkbnr/pppppppp/8/8/8/4P3/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    // The last argument is the number of differing squares allowed. A pawn moved from e2 to e3
    // changes two: one emptied, one filled. The other side to move is not counted.
    EXPECT_TRUE(a->evaluate_pattern(moved.get(), PatternOperandEqual, 2));
    EXPECT_FALSE(a->evaluate_pattern(moved.get(), PatternOperandEqual, 1));
    // A changed piece type on one square is one difference, not two.
    auto bishop = recordOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKNNR w KQkq - 0 1");
    EXPECT_TRUE(a->evaluate_pattern(bishop.get(), PatternOperandEqual, 1));
    EXPECT_FALSE(a->evaluate_pattern(bishop.get(), PatternOperandEqual, 0));
    ChessBitboard empty;
    // An empty record does not match even when all 64 squares may differ.
    EXPECT_FALSE(a->evaluate_pattern(&empty, PatternOperandEqual, 64));
}

TEST_F(Bitboards, OneSidedPatterns)
{
    auto position = recordOf(startFen);
    auto kings = recordOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // Both kings stand on their squares in the start position too, so nothing is missing. The
    // other way round, thirty pieces are.
    EXPECT_TRUE(kings->evaluate_pattern(position.get(), PatternOperandLess, 0));
    EXPECT_FALSE(position->evaluate_pattern(kings.get(), PatternOperandLess, 0));
    auto knight = recordOf("4k3/8/8/8/4N3/8/8/4K3 w - - 0 1");
    // The knight on e4 is the one piece that the start position lacks, so a tolerance of 1 is just
    // enough.
    EXPECT_FALSE(knight->evaluate_pattern(position.get(), PatternOperandGreater, 0));
    EXPECT_TRUE(knight->evaluate_pattern(position.get(), PatternOperandGreater, 1));

    // No en-passant square (255) against e3 (44): the five bits 44 lacks.
    auto afterE4 = recordOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    ASSERT_EQ(afterE4->bbs[11] & 0xFF, 44u);
    // The kings stand on e1 and e8 in both records and this side has no castling rights, so the en
    // passant byte alone makes the difference.
    EXPECT_TRUE(kings->evaluate_pattern(afterE4.get(), PatternOperandShift, 5));
    EXPECT_FALSE(kings->evaluate_pattern(afterE4.get(), PatternOperandShift, 4));
}

TEST_F(Bitboards, SingleStepsRefuseAtTheEdges)
{
    auto r = recordOf("8/8/8/8/8/8/4P3/K7 w - - 0 1");
    auto before = r->bbs;
    // The king on a1 blocks both steps, down and left. A refused step must leave each word as it
    // was, not move some of the pieces.
    EXPECT_FALSE(ChessBoard::pattern_shift_down(r.get()));
    EXPECT_FALSE(ChessBoard::pattern_shift_left(r.get()));
    EXPECT_EQ(r->bbs, before);
    EXPECT_TRUE(ChessBoard::pattern_shift_right(r.get()));
    EXPECT_EQ(r->bbs[4], bit("b1") | bit("f2"));
    EXPECT_TRUE(ChessBoard::pattern_shift_up(r.get()));
    EXPECT_EQ(r->bbs[10], bit("f3"));
    // Word 0 takes no part in the shifts, while the piece words move.
    EXPECT_EQ(r->bbs[0], before[0]);

    auto pawn7 = recordOf("8/4P3/8/8/8/8/8/8 w - - 0 1");
    // A pawn on the seventh rank may not be pushed onto the eighth, although the board has room
    // there.
    EXPECT_FALSE(ChessBoard::pattern_shift_up(pawn7.get()));
}

TEST_F(Bitboards, PatternShiftOfALoneKing)
{
    PatternList p;
    // release() passes the record to the list, which deletes it.
    p.list.push_back(recordOf("8/8/8/8/8/8/8/K7 w - - 0 1").release());
    ChessBoard::pattern_shift(p.list);
    // The original stays first. Each new rank is swept left to the edge and then right to the
    // edge, starting where the last rank ended, and squares passed twice are listed twice. Rank 2
    // starts at a2 and gives 8 entries; ranks 3 to 8 start at h and give 1 + 7 + 7 = 15 each: 1 +
    // 8 + 6 * 15 = 99.
    ASSERT_EQ(p.list.size(), 99u);
    EXPECT_EQ(p.at(0).bbs[4], bit("a1"));
    EXPECT_EQ(p.at(1).bbs[4], bit("a2"));
    EXPECT_EQ(p.at(2).bbs[4], bit("b2"));
    EXPECT_EQ(p.at(8).bbs[4], bit("h2"));
    EXPECT_EQ(p.at(9).bbs[4], bit("h3"));
    EXPECT_EQ(p.at(10).bbs[4], bit("g3"));
    EXPECT_EQ(p.at(98).bbs[4], bit("h8"));
}

TEST_F(Bitboards, PatternShiftOfALonePawn)
{
    PatternList p;
    p.list.push_back(recordOf("8/8/8/8/8/8/4P3/8 w - - 0 1").release());
    ChessBoard::pattern_shift(p.list);
    // Rank 3 is entered at e3 and gives 1 + 4 + 7 = 12 entries, ranks 4 to 7 give 15 each, and the
    // original makes 73. The pawn stops at rank 7.
    ASSERT_EQ(p.list.size(), 73u);
    const char* const rank3[12] = {"e3", "d3", "c3", "b3", "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3"};
    for (size_t i = 0; i < 12; i++) EXPECT_EQ(p.at(i + 1).bbs[10], bit(rank3[i])) << i;
    EXPECT_EQ(p.at(13).bbs[10], bit("h4"));
    EXPECT_EQ(p.at(72).bbs[10], bit("h7"));
    EXPECT_EQ(p.at(0).bbs[10], bit("e2"));
}

TEST_F(Bitboards, PatternShiftEdgeCases)
{
    PatternList both;
    both.list.push_back(recordOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1").release());
    ChessBoard::pattern_shift(both.list);
    // With a king on rank 1 and one on rank 8 no step up is possible, and the pattern's own rank
    // is not swept, so only the original remains.
    EXPECT_EQ(both.list.size(), 1u);

    std::vector<BitboardBase*> none;
    // With no first pattern to start from the call throws, and it leaves the list untouched.
    EXPECT_THROW(ChessBoard::pattern_shift(none), std::out_of_range);
    EXPECT_TRUE(none.empty());
}
