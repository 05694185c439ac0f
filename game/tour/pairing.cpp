// Knockout and Swiss rounds: byes, the pairing of a round, colours of a new
// pair, knockout winners, tie-break games and the next round.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/report/report.h"
#include "game/tour/listshuffle.h"
#include "game/tour/matchrecord.h"
#include "game/tour/pairmatcher.h"
#include "game/tour/tourmngdata.h"

namespace quorvel {

namespace {

// The first index fills the low 32 bits and the second the high 32, so (2, 5) and (5, 2) give
// different codes and a lookup of "have these two met" must try both orders. The step through
// uint32_t keeps a negative first index from spreading its sign bits over the second.
unsigned long long pairCode(int first, int second)
{
    return static_cast<unsigned long long>(static_cast<uint32_t>(first)) |
           (static_cast<unsigned long long>(static_cast<uint32_t>(second)) << 32);
}

int codeFirst(unsigned long long code) { return static_cast<int>(code & 0xffffffffULL); }
int codeSecond(unsigned long long code) { return static_cast<int>(code >> 32); }

// Path searches (each up to n*n steps) for testing preferred pairs: far above
// what a real field needs, and still well under a second.
int64_t searchBudget(int n)
{
    // At least 1, so an empty field does not divide by zero. For 100 players the budget is
    // 50000000 / 10000 = 5000 searches; for 1000 players that quotient is 50, and the floor of 4 *
    // n gives 4000 instead.
    const int64_t squares = std::max<int64_t>(1, static_cast<int64_t>(n) * n);
    return std::max<int64_t>(4 * static_cast<int64_t>(n), 50000000 / squares);
}

}  // namespace

// Extends the pairs in current to a pairing of the whole field, leaving out the players in used.
// The codes in best are indexes into players as ordered now, so the caller must not reorder it
// before reading them. True means that the pairs cover all n players; on false best still holds
// the pairs that were found. An empty field gives false.
bool TourMngData::pairingMatchListRecusive(std::vector<unsigned long long>& best,
                                           std::vector<unsigned long long>& current, std::set<int>& used,
                                           const std::vector<TourPlayer>& players,
                                           const std::set<unsigned long long>& playedPairs, SeedingMode mode)
{
    const int n = static_cast<int>(players.size());
    best = current;
    if (n == 0) return false;

    std::vector<char> active(n, 1);
    for (int i : used) {
        if (i >= 0 && i < n) active[i] = 0;
    }
    // These pairs are already in best, so their players must not be offered to the matcher a
    // second time.
    for (auto code : current) {
        for (int i : {codeFirst(code), codeSecond(code)}) {
            if (i >= 0 && i < n) active[i] = 0;
        }
    }

    if (playedPairs.empty()) {
        // Everyone may meet everyone (a first round): the preferred pairing
        // is plain, and the n-by-n search would take minutes for a big field.
        std::vector<int> free;
        for (int i = 0; i < n; ++i) {
            if (active[i]) free.push_back(i);
        }
        const size_t pairCount = free.size() / 2;
        for (size_t k = 0; k < pairCount; ++k) {
            // With six free players 0 to 5, strongestWeakest gives 0-5, 1-4, 2-3; the other modes
            // pair neighbours, 0-1, 2-3, 4-5. With an odd number one player stays without a pair.
            const bool strongestWeakest = mode == SeedingMode::strongestWeakest;
            const int first = strongestWeakest ? free[k] : free[2 * k];
            const int second = strongestWeakest ? free[free.size() - 1 - k] : free[2 * k + 1];
            best.push_back(pairCode(first, second));
        }
    } else {
        pairWithPlayedPairs(best, active, playedPairs, mode);
    }

    for (auto code : best) {
        used.insert(codeFirst(code));
        used.insert(codeSecond(code));
    }
    return static_cast<int>(best.size()) * 2 == n;
}

// Appends pairs to best, so what is already there stays. Players whose active entry is 0 are left
// to the matcher to skip.
void TourMngData::pairWithPlayedPairs(std::vector<unsigned long long>& best, const std::vector<char>& active,
                                      const std::set<unsigned long long>& playedPairs, SeedingMode mode)
{
    const int n = static_cast<int>(active.size());
    std::vector<std::vector<char>> allowed(n, std::vector<char>(n, 0));
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            // A pair is barred if it was played in either order. The matrix is kept symmetric, and
            // its diagonal stays 0 because j starts above i, so nobody is allowed to meet himself.
            const bool ok = !playedPairs.count(pairCode(i, j)) && !playedPairs.count(pairCode(j, i));
            allowed[i][j] = allowed[j][i] = ok ? 1 : 0;
        }
    }

    const auto pairs = preferredPairing(allowed, active, mode == SeedingMode::strongestWeakest, searchBudget(n));
    for (const auto& pq : pairs) best.push_back(pairCode(pq.first, pq.second));
}

int TourMngData::pairingMatchList(std::vector<MatchRecord*>& list, const std::vector<std::string>& names,
                                  bool create, SeedingMode mode, bool firstRoundOnly)
{
    // Without create this is a count of games, not pairs, and a bye adds nothing: 7 names with 2
    // games per pair give 3 * 2 = 6. With create the result is the other overload's count of
    // pairings.
    if (!create) return static_cast<int>(names.size() / 2) * gamePerPair;
    std::vector<TourPlayer> players;
    players.reserve(names.size());
    for (const auto& name : names) players.emplace_back(name);
    return pairingMatchList(list, players, 0, true, mode, firstRoundOnly);
}

// Pairs one round and returns its number of pairings, a bye counted as one: 7 players give 3 + 1 =
// 4. players is taken by value because the bye is removed from it and the rest reordered. Without
// create the list and the bye counts stay untouched.
int TourMngData::pairingMatchList(std::vector<MatchRecord*>& list, std::vector<TourPlayer> players, int round,
                                  bool create, SeedingMode mode, bool firstRoundOnly)
{
    const int count = static_cast<int>(players.size());
    if (count < 2) return 0;
    const bool odd = (count & 1) != 0;

    if (odd) {
        int bye = -1;
        if (create) {
            // Ten random draws look for a player without a bye; if they all miss, the scan below
            // takes the first such player in list order, so one is found whenever one exists.
            for (int k = 0; k < 10 && bye < 0; ++k) {
                const int i = std::rand() % count;
                if (!byeCountMap.count(players[i].name)) bye = i;
            }
            for (int i = 0; i < count && bye < 0; ++i) {
                if (!byeCountMap.count(players[i].name)) bye = i;
            }
            if (bye >= 0) {
                byeCountMap[players[bye].name] = 1;
            } else {
                // Everyone has an entry in the map here, so the fewest byes decide and the
                // earliest player wins a tie: counts 2, 1, 1 choose the second.
                bye = 0;
                for (int i = 1; i < count; ++i) {
                    if (byeCountMap[players[i].name] < byeCountMap[players[bye].name]) bye = i;
                }
                byeCountMap[players[bye].name] += 1;
                report(ReportKind::warning, "Warning: all players have been bye (odd players who got free wins).");
            }
        } else {
            bye = 0;
        }

        // Copied before the erase, which would leave a reference to the element pointing at
        // another player or past the end.
        const std::string byeName = players[bye].name;
        players.erase(players.begin() + bye);
        if (create) {
            // A bye is a won game from the start: nothing to play, nothing to fail.
            MatchRecord record(byeName, std::string(), false, -1, -1);
            // The name was passed first without a swap, so the player has White, and a win is a
            // win for White; the knockout tally then sends him on against the empty name.
            record.result = Result(ResultType::win);
            record.state = MatchRecord::completed;
            record.round = round;
            record.pairId = std::rand();
            addMatchRecord_simple(list, record);
        }
    }

    if (create) {
        if (mode == SeedingMode::none || (firstRoundOnly && round > 0)) {
            // The shuffle alone decides who meets whom; setting the mode to none makes the pairing
            // below take neighbours of the shuffled order.
            fisherYatesShuffle(players);
            mode = SeedingMode::none;
        } else {
            std::stable_sort(players.begin(), players.end(),
                             [](const TourPlayer& a, const TourPlayer& b) { return a.configElo > b.configElo; });
        }
    }

    // Taken after the bye and the reordering, since the pair codes refer to these final positions.
    std::map<std::string, int> position;
    for (size_t i = 0; i < players.size(); ++i) {
        players[i].idx = static_cast<int32_t>(i);
        position[players[i].name] = static_cast<int>(i);
    }

    std::set<unsigned long long> playedPairs;
    // Only Swiss rounds after round 0 avoid repeats. Byes are skipped for their empty name, and so
    // are games of players outside this round's field, among them the one who has just received
    // the bye.
    if (type == TourType::swiss && round > 0) {
        for (const auto* r : list) {
            if (r->players[0].empty() || r->players[1].empty()) continue;
            auto a = position.find(r->players[0]), b = position.find(r->players[1]);
            if (a == position.end() || b == position.end()) continue;
            playedPairs.insert(pairCode(a->second, b->second));
            playedPairs.insert(pairCode(b->second, a->second));
        }
    }

    std::vector<unsigned long long> best, current;
    std::set<int> used;
    if (!pairingMatchListRecusive(best, current, used, players, playedPairs, mode)) {
        // An incomplete pairing is reported but not dropped: the pairs found are still scheduled
        // and counted.
        report(ReportKind::error, "Error: cannot arrange for some games.");
    }

    if (create) scheduleSwissPairs(list, players, best, round);
    return static_cast<int>(best.size()) + (odd ? 1 : 0);
}

void TourMngData::scheduleSwissPairs(std::vector<MatchRecord*>& list, const std::vector<TourPlayer>& players,
                                     const std::vector<unsigned long long>& pairs, int round)
{
    const MultiType multi = timeControllerRecord.multimode;
    for (auto code : pairs) {
        const std::string& x = players[codeFirst(code)].name;
        const std::string& y = players[codeSecond(code)].name;
        // Under armageddon both sides get timer id 0 instead of the player's own.
        const int idX = multi == MultiType::armageddon ? 0 : playerTimerId(x);
        const int idY = multi == MultiType::armageddon ? 0 : playerTimerId(y);
        // The swap flag puts x on Black: ask with y first, so whoever had
        // Black more often against the other gets White.
        MatchRecord record(x, y, shouldSwapSides(list, y, x), idX, idY);
        record.round = round;
        addMatchRecord(list, record);
    }
}

// True when x had Black more often than White in his games against y; games against others do not
// count. Black twice and White once gives true; an equal count, including no games at all, is
// decided at random.
bool TourMngData::shouldSwapSides(const std::vector<MatchRecord*>& list, const std::string& x, const std::string& y)
{
    int xBlack = 0, xWhite = 0;
    for (const auto* r : list) {
        if (r->blackName() == x && r->whiteName() == y) ++xBlack;
        else if (r->whiteName() == x && r->blackName() == y) ++xWhite;
    }
    if (xBlack != xWhite) return xBlack > xWhite;
    return (std::rand() & 1) != 0;
}

// Tallies the last round by pairId and returns one winner per pair, in pairId order. Record states
// are not looked at, so the answer is final only once that round is finished.
std::vector<TourPlayer> TourMngData::getKnockoutWinnerList(std::vector<MatchRecord*>& list)
{
    const int lastRound = getLastRound(list);
    struct PairTally {
        TourPlayer a, b;   // a: Black, b: White of the pair's first record
    };
    std::map<int, PairTally> pairs;

    for (const auto* r : list) {
        if (r->round != lastRound) continue;
        auto it = pairs.find(r->pairId);
        if (it == pairs.end()) {
            PairTally tally;
            tally.a.name = r->blackName();
            tally.b.name = r->whiteName();
            it = pairs.emplace(r->pairId, tally).first;
        }
        PairTally& t = it->second;
        if (r->result.result == ResultType::win || r->result.result == ResultType::loss) {
            const std::string& winner = r->result.result == ResultType::win ? r->whiteName() : r->blackName();
            (winner == t.b.name ? t.b : t.a).winCount++;
        }
        // Colours are matched by name because they may change between the games of a pair. Draws
        // count here too, though they add no win.
        if (r->whiteName() == t.b.name) {
            t.b.whiteGameCount++;
            t.a.blackGameCount++;
        } else {
            t.a.whiteGameCount++;
            t.b.blackGameCount++;
        }
    }

    std::vector<TourPlayer> winners;
    for (const auto& entry : pairs) {
        const TourPlayer& a = entry.second.a;
        const TourPlayer& b = entry.second.b;
        // On equal wins the player with fewer White games goes on: 1 win each with White once for
        // a and twice for b sends a on. If these are equal as well, b goes on.
        bool aWins = a.winCount > b.winCount ||
                     (a.winCount == b.winCount && a.whiteGameCount < b.whiteGameCount);
        TourPlayer w = aWins ? a : b;
        // With every rating at 0 the stable sort by Elo leaves the winners in the order built
        // here.
        w.configElo = 0;
        winners.push_back(w);
    }
    return winners;
}

bool TourMngData::createNextKnockoutMatchList(std::vector<MatchRecord*>& list)
{
    auto winners = getKnockoutWinnerList(list);
    const int round = list.empty() ? 1 : getLastRound(list) + 1;
    // A single remaining winner gives 0 pairings and so false, which ends the knockout.
    return pairingMatchList(list, winners, round, true, seedingMode, seeding1stRound) > 0;
}

bool TourMngData::createNextSwisstMatchList(std::vector<MatchRecord*>& list, std::vector<TourPlayer>& players)
{
    const int round = list.empty() ? 1 : getLastRound(list) + 1;
    // Rounds count from 0, so with swissRounds 5 the last one is round 4.
    if (round >= swissRounds) return false;
    return pairingMatchList(list, players, round, true, seedingMode, seeding1stRound) > 0;
}

bool TourMngData::hasNextRound(std::vector<MatchRecord*> list)
{
    if (list.empty()) return false;
    switch (type) {
    case TourType::knockout:
        return getKnockoutWinnerList(list).size() > 1;
    case TourType::swiss:
        return getLastRound(list) + 1 < swissRounds;
    default:
        return false;
    }
}

// players matters for Swiss alone; a knockout takes its field from the last round's results.
bool TourMngData::createNextRoundMatches(std::vector<MatchRecord*>& list, std::vector<TourPlayer> players)
{
    switch (type) {
    case TourType::knockout:
        return createNextKnockoutMatchList(list);
    case TourType::swiss:
        return createNextSwisstMatchList(list, players);
    default:
        return false;
    }
}

// Adds one tie-break game to the knockout pair of the given game once all its games are completed
// and it is still level.
void TourMngData::checkToExtendMatches(std::vector<MatchRecord*>& list, int gameIdx)
{
    if (type != TourType::knockout || gameIdx < 0) return;

    const MatchRecord* found = nullptr;
    for (const auto* r : list) {
        if (r->gameIdx == gameIdx) {
            found = r;
            break;
        }
    }
    if (!found) return;

    const std::string a = found->blackName(), b = found->whiteName();
    int winsA = 0, winsB = 0, whiteA = 0, whiteB = 0;
    for (const auto* r : list) {
        if (r->pairId != found->pairId) continue;
        if (r->state != MatchRecord::completed) return;
        // Draws are skipped before the White games are counted, so a pair with nothing but draws
        // stands at 0 in all four counts and gets another game.
        if (r->result.result != ResultType::win && r->result.result != ResultType::loss) continue;
        const std::string& winner = r->result.result == ResultType::win ? r->whiteName() : r->blackName();
        (winner == b ? winsB : winsA)++;
        (r->whiteName() == b ? whiteB : whiteA)++;
    }
    if (winsA != winsB || whiteA != whiteB) return;

    MatchRecord copy(*found);
    // The reset keeps the schedule, so the new game stays in the same pair and round and is
    // tallied with it.
    copy.reset4Reuse();
    if (shouldSwapSides(list, copy.blackName(), copy.whiteName())) copy.swapPlayers();
    addMatchRecord_simple(list, copy);
}

// Rebuilds from the records the counts that the choice of a bye reads.
void TourMngData::countByes(const std::vector<MatchRecord*>& list)
{
    byeCountMap.clear();
    for (const auto* r : list) {
        // Equal emptiness means two real players or no player at all; a bye has exactly one name,
        // on either side.
        if (!r || r->players[0].empty() == r->players[1].empty()) continue;
        byeCountMap[r->players[0].empty() ? r->players[1] : r->players[0]] += 1;
    }
}

}  // namespace quorvel
