// The puzzle analyser over a scripted engine that answers each position from
// a table: the first-move rules, purposes and material modes, verification
// and its deepening, the threat test, the mating line and its errors, and
// what a stored puzzle holds.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "puzzle_fixture.h"

using namespace puzzletest;

namespace {

// White to move with a check (h1h8), a promotion (b7b8n), an en passant
// capture (e5d6), castling (e1g1), a winning capture (a1a4), a quiet move
// (a1b1) and rook moves onto squares black takes for nothing (h1h2, h1h4).
const char* const richFen = "2r1k2r/1P6/8/3pP1p1/n7/8/8/R3K2R w KQk d6 0 1";

// Settings under which the scripted scores decide the outcome: up to 32 pieces, material mode 0,
// which rules out neither side's balance, and a threshold of 300 centipawns. As the tests show,
// purpose 0 wants a winning score without a mate, 1 a mate of at least mateFrom moves, 2 a
// verified mate with one winning move, and 3 adds the threat test. Each test changes only the
// fields it is about.
PuzzleParam baseParam(int purpose)
{
    PuzzleParam p;
    p.purpose = purpose;
    p.matMode = 0;
    p.pieceMax = 32;
    p.pieceMin = 2;
    p.depthMin = 3;
    p.depthMax = 5;
    p.mateFrom = 2;
    p.threshold = 300;
    p.skip1st = true;
    p.sacrifice = false;
    p.outputPath = "unused.epd";
    return p;
}

// Plays the moves from fen and hands the board to the caller. Only the four characters of from and
// to are read and the promotion argument is 0, so a promotion cannot be given here. An illegal
// move is reported as a failure, but the game goes on without it.
std::unique_ptr<quorvel::BoardCore> gameOf(const std::string& fen, const std::vector<std::string>& moves = {},
                                           quorvel::ResultType result = quorvel::ResultType::noresult)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame(fen);
    for (const std::string& m : moves) {
        const int from = board->coordinateStringToPos(m.substr(0, 2), quorvel::moveFormat);
        const int dest = board->coordinateStringToPos(m.substr(2, 2), quorvel::moveFormat);
        EXPECT_TRUE(board->checkMake(from, dest, 0)) << m;
    }
    // Set after the moves, so the stored result is the one asked for, whatever playing the moves
    // has left there.
    board->result.result = result;
    return board;
}

// Writes one search result as UCI text, with the first move of pv as the best move: answer("mate
// 1", "h1h8") gives an info line ending in "pv h1h8" and then "bestmove h1h8". With an empty pv
// the info line has no line of play at all, while a best move is still sent, so the analyser has
// only the missing pv to go by.
std::string answer(const std::string& score, const std::string& pv)
{
    if (pv.empty()) return "info depth 3 multipv 1 score " + score + "\nbestmove a1b1";
    const std::string first = pv.substr(0, pv.find(' '));
    return "info depth 3 multipv 1 score " + score + " pv " + pv + "\nbestmove " + first;
}

// Every scenario gets its own scripted engine and an analyser connected to it. The members are
// destroyed in reverse order, so the engine goes before the directory that holds its files.
class PuzzleAnalyserTest : public ::testing::Test {
protected:
    void SetUp() override { qvgtest::ensureGuiApp(); }
    // A fresh engine for each scenario: the table is read at every "go".
    std::unique_ptr<AnalyserRig> rig(const std::string& table)
    {
        // The counter gives each engine a name of its own. Assigning here destroys the previous
        // engine, so a rig made earlier has to be gone by then: in the loops below it is, because
        // r ends with each pass. The table is written before the rig starts the program.
        engine = std::make_unique<TableEngine>("puzzle-table-" + std::to_string(++engines), dir);
        engine->write(table);
        auto r = std::make_unique<AnalyserRig>(engine->engineName);
        EXPECT_TRUE(r->ready()) << "the scripted engine did not start";
        return r;
    }
    qvgtest::TempDir dir;
    std::unique_ptr<TableEngine> engine;
    int engines = 0;
};

// One position, one search, and the first move of the line decides. The wildcard table gives the
// scripted answer to whatever position is asked. Rejected moves are those too easy to guess:
// checks, promotions, castling, en passant and plain wins of material.
TEST_F(PuzzleAnalyserTest, FirstMoveRules)
{
    const struct {
        const char* pv;
        const char* score;
        bool sacrifice;
        bool stored;
        const char* why;
    } cases[] = {
        {"a1b1 e8d8", "cp 400", false, true, "quiet move, exchange value 0"},
        {"a1b1 e8d8", "cp 400", true, false, "not a sacrifice"},
        {"h1h4 g5h4", "cp 400", true, true, "a rook given for a pawn"},
        {"h1h2 h8h2", "cp 400", true, true, "a rook given for nothing"},
        {"h1h8 a8h8", "cp 400", false, false, "gives check"},
        {"b7b8n e8d8", "cp 400", false, false, "promotes"},
        {"e5d6 e8d8", "cp 400", false, false, "captures en passant"},
        {"e1g1 e8d8", "cp 400", false, false, "castles"},
        {"a1a4 e8d8", "cp 400", false, false, "simply wins a knight"},
        {"a1b1 e8d8", "cp 299", false, false, "below the threshold"},
        {"", "cp 400", false, false, "no principal variation"},
    };
    for (const auto& c : cases) {
        auto r = rig(block("*", {answer(c.score, c.pv)}));
        PuzzleParam p = baseParam(0);
        // With the flag set the first move must give material away. Hence a1b1 passes without it
        // and fails with it, while h1h4 loses a rook for a pawn and qualifies.
        p.sacrifice = c.sacrifice;
        auto game = gameOf(richFen);
        ASSERT_TRUE(r->run(p, game.get(), 7)) << c.why;
        const auto puzzles = r->puzzles();
        ASSERT_EQ(puzzles.size(), c.stored ? 1u : 0u) << c.why;
        // The position counts as processed even when its first move is turned down.
        EXPECT_EQ(r->analyser->processedPosCnt.load(), 1) << c.why;
        if (!c.stored) continue;
        // The stored EPD is the FEN without its two move counters.
        EXPECT_EQ(puzzles[0].at("epd"), "2r1k2r/1P6/8/3pP1p1/n7/8/8/R3K2R w KQk d6");
        EXPECT_EQ(puzzles[0].at("id"), "7");
        // Adding 3 steps over "cp ", so "cp 400" must be stored as "400".
        EXPECT_EQ(puzzles[0].at("ce"), c.score + 3);
        EXPECT_EQ(puzzles[0].at("pv"), c.pv);
        EXPECT_EQ(puzzles[0].count("c0"), 0u);
    }
}

TEST_F(PuzzleAnalyserTest, PurposesAndMaterialModes)
{
    // White 1200 against black 1500: white behind by 300 at the start,
    // black ahead by 300 after h1h2.
    const std::vector<std::string> moves = {"h1h2", "a4b2", "h2h3"};
    const std::string start = positionKey(richFen);
    const std::string afterOne = positionKey(richFen, {"h1h2"});
    // The totals come from two rooks and two pawns for White (1000 + 200) and the same plus a
    // knight for Black (1200 + 300). No move of the game captures, so White stays 300 behind. The
    // side to move changes with each ply, which is why mode 2, the side ahead, begins one ply
    // later than mode 3, the side behind, and mode 1 finds nothing to search.
    const struct {
        int purpose;
        int matMode;
        const char* score;
        const char* searchedFirst;   // null: nothing searched
        bool stored;
    } cases[] = {
        {0, 0, "cp 400", "start", true},
        {0, 2, "cp 400", "afterOne", true},
        {0, 3, "cp 400", "start", true},
        {0, 1, "cp 400", nullptr, false},
        {1, 0, "cp 400", "start", false},
        {1, 0, "mate 3", "start", true},
        {1, 0, "mate 1", "start", false},
        {0, 0, "mate 3", "start", false},
        // A mate distance no game has is no mate.
        {1, 0, "mate 2147483647", "start", false},
        {1, 0, "mate 1000", "start", false},
    };
    for (const auto& c : cases) {
        // The two positions that may become puzzles each get a line that suits the side to move.
        // The wildcard serves the third search, with White to move, where e8d8 is no move of
        // White's and cannot make a puzzle.
        auto r = rig(block(start, {answer(c.score, "a1b1 e8d8")}) + block(afterOne, {answer(c.score, "e8d8 a1b1")}) +
                     block("*", {answer(c.score, "e8d8")}));
        PuzzleParam p = baseParam(c.purpose);
        p.matMode = c.matMode;
        auto game = gameOf(richFen, moves);
        ASSERT_TRUE(r->run(p, game.get()));
        std::string first;
        // The first position sent tells where the scan began; substr(9) removes the leading
        // "position ".
        for (const std::string& line : engine->readLines())
            if (line.rfind("position ", 0) == 0 && first.empty()) first = line.substr(9);
        const std::string label = std::to_string(c.purpose) + "/" + std::to_string(c.matMode) + " " + c.score;
        // Even when the material mode leaves nothing to search, the run itself must succeed, as
        // the ASSERT above demands.
        if (!c.searchedFirst) {
            EXPECT_TRUE(first.empty()) << label;
        } else {
            EXPECT_EQ(first, std::string(c.searchedFirst) == "start" ? start : afterOne) << label;
        }
        EXPECT_EQ(r->puzzles().size(), c.stored ? 1u : 0u) << label;
    }
}

TEST_F(PuzzleAnalyserTest, LastPositionAndPieceCounts)
{
    // Scanning every position: the one after the last move never is.
    auto r = rig(block("*", {answer("cp 10", "e8d8")}));
    PuzzleParam p = baseParam(0);
    auto game = gameOf(richFen, {"h1h2", "a4b2", "h2h3"});
    ASSERT_TRUE(r->run(p, game.get()));
    // Three moves make four positions. All count in posCnt, but only three are searched, since
    // after the last move no game move is left to compare with. The score of 10 is below the
    // threshold, so no puzzle ends the scan early.
    EXPECT_EQ(engine->goLines().size(), 3u);
    EXPECT_EQ(r->analyser->posCnt.load(), 4);

    // Too many pieces and never fewer: no work at all.
    p.pieceMax = 8;
    EXPECT_FALSE(r->analyser->compute(p, 1, game.get()));
    // Fewer than the minimum.
    p.pieceMax = 32;
    p.pieceMin = 12;
    EXPECT_FALSE(r->analyser->compute(p, 1, game.get()));
}

TEST_F(PuzzleAnalyserTest, AStartNoGameReachesGivesNoWork)
{
    // Such a start goes to no engine: Stockfish crashes on a missing king.
    const struct {
        const char* fen;
        const char* why;
    } cases[] = {
        {"8/k7/8/1r6/1p6/2P3p1/3pq3/8 b - - 0 1", "no white king"},
        {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "two white kings"},
        {"4k3/8/8/8/8/8/8/K3R3 w - - 0 1", "black, who just moved, in check"},
    };
    // The answer would be a fine puzzle for purpose 1, a mate in two. If any of these starts did
    // reach the engine, the checks at the end would see it. One rig serves all cases because none
    // of them may start a search.
    auto r = rig(block("*", {answer("mate 2", "a1b1 e8d8")}));
    for (const auto& c : cases) {
        auto game = gameOf(c.fen);
        EXPECT_FALSE(r->analyser->compute(baseParam(1), 1, game.get())) << c.why;
    }
    EXPECT_TRUE(engine->goLines().empty());
    EXPECT_TRUE(r->puzzles().empty());
}

// All three searched positions would make a puzzle, each with a line for its own side to move.
// With skip1st the game ends at the first one; without it all three are stored. No wildcard is
// needed, as the position after the last move is not searched.
TEST_F(PuzzleAnalyserTest, SkipFirstStopsTheGameAfterItsFirstPuzzle)
{
    for (bool skip : {true, false}) {
        auto r = rig(block(positionKey(richFen), {answer("cp 400", "a1b1 e8d8")}) +
                     block(positionKey(richFen, {"h1h2"}), {answer("cp 400", "e8d8 a1b1")}) +
                     block(positionKey(richFen, {"h1h2", "a4b2"}), {answer("cp 400", "a1b1 e8d8")}));
        PuzzleParam p = baseParam(0);
        p.skip1st = skip;
        auto game = gameOf(richFen, {"h1h2", "a4b2", "h2h3"});
        ASSERT_TRUE(r->run(p, game.get()));
        EXPECT_EQ(r->puzzles().size(), skip ? 1u : 3u);
    }
}

// The go commands show the depths used. The scan searches at depthMin, then verification starts
// again at depthMin and goes one deeper each time, up to the larger of depthMax and depthMin + 1:
// 3 and 5 give 3, 4, 5, while 3 and 3 give 3, 4, and 4 and 2 give 4, 5.
TEST_F(PuzzleAnalyserTest, VerificationDeepensToTheVerifyDepth)
{
    const std::string single = "info depth 3 multipv 1 score mate 1 pv a1b1 e8d8\n"
                               "info depth 3 multipv 2 score cp 0 pv a1a2\nbestmove a1b1";
    // A second move that also mates, though more slowly, means the solution is not unique. The
    // position is dropped at the first verification search, so only two go commands are seen.
    const std::string twice = "info depth 3 multipv 1 score mate 2 pv a1b1 e8d8\n"
                              "info depth 3 multipv 2 score mate 3 pv a1a2\nbestmove a1b1";
    // Beside a mate, a move that only keeps a large lead is no rival.
    const std::string ahead = "info depth 3 multipv 1 score mate 1 pv a1b1 e8d8\n"
                              "info depth 3 multipv 2 score cp 900 pv a1a2\nbestmove a1b1";
    const struct {
        const char* table;
        int depthMin, depthMax;
        std::vector<std::string> gos;
        bool stored;
    } cases[] = {
        {single.c_str(), 3, 5, {"go depth 3", "go depth 3", "go depth 4", "go depth 5"}, true},
        {single.c_str(), 3, 3, {"go depth 3", "go depth 3", "go depth 4"}, true},
        {single.c_str(), 4, 2, {"go depth 4", "go depth 4", "go depth 5"}, true},
        {twice.c_str(), 3, 5, {"go depth 3", "go depth 3"}, false},
        {ahead.c_str(), 3, 4, {"go depth 3", "go depth 3", "go depth 4"}, true},
    };
    for (const auto& c : cases) {
        auto r = rig(block("*", {c.table}));
        PuzzleParam p = baseParam(2);
        // Lets the mate in one through, which the default of 2 would reject during the scan.
        p.mateFrom = 1;
        p.depthMin = c.depthMin;
        p.depthMax = c.depthMax;
        auto game = gameOf(richFen);
        ASSERT_TRUE(r->run(p, game.get()));
        EXPECT_EQ(engine->goLines(), c.gos);
        const auto puzzles = r->puzzles();
        ASSERT_EQ(puzzles.size(), c.stored ? 1u : 0u);
        // Two winning lines drop the position without counting an error.
        EXPECT_EQ(r->analyser->errCnt.load(), 0);
        if (c.stored) {
            // A mate in one: the scanning line, no mating line.
            EXPECT_EQ(puzzles[0].at("pv"), "a1b1 e8d8");
            EXPECT_EQ(puzzles[0].at("dm"), "1");
        }
    }
}

// The scan's own line ends in b1b8, but the stored one must end in h1h8: after the key move each
// further move comes from a new search of the position reached. Scores are seen from the side to
// move, so after White's a1b1 a forced win for White reads "mate -1".
TEST_F(PuzzleAnalyserTest, MatingLineIsBuiltMoveByMove)
{
    const std::string puzzle = positionKey(richFen);
    const std::string table =
        block(puzzle, {"info depth 3 multipv 1 score mate 2 pv a1b1 e8d8 b1b8",
                       "info depth 3 multipv 2 score cp 0 pv a1a2", "bestmove a1b1"}) +
        block(positionKey(richFen, {"a1b1"}), {answer("mate -1", "e8d8 b1b8")}) +
        block(positionKey(richFen, {"a1b1", "e8d8"}), {answer("mate 1", "h1h8")}) +
        // Slower mates and a large lead by other first moves leave a1b1 the key.
        block(positionKey(richFen, {"h1h3"}), {answer("mate -3", "e8d8")}) +
        block(positionKey(richFen, {"h1h2"}), {answer("cp -900", "e8d8")}) +
        block("*", {answer("cp 0", "e8d8")});
    auto r = rig(table);
    PuzzleParam p = baseParam(2);
    p.depthMin = 3;
    // The final verification depth is then 4, one above depthMin, which is why the go lines may
    // name only depths 3 and 4.
    p.depthMax = 3;
    auto game = gameOf(richFen, {}, quorvel::ResultType::draw);
    ASSERT_TRUE(r->run(p, game.get()));
    const auto puzzles = r->puzzles();
    ASSERT_EQ(puzzles.size(), 1u);
    // Three plies, two of them White's, which agrees with the distance of 2 stored beside the
    // line.
    EXPECT_EQ(puzzles[0].at("pv"), "a1b1 e8d8 h1h8");
    EXPECT_EQ(puzzles[0].at("dm"), "2");
    EXPECT_EQ(puzzles[0].at("c0"), "The mate missed, result 0.5");
    // Every first move was tried at the final verification depth.
    for (const std::string& go : engine->goLines()) EXPECT_TRUE(go == "go depth 3" || go == "go depth 4") << go;
}

TEST_F(PuzzleAnalyserTest, AVerifiedMateHasTheDistanceItsVerificationSaw)
{
    // The scan sees a mate in three; the verification, deeper, the mate in
    // two that the stored line plays.
    const std::string puzzle = positionKey(richFen);
    const std::string rest = block(positionKey(richFen, {"a1b1"}), {answer("mate -1", "e8d8 h1h8")}) +
                             block(positionKey(richFen, {"a1b1", "e8d8"}), {answer("mate 1", "h1h8")}) +
                             block("*", {answer("cp 0", "e8d8")});
    auto r = rig(block(puzzle, {answer("mate 3", "a1b1 e8d8 b1b2")}) + rest);
    PuzzleParam p = baseParam(2);
    p.depthMax = 3;
    auto game = gameOf(richFen);
    // The steps are driven by hand here instead of through run, because the table has to change
    // between the scan and the verification.
    ASSERT_TRUE(r->analyser->compute(p, 1, game.get()));
    ASSERT_TRUE(waitUntil([&] { return !r->analyser->isComputing(); }, 15000));
    // State 2 means that the scan has found a candidate and waits for nextComputing. The new table
    // must be written at this point: earlier it could alter the scan, later the verification would
    // miss it.
    ASSERT_EQ(r->analyser->getState(), 2);
    // The engine reads its table at each search, so the shorter mate is seen from the next one on
    // without a restart.
    engine->write(block(puzzle, {"info depth 3 multipv 1 score mate 2 pv a1b1 e8d8 h1h8",
                                 "info depth 3 multipv 2 score cp 0 pv a1a2", "bestmove a1b1"}) +
                  rest);
    ASSERT_TRUE(r->finish(r->analyser->nextComputing()));
    const auto puzzles = r->puzzles();
    ASSERT_EQ(puzzles.size(), 1u);
    EXPECT_EQ(puzzles[0].at("pv"), "a1b1 e8d8 h1h8");
    // Must be 2, as in the stored line, and not the 3 of the scan. A mate carries its distance and
    // no centipawn value, hence no "ce".
    EXPECT_EQ(puzzles[0].at("dm"), "2");
    EXPECT_EQ(puzzles[0].count("ce"), 0u);
}

// Three ways in which the mating line cannot be built. First the key move a1b1 turns out not to
// mate, so no move does (cnt 0). Then h1h3 mates just as fast, so the key is not unique (cnt 2).
// Last, the key holds, but after the reply the score is a mere cp 700, when two plies are already
// in the line.
TEST_F(PuzzleAnalyserTest, MatingLineErrorsGoToTheErrorStream)
{
    const std::string puzzle = positionKey(richFen);
    const std::string scan = "info depth 3 multipv 1 score mate 2 pv a1b1 e8d8 b1b8\n"
                             "info depth 3 multipv 2 score cp 0 pv a1a2\nbestmove a1b1";
    const struct {
        std::string table;
        const char* text;
    } cases[] = {
        {block(positionKey(richFen, {"a1b1"}), {answer("cp 0", "e8d8")}),
         "Error buildingTree: move illegal, tree_nodeVec sz: 0, cnt: 0"},
        {block(positionKey(richFen, {"a1b1"}), {answer("mate -1", "e8d8")}) +
             block(positionKey(richFen, {"h1h3"}), {answer("mate -1", "e8d8")}),
         "Error buildingTree: move illegal, tree_nodeVec sz: 0, cnt: 2"},
        {block(positionKey(richFen, {"a1b1"}), {answer("mate -1", "e8d8")}) +
             block(positionKey(richFen, {"a1b1", "e8d8"}), {answer("cp 700", "b1b8")}),
         "Error buildingTree: score not mating, tree_nodeVec sz: 2"},
    };
    for (const auto& c : cases) {
        auto r = rig(block(puzzle, {scan}) + c.table + block("*", {answer("cp 0", "e8d8")}));
        PuzzleParam p = baseParam(2);
        p.depthMax = 3;
        auto game = gameOf(richFen);
        testing::internal::CaptureStderr();
        const bool ran = r->run(p, game.get());
        // The capture is closed before the first ASSERT, which could otherwise leave the test with
        // stderr still redirected.
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ran);
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        EXPECT_TRUE(r->puzzles().empty());
        // An error drops the position but not the game: the run succeeds, stores nothing and ends
        // in the same finished state.
        EXPECT_EQ(r->analyser->getState(), 1);
    }
}

// The puzzle must stand at the edge of hell: if the solver could pass, the opponent would mate.
// The test gives the move to the other side and asks the engine. Only a mate for that side (mate
// 1) keeps the puzzle; a large lead (cp 900) is no mate, and mate -2 means that the opponent is
// the one mated.
TEST_F(PuzzleAnalyserTest, ThreatTestOfTheEdgeOfHell)
{
    const std::string puzzle = positionKey(richFen);
    std::string flipped = richFen;
    // Changes only the side to move and leaves the other fields as they are. The spaces around the
    // letter keep the search from matching inside another field.
    flipped.replace(flipped.find(" w "), 3, " b ");
    const std::string scan = "info depth 3 multipv 1 score mate 2 pv a1b1 e8d8\n"
                             "info depth 3 multipv 2 score cp 0 pv a1a2\nbestmove a1b1";
    const struct {
        const char* threat;
        bool stored;
    } cases[] = {{"mate 1", true}, {"cp 900", false}, {"mate -2", false}};
    for (const auto& c : cases) {
        auto r = rig(block(puzzle, {scan}) + block(positionKey(flipped), {answer(c.threat, "a4c3")}) +
                     block("*", {answer("cp 0", "e8d8")}));
        PuzzleParam p = baseParam(3);
        p.depthMax = 3;
        auto game = gameOf(richFen);
        ASSERT_TRUE(r->run(p, game.get()));
        EXPECT_EQ(r->puzzles().size(), c.stored ? 1u : 0u) << c.threat;
        // Checks that the flipped position really was searched, so a missing puzzle is due to the
        // threat's score and not to an earlier rejection.
        bool flippedSearched = false;
        for (const std::string& line : engine->readLines()) flippedSearched |= line == "position " + positionKey(flipped);
        EXPECT_TRUE(flippedSearched) << c.threat;
    }
}

TEST_F(PuzzleAnalyserTest, ThreatTestDropsAPositionWhoseFlipLeavesAKingInCheck)
{
    // An EPD record is searched even with its side to move in check; its
    // flip would leave the side that just moved in check.
    const std::string inCheck = "4k3/8/8/8/8/8/4r3/4K2R w K - 0 1";
    const std::string scan = "info depth 3 multipv 1 score mate 2 pv e1d1 e8d7\n"
                             "info depth 3 multipv 2 score cp 0 pv e1f1\nbestmove e1d1";
    // The wildcard would answer the flipped position as well, so only the count of searches below
    // shows that it was never sent: depth 3 for the scan, then 3 and 4 for the verification.
    auto r = rig(block("*", {scan}));
    PuzzleParam p = baseParam(3);
    p.depthMax = 3;
    auto game = gameOf(inCheck);
    ASSERT_TRUE(r->run(p, game.get()));
    EXPECT_TRUE(r->puzzles().empty());
    // The scan, the two verification searches, and no search of the flip.
    EXPECT_EQ(engine->goLines().size(), 3u);
}

// White is to move and should win, so a loss or a draw means that the chance was missed, and the
// comment c0 says so. A win, or a game without a result, stores no comment.
TEST_F(PuzzleAnalyserTest, MissedResultComments)
{
    const struct {
        quorvel::ResultType result;
        const char* c0;
    } cases[] = {
        {quorvel::ResultType::loss, "The mate missed, result 0-1"},
        {quorvel::ResultType::draw, "The mate missed, result 0.5"},
        {quorvel::ResultType::win, nullptr},
        {quorvel::ResultType::noresult, nullptr},
    };
    for (const auto& c : cases) {
        auto r = rig(block("*", {answer("cp 400", "a1b1 e8d8")}));
        auto game = gameOf(richFen, {}, c.result);
        ASSERT_TRUE(r->run(baseParam(0), game.get()));
        const auto puzzles = r->puzzles();
        ASSERT_EQ(puzzles.size(), 1u);
        if (c.c0) {
            EXPECT_EQ(puzzles[0].at("c0"), c.c0);
        } else {
            EXPECT_EQ(puzzles[0].count("c0"), 0u);
        }
    }
}

// A game may be shared by two analysers, one handing its later plies to the other. Whichever
// finishes first, both together must store and count the same as one analyser does over the whole
// game, and with skip1st that is only the earliest puzzle.
TEST_F(PuzzleAnalyserTest, AGameInTwoPartsStoresWhatItStoresWhole)
{
    // Six positions searched; the later part takes plies 3 to 5 while the
    // first search of the game is under way.
    const std::vector<std::string> moves = {"h1h2", "a4b2", "h2h3", "b2a4", "h3h2", "a4b2"};
    const struct {
        std::vector<int> puzzlePlies;
        bool skip1st;
    } cases[] = {
        {{1, 4}, true},   // the earlier part's puzzle drops the later one's
        {{3, 5}, true},   // the later part's first waits for the earlier part
        {{}, true},
        {{1, 4}, false},  // every puzzle of both parts
        {{0, 3, 5}, false},
    };
    // Both analysers for every case: the engine reads its table at each "go".
    auto first = rig("");
    AnalyserRig later(engine->engineName);
    ASSERT_TRUE(later.ready());
    // Moves the stored puzzles out under the rig's lock and clears the counters, so the next pass
    // starts from nothing on the same analysers.
    auto take = [](AnalyserRig& r) {
        std::lock_guard<std::mutex> guard(r.mutex);
        std::vector<EpdMap> puzzles;
        puzzles.swap(r.stored);
        r.analyser->resetStats();
        return puzzles;
    };
    // The two parts may store in either order, so puzzle lists are compared sorted.
    auto sorted = [](std::vector<EpdMap> puzzles) {
        std::sort(puzzles.begin(), puzzles.end());
        return puzzles;
    };
    auto game = gameOf(richFen, moves);
    for (const auto& c : cases) {
        std::string table;
        for (int ply : c.puzzlePlies) {
            const std::vector<std::string> before(moves.begin(), moves.begin() + ply);
            // At an odd ply Black is to move, so the line begins with a black move there and with
            // a white one at even plies.
            table += block(positionKey(richFen, before), {answer("cp 400", ply % 2 ? "e8d8 a1b1" : "a1b1 e8d8")});
        }
        engine->write(table + block("*", {answer("cp 10", "e8d8")}));
        PuzzleParam p = baseParam(0);
        p.skip1st = c.skip1st;
        // The game analysed whole by one analyser gives the reference. With plies 1 and 4 and
        // skip1st it holds the puzzle of ply 1 alone.
        ASSERT_TRUE(first->run(p, game.get()));
        const std::vector<EpdMap> expected = sorted(take(*first));
        ASSERT_EQ(expected.size(), c.puzzlePlies.empty() ? 0u : c.skip1st ? 1u : c.puzzlePlies.size());

        for (bool laterFirst : {true, false}) {
            const std::string label = std::to_string(c.puzzlePlies.size()) + " puzzles, skip1st " +
                                      std::to_string(c.skip1st) + ", later part first " + std::to_string(laterFirst);
            ASSERT_TRUE(first->analyser->compute(p, 1, game.get()));
            // Six positions are to be searched and the first is already under way, which leaves 5.
            // Handing plies 3 to 5 to the other analyser leaves plies 1 and 2.
            EXPECT_EQ(first->analyser->positionsLeft(), 5) << label;
            const bool started = later.analyser->computeLaterPart(*first->analyser);
            EXPECT_TRUE(started) << label;
            EXPECT_EQ(first->analyser->positionsLeft(), 2) << label;
            // Both orders matter. When the later part ends first, its puzzle has to be held until
            // the earlier part is known to have none; when it ends last, it may have to drop a
            // puzzle it has found.
            if (laterFirst) {
                ASSERT_TRUE(later.finish(started));
                ASSERT_TRUE(first->finish(true));
            } else {
                ASSERT_TRUE(first->finish(true));
                ASSERT_TRUE(later.finish(started));
            }
            EXPECT_EQ(first->analyser->positionsLeft() + later.analyser->positionsLeft(), 0) << label;
            // The game's positions are counted once.
            EXPECT_EQ(first->analyser->posCnt.load() + later.analyser->posCnt.load(), 7) << label;
            // A puzzle dropped in favour of an earlier one must not stay in the count of found
            // puzzles either.
            EXPECT_EQ(first->analyser->foundCnt.load() + later.analyser->foundCnt.load(),
                      static_cast<int64_t>(expected.size()))
                << label;
            std::vector<EpdMap> both = take(*first);
            for (const EpdMap& puzzle : take(later)) both.push_back(puzzle);
            EXPECT_EQ(sorted(both), expected) << label;
        }
    }
}

// The whole text is compared, spelling and order included, so renaming or moving a counter shows
// up here. The game has no moves, and its single position is nevertheless searched: one position,
// one processed, one found.
TEST_F(PuzzleAnalyserTest, DebugInfoNamesTheCounters)
{
    auto r = rig(block("*", {answer("cp 400", "a1b1 e8d8")}));
    auto game = gameOf(richFen);
    ASSERT_TRUE(r->run(baseParam(0), game.get()));
    EXPECT_EQ(r->analyser->debugInfo(),
              "idx: 0, gameCnt: 1, posCnt: 1, processedPosCnt: 1, skiptPosCnt: 0, foundCnt: 1, errCnt: 0");
    r->analyser->resetStats();
    EXPECT_EQ(r->analyser->foundCnt.load(), 0);
}

}  // namespace
