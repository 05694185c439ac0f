// A Polyglot book with a million entries for one position: a probe reads the
// run in place and lists each move once, its heaviest entry, heaviest first.
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/polyglot/bookpolyglot.h"
#include "common/testdata.h"
#include "core/board/chessboard.h"

using namespace quorvel;

TEST(PolyglotRun, AMillionEntriesOfOneKeyProbeAsItsDistinctMoves)
{
    ChessBoard board;
    board.newGame("");
    std::vector<MoveFull> legal;
    board.genLegalOnly(legal, board.side);
    ASSERT_EQ(legal.size(), 20u);
    uint64_t key;
    {
        std::lock_guard<std::mutex> lock(board.dataMutex);
        key = board.key();
    }
    qvgtest::TempDir dir;
    const std::string path = dir.file("run.bin");
    {
        // The block closes the stream before loadData opens the file.
        std::ofstream out(path, std::ios::binary);
        const int count = 1000000;
        for (int i = 0; i < count; ++i) {
            // The twenty moves take turns, so each gets 50000 entries and its duplicates lie apart
            // in the file. Entries after the first twenty weigh at most 999, so each move's
            // heaviest stands in the first round.
            const MoveFull& m = legal[size_t(i) % legal.size()];
            const uint16_t move = BookPolyglotItem::fromMove(Move(m.from, m.dest, m.promotion), false, ChessVariant::standard);
            // Move j's heaviest entry weighs 1000 + j.
            const uint16_t weight = uint16_t(i < 20 ? 1000 + i : (i * 7) % 1000);
            unsigned char b[16];
            // Polyglot stores numbers high byte first; the sixteen bytes are key, move, weight and
            // learn.
            for (int k = 0; k < 8; ++k) b[k] = uint8_t(key >> (56 - 8 * k));
            b[8] = uint8_t(move >> 8);
            b[9] = uint8_t(move);
            b[10] = uint8_t(weight >> 8);
            b[11] = uint8_t(weight);
            for (int k = 12; k < 16; ++k) b[k] = 0;
            out.write(reinterpret_cast<char*>(b), 16);
        }
    }
    BookPolyglot book;
    book.loadData(path);
    ASSERT_EQ(book.size(), 1000000);
    std::vector<BookMove> moves;
    const Move best = book.probe(&board, moves, BookParam(10000, 100, 1, 0, -1), true, false);
    ASSERT_EQ(moves.size(), 20u);
    std::set<std::pair<int, int>> distinct;
    for (size_t i = 0; i < moves.size(); ++i) {
        // From and dest are enough to tell the moves apart, since no promotion is possible from
        // the start position.
        distinct.insert({moves[i].hist.move.from, moves[i].hist.move.dest});
        // Move 19 with 1019 leads and move 0 with 1000 ends the list, the reverse of their order
        // in the file.
        EXPECT_EQ(moves[i].weight, 1019 - int(i)) << i;
    }
    EXPECT_EQ(distinct.size(), 20u);
    EXPECT_EQ(best, Move(legal[19].from, legal[19].dest, legal[19].promotion));
}
