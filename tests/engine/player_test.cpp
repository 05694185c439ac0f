// Player base, humans, remote names and the computer player's evaluation record.
#include <gtest/gtest.h>

#include "core/board/chessboard.h"
#include "enginetesthelper.h"
#include "engine/player/compplayer.h"

using namespace quorvel;
using enginetest::TestGame;

namespace {

// The smallest computer player: the record without an engine behind it.
class RecordPlayer : public CompPlayer {
public:
    RecordPlayer() : CompPlayer("rec") {}
    bool isSafeToDeattach() const override { return true; }
    void prepareToDeattach() override {}
    using CompPlayer::evalRecord;
    void setWorking(const EngineScore& s)
    {
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        workingScore = s;
    }
};

EngineScore line(int depth, int multiPv, int score, int64_t nodes = 0)
{
    EngineScore s;
    s.depth = depth;
    s.multiPv = multiPv;
    s.score = score;
    s.nodes = nodes;
    return s;
}

}  // namespace

TEST(PlayerNames, HumanAndRemoteNames)
{
    EXPECT_EQ(Human::createHumanName("hm::Ann"), "hm::Ann");
    EXPECT_EQ(Human::createHumanName("Ann"), "hm::Ann");
    EXPECT_EQ(Human::getPureHumanName("hm::"), "");
    EXPECT_FALSE(Human::isHumanName("hm:"));
    Human h("hm::Ann");
    EXPECT_EQ(h.getDisplayName(), "Ann");

    EXPECT_TRUE(RemotePlayer::isRemoteName("rm:x:E"));
    EXPECT_FALSE(RemotePlayer::isFullRemoteName("rm:x:E"));
    EXPECT_EQ(RemotePlayer::getEngineName("rm::bob:E"), "E");
    EXPECT_EQ(RemotePlayer::getRemoteUser("rm::bob:E"), "bob");
    EXPECT_EQ(RemotePlayer::getRemoteUser("rm::bob:host:E"), "bob:host");
    EXPECT_EQ(RemotePlayer::getPureRemoteName("rm::alice:host2:E"), "rm:alice:E");
    EXPECT_EQ(RemotePlayer::getPureRemoteName("rm::alice:E"), "rm::alice:E");
    EXPECT_TRUE(RemotePlayer::isValidRemoteName("rm::bob:E"));
    EXPECT_FALSE(RemotePlayer::isValidRemoteName("rm::bob:"));
    EXPECT_EQ(RemotePlayer::createFullRemoteName("rm:x"), "rm:x");
    EXPECT_EQ(RemotePlayer::createFullRemoteName("x"), "rm::x");
    EXPECT_EQ(Player::getStateName(static_cast<PlayerState>(9)), "none");
}

TEST(PlayerBase, StateNotifiesOnlyOnChangeButRestartsTicks)
{
    TestGame game;
    Human h("hm::Ann");
    game.attach(&h);
    h.kickStart();
    h.setState(PlayerState::ready);
    EXPECT_EQ(game.states.size(), 1u);
    EXPECT_EQ(h.getStateTicks(), 0);
    EXPECT_TRUE(h.isValid());
    EXPECT_TRUE(h.isAttached());
    h.deattach();
    EXPECT_FALSE(h.isAttached());
}

TEST(PlayerBase, EarlyHumanMoveWaitsForReadyAndLatestWins)
{
    TestGame game;
    Human h("hm::Ann");
    game.attach(&h);
    h.humanMove(Move(52, 36, 0));   // e2e4 before the player is ready
    h.humanMove(Move(51, 35, 0));   // replaced by d2d4
    h.tick();
    EXPECT_EQ(game.moveCount(), 0u);
    h.kickStart();
    h.tick();
    ASSERT_EQ(game.moveCount(), 1u);
    const auto m = game.lastMove();
    EXPECT_FALSE(m.fromEngine);
    EXPECT_EQ(m.move, Move(51, 35, 0));
    EXPECT_EQ(m.text, "d2d4");
    EXPECT_EQ(m.state, EngineComputingState::thinking);
    h.tick();
    EXPECT_EQ(game.moveCount(), 1u);
    // Logged as a received line while playing or earlier.
    EXPECT_EQ(game.lines(LogType::received), std::vector<std::string>{"move d2d4"});
}

TEST(PlayerBase, UpdateVariantKeepsBoardOfSameVariant)
{
    TestGame game;
    Human h("hm::Ann");
    game.attach(&h);
    h.updateBoard();
    BoardCore* before = h.getBoard();
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(h.updateVariant(ChessVariant::standard));
    EXPECT_EQ(h.getBoard(), before);
    EXPECT_TRUE(h.updateVariant(ChessVariant::chess960));
    EXPECT_EQ(h.getVariant(), ChessVariant::chess960);
}

TEST(PlayerBase, HumanProbePassesNoBookFlag)
{
    GameAccess access;
    access.type = [](const Game*) { return GameType::normal; };
    access.state = [](const Game*) { return GameState::playing; };
    access.idNumber = [](const Game*) { return 1; };
    access.hasBoard = [](const Game*) { return true; };
    access.shouldProbeOpeningBook = [](const Game*) { return true; };
    access.clearProbeMap = [](Game*) {};
    TestGame game;
    game.callback.gameAccess = access;
    std::vector<bool> flags;
    game.callback.probeFunc = [&flags](const GameHandle&, bool flag, GameCallback::MoveAnswer answer) {
        flags.push_back(flag);
        answer(Move::illegalMove);
    };
    Human h("hm::Ann");
    game.attach(&h);
    h.probe(true, nullptr);
    RecordPlayer c;
    game.attach(&c);
    c.probe(true, nullptr);
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
}

TEST(PlayerBase, LogLinesReachListenersWhole)
{
    // Long and short lines in turn, and a listener that logs through another
    // player while it is being told: each entry is the line it was given.
    TestGame game;
    RecordPlayer p;
    game.attach(&p);
    TestGame other;
    RecordPlayer q;
    other.attach(&q);
    std::vector<std::string> seen;
    game.callback.logFuncs[2] = [&](const Game*, const EngineLog& entry) {
        if (entry.line == "nested") q.log("from the listener " + entry.line, LogType::system);
        seen.push_back(entry.name + "|" + entry.line + "|" + std::to_string(static_cast<int>(entry.logType)));
    };
    const std::string longLine = "info depth 20 seldepth 31 multipv 1 score cp 35 nodes 812 pv " + std::string(300, 'x');
    p.log(longLine, LogType::received);
    p.log("go", LogType::sent);
    p.log("", LogType::sent);   // nothing
    p.log("nested", LogType::error);
    p.log(longLine.substr(0, 40), LogType::received);
    EXPECT_EQ(seen, (std::vector<std::string>{"rec|" + longLine + "|1", "rec|go|0", "rec|nested|3",
                                              "rec|" + longLine.substr(0, 40) + "|1"}));
    ASSERT_EQ(other.logs.size(), 1u);
    EXPECT_EQ(other.logs[0].line, "from the listener nested");
    EXPECT_EQ(other.logs[0].logType, LogType::system);
}

TEST(EvalRecord, MergeInsertAndEmptyFirstLine)
{
    TestGame game;
    RecordPlayer p;
    game.attach(&p);
    EngineScore a = line(5, 1, 20, 100);
    p.addScore(a, true);
    EngineScore b = line(5, 1, EngineScore::NoScore, 200);   // same depth and PV: merged
    p.addScore(b, true);
    ASSERT_EQ(p.getEngineScoreListSize(), 1u);
    EXPECT_EQ(p.getEngineScore(0).score, 20);
    EXPECT_EQ(p.getEngineScore(0).nodes, 200);
    EngineScore c = line(6, 1, 30);
    p.addScore(c, true);
    EXPECT_EQ(p.getEngineScore(0).depth, 6);
    EXPECT_EQ(p.getEngineScore(0).id, p.getIdNumber());
    EngineScore zero = line(0, 1, 30);
    p.addScore(zero, true);
    EXPECT_EQ(p.getEngineScoreListSize(), 2u);
    EXPECT_EQ(game.countScoreType(EngineScoreType::newLine), 3u);
    EXPECT_EQ(p.getEngineScore(7).depth, 0);   // out of range: an empty line

    // An empty newest line is replaced, not kept.
    RecordPlayer q;
    EngineScore e = line(1, 1, EngineScore::NoScore);
    q.addScore(e, false);
    EngineScore f = line(2, 1, 10);
    q.addScore(f, false);
    EXPECT_EQ(q.getEngineScoreListSize(), 1u);
}

TEST(EvalRecord, DepthsWithoutNewNodesReplaceTheNewestLine)
{
    // Depths answered from the hash table come with the same node count:
    // they leave one row, the deepest.  A line of its own multipv, or one
    // that searched more, keeps the rows before it.
    RecordPlayer p;
    for (int depth = 1; depth <= 6; depth++) {
        EngineScore s = line(depth, 1, 10 + depth, 25);
        p.addScore(s, false);
    }
    ASSERT_EQ(p.getEngineScoreListSize(), 1u);
    EXPECT_EQ(p.getEngineScore(0).depth, 6);
    EXPECT_EQ(p.getEngineScore(0).score, 16);
    EngineScore second = line(6, 2, 5, 25);
    p.addScore(second, false);
    EngineScore deeper = line(7, 1, 20, 900);
    p.addScore(deeper, false);
    EXPECT_EQ(p.getEngineScoreListSize(), 3u);
    EngineScore noNodes = line(8, 1, 21);
    p.addScore(noNodes, false);
    EngineScore againNoNodes = line(9, 1, 22);
    p.addScore(againNoNodes, false);
    EXPECT_EQ(p.getEngineScoreListSize(), 5u);
    // A longer PV, or another position, is a row of its own.
    EngineScore longer = line(10, 1, 23, 5000);
    longer.pvText = "e2e4 e7e5";
    p.addScore(longer, false);
    EngineScore after = line(11, 1, 24, 5000);
    p.addScore(after, false);
    EngineScore elsewhere = line(12, 1, 25, 5000);
    elsewhere.positionKey = 42;
    p.addScore(elsewhere, false);
    EXPECT_EQ(p.getEngineScoreListSize(), 8u);
}

TEST(EvalRecord, NewestFirstForEveryReader)
{
    // Lines as (depth, multipv, score); a line of the newest one's depth and
    // PV number merges into it, an empty newest line gives way.
    struct Case {
        std::vector<EngineScore> added;
        std::vector<std::pair<int, int>> listed;   // (depth, score), newest first
    };
    Case many;   // more lines than a list keeps room for
    for (int d = 1; d <= 70; ++d) {
        many.added.push_back(line(d, 1, d * 10));
        many.listed.insert(many.listed.begin(), {d, d * 10});
    }
    const Case cases[] = {
        many,
        {{line(1, 1, 10), line(2, 1, 20), line(3, 1, 30)}, {{3, 30}, {2, 20}, {1, 10}}},
        {{line(5, 1, 10), line(5, 2, 5), line(6, 1, 12), line(6, 2, 4)}, {{6, 4}, {6, 12}, {5, 5}, {5, 10}}},
        {{line(5, 1, 10), line(5, 1, 11), line(6, 1, 12), line(6, 1, 13), line(7, 1, 14)},
         {{7, 14}, {6, 13}, {5, 11}}},
        {{line(3, 1, EngineScore::NoScore), line(4, 1, 40), line(5, 1, 50)}, {{5, 50}, {4, 40}}},
        {{line(0, 1, 9), line(2, 1, 20), line(0, 1, 9)}, {{2, 20}}},
        {{}, {}},
        many,
    };
    TestGame game;
    RecordPlayer p;
    game.attach(&p);
    // Twice over: the second round's lines reuse the storage of the first's.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            for (bool working : {false, true}) {
                SCOPED_TRACE(std::to_string(round) + (working ? " working" : " given") + " " +
                             std::to_string(c.added.size()));
                p.resetScoreList();
                for (EngineScore s : c.added) {
                    if (working) {
                        p.setWorking(s);
                        p.addWorkingScore(false);
                    } else {
                        p.addScore(s, false);
                    }
                }
                std::vector<std::pair<int, int>> seen;
                for (const EngineScore& s : p.getEngineScoreList()) seen.emplace_back(s.depth, s.score);
                EXPECT_EQ(seen, c.listed);
                ASSERT_EQ(p.getEngineScoreListSize(), c.listed.size());
                for (size_t i = 0; i < c.listed.size(); ++i) {
                    EXPECT_EQ(p.getEngineScore(static_cast<int>(i)).depth, c.listed[i].first);
                }
                EvalRecord record;
                p.cloneEvalRecordTo(record);
                std::vector<std::pair<int, int>> cloned;
                for (const EngineScore& s : record.scoreList) cloned.emplace_back(s.depth, s.score);
                EXPECT_EQ(cloned, c.listed);
                ASSERT_EQ(record.scoreList.size(), c.listed.size());
                if (!c.listed.empty()) {
                    EXPECT_EQ(record.scoreList.front().depth, c.listed.front().first);
                    EXPECT_EQ(record.scoreList[c.listed.size() - 1].depth, c.listed.back().first);
                }
                // A list handed in newest first reads back as it came.
                std::vector<std::pair<int, int>> back;
                for (const EngineScore& s : ScoreList(p.getEngineScoreList()).toVector()) {
                    back.emplace_back(s.depth, s.score);
                }
                EXPECT_EQ(back, c.listed);
            }
        }
    }
}

TEST(EvalRecord, StringListCapAndStatsReplace)
{
    RecordPlayer p;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(p.addString("t" + std::to_string(i)));
    EXPECT_EQ(p.getStringListSize(), 100u);
    EXPECT_FALSE(p.addString("t99"));
    EXPECT_TRUE(p.addString("t100"));
    EXPECT_EQ(p.getStringListSize(), 96u);
    EXPECT_EQ(p.getStringList().front(), "t5");

    LcStats s1;
    s1.move = Move(52, 36, 0);
    s1.fields["N"] = "1";
    LcStats s2 = s1;
    s2.fields["N"] = "2";
    EXPECT_EQ(p.addLcStats(s1), 0);
    EXPECT_EQ(p.addLcStats(s2), 0);
    EXPECT_EQ(p.getLcStatsListSize(), 1u);
    EXPECT_EQ(p.getLcStats(0).fields.at("N"), "2");
    EXPECT_EQ(p.getLcStats(3).id, -1);
}

TEST(EvalRecord, SortByFieldTextWithMissingFields)
{
    RecordPlayer p;
    p.evalRecord.lc0FieldNames = {"N"};
    auto add = [&p](int from, const char* n) {
        LcStats s;
        s.move = Move(from, from + 1, 0);
        if (n) s.fields["N"] = n;
        p.addLcStats(s);
    };
    add(10, "45");
    add(11, nullptr);
    add(12, "123");
    p.statsList_sort(1, true);
    auto list = p.getLcStatsList();
    EXPECT_EQ(list[0].move.from, 12);   // "123" before "45": text order
    EXPECT_EQ(list[1].move.from, 10);
    EXPECT_EQ(list[2].move.from, 11);   // lacking the field: last when ascending
    p.statsList_sort(1, false);
    EXPECT_EQ(p.getLcStatsList()[0].move.from, 11);
    p.statsList_sort(2, true);          // beyond the field names: nothing
    EXPECT_EQ(p.getLcStatsList()[0].move.from, 11);
}

TEST(EvalRecord, SpecialStringParts)
{
    TestGame game;
    RecordPlayer p;
    game.attach(&p);
    p.updateBoard();
    EngineScore w;
    w.hashfull = 523;
    w.win = 120;
    w.draw = 810;
    w.loss = 70;
    w.movesLeft = 30;
    w.currMoveText = "e2e4";
    p.setWorking(w);
    p.evalRecord.specialValueMap["cpuload"] = "950";
    EXPECT_EQ(p.getSpecialString(Notation::coordinate, moveFormat),
              "hashfull: 52%, cpuload: 950, wdl: 120 810 70, movesleft: 30, currmove: e2e4");
}

TEST(EvalRecord, JsonTablesArrowsAndBubbles)
{
    TestGame game;
    RecordPlayer p;
    game.attach(&p);
    p.updateBoard();
    const std::string bubble = R"({"bubble":{"cell":"e4","value":3}})";
    p.parseExtJson(bubble);
    p.parseExtJson(bubble);
    auto bubbles = p.getExtJsonBubbles();
    ASSERT_EQ(bubbles.size(), 1u);
    EXPECT_EQ(bubbles[0].square, 36);
    EXPECT_EQ(bubbles[0].from, -1);
    p.parseExtJson(R"({"arrow":[5,"e2e4","e2e4","zz"]})");
    EXPECT_EQ(p.getExtJsonArrows(), std::vector<Move>{Move(52, 36, 0)});
    p.parseExtJson("{not json");
    p.parseExtJson(R"({"table":{"name":"t","header":["a"],"rows":[[1]]}})");
    EXPECT_EQ(p.getExtJsonMapSize(), 1u);
    p.resetScoreList();
    EXPECT_EQ(p.getExtJsonMapSize(), 0u);
    EXPECT_TRUE(p.getExtJsonArrows().empty());
}
