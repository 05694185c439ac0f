// Knockout and Swiss pairing: byes, seeding orders, knockout winners and
// tie-breaks, Swiss rounds without repeats, and large fields.
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "game/tour/pairmatcher.h"
#include "game/tour/tourmngdata.h"
#include "tourfixture.h"

using namespace quorvel;

namespace {

// Names sort as text, so from ten players on "E10" comes before "E2". Code that relies on
// alphabetical order must not take it for numeric order.
std::vector<std::string> engineNames(int n)
{
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back("E" + std::to_string(i));
    return names;
}

// The list holds raw pointers, so tests that pair twice delete the records themselves before
// clearing it.
class PairingTest : public qvgtour::TourFixture {
protected:
    // setEngines must come first, because the participants are taken from engineOrder, which
    // belongs to the engines just set up.
    TourMngData definition(TourType type, int players, int gamesPerPair)
    {
        setEngines(engineNames(players));
        TourMngData d;
        d.type = type;
        d.participantList = engineOrder;
        d.gamePerPair = gamesPerPair;
        return d;
    }

    // Returns a snapshot: records added to the list later need a new call. The pointers are the
    // list's own, so changing a record through them changes the tournament.
    std::vector<MatchRecord*> roundRecords(int round) const
    {
        std::vector<MatchRecord*> out;
        for (auto* r : list) if (r->round == round) out.push_back(r);
        return out;
    }

    // Completes every unplayed record: the alphabetically first name wins.
    void finishRound(int round)
    {
        for (auto* r : roundRecords(round)) {
            // Byes are completed when they are made, and a test may have set results by hand; both
            // are left as they are.
            if (r->state == MatchRecord::completed) continue;
            r->state = MatchRecord::completed;
            // A result is seen from White's side. With E3 as White and E1 as Black the comparison
            // is false, the result is a loss, and E1 wins as intended.
            const bool whiteFirst = r->whiteName() < r->blackName();
            r->result = Result(whiteFirst ? ResultType::win : ResultType::loss);
        }
    }

    // The result is White's: win means that the White player won, loss that Black did.
    static void complete(MatchRecord* r, ResultType result)
    {
        r->state = MatchRecord::completed;
        r->result = Result(result);
    }

    // Unordered pairs of names of the playable records of a round.
    std::set<std::pair<std::string, std::string>> pairsOf(int round) const
    {
        std::set<std::pair<std::string, std::string>> pairs;
        for (const auto* r : roundRecords(round)) {
            // minmax puts the two names in order, so A-B and B-A are one entry, and the set folds
            // several games of a pair into one. Byes are passed over because they have no second
            // name.
            if (r->isValid()) pairs.insert(std::minmax(r->players[0], r->players[1]));
        }
        return pairs;
    }
};

TEST_F(PairingTest, KnockoutOfEightRunsThreeRounds)
{
    auto d = definition(TourType::knockout, 8, 2);
    // The return value counts pairs, not games: eight players make 4 pairs, and two games each
    // give the 8 records checked next.
    ASSERT_EQ(d.createMatchList(list, true), 4);
    ASSERT_EQ(list.size(), 8u);
    std::map<int, int> perPair;
    for (const auto* r : list) {
        EXPECT_EQ(r->round, 0);
        perPair[r->pairId]++;
    }
    EXPECT_EQ(perPair.size(), 4u);
    for (const auto& e : perPair) EXPECT_EQ(e.second, 2);

    finishRound(0);
    // The player list can be empty for a knockout, as the next round is drawn from the winners
    // found in the match list. Four winners make 2 pairs and so 4 games.
    ASSERT_TRUE(d.createNextRoundMatches(list, {}));
    EXPECT_EQ(roundRecords(1).size(), 4u);
    EXPECT_EQ(pairsOf(1).size(), 2u);

    finishRound(1);
    ASSERT_TRUE(d.createNextRoundMatches(list, {}));
    EXPECT_EQ(roundRecords(2).size(), 2u);
    EXPECT_EQ(pairsOf(2).size(), 1u);

    finishRound(2);
    EXPECT_FALSE(d.createNextRoundMatches(list, {}));   // a single winner ends it
    auto winners = d.getKnockoutWinnerList(list);
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0].name, "E1");   // the first name won every game
}

TEST_F(PairingTest, KnockoutOfFiveHasACompletedBye)
{
    auto d = definition(TourType::knockout, 5, 1);
    ASSERT_EQ(d.createMatchList(list, true), 3);   // two pairs and the bye
    ASSERT_EQ(list.size(), 3u);
    // The bye is put at the front of the list, ahead of the real pairs. The free player takes the
    // White slot, so a win for White is a win for that player.
    const MatchRecord* bye = list[0];
    EXPECT_FALSE(bye->whiteName().empty());
    EXPECT_TRUE(bye->blackName().empty());
    EXPECT_EQ(bye->result.result, ResultType::win);
    EXPECT_EQ(bye->state, MatchRecord::completed);   // nothing to start
    EXPECT_EQ(bye->timerIds[0], -1);
    EXPECT_EQ(bye->timerIds[1], -1);
    EXPECT_EQ(d.byeCountMap.at(bye->whiteName()), 1);
    for (size_t i = 1; i < 3; ++i) EXPECT_TRUE(list[i]->isValid());

    // Only the two real games are completed here; the bye keeps its result. Its player must then
    // appear among the winners, or the next round would lose one.
    finishRound(0);
    auto winners = d.getKnockoutWinnerList(list);
    ASSERT_EQ(winners.size(), 3u);
    EXPECT_TRUE(std::any_of(winners.begin(), winners.end(),
                            [&](const TourPlayer& p) { return p.name == bye->whiteName(); }));
}

TEST_F(PairingTest, ByesGoToPlayersWithoutOne)
{
    auto d = definition(TourType::swiss, 3, 1);
    std::vector<TourPlayer> players;
    for (const auto& n : engineOrder) players.emplace_back(n);
    // E3 is not in the map, which counts as no bye so far, so it is chosen before E1 with one and
    // E2 with two.
    d.byeCountMap = {{"E1", 1}, {"E2", 2}};
    d.pairingMatchList(list, players, 0, true, SeedingMode::none, true);
    EXPECT_EQ(list[0]->whiteName(), "E3");
    EXPECT_EQ(d.byeCountMap["E3"], 1);

    // Everyone has had one: the least-byed gets another, with the warning.
    for (auto* r : list) delete r;
    list.clear();
    // E2 and E3 are level with one bye each, and the one that comes first in the player list gets
    // it.
    d.byeCountMap = {{"E1", 2}, {"E2", 1}, {"E3", 1}};
    // The captured text is compared as a whole, so any other output to stderr during the pairing
    // would fail the test too.
    testing::internal::CaptureStderr();
    d.pairingMatchList(list, players, 0, true, SeedingMode::none, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: all players have been bye (odd players who got free wins).\n");
    EXPECT_EQ(list[0]->whiteName(), "E2");
    EXPECT_EQ(d.byeCountMap["E2"], 2);
}

TEST_F(PairingTest, TieBreakGamesUntilOneIsDecisive)
{
    auto d = definition(TourType::knockout, 2, 2);
    ASSERT_EQ(d.createMatchList(list, true), 1);
    ASSERT_EQ(list.size(), 2u);
    // Each wins once, with White.
    complete(list[0], ResultType::win);
    // One game of the pair is still unplayed. Extending now would be too early, since the second
    // game may yet decide the pair.
    d.checkToExtendMatches(list, list[0]->gameIdx);
    EXPECT_EQ(list.size(), 2u);   // the pair is not finished yet
    complete(list[1], ResultType::win);
    // The sides were swapped for the second game, so two wins for White give each player one. The
    // pair is level at 1-1 and a third game is added.
    d.checkToExtendMatches(list, list[1]->gameIdx);
    ASSERT_EQ(list.size(), 3u);
    const MatchRecord* tie = list[2];
    // The extra game joins the same pair and round, since the winner is worked out over the pair's
    // games. It must start clean, without the result of an earlier game, and takes the next free
    // index, 2.
    EXPECT_EQ(tie->pairId, list[0]->pairId);
    EXPECT_EQ(tie->round, 0);
    EXPECT_EQ(tie->state, MatchRecord::unplayed);
    EXPECT_TRUE(tie->result.isNone());
    EXPECT_EQ(tie->gameIdx, 2);

    complete(list[2], ResultType::draw);
    d.checkToExtendMatches(list, 2);
    ASSERT_EQ(list.size(), 4u);   // a draw adds another
    // Black wins the fourth game, which makes it 2-1 with one draw. The pair is decided and the
    // list stays at four.
    complete(list[3], ResultType::loss);
    d.checkToExtendMatches(list, 3);
    EXPECT_EQ(list.size(), 4u);
    auto winners = d.getKnockoutWinnerList(list);
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0].name, list[3]->blackName());

    // Round robin never extends.
    d.type = TourType::roundRobin;
    // Turning the last game into a draw makes the pair level again, which would add a game in a
    // knockout. Only the changed type keeps the list as it is.
    complete(list[3], ResultType::draw);
    d.checkToExtendMatches(list, 3);
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(PairingTest, WithoutSwappingTheBlackPlayerGoesOn)
{
    auto d = definition(TourType::knockout, 2, 2);
    // With this off, the same player has White in both games, so a level score does not mean equal
    // conditions.
    d.swapPairSides = false;
    d.createMatchList(list, true);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0]->whiteName(), list[1]->whiteName());
    complete(list[0], ResultType::win);
    // A win and a loss for White give 1-1. Here the colours settle the tie and no extra game is
    // made: the player who had Black twice goes on.
    complete(list[1], ResultType::loss);
    d.checkToExtendMatches(list, 1);
    EXPECT_EQ(list.size(), 2u);   // wins 1-1 but White games 2-0
    auto winners = d.getKnockoutWinnerList(list);
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0].name, list[0]->blackName());
}

TEST_F(PairingTest, SeedingOrders)
{
    auto d = definition(TourType::knockout, 6, 1);
    std::vector<TourPlayer> players;
    for (int i = 0; i < 6; ++i) {
        TourPlayer p(engineOrder[i]);
        p.configElo = 3000 - 100 * i;   // E1 strongest
        players.push_back(p);
    }
    // The list is handed over weakest first, so the expected pairs can only come from sorting by
    // rating, not from the order given.
    std::reverse(players.begin(), players.end());

    using Pairs = std::set<std::pair<std::string, std::string>>;
    // Six players rated 3000 down to 2500: the first meets the last, then the two next to them,
    // and so on inwards.
    d.pairingMatchList(list, players, 0, true, SeedingMode::strongestWeakest, true);
    EXPECT_EQ(pairsOf(0), (Pairs{{"E1", "E6"}, {"E2", "E5"}, {"E3", "E4"}}));

    for (auto* r : list) delete r;
    list.clear();
    // Neighbours in rating meet: 3000 with 2900, 2800 with 2700, 2600 with 2500.
    d.pairingMatchList(list, players, 0, true, SeedingMode::similarElo, true);
    EXPECT_EQ(pairsOf(0), (Pairs{{"E1", "E2"}, {"E3", "E4"}, {"E5", "E6"}}));

    // Seeding for the first round only: later rounds are shuffled.
    bool sawOther = false;
    // Six players can be paired in 15 ways, so a shuffle may hit the seeded pairs by chance.
    // Trying up to 40 times and stopping at the first other result keeps that from failing the
    // test.
    for (int k = 0; k < 40 && !sawOther; ++k) {
        for (auto* r : list) delete r;
        list.clear();
        d.pairingMatchList(list, players, 1, true, SeedingMode::similarElo, true);
        sawOther = pairsOf(1) != Pairs{{"E1", "E2"}, {"E3", "E4"}, {"E5", "E6"}};
    }
    EXPECT_TRUE(sawOther);
    // ... and without that flag later rounds are seeded too.
    for (auto* r : list) delete r;
    list.clear();
    // The last argument is what limits seeding to the first round; with false, round 1 is seeded
    // like round 0.
    d.pairingMatchList(list, players, 1, true, SeedingMode::similarElo, false);
    EXPECT_EQ(pairsOf(1), (Pairs{{"E1", "E2"}, {"E3", "E4"}, {"E5", "E6"}}));
}

TEST_F(PairingTest, PairingTimerIdsAndCounting)
{
    auto d = definition(TourType::swiss, 4, 2);
    // With the create flag off, the call only counts and adds nothing to the list. This form
    // counts games: 2 pairs of 2 games make 4. With five players the bye is not counted, so it is
    // 4 again.
    EXPECT_EQ(d.pairingMatchList(list, engineOrder, false, SeedingMode::none, true), 4);
    EXPECT_EQ(d.pairingMatchList(list, engineNames(5), false, SeedingMode::none, true), 4);
    EXPECT_TRUE(list.empty());

    // In this mode each player has a timer of its own, looked up by name. E1 gets 7 on whichever
    // side it plays, and names missing from the map fall back to 0.
    d.timeControllerRecord.multimode = MultiType::multi;
    d.playerTimerIdMap = {{"E1", 7}};
    d.createMatchList(list, true);
    ASSERT_EQ(list.size(), 4u);
    for (const auto* r : list) {
        for (int sd = 0; sd < 2; ++sd) EXPECT_EQ(r->timerIds[sd], r->players[sd] == "E1" ? 7 : 0);
    }
    for (auto* r : list) delete r;
    list.clear();
    // The map still holds 7 for E1, but this mode must ignore it and give both sides timer 0.
    d.timeControllerRecord.multimode = MultiType::armageddon;
    d.createMatchList(list, true);
    for (const auto* r : list) {
        EXPECT_EQ(r->timerIds[0], 0);
        EXPECT_EQ(r->timerIds[1], 0);
    }
}

TEST_F(PairingTest, ShouldSwapSidesCountsColours)
{
    // The constructor takes White first, so these three records give A Black twice and White once,
    // and B the reverse. The answer has to depend on the order in which the two names are passed.
    list.push_back(new MatchRecord("B", "A", false, -1, -1));   // A Black, B White
    list.push_back(new MatchRecord("B", "A", false, -1, -1));
    list.push_back(new MatchRecord("A", "B", false, -1, -1));   // A White
    EXPECT_TRUE(TourMngData::shouldSwapSides(list, "A", "B"));
    EXPECT_FALSE(TourMngData::shouldSwapSides(list, "B", "A"));
}

TEST_F(PairingTest, SwissRoundsNeverRepeatAPair)
{
    auto d = definition(TourType::swiss, 8, 1);
    // Eight players have seven opponents each, so seven rounds of 4 games use up all 28 possible
    // pairs. That makes this the tightest schedule without a repeat.
    d.swissRounds = 7;
    ASSERT_EQ(d.createMatchList(list, true), 4);
    std::set<std::pair<std::string, std::string>> met = pairsOf(0);
    std::vector<TourPlayer> players;
    for (const auto& n : engineOrder) players.emplace_back(n);
    for (int round = 1; round < 7; ++round) {
        finishRound(round - 1);
        testing::internal::CaptureStderr();
        const bool made = d.createNextRoundMatches(list, players);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(made) << round;
        // insert reports false for a pair that is already there, so the set both remembers and
        // checks the pairs met so far.
        for (const auto& p : pairsOf(round)) EXPECT_TRUE(met.insert(p).second) << p.first << "-" << p.second;
        // Late rounds may have no complete pairing left; then the error says so.
        if (err.empty()) {
            // A full round is demanded only when nothing was reported. Rounds are paired one at a
            // time, and earlier choices can leave a late round without a complete pairing.
            EXPECT_EQ(pairsOf(round).size(), 4u);
        }
    }
    finishRound(6);
    EXPECT_FALSE(d.createNextRoundMatches(list, players));   // rounds 0..6 played
}

TEST_F(PairingTest, SwissWithoutCompletePairingUsesTheLongest)
{
    auto d = definition(TourType::swiss, 4, 1);
    // E1 has met everyone: only E2..E4 can meet, one of them pairs with another.
    for (const char* other : {"E2", "E3", "E4"}) {
        // These records stand for games already played and keep the default round 0, so pairsOf(1)
        // below sees only the newly made pair.
        auto* r = new MatchRecord("E1", other, false, -1, -1);
        list.push_back(r);
    }
    std::vector<TourPlayer> players;
    for (const auto& n : engineOrder) players.emplace_back(n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.pairingMatchList(list, players, 1, true, SeedingMode::none, true), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: cannot arrange for some games.\n");
    auto pairs = pairsOf(1);
    ASSERT_EQ(pairs.size(), 1u);
    // Each pair is stored in order and E1 is the smallest name, so looking at the first name is
    // enough to show that E1 isn't in it.
    EXPECT_NE(pairs.begin()->first, "E1");
}

// Field of 64 over ten rounds with random results (many score groups), then a
// round in which three players have met everyone else: no complete pairing
// exists, and an unbounded search over all pairings would never end.
TEST_F(PairingTest, SixtyFourPlayersPairQuickly)
{
    auto d = definition(TourType::swiss, 64, 1);
    d.swissRounds = 12;
    // The fixed seed gives the same results, and so the same score groups, on every run.
    std::mt19937 random(12345);
    std::vector<TourPlayer> players;
    for (const auto& n : engineOrder) players.emplace_back(n);

    ASSERT_EQ(d.createMatchList(list, true), 32);
    std::set<std::pair<std::string, std::string>> met = pairsOf(0);
    // Round 0 and these ten make eleven rounds, one below the twelve allowed, so the round limit
    // can't be what ends the loop.
    for (int round = 1; round < 11; ++round) {
        for (auto* r : roundRecords(round - 1)) {
            complete(r, static_cast<ResultType>(1 + random() % 3));
        }
        ASSERT_TRUE(d.createNextRoundMatches(list, players));
        auto pairs = pairsOf(round);
        EXPECT_EQ(pairs.size(), 32u) << round;
        for (const auto& p : pairs) EXPECT_TRUE(met.insert(p).second);
    }

    for (auto* r : list) delete r;
    list.clear();
    // E1 to E3 have now met the other 61 players but not each other. One pair can be made among
    // the three, and 61 players give 30 more, so 31 pairs is the most possible instead of 32.
    for (int a = 0; a < 3; ++a) {
        for (int b = 3; b < 64; ++b) list.push_back(new MatchRecord(engineOrder[a], engineOrder[b], false, -1, -1));
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.pairingMatchList(list, players, 1, true, SeedingMode::none, true), 31);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: cannot arrange for some games.\n");
    EXPECT_EQ(pairsOf(1).size(), 31u);
}

// Largest matching by brute force over subsets, for checking small graphs.
int bruteForceMatching(const std::vector<std::vector<char>>& allowed)
{
    const int n = static_cast<int>(allowed.size());
    // Indexed by a bit mask of the players still free, with -1 for not worked out yet. The size is
    // 2 to the power n, which is fine for the up to 12 players used here.
    std::vector<int> memo(1 << n, -1);
    std::function<int(int)> best = [&](int mask) {
        if (mask == 0) return 0;
        // The reference stays good through the recursion below because memo is never resized after
        // its creation.
        int& m = memo[mask];
        if (m >= 0) return m;
        // The lowest free player either stays alone or is paired with a higher one; taking the
        // better covers all matchings. An empty mask has returned earlier, as __builtin_ctz has no
        // defined result for 0.
        int p = __builtin_ctz(mask);
        int rest = mask & ~(1 << p);
        m = best(rest);
        for (int q = p + 1; q < n; ++q) {
            if ((rest >> q & 1) && allowed[p][q]) m = std::max(m, 1 + best(rest & ~(1 << q)));
        }
        return m;
    };
    return best((1 << n) - 1);
}

// The first complete pairing in search order (lowest free player, candidates
// in seeding order), found by plain backtracking.
bool firstCompletePairing(const std::vector<std::vector<char>>& allowed, bool downwards, std::vector<char>& used,
                          std::vector<std::pair<int, int>>& out)
{
    const int n = static_cast<int>(allowed.size());
    int p = 0;
    while (p < n && used[p]) ++p;
    if (p == n) return true;
    used[p] = 1;
    for (int k = 0; k < n - p - 1; ++k) {
        // For n = 6 and p = 0, downwards tries 5, 4, 3, 2, 1 and upwards 1, 2, 3, 4, 5. Players
        // below p are all used already, so neither direction needs to look at them.
        const int q = downwards ? n - 1 - k : p + 1 + k;
        if (used[q] || !allowed[p][q]) continue;
        used[q] = 1;
        out.emplace_back(p, q);
        // On success, used and out are left filled for the caller. On failure each step takes back
        // its own marks, so both end up as they were. With an odd number of players the last one
        // finds no partner and the answer is false.
        if (firstCompletePairing(allowed, downwards, used, out)) return true;
        out.pop_back();
        used[q] = 0;
    }
    used[p] = 0;
    return false;
}

TEST_F(PairingTest, SearchFindsLargestAndPreferredPairings)
{
    std::mt19937 random(777);
    TourMngData d;
    for (int trial = 0; trial < 300; ++trial) {
        // Between 2 and 12 players, odd numbers included, and 0 to 89 percent of the pairs already
        // played, so trials range from free choice to hardly any pairing left.
        const int n = 2 + static_cast<int>(random() % 11);
        const int density = static_cast<int>(random() % 90);
        std::vector<TourPlayer> players(n);
        std::set<unsigned long long> played;
        std::vector<std::vector<char>> allowed(n, std::vector<char>(n, 0));
        for (int i = 0; i < n; ++i) {
            // The index must equal the row in allowed, since the pairs come back as these indices
            // and are checked against that table.
            players[i].idx = i;
            for (int j = i + 1; j < n; ++j) {
                if (static_cast<int>(random() % 100) < density) {
                    // A pair is packed into 64 bits, the first player in the low half and the
                    // second in the high half. Both orders are entered, so 2 and 5 are found as
                    // 2-5 and as 5-2.
                    played.insert(static_cast<unsigned long long>(i) | (static_cast<unsigned long long>(j) << 32));
                    played.insert(static_cast<unsigned long long>(j) | (static_cast<unsigned long long>(i) << 32));
                } else {
                    allowed[i][j] = allowed[j][i] = 1;
                }
            }
        }
        for (auto mode : {SeedingMode::similarElo, SeedingMode::strongestWeakest}) {
            std::vector<unsigned long long> best, current;
            std::set<int> used;
            // Returns true only when everybody could be paired. Otherwise best still holds the
            // largest pairing found, and its size is compared with the brute-force answer.
            const bool complete = d.pairingMatchListRecusive(best, current, used, players, played, mode);
            EXPECT_EQ(static_cast<int>(best.size()), bruteForceMatching(allowed)) << trial;
            std::set<int> seen;
            for (auto code : best) {
                const int a = static_cast<int>(code & 0xffffffff), b = static_cast<int>(code >> 32);
                EXPECT_TRUE(allowed[a][b]);
                // One set for both halves of the code shows that no player turns up twice, on
                // either side.
                EXPECT_TRUE(seen.insert(a).second);
                EXPECT_TRUE(seen.insert(b).second);
            }
            // Out of budget at once: the plain largest matching, still valid.
            const auto quick = preferredPairing(allowed, std::vector<char>(n, 1),
                                                mode == SeedingMode::strongestWeakest, 0);
            // A budget of 0 may cost the preferred order of opponents, but not the number of
            // pairs.
            EXPECT_EQ(quick.size(), best.size());
            std::set<int> quickSeen;
            for (const auto& pq : quick) {
                EXPECT_TRUE(allowed[pq.first][pq.second]);
                EXPECT_TRUE(quickSeen.insert(pq.first).second);
                EXPECT_TRUE(quickSeen.insert(pq.second).second);
            }

            std::vector<char> mark(n, 0);
            std::vector<std::pair<int, int>> expected;
            const bool exists = firstCompletePairing(allowed, mode == SeedingMode::strongestWeakest, mark, expected);
            EXPECT_EQ(complete, exists);
            // The exact pairs are compared only when a complete pairing exists. They must match
            // one by one and in the same order, the lower index in the low half.
            if (exists) {
                ASSERT_EQ(best.size(), expected.size());
                for (size_t k = 0; k < best.size(); ++k) {
                    EXPECT_EQ(static_cast<int>(best[k] & 0xffffffff), expected[k].first);
                    EXPECT_EQ(static_cast<int>(best[k] >> 32), expected[k].second);
                }
            }
        }
    }
}

}  // namespace

TEST_F(PairingTest, TenThousandPlayerKnockoutPairsItsFirstRoundPlainly)
{
    TourMngData d = definition(TourType::knockout, 10000, 1);
    // No seeding is asked for, so this is about size alone: 10000 players must give 5000 pairs
    // with each name used exactly once.
    d.seedingMode = SeedingMode::none;
    ASSERT_EQ(d.createMatchList(list, true), 5000);
    std::set<std::string> seen;
    for (const auto* r : list) {
        EXPECT_TRUE(seen.insert(r->whiteName()).second) << r->whiteName();
        EXPECT_TRUE(seen.insert(r->blackName()).second) << r->blackName();
    }
    EXPECT_EQ(seen.size(), 10000u);
}

TEST_F(PairingTest, MatchListsBeyondTheLimitAreRefusedBeforeAnyRecord)
{
    struct Case {
        TourType type;
        int players, gamesPerPair;
        const char* games;
    };
    // The counts have to be worked out in more than 32 bits, as 2147483647 is already the largest
    // int. 1500 players make 1500 * 1499 / 2 = 1124250 pairs. Four Swiss players play 2 * 1000000
    // games a round, so 12000000 covers six rounds: the limit looks at the whole tournament, not
    // just the first round.
    const Case cases[] = {
        {TourType::roundRobin, 2, 2147483647, "2147483647"},
        {TourType::roundRobin, 1500, 1, "1124250"},
        {TourType::knockout, 2, 2147483647, "2147483647"},
        {TourType::swiss, 4, 1000000, "12000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.games);
        TourMngData d = definition(c.type, c.players, c.gamesPerPair);
        testing::internal::CaptureStderr();
        EXPECT_EQ(d.createMatchList(list, true), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        // The refusal has to come before the first record is made; building millions of them first
        // would use up the memory the limit is there to save.
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(err, std::string("Error: the tournament would have ") + c.games +
                           " games, more than the limit of 1000000: lower \"games per pair\" or the number of "
                           "players.\n");
    }
    // At the limit itself the list is made.
    TourMngData d = definition(TourType::roundRobin, 2, 1000000);
    // One pair with 1000000 games is exactly the limit, and only more than that is refused.
    EXPECT_EQ(d.createMatchList(list, false), 1000000);
}
