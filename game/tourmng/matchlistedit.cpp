// Editing the match list from the tournament window, while it plays or not.
// Every operation holds matchRecordMutex for its whole work, so it never
// interleaves with the tick's playMatches or matchCompleted. A record in
// play belongs to its running game: the edits leave it alone.
#include <algorithm>
#include <mutex>
#include <set>

#include "core/base/helpers.h"
#include "game/tour/listshuffle.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

namespace {

bool matchesName(const MatchRecord* record, const std::string& name)
{
    return name.empty() || record->players[0] == name || record->players[1] == name;
}

bool inPlay(const MatchRecord* record)
{
    return record->state == MatchRecord::playing;
}

// Played or in play: its game index names its game in the engine log and,
// while it runs, links the game back to its record.
bool keepsItsIndex(const MatchRecord* record)
{
    return record->state == MatchRecord::playing || record->state == MatchRecord::completed ||
           record->moveCount() > 0;
}

// Nothing of it has been played: swapping its sides credits no result to
// the other player.
bool isUnplayed(const MatchRecord* record)
{
    return (record->state == MatchRecord::unplayed || record->state == MatchRecord::error) &&
           record->moveCount() == 0 && record->result.isNone();
}

// Game indexes 0, 1, 2 ... in list order for the records that keep no
// index of their own; they pass over the numbers the others hold.
void renumber(std::vector<MatchRecord*>& list)
{
    std::set<int32_t> held;
    for (const auto* record : list) {
        if (record && keepsItsIndex(record)) held.insert(record->gameIdx);
    }
    int32_t idx = 0;
    for (auto* record : list) {
        if (!record || keepsItsIndex(record)) continue;
        while (held.count(idx)) ++idx;
        record->gameIdx = idx++;
        record->changed();
    }
}

// The next game index after the largest of the list.
int32_t nextGameIdx(const std::vector<MatchRecord*>& list)
{
    int32_t next = 0;
    for (const auto* record : list) {
        if (record) next = std::max(next, record->gameIdx + 1);
    }
    return next;
}

// Ended by illegal move, time-out or crash.
bool hasFaultyEnd(const MatchRecord* record)
{
    if (record->state != MatchRecord::completed) return false;
    const ReasonType reason = record->result.reason;
    return reason == ReasonType::illegalmove || reason == ReasonType::timeout || reason == ReasonType::crash;
}

int compareBy(TourMng::MatchSortBy key, const MatchRecord* a, const MatchRecord* b)
{
    switch (key) {
    case TourMng::MatchSortBy::whiteNames: return threeWay(a->whiteName(), b->whiteName());
    case TourMng::MatchSortBy::blackNames: return threeWay(a->blackName(), b->blackName());
    case TourMng::MatchSortBy::results: return threeWay(a->state, b->state);
    case TourMng::MatchSortBy::crashes: return threeWay(hasFaultyEnd(a), hasFaultyEnd(b));
    case TourMng::MatchSortBy::lengths: return threeWay(a->gameLen, b->gameLen);
    case TourMng::MatchSortBy::pairIds: return threeWay(a->pairId, b->pairId);
    default: return 0;
    }
}

std::string opponentOf(const MatchRecord* record, const std::string& name)
{
    return record->players[0] == name ? record->players[1] : record->players[0];
}

std::set<std::string> opponentsOf(const std::vector<MatchRecord*>& list, const std::string& name)
{
    std::set<std::string> names;
    for (const auto* r : list) {
        if (r && (r->players[0] == name || r->players[1] == name)) names.insert(opponentOf(r, name));
    }
    return names;
}

bool fitsResetType(const MatchRecord* record, TourMng::TourResetType type)
{
    switch (type) {
    case TourMng::TourResetType::timeout: return record->isTimeout();
    case TourMng::TourResetType::crash: return record->isCrashed();
    default: return true;
    }
}

}  // namespace

int TourMng::matchRecordList_clear(const std::string& name)
{
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        std::vector<MatchRecord*> kept;
        for (auto* record : matchRecordList) {
            if (!record) continue;
            if (matchesName(record, name) && !inPlay(record)) {
                delete record;
                ++count;
            } else {
                kept.push_back(record);
            }
        }
        matchRecordList.swap(kept);
    }
    resetAllStats();
    return count;
}

bool TourMng::matchRecordList_erase(int index)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    if (index < 0 || index >= static_cast<int>(matchRecordList.size())) return false;
    MatchRecord* record = matchRecordList[static_cast<size_t>(index)];
    if (record && record->state == MatchRecord::playing) return false;
    delete record;
    matchRecordList.erase(matchRecordList.begin() + index);
    return true;
}

int TourMng::matchRecordList_swap(const std::string& name)
{
    elapsed = 0;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        for (auto* record : matchRecordList) {
            if (!record || !matchesName(record, name) || !isUnplayed(record)) continue;
            // Only the names: the timer ids stay with their sides.
            std::swap(record->players[0], record->players[1]);
            record->changed();
            ++count;
        }
    }
    resetAllStats();
    return count;
}

int TourMng::matchRecordList_shuffle()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    fisherYatesShuffle(matchRecordList);
    renumber(matchRecordList);
    return static_cast<int>(matchRecordList.size());
}

void TourMng::shuffleGames()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    // Played and running records keep their places and game indexes (a
    // running game finds its record by index); the waiting ones are shuffled
    // among their own places and take over their own indexes in order.
    std::vector<size_t> places;
    std::vector<MatchRecord*> waiting;
    std::vector<int32_t> indexes;
    for (size_t i = 0; i < matchRecordList.size(); ++i) {
        MatchRecord* record = matchRecordList[i];
        if (!record || record->state != MatchRecord::unplayed) continue;
        places.push_back(i);
        waiting.push_back(record);
        indexes.push_back(record->gameIdx);
    }
    _shuffleGame(waiting);
    std::sort(indexes.begin(), indexes.end());
    for (size_t k = 0; k < waiting.size(); ++k) {
        waiting[k]->gameIdx = indexes[k];
        waiting[k]->changed();
        matchRecordList[places[k]] = waiting[k];
    }
}

int TourMng::matchRecordList_multiply(int times, bool newOpenings)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    if (times >= 2) {
        std::vector<MatchRecord*> originals;
        for (auto* record : matchRecordList) {
            if (record) originals.push_back(record);
        }
        int32_t nextIdx = nextGameIdx(matchRecordList);
        for (int round = 1; round < times; ++round) {
            for (const auto* original : originals) {
                auto* copy = new MatchRecord(*original);
                copy->gameIdx = nextIdx++;
                copy->changed();
                if (newOpenings) {
                    copy->openingPending = true;
                    copy->startFen.clear();
                    copy->startMoves.clear();
                    copy->reset4Reuse();
                } else if (copy->state == MatchRecord::playing) {
                    // No game plays the copy: it would stay "playing" forever.
                    copy->reset4Reuse();
                }
                matchRecordList.push_back(copy);
            }
        }
        if (newOpenings) createOpenings();
    }
    return static_cast<int>(matchRecordList.size());
}

int TourMng::matchRecordList_replace(const std::string& oldName, const std::string& newName)
{
    elapsed = 0;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        for (auto* record : matchRecordList) {
            if (!record || inPlay(record)) continue;
            // Never the same name on both sides.
            if (record->players[0] == oldName) {
                if (record->players[1] == newName) continue;
                record->players[0] = newName;
                record->changed();
                ++count;
            } else if (record->players[1] == oldName) {
                if (record->players[0] == newName) continue;
                record->players[1] = newName;
                record->changed();
                ++count;
            }
        }
    }
    if (count > 0) resetAllStats();
    return count;
}

int TourMng::matchRecordList_sortBy(MatchSortBy key, bool ascending, MatchSortBy key2, bool ascending2)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    auto end = std::stable_partition(matchRecordList.begin(), matchRecordList.end(),
                                     [](const MatchRecord* r) { return r != nullptr; });
    std::stable_sort(matchRecordList.begin(), end, [&](const MatchRecord* a, const MatchRecord* b) {
        const int c = compareBy(key, a, b);
        if (c != 0) return ascending ? c < 0 : c > 0;
        if (key2 == MatchSortBy::none) return false;
        const int c2 = compareBy(key2, a, b);
        return ascending2 ? c2 < 0 : c2 > 0;
    });
    renumber(matchRecordList);
    return static_cast<int>(matchRecordList.size());
}

int TourMng::matchRecordList_reset4reuse(TourResetType type, const std::string& name)
{
    elapsed = 0;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        for (auto* record : matchRecordList) {
            if (!record || inPlay(record) || !matchesName(record, name) || !fitsResetType(record, type)) continue;
            record->reset4Reuse();
            ++count;
        }
    }
    resetAllStats();
    return count;
}

void TourMng::matchRecordList_reset4reuse(int index)
{
    elapsed = 0;
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    if (index < 0 || index >= static_cast<int>(matchRecordList.size())) return;
    if (MatchRecord* record = matchRecordList[static_cast<size_t>(index)]) record->reset4Reuse();
}

bool TourMng::matchRecordList_move(int from, int to)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    const int size = static_cast<int>(matchRecordList.size());
    if (from == to || from < 0 || to < 0 || from >= size) return false;
    to = std::min(to, size - 1);
    if (from == to) return false;
    MatchRecord* record = matchRecordList[static_cast<size_t>(from)];
    matchRecordList.erase(matchRecordList.begin() + from);
    matchRecordList.insert(matchRecordList.begin() + to, record);
    return true;
}

int TourMng::matchRecordList_merge(const std::vector<MatchRecord*>& records)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    // A finishing game completes every record of its index: the merged ones
    // are numbered after the list's own.
    int32_t nextIdx = nextGameIdx(matchRecordList);
    int count = 0;
    for (auto* record : records) {
        if (!record) continue;
        // No game of this tournament plays it.
        if (inPlay(record)) record->reset4Reuse();
        record->gameIdx = nextIdx++;
        record->changed();
        record->listIdx = static_cast<int32_t>(matchRecordList.size());
        matchRecordList.push_back(record);
        ++count;
    }
    return count;
}

int TourMng::addMatchListForNewEngine(const std::string& name)
{
    if (tourState == static_cast<int32_t>(TourState::playing)) return 0;

    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        participantList = getRealParticipantList(matchRecordList);
    }

    if (type == TourType::gauntlet && gauntletNameSet.empty()) {
        gauntletNameSet = getRealGauntletNameSet();
        if (gauntletNameSet.empty()) return 0;
    }

    if (std::find(participantList.begin(), participantList.end(), name) == participantList.end()) {
        participantList.push_back(name);
    }

    setupRunningTourData();

    int growth = 0;
    {
        // The tournament does not play, but the window's views read the list.
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        const size_t before = matchRecordList.size();
        const std::set<std::string> opponents = opponentsOf(matchRecordList, name);
        if (runningTourData.addMatchListForNewEngine(matchRecordList, name) > 0) {
            // The definition schedules every pair of the player: a player who
            // already plays gets only the pairs he has no games of yet.
            auto scheduled = std::stable_partition(
                matchRecordList.begin() + static_cast<std::ptrdiff_t>(before), matchRecordList.end(),
                [&](const MatchRecord* r) { return !opponents.count(opponentOf(r, name)); });
            for (auto it = scheduled; it != matchRecordList.end(); ++it) delete *it;
            matchRecordList.erase(scheduled, matchRecordList.end());
            if (matchRecordList.size() > before) {
                createOpenings();
                requestSaveMatchRecords();
            }
        }
        growth = static_cast<int>(matchRecordList.size() - before);
    }
    if (growth > 0) requestSaveMatchRecords();
    return growth;
}

int TourMng::calculateMatchGameNumber()
{
    // A copy: counting may touch the definition's working fields (byes).
    TourMngData definition = *this;
    std::vector<MatchRecord*> none;
    return std::max(0, definition.createMatchList(none, false));
}

int TourMng::calcMatchNumber() const
{
    const int n = static_cast<int>(participantList.size());
    const int g = gamePerPair;
    switch (type) {
    case TourType::roundRobin: return n * (n - 1) / 2 * g;
    case TourType::knockout: {
        int games = 0;
        for (int k = n; k > 1;) {
            k /= 2;
            games += k;
        }
        return games * g;
    }
    case TourType::swiss: return n / 2 * swissRounds * g;
    default: return 0;
    }
}

}  // namespace quorvel
