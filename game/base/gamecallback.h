#pragma once
// The bundle of listeners through which a game reports (engine log, scores,
// option overrides, events, player states, resignations), plus the functions
// the game needs from outside: the book probe, online adjudication and the
// copy of its board for a player.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/base/move.h"
#include "core/base/types.h"
#include "game/base/gametypes.h"

namespace quorvel {

enum class LogType : int32_t {
    sent = 0,       // a line written to an engine ("< " in log files)
    received = 1,   // a line read from an engine, or a human's move text
    system = 2,     // a message of the program about the game or the engine
    error = 3       // an engine's error output or a protocol warning
};

struct EngineLog {
    std::string name;   // the player's name, or the program's name for the game's own lines
    std::string line;   // without line end
    LogType logType = LogType::system;

    EngineLog() = default;
    EngineLog(std::string name_, std::string line_, LogType type)
        : name(std::move(name_)), line(std::move(line_)), logType(type) {}
};

enum class GameEvent : int32_t {
    created = 0,
    returned = 1,
    moveMade = 2,
    unused3 = 3,
    gameOver = 4,
    stateChanged = 5,
    boardReplaced = 6,          // never sent
    analysisSetup = 7,
    engineMoveReported = 8,     // an engine move reported but not made
    analysisBoardUpdated = 9,
    analysisStopped = 10,
    bookProbeAnswered = 11
};

// What the bundle asks of a game. The game class lives in a library above
// this one: a game fills these in its own bundle (GameCallback::gameAccess);
// a bundle without them answers as for no game.
struct GameAccess {
    GameType (*type)(const Game*) = nullptr;
    GameState (*state)(const Game*) = nullptr;
    int (*idNumber)(const Game*) = nullptr;
    bool (*hasBoard)(const Game*) = nullptr;
    bool (*shouldProbeOpeningBook)(const Game*) = nullptr;
    void (*clearProbeMap)(Game*) = nullptr;
};

// Shared between a bundle and the answers still owed to it; the bundle marks
// it dead before it goes away.
struct CallbackLife {
    std::recursive_mutex mutex;   // recursive: an answer may arrive inside withGame
    bool alive = true;
};

// A weak handle to a game (through its callback bundle) for answers that may
// arrive later, from another thread, after the game was deleted.
class GameHandle {
public:
    GameHandle() = default;
    GameHandle(std::weak_ptr<CallbackLife> life_, Game* game_, int idNumber_)
        : life(std::move(life_)), game(game_), id(idNumber_) {}

    // The raw game: only while the call that handed out this handle runs.
    Game* get() const { return game; }
    int idNumber() const { return id; }
    bool expired() const {
        auto l = life.lock();
        if (!l) return true;
        std::lock_guard<std::recursive_mutex> guard(l->mutex);
        return !l->alive;
    }
    // Runs f(game) while the game is kept from being deleted; false (and f
    // not run) once it is gone.
    template <typename F>
    bool withGame(F&& f) const {
        auto l = life.lock();
        if (!l) return false;
        std::lock_guard<std::recursive_mutex> guard(l->mutex);
        if (!l->alive) return false;
        f(game);
        return true;
    }

private:
    std::weak_ptr<CallbackLife> life;
    Game* game = nullptr;
    int id = 0;
};

class GameCallback {
public:
    using LogFunc = std::function<void(const Game*, const EngineLog&)>;
    using ScoreFunc = std::function<void(const Game*, int playerIdNumber, EngineScoreType, int value)>;
    using OptionOverrideFunc = std::function<void(const Engine*, Option&, bool)>;
    using MoveAnswer = std::function<void(Move)>;
    // The book probe gets a handle instead of a bare game: an answer that
    // comes later must reach the game through GameHandle::withGame.
    using ProbeFunc = std::function<void(const GameHandle&, bool, MoveAnswer)>;
    // The board is valid only during the call: copy what the request needs.
    // The answer callback the game passes is safe to call at any time.
    using AdjudicateOnlineFunc = std::function<void(BoardCore*, std::function<void(Result)>)>;
    using EventFunc = std::function<void(const Game*, GameEvent, const MoveFull&)>;
    using PlayerStateFunc = std::function<void(const Player*, PlayerState)>;
    using ResignFunc = std::function<void(Game*, Player*)>;
    using BoardCopyFunc = std::function<BoardCore*(BoardCore*, PlayerPurpose)>;

    GameCallback() = default;
    GameCallback(const GameCallback& other);
    GameCallback& operator=(const GameCallback&) = delete;
    ~GameCallback();

    void cloneFrom(const GameCallback& other);
    void addFrom(const GameCallback& other);

    void addHapendedEvent(int id, const EventFunc& f);
    void addScoreCallback(int id, const ScoreFunc& f);
    void removeHapendedEvent(int id);
    bool hasHapendedEvent(int id) const;
    void removeScoreCallback(int id);
    void remove(int id);

    void log(const Game* game, const EngineLog& entry) const;
    void engineScore(const Game* game, int playerIdNumber, EngineScoreType type, int value) const;
    void overallCall(const Engine* engine, Option& option, bool flag) const;
    void hasEvent(const Game* game, GameEvent event, const MoveFull& move) const;
    void playerChangeState(const Player* player, PlayerState state) const;
    void resign(Game* game, Player* player) const;

    bool isGameOver() const;
    void probe(Game* game, bool flag, MoveAnswer callback) const;

    // A handle to the owner game that knows when the game is gone.
    GameHandle handle() const;
    // Marks the bundle dead, waiting for an answer being delivered right now;
    // later answers are dropped. The owner game calls it first thing in its
    // destructor, before it frees its board. Idempotent.
    void retire();

    std::unordered_map<int, LogFunc> logFuncs;
    std::unordered_map<int, ScoreFunc> scoreFuncs;
    std::unordered_map<int, OptionOverrideFunc> optionOverrideFuncs;
    ProbeFunc probeFunc;
    AdjudicateOnlineFunc adjudicateOnlineFunc;
    std::unordered_map<int, EventFunc> eventFuncs;
    std::unordered_map<int, PlayerStateFunc> playerStateFuncs;
    std::unordered_map<int, ResignFunc> resignFuncs;
    Game* ownerGame = nullptr;      // not owned
    BoardCopyFunc boardCopyFunc;
    GameAccess gameAccess;          // set by the owner game, never copied

    mutable std::mutex logMutex, scoreMutex, optionOverrideMutex, eventMutex, playerStateMutex, funcMutex,
        resignMutex;

private:
    std::shared_ptr<CallbackLife> life = std::make_shared<CallbackLife>();
};

}  // namespace quorvel
