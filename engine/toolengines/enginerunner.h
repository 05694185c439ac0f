#pragma once
// Gives a tool one engine outside any game: taken from the player pool, with
// a board of the runner's own, the tool's clocks and a callback bundle of the
// runner's own; everything the engine reports arrives at the virtual hooks,
// which the tool overrides.  Which position the engine works on, and when it
// thinks, is the tool's business (it prepares the runner's board and talks to
// the engine directly).  The book-computing tool derives from it.
//
// The hooks run on the engine's threads: hand their work to the tool's own.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "core/base/move.h"
#include "core/base/obj.h"
#include "core/score/enginescore.h"
#include "engine/player/player.h"
#include "engine/toolengines/enginewatch.h"
#include "game/base/gamecallback.h"

namespace quorvel {

class BoardCore;
class Engine;
class GameTimeController;

// One run's data.
struct EngineRunnerRecord {
    EngineRunnerRecord();
    ~EngineRunnerRecord();
    EngineRunnerRecord(const EngineRunnerRecord&) = delete;
    EngineRunnerRecord& operator=(const EngineRunnerRecord&) = delete;

    // The engine goes back to the pool (detached first, so that it never
    // reaches this record again) and the board is deleted.
    void cleanup();
    // The two halves of cleanup, for a caller that guards the board with a
    // lock of its own the engine's threads take.
    void releaseEngine();
    void releaseBoard();
    // Returns once no thread of an engine given back is still inside one of
    // these callbacks. Not from a callback, nor holding a lock one takes.
    void awaitReleasedEngines();

    GameCallback callbacks;
    int32_t listenerId;
    std::string engineName;
    std::string startFen;           // empty: the standard start
    int32_t started = 0;            // 1 once an engine has been started
    BoardCore* board = nullptr;     // owned
    Engine* engine = nullptr;       // borrowed from the player pool
    // Of the engines given back: their threads may still be in a callback.
    std::vector<std::function<void()>> releasedFences;
    // While set, releaseEngine only detaches: the pool may delete a stopped
    // engine at once, which waits for its threads' callbacks, and those take
    // the lock the caller holds; it takes them (under that lock) and gives
    // them back once the lock is let go.
    bool holdReleased = false;
    std::vector<Engine*> takeHeld();
    static void giveBack(const std::vector<Engine*>& engines);

private:
    std::vector<Engine*> held;
};

class EngineRunner : public Obj {
public:
    // The score handed to engine_madeMove for a line that carries none: below
    // every real score and every mate, so that it never ranks as one.
    static constexpr int32_t noScore = -EngineScore::NoScore;
    static bool hasScore(int score) { return score != noScore; }

    // Applies the program's engine option overrides; the program's start-up
    // installs the analysis game manager's checkOverrideOption here (the game
    // managers sit above this library).  Unset: options are not overridden.
    // Built on first use, so static objects may set it.
    static GameCallback::OptionOverrideFunc& optionOverrideHook();

    EngineRunner();
    // A running engine (run state 1) is quit; any other is only detached and
    // stays the owner's.  Tools end their run in their own destructor, so
    // that no hook of theirs runs while they are being destroyed.
    ~EngineRunner() override;
    EngineRunner(const EngineRunner&) = delete;
    EngineRunner& operator=(const EngineRunner&) = delete;

    virtual void cleanup();
    virtual void engine_kickStart(const std::string& engineName, GameTimeController& clocks,
                                  const std::string& startFen, ChessVariant variant);
    virtual void engine_quit();
    virtual void engine_changeState(const Player* player, PlayerState state);
    virtual void engine_madeMove(const Move& move, const std::string& moveText, int score, double moveTime,
                                 int whiteClock, int blackClock, EngineComputingState state);
    virtual void engine_log(const EngineLog& log);
    virtual void engine_happendEvent(GameEvent event, const MoveFull& move);
    virtual bool isRunning() const { return runState == 1; }

    // The score engine_madeMove gets for a line's score and mate flag:
    // centipawns, plus or minus mateScore for a mate (minus when the side to
    // move is mated), noScore without a score.
    int scoreOf(int32_t score, bool mating) const;

    // The search the tool just sent, for the watch (limitMs 0: no clock).
    void noteSearchStarted(int limitMs);
    // What is wrong with the engine by the tools' one rule (enginewatch.h).
    EngineFailure checkEngine() const;

    Engine* getEngine() const { return record.engine; }
    BoardCore* getBoard() const { return record.board; }

    int32_t mateScore = 16777215;   // 2^24 - 1
    int32_t runState = 0;           // kept by the tool; 1 while a run is under way
    EngineRunnerRecord record;

private:
    void quitEngine();

    mutable std::mutex watchMutex;
    EngineWatch watch;
};

}  // namespace quorvel
