// The tablebase book: its fixed fields, when it is workable, and the ranked
// moves it lists for a game without ever giving a move for play.
#include <map>

#include <gtest/gtest.h>

#include "book/syzygy/syzygytablebase.h"
#include "book/tablebase/egtbbook.h"
#include "book/sanhelper.h"
#include "common/testdata.h"
#include "core/board/chessboard960.h"

using namespace quorvel;
using TB = Tablebase::SyzygyTablebase;

namespace {

struct TbFakeGame {
    BoardCore* board = nullptr;
    std::map<const Book*, std::vector<BookMove>> probeMap;
    int clears = 0;
};

// The fake travels through the book as a Game pointer and is cast back here; that works only while
// the book reaches the game through tbFakeAccess and does not use the pointer itself.
TbFakeGame* tbFake(Game* g) { return reinterpret_cast<TbFakeGame*>(g); }

const BookGameAccess tbFakeAccess = {
    [](Game* g) { return tbFake(g)->board; },
    [](Game* g, const Book* b) {
        // operator[] creates the list if it is missing, so after a clear the book has an empty
        // list rather than none.
        tbFake(g)->probeMap[b].clear();
        ++tbFake(g)->clears;
    },
    [](Game* g, Book* b, const std::vector<BookMove>& m) { tbFake(g)->probeMap[b] = m; },
};

// A board whose tablebase answer is given by the test.
class RankedBoard : public ChessBoard {
public:
    std::vector<MoveFull> probeEgtbAll() const override { return ranked; }
    std::vector<MoveFull> ranked;
};

class TablebaseBook : public testing::Test {
protected:
    void SetUp() override
    {
        Book::setGameAccess(&tbFakeAccess);
        // TB_LARGEST is global to the program; without the restore in TearDown one test's value
        // would leak into the next.
        savedLargest = TB::TB_LARGEST;
    }
    void TearDown() override { TB::TB_LARGEST = savedLargest; }
    Game* game() { return reinterpret_cast<Game*>(&g); }
    TbFakeGame g;
    int32_t savedLargest = 0;
};

}  // namespace

TEST_F(TablebaseBook, FieldsAndWorkable)
{
    // The global variant is Chess960 just while the book is built, to show that the constructor
    // does not take it over.
    chessVariant = ChessVariant::chess960;
    EgtbBook book;
    chessVariant = ChessVariant::standard;
    EXPECT_EQ(book.type, BookType::egtb);
    EXPECT_EQ(book.name, "Syzygy egtb");
    EXPECT_EQ(book.path, "local");
    EXPECT_EQ(book.variant, ChessVariant::standard);
    EXPECT_EQ(book.loadState, 1);
    EXPECT_TRUE(book.mode && book.white && book.black && book.bubble);
    EXPECT_FALSE(book.loaded || book.working);
    EXPECT_TRUE(book.isValid());
    EXPECT_FALSE(book.isEmpty());
    EXPECT_EQ(book.size(), 0);
    EXPECT_STREQ(book.className(), "Obj");
    book.loadData();
    EXPECT_EQ(book.loadState, 1);
    EXPECT_EQ(book.convert(BookType::epd, 4, 0, false, nullptr), nullptr);

    TB::TB_LARGEST = 5;
    for (Side side : {Side::white, Side::black}) {
        // The piece count is checked against TB_LARGEST, inclusive: 5 passes and 6 does not. At 0,
        // set further down, even 3 pieces are refused.
        EXPECT_FALSE(book.isWorkable(side, 6));
        EXPECT_TRUE(book.isWorkable(side, 5));
    }
    book.mode = false;
    EXPECT_TRUE(book.isWorkable(Side::white, 3));   // the switches are not consulted
    TB::TB_LARGEST = 0;
    EXPECT_FALSE(book.isWorkable(Side::white, 3));
}

TEST_F(TablebaseBook, ListsRankedMovesSkippingBadOnes)
{
    RankedBoard board;
    board.newGame("8/8/8/8/8/2k5/8/K6Q w - - 0 1");
    g.board = &board;
    // Qh8 legal, a1a1 and a negative square skipped, Kb2 (next to the black
    // king) refused by the board, Qa8 legal.
    board.ranked = {MoveFull(63, 7, 0, Piece(QUEEN, Side::white), 900), MoveFull(56, 56, 0, Piece(), 5),
                    MoveFull(-1, 7, 0, Piece(), 5), MoveFull(56, 49, 0, Piece(KING, Side::white), 7),
                    MoveFull(63, 0, 0, Piece(QUEEN, Side::white), 0)};
    EgtbBook book;
    // The moves go into the game's list; the returned move stays illegalMove even though two good
    // ones were found.
    EXPECT_EQ(book.probe(game(), false, BookParam()), Move::illegalMove);
    const auto& listed = g.probeMap[&book];
    // Two of the five survive, in the order the board gave them. Squares count from a8 = 0, so 63
    // is h1, 7 is h8 and 49 is b2.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].hist.move.from, 63);
    EXPECT_EQ(listed[0].hist.move.dest, 7);
    EXPECT_EQ(listed[0].hist.move.value, 900);
    EXPECT_TRUE(listed[0].flag);
    EXPECT_TRUE(listed[0].note.empty());
    EXPECT_EQ(listed[1].hist.move.dest, 0);
    EXPECT_EQ(listed[1].hist.move.value, 0);
    EXPECT_EQ(board.histList.size(), 0u);   // the game's board is untouched

    // random: nothing listed, earlier results cleared, one answer.
    int calls = 0;
    Move got = Move(1, 2, 0);
    // A random probe clears the list left by the call above and stores nothing new, yet still has
    // to answer its callback.
    book.probe(game(), true, BookParam(), [&](Move m) { ++calls; got = m; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, Move::illegalMove);
    EXPECT_TRUE(g.probeMap[&book].empty());

    // A Chess960 board: another variant, nothing listed.
    ChessBoard960 b960;
    // The same position as before, without castling rights, so the variant alone makes the
    // difference.
    b960.newGame("8/8/8/8/8/2k5/8/K6Q w - - 0 1");
    g.board = &b960;
    calls = 0;
    book.probe(game(), false, BookParam(), [&](Move m) { ++calls; got = m; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(g.probeMap[&book].empty());
}

TEST_F(TablebaseBook, RealTablesRankKingAndQueen)
{
    QVG_REQUIRE_DATA("syzygy", folder);
    ASSERT_TRUE(TB::tb_init(folder));
    // tb_init sets TB_LARGEST from the tables it finds, so the limit is read after it.
    const int largest = TB::TB_LARGEST;
    ASSERT_GE(largest, 3);
    EgtbBook book;
    EXPECT_FALSE(book.isWorkable(Side::white, largest + 1));
    EXPECT_TRUE(book.isWorkable(Side::black, largest));

    // Black king e8, white king e6, white queen a1: Qa8 and Qh8 mate.
    ChessBoard board;
    board.newGame("4k3/8/4K3/8/8/8/8/Q7 w - - 0 1");
    g.board = &board;
    auto direct = board.probeEgtbAll();
    if (direct.empty()) GTEST_SKIP() << "the board's tablebase probe is not built yet";
    book.probe(game(), false, BookParam());
    const auto& listed = g.probeMap[&book];
    ASSERT_EQ(listed.size(), direct.size());
    int mates = 0;
    for (size_t i = 0; i < listed.size(); ++i) {
        // The book keeps the order of the board's own probe, so index i names the same move in
        // both lists.
        EXPECT_EQ(listed[i].hist.move.from, direct[i].from);
        EXPECT_EQ(listed[i].hist.move.dest, direct[i].dest);
        int rank = listed[i].hist.move.value;
        EXPECT_EQ(rank, direct[i].value);
        // Ranks are 0 or 901 to 999, and 999 is the rank of a move that mates at once: Qa8 and Qh8
        // here, hence the count of two.
        EXPECT_TRUE(rank == 0 || (rank > 900 && rank <= 999)) << rank;
        if (rank == 999) ++mates;
    }
    EXPECT_EQ(mates, 2);

    // Castling rights: no table covers them.
    ChessBoard castle;
    castle.newGame("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    g.board = &castle;
    book.probe(game(), false, BookParam());
    EXPECT_TRUE(g.probeMap[&book].empty());
}
