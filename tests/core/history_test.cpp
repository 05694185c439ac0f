/*
 * Tests a move history that keeps the main line and its side lines in one flat vector, while the
 * board shows the line of the last record. A record's stamp of level, index and flag says where it
 * belongs. The expected result is worked out apart from the board under test: lineOfLast walks the
 * stamps back, and stateAfter replays the moves found on a fresh board. Comparing the two state
 * texts after a move or a take-back shows whether board and history are in step. The last test
 * does this on random trees.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/board/chessboard.h"

using namespace quorvel;

namespace {

// The hash key of the standard start position. Changing how positions are hashed changes this
// value too.
constexpr uint64_t StartKey = 0x463B96181691FC9Cull;

// Reads coordinate text of at least four characters; a fifth is the promotion piece, and without
// it promotion is 0.
Move histMv(const std::string& text)
{
    int promotion = 0;
    if (text.size() > 4) promotion = chessCharactorToPieceType(text[4]);
    return Move(chessCoordinateStringToPos(text.substr(0, 2)), chessCoordinateStringToPos(text.substr(2, 2)),
                promotion);
}

// A side-line step of a game being read: the move and its stamp.
struct Step {
    // Not owned: the text has to outlive the step.
    const char* move;
    // Level 0 is the main line, and index tells side lines of the same level apart. Flag 1 marks
    // the first move of a side line, which replaces the move before it instead of following it.
    int level, index, flag;
};

// Sets the move and the stamp and leaves the other fields of Hist at their defaults.
Hist record(const Step& step)
{
    Hist h;
    h.move = MoveFull(histMv(step.move));
    h.vr.level = static_cast<uint8_t>(step.level);
    h.vr.index = static_cast<uint8_t>(step.index);
    h.vr.flag = static_cast<uint8_t>(step.flag);
    return h;
}

// The records go in one after the other, as a reader of a game meets them. ASSERT_TRUE ends this
// helper alone, so a refused step leaves the test running with fewer records.
void readSteps(ChessBoard& board, const std::vector<Step>& steps)
{
    for (const auto& step : steps) {
        ASSERT_TRUE(board.checkMake(record(step), false)) << step.move;
    }
}

// What the invariant promises the board shows, independent of its own state.
std::string state(const BoardCore& board)
{
    // The clock and the hash key are added so that a take-back which restores the pieces but not
    // these two still shows a difference.
    return board.getFen(false, -1, -1, false) + " q" + std::to_string(board.quietCnt) + " k"
           + std::to_string(board.hashKey);
}

// The board after the given moves played in order from the start position.
std::string stateAfter(const std::vector<std::string>& moves, const std::string& fen = std::string())
{
    ChessBoard ref;
    ref.newGame(fen);
    for (const auto& m : moves) {
        auto move = histMv(m);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(ref.checkMake(move.from, move.dest, move.promotion)) << m;
    }
    return state(ref);
}

// The SAN text the board writes for a move made after the given moves.
std::string sanAfter(const std::vector<std::string>& moves, const std::string& last)
{
    ChessBoard ref;
    ref.newGame("");
    for (const auto& m : moves) {
        auto move = histMv(m);
        EXPECT_TRUE(ref.checkMake(move.from, move.dest, move.promotion)) << m;
    }
    auto move = histMv(last);
    // Held while _quickCheckMake runs and while the result is read from histList. Declared after
    // ref, so it is released before the board and its mutex are destroyed.
    std::lock_guard<std::mutex> lock(ref.dataMutex);
    EXPECT_TRUE(ref._quickCheckMake(move.from, move.dest, move.promotion, true));
    return ref.histList.back().moveString;
}

// The line of the last record, walked as the stamps define it.
std::vector<int> lineOfLast(const std::vector<Hist>& hist)
{
    std::vector<int> line;
    if (hist.empty()) return line;
    int level = hist.back().vr.level, index = hist.back().vr.index;
    // Walks back from the last record. For exampleGame up to e7e6, stamped (1, 1), the records of
    // level 2 and of line (1, 0) are passed over, e7e5 is the first of a lower level, and then
    // e2e4 is taken. The result is {0, 7}.
    for (int i = static_cast<int>(hist.size()) - 1; i >= 0; i--) {
        const auto& vr = hist[static_cast<size_t>(i)].vr;
        if (vr.level == level && vr.index == index) {
            line.insert(line.begin(), i);
        } else if (vr.level < level) {
            // The first record of a lower level is the move that the side line replaced. The walk
            // goes on in its line, but the record itself is not added.
            level = vr.level;
            index = vr.index;
        }
    }
    return line;
}

std::string expectedState(const ChessBoard& board)
{
    std::vector<std::string> moves;
    for (int i : lineOfLast(board.histList)) {
        const auto& m = board.histList[static_cast<size_t>(i)].move;
        // The promotion letter is needed for histMv to rebuild the same move.
        moves.push_back(chessPosToCoordinateString(m.from) + chessPosToCoordinateString(m.dest)
                        + (m.promotion ? std::string(1, chessPieceType2Char(m.promotion)) : std::string()));
    }
    // Replays from the board's own start position, so a game from a FEN works as well.
    return stateAfter(moves, board.startFen);
}

// 1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) 2... d6) (1... e6) 2. Nf3
const std::vector<Step> exampleGame = {
    {"e2e4", 0, 0, 0}, {"e7e5", 0, 0, 0}, {"c7c5", 1, 0, 1}, {"g1f3", 1, 0, 0}, {"c2c3", 2, 0, 1},
    {"d7d5", 2, 0, 0}, {"d7d6", 1, 0, 0}, {"e7e6", 1, 1, 1}, {"g1f3", 0, 0, 0},
};

TEST(History, MakeAndTakeBackRestoreTheStart)
{
    ChessBoard b;
    b.newGame("");
    ASSERT_EQ(b.hashKey, StartKey);
    b.make(b.createFullMove(histMv("e2e4").from, histMv("e2e4").dest, 0));
    EXPECT_EQ(b.side, Side::black);
    ASSERT_EQ(b.histList.size(), 1u);
    // The first move has no line to continue and is stamped as main line.
    EXPECT_TRUE(b.histList[0].vr.isMainLine());
    b.takeBack();
    EXPECT_TRUE(b.histList.empty());
    EXPECT_EQ(b.side, Side::white);
    EXPECT_EQ(b.hashKey, StartKey);
    EXPECT_EQ(state(b), stateAfter({}));
    b.takeBack();   // nothing to take back
    EXPECT_EQ(b.hashKey, StartKey);
}

TEST(History, MakeContinuesTheLineOfTheLastRecord)
{
    ChessBoard b;
    b.newGame("");
    readSteps(b, {{"e2e4", 0, 0, 0}, {"e7e5", 0, 0, 0}, {"c7c5", 1, 0, 1}});
    auto m = histMv("g1f3");
    b.make(b.createFullMove(m.from, m.dest, 0));
    const auto& vr = b.histList.back().vr;
    // A move made without a stamp takes level and index from the last record. Its flag is 0, since
    // it continues the side line and does not begin one.
    EXPECT_EQ(vr.level, 1);
    EXPECT_EQ(vr.index, 0);
    EXPECT_EQ(vr.flag, 0);
    EXPECT_EQ(state(b), stateAfter({"e2e4", "c7c5", "g1f3"}));
}

TEST(History, SideLineOfOneMove)
{
    ChessBoard b;
    b.newGame("");
    readSteps(b, {{"e2e4", 0, 0, 0}, {"e7e5", 0, 0, 0}, {"c7c5", 1, 0, 1}});
    EXPECT_EQ(state(b), stateAfter({"e2e4", "c7c5"}));
    readSteps(b, {{"g1f3", 0, 0, 0}});
    // Returning to level 0 takes c7c5 off the board and puts e7e5 back before g1f3 is made. The
    // history still keeps the four records.
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e5", "g1f3"}));
    EXPECT_EQ(b.side, Side::black);
    EXPECT_EQ(b.histList.size(), 4u);
}

TEST(History, ExampleGameReadsAndTakesBackLineByLine)
{
    ChessBoard b;
    b.newGame("");
    for (const auto& step : exampleGame) {
        ASSERT_TRUE(b.checkMake(record(step), false)) << step.move;
        // Checked after each step, so a failure names the move at which board and history part.
        ASSERT_EQ(state(b), expectedState(b)) << "after " << step.move;
    }
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e5", "g1f3"}));

    // e6 began a line that replaced e5, so e5 is not on the board.
    b.takeBack();
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e6"}));
    b.takeBack();
    EXPECT_EQ(state(b), stateAfter({"e2e4", "c7c5", "g1f3", "d7d6"}));
    b.takeBack();
    // With d7d6 gone the last record is d7d5 at level 2, so the board has to exchange g1f3 for
    // c2c3 and play d7d5 again.
    EXPECT_EQ(state(b), stateAfter({"e2e4", "c7c5", "c2c3", "d7d5"}));
    while (!b.histList.empty()) {
        b.takeBack();
        ASSERT_EQ(state(b), expectedState(b)) << "with " << b.histList.size() << " records";
    }
    EXPECT_EQ(b.hashKey, StartKey);
}

// The FEN's move number counts the plies of the line shown, not the records
// of the side lines the history holds beside it; the EPD's fmvn as well.
TEST(History, FenMoveNumberCountsTheLineShown)
{
    ChessBoard b;
    b.newGame("");
    for (const auto& step : exampleGame) {
        ASSERT_TRUE(b.checkMake(record(step), false)) << step.move;
        // A fresh board that holds nothing but the shown line gives the counters to expect.
        ChessBoard ref;
        ref.newGame("");
        for (int i : lineOfLast(b.histList)) {
            ASSERT_TRUE(ref.checkMake(b.histList[static_cast<size_t>(i)].move.from,
                                      b.histList[static_cast<size_t>(i)].move.dest, 0));
        }
        // After the nine records the line is e4 e5 Nf3, so the move number is 2. Counting the
        // records would give 5.
        EXPECT_EQ(b.getFen(false, false, moveFormat), ref.getFen(false, false, moveFormat)) << "after " << step.move;
        EXPECT_EQ(b.getEPD(false, true, false, moveFormat), ref.getEPD(false, true, false, moveFormat))
            << "after " << step.move;
    }
}

// Both side lines replace e7e5, so taking back the second shows the first, and taking that back
// brings e7e5 up again.
TEST(History, TakeBackOfSiblingSideLine)
{
    ChessBoard b;
    b.newGame("");
    readSteps(b, {{"e2e4", 0, 0, 0}, {"e7e5", 0, 0, 0}, {"c7c5", 1, 0, 1}, {"e7e6", 1, 1, 1}});
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e6"}));
    b.takeBack();
    EXPECT_EQ(state(b), stateAfter({"e2e4", "c7c5"}));
    b.takeBack();
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e5"}));
}

TEST(History, TakeBackAfterDeeperSubLineShowsThatSubLine)
{
    // e6 follows c3, which lies in a line deeper than e6's own.
    ChessBoard b;
    b.newGame("");
    readSteps(b, {{"e2e4", 0, 0, 0}, {"e7e5", 0, 0, 0}, {"c7c5", 1, 0, 1}, {"g1f3", 1, 0, 0},
                  {"c2c3", 2, 0, 1}, {"e7e6", 1, 1, 1}});
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e6"}));
    b.takeBack();
    EXPECT_EQ(b.histList.size(), 5u);
    // The last record is now c2c3 at level 2. It replaced g1f3, which therefore stays off the
    // board.
    EXPECT_EQ(state(b), stateAfter({"e2e4", "c7c5", "c2c3"}));
    EXPECT_TRUE(b.isHashKeyValid());
    // And the board keeps working from there.
    readSteps(b, {{"d7d5", 2, 0, 0}});
    // Without flag the new move continues the level 2 line that the take-back has just brought
    // back.
    EXPECT_EQ(state(b), stateAfter({"e2e4", "c7c5", "c2c3", "d7d5"}));
}

TEST(History, VariationAwareMakeWithStamp)
{
    ChessBoard b;
    b.newGame("");
    readSteps(b, {{"e2e4", 0, 0, 0}, {"e7e5", 0, 0, 0}, {"g1f3", 0, 0, 0}});
    // Begins a side line that replaces g1f3.
    VariationRec vr;
    vr.level = 1;
    vr.index = 0;
    vr.flag = 1;
    ASSERT_TRUE(b.checkMake(histMv("f1c4"), vr, true));
    EXPECT_EQ(b.histList.back().vr, vr);
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e5", "f1c4"}));
    // With true as the last argument the SAN text is written. It has to be the one for the
    // position after e7e5, in which g1f3 was never played.
    EXPECT_EQ(b.histList.back().moveString, sanAfter({"e2e4", "e7e5"}, "f1c4"));

    // A refused move leaves the board on the line of the last record.
    VariationRec sibling = vr;
    sibling.index = 1;
    // To try the sibling the board has to leave the line with f1c4. The king cannot reach e3 from
    // e1, so that change must be undone in full.
    EXPECT_FALSE(b.checkMake(histMv("e1e3"), sibling, false));
    EXPECT_EQ(b.histList.size(), 4u);
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e5", "f1c4"}));
    EXPECT_TRUE(b.checkMake(histMv("b1c3"), sibling, false));
    // The sibling also replaces g1f3, not f1c4: its level equals that of f1c4 and its index
    // differs, so f1c4 is passed over.
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e5", "b1c3"}));
}

TEST(History, CheckMakeCopiesTheRecord)
{
    ChessBoard b;
    b.newGame("");
    Hist h = record({"e2e4", 0, 0, 0});
    h.comment = "best by test";
    h.engineScores.resize(2);
    h.engineScores[0].score = 31;
    h.mes = MoveEvaluationSymbol::good;
    h.moveString = "e4";
    ASSERT_TRUE(b.checkMake(h, false));
    // Refers into histList, so it must not be used once another move has been added.
    const auto& last = b.histList.back();
    EXPECT_EQ(last.comment, "best by test");
    ASSERT_EQ(last.engineScores.size(), 2u);
    EXPECT_EQ(last.engineScores[0].score, 31);
    EXPECT_EQ(last.mes, MoveEvaluationSymbol::good);
    EXPECT_EQ(last.moveString, "e4");
    // An illegal record changes nothing.
    EXPECT_FALSE(b.checkMake(record({"e7e4", 0, 0, 0}), false));
    EXPECT_EQ(b.histList.size(), 1u);
}

TEST(History, VariationCount)
{
    ChessBoard b;
    b.newGame("");
    readSteps(b, {{"e2e4", 0, 0, 0}, {"e7e5", 0, 0, 0}, {"c7c5", 1, 0, 1}, {"e7e6", 1, 1, 1}, {"g1f3", 0, 0, 0}});
    // The argument is a position in histList. Record 1 is e7e5, and c7c5 and e7e6 both replace it.
    EXPECT_EQ(b.variationCount(1), 2);
    EXPECT_EQ(b.variationCount(0), 0);
    EXPECT_EQ(b.variationCount(4), 0);
    // Positions outside the list count no side lines.
    EXPECT_EQ(b.variationCount(-1), 0);
    EXPECT_EQ(b.variationCount(99), 0);

    ChessBoard c;
    c.newGame("");
    // d2d4 replaces the very first move, so its line begins at the start position. The next main
    // line move has to bring e2e4 back first.
    readSteps(c, {{"e2e4", 0, 0, 0}, {"d2d4", 1, 0, 1}, {"e7e5", 0, 0, 0}});
    EXPECT_EQ(c.variationCount(0), 0);
    EXPECT_EQ(state(c), stateAfter({"e2e4", "e7e5"}));

    ChessBoard d;
    d.newGame("");
    readSteps(d, exampleGame);
    // The nested line with c2c3 belongs to record 3 and is not counted for e7e5.
    EXPECT_EQ(d.variationCount(1), 2);
    EXPECT_EQ(d.variationCount(3), 1);   // 2. Nf3 of the c5 line has 2. c3
}

TEST(History, PlyCounters)
{
    ChessBoard b;
    b.newGame("");
    readSteps(b, {{"e2e4", 0, 0, 0}, {"e7e5", 0, 0, 0}, {"c7c5", 1, 0, 1}, {"g1f3", 0, 0, 0}});
    b.setupPlyCounters();
    std::vector<int> counters;
    for (const auto& h : b.histList) counters.push_back(h.plyCounter);
    // The counter is the number of plies before the move. c7c5 shares 1 with the e7e5 it replaces,
    // and g1f3 carries on from the main line with 2.
    EXPECT_EQ(counters, (std::vector<int>{0, 1, 1, 2}));

    ChessBoard d;
    d.newGame("");
    readSteps(d, exampleGame);
    d.setupPlyCounters();
    counters.clear();
    for (const auto& h : d.histList) counters.push_back(h.plyCounter);
    // e4 e5 (c5 Nf3 (c3 d5) d6) (e6) Nf3
    EXPECT_EQ(counters, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 1, 2}));

    ChessBoard black;
    black.newGame("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 20");
    readSteps(black, {{"e7e5", 0, 0, 0}, {"g1f3", 0, 0, 0}});
    black.setupPlyCounters();
    // Move 20 with Black to play: (20 - 1) * 2 + 1 = 39.
    EXPECT_EQ(black.histList[0].plyCounter, 39);
    EXPECT_EQ(black.histList[1].plyCounter, 40);

    // White to move with an en-passant square on the b-file: " b6" is no side field.
    ChessBoard enPassant;
    enPassant.newGame("rnbqkbnr/p1pppppp/8/1p6/4P3/8/PPPP1PPP/RNBQKBNR w KQkq b6 0 2");
    readSteps(enPassant, {{"g1f3", 0, 0, 0}});
    enPassant.setupPlyCounters();
    // Move 2 with White to play: (2 - 1) * 2 = 2.
    EXPECT_EQ(enPassant.histList[0].plyCounter, 2);
}

TEST(History, RemoveAndInsertRecords)
{
    ChessBoard b;
    b.newGame("");
    readSteps(b, {{"e2e4", 0, 0, 0}, {"e7e5", 0, 0, 0}, {"c7c5", 1, 0, 1}, {"g1f3", 0, 0, 0}});
    auto before = state(b);

    // Deleting the side line: the vector shrinks, the board stays.
    EXPECT_EQ(b._removeHistList(2, 1), 1);
    ASSERT_EQ(b.histList.size(), 3u);
    EXPECT_EQ(state(b), before);
    EXPECT_EQ(b.variationCount(1), 0);
    // Three records are left, so position 3 is just past the end. A negative position or a count
    // of 0 removes nothing either.
    EXPECT_EQ(b._removeHistList(3, 1), 0);
    EXPECT_EQ(b._removeHistList(-1, 1), 0);
    EXPECT_EQ(b._removeHistList(0, 0), 0);

    // Inserting it back before Nf3 touches only the vector.
    b._insertHist(record({"c7c5", 1, 0, 1}), 2);
    ASSERT_EQ(b.histList.size(), 4u);
    EXPECT_EQ(b.histList[2].vr.level, 1);
    EXPECT_EQ(state(b), before);
    EXPECT_EQ(b.variationCount(1), 1);

    // At the end it is a move, with its SAN text.
    b._insertHist(record({"b8c6", 0, 0, 0}), 4);
    ASSERT_EQ(b.histList.size(), 5u);
    EXPECT_EQ(b.histList.back().moveString, sanAfter({"e2e4", "e7e5", "g1f3"}, "b8c6"));
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e5", "g1f3", "b8c6"}));

    // Five records are asked for but three stand from position 2 on, so the count is cut at the
    // end of the list.
    EXPECT_EQ(b._removeHistList(2, 5), 3);
    EXPECT_EQ(b.histList.size(), 2u);
}

TEST(History, StartMovesOfNewGameKeepTheirStamps)
{
    std::vector<Hist> moves;
    for (const auto& step : exampleGame) moves.push_back(record(step));
    ChessBoard b;
    b.newGame("", moves, true);
    EXPECT_EQ(b.histList.size(), exampleGame.size());
    EXPECT_EQ(state(b), stateAfter({"e2e4", "e7e5", "g1f3"}));
    // Record 7 is e7e6, the second side line beside e7e5. Its stamp must come through newGame
    // unchanged, or it would run together with the line of c7c5.
    EXPECT_EQ(b.histList[7].vr.index, 1);
    EXPECT_EQ(b.histList[7].vr.flag, 1);
}

// The records of line (level, index) up to record last, walked as the stamps define it.
std::vector<std::string> lineMoves(const std::vector<Hist>& hist, int last, int level, int index)
{
    std::vector<std::string> moves;
    // The same walk as in lineOfLast, but it starts from a given stamp, because the move about to
    // be made has no record yet. With e2e4 e7e5 and line (1, 0), e7e5 is the move being replaced
    // and is left out, so the result is e2e4. A last of -1 gives an empty line.
    for (int i = last; i >= 0; i--) {
        const auto& vr = hist[static_cast<size_t>(i)].vr;
        if (vr.level == level && vr.index == index) {
            const auto& m = hist[static_cast<size_t>(i)].move;
            moves.insert(moves.begin(), chessPosToCoordinateString(m.from) + chessPosToCoordinateString(m.dest)
                                            + (m.promotion ? std::string(1, chessPieceType2Char(m.promotion)) : ""));
        } else if (vr.level < level) {
            level = vr.level;
            index = vr.index;
        }
    }
    return moves;
}

// A legal move in the position after the given moves, or an empty text.
std::string randomMove(const std::vector<std::string>& moves, std::mt19937& rng)
{
    ChessBoard ref;
    ref.newGame("");
    for (const auto& m : moves) {
        auto move = histMv(m);
        // These moves come from records the board under test has accepted, so the result is not
        // looked at.
        ref.checkMake(move.from, move.dest, move.promotion);
    }
    std::vector<MoveFull> list;
    ref.gen(list, ref.side);
    // The standard does not fix how shuffle uses the generator, so one seed can give different
    // trees with different standard libraries.
    std::shuffle(list.begin(), list.end(), rng);
    for (const auto& m : list) {
        // gen may list moves that leave the king in check, so moves are tried until one is
        // accepted. A refused one must leave ref as it was.
        if (ref.checkMake(m.from, m.dest, m.promotion)) {
            return chessPosToCoordinateString(m.from) + chessPosToCoordinateString(m.dest)
                   + (m.promotion ? std::string(1, chessPieceType2Char(m.promotion)) : "");
        }
    }
    // Reached on mate or stalemate; the caller then skips the step.
    return std::string();
}

TEST(History, RandomTreesStayInStep)
{
    std::mt19937 rng(20240611);
    for (int game = 0; game < 6; game++) {
        ChessBoard b;
        b.newGame("");
        std::vector<std::pair<int, int>> open = {{0, 0}};   // the lines entered, outermost first
        // The last index given out per level. It is raised before use and not reset during a game,
        // so a new side line does not share its stamp with an earlier one of that level.
        int nextIndex[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (int op = 0; op < 60; op++) {
            int n = static_cast<int>(b.histList.size());
            int choice = static_cast<int>(rng() % 10);
            // By default the innermost open line is continued.
            Step step{"", open.back().first, open.back().second, 0};
            // Of ten draws, 0 and 1 begin a side line, 2 and 3 return to the line outside, 4
            // begins a sibling, and the rest continue. A draw whose condition fails falls through
            // to the next branches, so with just the main line open it continues that line.
            if (choice < 2 && n > 0 && open.size() < 5) {
                // A side line replacing the last move.
                int level = b.histList.back().vr.level + 1;
                step = {"", level, ++nextIndex[level], 1};
            } else if (choice < 4 && open.size() > 1) {
                // Back in the outer line, the next move follows that line's last move and has flag
                // 0.
                open.pop_back();
                step = {"", open.back().first, open.back().second, 0};
            } else if (choice < 5 && open.size() > 1) {
                // Leave some of the open lines, then begin a sibling of the
                // next: another alternative to the move that line replaced.
                auto leave = rng() % (open.size() - 1);
                // leave is at most size - 2, so two or more lines remain before the pop below and
                // the main line is never closed. With three open lines, none or one is left this
                // way.
                open.resize(open.size() - leave);
                int level = open.back().first;
                open.pop_back();
                step = {"", level, ++nextIndex[level], 1};
            }
            // The moves are taken from the stamps and not from the board, so a wrong board cannot
            // influence the move chosen.
            auto moves = lineMoves(b.histList, n - 1, step.level, step.index);
            auto text = randomMove(moves, rng);
            if (text.empty()) continue;
            // Points into text, which lives until the end of this round; step is not used beyond
            // it.
            step.move = text.c_str();
            ASSERT_TRUE(b.checkMake(record(step), false)) << text;
            // Entered after the move is made, so that a step skipped for want of a legal move
            // opens no line.
            if (step.flag) open.push_back({step.level, step.index});
            ASSERT_EQ(state(b), expectedState(b)) << "game " << game << " op " << op;
        }
        // Unwinds the whole tree, so that the take-back over each change of line is compared too.
        while (!b.histList.empty()) {
            b.takeBack();
            ASSERT_EQ(state(b), expectedState(b)) << "game " << game << " with " << b.histList.size();
        }
        EXPECT_EQ(b.hashKey, StartKey);
    }
}

}  // namespace
