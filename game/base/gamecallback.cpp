/*
 * Holds the functions that listen to a game, in one map per kind under the listener's id, and
 * calls them when the game reports something. Registering, removing and calling lock the mutex of
 * that kind, and the calls run with it held. A book probe is different, since its answer may
 * arrive after the game has gone: it carries a weak reference to the shared life token, which
 * retire() marks dead. Facts about the game itself come through the gameAccess functions, and a
 * missing one has a fallback.
 */
#include "game/base/gamecallback.h"

namespace quorvel {

namespace {

template <typename Map>
void mergeMissing(Map& dst, const Map& src)
{
    for (const auto& entry : src) dst.emplace(entry.first, entry.second);  // an id present keeps its function
}

template <typename Map, typename... Args>
void callAll(std::mutex& mutex, const Map& map, Args&&... args)
{
    // Held during the calls, so a listener must not add or remove one of its own kind on the same
    // bundle: the mutex is not recursive.
    std::lock_guard<std::mutex> guard(mutex);
    for (const auto& entry : map) {
        // The arguments are passed on without std::forward, as a listener that moved from them
        // would leave the next one empty values.
        if (entry.second) entry.second(args...);
    }
}

GameType typeOf(const GameAccess& a, const Game* game)
{
    // Without the accessor the type matches none of those probe() tests for, so no
    // bookProbeAnswered event is sent.
    return a.type ? a.type(game) : GameType::unused10;
}

}  // namespace

// Only functions are taken over; ownerGame, gameAccess and the life token do not come from the
// other bundle.
GameCallback::GameCallback(const GameCallback& other)
{
    cloneFrom(other);
}

GameCallback::~GameCallback()
{
    retire();
}

void GameCallback::retire()
{
    // Waits for an answer that is running on another thread; later ones find alive false. The
    // mutex is recursive, so an answer may itself lead here on its own thread. A second call
    // changes nothing.
    std::lock_guard<std::recursive_mutex> guard(life->mutex);
    life->alive = false;
}

GameHandle GameCallback::handle() const
{
    int id = ownerGame && gameAccess.idNumber ? gameAccess.idNumber(ownerGame) : 0;
    return GameHandle(life, ownerGame, id);
}

// Replaces whole maps, where addFrom() merges. It takes no mutex, so neither bundle may be in use
// by another thread meanwhile.
void GameCallback::cloneFrom(const GameCallback& other)
{
    logFuncs = other.logFuncs;
    scoreFuncs = other.scoreFuncs;
    optionOverrideFuncs = other.optionOverrideFuncs;
    eventFuncs = other.eventFuncs;
    resignFuncs = other.resignFuncs;
    probeFunc = other.probeFunc;
    adjudicateOnlineFunc = other.adjudicateOnlineFunc;
}

// What is already here wins: ids 1 and 2 merged with 2 and 3 give 1, 2 and 3, with 2 keeping its
// own function. Only this bundle's mutexes are locked, so the other must not change during the
// merge.
void GameCallback::addFrom(const GameCallback& other)
{
    if (&other == this) return;
    {
        std::lock_guard<std::mutex> guard(logMutex);
        mergeMissing(logFuncs, other.logFuncs);
    }
    {
        std::lock_guard<std::mutex> guard(scoreMutex);
        mergeMissing(scoreFuncs, other.scoreFuncs);
    }
    {
        std::lock_guard<std::mutex> guard(optionOverrideMutex);
        mergeMissing(optionOverrideFuncs, other.optionOverrideFuncs);
    }
    {
        std::lock_guard<std::mutex> guard(funcMutex);
        if (!probeFunc) probeFunc = other.probeFunc;
        if (!adjudicateOnlineFunc) adjudicateOnlineFunc = other.adjudicateOnlineFunc;
    }
    {
        std::lock_guard<std::mutex> guard(eventMutex);
        mergeMissing(eventFuncs, other.eventFuncs);
    }
    {
        std::lock_guard<std::mutex> guard(resignMutex);
        mergeMissing(resignFuncs, other.resignFuncs);
    }
}

void GameCallback::addHapendedEvent(int id, const EventFunc& f)
{
    std::lock_guard<std::mutex> guard(eventMutex);
    // Unlike a merge, this replaces a function already stored under the id.
    eventFuncs[id] = f;
}

void GameCallback::addScoreCallback(int id, const ScoreFunc& f)
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    scoreFuncs[id] = f;
}

void GameCallback::removeHapendedEvent(int id)
{
    std::lock_guard<std::mutex> guard(eventMutex);
    // The lock waits for calls in progress, so after the return the removed function is no longer
    // running from this map. An unknown id is ignored.
    eventFuncs.erase(id);
}

bool GameCallback::hasHapendedEvent(int id) const
{
    std::lock_guard<std::mutex> guard(eventMutex);
    return eventFuncs.count(id) > 0;
}

void GameCallback::removeScoreCallback(int id)
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    scoreFuncs.erase(id);
}

// The maps are cleared one after another, each under its own lock. probeFunc and
// adjudicateOnlineFunc have no id and stay.
void GameCallback::remove(int id)
{
    {
        std::lock_guard<std::mutex> guard(logMutex);
        logFuncs.erase(id);
    }
    {
        std::lock_guard<std::mutex> guard(scoreMutex);
        scoreFuncs.erase(id);
    }
    {
        std::lock_guard<std::mutex> guard(optionOverrideMutex);
        optionOverrideFuncs.erase(id);
    }
    {
        std::lock_guard<std::mutex> guard(eventMutex);
        eventFuncs.erase(id);
    }
    {
        std::lock_guard<std::mutex> guard(resignMutex);
        resignFuncs.erase(id);
    }
}

void GameCallback::log(const Game* game, const EngineLog& entry) const
{
    if (!game) return;
    // Entries of a game without a board are dropped; if the accessor is missing they go through.
    if (gameAccess.hasBoard && !gameAccess.hasBoard(game)) return;
    std::lock_guard<std::mutex> guard(logMutex);
    for (const auto& f : logFuncs) {
        if (f.second) f.second(game, entry);
    }
}

void GameCallback::engineScore(const Game* game, int playerIdNumber, EngineScoreType type, int value) const
{
    callAll(scoreMutex, scoreFuncs, game, playerIdNumber, type, value);
}

void GameCallback::overallCall(const Engine* engine, Option& option, bool flag) const
{
    std::lock_guard<std::mutex> guard(optionOverrideMutex);
    for (const auto& f : optionOverrideFuncs) {
        // The caller's own option is handed on, so a listener taking it by reference changes it
        // for those after it and for the caller.
        if (f.second) f.second(engine, option, flag);
    }
}

void GameCallback::hasEvent(const Game* game, GameEvent event, const MoveFull& move) const
{
    callAll(eventMutex, eventFuncs, game, event, move);
}

void GameCallback::playerChangeState(const Player* player, PlayerState state) const
{
    callAll(playerStateMutex, playerStateFuncs, player, state);
}

void GameCallback::resign(Game* game, Player* player) const
{
    callAll(resignMutex, resignFuncs, game, player);
}

bool GameCallback::isGameOver() const
{
    if (!ownerGame) return true;
    // Relies on the order of GameState: whatever comes after playing counts as over. Without a
    // state accessor the game counts as not over.
    return gameAccess.state && gameAccess.state(ownerGame) > GameState::playing;
}

// The callback may run before this returns, with illegalMove when no book is asked, or later from
// another thread; callers must cope with both.
void GameCallback::probe(Game* game, bool flag, MoveAnswer callback) const
{
    const GameAccess& a = gameAccess;
    bool askBook = false;
    if (game) {
        if (a.clearProbeMap) a.clearProbeMap(game);
        const GameType type = typeOf(a, game);
        // The type first: asking the game whether to probe takes its board's lock.
        askBook = type != GameType::tournament && type != GameType::analyserEngine && a.shouldProbeOpeningBook &&
                  a.shouldProbeOpeningBook(game);
    }

    if (askBook) {
        // Still held while probeFunc runs, so a callback answered at once must not probe this
        // bundle again.
        std::lock_guard<std::mutex> guard(funcMutex);
        if (probeFunc) {
            // The answer may come much later from another thread: it goes
            // through the bundle's life token, never through a bare pointer,
            // and is dropped once the game is gone.
            std::weak_ptr<CallbackLife> weak = life;
            const GameCallback* self = this;
            // The accessors are captured by value; game and self are bare pointers, used only
            // after the alive test.
            auto wrapper = [callback, weak, game, self, a](Move move) {
                auto l = weak.lock();
                if (!l) return;
                // Held to the end of the answer, so the bundle cannot finish retiring on another
                // thread halfway through.
                std::lock_guard<std::recursive_mutex> lifeGuard(l->mutex);
                // The token can outlive the bundle while something else holds it, so a successful
                // weak.lock() is not enough.
                if (!l->alive) return;
                if (callback) callback(move);
                if (typeOf(a, game) == GameType::normal) {
                    self->hasEvent(game, GameEvent::bookProbeAnswered, MoveFull::illegalMove);
                }
            };
            const int id = a.idNumber ? a.idNumber(game) : 0;
            probeFunc(GameHandle(life, game, id), flag, wrapper);
            return;
        }
    }

    if (callback) callback(Move::illegalMove);
    if (game && typeOf(a, game) == GameType::normal) {
        hasEvent(game, GameEvent::bookProbeAnswered, MoveFull::illegalMove);
    }
}

}  // namespace quorvel
