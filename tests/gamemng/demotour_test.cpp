// The demo tournament of the game manager: pair order, the endless cycle,
// stopping, and which finished games count.
#include <gtest/gtest.h>

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

#include "core/board/boardcore.h"
#include "game/mng/demotour.h"
#include "game/mng/gamemng.h"
#include "common/filehooks.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

using Pair = std::pair<std::string, std::string>;

// A game manager whose settings file lies in a temporary folder, so that demoTour_init(), which
// saves the set-up, writes there. The path has to be set before the first init. In each test the
// TempDir is declared before the manager and so is destroyed after it.
class DemoMng : public GameMng {
public:
    explicit DemoMng(const qvgtest::TempDir& dir)
    {
        qvgtest::installFileHooks();
        setJsonPath(dir.file("quorvelmain.json"));
    }
    ~DemoMng() override { stopTicking(); }
};

// The seconds come back as timeController.time, which is how the tests tell one set-up from
// another.
TimeControllerRecord moveTime(double seconds)
{
    TimeControllerRecord tc;
    tc.timeController.setup(TimeControlMode::movetime, 0, seconds, 0, 0.5);
    return tc;
}

// The time control is taken from the manager's own demo record, so demoTour_init() has to run
// first. Ticking is stopped so that later passes happen only in dropGames().
Game* demoGame(GameMng& mng, const Pair& pair)
{
    Game* game = mng.createMatch(ChessVariant::standard, GameType::demoTournament, 1, 1, Game::NewGameType::plain,
                                 pair.first, pair.second, 0, 0, "", {}, nullptr,
                                 &mng.demoTourTimeControllerRecord);
    mng.stopTicking();
    return game;
}

// Returns the games, then runs the passes that delete them.
void dropGames(GameMng& mng, const std::vector<Game*>& games)
{
    for (Game* game : games) mng.returnGame(game);
    // These are 704 ticks. With the games handled on every 32nd tick, that makes 22 game passes,
    // with no waiting for the clock.
    for (int i = 0; i < 32 * 22; ++i) mng.tick();
}

}  // namespace

TEST(DemoTour, PairingsInPlayOrder)
{
    // Each pair is followed at once by the same pair with colours swapped, and the first player
    // meets everybody before the second player's remaining pairs come.
    const std::vector<Pair> three = {{"A", "B"}, {"B", "A"}, {"A", "C"}, {"C", "A"}, {"B", "C"}, {"C", "B"}};
    EXPECT_EQ(demoTourPairings({"A", "B", "C"}), three);
    // A single player is paired with itself, once.
    EXPECT_EQ(demoTourPairings({"A"}), (std::vector<Pair>{{"A", "A"}}));
    EXPECT_TRUE(demoTourPairings({}).empty());
    // Four players give 4 * 3 = 12 ordered pairs.
    EXPECT_EQ(demoTourPairings({"A", "B", "C", "D"}).size(), 12u);
}

TEST(DemoTour, CyclesThroughThePairs)
{
    qvgtest::TempDir dir;
    DemoMng mng(dir);
    // Without a set-up the answer is a pair of empty names, not a failure.
    EXPECT_EQ(mng.demoTour_nextGamePlayers(), Pair());

    mng.demoTour_init({"A", "B", "C"}, moveTime(3));
    // The index stands one before the first pair, so the first request moves it to 0.
    EXPECT_EQ(mng.demoTourIdx, -1);
    // The set-up is saved for the demo dialog.
    Json::Value saved;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(dir.file("quorvelmain.json"), saved, false));
    ASSERT_TRUE(saved["demo"]["players"].isArray());
    EXPECT_EQ(saved["demo"]["players"].size(), 3u);
    EXPECT_EQ(saved["demo"]["players"][2].asString(), "C");
    EXPECT_EQ(mng.demoTourTimeControllerRecord.timeController.mode, TimeControlMode::movetime);
    EXPECT_DOUBLE_EQ(mng.demoTourTimeControllerRecord.timeController.time, 3);
    const std::vector<Pair> expected = {{"A", "B"}, {"B", "A"}, {"A", "C"}, {"C", "A"}, {"B", "C"}, {"C", "B"}};
    for (const Pair& pair : expected) EXPECT_EQ(mng.demoTour_nextGamePlayers(), pair);
    // The seventh request goes from index 5, the last of the six pairs, back to 0.
    EXPECT_EQ(mng.demoTour_nextGamePlayers(), Pair("A", "B"));

    // A new set-up restarts at the first pair; an empty one changes nothing.
    mng.demoTour_init({"X", "Y"}, moveTime(1));
    EXPECT_EQ(mng.demoTour_nextGamePlayers(), Pair("X", "Y"));
    mng.demoTour_init({}, moveTime(9));
    // The empty list left the position alone too: after X-Y comes Y-X, not X-Y again, and the time
    // stays 1 instead of 9.
    EXPECT_EQ(mng.demoTour_nextGamePlayers(), Pair("Y", "X"));
    EXPECT_DOUBLE_EQ(mng.demoTourTimeControllerRecord.timeController.time, 1);
    EXPECT_EQ(mng.demoTourPlayers, (std::vector<std::string>{"X", "Y"}));

    mng.demoTour_init({"Solo"}, moveTime(1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mng.demoTour_nextGamePlayers(), Pair("Solo", "Solo"));

    // A broken index starts the cycle again.
    mng.demoTourIdx = -5;
    EXPECT_EQ(mng.demoTour_nextGamePlayers(), Pair("Solo", "Solo"));
    EXPECT_EQ(mng.demoTourIdx, 0);
}

TEST(DemoTour, PlayingAndStopping)
{
    qvgtest::TempDir dir;
    DemoMng mng(dir);
    mng.demoTour_init({"Ann", "Bob"}, moveTime(1));
    // A set-up alone does not count as playing; it takes a demo game.
    EXPECT_FALSE(mng.demoTour_isPlaying());
    Game* game = demoGame(mng, mng.demoTour_nextGamePlayers());
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(mng.demoTour_isPlaying());

    mng.demoTour_stop();
    // The game still exists at this point, so the answer does not depend on it having been
    // deleted.
    EXPECT_FALSE(mng.demoTour_isPlaying());
    EXPECT_EQ(mng.demoTour_nextGamePlayers(), Pair());
    // Stopping ends the pairings but keeps the list of players.
    EXPECT_EQ(mng.demoTourPlayers, (std::vector<std::string>{"Ann", "Bob"}));
    dropGames(mng, {game});
    EXPECT_EQ(mng.getDeletedGameCount(), 1);
}

TEST(DemoTour, OnlyDecidedGamesCount)
{
    qvgtest::TempDir dir;
    DemoMng mng(dir);
    mng.demoTour_init({"Ann", "Bob"}, moveTime(1));
    Game* aborted = demoGame(mng, mng.demoTour_nextGamePlayers());
    ASSERT_NE(aborted, nullptr);
    // This game has no result yet, so it leaves the statistics empty, as does a null game.
    mng.demoTour_updateResult(aborted);
    mng.demoTour_updateResult(nullptr);
    EXPECT_TRUE(mng.demoTourStats.playerMap.empty());

    Game* decided = demoGame(mng, mng.demoTour_nextGamePlayers());
    ASSERT_NE(decided, nullptr);
    decided->gameOver(Side::white, ReasonType::resign);
    mng.demoTour_updateResult(decided);
    ASSERT_EQ(mng.demoTourStats.playerMap.size(), 2u);
    EXPECT_FALSE(mng.demoTourStats.crossTable.empty());
    // Each of the two players has the one game on record, so the games add up to 2, but only the
    // winner has a win, so the wins add up to 1.
    int games = 0, wins = 0;
    for (const auto& kv : mng.demoTourStats.playerMap) {
        games += kv.second.gameCount;
        wins += kv.second.winCount;
    }
    EXPECT_EQ(games, 2);
    EXPECT_EQ(wins, 1);

    // A new set-up clears the statistics.
    mng.demoTour_init({"Ann", "Bob"}, moveTime(1));
    EXPECT_TRUE(mng.demoTourStats.playerMap.empty());
    dropGames(mng, {aborted, decided});
    EXPECT_EQ(mng.getDeletedGameCount(), 2);
}
