// Copies of the match list and the statistics for the windows. The tick
// changes records and the statistics are rebuilt on other threads, so a
// window reads only these copies, each taken under the lock that guards it.
#include <memory>
#include <mutex>

#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

namespace {

// The caller holds the records lock. The row gets the number of moves and not the moves, which
// keeps a copy of a long match list cheap.
void fillRow(const MatchRecord& record, MatchRecordRow& row)
{
    row.players[0] = record.players[0];
    row.players[1] = record.players[1];
    row.state = record.state;
    row.result = record.result;
    row.moveCount = record.moveCount();
    row.startMoveCount = static_cast<int32_t>(record.startMoves.size());
    row.gameLen = record.gameLen;
    row.round = record.round;
    row.pairId = record.pairId;
    row.gameIdx = record.gameIdx;
    row.human = record.human;
    row.corrupted = record.isCorrupted();
    row.openingText = record.openingText;
}

}  // namespace

// On false the row is left as the caller passed it.
bool TourMng::getMatchRecordRow(int index, MatchRecordRow& row)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    if (index < 0 || index >= static_cast<int>(matchRecordList.size())) return false;
    const MatchRecord* record = matchRecordList[static_cast<size_t>(index)];
    if (!record) return false;
    fillRow(*record, row);
    return true;
}

// Empty slots are left out, so a row's position can differ from the record's index: with slot 2
// empty, the record in slot 3 becomes row 2.
std::vector<MatchRecordRow> TourMng::getMatchRecordRows()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    std::vector<MatchRecordRow> rows;
    rows.reserve(matchRecordList.size());
    for (const MatchRecord* record : matchRecordList) {
        if (!record) continue;
        rows.emplace_back();
        fillRow(*record, rows.back());
    }
    return rows;
}

bool TourMng::copyMatchRecord(int index, MatchRecord& copy)
{
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        if (index < 0 || index >= static_cast<int>(matchRecordList.size())) return false;
        const MatchRecord* record = matchRecordList[static_cast<size_t>(index)];
        if (!record) return false;
        copy = *record;
    }
    // Read back off the lock.
    if (copy.gameMoves.empty() && copy.moveCount() > 0) {
        // The moves are read into the copy alone; the record in the list stays as it was.
        // Replaying them can take a while, and the lock is already free.
        std::unique_ptr<BoardCore> board(Game::createBoard(runningTourData.variant));
        copy.gameMoves = copy.readGameMoves(board.get());
    }
    return true;
}

std::vector<std::string> TourMng::getParticipantList()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return participantList;
}

std::vector<TourPlayer> TourMng::copyTourPlayerList()
{
    std::lock_guard<std::mutex> lock(statsMutex);
    return getTourPlayerList();
}

std::set<std::string> TourMng::copyPlayerNames()
{
    std::lock_guard<std::mutex> lock(statsMutex);
    return playerNames;
}

std::unordered_map<std::string, EngineTechStats> TourMng::copyEngineStats()
{
    // A finishing record adds its figures under the records lock; the
    // report frees them under both.
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return engineStatsMap;
}

// Both values are set under one lock, so code that holds the records lock sees a pair that belongs
// together.
void TourMng::setConcurrency(int32_t value, bool byThreads)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    concurrency = value;
    concurrencyThreads = byThreads;
}

// Must not be called with the records lock held, since it locks the same std::mutex again.
int32_t TourMng::getConcurrency()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return concurrency;
}

bool TourMng::getConcurrencyThreads()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return concurrencyThreads;
}

// Old marks are cleared first, so the selection replaces the previous one. The return value is the
// number of records really marked, which may be less than the number of indexes.
int TourMng::markRecordsForPlay(const std::vector<int>& indexes)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    for (MatchRecord* record : matchRecordList) {
        if (record) record->marked = false;
    }
    int count = 0;
    const int size = static_cast<int>(matchRecordList.size());
    for (int index : indexes) {
        if (index < 0 || index >= size) continue;
        MatchRecord* record = matchRecordList[static_cast<size_t>(index)];
        // A running game must not be reset under its engines. The test of the mark drops repeated
        // indexes: 3, 3 and 7 with game 7 playing marks one record and returns 1.
        if (!record || record->state == MatchRecord::playing || record->marked) continue;
        record->reset4Reuse();
        // Set after the reset, so the mark holds whatever the reset does to the record.
        record->marked = true;
        ++count;
    }
    return count;
}

}  // namespace quorvel
