// What the tournament manager tells about its tournament: brief counts, the
// statistics report, technical statistics, PGN and boards of records, the
// engine log of a game read back, and the buffered engine-log writing.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/report/report.h"
#include "core/text/pgnwriter.h"
#include "engine/configs/configmng.h"
#include "game/model/game.h"
#include "game/tour/tourhooks.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

// Ten keys are always present in the map, so a caller can read any of them even when the
// tournament has no records yet. The "threads" and "mem" sums take in playing records alone and so
// show the load at this moment, not what the tournament will need.
std::map<std::string, int> TourMng::getBrief()
{
    std::map<std::string, int> brief;
    for (const char* key : {"unplay", "playing", "completed", "error", "fail", "win", "draw", "loss", "threads", "mem"})
        brief[key] = 0;

    std::lock_guard<std::mutex> lock(matchRecordMutex);
    for (const auto* record : matchRecordList) {
        if (!record) continue;
        switch (record->state) {
        case MatchRecord::unplayed: brief["unplay"]++; break;
        case MatchRecord::playing:
            brief["playing"]++;
            brief["threads"] += countMaxThreads(record);
            brief["mem"] += countMem(record);
            break;
        case MatchRecord::completed:
            brief["completed"]++;
            // Whatever is neither a win nor a loss lands in "draw", which keeps win + draw + loss
            // equal to "completed".
            if (record->result.result == ResultType::win) brief["win"]++;
            else if (record->result.result == ResultType::loss) brief["loss"]++;
            else brief["draw"]++;
            // "fail" overlaps the other counts: a completed game won on time raises "completed",
            // "win" and "fail" by one each, so it must not be added to them for a total.
            if (record->isTimeout() || record->isCorrupted()) brief["fail"]++;
            break;
        default: brief["error"]++; break;
        }
    }
    return brief;
}

namespace {

// The rating estimate of a player, kept when his counts are collected anew.
void copyEloFields(TourPlayer& p, const TourPlayer& o)
{
    // The players are built from scratch at each collection, so a rating field missing from this
    // list falls back to its fresh value whenever a game finishes without a new estimate.
    p.configElo = o.configElo;
    p.gramma = o.gramma;
    p.nextgramma = o.nextgramma;
    p.velo = o.velo;
    p.veloSaved = o.veloSaved;
    p.veloVariance = o.veloVariance;
    p.veloMinus = o.veloMinus;
    p.veloPlus = o.veloPlus;
    p.elo = o.elo;
    p.eloPlus = o.eloPlus;
    p.eloMinus = o.eloMinus;
    p.eloOffset = o.eloOffset;
    p.eloValue = o.eloValue;
    p.eloPlusValue = o.eloPlusValue;
    p.eloMinusValue = o.eloMinusValue;
}

// The player table from every record; the caller holds the records and
// statistics locks.
void collectStatsLocked(TourMng& mng, bool finalElo)
{
    // The table is counted into locals and swapped in at the end. Nothing is added onto the old
    // counts, so collecting twice does not double them, and a player whose records are gone drops
    // out of the table.
    std::unordered_map<std::string, TourPlayer> players;
    std::set<std::string> names;
    for (const auto* record : mng.matchRecordList) {
        if (!record) continue;
        mng.updateTourStats(record->whiteName(), record->blackName(), record->result,
                            mng.runningTourData.timeControllerRecord, players, names);
    }

    if (!finalElo) {
        // The estimate is recomputed only when the tournament has finished.
        for (auto& kv : players) {
            // A player seen for the first time has no old entry and keeps the rating fields he was
            // created with.
            const auto old = mng.playerMap.find(kv.first);
            if (old != mng.playerMap.end()) copyEloFields(kv.second, old->second);
        }
    }
    mng.playerMap.swap(players);
    mng.playerNames.swap(names);
    // createTournamentStats compares this counter to learn whether the tables were rebuilt while
    // it worked without the locks, so whatever replaces the tables has to raise it.
    mng.statsGeneration++;
}

// The same locks held.
void createCrossScoreTableLocked(TourMng& mng)
{
    // Counted into locals before the inner mutex is taken, which keeps that mutex busy for two
    // swaps and not for a walk over all the records.
    std::unordered_map<std::string, ScoreDetail> cross;
    std::unordered_map<std::string, MatchDetail> details;
    for (const auto* record : mng.matchRecordList) {
        if (record) {
            TourStats::addCrossScoreTable(record->whiteName(), record->blackName(), record->result.result, cross,
                                          details);
        }
    }
    // A view reading the tables sees either the old or the new ones.
    std::lock_guard<std::mutex> lock(mng.TourStats::mutex);
    mng.crossTable.swap(cross);
    mng.matchDetailMap.swap(details);
    mng.statsGeneration++;
}

}  // namespace

// The records lock comes before the statistics lock, as in the other functions here that take
// both; the reverse order in one place could deadlock two threads.
void TourMng::collectStats(bool finalElo)
{
    std::lock_guard<std::mutex> recordsLock(matchRecordMutex);
    std::lock_guard<std::mutex> statsLock(statsMutex);
    collectStatsLocked(*this, finalElo);
}

void TourMng::createCrossScoreTable()
{
    std::lock_guard<std::mutex> recordsLock(matchRecordMutex);
    std::lock_guard<std::mutex> statsLock(statsMutex);
    createCrossScoreTableLocked(*this);
}

// Raising the counter also tells a report still being computed that its copy is outdated. Without
// it the report would swap the old counts back in after the reset.
void TourMng::resetAllStats()
{
    std::lock_guard<std::mutex> recordsLock(matchRecordMutex);
    std::lock_guard<std::mutex> statsLock(statsMutex);
    TourStats::resetAllStats();
    statsGeneration++;
}

// Works in three stages: collect and copy under both locks, compute on the copy with no lock, then
// write back under both locks. The returned text describes the moment of the copy, even when more
// games have finished since.
std::string TourMng::createTournamentStats(ProgressFunc progress, const std::atomic<bool>* keepRunning)
{
    // The Elo estimate and the text of a large field take long: they run on
    // a copy, so finishing games and the views wait only for the collection.
    TourStats copy;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> recordsLock(matchRecordMutex);
        std::lock_guard<std::mutex> statsLock(statsMutex);
        // With calcElo set the old estimates are not carried over, as new ones follow from the
        // report; otherwise the collected players keep the ones they had.
        collectStatsLocked(*this, calcElo);
        createCrossScoreTableLocked(*this);
        // Taken after both collections, since each of them raises the counter. If it stood at 7,
        // it is 9 here, and still finding 9 later means that nothing was rebuilt in between.
        generation = statsGeneration;
        // The copy is filled member by member, so a setting that the report depends on has to be
        // added to this list too, or the report runs with the default of a new TourStats.
        copy.playerMap = playerMap;
        copy.playerNames = playerNames;
        copy.crossTable = crossTable;
        copy.matchDetailMap = matchDetailMap;
        copy.engineStatsMap = engineStatsMap;
        copy.calcElo = calcElo.load();
        copy.eloOffset = eloOffset;
        copy.eloOffsetName = eloOffsetName;
        copy.crosstableScore = crosstableScore;
        copy.scoreType = scoreType;
        copy.wdlType = wdlType;
        copy.resumable = resumable;
        copy.distinguishRemotes = distinguishRemotes;
    }

    // Remembered beforehand, because an empty cross table after the report may also mean that
    // there was none to begin with.
    const bool hadCrossTable = !copy.crossTable.empty();
    std::string text = copy.TourStats::createTournamentStats(progress, keepRunning);
    copy.setupAllElos();
    // Only the report of a large field empties the cross table: it frees
    // the big tables.
    const bool freed = hadCrossTable && copy.crossTable.empty();

    std::lock_guard<std::mutex> recordsLock(matchRecordMutex);
    std::lock_guard<std::mutex> statsLock(statsMutex);
    // If the copy was taken at 9 and a game ending meanwhile brought the counter to 10, swapping
    // the copy in would lose that game. The live counts are kept and just the rating fields are
    // carried over by name.
    if (generation != statsGeneration) {
        // Counts collected meanwhile stand; they get the new estimate.
        for (auto& kv : playerMap) {
            const auto done = copy.playerMap.find(kv.first);
            if (done != copy.playerMap.end()) copyEloFields(kv.second, done->second);
        }
        return text;
    }
    // The counter has not moved, so the copied players hold the same counts as the live ones plus
    // the new estimate, and can replace them whole.
    playerMap.swap(copy.playerMap);
    {
        std::lock_guard<std::mutex> lock(TourStats::mutex);
        crossTable.swap(copy.crossTable);
        matchDetailMap.swap(copy.matchDetailMap);
    }
    // The swap above has already emptied the live cross table in this case; the technical figures
    // go with it.
    if (freed) {
        engineStatsMap.clear();
    } else {
        // The technical table lists every ranked player, with figures or not;
        // figures a game added meanwhile stay.
        for (const auto& kv : copy.engineStatsMap) engineStatsMap.try_emplace(kv.first);
    }
    return text;
}

// Carries the ratings from the player table into the engine configs, matched by player name.
// Players without a config are passed over.
void TourMng::updateElo2Engines()
{
    std::lock_guard<std::mutex> lock(statsMutex);
    bool changed = false;
    for (const auto& kv : playerMap) {
        const TourPlayer& p = kv.second;
        // A player below this bound is left out, and his config keeps the rating it had.
        if (p.elo < -9999) continue;
        Config* config = configMng.get(p.name);
        // An estimate of 35 with an offset of 2800 is stored as 2835.
        const int32_t elo = p.elo + p.eloOffset;   // as the report shows it
        if (!config || config->elo == elo) continue;
        config->elo = elo;
        changed = true;
    }
    // One save after the loop covers all the changes, and a second run over the same table writes
    // nothing.
    if (changed) configMng.save();
}

// This overload and the one for a move list gather the figures of both sides; the third adds them
// to the table. None of them takes a lock: the technical table is guarded by the records lock,
// which the caller must hold.
void TourMng::addEngineStats(const MatchRecord* record)
{
    if (!record) return;
    MatchRecord::EngineFigures figures[2];
    record->engineFigures(figures);
    addEngineStats(figures, record->whiteName(), record->blackName());
}

void TourMng::addEngineStats(const std::vector<Hist>& moves, const std::string& white, const std::string& black)
{
    MatchRecord::EngineFigures figures[2];
    MatchRecord::countEngineFigures(moves, figures);
    addEngineStats(figures, white, black);
}

void TourMng::addEngineStats(const MatchRecord::EngineFigures figures[2], const std::string& white,
                             const std::string& black)
{
    // A game without figures on either side is not entered at all, so it does not raise the game
    // counts.
    if (figures[0].moves + figures[1].moves == 0) return;
    EngineTechStats sides[2];   // by Side: black, white
    for (int sd = 0; sd < 2; ++sd) {
        sides[sd].nodeTotal = figures[sd].nodes;
        sides[sd].depthTotal = figures[sd].depth;
        sides[sd].timeTotal = figures[sd].seconds;
        sides[sd].moveCount = figures[sd].moves;
    }

    // Both players get the game, also when only one side had figures.
    const std::string* names[2] = {&black, &white};
    for (int sd = 0; sd < 2; ++sd) {
        EngineTechStats& s = sides[sd];
        // The sum starts from this one game and the old totals are added to it: 40 moves on top of
        // 120 moves in 3 games are stored as 160 moves in 4 games.
        s.gameCount = 1;
        if (const EngineTechStats* old = getStats(*names[sd])) {
            s.nodeTotal += old->nodeTotal;
            s.depthTotal += old->depthTotal;
            s.moveCount += old->moveCount;
            s.gameCount += old->gameCount;
            s.timeTotal += old->timeTotal;
        }
        engineStatsMap[*names[sd]] = s;
    }
}

// Builds a new board by replaying the record's moves from its start position. The caller owns the
// board and has to delete it; null comes back for a null record or when no board can be made for
// the variant.
BoardCore* TourMng::getBoardForMatchRecord(const MatchRecord* record)
{
    if (!record) return nullptr;
    BoardCore* board = Game::createBoard(runningTourData.variant);
    if (!board) return nullptr;
    std::vector<Hist> game;
    if (record->moveCount() > 0) {
        // Reading the moves needs a board of its own to play them on, which leaves the one to be
        // returned untouched until the replay below.
        std::unique_ptr<BoardCore> scratch(Game::createBoard(runningTourData.variant));
        game = record->readGameMoves(scratch.get());
    }
    board->newGame(record->startFen);

    // A record that yields no game moves still shows its opening moves.
    const std::vector<Hist>& moves = game.empty() ? record->startMoves : game;
    for (const auto& hist : moves) {
        // The replay ends at the first move the board refuses, as the later ones would start from
        // a wrong position. If the 41st of 60 moves is refused, the board holds 40.
        if (!board->checkMake(hist.move.from, hist.move.dest, hist.move.promotion)) break;
        std::lock_guard<std::mutex> lock(board->dataMutex);
        // checkMake has just appended the entry for this move. The scores, comments and other
        // notes do not follow from the move itself, so they are laid over that entry from the
        // record.
        Hist& made = board->histList.back();
        // The board's own text for the move stays when the record brings none.
        if (!hist.moveString.empty()) made.moveString = hist.moveString;
        made.comment = hist.comment;
        made.engineScores = hist.engineScores;
        made.commentAsRead = hist.commentAsRead;
        made.mes = hist.mes;
        made.mesAt = hist.mesAt;
        made.nags = hist.nags;
        made.coachVerdict = hist.coachVerdict;
        made.bookHitCount = hist.bookHitCount;
        made.coach = hist.coach;
    }
    // Set after the replay so that the recorded result stands, for instance a loss on time that
    // the final position does not show.
    board->result = record->result;
    return board;
}

// The record is copied under the lock and replayed after it is released, so a long game does not
// hold up the tournament. A bad index or an empty slot gives null.
BoardCore* TourMng::getBoardForMatchRecord(int index)
{
    MatchRecord copy;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        if (index < 0 || index >= static_cast<int>(matchRecordList.size()) || !matchRecordList[index]) return nullptr;
        copy = *matchRecordList[static_cast<size_t>(index)];
    }
    return getBoardForMatchRecord(&copy);
}

std::string TourMng::getPGNForMatchRecord(const MatchRecord* record)
{
    // A null record gives a null board, so this one test also covers the uses of the record below.
    BoardCore* board = getBoardForMatchRecord(record);
    if (!board) return std::string();

    GameTimeController clocks;
    Game::setupGameTimer(clocks, runningTourData.timeControllerRecord, record->timerIds[1], record->timerIds[0]);
    const std::vector<PGNTagValue> tags = {
        {PGNTag::Event, runningTourData.event},
        {PGNTag::Site, runningTourData.site},
        {PGNTag::Round, std::to_string(record->round)},
    };
    std::string text = Game::toPgnString(record->whiteName(), 0, record->blackName(), 0, record->gameIdx, tags, board,
                                         clocks, Notation::san, moveFormat, commentComputerInfoType, true);
    // The board came as a raw pointer owned by this function; a return added between its creation
    // and this line would leak it.
    delete board;
    return text;
}

// Works on a copy like the board lookup by index, but answers a bad index with an empty text.
std::string TourMng::getPGNForMatchRecord(int index)
{
    MatchRecord copy;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        if (index < 0 || index >= static_cast<int>(matchRecordList.size()) || !matchRecordList[index]) {
            return std::string();
        }
        copy = *matchRecordList[static_cast<size_t>(index)];
    }
    return getPGNForMatchRecord(&copy);
}

// The records lock is held for the whole conversion. The pointer overload must be called here: the
// one taking an index locks the same std::mutex, which a thread may not lock twice.
std::string TourMng::getPGNForAllPlayedRecords()
{
    std::string text;
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    for (const auto* record : matchRecordList) {
        if (!record || record->state != MatchRecord::completed) continue;
        const std::string pgn = getPGNForMatchRecord(record);
        // A record whose board cannot be made adds nothing; the extra line end separates the
        // games.
        if (!pgn.empty()) text += pgn + "\n";
    }
    return text;
}

void TourMng::getLog(int index, const LogCallback& callback)
{
    getLog(index, callback, nullptr);
}

// The callback first gets "begin". A run then closes with either "noLog", possibly after the
// player names, or "end" after the names, the path and the lines. A file that cannot be opened
// gives "end" with no "reading" before it.
void TourMng::getLog(int index, const LogCallback& callback, const std::atomic<bool>* keepRunning)
{
    if (!callback) return;
    callback(std::string(), 0, LoadLogReport::begin);

    auto noLog = [&]() {
        callback(std::string(), 0, LoadLogReport::noLog);
    };
    // The log dialog changes these under the engine-log lock while a viewer
    // may be reading.
    bool enabled = false, oneFile = true, titleSuffix = false, bySides = false;
    std::string logPath;
    {
        std::lock_guard<std::mutex> lock(engineLogWriteMutex);
        enabled = engineLogMode;
        logPath = engineLogPath;
        oneFile = engineLogOneFile;
        titleSuffix = engineLogGameTitleSurfix;
        bySides = engineLogSeparateBySides;
    }
    // A log split by sides counts as no log, because the code below opens a single path that must
    // hold both engines' lines.
    if (!enabled || logPath.empty() || bySides) {
        noLog();
        return;
    }

    std::string white, black;
    int32_t gameIdx = 0;
    Result result;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        if (index < 0 || index >= static_cast<int>(matchRecordList.size()) || !matchRecordList[index]) {
            noLog();
            return;
        }
        const MatchRecord* record = matchRecordList[static_cast<size_t>(index)];
        // The names, number and result are copied so that the file is read without the records
        // lock.
        white = record->whiteName();
        black = record->blackName();
        gameIdx = record->gameIdx;
        result = record->result;
    }

    callback(white, 0, LoadLogReport::whiteName);
    callback(black, 0, LoadLogReport::blackName);

    // A game's separate file is found by building its path again from the game's data, the result
    // included.
    const std::string path =
        oneFile ? logPath
                : createLogPath(logPath, oneFile, titleSuffix, isTourMng, gameIdx, GameType::tournament, index, white,
                                black, result, false, Side::none);
    if (path.empty()) {
        noLog();
        return;
    }
    callback(path, 0, LoadLogReport::path);

    // The index counts from 0 and the log from 1: index 4 looks for "5.". The dot matters, as "5"
    // alone would also match the lines of game 51.
    const std::string number = std::to_string(gameIdx + 1) + ".";
    // For game 5 of Foo against Bar a section opens with "5. Foo vs Bar" and closes with a line
    // that starts with "5." and contains "Foo vs Bar, #".
    const std::string head = number + " " + white + " vs " + black;
    const std::string end = white + " vs " + black + ", #";
    constexpr int maxLines = 100000;

    std::ifstream in(path);
    std::string line;
    bool first = true;
    bool inSection = false;
    int passed = 0;
    // getConcurrency takes the records lock itself, so it has to be called after the block above
    // has released it.
    const int32_t playingAtOnce = getConcurrency();
    while (in && std::getline(in, line)) {
        // A stopped read still sends "end", so the viewer need not treat it apart.
        if (keepRunning && !keepRunning->load()) break;
        // A file with Windows line ends leaves a carriage return at the end of the text when read
        // elsewhere.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            callback(std::string(), 0, LoadLogReport::reading);
            first = false;
        }
        // A file of its own belongs to this game, so its lines go through unfiltered; the line
        // limit below is not reached on this path.
        if (!oneFile) {
            callback(line, 0, LoadLogReport::line);
            continue;
        }
        if (!inSection) {
            if (startsWith(line, head)) {
                inSection = true;
                callback(line, 0, LoadLogReport::firstLine);
            }
        } else if (startsWith(line, number) && line.find(end) != std::string::npos) {
            // Reading goes on after the closing line: a game that was played again and logged
            // under the same heading comes out as another section.
            inSection = false;
            callback(line, 0, LoadLogReport::lastLine);
            ++passed;
        } else if (playingAtOnce <= 1 && line.size() >= 4 && line.find(" vs ") != std::string::npos) {
            // One game at a time: the next game's heading ends this one.
            inSection = false;
        } else if (startsWith(line, number)) {
            // Lines with another game's number match no branch and are skipped, which is how games
            // written side by side into one file are told apart.
            callback(line, 0, LoadLogReport::line);
            ++passed;
        }
        if (passed >= maxLines) break;
    }
    callback(std::string(), 0, LoadLogReport::end);
}

// Adds the line to a text in memory, one per path; saveAllEngineLogs writes the texts to disk. The
// countdown is started when none is running and is not restarted by further lines, so steady
// engine output cannot put off the write.
void TourMng::save2LogFile(const std::string& path, const std::string& line)
{
    std::lock_guard<std::mutex> lock(engineLogMutex);
    auto found = engineLogMap.find(path);
    if (found == engineLogMap.end()) {
        found = engineLogMap.emplace(path, PendingLog()).first;
        // A spare text comes from an earlier save, empty but with its memory kept, so the new
        // lines need fewer allocations.
        if (!engineLogSpare.empty()) {
            found->second.text.swap(engineLogSpare.back());
            engineLogSpare.pop_back();
        }
    }
    PendingLog& pending = found->second;
    pending.text += line;
    pending.text += '\n';
    ++pending.lines;
    if (saveEngineLogCountdown < 0) saveEngineLogCountdown = 4;
}

void TourMng::saveAllEngineLogs()
{
    saveEngineLogCountdown = -1;
    std::unordered_map<std::string, PendingLog> logs;
    {
        std::lock_guard<std::mutex> lock(engineLogMutex);
        if (engineLogMap.empty()) return;
        // The swap takes every waiting text at once and leaves an empty map, into which new lines
        // can go while the files are written.
        logs.swap(engineLogMap);
    }

    // The files are written outside the lock: a slow disk never blocks an
    // engine's reader thread.
    const auto start = std::chrono::steady_clock::now();
    int64_t count = 0, length = 0;
    for (const auto& entry : logs) {
        std::ofstream out = openOfstream2write(entry.first);
        if (!out.is_open()) continue;
        const PendingLog& pending = entry.second;
        out.write(pending.text.data(), static_cast<std::streamsize>(pending.text.size()));
        out.flush();
        count += pending.lines;
        // Three lines of two characters take 9 bytes in the text and count as 6.
        length += static_cast<int64_t>(pending.text.size()) - pending.lines;   // without the line ends
    }
    saveEngineLogCountdown = -1;
    {
        // A few texts of ordinary size are kept for the next lines.
        constexpr size_t keptTexts = 8, keptTextBytes = 1 << 20;
        std::lock_guard<std::mutex> lock(engineLogMutex);
        for (auto& entry : logs) {
            std::string& text = entry.second.text;
            if (engineLogSpare.size() >= keptTexts) break;
            // The capacity is tested, not the size, since clearing a string usually keeps its
            // memory. With at most 8 texts of up to 1048576 bytes the spares stay within about 8
            // MiB.
            if (text.capacity() > keptTextBytes) continue;
            text.clear();
            engineLogSpare.push_back(std::move(text));
        }
    }

    if (tourHooks().isVerbose()) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The time is shown as 10 at the least: a save of 3 ms reads as 10.
        printText("TourMng::saveAllEngineLogs DONE milliseconds: " + std::to_string(std::max<int64_t>(10, ms)) +
                  ", cnt: " + std::to_string(count) + ", len: " + std::to_string(length));
    }
}

// Gives each undecided record a random result. When there was none to decide, it asks for the next
// round instead, so repeated calls alternate between deciding a round and creating one.
void TourMng::generateTestResults()
{
    int lastIdx = -1;
    bool given = false;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        // Passes are repeated until one finds nothing left to decide.
        for (bool changed = true; changed;) {
            changed = false;
            // By index: a tie-break may append records during the pass.
            for (size_t i = 0; i < matchRecordList.size(); ++i) {
                MatchRecord* record = matchRecordList[i];
                if (!record || !record->result.isNone()) continue;
                // The remainder plus one lies between 1 and 3: a random 7 gives 2. Zero cannot
                // occur.
                record->result = Result(static_cast<ResultType>(std::rand() % 3 + 1));
                record->changed();
                record->state = MatchRecord::completed;
                lastIdx = record->gameIdx;
                given = changed = true;
                // Called after the result is set, because whether more games are needed depends on
                // it.
                runningTourData.checkToExtendMatches(matchRecordList, record->gameIdx);
            }
        }
    }

    if (given) {
        {
            std::lock_guard<std::mutex> lock(matchRecordMutex);
            // The figures are counted anew from all decided records; adding to the old table would
            // count earlier games twice.
            engineStatsMap.clear();
            for (const auto* record : matchRecordList) {
                if (record && !record->result.isNone()) addEngineStats(record);
            }
        }
        // Stands outside the block above because collectStats takes the records lock itself.
        collectStats(true);
        // Raised once for the whole batch, with the index of the last game decided, and with no
        // lock held by this function.
        raise(TourEvent::matchEnded, lastIdx);
        return;
    }

    bool added = false;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        added = runningTourData.createNextRoundMatches(matchRecordList, getTourPlayerList());
    }
    if (added) raise(TourEvent::nextRoundCreated, -1);
}

// An empty path is spelled out, as in " pgn: <empty>, off", so that the line does not look cut
// short.
void TourMng::showPathInfo(const std::string& name, const std::string& path, bool on)
{
    report(ReportKind::info, " " + name + ": " + (path.empty() ? "<empty>" : path) + ", " + (on ? "on" : "off"));
}

}  // namespace quorvel
