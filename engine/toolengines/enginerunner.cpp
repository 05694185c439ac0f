/*
 * Borrows an engine from the pool, connects it to the board and callbacks held in the record, and
 * forwards what it reports to virtual hooks. engine_kickStart releases the last run, creates
 * engine and board, attaches and starts; engine_quit or the destructor ends the run. Reports
 * arrive on the engine's threads, so the watch has its own mutex, and the record keeps a fence for
 * each engine let go, to wait for callbacks still running.
 */
#include "engine/toolengines/enginerunner.h"

#include <cstdlib>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"
#include "engine/driver/engine.h"
#include "engine/pool/playermng.h"

namespace quorvel {

GameCallback::OptionOverrideFunc& EngineRunner::optionOverrideHook()
{
    static GameCallback::OptionOverrideFunc hook;
    return hook;
}

EngineRunnerRecord::EngineRunnerRecord() : listenerId(std::rand())
{
}

EngineRunnerRecord::~EngineRunnerRecord()
{
    giveBack(takeHeld());
    // The callbacks are members: no engine thread may be left in them.
    awaitReleasedEngines();
    // Only after the wait, since a running boardCopyFunc may still be cloning from it.
    delete board;
}

void EngineRunnerRecord::cleanup()
{
    releaseEngine();
    releaseBoard();
}

void EngineRunnerRecord::releaseEngine()
{
    if (!engine) return;
    engine->deattach();
    // Taken before the pool may delete it; waited for only where no lock is held.
    releasedFences.push_back(engine->callbackFence());
    if (holdReleased)
        held.push_back(engine);
    else
        playerMng.returnPlayer(engine);
    engine = nullptr;
}

std::vector<Engine*> EngineRunnerRecord::takeHeld()
{
    std::vector<Engine*> taken;
    // The swap empties held, so no engine is given back twice.
    taken.swap(held);
    return taken;
}

void EngineRunnerRecord::giveBack(const std::vector<Engine*>& engines)
{
    for (Engine* e : engines) playerMng.returnPlayer(e);
}

void EngineRunnerRecord::awaitReleasedEngines()
{
    for (const auto& fence : releasedFences) fence();
    releasedFences.clear();
}

void EngineRunnerRecord::releaseBoard()
{
    delete board;
    board = nullptr;
}

EngineRunner::EngineRunner()
{
    const int id = record.listenerId;
    GameCallback& cb = record.callbacks;
    cb.logFuncs[id] = [this](const Game*, const EngineLog& log) { engine_log(log); };
    cb.optionOverrideFuncs[id] = [](const Engine* engine, Option& option, bool flag) {
        // Looked up at each call, so a hook installed after this runner was built still counts.
        if (auto& hook = optionOverrideHook()) hook(engine, option, flag);
    };
    cb.eventFuncs[id] = [this](const Game*, GameEvent event, const MoveFull& move) {
        engine_happendEvent(event, move);
    };
    // The engine has no game: it takes its position from the runner's board.
    cb.boardCopyFunc = [this](BoardCore* given, PlayerPurpose) {
        // Before the board exists or after its release, the engine gets back the board it passed
        // in.
        return record.board ? cloneBoardFrom(given, record.board) : given;
    };
    cb.playerStateFuncs[id] = [this](const Player* player, PlayerState state) { engine_changeState(player, state); };
}

EngineRunner::~EngineRunner()
{
    if (!record.engine) return;
    if (runState == 1) {
        quitEngine();
        // The derived part is already destroyed here, so a virtual call would end at this class as
        // well: a tool's own cleanup does not run.
        EngineRunner::cleanup();
    } else {
        // Left to its owner, but never again pointed at this freed runner.
        record.engine->deattach();
        record.releasedFences.push_back(record.engine->callbackFence());
    }
}

void EngineRunner::cleanup()
{
    record.cleanup();
}

void EngineRunner::engine_kickStart(const std::string& engineName, GameTimeController& clocks,
                                    const std::string& startFen, ChessVariant variant)
{
    cleanup();
    record.engineName = engineName;
    record.startFen = startFen;

    Engine* engine = playerMng.createEngine(engineName);
    if (!engine) {
        report(ReportKind::outError,
               "EngineRunner::engine_kickStart, engineName: " + engineName + " is NOT an engine!");
        return;
    }
    record.engine = engine;
    record.started = 1;
    {
        // Set before the start, so that the handshake time includes the launch.
        std::lock_guard<std::mutex> guard(watchMutex);
        watch.started();
    }
    // The board has to stand before attach and kickStart, since the engine's position is copied
    // from it.
    record.board = createBoard(variant);
    record.board->newGame(startFen);
    engine->setPurpose(PlayerPurpose::analysing);
    engine->attach(variant, &clocks,
                   [this, engine](bool, const Move& move, const std::string& moveText, double moveTime,
                                  int whiteClock, int blackClock, EngineComputingState state) {
                       {
                           // Cleared before the hook, which may send the next search and note it;
                           // clearing afterwards would wipe that note. The lock ends before the
                           // hook because noteSearchStarted and checkEngine take the same
                           // non-recursive mutex.
                           std::lock_guard<std::mutex> guard(watchMutex);
                           watch.searchEnded();
                       }
                       int32_t score = EngineScore::NoScore;
                       bool mating = false;
                       engine->getWorkingScoreValue(score, mating);
                       engine_madeMove(move, moveText, scoreOf(score, mating), moveTime, whiteClock, blackClock,
                                       state);
                   },
                   &record.callbacks);
    engine->kickStart();
}

void EngineRunner::engine_quit()
{
    if (!record.engine) return;
    quitEngine();
    cleanup();
}

void EngineRunner::quitEngine()
{
    record.engine->quit();
    record.engine->deattach();
}

void EngineRunner::noteSearchStarted(int limitMs)
{
    std::lock_guard<std::mutex> guard(watchMutex);
    watch.searchStarted(limitMs);
}

EngineFailure EngineRunner::checkEngine() const
{
    const Engine* engine = record.engine;
    const PlayerState s = engine ? engine->getState() : PlayerState::none;
    // In any other state the watch holds a live engine to the handshake bound, not to the search
    // bounds.
    const bool ready = s == PlayerState::ready || s == PlayerState::playing;
    std::lock_guard<std::mutex> guard(watchMutex);
    return watch.check(engine, record.engineName, ready);
}

// A plain score of 35 stays 35. With the mating flag, 3 becomes 16777215 by default, and -2 or 0
// becomes -16777215. NoScore is tested first, so the flag cannot turn a missing score into a mate.
int EngineRunner::scoreOf(int32_t score, bool mating) const
{
    if (score == EngineScore::NoScore) return noScore;
    if (!mating) return score;
    // Mate 0: the side to move is already mated.
    return score > 0 ? mateScore : -mateScore;
}

void EngineRunner::engine_changeState(const Player*, PlayerState)
{
}

void EngineRunner::engine_madeMove(const Move&, const std::string&, int, double, int, int, EngineComputingState)
{
    report(ReportKind::info, "EngineRunner::engine_madeMove");
}

void EngineRunner::engine_log(const EngineLog&)
{
}

void EngineRunner::engine_happendEvent(GameEvent, const MoveFull&)
{
}

}  // namespace quorvel
