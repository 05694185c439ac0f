/*
 * Drives one engine through a private analysis game. kickStart creates the game and registers
 * listeners, a compute overload puts a position on the game's board, and _compute starts the
 * search; the answer comes back through onEvent on the engine's reader thread. The flags shared
 * between those threads are atomic, while the watch and the log function have a mutex each.
 * prepare2Delete undoes kickStart and has to finish before the object goes, since the listeners
 * capture a bare this.
 */
#include "engine/analysers/analyser.h"

#include <cctype>
#include <chrono>
#include <cstdlib>

#include "core/board/boardcore.h"
#include "engine/driver/engine.h"
#include "engine/player/compplayer.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"

namespace quorvel {

namespace {

// The limit for computations handed out before any setTimer call: a search to depth 5.
TimeControllerRecord defaultTimeControl()
{
    TimeControllerRecord record;
    record.timeController.mode = TimeControlMode::depth;
    record.timeController.depth = 5;
    return record;
}

std::string lowerCase(std::string s)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

Analyser::Analyser(AnalyserType type_, const std::string& engineName_, LogFunc logFunc_)
    : timeControl(defaultTimeControl()),
      type(type_),
      engineName(engineName_),
      logFunc(std::move(logFunc_)),
      listenerId(std::rand())
{
}

Analyser::~Analyser()
{
    // When a derived destructor has already called this, game is null by now, so the game is not
    // returned a second time.
    prepare2Delete();
}

CompPlayer* Analyser::getAnalysingPlayer() const
{
    Game* g = game.load();
    return g ? g->getAnalyser() : nullptr;
}

Engine* Analyser::getAnalysingEngine() const
{
    // Casting a null pointer gives null, so one check by the caller covers no game, no player and
    // a player that is not an Engine.
    return dynamic_cast<Engine*>(getAnalysingPlayer());
}

void Analyser::kickStart(ChessVariant variant_)
{
    variant = variant_;
    const int id = listenerId;
    callbacks.eventFuncs[id] = [this](const Game* g, GameEvent event, const MoveFull& move) {
        onEvent(g, event, move);
    };
    callbacks.logFuncs[id] = [this](const Game*, const EngineLog& log) {
        if (abandoned) return;
        // Held throughout the call, so prepare2Delete, which takes the same mutex to clear
        // logFunc, waits for a log line under way.
        std::lock_guard<std::mutex> guard(logFuncMutex);
        if (logFunc) logFunc(index, log);
    };

    {
        std::lock_guard<std::mutex> guard(watchMutex);
        watch.started();
    }
    Game* g = gameMng.createMatch(variant, GameType::analyserEngine, std::rand(), listenerId,
                                  Game::NewGameType::plain, Human::humanName, Human::humanName, std::string(),
                                  std::vector<Hist>(), &callbacks);
    // Without a game the analyser stays unusable but harmless to call: each compute overload then
    // returns false.
    if (!g) return;
    game = g;
    // The game's own bundle: its players report their states there, and
    // bundles are not copied with their state listeners.
    {
        GameCallback& bundle = g->getCallback();
        std::lock_guard<std::mutex> guard(bundle.playerStateMutex);
        bundle.playerStateFuncs[id] = [this](const Player*, PlayerState s) { onPlayerState(s); };
    }
    g->analysis_cleanup();
    g->updateVariant(variant);
    g->analysis_init(timeControl, std::vector<std::string>{engineName});

    // Analysis never consults an opening book.
    auto dropProbe = [](GameCallback* bundle) {
        if (!bundle) return;
        std::lock_guard<std::mutex> guard(bundle->funcMutex);
        bundle->probeFunc = nullptr;
    };
    dropProbe(&g->getCallback());
    // The analysing player may be using a bundle other than the game's, which would keep its own
    // probe function; the comparison avoids clearing the same bundle twice.
    if (CompPlayer* player = g->getAnalyser()) {
        Player::CallbackUse bundle(*player);
        if (bundle.get() != &g->getCallback()) dropProbe(bundle.get());
    }
}

void Analyser::setTimer(const TimeControllerRecord& record)
{
    timeControl.cloneFrom(record);
}

bool Analyser::compute(const BoardCore* board, const TimeControllerRecord& record)
{
    setTimer(record);
    return compute(board);
}

bool Analyser::compute(const BoardCore* board)
{
    Game* g = game.load();
    if (!g || !board) return false;
    if (!g->getBoard() || g->getBoard()->variant != board->variant) g->updateVariant(board->variant);
    // Same variant now, so the copy goes into the game's own board.
    Game::cloneBoardFrom(g->getBoard(), board);
    return _compute();
}

bool Analyser::compute(const std::string& fen)
{
    Game* g = game.load();
    if (!g || !g->getBoard()) return false;
    // Unlike the overload taking a board, this one does not switch the game's variant; the FEN
    // goes onto the board the game already has.
    g->getBoard()->newGame(fen);
    return _compute();
}

bool Analyser::_compute()
{
    Game* g = game.load();
    if (!g) return false;
    g->set(timeControl, 0, 0);
    moveNowRequested = false;
    searchStartNs = std::chrono::steady_clock::now().time_since_epoch().count();
    // States are compared by their numeric order, so everything from playing upwards passes. On
    // failure computing is left as it was and no search starts, although the position is already
    // on the game's board.
    if (static_cast<int>(g->getState()) < static_cast<int>(GameState::playing) && !becomeReady()) return false;
    // Set before startThinking, because a fast engine can answer on its own thread at once; set
    // afterwards, it could overwrite the false from onEvent and leave the analyser busy for good.
    computing = true;
    {
        std::lock_guard<std::mutex> guard(watchMutex);
        watch.searchStarted(EngineWatch::searchLimitMs(timeControl.timeController));
    }
    g->startThinking();
    return true;
}

int64_t Analyser::searchMs() const
{
    // The stored count is in steady_clock's own unit and goes back into the same duration type, so
    // the result holds whatever that unit is. The cast truncates: 2.9 ms gives 2.
    const std::chrono::steady_clock::duration since(searchStartNs.load());
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch() - since).count();
}

bool Analyser::isComputing() const
{
    return getAnalysingPlayer() && computing;
}

bool Analyser::isReady() const
{
    Game* g = game.load();
    CompPlayer* player = g ? g->getAnalyser() : nullptr;
    if (!player || static_cast<int>(g->getState()) < static_cast<int>(GameState::playing)) return false;
    const PlayerState s = player->getState();
    return s == PlayerState::ready || s == PlayerState::playing;
}

bool Analyser::becomeReady()
{
    Game* g = game.load();
    CompPlayer* player = g ? g->getAnalyser() : nullptr;
    if (!player) return false;
    // Without this the game waits for two of the manager's game ticks, 640 ms
    // apart, after its engine is ready.
    for (int step = 0; step < 2; ++step) {
        // Both states are read afresh on each pass. A game at begin can take both ticks, while one
        // already at ready needs a single tick and leaves the loop on the next pass.
        const GameState s = g->getState();
        if (s != GameState::begin && s != GameState::ready) break;
        const PlayerState ps = player->getState();
        if (ps != PlayerState::ready && ps != PlayerState::playing) break;
        std::lock_guard<std::mutex> guard(g->tickMutex);
        g->tickWork();
    }
    return isReady();
}

bool Analyser::isCrashed() const
{
    CompPlayer* player = getAnalysingPlayer();
    return player && player->isStopped();
}

EngineFailure Analyser::checkEngine() const
{
    const bool ready = isReady();
    std::lock_guard<std::mutex> guard(watchMutex);
    return watch.check(getAnalysingEngine(), engineName, ready);
}

void Analyser::stopComputing()
{
    if (!computing) return;
    computing = false;
    // An answer that arrives after the stop still goes through onEvent, which tests abandoned and
    // not computing, so completed can rise and signalCompleteComputing can follow.
    if (Game* g = game.load()) g->stop();
}

bool Analyser::clearHash()
{
    Engine* engine = getAnalysingEngine();
    return engine && engine->clearHash();
}

bool Analyser::sendOptionMultiPV(int count)
{
    Engine* engine = getAnalysingEngine();
    if (!engine) return false;
    for (const auto& option : engine->getConfig().optionList) {
        // Matches any option whose name contains "multipv" in any case, such as "MultiPV", and
        // sends it under the engine's own spelling. Only the first match is set.
        if (lowerCase(option.name).find("multipv") != std::string::npos) {
            engine->sendOption(option.name, count);
            return true;
        }
    }
    return false;
}

void Analyser::onEvent(const Game* g, GameEvent event, const MoveFull& move)
{
    if (event != GameEvent::engineMoveReported || abandoned) return;
    {
        std::lock_guard<std::mutex> guard(watchMutex);
        watch.searchEnded();
    }
    if (completionFunc) completionFunc(g, move);
    // The result is read while computing is still true, so nobody who looks for an idle analyser
    // hands out a new search before the old result is taken. The signal comes last, when completed
    // and computing are both up to date.
    extractComputingScore();
    ++completed;
    computing = false;
    emit signalCompleteComputing();
}

void Analyser::onPlayerState(PlayerState s)
{
    // Every search also ends in the ready state: only the first one counts.
    if (s != PlayerState::ready || abandoned) return;
    Game* g = game.load();
    if (!g || static_cast<int>(g->getState()) >= static_cast<int>(GameState::playing)) return;
    emit signalReady();
}

void Analyser::prepare2Delete()
{
    Game* g = game.load();
    if (computing) {
        computing = false;
        if (g) g->stop();
    }
    // The listeners are registered in this object's bundle and in the game's, all under
    // listenerId, so both have to be cleared.
    callbacks.remove(listenerId);
    if (g) {
        GameCallback& bundle = g->getCallback();
        bundle.remove(listenerId);
        // Waits for a state notice under way.
        std::lock_guard<std::mutex> guard(bundle.playerStateMutex);
        bundle.playerStateFuncs.erase(listenerId);
    }
    {
        std::lock_guard<std::mutex> guard(logFuncMutex);
        logFunc = nullptr;
    }
    if (g) {
        // Set before the game is handed back, so that a callback arriving during the return does
        // nothing.
        abandoned = true;
        gameMng.returnGame(g);
        game = nullptr;
    }
}

}  // namespace quorvel
