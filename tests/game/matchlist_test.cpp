// Match-list creation: round robin and gauntlet orders and counts, filters,
// timer ids, the shuffles and late-joining players.
#include <algorithm>
#include <set>

#include "game/tour/tourmngdata.h"
#include "tourfixture.h"

using namespace quorvel;

namespace {

// The records in list are heap objects held by plain pointers. A test that builds a second list
// deletes each record and clears the list first.
class MatchListTest : public qvgtour::TourFixture {
protected:
    // Sets only what a round robin needs. Tests change further fields, such as shuffle or
    // lockedMode, before they call createMatchList, which reads them.
    TourMngData roundRobin(std::vector<std::string> players, int gamesPerPair)
    {
        TourMngData d;
        d.type = TourType::roundRobin;
        d.participantList = std::move(players);
        d.gamePerPair = gamesPerPair;
        return d;
    }

    // The unordered pair of names of a record.
    static std::pair<std::string, std::string> pairOf(const MatchRecord* r)
    {
        // std::minmax returns references to the two names in the record; the return type copies
        // them into strings, so the pair does not depend on the record afterwards.
        return std::minmax(r->players[0], r->players[1]);
    }
};

TEST_F(MatchListTest, RoundRobinOrderAndColours)
{
    auto d = roundRobin({"E1", "E2", "E3", "E4"}, 2);
    // Four players make 6 pairs, times 2 games is 12. With false the games are only counted and
    // the list stays untouched.
    EXPECT_EQ(d.createMatchList(list, false), 12);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(d.createMatchList(list, true), 12);
    ASSERT_EQ(list.size(), 12u);

    // Each player meets those named after him, in the order of the participant list.
    const std::vector<std::pair<std::string, std::string>> order = {
        {"E1", "E2"}, {"E1", "E3"}, {"E1", "E4"}, {"E2", "E3"}, {"E2", "E4"}, {"E3", "E4"}};
    std::set<int> pairIds;
    for (size_t k = 0; k < order.size(); ++k) {
        // The two games of a pair are neighbours: pair k has entries 2k and 2k + 1, so E2 against
        // E3, with k = 3, is at 6 and 7. The second game swaps the colours.
        const MatchRecord* first = list[2 * k];
        const MatchRecord* second = list[2 * k + 1];
        EXPECT_EQ(pairOf(first), order[k]);
        EXPECT_EQ(first->pairId, second->pairId);
        EXPECT_EQ(first->whiteName(), second->blackName());
        EXPECT_EQ(first->blackName(), second->whiteName());
        EXPECT_EQ(first->pairGameIdx, 0);
        EXPECT_EQ(second->pairGameIdx, 1);
        pairIds.insert(first->pairId);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->gameIdx, static_cast<int>(i));
        EXPECT_EQ(list[i]->round, 1);
        EXPECT_EQ(list[i]->state, MatchRecord::unplayed);
        EXPECT_EQ(list[i]->timerIds[0], -1);
        EXPECT_EQ(list[i]->timerIds[1], -1);
    }
}

TEST_F(MatchListTest, LockedSideDropsOneColourButNotTheCount)
{
    auto d = roundRobin({"E1", "E2", "E3", "E4"}, 2);
    d.lockedMode = true;
    d.lockedSideMap["E1"] = Side::white;   // refuses E1 on Black; E2..E4 still meet freely
    // The return value counts the games before the filter, 6 pairs times 2, so it can't be used as
    // the size of the list.
    EXPECT_EQ(d.createMatchList(list, true), 12);
    EXPECT_EQ(list.size(), 9u);            // each of E1's three pairs loses its Black game
    for (const auto* r : list) EXPECT_NE(r->blackName(), "E1");
    // Dropped games leave no gaps: the indexes run from 0 to 8.
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->gameIdx, static_cast<int>(i));
}

TEST_F(MatchListTest, LockedSideRefusingOneColourOfOnePair)
{
    // Only E4 is locked (to Black): its pairs each keep one game.
    auto d = roundRobin({"E1", "E2", "E3", "E4"}, 2);
    d.lockedMode = true;
    d.lockedSideMap["E4"] = Side::black;
    EXPECT_EQ(d.createMatchList(list, true), 12);
    EXPECT_EQ(list.size(), 9u);
    for (const auto* r : list) EXPECT_NE(r->whiteName(), "E4");

    // With two players only, one pair: one record, count 2.
    for (auto* r : list) delete r;
    // The pointers were just deleted, so they must leave the list before it is filled again.
    list.clear();
    auto two = roundRobin({"E1", "E4"}, 2);
    two.lockedMode = true;
    two.lockedSideMap["E4"] = Side::black;
    EXPECT_EQ(two.createMatchList(list, true), 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->whiteName(), "E1");
}

TEST_F(MatchListTest, GauntletRoundsAreOpponentPositions)
{
    TourMngData d;
    d.type = TourType::gauntlet;
    d.participantList = {"E1", "E2", "E3", "E4", "E5"};
    d.gauntletNameSet = {"E1", "E2"};
    // Two gauntlet players each meet the three others, which gives 6. E1 and E2 do not play each
    // other.
    EXPECT_EQ(d.createMatchList(list, false), 6);
    ASSERT_EQ(d.createMatchList(list, true), 6);
    ASSERT_EQ(list.size(), 6u);
    const std::string gauntlet[] = {"E1", "E1", "E1", "E2", "E2", "E2"};
    const std::string other[] = {"E3", "E4", "E5", "E3", "E4", "E5"};
    for (size_t i = 0; i < 6; ++i) {
        const auto* r = list[i];
        EXPECT_TRUE(r->whiteName() == gauntlet[i] || r->blackName() == gauntlet[i]);
        EXPECT_TRUE(r->whiteName() == other[i] || r->blackName() == other[i]);
        // The round is the opponent's place in the participant list, counted from 1: entry 4 is E2
        // against E4, and 3 + 4 % 3 = 4.
        EXPECT_EQ(r->round, static_cast<int>(3 + i % 3));
    }
}

TEST_F(MatchListTest, GauntletWithoutGauntletPlayerFails)
{
    TourMngData d;
    d.type = TourType::gauntlet;
    d.participantList = {"E1", "E2", "E3"};
    d.gauntletNameSet = {"Ghost"};
    // Capturing has to begin before the call, and reading the text ends it, so each checked call
    // needs a capture of its own.
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.createMatchList(list, true), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: missing engine configuration for name (case sensitive): \n");
    EXPECT_TRUE(list.empty());
}

TEST_F(MatchListTest, TooFewKnownPlayers)
{
    // The unknown name is left out before pairing, which is why the message counts 1 player and
    // not 2.
    auto d = roundRobin({"E1", "Nobody"}, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.createMatchList(list, true), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: not enough players (1) and/or unknown tournament type\n");
    EXPECT_TRUE(list.empty());
    // Counting alone is silent.
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.createMatchList(list, false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    auto unknownType = roundRobin({"E1", "E2"}, 1);
    unknownType.type = TourType::unknown;
    testing::internal::CaptureStderr();
    // Both players are known here, so the result 0 comes from the type alone, and nothing is
    // printed.
    EXPECT_EQ(unknownType.createMatchList(list, true), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MatchListTest, CountingKnockoutAndSwiss)
{
    for (auto type : {TourType::knockout, TourType::swiss}) {
        auto d = roundRobin({"E1", "E2", "E3", "E4", "E5", "E6", "E7"}, 2);
        d.type = type;
        // Seven players form 3 pairs with one left over, and 3 times 2 games is 6. Only one round
        // is counted.
        EXPECT_EQ(d.createMatchList(list, false), 6);
        EXPECT_TRUE(list.empty());
    }
}

TEST_F(MatchListTest, OrderingsAfterCreation)
{
    // Carousel: every first game of a pair before every second game.
    auto d = roundRobin({"E1", "E2", "E3", "E4"}, 2);
    d.shuffle = ShuffleType::carousel;
    d.createMatchList(list, true);
    ASSERT_EQ(list.size(), 12u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(list[i]->pairGameIdx, i < 6 ? 0 : 1) << i;
    // Pairs stay in creation order inside each group; indexes are not renumbered.
    for (size_t i = 0; i < 6; ++i) {
        // The second half repeats the pairs of the first, so entries i and i + 6 belong together.
        // gameIdx still shows the place at creation: entry 1 is the first game of the second pair
        // and keeps index 2.
        EXPECT_EQ(list[i]->pairId, list[i + 6]->pairId);
        EXPECT_EQ(list[i]->gameIdx, static_cast<int>(2 * i));
    }

    // None and players keep the creation order.
    for (auto shuffle : {ShuffleType::none, ShuffleType::players}) {
        for (auto* r : list) delete r;
        list.clear();
        d.shuffle = shuffle;
        d.createMatchList(list, true);
        for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->pairGameIdx, static_cast<int>(i % 2));
    }

    // Games: a permutation, renumbered by position.
    for (auto* r : list) delete r;
    list.clear();
    d.shuffle = ShuffleType::games;
    d.createMatchList(list, true);
    ASSERT_EQ(list.size(), 12u);
    // The order is left to the shuffle, so only what holds for any permutation is checked: indexes
    // follow the positions, and every pair id still occurs twice.
    std::multiset<int> pairIds;
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->gameIdx, static_cast<int>(i));
        pairIds.insert(list[i]->pairId);
    }
    for (int id : pairIds) EXPECT_EQ(pairIds.count(id), 2u);
}

TEST_F(MatchListTest, GauntletCarouselGroupsByGauntletColour)
{
    TourMngData d;
    d.type = TourType::gauntlet;
    d.participantList = {"E1", "E2", "E3", "E4"};
    d.gauntletNameSet = {"E1"};
    d.gamePerPair = 2;
    d.shuffle = ShuffleType::carousel;
    d.createMatchList(list, true);
    // Three opponents times 2 games. As colours swap within a pair, E1 has White in three games
    // and Black in three.
    ASSERT_EQ(list.size(), 6u);
    // Gauntlet player on White first, then on Black; by place inside each.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(list[i]->whiteName(), "E1");
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(list[i]->blackName(), "E1");
    // Equal values are allowed, and the two loops start at 1 and 4 so that the last White game is
    // not compared with the first Black one.
    for (size_t i = 1; i < 3; ++i) EXPECT_LE(list[i - 1]->pairGameIdx, list[i]->pairGameIdx);
    for (size_t i = 4; i < 6; ++i) EXPECT_LE(list[i - 1]->pairGameIdx, list[i]->pairGameIdx);
}

TEST_F(MatchListTest, TimerIdsFollowTheMultiMode)
{
    auto d = roundRobin({"E1", "E2"}, 2);
    d.timeControllerRecord.multimode = MultiType::multi;
    d.playerTimerIdMap = {{"E1", 3}};
    d.createMatchList(list, true);
    ASSERT_EQ(list.size(), 2u);
    for (const auto* r : list) {
        // timerIds has the same index as players. E1 gets the 3 from the map, and E2, who is not
        // in it, gets 0.
        for (int sd = 0; sd < 2; ++sd) EXPECT_EQ(r->timerIds[sd], r->players[sd] == "E1" ? 3 : 0);
    }

    for (auto* r : list) delete r;
    list.clear();
    d.timeControllerRecord.multimode = MultiType::armageddon;
    // Here the id follows the order in which the pair is named and not the map, so E1 gets 0
    // although the map still says 3.
    d.swapPairSides = false;
    d.createMatchList(list, true);
    for (const auto* r : list) {
        // E1 is first-named: 0; E2 second-named: 1.
        for (int sd = 0; sd < 2; ++sd) EXPECT_EQ(r->timerIds[sd], r->players[sd] == "E1" ? 0 : 1);
    }
}

TEST_F(MatchListTest, InclusivePlayersFilterTheGames)
{
    auto d = roundRobin({"E1", "E2", "E3", "E4"}, 1);
    d.inclusiveMode = true;
    d.inclusivePlayers = {"E2"};
    // All 6 pairs are counted, but only the three with E2 are put in the list, numbered 0 to 2
    // without gaps.
    EXPECT_EQ(d.createMatchList(list, true), 6);
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(list[i]->whiteName() == "E2" || list[i]->blackName() == "E2");
        EXPECT_EQ(list[i]->gameIdx, static_cast<int>(i));
    }
}

TEST_F(MatchListTest, PlayerJoiningLater)
{
    auto d = roundRobin({"E1", "E2", "E3", "Nobody"}, 2);
    EXPECT_EQ(d.addMatchListForNewEngine(list, "Ghost"), 0);
    // This return value counts pairs, not games: 3 is returned while 6 records are added, two for
    // each pair.
    EXPECT_EQ(d.addMatchListForNewEngine(list, "E4"), 3);   // E1, E2, E3; the unknown name is left out
    ASSERT_EQ(list.size(), 6u);
    for (const auto* r : list) {
        EXPECT_TRUE(r->whiteName() == "E4" || r->blackName() == "E4");
        EXPECT_EQ(r->round, 1);
        // The new player gets 0 even in single mode.
        EXPECT_EQ(r->timerIds[r->whiteName() == "E4" ? 1 : 0], 0);
        // Index 1 is White's side and 0 is Black's, so this line looks at the opponent, who keeps
        // -1.
        EXPECT_EQ(r->timerIds[r->whiteName() == "E4" ? 0 : 1], -1);
    }

    for (auto type : {TourType::knockout, TourType::swiss}) {
        d.type = type;
        // No games are added for these types even though E5 is a known player.
        EXPECT_EQ(d.addMatchListForNewEngine(list, "E5"), 0);
    }
    EXPECT_EQ(list.size(), 6u);

    // Gauntlet: one pair per gauntlet player, round = length of the names list.
    TourMngData g;
    g.type = TourType::gauntlet;
    g.participantList = {"E1", "E2", "E3"};
    g.gauntletNameSet = {"E1", "E2"};
    for (auto* r : list) delete r;
    list.clear();
    // The newcomer meets only the gauntlet players E1 and E2, not E3, with one game each.
    EXPECT_EQ(g.addMatchListForNewEngine(list, "E5"), 2);
    ASSERT_EQ(list.size(), 2u);
    for (const auto* r : list) EXPECT_EQ(r->round, 3);
}

TEST_F(MatchListTest, JoiningPlayerGetsTheColourHeLacked)
{
    // E4 had Black against E1 twice already; his new game against E1 gives him White.
    auto d = roundRobin({"E1", "E4"}, 1);
    for (int i = 0; i < 2; ++i) list.push_back(new MatchRecord("E1", "E4", false, -1, -1));
    // The new record is removed after each try, so every round starts from the same two games. A
    // colour drawn by chance would pass all ten only about once in 1024 runs.
    for (int k = 0; k < 10; ++k) {
        ASSERT_EQ(d.addMatchListForNewEngine(list, "E4"), 1);
        EXPECT_EQ(list.back()->whiteName(), "E4");
        delete list.back();
        list.pop_back();
    }
}

}  // namespace
