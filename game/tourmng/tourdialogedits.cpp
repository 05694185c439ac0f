// Changes the tournament dialogs make while the tick may be playing: each
// takes the locks under which the tick and the engine threads read.
#include <mutex>

#include "game/model/game.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

bool TourMng::adjudicateMatchRecord(int index, const Result& result)
{
    int gameIdx = -1;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        if (index < 0 || index >= static_cast<int>(matchRecordList.size())) return false;
        MatchRecord* record = matchRecordList[static_cast<size_t>(index)];
        if (!record) return false;
        Game* game = record->state == MatchRecord::playing ? getGameWithIdx(record->gameIdx) : nullptr;
        if (game && startedGameIds.count(game->getIdNumber())) {
            // The game completes the record: even when it ends by itself
            // before (or while) it is told to, the record takes this result.
            manualResults[game->getIdNumber()] = Result(result.result, result.reason);
            if (game->isPlaying()) gameIdx = record->gameIdx;
        } else {
            record->result = result;
            record->result.comment.clear();
            record->changed();
            record->state = MatchRecord::completed;
        }
    }
    if (gameIdx >= 0) {
        // Looked up again under the game-list lock, which keeps the game from
        // being deleted; the tick ends games under the same lock.
        std::lock_guard<std::mutex> guard(gameListMutex);
        for (Game* game : gameList) {
            if (game && game->getIdx() == gameIdx) {
                game->setGameOver(result);
                break;
            }
        }
    }
    requestSaveMatchRecords();
    return true;
}

bool TourMng::getRecordGameState(int index, std::string& title, bool& playing)
{
    int gameIdx = -1;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        if (index < 0 || index >= static_cast<int>(matchRecordList.size())) return false;
        const MatchRecord* record = matchRecordList[static_cast<size_t>(index)];
        if (!record) return false;
        gameIdx = record->gameIdx;
    }
    if (gameIdx < 0) return false;
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (const Game* game : gameList) {
        if (game && game->getIdx() == gameIdx) {
            title = game->getGameTitleString(true);
            playing = game->isPlaying();
            return true;
        }
    }
    return false;
}

void TourMng::setOpeningSelectTypes(BookSelectType selectType, BookPairSelectType pairSelectType)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    bookMng.selectType = selectType;
    bookMng.pairSelectType = pairSelectType;
}

void TourMng::setFixedOpening(ChessVariant variant, const FenMoves* opening)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    if (opening) {
        bookMng.fenMovesMap[variant] = *opening;
    } else {
        bookMng.fenMovesMap.erase(variant);
    }
}

GameConfig TourMng::getGameConfig()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return gameConfig;
}

void TourMng::setGameConfig(const GameConfig& config)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    gameConfig = config;
}

TourMng::LogSettings TourMng::getLogSettings()
{
    std::lock_guard<std::mutex> logLock(pgnLogMutex);
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    LogSettings logs;
    logs.pgnMode = pgnLogMode;
    logs.pgnPath = pgnLogPath;
    logs.dbMode = dbLogMode;
    logs.dbPath = dbLogPath;
    std::lock_guard<std::mutex> engineLock(engineLogWriteMutex);
    logs.engineMode = engineLogMode;
    logs.enginePath = engineLogPath;
    return logs;
}

void TourMng::setLogSettings(const LogSettings& logs)
{
    // The completion of a game reads the PGN and database settings under
    // these two locks, the engines read theirs under the engine-log lock.
    std::lock_guard<std::mutex> logLock(pgnLogMutex);
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    pgnLogMode = logs.pgnMode;
    pgnLogPath = logs.pgnPath;
    dbLogMode = logs.dbMode;
    dbLogPath = logs.dbPath;
    std::lock_guard<std::mutex> engineLock(engineLogWriteMutex);
    engineLogMode = logs.engineMode;
    engineLogPath = logs.enginePath;
}

}  // namespace quorvel
