// Building a match list: round robin and gauntlet lists, the pair steps, the
// player filters, and the random and carousel orderings.
#include <algorithm>
#include <cstdlib>

#include "core/report/report.h"
#include "game/tour/listshuffle.h"
#include "game/tour/matchrecord.h"
#include "game/tour/tourmngdata.h"

namespace quorvel {

// Appends a copy of record if isIncluded lets it in. The copy comes from new and the list holds
// the bare pointer, so whoever empties the list has to delete the records. gameIdx is the place in
// the list, so games turned away leave no gap in the numbers.
void TourMngData::addMatchRecord_simple(std::vector<MatchRecord*>& list, MatchRecord& record)
{
    if (!isIncluded(record)) return;
    record.gameIdx = static_cast<int32_t>(list.size());
    list.push_back(new MatchRecord(record));
}

void TourMngData::addMatchRecord(std::vector<MatchRecord*>& list, MatchRecord& record)
{
    // Drawn once before the loop, because all games of the pair share this number.
    record.pairId = std::rand();
    for (int k = 0; k < gamePerPair; ++k) {
        record.pairGameIdx = k;
        if (isAccepted(record)) addMatchRecord_simple(list, record);
        // The swap happens even if the game was turned away, so the colours depend on pairGameIdx
        // alone: games 0 and 2 have the same player on White, game 1 the other one.
        if (swapPairSides) record.swapPlayers();
    }
}

void TourMngData::_shuffleGame(std::vector<MatchRecord*>& list)
{
    if (list.size() >= 2) fisherYatesShuffle(list);
    // After the shuffle gameIdx has to match the place in the list again, and changed() drops a
    // saved text that still holds the old number.
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->gameIdx = static_cast<int32_t>(i);
        list[i]->changed();
    }
}

// Puts the first games of all pairs ahead of the second games, and so on. A-B 0, A-B 1, A-C 0, A-C
// 1 becomes A-B 0, A-C 0, A-B 1, A-C 1. The sort must be stable, since games with equal keys have
// to keep their order in the list.
void TourMngData::carouselOrder(std::vector<MatchRecord*>& list) const
{
    // Places 0 .. 2^24-1 are grouped; anything beyond keeps its spot after them.
    constexpr int32_t kMaxPlace = (1 << 24) - 1;
    auto place = [](const MatchRecord* r) { return r->pairGameIdx >= 0 && r->pairGameIdx <= kMaxPlace ? r->pairGameIdx : kMaxPlace + 1; };
    auto pass = [this](const MatchRecord* r) {
        if (type != TourType::gauntlet) return 0;
        if (gauntletNameSet.count(r->whiteName())) return 0;
        if (gauntletNameSet.count(r->blackName())) return 1;
        return 2;
    };
    std::stable_sort(list.begin(), list.end(), [&](const MatchRecord* a, const MatchRecord* b) {
        // In a gauntlet the side counts before the place: first all games with a gauntlet player
        // on White, then those with one on Black. For other types pass gives 0 throughout and has
        // no effect.
        const int pa = pass(a), pb = pass(b);
        if (pa != pb) return pa < pb;
        return place(a) < place(b);
    });
}

// Returns the number of games by the pairing rules, before isAccepted and isIncluded turn any
// away, so the list can end up shorter. With create false, round robin and gauntlet only count and
// leave the list alone.
int TourMngData::createMatchList(std::vector<MatchRecord*>& list, bool create)
{
    const std::vector<std::string> names = knownNames();
    const int n = static_cast<int>(names.size());
    if (n < 2) {
        // Counting (the creation dialog does it on every change) says nothing.
        if (create) {
            report(ReportKind::error,
                   "Error: not enough players (" + std::to_string(n) + ") and/or unknown tournament type");
        }
        return 0;
    }

    // Worked out in 64 bits and checked before any record is made, because the count below is a
    // plain int.
    const int64_t games = plannedGameCount(static_cast<int64_t>(n));
    if (games > MaxMatchListSize) {
        if (create) {
            report(ReportKind::error, "Error: the tournament would have " + std::to_string(games) +
                                          " games, more than the limit of " + std::to_string(MaxMatchListSize) +
                                          ": lower \"games per pair\" or the number of players.");
        }
        return 0;
    }

    const MultiType multi = timeControllerRecord.multimode;
    int count = 0;

    switch (type) {
    case TourType::knockout:
    case TourType::swiss:
        // Returns at once, so the game shuffle and the carousel order at the end are not applied
        // to these two types.
        return pairingMatchList(list, names, create, seedingMode, seeding1stRound);

    case TourType::roundRobin:
        for (int i = 0; i + 1 < n; ++i) {
            // Player i meets everyone after him. With 4 players and 2 games per pair the rows add
            // 6 + 4 + 2 = 12 games.
            count += (n - 1 - i) * gamePerPair;
            if (!create) continue;
            for (int j = i + 1; j < n; ++j) {
                const bool armageddon = multi == MultiType::armageddon;
                // The random bit decides who starts on White. In armageddon the first name gets
                // timer 0 and the second timer 1, and each timer stays with its player whichever
                // side he takes.
                MatchRecord record(names[i], names[j], (std::rand() & 1) != 0,
                                   armageddon ? 0 : playerTimerId(names[i]),
                                   armageddon ? 1 : playerTimerId(names[j]));
                record.round = 1;
                addMatchRecord(list, record);
            }
        }
        break;

    case TourType::gauntlet: {
        std::vector<int> gauntletIdx;
        for (int i = 0; i < n; ++i) {
            if (gauntletNameSet.count(names[i])) gauntletIdx.push_back(i);
        }
        if (gauntletIdx.empty()) {
            if (create) report(ReportKind::error, "Error: missing engine configuration for name (case sensitive): ");
            return 0;
        }
        for (int g : gauntletIdx) {
            for (int j = 0; j < n; ++j) {
                // Gauntlet players do not meet each other: 2 of them among 10 players make 2 * 8 =
                // 16 pairs.
                if (std::find(gauntletIdx.begin(), gauntletIdx.end(), j) != gauntletIdx.end()) continue;
                count += gamePerPair;
                if (!create) continue;
                const bool armageddon = multi == MultiType::armageddon;
                MatchRecord record(names[g], names[j], (std::rand() & 1) != 0,
                                   armageddon ? 0 : playerTimerId(names[g]),
                                   armageddon ? 1 : playerTimerId(names[j]));
                // The round is the opponent's place in names counted from 1, so all gauntlet
                // players meet the same opponent in the same round.
                record.round = j + 1;
                addMatchRecord(list, record);
            }
        }
        break;
    }

    default:
        return 0;
    }

    if (create) {
        if (shuffle == ShuffleType::games) {
            _shuffleGame(list);
        } else if (shuffle == ShuffleType::carousel) {
            carouselOrder(list);
        }
    }
    return count;
}

// n has to be the number of known names, because the gauntlet case counts its own players there
// and takes the remaining n - g as opponents. With 10 players and 2 games per pair a round robin
// has 90 games and a knockout 18.
int64_t TourMngData::plannedGameCount(int64_t n) const
{
    const int64_t perPair = std::max<int64_t>(1, gamePerPair);
    switch (type) {
    case TourType::roundRobin:
        return n * (n - 1) / 2 * perPair;
    case TourType::gauntlet: {
        int64_t g = 0;
        for (const auto& name : knownNames()) g += gauntletNameSet.count(name) ? 1 : 0;
        return g * (n - g) * perPair;
    }
    case TourType::knockout:
        // Every pair but the winner's last one leaves one player behind.
        return std::max<int64_t>(0, n - 1) * perPair;
    case TourType::swiss:
        // With an odd number one player sits out each round: 9 players, 5 rounds and 2 games per
        // pair make 5 * 4 * 2 = 40 games.
        return std::max<int64_t>(1, swissRounds) * (n / 2) * perPair;
    default:
        return 0;
    }
}

// Only appends, so games already in the list keep their places and numbers. The result counts the
// new pairs, not games as in createMatchList, and is 0 for an unknown name or a type other than
// round robin and gauntlet.
int TourMngData::addMatchListForNewEngine(std::vector<MatchRecord*>& list, const std::string& name)
{
    if (!verifyName(name) || (type != TourType::roundRobin && type != TourType::gauntlet)) return 0;

    const std::vector<std::string> names = knownNames();
    const MultiType multi = timeControllerRecord.multimode;
    const bool armageddon = multi == MultiType::armageddon;
    int pairs = 0;

    if (type == TourType::roundRobin) {
        for (const auto& other : names) {
            if (other == name) continue;
            // The swap flag puts the first-named player on Black, so ask with
            // the opponent first: whoever had Black more often gets White.
            MatchRecord record(name, other, shouldSwapSides(list, other, name),
                               armageddon || multi == MultiType::single ? 0 : playerTimerId(name),
                               armageddon ? 1 : playerTimerId(other));
            record.round = 1;
            addMatchRecord(list, record);
            ++pairs;
        }
        return pairs;
    }

    for (const auto& g : names) {
        if (g == name || !gauntletNameSet.count(g)) continue;
        MatchRecord record(g, name, (std::rand() & 1) != 0, armageddon ? 0 : playerTimerId(g),
                           armageddon ? 1 : playerTimerId(name));
        // If the new player is the last of the names, this is the same round that createMatchList
        // would give him, j + 1.
        record.round = static_cast<int32_t>(names.size());
        addMatchRecord(list, record);
        ++pairs;
    }
    return pairs;
}

// Rounds are compared with 0 at the start, so an empty list gives 0.
int TourMngData::getLastRound(const std::vector<MatchRecord*>& list) const
{
    int last = 0;
    for (const auto* r : list) last = std::max(last, static_cast<int>(r->round));
    return last;
}

}  // namespace quorvel
