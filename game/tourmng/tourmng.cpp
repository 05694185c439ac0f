#include "game/tourmng/tourmng.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>

#include "core/base/enums.h"
#include "core/base/helpers.h"
#include "core/base/jsonfields.h"
#include "core/base/jsonsavable.h"
#include "core/board/boardcore.h"
#include "core/report/report.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "game/model/gamepgn.h"
#include "game/tour/tourhooks.h"
#include "game/tourmng/tourfilemng.h"

quorvel::TourMng tourMng;

namespace quorvel {

namespace {

// Runs the write when the countdown reaches 0; a pending countdown goes down
// by one each tick, so a request from 4 writes on the fifth tick.
template <typename Write>
void runCountdown(std::atomic<int32_t>& countdown, Write write)
{
    const int32_t c = countdown.load();
    if (c == 0) write();
    if (c >= 0) --countdown;
}

// A result set by hand replaces the one the game ended with, in the PGN as
// in the record.
void setPgnResult(PgnGame& pgn, const Result& result)
{
    pgn.result = result;
    pgn.tags[PGNTag::Result] = resultType2String(result.result, false);
    const std::string termination =
        result.reason == ReasonType::extracomment ? result.comment : reasonType2String(result.reason);
    if (termination.empty()) {
        pgn.tags.erase(PGNTag::Termination);
    } else {
        pgn.tags[PGNTag::Termination] = termination;
    }
}

void lowerTo1(std::atomic<int32_t>& countdown)
{
    int32_t c = countdown.load();
    while (c > 1 && !countdown.compare_exchange_weak(c, 1)) {
    }
}

bool isRecordPlaying(const MatchRecord* r) { return r && r->state == MatchRecord::playing; }

}  // namespace

TourMng::TourMng()
{
    isTourMng = true;
    calcElo = true;
}

TourMng::~TourMng()
{
    // The tick must not run into a half-destroyed manager. Nothing is
    // written here: at exit the file hooks may already be gone, and
    // shutdownTour has written what was pending.
    stopTicking();
    playingFileWriter.stop();
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    deleteRecords(matchRecordList);
}

void TourMng::deleteRecords(std::vector<MatchRecord*>& records)
{
    for (MatchRecord* r : records) delete r;
    records.clear();
}

void TourMng::requeuePlayingRecords()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    for (MatchRecord* r : matchRecordList) {
        if (isRecordPlaying(r)) r->state = MatchRecord::unplayed;
    }
    startedGameIds.clear();
    manualResults.clear();
}

void TourMng::raise(TourEvent event, int value)
{
    if (tourEventFunc) tourEventFunc(event, value);
}

// ---- lifecycle ----

void TourMng::setupPlayingFile()
{
    std::string folder = tourFileMng.folder;
    if (folder.empty()) folder = getFolder(getJsonPath());
    if (folder.empty()) folder = ".";
    // The writer thread reads these paths: a write of the earlier list ends
    // on its own file before they change.
    waitForPlayingFileWrites();
    std::lock_guard<std::mutex> writeLock(playingFileWriteMutex);
    backupMng.setupBackup(prefixPlayingJson, folder, folder + "/tourbk", 10, true);
    backupMng.dailyBackup = true;
}

void TourMng::initData()
{
    setupPlayingFile();
    loadMatchRecords(false);
}

bool TourMng::start(const std::string& path, bool yes, bool no)
{
    return start(path, yes, no, ResumeQuestion());
}

bool TourMng::start(const std::string& path, bool yes, bool no, const ResumeQuestion& ask)
{
    {
        Json::Value json;
        std::string why;
        if (!JsonSavable::loadFromJsonFile(path, json, why)) {
            report(ReportKind::error, "Error: cannot read the tournament file " + path + ": " + why + ".");
            return false;
        }
        // The console has no variant of its own: the file's variant is the
        // program's, or a new match list would fall back to standard chess.
        // Only the variants that have rules are played.
        if (consoleMode && json.isObject() && json["base"].isObject() && json["base"].isMember("variant")) {
            const ChessVariant variant = string2ChessVariant(JsonFields::textOf(json["base"]["variant"]));
            if (isChessFamily(variant)) chessVariant = variant;
        }
    }
    if (!loadFromJsonFile(path, true)) return false;
    if (!enginesCanStart(participantList)) return false;
    if (backupMng.name.empty()) setupPlayingFile();
    // A console run must not play games it cannot keep.
    if (consoleMode && !checkFilesWritable()) return false;
    const bool resumed = !no && loadMatchRecords(yes, ask);
    if (resumeRefused) return false;
    if (!resumed && !createMatchList()) return false;
    if (tourState.load() != static_cast<int32_t>(TourState::playing)) startTournament(TourPurpose::normal);
    return true;
}

bool TourMng::enginesCanStart(const std::vector<std::string>& names) const
{
    bool ok = true;
    std::set<std::string> checked;
    for (const std::string& name : names) {
        if (name.empty() || RemotePlayer::isRemoteName(name) || !checked.insert(name).second) continue;
        const Config* config = configMng.get(name);
        if (!config) continue;
        const std::string problem = config->startProblem();
        if (problem.empty()) continue;
        report(ReportKind::error, "Error: engine " + name + " cannot be started: " + problem + ".");
        ok = false;
    }
    return ok;
}

void TourMng::setupRunningTourData()
{
    shareTimeControl();
    runningTourData = static_cast<const TourMngData&>(*this);
    // The definition holds no byes: the list tells who had one.
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    runningTourData.countByes(matchRecordList);
}

void TourMng::setTourTimeControl(const TimeControllerRecord& record)
{
    GameMng::timeControllerRecord = record;
    shareTimeControl();
}

void TourMng::setTourTimeControl(const TimeControllerRecord& record, const std::map<std::string, int32_t>& timerIds)
{
    GameMng::playerTimerIdMap = timerIds;
    setTourTimeControl(record);
}

void TourMng::shareTimeControl()
{
    TourMngData::timeControllerRecord = GameMng::timeControllerRecord;
    TourMngData::playerTimerIdMap = GameMng::playerTimerIdMap;
}

bool TourMng::createMatchList()
{
    backupTourFileForRecentList();

    startTime = std::time(nullptr);
    TourMngData::variant = chessVariant;
    fileIdx = -1;
    chess960Idx = -1;
    elapsed = 0;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        deleteRecords(matchRecordList);
    }
    resetAllStats();

    bookMng.loadData(TourMngData::variant);
    bookMng.shuffleBooks();

    setupRunningTourData();
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        if (runningTourData.createMatchList(matchRecordList, true) <= 0) return false;
        createOpenings();
    }
    requestSaveMatchRecords();
    raise(TourEvent::matchListLoaded, -1);
    return true;
}

void TourMng::startTournament(TourPurpose purpose)
{
    tourPurpose = static_cast<int32_t>(purpose);
    tourState = static_cast<int32_t>(TourState::playing);
    raise(TourEvent::tourStarted, -1);
    startTicking();
}

void TourMng::startTournament(bool selectedOnly)
{
    startTournament(selectedOnly ? TourPurpose::selected : TourPurpose::normal);
}

void TourMng::stopTournament()
{
    int32_t expected = static_cast<int32_t>(TourState::playing);
    if (!tourState.compare_exchange_strong(expected, static_cast<int32_t>(TourState::idle))) return;
    flushData();
    removeAllGames();
    requeuePlayingRecords();
    raise(TourEvent::tourStopped, -1);
}

void TourMng::flipTournament()
{
    if (tourState.load() == static_cast<int32_t>(TourState::playing)) {
        stopTournament();
    } else if (hasGamesToPlay()) {
        startTournament(TourPurpose::normal);
    }
}

void TourMng::finishTournament()
{
    if (tourState.load() == static_cast<int32_t>(TourState::playing)) finish();
}

void TourMng::finish()
{
    tourState = static_cast<int32_t>(TourState::finished);
    if (getMatchRecordListSize() > 0) calcElo = true;
    if (!consoleMode) {
        // A finished tournament is listed among the saved ones at once, not
        // only once another replaces it.
        backupTourFileForRecentList();
        raise(TourEvent::tourStopped, -1);
        flushData();
        return;
    }

    // Ticking stops here, so nothing pending is left to the countdowns.
    // A write still on its way must not bring back a removed file, and the
    // files are settled before the final report says the run is done.
    playingFileWriter.stop();
    // After a failed write the playing file keeps the results the logs lack.
    const bool failed = writeFailed.load();
    if (failed) {
        saveMatchRecords();
    } else {
        removeMatchRecordFile();
    }
    raise(TourEvent::tourStopped, -1);
    saveAllEngineLogs();
    GameMng::shutdown();
    const int code = failed || writeFailed.load() ? 1 : 0;
    if (code != 0) report(ReportKind::error, "Error: the tournament finished, but not every file could be written.");
    if (endProgram) {
        endProgram(code);
    } else {
        // Static destructors must not run while other threads still work.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(code);
    }
}

void TourMng::shutdownTour()
{
    stopTicking();
    tourState = static_cast<int32_t>(TourState::idle);
    removeAllGames();
    requeuePlayingRecords();
    // The last state is on disk before the writer thread ends.
    if (saveMatchRecordCountdown.load() >= 0 || playingFileWriter.busy()) saveMatchRecords();
    playingFileWriter.stop();
    saveAllEngineLogs();
    GameMng::shutdown();
}

void TourMng::reset()
{
    fileIdx = -1;
    TourMngData::variant = chessVariant;
    chess960Idx = -1;
    elapsed = 0;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        deleteRecords(matchRecordList);
    }
    resetAllStats();
}

// ---- the tick ----

void TourMng::tickWork()
{
    GameMng::tickWork();
    if (tourState.load() == static_cast<int32_t>(TourState::playing)) playMatches();
    runCountdown(saveMatchRecordCountdown, [this] {
        saveMatchRecordCountdown = -1;
        saveMatchRecordsInBackground();
    });
    runCountdown(saveEngineLogCountdown, [this] { saveAllEngineLogs(); });
}

bool TourMng::completeBye(MatchRecord* record)
{
    if (!record || record->state != MatchRecord::unplayed) return false;
    const bool noBlack = record->players[0].empty(), noWhite = record->players[1].empty();
    if (noBlack == noWhite) return false;
    record->result = Result(noBlack ? ResultType::win : ResultType::loss);
    record->changed();
    record->state = MatchRecord::completed;
    record->openingPending = false;
    return true;
}

void TourMng::playMatches()
{
    int32_t limit = 0;
    bool byThreads = false;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        limit = concurrency;
        byThreads = concurrencyThreads;
    }
    if (gameList_size() >= limit) return;

    const bool selectedOnly = tourPurpose.load() == static_cast<int32_t>(TourPurpose::selected);
    bool byeCompleted = false;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);

        int playingCount = 0, threadsInUse = 0;
        bool gpuPlaying = false, humanPlaying = false;
        MatchRecord* firstGpu = nullptr;
        MatchRecord* firstHuman = nullptr;
        int minWaiting = INT_MAX;
        for (size_t i = 0; i < matchRecordList.size(); ++i) {
            MatchRecord* r = matchRecordList[i];
            if (!r) continue;
            r->listIdx = static_cast<int32_t>(i);
            if (completeBye(r)) {
                byeCompleted = true;
                continue;
            }
            if (r->state == MatchRecord::playing) {
                ++playingCount;
                threadsInUse += countMaxThreads(r);
                if (r->gpu) gpuPlaying = true;
                else if (r->human) humanPlaying = true;
            } else if (r->state == MatchRecord::unplayed && (!selectedOnly || r->marked)) {
                if (r->gpu) {
                    if (!firstGpu) firstGpu = r;
                } else if (r->human && !firstHuman) {
                    firstHuman = r;
                }
                minWaiting = std::min(minWaiting, countMaxThreads(r));
            }
        }
        const int minNeed = minWaiting == INT_MAX ? 65535 : std::max(minWaiting, 1);

        if (!(byThreads && playingCount > 0 && minNeed + threadsInUse > limit)) {
            auto started = [&](MatchRecord* r) {
                if (r->state != MatchRecord::playing) return;
                threadsInUse += countMaxThreads(r);
                ++playingCount;
                if (r->gpu) gpuPlaying = true;
                else if (r->human) humanPlaying = true;
            };

            MatchRecord* priority = !gpuPlaying && firstGpu ? firstGpu
                                    : !humanPlaying && firstHuman ? firstHuman : nullptr;
            if (priority) {
                playMatch(priority);
                started(priority);
            }

            auto full = [&] {
                return byThreads ? minNeed + threadsInUse > limit && playingCount > 0
                                 : playingCount >= limit;
            };
            if (!full()) {
                int gamesInList = gameList_size();
                for (MatchRecord* r : matchRecordList) {
                    if (!r || r->state != MatchRecord::unplayed) continue;
                    if (selectedOnly && !r->marked) continue;
                    if (r->gpu && gpuPlaying) continue;
                    if (r->human && !r->gpu && humanPlaying) continue;
                    if (byThreads && gamesInList > 0 && countMaxThreads(r) + threadsInUse > limit) continue;
                    playMatch(r);
                    if (r->state == MatchRecord::playing) ++gamesInList;
                    started(r);
                    if (full()) break;
                }
            }
        }
    }
    if (byeCompleted) requestSaveMatchRecords();
    endOfRound();
}

void TourMng::endOfRound()
{
    if (gameList_size() != 0) return;
    // Swiss pairs by score: the player table must hold every result so far.
    if (runningTourData.type == TourType::swiss) collectStats(false);

    std::unique_lock<std::mutex> lock(matchRecordMutex, std::try_to_lock);
    if (!lock.owns_lock() || gameList_size() != 0) return;
    if (runningTourData.createNextRoundMatches(matchRecordList, getTourPlayerList())) {
        createOpenings();
        lock.unlock();
        requestSaveMatchRecords();
        raise(TourEvent::nextRoundCreated, -1);
        return;
    }
    lock.unlock();
    finish();
}

int TourMng::countMaxThreads(const MatchRecord* record) const
{
    if (!record) return 1;
    if (overrideMode) {
        std::lock_guard<std::mutex> lock(overrideMutex);
        const int t = std::max(threadsOption.spinValue, 1);
        return ponderOption.checkValue ? 2 * t : t;
    }
    int threads[2] = {0, 0};
    bool ponder = false;
    for (int sd = 0; sd < 2; ++sd) {
        const std::string& name = record->players[sd];
        if (name.empty() || RemotePlayer::isRemoteName(name)) continue;
        const Config* config = configMng.get(name);
        if (!config || config->isHuman()) continue;
        for (const Option& option : config->optionList) {
            if (option.isThreadSetup()) {
                threads[sd] = option.spinValue;
            } else if (option.lowerName.find("ponder") != std::string::npos && option.checkValue) {
                ponder = true;
            }
        }
    }
    if (ponder) return std::max(threads[0], 1) + std::max(threads[1], 1);
    return std::max({threads[0], threads[1], 1});
}

int TourMng::countMem(const MatchRecord* record) const
{
    if (!record) return 1;
    if (overrideMode) {
        std::lock_guard<std::mutex> lock(overrideMutex);
        return 2 * memoryOption.spinValue;
    }
    int mem = 0;
    for (const std::string& name : record->players) {
        if (name.empty() || RemotePlayer::isRemoteName(name)) continue;
        const Config* config = configMng.get(name);
        if (!config || config->isHuman()) continue;
        for (const Option& option : config->optionList) {
            if (option.isHashSetup()) {
                mem += option.spinValue;
                break;
            }
        }
    }
    return std::max(mem, 1);
}

void TourMng::playMatch(MatchRecord* record)
{
    if (!record) return;
    std::lock_guard<std::mutex> lock(playMutex);
    Game* game = nullptr;
    if (record->isValid() && record->state != MatchRecord::playing) {
        startingMatchIndex = record->listIdx;
        game = createMatch(runningTourData.variant, GameType::tournament, record->gameIdx, std::rand(),
                           Game::NewGameType::endOfOpening, record->players[1], record->players[0],
                           record->timerIds[1], record->timerIds[0], record->startFen, record->startMoves,
                           nullptr, &runningTourData.timeControllerRecord);
    }
    if (!game) {
        report(ReportKind::error, "Error: match record invalid or missing players " + record->toString());
        record->state = MatchRecord::error;
        return;
    }
    game->matchIndex = record->listIdx;
    game->setPgnTagValues({{PGNTag::Event, runningTourData.event},
                           {PGNTag::Site, runningTourData.site},
                           {PGNTag::Round, std::to_string(record->round)}});
    record->state = MatchRecord::playing;
    startedGameIds.insert(game->getIdNumber());
    game->newGame(Game::NewGameType::endOfOpening);
    game->kickStart();
    raise(TourEvent::matchStarted, game->getIdNumber());
}

void TourMng::reportGameStarting(Game* game)
{
    if (!game) return;
    // Announced from inside createMatch, before playMatch could set it: the
    // heading must go to the same log file as the rest of the game.
    if (game->getGameType() == GameType::tournament) game->matchIndex = startingMatchIndex;
    const bool verbose = tourHooks().isVerbose();
    if (!verbose && engineLogSeparateBySides) return;
    const std::string text = std::to_string(game->getIdx() + 1) + ". " + game->getGameTitleString(false);
    if (verbose) printText(text);
    if (!engineLogSeparateBySides) engineLog(game, EngineLog(getAppName(), "\n" + text + "\n", LogType::system));
}

void TourMng::matchCompleted(const Game* game)
{
    if (!game || tourState.load() != static_cast<int32_t>(TourState::playing)) return;
    const int idx = game->getIdx();
    std::vector<std::pair<std::string, PgnGame>> pgnWrites;
    bool toDb = false;
    std::string dbPath;
    // A result set by hand is the game's result in every record and log.
    bool byHand = false;
    Result handResult;
    std::unique_lock<std::mutex> logLock(pgnLogMutex);
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        // A game stopped by an earlier stop or shut-down must not end a
        // record that went back to waiting and may be played anew.
        if (startedGameIds.erase(game->getIdNumber()) == 0) return;
        const auto manual = manualResults.find(game->getIdNumber());
        byHand = manual != manualResults.end();
        if (byHand) {
            handResult = manual->second;
            manualResults.erase(manual);
        }
        engineStatsMap.clear();
        for (MatchRecord* r : matchRecordList) {
            if (!r || r->gameIdx != idx) continue;
            r->state = MatchRecord::completed;
            if (BoardCore* board = game->getBoard()) {
                std::lock_guard<std::mutex> boardLock(board->dataMutex);
                r->result = board->result;
                // Kept compact: a long tournament holds every finished game.
                r->compactGame(board->histList);
            }
            if (byHand) r->result = handResult;
            r->changed();
            r->infoText.clear();
            if (!logMode) continue;
            if (pgnLogMode && !pgnLogPath.empty()) {
                const std::string path = createLogPath(pgnLogPath, pgnLogOneFile, pgnLogGameTitleSurfix, isTourMng,
                                                       true, game, Side::none, byHand ? &handResult : nullptr);
                if (!path.empty()) {
                    pgnWrites.emplace_back(path, takePgnHeader(*game, r->gameIdx));
                    if (byHand) setPgnResult(pgnWrites.back().second, handResult);
                }
            }
            if (dbLogMode && !dbLogPath.empty()) {
                toDb = true;
                dbPath = dbLogPath;
            }
        }
        for (const MatchRecord* r : matchRecordList) {
            if (r && !r->result.isNone()) addEngineStats(r);
        }
        runningTourData.checkToExtendMatches(matchRecordList, idx);
        createOpenings();
    }
    // The files are written after the records are let go: a slow disk must
    // not hold up the readers of the records.
    // The moves come straight from the board, under its lock, not from a
    // copy of the whole history.
    const PgnStyle style{Notation::san, moveFormat, commentComputerInfoType, true};
    for (const auto& write : pgnWrites) {
        std::string text;
        if (BoardCore* board = game->getBoard()) {
            std::lock_guard<std::mutex> boardLock(board->dataMutex);
            text = writePgn(write.second, board->histList, style);
        } else {
            text = writePgn(write.second, style);
        }
        appendToPgnLog(write.first, text);
    }
    logLock.unlock();
    if (toDb) append2Db(dbPath, game, runningTourData.event, runningTourData.site, byHand ? &handResult : nullptr);
    requestSaveMatchRecords();
    // The console's verbose mode shows each game's start and its result,
    // with why it ended: a forfeit of a faulty engine reads as one there.
    if (tourHooks().isVerbose()) {
        std::string line = std::to_string(idx + 1) + ". " + game->getGameTitleString(true);
        Result result = handResult;
        if (!byHand) {
            if (BoardCore* board = game->getBoard()) {
                std::lock_guard<std::mutex> boardLock(board->dataMutex);
                result = board->result;
            }
        }
        const std::string why = result.reason == ReasonType::extracomment ? result.comment
                                : result.reason == ReasonType::noreason ? std::string()
                                                                        : reasonType2String(result.reason);
        if (!why.empty()) line += ", " + why;
        printText(line);
    }
    raise(TourEvent::matchEnded, game->getIdNumber());
}

// ---- deferred writes ----

void TourMng::requestSaveMatchRecords()
{
    int32_t c = saveMatchRecordCountdown.load();
    while (c < 0 && !saveMatchRecordCountdown.compare_exchange_weak(c, 4)) {
    }
}

void TourMng::flushData()
{
    lowerTo1(saveMatchRecordCountdown);
    lowerTo1(saveEngineLogCountdown);
}

void TourMng::backupTourFileForRecentList()
{
    // The saved-tournament list keeps the program's own tournament only.
    if (this != &::tourMng || !therePlayedMatches()) return;
    tourFileMng.saveCurrent();
}

// ---- queries ----

int TourMng::getMatchRecordListSize() const
{
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(matchRecordMutex));
    return static_cast<int>(matchRecordList.size());
}

int TourMng::getMatchRecordListSize(const std::string& name)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return static_cast<int>(std::count_if(matchRecordList.begin(), matchRecordList.end(), [&](const MatchRecord* r) {
        return r && (r->players[0] == name || r->players[1] == name);
    }));
}

MatchRecord* TourMng::getMatchRecord(int index)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return index >= 0 && index < static_cast<int>(matchRecordList.size()) ? matchRecordList[index] : nullptr;
}

int TourMng::uncompletedMatches()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return static_cast<int>(std::count_if(matchRecordList.begin(), matchRecordList.end(), [](const MatchRecord* r) {
        return r && (r->state == MatchRecord::unplayed || r->state == MatchRecord::playing);
    }));
}

bool TourMng::isThereUncompletedMatch()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return std::any_of(matchRecordList.begin(), matchRecordList.end(),
                       [](const MatchRecord* r) { return r && r->state == MatchRecord::unplayed; });
}

bool TourMng::hasGamesToPlay()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    const bool waiting = std::any_of(matchRecordList.begin(), matchRecordList.end(),
                                     [](const MatchRecord* r) { return r && r->state == MatchRecord::unplayed; });
    return waiting || runningTourData.hasNextRound(matchRecordList);
}

bool TourMng::isTherePlayingMatch()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return _isTherePlayingMatch();
}

bool TourMng::_isTherePlayingMatch() const
{
    return std::any_of(matchRecordList.begin(), matchRecordList.end(), isRecordPlaying);
}

bool TourMng::therePlayedMatches() const
{
    return std::any_of(matchRecordList.begin(), matchRecordList.end(),
                       [](const MatchRecord* r) { return r && r->state == MatchRecord::completed; });
}

bool TourMng::areThereRemotePlayers()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return std::any_of(matchRecordList.begin(), matchRecordList.end(), [](const MatchRecord* r) {
        return r && (RemotePlayer::isRemoteName(r->players[0]) || RemotePlayer::isRemoteName(r->players[1]));
    });
}

bool TourMng::checkGauntletName() const
{
    if (gauntletNameSet.empty()) return false;
    return std::any_of(participantList.begin(), participantList.end(),
                       [this](const std::string& name) { return gauntletNameSet.count(name) > 0; });
}

int64_t TourMng::matchRecordList_playingRange() const
{
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(matchRecordMutex));
    int first = -1, last = -1;
    for (size_t i = 0; i < matchRecordList.size(); ++i) {
        if (!isRecordPlaying(matchRecordList[i])) continue;
        if (first < 0) first = static_cast<int>(i);
        last = static_cast<int>(i);
    }
    // Packed through unsigned halves: shifting a negative "none" is undefined.
    const uint64_t packed =
        (static_cast<uint64_t>(static_cast<uint32_t>(last)) << 32) | static_cast<uint32_t>(first);
    return static_cast<int64_t>(packed);
}

std::vector<std::string> TourMng::getRealParticipantList(const std::vector<MatchRecord*>& records)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const MatchRecord* r : records) {
        if (!r) continue;
        for (const std::string& name : r->players) {
            if (!name.empty() && seen.insert(name).second) names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> TourMng::getRealParticipantList()
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return getRealParticipantList(matchRecordList);
}

std::set<std::string> TourMng::getRealGauntletNameSet()
{
    std::map<std::string, int> counts;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        for (const MatchRecord* r : matchRecordList) {
            if (!r) continue;
            for (const std::string& name : r->players) {
                if (!name.empty()) ++counts[name];
            }
        }
    }
    int most = 0;
    for (const auto& entry : counts) most = std::max(most, entry.second);
    std::set<std::string> names;
    for (const auto& entry : counts) {
        if (entry.second == most) names.insert(entry.first);
    }
    return names;
}

}  // namespace quorvel
