#pragma once
// The owner of the games being played: creates a game from two player names,
// drives the player pool and every game from one 20 ms tick on its own timer
// thread, returns finished games, hands their players back to the pool and
// deletes each game once nothing can still be touching it.
//
// Locks: gameListMutex guards gameList. Games are ticked while it is held,
// so code that holds a game's mutex must never wait for gameListMutex, and
// returnGame / matchCompleted overrides (called from the tick under it) must
// not take it.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "book/manager/bookmng.h"
#include "core/base/jsonsavable.h"
#include "core/base/obj.h"
#include "core/base/ticktimer.h"
#include "core/base/types.h"
#include "engine/config/option.h"
#include "game/base/gamecallback.h"
#include "game/base/timecontroller.h"
#include "game/model/game.h"
#include "game/model/gameconfig.h"
#include "game/stats/tourstats.h"

namespace Json {
class Value;
}

namespace quorvel {

// The built-in main JSON, loaded when no settings file can be read.
extern const std::string jsonGameMngString;

class GameMng : public Obj, public Tickable, public JsonSavable {
public:
    // The id of no registered periodic event.
    static constexpr int64_t noTimerId = 12345;

    GameMng();
    ~GameMng() override;
    GameMng(const GameMng&) = delete;
    GameMng& operator=(const GameMng&) = delete;

    const char* className() const override { return "GameMng"; }
    std::string toString() const override;

    // ---- creating games ----
    Game* createMatch(ChessVariant variant, GameType gameType, int idx, int idNumber,
                      Game::NewGameType newGameType, const std::string& whiteName, const std::string& blackName,
                      int whiteTimerId, int blackTimerId, const std::string& startFen,
                      const std::vector<Hist>& startMoves, const GameCallback* callback,
                      const TimeControllerRecord* timeControllerRecord);
    // Timer ids from playerTimerIdMap, the manager's own time control.
    Game* createMatch(ChessVariant variant, GameType gameType, int idx, int idNumber,
                      Game::NewGameType newGameType, const std::string& whiteName, const std::string& blackName,
                      const std::string& startFen, const std::vector<Hist>& startMoves,
                      const GameCallback* callback);
    bool addGame(Game* game);
    // Makes the players of new games in place of the pool when set (tests
    // stand in players that cannot be started). What it gives is handed back
    // as the pool's own players are; a null player makes createMatch fail.
    std::function<Player*(const std::string& name)> playerFactory;

    // ---- ticking ----
    void startTicking();
    // After stopTicking returns no tick runs any more (unless called from the
    // tick itself, which then finishes): it waits for a tick under way, so
    // never call it while holding a lock that the tick takes. Subclasses call
    // it first in their destructors, before their own members go.
    void stopTicking();
    // Stops ticking, then tells every pooled player to quit and kills it.
    void shutdown();
    void tickWork() override;

    // ---- returning and ending games ----
    virtual void returnGame(Game* game);
    void removeAllGames();
    virtual void matchCompleted(const Game* game);
    virtual void reportGameStarting(Game* game);

    // ---- looking games up (under gameListMutex) ----
    int gameList_size() const;
    Game* gameList_at(int i) const;
    Game* getGameWithIdNumber(int id) const;
    Game* getGameWithIdx(int idx) const;
    void printGameList() const;

    // ---- player changes and bulk game operations ----
    bool changePlayer(Game* game, const std::string& name, Side side, bool checkSame);
    bool changePlayer(Game* game, const std::string& name, const std::vector<std::string>& names, Side side,
                      bool unused);
    bool changePlayers(Game* game, const std::string& whiteName, const std::string& blackName);
    bool changePlayers(Game* game, const std::string& whiteName, const std::vector<std::string>& whiteNames,
                       const std::string& blackName, const std::vector<std::string>& blackNames);
    bool reloadPlayer(Game* game, Side side);
    void closeAllGames(const std::string& name);
    void resignAllGames(const std::string& name);
    void closeAllRemoteGames(bool onlyOver);
    void resignAllRemoteGames();
    bool hasMyRemoteGame() const;
    bool isPlaying(const std::string& name) const;
    void addHapendedEvent(int id, std::function<void(const Game*, GameEvent, const MoveFull&)>& fn);
    void addScoreCallback(int id, std::function<void(const Game*, int, EngineScoreType, int)>& fn);
    void removeHapendedEvent(int id);
    void removeCallbacks(int id);

    std::string getHumanName(Side side) const;
    void setHumanName(const std::string& name, Side side);
    std::string getHumanCountryCode(Side side) const;
    void setHumanCountryCode(const std::string& code, Side side);
    std::string getHumanLogoPath(Side side) const;
    void setHumanLogoPath(const std::string& path, Side side);

    // ---- demo tournament ----
    void demoTour_init(const std::vector<std::string>& names, const TimeControllerRecord& timeControl);
    std::pair<std::string, std::string> demoTour_nextGamePlayers();
    void demoTour_updateResult(const Game* game);
    bool demoTour_isPlaying() const;
    void demoTour_stop();

    // ---- statistics ----
    int getCreatedGameCount() const { return createdGameCount.load(); }
    int getDeletedGameCount() const { return deletedGameCount.load(); }
    // Ended games still waiting for deletion.
    int deletingGameList_size() const { return deletingGameCount.load(); }

    // ---- settings file, engine overrides, logs ----
    // Main JSON
    virtual bool save();
    bool parseJsonAfterLoading(Json::Value& root) override;
    Json::Value createJsonForSaving() override;
    bool loadConfigJsonFile(const std::string& path);
    bool loadCreateJsonFile(const std::string& path, const std::string& engineConfigPath);
    bool loadDefaultConfigJsonFile();
    static void loadJson_playerTimerId(const Json::Value& root, std::map<std::string, int32_t>& map);
    static void saveJson_playerTimerId(Json::Value& root, const std::map<std::string, int32_t>& map);
    // The path of a file in the folder of the settings file (the file name
    // alone when that path has no folder).
    std::string pathBesideJsonFile(const std::string& fileName) const;
    // True in a tournament manager that runs a console tournament: reading a
    // settings file then also sets up the adjudication tablebases.
    virtual bool isConsoleRun() const { return false; }
    // The interface sets the Syzygy folders while engine threads (option
    // overrides) and the tablebase loader read them: every access to the
    // two folders and the engines' path option goes through these.
    static void setSyzygyPath(const std::string& path);
    static void setSyzygyAdjudicationPath(const std::string& path);
    static std::string getSyzygyPathForAdjudication();
    static std::string getSyzygyPathForEngines();
    static std::string getSyzygyAdjudicationPath();
    static Option getSyzygyOption();
    // The engines' Syzygy path option while tablebases are in use and a
    // folder is set; an option of no type otherwise.
    static Option syzygyPathOverride();

    static std::atomic<bool> egtbMode;
    static std::atomic<bool> egtbAllInOneMode;
    static std::atomic<bool> egtbdjudicationMode;
    static bool egtbBubbleMode;

    // Engine option overrides
    bool loadOverrideOptions(const Json::Value& section);
    void setupOverrideOptions(Json::Value& root);
    void updateOverrideOptions();
    Option getOverrideOption(const std::string& name, bool gpu) const;
    void checkOverrideOption(const Engine* engine, Option& option, bool gpu);

    bool overrideMode = true;
    bool overrideEgtbMode = true;
    bool overridePonder = true;
    int32_t overrideThreads = 0;
    int32_t overrideGpuThreads = 0;
    int32_t overrideMemory = 0;
    std::map<std::string, Option> overrideOptionMap;
    Option threadsOption;
    Option gpuThreadsOption;
    Option memoryOption;
    Option ponderOption;
    // The listener reads the override members on engine threads.
    mutable std::mutex overrideMutex;

    // Logs and result files
    void engineLog(const Game* game, const EngineLog& log);
    // `result`, when given, stands for the game's own in a title with the result.
    static std::string createLogPath(std::string path, bool oneFile, bool gameTitleSurfix, bool addIndex,
                                     bool withResult, const Game* game, Side side,
                                     const Result* result = nullptr);
    static std::string createLogPath(std::string path, bool oneFile, bool gameTitleSurfix, bool addIndex, int idx,
                                     GameType gameType, int matchNumber, const std::string& whiteName,
                                     const std::string& blackName, Result result, bool withResult, Side side);
    virtual void save2LogFile(const std::string& path, const std::string& text);
    static void append2TextFile(const std::string& path, const std::string& text);
    static void save2TextFile(const std::string& path, const std::string& text);
    // `result`, when given, is stored for the game's own (a result set by hand).
    // True when the database took the game; otherwise `error`, when given,
    // says why (an "Error: " line).
    static bool append2Db(const std::string& dbPath, const Game* game, const std::string& event,
                          const std::string& site, const Result* result = nullptr, std::string* error = nullptr);
    void setEngineLogMode(bool mode);
    void setEngineLogPath(const std::string& path);
    void showEgineInOutToScreen(bool show);

    // Stores the game; true when it was stored, else the reason in `error`.
    static std::function<bool(const std::string& dbPath, const Game* game, const std::string& event,
                              const std::string& site, const Result* result, std::string& error)>
        append2DbFunc;

    bool logMode = false;
    bool pgnLogMode = false;
    std::string pgnLogPath;
    bool pgnLogOneFile = true;
    bool pgnLogGameTitleSurfix = false;
    bool dbLogMode = false;
    std::string dbLogPath;
    // Read for every engine line, set by the interface while engines log.
    std::atomic<bool> engineLogMode{false};
    std::string engineLogPath;
    bool engineLogOneFile = true;
    bool engineLogShowTime = true;
    bool engineLogGameTitleSurfix = false;
    bool engineLogSeparateBySides = false;
    bool showEngineInOutToScreen = false;
    // ---- end of settings file, engine overrides, logs ----

    // ---- members ----
    TimeControllerRecord timeControllerRecord;
    std::map<std::string, int32_t> playerTimerIdMap;

    TourStats demoTourStats;
    std::vector<std::string> demoTourPlayers;
    TimeControllerRecord demoTourTimeControllerRecord;
    std::vector<std::pair<std::string, std::string>> demoTourPairs;
    int32_t demoTourIdx = -1;

    mutable std::mutex gameListMutex;
    std::vector<Game*> gameList;

    std::atomic<int64_t> timerId{noTimerId};
    std::atomic<std::time_t> startTime{0};

    GameConfig gameConfig;
    std::string engineConfigPath;

    std::string humanNames[2];           // indexed by Side: black 0, white 1
    std::string humanCountryCodes[2];
    std::string humanLogoPaths[2];

    int32_t listenerId;
    GameCallback gameCallback;
    BookMng bookMng;

    int32_t concurrency = 1;
    bool concurrencyThreads = false;

    std::mutex engineLogWriteMutex;
    bool isTourMng = false;

protected:
    // Engines go back to the pool; humans, which the pool never lists, are deleted.
    static void handBack(Player* player);
    // A playing game pauses; the old player is handed back, the new one takes
    // the side and starts.
    static void swapIn(Game* game, Player* newPlayer, Side side);
    // True when nothing holds one of the game's mutexes at this moment.
    static bool isGameUntouched(Game* game);
    void tickGames();
    void deleteEndedGames();

    std::vector<Game*> deletingGameList;   // timer thread only
    std::atomic<int32_t> createdGameCount{0};
    std::atomic<int32_t> deletedGameCount{0};

private:
    static std::mutex syzygyMutex;
    static std::string syzygyPath;
    static std::string syzygyAdjudicationPath;
    static Option syzygyOption;

    void timerEvent();

    std::atomic<int32_t> deletingGameCount{0};
    std::mutex timerMutex;      // serialises startTicking / stopTicking
    std::mutex tickRunMutex;    // held by the timer event while it runs
    std::atomic<bool> tickActive{false};
    std::atomic<std::thread::id> tickThreadId{};
    // Last, so its thread stops first when the manager goes.
    TickTimer tickTimer;
};

// Lets the books reach the games (Book::setGameAccess); the program's
// start-up calls it with the other hooks.
void installBookGameAccess();

}  // namespace quorvel
