// An engine's PV stays text until a reader takes a score; every copy handed
// out carries its moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"
#include "enginetesthelper.h"
#include "engine/uci/uciengine.h"

using namespace quorvel;
using enginetest::TestGame;

namespace {

struct Offline {
    TestGame game;
    UciEngine engine{Config()};
    explicit Offline(ChessVariant variant = ChessVariant::standard, const std::string& fen = std::string())
        : game(variant, fen)
    {
        game.attach(&engine);
        engine.updateBoard();
        engine.setState(PlayerState::playing);
    }
    void feed(const std::string& line) { engine.parseLine(line); }
};

std::vector<std::string> texts(const std::vector<HistBasic>& pv)
{
    std::vector<std::string> out;
    for (const auto& h : pv) out.push_back(h.moveString);
    return out;
}

}  // namespace

TEST(PvRead, EveryHandedOutCopyHasItsMoves)
{
    Offline o;
    o.feed("info depth 10 multipv 1 score cp 20 nodes 100 time 5 pv e2e4 e7e5 g1f3");
    o.feed("info depth 11 multipv 1 score cp 25 nodes 200 time 9 pv d2d4 g8f6 c2c4 e7e6");
    o.feed("info depth 11 multipv 2 score cp 5 nodes 210 time 9 pv g1f3 d7d5");

    const std::vector<std::string> newest = {"d4", "Nf6", "c4", "e6"};
    EXPECT_EQ(texts(o.engine.getWorkingScore().pv), std::vector<std::string>({"Nf3", "d5"}));
    const auto list = o.engine.getEngineScoreList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(texts(list[0].pv), std::vector<std::string>({"Nf3", "d5"}));
    EXPECT_EQ(texts(list[1].pv), newest);
    EXPECT_EQ(texts(list[2].pv), std::vector<std::string>({"e4", "e5", "Nf3"}));
    EXPECT_EQ(texts(o.engine.getEngineScore(1).pv), newest);
    EXPECT_EQ(o.engine.getEngineScore(1).pv[3].move, Move(12, 20, 0));

    EvalRecord record;
    o.engine.cloneEvalRecordTo(record);
    ASSERT_EQ(record.scoreList.size(), 3u);
    EXPECT_EQ(texts(record.scoreList[1].pv), newest);
}

TEST(PvRead, ReadWhenAskedEqualsReadAtOnce)
{
    struct Case {
        ChessVariant variant;
        std::string fen, pv;
        size_t moves;   // read at once
    };
    const Case cases[] = {
        {ChessVariant::standard, "", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", 6},
        {ChessVariant::standard, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q e8d7 a8b7 d7d6", 4},
        {ChessVariant::standard, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         "e5f6 g7f6 d1h5", 3},
        {ChessVariant::standard, "r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w KQkq - 0 1", "e1g1 e8c8 d2d7 d8d7", 4},
        {ChessVariant::standard, "r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R b KQkq - 0 1", "e8g8 e1c1 d7d2", 3},
        {ChessVariant::standard, "", "e2e4 e7e5 e1e3 g1f3", 2},           // stops at the illegal move
        {ChessVariant::standard, "", "e2e4  e7e5   g1f3 ", 3},             // extra blanks
        {ChessVariant::standard, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", 1},   // mate
        {ChessVariant::chess960, "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", "e1g1 e8b8 g1h1", 0},
        {ChessVariant::chess960, "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", "a2a3 e8g8 e1b1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen + " | " + c.pv);
        // The moves as reading each line at once on the game's board gave them.
        std::unique_ptr<BoardCore> board(createBoard(c.variant));
        board->newGame(c.fen);
        const std::vector<HistBasic> atOnce = board->parsePv(c.pv, true, MoveFormat());
        if (c.moves > 0) {
            EXPECT_EQ(atOnce.size(), c.moves);
        }
        EXPECT_FALSE(atOnce.empty());

        Offline o(c.variant, c.fen);
        o.feed("info depth 9 score cp 11 nodes 90 time 4 pv " + c.pv);
        const EngineScore asked = o.engine.getEngineScore(0);
        ASSERT_EQ(asked.pv.size(), atOnce.size());
        for (size_t i = 0; i < atOnce.size(); i++) {
            EXPECT_EQ(asked.pv[i].moveString, atOnce[i].moveString);
            EXPECT_EQ(asked.pv[i].move, atOnce[i].move);
            EXPECT_EQ(asked.pv[i].move.piece, atOnce[i].move.piece);
        }
        EXPECT_EQ(texts(o.engine.getWorkingScore().pv), texts(atOnce));
    }
}

TEST(PvRead, ALineOfTheSameDepthReplacesTheMoves)
{
    Offline o;
    o.feed("info depth 12 multipv 1 score cp 20 nodes 100 time 5 pv e2e4 e7e5");
    o.feed("info depth 12 multipv 1 score cp 30 nodes 300 time 8 pv c2c4 e7e5 b1c3");
    ASSERT_EQ(o.engine.getEngineScoreListSize(), 1u);
    EXPECT_EQ(texts(o.engine.getEngineScore(0).pv), std::vector<std::string>({"c4", "e5", "Nc3"}));
}

TEST(PvRead, AnUnreadableTextKeepsTheMovesBefore)
{
    // As when each line was read at once: a PV without a legal first move
    // leaves the working line's moves as they were.
    Offline o;
    o.feed("info depth 5 score cp 20 nodes 100 time 5 pv e2e4 e7e5");
    o.feed("info depth 6 score cp 21 nodes 150 time 6 pv e2e5 e7e5");
    const EngineScore s = o.engine.getWorkingScore();
    EXPECT_EQ(s.pvText, "e2e5 e7e5");
    EXPECT_EQ(texts(s.pv), std::vector<std::string>({"e4", "e5"}));
}

TEST(PvRead, TextKeptUntilAsked)
{
    EngineScore s;
    s.depth = 3;
    s.fen = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
    s.pvText = "a7a8q e8d7 a8b7";
    s.setPvToRead(ChessVariant::standard);
    EXPECT_TRUE(s.pv.empty());

    EngineScore copy = s;
    copy.readPv();
    EXPECT_EQ(texts(copy.pv), std::vector<std::string>({"a8=Q+", "Kd7", "Qb7+"}));
    copy.readPv();   // read once only
    EXPECT_EQ(copy.pv.size(), 3u);

    // Merging an older line's read moves drops the text still to read.
    EngineScore older;
    older.pv = copy.pv;
    s.merge(older);
    s.readPv();
    EXPECT_EQ(s.pv.size(), 3u);

    s.reset();
    EXPECT_TRUE(s.pvTextToRead.empty());
}

namespace {

// What a reader sees of a line, PV moves included.
std::string seen(const EngineScore& s)
{
    std::string text = s.saveToJsonString();
    text += "|" + std::to_string(s.multiPv) + "|" + s.pvText + "|" + s.wdlText + "|" + s.fen + "|" +
            s.currMoveText + "|" + std::to_string(s.positionKey) + "|" + std::to_string(s.lcStats.id);
    for (const auto& h : s.pv) text += " " + h.moveString;
    return text;
}

}  // namespace

TEST(PvRead, ListedLinesAreTheWorkingLineAsItWasSearchAfterSearch)
{
    // Lines of a search after a reset reuse the storage of the lines before:
    // nothing of those may show.
    Offline o;
    const std::vector<std::vector<std::string>> searches = {
        {"info depth 10 seldepth 14 multipv 1 score cp 20 wdl 100 800 100 nodes 100 nps 900 hashfull 5 time 5 "
         "pv e2e4 e7e5 g1f3 b8c6 f1b5",
         "info depth 11 multipv 2 score mate 3 nodes 200 tbhits 4 time 9 pv d2d4 g8f6",
         "info depth 12 multipv 1 score cp 24 nodes 300 time 12 pv e2e4 c7c5",
         "info depth 12 multipv 1 score cp 26 nodes 310 time 13"},
        {"info depth 3 multipv 1 score cp -7 nodes 30 time 1 pv c2c4",
         "info depth 4 score cp -9 nodes 40 time 2 pv g1f3 d7d5 e2e9",
         "info depth 5 score cp -11 nodes 50 time 3 pv e2e5"},
        {"info depth 1 nodes 5 time 1"},
    };
    for (const auto& lines : searches) {
        o.engine.resetScoreList();
        std::vector<std::string> expected;   // newest first, one per depth and multipv
        int lastDepth = -1, lastMultiPv = -1;
        for (const auto& line : lines) {
            o.feed(line);
            const EngineScore w = o.engine.getWorkingScore();
            const std::string now = seen(w);
            if (w.depth == lastDepth && w.multiPv == lastMultiPv) {
                expected.front() = now;   // merged into the newest line
            } else {
                expected.insert(expected.begin(), now);
            }
            lastDepth = w.depth;
            lastMultiPv = w.multiPv;
        }
        const auto list = o.engine.getEngineScoreList();
        ASSERT_EQ(list.size(), expected.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].id, o.engine.getIdNumber());
            EXPECT_EQ(seen(list[i]), expected[i]) << "line " << i;
        }
    }
}

TEST(PvRead, TheWorkingLineReadInAGameEqualsAReadOnItsFen)
{
    // The game has moves behind it; the working line's PV is read where the
    // engine's lines came in, with the same moves and texts as a board set up
    // from the line's FEN gives, and leaves that board where it stood.
    Offline o;
    for (const char* m : {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3"}) {
        ASSERT_TRUE(o.game.makeMove(o.game.board->moveFromString_coordinate(m, MoveFormat())));
    }
    o.engine.updateBoard();
    const std::vector<std::string> pvs = {"a7a6 c1e3 e7e5 d4b3 c8e6 f2f3",
                                          "b8c6 f1e2 e7e5 d4c6 b7c6 e1g1",
                                          "g7g6 c1e3 f8g7 f2f3 e8g8 d1d2 b8c6 e1c1",
                                          "a7a6 c1g5 e7e6 f2f4 d8b6 d1d2 b6b2 a1b1 b2a3"};
    int depth = 10;
    for (const auto& pv : pvs) {
        SCOPED_TRACE(pv);
        o.feed("info depth " + std::to_string(depth++) + " score cp 11 nodes 90 time 4 pv " + pv);
        const EngineScore w = o.engine.getWorkingScore();
        std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
        board->setFen(w.fen);
        const auto expected = board->parsePv(pv, true, MoveFormat());
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(w.pv.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(w.pv[i].moveString, expected[i].moveString);
            EXPECT_EQ(w.pv[i].move, expected[i].move);
            EXPECT_EQ(w.pv[i].move.piece, expected[i].move.piece);
        }
        EXPECT_EQ(texts(o.engine.getEngineScore(0).pv), texts(w.pv));
        EXPECT_EQ(texts(o.engine.getWorkingScore().pv), texts(w.pv));   // read once, kept
    }
    // A text that gives no move keeps the moves before, as a read on the FEN does.
    o.feed("info depth 20 score cp 12 nodes 95 time 5 pv a7a6 c1g5");
    o.feed("info depth 21 score cp 12 nodes 99 time 6 pv a1a1");
    EXPECT_EQ(texts(o.engine.getWorkingScore().pv), std::vector<std::string>({"a6", "Bg5"}));
}

TEST(PvRead, AWrongKeyIsFoundOnEveryLineUntilARightCopy)
{
    // A PV board whose key does not fit its squares publishes its lines
    // without touching the moves, FEN and key, and says so for each line;
    // the next copy with a right key is read again.
    std::vector<std::string> reports;
    ScopedReportSink sink([&](ReportKind, const std::string& text) { reports.push_back(text); });
    Offline o;
    o.feed("info depth 1 score cp 5 nodes 10 time 1 pv e2e4 e7e5");
    o.game.board->hashKey ^= 1;
    o.engine.updateBoard();
    o.feed("info depth 2 score cp 6 nodes 20 time 2 pv d2d4 d7d5");
    o.feed("info depth 3 score cp 7 nodes 30 time 3 pv d2d4 g8f6");
    const size_t wrong = reports.size();
    o.game.board->hashKey ^= 1;
    o.engine.updateBoard();
    o.feed("info depth 4 score cp 8 nodes 40 time 4 pv g1f3 d7d5");
    EXPECT_EQ(reports.size(), wrong);
    const auto found = std::count_if(reports.begin(), reports.end(), [](const std::string& r) {
        return r.rfind("BoardCore::isHashKeyValid, hashKey:", 0) == 0;
    });
    EXPECT_EQ(found, 2);

    const auto list = o.engine.getEngineScoreList();
    ASSERT_EQ(list.size(), 4u);
    const std::vector<std::vector<std::string>> moves = {{"Nf3", "d5"}, {"e4", "e5"}, {"e4", "e5"}, {"e4", "e5"}};
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(texts(list[i].pv), moves[i]) << i;
    EXPECT_EQ(list[1].positionKey, list[3].positionKey);
    EXPECT_EQ(list[2].fen, list[3].fen);
    EXPECT_EQ(list[0].positionKey, o.game.board->hashKey);
}

namespace {

// An engine whose pondering the test sets, as a ponder search would.
class PonderingEngine : public UciEngine {
public:
    PonderingEngine() : UciEngine(Config()) {}
    void setPondering(bool on)
    {
        computingState = on ? EngineComputingState::pondering : EngineComputingState::idle;
    }
};

}  // namespace

TEST(PvRead, FirstMoveLegalityFollowsTheWordAndThePosition)
{
    // Each line's PV is read on the position the line came in on: the
    // game's, moved on by the game's own moves and, while pondering, by the
    // ponder move. A PV whose first move is illegal there keeps the moves of
    // the line before. Nothing is read until the end, so a line taken as
    // readable that is not (or the reverse) shows in the stored lines.
    struct Step {
        const char* gameMove;   // made on the game's board before the line, or null
        bool pondering;         // with the ponder move e7e5
        const char* pv;
        std::vector<std::string> moves;   // the stored line's moves
    };
    const std::vector<Step> steps = {
        {nullptr, false, "e2e4 e7e5", {"e4", "e5"}},
        {nullptr, false, "e2e4 c7c5", {"e4", "c5"}},      // the same first word again
        {nullptr, false, "e7e5 g1f3", {"e4", "c5"}},      // not white's move
        {nullptr, false, "d2d4 d7d5", {"d4", "d5"}},
        {nullptr, false, "e7e5 g1f3", {"d4", "d5"}},
        {"e2e4", false, "e7e5 g1f3", {"e5", "Nf3"}},      // legal once the game moved
        {nullptr, false, "e2e4 e7e5", {"e5", "Nf3"}},     // no longer legal
        {nullptr, true, "e7e5 g1f3", {"e5", "Nf3"}},      // played by the ponder move
        {nullptr, true, "g1f3 b8c6", {"Nf3", "Nc6"}},
        {nullptr, false, "g1f3 b8c6", {"Nf3", "Nc6"}},    // black to move without it
        {nullptr, false, "c7c5 g1f3", {"c5", "Nf3"}},
        {nullptr, true, "c7c5 g1f3", {"c5", "Nf3"}},      // white to move after it
        {nullptr, true, "f1c4 b8c6", {"Bc4", "Nc6"}},
        {"e7e5", false, "f1c4 b8c6", {"Bc4", "Nc6"}},     // the ponder move played
        {"g1f3", false, "f1c4 b8c6", {"Bc4", "Nc6"}},     // black's turn now
        {nullptr, false, "b8c6 f1c4", {"Nc6", "Bc4"}},
    };
    TestGame game;
    PonderingEngine engine;
    game.attach(&engine);
    engine.updateBoard();
    engine.setState(PlayerState::playing);
    engine.setPonderMove(Move(12, 28, 0));   // e7e5
    int depth = 1;
    for (const Step& s : steps) {
        if (s.gameMove) {
            ASSERT_TRUE(game.makeMove(game.board->moveFromString_coordinate(s.gameMove, MoveFormat())));
            engine.updateBoard();
        }
        engine.setPondering(s.pondering);
        engine.parseLine("info depth " + std::to_string(depth++) + " score cp 5 nodes 10 time 1 pv " + s.pv);
    }
    const auto list = engine.getEngineScoreList();
    ASSERT_EQ(list.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const EngineScore& stored = list[steps.size() - 1 - i];
        SCOPED_TRACE(std::to_string(i) + ": " + s.pv + (s.pondering ? " pondering" : ""));
        EXPECT_EQ(stored.pvText, s.pv);
        EXPECT_EQ(texts(stored.pv), s.moves);
    }
    EXPECT_EQ(texts(engine.getWorkingScore().pv), steps.back().moves);
}

TEST(PvRead, ManyFirstMovesInTurnKeepTheirOwnLegality)
{
    // More first words than are remembered, in turn and over again, on two
    // positions: each line is readable exactly when a board of its own reads
    // a move from it.
    const std::vector<std::string> words = {"e2e4", "e7e5", "d2d4", "d7d5", "g1f3", "g8f6", "c2c4",
                                            "c7c5", "b1c3", "b8c6", "e1e2", "a2a5", "f2f4"};
    Offline o;
    int depth = 1;
    std::vector<std::string> expected;
    for (const char* gameMove : {static_cast<const char*>(nullptr), "e2e4"}) {
        if (gameMove) {
            ASSERT_TRUE(o.game.makeMove(o.game.board->moveFromString_coordinate(gameMove, MoveFormat())));
            o.engine.updateBoard();
        }
        for (int round = 0; round < 3; ++round) {
            for (size_t k = 0; k < words.size(); ++k) {
                // Rounds in different orders: words leave the memory and come back.
                const std::string& word = words[(k * (round + 1)) % words.size()];
                std::unique_ptr<BoardCore> own(cloneBoardFrom(o.game.board));
                const auto moves = texts(own->parsePv(word, true, MoveFormat()));
                if (!moves.empty()) expected = moves;
                o.feed("info depth " + std::to_string(depth++) + " score cp 5 nodes 10 time 1 pv " + word);
                SCOPED_TRACE(word + " round " + std::to_string(round) + (gameMove ? " after e2e4" : ""));
                EXPECT_EQ(texts(o.engine.getWorkingScore().pv), expected);
            }
        }
    }
}
