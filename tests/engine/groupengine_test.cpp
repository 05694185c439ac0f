// Engine combinations: the rules that pick the played move from the
// members' answers, one report per turn however the answers race, and
// groups of real Stockfish processes.
#include <algorithm>
#include <csignal>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "enginetesthelper.h"
#include "engine/group/groupengine.h"
#include "engine/uci/uciengine.h"
#include "pooltesthelper.h"
#include "common/testdata.h"
#include "common/faultengine.h"

using namespace quorvel;
using enginetest::TestGame;
using enginetest::tickUntil;

namespace {

// Given to Combo::answer() as a score, this leaves out the info line, so the member sends only its
// bestmove. It equals EngineScore::NoScore, so it cannot be mistaken for a score a test really
// feeds in.
constexpr int noLine = EngineScore::NoScore;

// Members without processes: their lines are fed to them.
struct Combo {
    // The order of these three matters. Members are destroyed in reverse, so the group goes first,
    // then the engines it was built from by raw pointer, and last the game, whose clocks and
    // callback bundle were handed to attach() by address.
    std::unique_ptr<TestGame> game;
    std::vector<std::unique_ptr<UciEngine>> members;
    std::unique_ptr<GroupEngine> group;

    // With mix false, setMixType() is never called and type is ignored, which gives the plain
    // group without a rule. The keys of ranges are the member names given in names.
    Combo(const std::vector<std::string>& names, const std::string& fen = std::string(), bool mix = true,
          MixType type = MixType::rangeByScores, const GroupEngine::RangeMap& ranges = {})
    {
        game.reset(new TestGame(ChessVariant::standard, fen));
        std::vector<Player*> players;
        for (const auto& n : names) {
            Config c;
            c.name = n;
            members.emplace_back(new UciEngine(c));
            players.push_back(members.back().get());
        }
        group.reset(new GroupEngine(std::string(), players));
        if (mix) group->setMixType(type);
        group->setMemberRanges(ranges);
        game->attach(group.get());
        // No process is there to bring the members through their starting states, so they are put
        // into playing by hand before the first go().
        for (auto& m : members) m->setState(PlayerState::playing);
    }

    // Plays plies of knight moves on the game's board.
    void shuffle(int plies)
    {
        // The four moves bring both knights home again, so the cycle can be repeated for any
        // number of plies: no pawn moves, nothing is captured, and only the move number and the
        // side to move change. After 4, 8 or 40 plies the starting position is back on the board.
        static const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        for (int i = 0; i < plies; ++i) {
            const Move m = game->board->moveFromString_coordinate(moves[i % 4], MoveFormat());
            ASSERT_TRUE(game->makeMove(m));
        }
    }

    // Feeds the member the text a UCI engine would print, in the same order: the score line first,
    // then the bestmove that ends its search. It all runs in the caller's thread, so once the last
    // awaited member has answered, the group's move can be read from the game at once, without
    // ticking.
    void answer(size_t member, const std::string& move, int score = 20, int depth = 5, int64_t nodes = 1000,
                const std::string& ponder = std::string())
    {
        UciEngine& e = *members[member];
        if (score != noLine) {
            e.parseLine("info depth " + std::to_string(depth) + " score cp " + std::to_string(score) + " nodes "
                        + std::to_string(nodes) + " pv " + move);
        }
        e.parseLine("bestmove " + move + (ponder.empty() ? std::string() : " ponder " + ponder));
    }

    // One turn: the members answer in the given order; the played move's text.
    std::string turn(const std::vector<std::pair<size_t, std::string>>& answers, const std::vector<int>& scores = {})
    {
        // Counting from here lets turn() be called several times on one Combo. Anything but
        // exactly one new move comes back as text such as "<0 moves>" or "<2 moves>", so a failed
        // comparison shows the count, and lastMove() is never called on an empty list.
        const size_t before = game->moveCount();
        group->go();
        // Scores may be shorter than answers; the members left over get 20.
        for (size_t i = 0; i < answers.size(); ++i)
            answer(answers[i].first, answers[i].second, i < scores.size() ? scores[i] : 20);
        if (game->moveCount() != before + 1) return "<" + std::to_string(game->moveCount() - before) + " moves>";
        return game->lastMove().text;
    }
};

}  // namespace

TEST(GroupEngine, RangeByScores)
{
    GroupEngine::RangeMap ranges = {{"A", {-100000, 50}}, {"B", {50, 100000}}};
    Combo c({"A", "B"}, std::string(), true, MixType::rangeByScores, ranges);
    // 30 lies in A's range and 120 in B's, so both members fit and the earlier one is played. In
    // the next turn A's 80 is above its limit of 50, which leaves only B.
    EXPECT_EQ(c.turn({{0, "e2e4"}, {1, "d2d4"}}, {30, 120}), "e2e4");
    EXPECT_EQ(c.turn({{0, "e2e4"}, {1, "d2d4"}}, {80, 120}), "d2d4");
    // Both outside their ranges: the first member.
    EXPECT_EQ(c.turn({{0, "e2e4"}, {1, "d2d4"}}, {80, 20}), "e2e4");
}

TEST(GroupEngine, RangeByMoveNumberAndPieceTotal)
{
    GroupEngine::RangeMap byMove = {{"A", {0, 20}}, {"B", {20, 500}}};
    // 38 plies are 19 full moves, 40 and 41 plies are 20. The switch to B, whose range starts at
    // 20, is therefore expected at 40 and must hold for either side to move.
    for (int plies : {38, 40, 41}) {
        Combo c({"A", "B"}, std::string(), true, MixType::rangeByMoveOrder, byMove);
        c.shuffle(plies);
        const std::string expected = plies >= 40 ? "d2d4" : "e2e4";
        EXPECT_EQ(c.turn({{0, "e2e4"}, {1, "d2d4"}}), expected) << plies;
    }
    GroupEngine::RangeMap byPieces = {{"A", {0, 10}}, {"B", {10, 33}}};
    // Two kings, five black pawns and two white ones make 9 pieces, just below the border at 10,
    // so A plays. The full starting position has 32 and falls to B.
    Combo nine({"A", "B"}, "4k3/ppppp3/8/8/8/8/PP6/4K3 w - - 0 1", true, MixType::rangeByPieceTotal, byPieces);
    EXPECT_EQ(nine.turn({{0, "a2a3"}, {1, "b2b3"}}), "a2a3");
    Combo full({"A", "B"}, std::string(), true, MixType::rangeByPieceTotal, byPieces);
    EXPECT_EQ(full.turn({{0, "a2a3"}, {1, "b2b3"}}), "b2b3");
}

TEST(GroupEngine, SequenceGoesRoundByMoveNumber)
{
    // The index is the number of full moves played modulo three: plies 4 and 5 give 2, so C, and
    // plies 6 and 7 give 3, so A again. Both sides of one move number get the same member.
    const char* expected[] = {"a2a3", "a2a3", "b2b3", "b2b3", "c2c3", "c2c3", "a2a3", "a2a3"};
    for (int plies = 0; plies < 8; ++plies) {
        // A new group for each ply count shows that the turn is taken from the board's move
        // number, not from how often this group has been asked.
        Combo c({"A", "B", "C"}, std::string(), true, MixType::sequence);
        c.shuffle(plies);
        EXPECT_EQ(c.turn({{0, "a2a3"}, {1, "b2b3"}, {2, "c2c3"}}), expected[plies]) << plies;
    }
}

TEST(GroupEngine, Votes)
{
    struct Case {
        MixType type;
        std::vector<std::string> moves;     // answered by members 0, 1, 2 in that order
        std::string played;
    };
    // In the two rows without a majority, the last answer is once the highest text in byte order
    // (e2e4) and once the middle one (d2d4), so a choice by text could not pass both.
    const Case cases[] = {
        {MixType::highestVote, {"e2e4", "e2e4", "d2d4"}, "e2e4"},
        // No move with two votes: the last answer stands.
        {MixType::highestVote, {"c2c4", "d2d4", "e2e4"}, "e2e4"},
        {MixType::highestVote, {"e2e4", "c2c4", "d2d4"}, "d2d4"},
        {MixType::lowestVote, {"e2e4", "e2e4", "d2d4"}, "d2d4"},
        // Equal counts: the first text in byte order.
        {MixType::lowestVote, {"g1f3", "e2e4", "d2d4"}, "d2d4"},
    };
    for (const auto& k : cases) {
        Combo c({"A", "B", "C"}, std::string(), true, k.type);
        EXPECT_EQ(c.turn({{0, k.moves[0]}, {1, k.moves[1]}, {2, k.moves[2]}}), k.played);
    }
}

TEST(GroupEngine, HighestAndLowestScoreDepthAndNodes)
{
    {
        // A member without any line carries "no score", above every real score.
        Combo c({"A", "B"}, std::string(), true, MixType::highestScore);
        EXPECT_EQ(c.turn({{0, "e2e4"}, {1, "d2d4"}}, {noLine, 300}), "e2e4");
        EXPECT_EQ(c.turn({{0, "e2e4"}, {1, "d2d4"}}, {100, 300}), "d2d4");
        // Equal scores leave the earlier member in place; a later one has to be strictly better.
        EXPECT_EQ(c.turn({{0, "e2e4"}, {1, "d2d4"}}, {300, 300}), "e2e4");
    }
    {
        Combo c({"A", "B"}, std::string(), true, MixType::lowestScore);
        EXPECT_EQ(c.turn({{0, "e2e4"}, {1, "d2d4"}}, {100, -300}), "d2d4");
        // The scores 100 and -300 of the turn before must no longer count. If they did, B would
        // win again with d2d4; with no score on either side it is a tie, and the first member
        // plays.
        EXPECT_EQ(c.turn({{0, "e2e4"}, {1, "d2d4"}}, {noLine, noLine}), "e2e4");
    }
    {
        Combo c({"A", "B"}, std::string(), true, MixType::highestDepth);
        // turn() cannot pass depth or nodes, so the search is started and answered by hand. The
        // scores are equal to keep them from hinting at either member.
        c.group->go();
        c.answer(0, "e2e4", 10, 7);
        c.answer(1, "d2d4", 10, 9);
        EXPECT_EQ(c.game->lastMove().text, "d2d4");
    }
    {
        Combo c({"A", "B"}, std::string(), true, MixType::mostNodes);
        c.group->go();
        // A has more nodes but less depth than B, so a choice by depth would give d2d4 and fail.
        c.answer(0, "e2e4", 10, 7, 5000);
        c.answer(1, "d2d4", 10, 9, 4000);
        EXPECT_EQ(c.game->lastMove().text, "e2e4");
    }
}

TEST(GroupEngine, WaitsForEveryMemberAndReportsOncePerTurn)
{
    Combo c({"A", "B", "C"}, std::string(), true, MixType::highestScore);
    c.group->go();
    c.answer(0, "e2e4", 10);
    // The best score comes from the member that answers second, so neither the first nor the last
    // answer to arrive can pass for the right one. Depth and nodes are spelled out only to reach
    // the ponder argument.
    c.answer(2, "d2d4", 50, 5, 1000, "d7d5");
    EXPECT_EQ(c.game->moveCount(), 0u);
    c.answer(1, "c2c4", 20);
    ASSERT_EQ(c.game->moveCount(), 1u);
    EXPECT_EQ(c.game->lastMove().text, "d2d4");
    EXPECT_TRUE(c.game->lastMove().fromEngine);
    // The chosen member's ponder move becomes every member's.
    for (auto& m : c.members) EXPECT_EQ(m->getPonderMove(), c.members[2]->getPonderMove());
    // The comparison above would also hold if no member had a ponder move at all, so one of them
    // must be valid.
    EXPECT_TRUE(c.members[0]->getPonderMove().isValid());
    // A late second answer in the same turn is not reported again.
    c.answer(0, "g1f3", 900);
    // 900 beats every score of this turn, so a choice that was opened again would show up as a
    // second move.
    EXPECT_EQ(c.game->moveCount(), 1u);
}

TEST(GroupEngine, AnswersRacingFromThreadsGiveOneMovePerTurn)
{
    // Two votes against one give e2e4 whatever order the threads finish in, so the expected move
    // is fixed although the race is not.
    Combo c({"A", "B", "C"}, std::string(), true, MixType::highestVote);
    const char* moves[] = {"e2e4", "e2e4", "d2d4"};
    for (int t = 0; t < 100; ++t) {
        c.group->go();
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes it while the threads run. Each
        // thread speaks for one member only; what they share is the group and the game.
        for (size_t i = 0; i < 3; ++i) threads.emplace_back([&c, i, &moves] { c.answer(i, moves[i]); });
        // All threads are joined before the ASSERT below, which may leave the test: destroying a
        // thread that is still joinable would end the whole program.
        for (auto& th : threads) th.join();
        ASSERT_EQ(c.game->moveCount(), static_cast<size_t>(t + 1));
        EXPECT_EQ(c.game->lastMove().text, "e2e4");
    }
}

TEST(GroupEngine, NamesStatesAndQueries)
{
    Combo one({"A"}, std::string(), false);
    EXPECT_EQ(one.group->getName(), "1 engine");
    EXPECT_EQ(one.group->getDisplayName(), "1 engine");
    EXPECT_STREQ(one.group->className(), "GroupEngine");
    EXPECT_EQ(one.members[0]->arrowOffset, 0);
    // A group of one, without a rule: it plays its member's answer.
    EXPECT_EQ(one.turn({{0, "g1f3"}}), "g1f3");

    Combo three({"A", "B", "C"}, std::string(), false);
    EXPECT_EQ(three.group->getName(), "3 engines");
    // The offsets are spread around zero: -20 for the first of three and 20 for the last, while a
    // single member keeps 0.
    EXPECT_EQ(three.members[0]->arrowOffset, -20);
    EXPECT_EQ(three.members[2]->arrowOffset, 20);
    EXPECT_EQ(three.group->getEngineCount(), 3);
    EXPECT_EQ(three.group->getEngineAt(1), three.members[1].get());
    EXPECT_EQ(three.group->getEngineAt(3), nullptr);
    EXPECT_TRUE(three.group->hasIdNumber(three.members[2]->getIdNumber()));

    // Not marked mix: the last answer is played, with its ponder move.
    three.group->go();
    three.answer(0, "e2e4");
    three.answer(1, "d2d4");
    three.answer(2, "c2c4", 40, 6, 2000, "e7e5");
    EXPECT_EQ(three.game->lastMove().text, "c2c4");
    EXPECT_EQ(three.members[0]->getPonderMove(), three.members[2]->getPonderMove());

    // Scores by member id; an unknown id gives nothing.
    const int idC = three.members[2]->getIdNumber();
    // Only one info line was fed to this member, so its list holds a single entry.
    EXPECT_EQ(three.group->getEngineScoreListSize(idC), 1u);
    EXPECT_EQ(three.group->getEngineScore(0, idC).score, 40);
    EXPECT_EQ(three.group->getEngineScoreListSize(-5), 0u);
    EXPECT_TRUE(three.group->getEngineScoreList(-5).empty());
    int newest = 0;
    // Starts as true so that the EXPECT_FALSE below proves the call wrote to it.
    bool mating = true;
    EXPECT_TRUE(three.group->getNewestScore(newest, mating, idC));
    EXPECT_EQ(newest, 40);
    EXPECT_FALSE(mating);
    EXPECT_FALSE(three.group->getNewestScore(newest, mating, -5));

    // States: the first below ready, else the first, lowered by a later stopping or stopped one.
    three.members[1]->setState(PlayerState::starting);
    EXPECT_EQ(three.group->getState(), PlayerState::starting);
    three.members[1]->setState(PlayerState::playing);
    three.members[0]->setState(PlayerState::stopped);
    three.members[2]->setState(PlayerState::stopping);
    EXPECT_EQ(three.group->getState(), PlayerState::stopping);
    three.group->setState(PlayerState::ready);
    for (auto& m : three.members) EXPECT_EQ(m->getState(), PlayerState::ready);

    // A member that stopped, first or not, stops the group: it can no longer move.
    const struct {
        // The first three are set on the members in order, the last is what the group must report.
        // Every row sets all three members, so no row depends on the one before.
        PlayerState a, b, c, group;
    } states[] = {
        {PlayerState::playing, PlayerState::stopped, PlayerState::playing, PlayerState::stopped},
        {PlayerState::playing, PlayerState::playing, PlayerState::stopping, PlayerState::stopping},
        {PlayerState::ready, PlayerState::stopped, PlayerState::stopping, PlayerState::stopping},
        {PlayerState::stopped, PlayerState::playing, PlayerState::playing, PlayerState::stopped},
        {PlayerState::playing, PlayerState::ready, PlayerState::playing, PlayerState::playing},
    };
    for (const auto& c : states) {
        three.members[0]->setState(c.a);
        three.members[1]->setState(c.b);
        three.members[2]->setState(c.c);
        EXPECT_EQ(three.group->getState(), c.group)
            << static_cast<int>(c.a) << " " << static_cast<int>(c.b) << " " << static_cast<int>(c.c);
    }

    // A group without members still has to answer: no state, no board, and yes to the questions
    // about detaching and going, as nobody is there to hold them up.
    GroupEngine empty("", {});
    EXPECT_EQ(empty.getState(), PlayerState::none);
    EXPECT_EQ(empty.getBoard(), nullptr);
    EXPECT_EQ(empty.getName(), "0 engine");
    EXPECT_TRUE(empty.isSafeToDeattach());
    EXPECT_TRUE(empty.candoSyncTaskNow(Engine::SyncTask::go));
}

TEST(GroupEngine, TwoStockfishProcessesPlayTheHigherScoredAnswer)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    TestGame game;
    game.setTimeControl(TimeControlMode::depth, 6);
    std::vector<std::unique_ptr<UciEngine>> members;
    std::vector<Player*> players;
    const int skills[] = {0, 20};
    const int hashes[] = {8, 32};
    for (int i = 0; i < 2; ++i) {
        Config c = pooltest::uciConfig("sf-skill" + std::to_string(skills[i]), sf);
        // Hash 32 is given only to the second member and skill 0 only to the first. The sent lines
        // of both land in one log, so finding these two shows that each member received its own
        // options.
        c.optionList.push_back(pooltest::spinOption("Hash", hashes[i], 16, 1, 33554432));
        c.optionList.push_back(pooltest::spinOption("Skill Level", skills[i], 20, 0, 20));
        members.emplace_back(new UciEngine(c));
        members.back()->startupDelay = 0;
        players.push_back(members.back().get());
    }
    GroupEngine group("duo", players);
    group.setMixType(MixType::highestScore);
    game.attach(&group);
    group.kickStart();
    group.newGame();
    // The members are ticked directly, not through the group, since they are the ones with
    // processes behind them.
    ASSERT_TRUE(tickUntil(players, [&] { return group.getState() == PlayerState::playing; }, pooltest::kSlowPeer));
    EXPECT_NE(members[0]->getPid(), members[1]->getPid());

    // Play a few plies, the group on both sides.
    for (int ply = 0; ply < 4; ++ply) {
        const size_t before = game.moveCount();
        ASSERT_TRUE(group.go());
        ASSERT_TRUE(tickUntil(players, [&] { return game.moveCount() == before + 1; }, pooltest::kSlowPeer));
        const EngineScore a = members[0]->getEngineScore(0), b = members[1]->getEngineScore(0);
        // Both need a score here: a member without one would rank above every real score, and the
        // comparison below would no longer tell which answer was played.
        ASSERT_TRUE(a.hasScore() && b.hasScore());
        // Strictly greater, so that a tie goes to the first member, as the group itself decides
        // it.
        const auto& chosen = b.score > a.score ? members[1] : members[0];
        EXPECT_EQ(game.lastMove().text, chosen->getLastMoveString()) << ply;
        ASSERT_TRUE(game.makeMove(game.lastMove().move));
        // Every member is told, also the one whose own answer was not played, so that both search
        // the same position in the next ply.
        for (auto& m : members) m->onMoveMade(game.lastMove().move);
    }
    const auto sent = game.lines(LogType::sent);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "setoption name Skill Level value 0"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "setoption name Hash value 32"), sent.end());

    group.deattach();
    group.quit();
    // No pool looks after these engines, so the test itself ticks them until both processes have
    // gone.
    ASSERT_TRUE(tickUntil(players, [&] { return members[0]->exited() && members[1]->exited(); }, pooltest::kSlowPeer));
}

// A member that crashes in the middle of a search: the group can never move
// again, so it shows as stopped (the game ends it) instead of keeping a game
// without a clock waiting for good; no process is left.
TEST(GroupEngine, AMemberCrashingMidSearchStopsTheGroup)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "needs stockfish and python3";
    const std::string sf = qvgtest::findProgram("stockfish");
    TestGame game;
    game.setTimeControl(TimeControlMode::depth, 30);
    Config healthy = pooltest::uciConfig("sf-member", sf);
    Config faulty = pooltest::uciConfig("crashing-member", qvgtest::findProgram("python3"));
    faulty.initStrings = {qvgtest::sourceFile("tests/engine/fakeengine/faultengine.py"), "crash", "1"};
    UciEngine first(healthy), second(faulty);
    std::vector<Player*> players = {&first, &second};
    for (auto* m : {&first, &second}) m->startupDelay = 0;
    GroupEngine group("duo", players);
    group.setMixType(MixType::highestScore);
    game.attach(&group);
    group.kickStart();
    group.newGame();
    ASSERT_TRUE(tickUntil(players, [&] { return group.getState() == PlayerState::playing; }, pooltest::kSlowPeer));

    // The first search is answered by both; the second crashes the second member.
    game.setTimeControl(TimeControlMode::depth, 4);
    // The shallow depth set above lets both members answer soon. The clocks went to attach() by
    // address, so the limit is changed in place between searches, without attaching again.
    ASSERT_TRUE(group.go());
    ASSERT_TRUE(tickUntil(players, [&] { return game.moveCount() == 1; }, pooltest::kSlowPeer));
    ASSERT_TRUE(game.makeMove(game.lastMove().move));
    for (auto* m : {&first, &second}) m->onMoveMade(game.lastMove().move);
    game.setTimeControl(TimeControlMode::depth, 30);
    ASSERT_TRUE(group.go());
    ASSERT_TRUE(tickUntil(players, [&] { return second.exited(); }, pooltest::kSlowPeer));
    EXPECT_EQ(second.getState(), PlayerState::stopped);
    // The healthy member is still in its depth 30 search, so the group's stopped state can come
    // only from the other one.
    EXPECT_EQ(first.getState(), PlayerState::playing);
    EXPECT_EQ(group.getState(), PlayerState::stopped);
    // Still only the move of the first search: the crash must not make the group play the answer
    // of the member that is left.
    EXPECT_EQ(game.moveCount(), 1u);

    const int pids[2] = {first.getPid(), second.getPid()};
    group.deattach();
    group.quit();
    ASSERT_TRUE(tickUntil(players, [&] { return first.exited() && second.exited(); }, pooltest::kSlowPeer));
    // Signal 0 delivers nothing and only asks whether the pid exists. A process that ended but was
    // not waited for still counts as existing, so this also shows that both were reaped.
    for (int pid : pids) EXPECT_NE(::kill(pid, 0), 0) << pid;
}
