/*
 * Checks the opening table twice over: as a sorted array of rows, and through a ChessBoard that
 * plays moves. The board tests start a new game, play coordinate moves, then compare the position
 * key and the opening text. The board looks rows up by key and keeps the last one it met, so
 * reaching a position without a row does not clear the text.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/board/chessboard.h"
#include "core/eco/ecotable.h"

using namespace quorvel;

namespace {

const char* const ecoStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A failed ASSERT in a void helper ends only the helper, so the calling test still runs its own
// checks on a half-played line.
void ecoPlay(ChessBoard& board, const std::vector<std::string>& moves)
{
    for (const auto& m : moves) {
        auto move = ChessBoard::chessMoveFromCoordiateString(m);
        ASSERT_TRUE(board.checkMake(move.from, move.dest, move.promotion)) << m;
    }
}

struct EcoCase {
    std::vector<std::string> line;
    uint64_t key;
    const char* text;
};

// The last row must stay the B35 line: another test plays it through back() and then expects that
// code.
const std::vector<EcoCase> tellingRows = {
    {{"e2e4"}, 0x823C9B50FD114196ULL, "B00;King's pawn opening"},
    {{"d2d4"}, 0x830EB9B20758D1DEULL, "A40;Queen's pawn"},
    {{"c2c4"}, 0xCA18093C559E579BULL, "A10;English opening"},
    {{"e2e4", "c7c5"}, 0x644D4AFE02564AEBULL, "B20;Sicilian defence"},
    {{"e2e4", "e7e5"}, 0x0844931A6EF4B9A0ULL, "C20;King's pawn game"},
    {{"e2e4", "e7e6"}, 0xF44B6961E533D1C4ULL, "C00;French defence"},
    {{"d2d4", "d7d5", "c2c4"}, 0x8A470482D88334FFULL, "D06;Queen's Gambit"},
    {{"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"}, 0x1B7E13263FC0AB38ULL, "C50;King's pawn game"},
    {{"d2d4", "d7d5", "c2c4", "d5c4", "g1f3", "g8f6", "e2e3", "e7e6"}, 0x0391553073DCE241ULL, "D26;QGA; 4...e6"},
    {{"d2d4", "d7d5", "c2c4", "c7c6", "g1f3", "g8f6", "b1c3", "e7e6", "c1g5", "d5c4"},
     0x010BB5F9522BE04FULL, "D44;QGD semi-Slav; 5.Bg5 dc"},
    {{"e2e4", "c7c5", "g1f3", "b8c6", "d2d4", "c5d4", "f3d4", "g7g6", "b1c3", "f8g7", "c1e3", "g8f6", "f1c4"},
     0x00B1FB5640840FF9ULL, "B35;Sicilian; accelerated fianchetto, modern variation with Bc4"},
};

}  // namespace

TEST(EcoTable, RowsAreSortedUniqueAndWellFormed)
{
    ASSERT_GT(ecoRowCount, 1800u);
    EXPECT_EQ(ecoMap.size(), ecoRowCount);
    // A code, a name and optionally a variation after "; ", as in "D26;QGA; 4...e6".
    const std::regex form("[A-E][0-9][0-9];[^;]+(; .+)?");
    std::set<std::string> codes;
    for (size_t i = 0; i < ecoRowCount; i++) {
        if (i > 0) {
            // Strictly less proves order and uniqueness at once, since two equal neighbours would
            // fail.
            EXPECT_LT(ecoRows[i - 1].key, ecoRows[i].key) << i;
        }
        EXPECT_TRUE(std::regex_match(ecoRows[i].text, form)) << ecoRows[i].text;
        codes.insert(std::string(ecoRows[i].text, 3));
    }
    EXPECT_GT(codes.size(), 450u);
}

TEST(EcoTable, TellingRowsByKeyAndByPlayingTheLine)
{
    for (const auto& c : tellingRows) {
        ChessBoard board;
        board.newGame(ecoStartFen);
        ecoPlay(board, c.line);
        EXPECT_EQ(board.hashKey, c.key) << c.text;
        // This lookup needs the key alone; the two after it depend on the moves played above.
        EXPECT_EQ(board.getEcoString(c.key), c.text);
        EXPECT_EQ(board.getLastFullEcoString(), c.text);
        EXPECT_EQ(board.getLastEcoString(), std::string(c.text, 3));
    }
}

TEST(EcoTable, StartPositionAndUnknownKeysHaveNoRow)
{
    ChessBoard board;
    board.newGame(ecoStartFen);
    EXPECT_EQ(board.hashKey, 0x463B96181691FC9CULL);
    EXPECT_EQ(board.getEcoString(0x463B96181691FC9CULL), "");
    EXPECT_EQ(board.getEcoString(0), "");
    EXPECT_EQ(board.getLastFullEcoString(), "");
    EXPECT_EQ(board.getLastEcoString(), "");
}

TEST(EcoTable, LastRowStaysWhenTheGameLeavesTheTable)
{
    ChessBoard board;
    board.newGame(ecoStartFen);
    ecoPlay(board, tellingRows.back().line);
    ecoPlay(board, {"h7h5", "h2h4", "a7a5"});
    // Stops if the extra moves are still in the table, as the checks below would then not show an
    // old row being kept.
    ASSERT_EQ(board.getEcoString(board.hashKey), "");
    EXPECT_EQ(board.getLastFullEcoString(), tellingRows.back().text);
    EXPECT_EQ(board.getLastEcoString(), "B35");
}

TEST(EcoTable, TranspositionBackIntoTheTableGivesTheLaterRow)
{
    ChessBoard board;
    board.newGame(ecoStartFen);
    ecoPlay(board, {"g1f3", "g8f6"});
    auto reti = board.getLastFullEcoString();
    EXPECT_EQ(reti.substr(0, 3), "A05");
    // Knights back home: the start position again, no row.
    ecoPlay(board, {"f3g1", "f6g8"});
    ASSERT_EQ(board.getEcoString(board.hashKey), "");
    EXPECT_EQ(board.getLastFullEcoString(), reti);
    // The position of 1.e4, reached by another order.
    ecoPlay(board, {"e2e4"});
    // Four knight moves came first, yet the key equals that of a lone 1.e4: it depends on the
    // position, not on the path to it.
    EXPECT_EQ(board.hashKey, 0x823C9B50FD114196ULL);
    EXPECT_EQ(board.getLastFullEcoString(), "B00;King's pawn opening");
    EXPECT_EQ(board.getLastEcoString(), "B00");
}
