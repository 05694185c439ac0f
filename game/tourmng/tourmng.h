#pragma once
// The tournament manager: a game manager whose games are tournament games.
// It keeps the match list, starts as many games as the concurrency allows
// on the 20 ms tick, stores every finished game in its record, logs and
// statistics, pairs the next knockout or Swiss round, keeps the resumable
// playing file up to date and ends the tournament when nothing is left.
//
// Locks, always in this order: matchRecordMutex, playMutex, then a game's
// board mutex or the game list's mutex. engineLogMutex stands alone.
// File writes are deferred through two countdowns run down by the tick; the
// playing file is then written on a thread of its own.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <json/value.h>

#include "core/base/types.h"
#include "game/files/backupmng.h"
#include "game/mng/gamemng.h"
#include "game/stats/tourstats.h"
#include "game/tourmng/coalescedtask.h"
#include "game/tour/matchrecord.h"
#include "game/tour/tourmngdata.h"

namespace quorvel {

class BoardCore;

// Why the tournament was started.
enum class TourPurpose : int32_t {
    normal = 0,     // every record not yet started
    selected = 1    // only the marked records
};

// Notices passed to the manager's event hook with an integer.
enum class TourEvent : int32_t {
    tourStarted = 0,        // -1
    tourStopped = 1,        // -1; also when the tournament finishes
    matchStarted = 2,       // id number of the new game
    matchEnded = 3,         // id number of the finished game
    nextRoundCreated = 4,   // -1
    matchListLoaded = 5     // -1
};

// The kind of each call of the engine-log reader's callback.
enum class LoadLogReport : int32_t {
    begin = 0,
    end = 1,
    path = 2,
    whiteName = 3,
    blackName = 4,
    firstLine = 5,
    line = 6,
    lastLine = 7,
    reading = 8,
    noLog = 9
};

// What a view shows of one match record, copied under the records lock so
// that no window keeps a pointer into the live list.
struct MatchRecordRow {
    std::string players[2];     // by Side: black at 0, white at 1
    int32_t state = 0;          // MatchRecord::State
    Result result;              // result, reason and reason comment
    int32_t moveCount = 0;      // game moves
    int32_t startMoveCount = 0;
    int32_t gameLen = 0;
    int32_t round = 0;
    int32_t pairId = 0;
    int32_t gameIdx = 0;
    bool human = false;
    bool corrupted = false;
    std::string openingText;
};

class TourMng : public GameMng, public TourMngData, public TourStats {
public:
    enum class TourState : int32_t { idle = 0, playing = 1, finished = 2 };

    enum class TourResetType : int32_t {
        all = 0,
        timeout = 1,    // completed by time-out
        crash = 2       // completed because an engine crashed
    };

    enum class MatchSortBy : int32_t {
        whiteNames = 0,
        blackNames = 1,
        results = 2,
        crashes = 3,
        lengths = 4,
        pairIds = 5,
        none = 6
    };

    using TourEventFunc = std::function<void(TourEvent, int)>;
    // Answers the question whether to resume the playing file's tournament
    // when neither "yes" nor "no" was given: true resumes.
    using ResumeQuestion = std::function<bool()>;
    using LogCallback = std::function<void(const std::string&, int, LoadLogReport)>;

    TourMng();
    ~TourMng() override;
    TourMng(const TourMng&) = delete;
    TourMng& operator=(const TourMng&) = delete;

    const char* className() const override { return "TourMng"; }

    // ---- lifecycle ----
    // Sets up the playing file's writer in tourFileMng's folder and takes
    // the playing file over when resuming is on.
    void initData();
    // Loads the tournament file, resumes the playing file unless `no`
    // (without asking when `yes`), else makes a new match list; then plays.
    // In console mode the question is read from standard input unless an
    // answer function is given; the end of input answers "no".
    bool start(const std::string& path, bool yes, bool no);
    bool start(const std::string& path, bool yes, bool no, const ResumeQuestion& ask);
    bool createMatchList();
    // Every configured engine among names can be run; else each one that
    // cannot is named with its reason on the standard error.
    bool enginesCanStart(const std::vector<std::string>& names) const;
    // runningTourData = the definition with the game manager's time control
    // and timer-id map.
    void setupRunningTourData();
    // The tournament's time control.  The game manager's record and timer-id
    // map are the ones loaded, edited and played; the definition's copies
    // follow them through shareTimeControl, after loading and every edit.
    const TimeControllerRecord& tourTimeControl() const { return GameMng::timeControllerRecord; }
    void setTourTimeControl(const TimeControllerRecord& record);
    void setTourTimeControl(const TimeControllerRecord& record, const std::map<std::string, int32_t>& timerIds);
    void shareTimeControl();
    void startTournament(TourPurpose purpose);
    // The window's form: true plays only the marked records.
    void startTournament(bool selectedOnly);
    void stopTournament();
    void flipTournament();
    void finishTournament();
    // Stops ticking, writes what is pending and lets the player pool quit
    // its engines. Safe to call more than once, and before destruction.
    void shutdownTour();
    void reset();

    void tickWork() override;
    void playMatches();
    void playMatch(MatchRecord* record);
    int countMaxThreads(const MatchRecord* record) const;
    int countMem(const MatchRecord* record) const;

    void reportGameStarting(Game* game) override;
    void matchCompleted(const Game* game) override;

    // ---- deferred writes ----
    // Countdown 4 when no write is pending.
    void requestSaveMatchRecords();
    // Pending countdowns above 1 become 1.
    void flushData();
    void removeMatchRecordFile();
    void backupTourFileForRecentList();

    // ---- queries ----
    // The size, the playing range and the corrupted count take the records
    // lock: windows call them while the tick changes the list.
    int getMatchRecordListSize() const;
    int getMatchRecordListSize(const std::string& name);
    MatchRecord* getMatchRecord(int index);
    int uncompletedMatches();
    bool isThereUncompletedMatch();
    // A game waits, or a knockout or Swiss whose games are all played has a
    // round to come: starting the tournament plays on.
    bool hasGamesToPlay();
    bool isTherePlayingMatch();
    bool _isTherePlayingMatch() const;
    bool therePlayedMatches() const;
    bool areThereRemotePlayers();
    bool checkGauntletName() const;
    // First (low 32 bits) and last (high 32 bits) index of playing records.
    int64_t matchRecordList_playingRange() const;
    std::vector<std::string> getRealParticipantList();
    static std::vector<std::string> getRealParticipantList(const std::vector<MatchRecord*>& records);
    std::set<std::string> getRealGauntletNameSet();

    // ---- copies for the windows, each made under the lock that guards it ----
    bool getMatchRecordRow(int index, MatchRecordRow& row);
    std::vector<MatchRecordRow> getMatchRecordRows();
    // A whole copy of the record for tool tips and previews, its compact
    // game read back into gameMoves.
    bool copyMatchRecord(int index, MatchRecord& copy);
    std::vector<std::string> getParticipantList();
    // The player table and the technical figures, copied under the locks
    // the statistics are rebuilt under.
    std::vector<TourPlayer> copyTourPlayerList();
    std::set<std::string> copyPlayerNames();
    std::unordered_map<std::string, EngineTechStats> copyEngineStats();
    // The concurrency the tick reads; edits take the records lock.
    void setConcurrency(int32_t value, bool byThreads);
    int32_t getConcurrency();
    bool getConcurrencyThreads();
    // Resets and marks the listed records for a play of the marked ones,
    // under the records lock; records in play are left alone. Every other
    // mark is cleared. Returns the number marked.
    int markRecordsForPlay(const std::vector<int>& indexes);

    // ---- edits from the tournament dialogs ----
    // Sets a record's result by hand. A record whose game is in play ends
    // through that game (setGameOver) after the records lock is let go, and
    // is completed by the tick like any finished game; any other record is
    // completed under the lock, keeping its moves. False without a record.
    bool adjudicateMatchRecord(int index, const Result& result);
    // The adjudication settings new games copy; the tick copies them under
    // the records lock, so edits go through here while games are played.
    GameConfig getGameConfig();
    void setGameConfig(const GameConfig& config);
    // The three outputs of a tournament: switch and path of the engine log,
    // the PGN log and the game database, read by the tick and the engines.
    struct LogSettings {
        bool engineMode = false;
        std::string enginePath;
        bool pgnMode = false;
        std::string pgnPath;
        bool dbMode = false;
        std::string dbPath;
    };
    LogSettings getLogSettings();
    void setLogSettings(const LogSettings& logs);
    // The title of the record's game while the manager holds that game, and
    // whether it is being played; false when it has none.
    bool getRecordGameState(int index, std::string& title, bool& playing);
    // The opening choices the tick reads when it gives records openings.
    void setOpeningSelectTypes(BookSelectType selectType, BookPairSelectType pairSelectType);
    // The variant's one opening for all games; null removes it.
    void setFixedOpening(ChessVariant variant, const FenMoves* opening);
    // ---- end of edits from the tournament dialogs ----

    // ---- playing file ----
    Json::Value createMatchRecordsJsonObject();
    // Writes the playing file at once, on the caller's thread.
    void saveMatchRecords();
    // The tick's way: the file is written on the writer thread from the
    // newest state, and requests made meanwhile fold into one more write.
    void saveMatchRecordsInBackground();
    // Returns once the writer thread has nothing pending or running.
    void waitForPlayingFileWrites();
    // How long the last write held the records for its copy, in ms.
    double lastPlayingFileCopyTime() const;
    bool saveMatchRecords2Path(const std::string& path);
    bool loadMatchRecords(bool yes);
    bool loadMatchRecords(bool yes, const ResumeQuestion& ask);
    bool loadMatchRecords(const std::string& path, bool yes);
    bool loadMatchRecords(const Json::Value& json, bool yes);
    bool loadMatchRecords(const Json::Value& json, bool yes, const ResumeQuestion& ask);
    // A new list owned by the caller; duplicated game indexes renumbered.
    // A record with a field of the wrong kind is left out: with errors it is
    // named there, else on the standard error.
    static std::vector<MatchRecord*> straightLoadMatchRecords(ChessVariant variant, const Json::Value& json);
    static std::vector<MatchRecord*> straightLoadMatchRecords(ChessVariant variant, const Json::Value& json,
                                                              std::vector<std::string>* errors);
    // Why the file cannot be taken over whole (empty when it can); records
    // then holds every record of it, owned by the caller.
    static std::string readPlayingFile(const std::string& path, Json::Value& json, std::vector<MatchRecord*>& records);
    // Names of the records that are neither configured nor remote.
    static std::vector<std::string> missingPlayers(const std::vector<MatchRecord*>& records);
    // Set by the last loadMatchRecords(yes, ...) that refused to resume
    // (a playing file without a clean backup, or players that are gone);
    // the files were left as they were.
    bool resumeRefused = false;
    int corruptedMatchRecordCount() const;

    // ---- openings ----
    // Gives an opening to every record that needs one; the caller holds
    // matchRecordMutex or owns the list.
    void createOpenings();
    int matchRecordList_resetAllOpenings();

    // ---- tournament settings file ----
    bool parseJsonAfterLoading(Json::Value& json) override;
    Json::Value createJsonForSaving() override;
    bool isConsoleRun() const override { return consoleMode.load(); }
    // ---- end of tournament settings file ----

    // ---- match-list editing ----
    int matchRecordList_clear(const std::string& name);
    bool matchRecordList_erase(int index);
    int matchRecordList_swap(const std::string& name);
    int matchRecordList_shuffle();
    // Only the waiting records move, among their own places and indexes.
    void shuffleGames();
    int matchRecordList_multiply(int times, bool newOpenings);
    int matchRecordList_replace(const std::string& oldName, const std::string& newName);
    int matchRecordList_sortBy(MatchSortBy key, bool ascending, MatchSortBy key2, bool ascending2);
    int matchRecordList_reset4reuse(TourResetType type, const std::string& name);
    void matchRecordList_reset4reuse(int index);
    bool matchRecordList_move(int from, int to);
    // Takes ownership of the records.
    int matchRecordList_merge(const std::vector<MatchRecord*>& records);
    // A player who already plays gets only the pairs he has no games of.
    int addMatchListForNewEngine(const std::string& name);
    int calculateMatchGameNumber();
    int calcMatchNumber() const;
    // ---- end of match-list editing ----

    // ---- reports ----
    std::map<std::string, int> getBrief();
    // The collection, the cross table and the report may run on any
    // thread: they take matchRecordMutex, then statsMutex.
    void collectStats(bool finalElo);
    void createCrossScoreTable();
    // Empties the tables under the locks their readers take; a report being
    // computed meanwhile does not bring the old tables back.
    void resetAllStats();
    // keepRunning as for the statistics' report (null: never cleared).
    std::string createTournamentStats(ProgressFunc progress, const std::atomic<bool>* keepRunning) override;
    void updateElo2Engines();
    // engineStatsMap belongs to the records: the caller holds
    // matchRecordMutex or owns records not yet in the list.
    void addEngineStats(const MatchRecord* record);
    void addEngineStats(const std::vector<Hist>& moves, const std::string& white, const std::string& black);
    void addEngineStats(const MatchRecord::EngineFigures figures[2], const std::string& white,
                        const std::string& black);
    // New boards owned by the caller, or null.
    BoardCore* getBoardForMatchRecord(const MatchRecord* record);
    BoardCore* getBoardForMatchRecord(int index);
    std::string getPGNForMatchRecord(const MatchRecord* record);
    std::string getPGNForMatchRecord(int index);
    std::string getPGNForAllPlayedRecords();
    void getLog(int index, const LogCallback& callback);
    // Stops reading (and still reports the end) once keepRunning is false.
    void getLog(int index, const LogCallback& callback, const std::atomic<bool>* keepRunning);
    void save2LogFile(const std::string& path, const std::string& line) override;
    void saveAllEngineLogs();
    void generateTestResults();
    static void showPathInfo(const std::string& name, const std::string& path, bool on);
    // Guards the player table, its names and the cross tables while they
    // are collected or reported; taken after matchRecordMutex and
    // playMutex, before TourStats::mutex, a board or the game list.
    std::mutex statsMutex;
    // Counts a new collection of the tables; guarded by statsMutex.
    uint64_t statsGeneration = 0;
    // ---- end of reports ----

    // ---- members ----
    // The playing file is read back at start: TourStats::resumable.
    std::atomic<int32_t> tourState{0};             // TourState
    bool isPlaying() const { return tourState == static_cast<int32_t>(TourState::playing); }
    std::atomic<int32_t> tourPurpose{0};           // TourPurpose
    std::atomic<int32_t> saveMatchRecordCountdown{-1};
    std::atomic<int32_t> saveEngineLogCountdown{-1};
    std::mutex matchRecordMutex;
    std::mutex playMutex;
    // The list position of the record playMatch is making a game for: the
    // game's announcement names its log files by it. Guarded by playMutex.
    int32_t startingMatchIndex = 0;
    std::vector<MatchRecord*> matchRecordList;
    BackupMng backupMng;
    int32_t fileIdx = -1;
    TourEventFunc tourEventFunc;
    int32_t chess960Idx = 0;
    TourMngData runningTourData;
    std::mutex engineLogMutex;
    // The lines waiting for one log file, each with its line end.
    struct PendingLog {
        std::string text;
        int64_t lines = 0;
    };
    std::unordered_map<std::string, PendingLog> engineLogMap;
    // Texts already written, emptied: the next lines reuse their capacity.
    std::vector<std::string> engineLogSpare;
    int32_t elapsed = 0;   // seconds played before the last resume

    // Console run: the finished tournament removes the playing file, shuts
    // down and ends the program through endProgram (called on the tick
    // thread; without it the process ends at once with std::_Exit).
    std::atomic<bool> consoleMode{false};
    std::function<void(int)> endProgram;

    // ---- the tournament's files under faults ----
    // Whether the logs and the playing file can be written; each that cannot
    // is reported with its path and reason.
    bool checkFilesWritable();
    // A game goes into the log whole or not at all; a failure is reported.
    void appendToPgnLog(const std::string& path, const std::string& text);
    // Cuts from the end of a one-file PGN log the games whose records are not
    // completed (logged just before a kill) and a game torn by it, even in
    // its first tag line; returns how many were cut. keepCut: the records
    // come from an older backup, so whole games may be cut: they are kept in
    // "<log>.cut.pgn" (the first free name) first.
    int reconcilePgnLog(bool keepCut = false);
    // The same for a log of one file per game: removes the files, written
    // after the playing file's last save, of games not completed.
    int reconcilePgnLogFiles();
    // On the standard error stream and in the error list; the run then ends
    // with exit code 1 and keeps its playing file.
    void reportWriteFailure(const std::string& what, const std::string& path, const std::string& reason);
    std::atomic<bool> writeFailed{false};
    // Held from a game's record being completed until its PGN text is in the
    // log, and by every write of the playing file: the playing file never
    // knows a game the log lacks.  Taken before matchRecordMutex.
    std::mutex pgnLogMutex;

private:
    void raise(TourEvent event, int value);
    // The bye of an odd round that came back waiting (reset, old file):
    // a win for the present player, never a game.
    static bool completeBye(MatchRecord* record);
    // Id numbers of the games started since the last stop or shut-down;
    // a game of an earlier start never stores its result. Records lock.
    std::set<int> startedGameIds;
    // Results set by hand for started games, by id number: the game's own
    // ending (its length, a rule, a move made meanwhile) must not replace
    // them when the game completes its record. Records lock.
    std::map<int, Result> manualResults;
    static void deleteRecords(std::vector<MatchRecord*>& records);
    // Records of games stopped by a stop or shut-down wait again.
    void requeuePlayingRecords();
    void endOfRound();
    void finish();
    // With the records lock held.
    void replaceMatchRecordList(std::vector<MatchRecord*>& records);
    bool askResume(bool yes, const ResumeQuestion& ask);
    // Takes over records read from json; unreadablePath: the damaged playing
    // file the records replace, set aside (never deleted) once they are used.
    bool takeOverMatchRecords(const Json::Value& json, std::vector<MatchRecord*>& records, bool yes,
                              const ResumeQuestion& ask, const std::string& unreadablePath);
    static void setUnreadableFileAside(const std::string& path);
    // The playing file's writer, in tourFileMng's folder.
    void setupPlayingFile();
    // The records and the rest of the file's state, copied under
    // pgnLogMutex and matchRecordMutex, turned into JSON and written after
    // both are let go. One write at a time, in the order of the copies.
    void writePlayingFile();
    std::mutex playingFileWriteMutex;
    std::atomic<double> lastPlayingFileCopyMs{0};
    CoalescedTask playingFileWriter{[this] { writePlayingFile(); }};
};

}  // namespace quorvel

// The tournament manager of the windowed program.
extern quorvel::TourMng tourMng;
