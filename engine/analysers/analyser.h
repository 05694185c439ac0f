#pragma once
// Engines that the tools (analysis trees, book verifier, puzzles, EPD test
// suites, coach) hand one position after another.  An Analyser wraps one
// engine in a private analysis game of gameMng and says, by a Qt signal, when
// a computation has finished.  Each tool derives its own analyser and reads
// the engine's result in extractComputingScore.  The pool, analyserMng,
// keeps every tool's analysers per variant and hands out the idle ones.
//
// Lock order: the pool's lock before any lock of gameMng or of the player
// pool (neither calls back into the pool); the pool advances a starting
// analysis game under its lock.  An analyser's completion function, log
// function, extractComputingScore and both signals run on its engine's
// reader thread inside the game's listener lock: they must not call the pool.
// Deleting an analyser waits for those callbacks, so the pool never deletes
// one under its own lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include "core/base/enums.h"
#include "core/base/move.h"
#include "game/base/gamecallback.h"
#include "game/base/timecontroller.h"
#include "game/base/timemeasure.h"
#include "engine/toolengines/enginewatch.h"

namespace quorvel {

class BoardCore;
class CompPlayer;
class Engine;
class Game;

class Analyser : public QObject, public TimeMeasure {
    Q_OBJECT
public:
    // The kind of job; keeps the tools' analysers apart in the shared pools.
    enum AnalyserType : int32_t {
        analysisTree = 0,   // analysis-tree evaluation
        bookVerify = 1,     // book verification
        testSuite = 2,      // EPD test suites
        coach = 3,
        puzzle = 4          // puzzle generation
    };

    using CompletionFunc = std::function<void(const Game* game, const MoveFull& move)>;
    using LogFunc = std::function<void(int index, const EngineLog& log)>;

    Analyser(AnalyserType type, const std::string& engineName, LogFunc logFunc);
    // Derived analysers call prepare2Delete first in their own destructors, so
    // that no engine answer reaches a half-destroyed object.
    ~Analyser() override;

    virtual bool isComputing() const;
    // Creates the analysis game and starts the engine in it.
    virtual void kickStart(ChessVariant variant);
    // Reads the engine's result; called on the engine's thread when it moved.
    virtual void extractComputingScore() {}

    void setTimer(const TimeControllerRecord& timeControl);
    // False (nothing sent) while the analysis game is not yet playing.
    bool compute(const BoardCore* board, const TimeControllerRecord& timeControl);
    bool compute(const BoardCore* board);
    bool compute(const std::string& fen);
    bool _compute();

    // Milliseconds since the running search was handed out; any thread.
    int64_t searchMs() const;

    bool isReady() const;
    // Once the engine is ready, takes the analysis game through the steps
    // the game manager's ticks would take later (begin, ready, playing), so
    // that work can be handed out now; then isReady().
    bool becomeReady();
    bool isCrashed() const;
    // What is wrong with the engine by the tools' one rule (enginewatch.h).
    EngineFailure checkEngine() const;
    bool isAbandom() const { return abandoned.load(); }
    void setAbandom(bool value) { abandoned = value; }
    void stopComputing();
    bool clearHash();
    bool sendOptionMultiPV(int count);
    // Stops, drops every listener and gives the game back to gameMng.
    void prepare2Delete();

    AnalyserType getType() const { return type; }
    const std::string& getEngineName() const { return engineName; }
    ChessVariant getVariant() const { return variant; }
    Game* getGame() const { return game.load(); }
    int getListenerId() const { return listenerId; }
    // The game's analysing engine, or null.
    CompPlayer* getAnalysingPlayer() const;
    Engine* getAnalysingEngine() const;

    std::atomic<int32_t> index{0};              // position in its pool list
    int64_t workCounters[2] = {0, 0};           // the concrete analysers' bookkeeping
    std::atomic<int64_t> completed{0};          // computations finished
    CompletionFunc completionFunc;
    std::atomic<bool> moveNowRequested{false};
    TimeControllerRecord timeControl;           // of the next computation

signals:
    void signalCompleteComputing();
    // The engine has just become ready while the analysis game was not yet
    // playing: the tool can ask the pool for it now rather than at its next
    // look.  Raised on the engine's reader thread.
    void signalReady();

protected:
    // Runs the engine's answer (GameEvent 8) through the completion steps.
    void onEvent(const Game* game, GameEvent event, const MoveFull& move);
    void onPlayerState(PlayerState state);

    AnalyserType type;
    std::string engineName;
    ChessVariant variant = ChessVariant::standard;
    std::mutex logFuncMutex;
    LogFunc logFunc;
    std::atomic<bool> computing{false};
    // Set by whichever thread hands the search out, read by the tick's watch.
    std::atomic<int64_t> searchStartNs{0};
    std::atomic<Game*> game{nullptr};           // borrowed from gameMng
    GameCallback callbacks;
    int32_t listenerId;
    std::atomic<bool> abandoned{false};
    mutable std::mutex watchMutex;
    EngineWatch watch;
};

class AnalyserMng : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<Analyser*(const std::string& engineName)>;

    AnalyserMng() = default;
    // Runs removeAllAnalysers(); the program calls shutdown() before the game
    // managers stop, so that nothing is left for the destructor.
    ~AnalyserMng() override;

    // Makes and deletes analysers of the type so that every name has count
    // of them; the ready ones of the type, in list order.
    std::vector<Analyser*> setupEngine(Analyser::AnalyserType type, ChessVariant variant,
                                       const std::vector<std::string>& engineNames, int count,
                                       const Factory& factory);
    std::vector<Analyser*> setupEngine(Analyser::AnalyserType type, ChessVariant variant,
                                       const std::string& engineName, int count, const Factory& factory);
    // The same with a count of its own for each name.
    using EngineCounts = std::vector<std::pair<std::string, int>>;
    std::vector<Analyser*> setupEngine(Analyser::AnalyserType type, ChessVariant variant,
                                       const EngineCounts& engines, const Factory& factory);
    std::vector<Analyser*> getAvaiList(Analyser::AnalyserType type, ChessVariant variant,
                                       const EngineCounts& engines, const Factory& factory);
    // Of setupEngine's result, those not computing.
    std::vector<Analyser*> getAvaiList(Analyser::AnalyserType type, ChessVariant variant,
                                       const std::vector<std::string>& engineNames, int count,
                                       const Factory& factory);
    std::vector<Analyser*> getAvaiList(Analyser::AnalyserType type, ChessVariant variant,
                                       const std::string& engineName, int count, const Factory& factory);

    std::vector<Analyser*> getList(Analyser::AnalyserType type) const;
    int computingCnt(Analyser::AnalyserType type, ChessVariant variant) const;
    bool isThereAnalyserWorking(Analyser::AnalyserType type) const;

    // Takes the analysers of the type whose engine failed out of the pool
    // (their engines are ended) and says what each did.
    // forget runs, outside the pool's lock, before each one is deleted.
    std::vector<EngineFailure> checkEngines(Analyser::AnalyserType type,
                                            const std::function<void(Analyser*)>& forget = nullptr);

    // Tools give analysers up only through these, never by deleting them.
    void remove(Analyser* analyser);
    // For an engine a tool's own watch found not answering: removed as by
    // remove(), its engine ended first (as checkEngines ends a failed one),
    // so that neither the process nor its analysis game waits for an answer.
    void giveUp(Analyser* analyser);
    void removeAllAnalysers(Analyser::AnalyserType type);
    void removeAllAnalysers();
    // Removes every analyser of the type, and the idle ones of every other
    // type: other tools' searches under way finish.
    void removeAllAnalysersButBusyOthers(Analyser::AnalyserType type);
    void stopAllAnalysers();
    void stopAllAnalysers(Analyser::AnalyserType type);
    void shutdown() { removeAllAnalysers(); }

    std::string getBriefInfo() const;
    int getEngineCount() const { return engineCount.load(); }

private:
    void stopWhere(const std::function<bool(const Analyser*)>& pred);
    // Abandons it, stops its search and takes it out of the pool.
    void takeOut(Analyser* analyser);
    // Kills the engine of an analyser out of the pool, then deletes it.
    static void endFailed(Analyser* analyser);

    mutable std::mutex poolMutex;
    std::atomic<int32_t> engineCount{1};                    // per engine name, of the last setupEngine
    std::map<ChessVariant, std::vector<Analyser*>> pool;    // owned
    // Failures of analysers setupEngine dropped, for the next checkEngines.
    std::map<Analyser::AnalyserType, std::vector<EngineFailure>> unreported;
};

extern AnalyserMng analyserMng;

}  // namespace quorvel
