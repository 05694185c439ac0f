#pragma once
// Every participant of a game: the base class, the human at the board, and
// the name rules of humans and of players on another computer.  A game
// attaches a player with a move callback, its callback bundle and its
// clocks; the player reports back only through those two.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "core/base/move.h"
#include "core/base/obj.h"
#include "core/base/ticktimer.h"
#include "core/base/types.h"
#include "core/score/enginescore.h"
#include "game/base/gamecallback.h"
#include "game/base/gametypes.h"

namespace quorvel {

class BoardCore;
class GameTimeController;

enum class PlayerType : int32_t {
    human = 0,
    engine = 1,     // every computer player
    remote = 2      // the side a chess server plays (ServerPlayer)
};

enum class EngineComputingState : int32_t {
    idle = 0,
    thinking = 1,
    pondering = 2
};

// fromEngine, move, move text, move time (s), white clock, black clock, what
// the player was doing when it delivered the move.
using MoveReceiver = std::function<void(bool fromEngine, const Move& move, const std::string& moveText,
                                        double moveTime, int whiteClock, int blackClock,
                                        EngineComputingState state)>;

class Player : public Obj, public Tickable {
public:
    // The game's callback bundle, held for one call through it: deattach
    // waits until no thread holds one, except the thread deattaching from
    // inside such a call, which would wait for itself. Kept on the stack
    // only: a thread's uses end in the reverse order of their start.
    class CallbackUse {
    public:
        explicit CallbackUse(const Player& player);
        ~CallbackUse();
        CallbackUse(const CallbackUse&) = delete;
        CallbackUse& operator=(const CallbackUse&) = delete;

        // Null while the player is detached.
        GameCallback* get() const { return bundle; }
        GameCallback* operator->() const { return bundle; }
        explicit operator bool() const { return bundle != nullptr; }

    private:
        friend class Player;
        void release();

        const Player& player;
        GameCallback* bundle = nullptr;
        // The use the thread held before this one.
        const CallbackUse* outer = nullptr;
    };

    Player(const std::string& name, PlayerType type);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const char* className() const override { return "Player"; }
    bool isValid() const override;
    std::string toString() const override;

    virtual std::string getName() const;
    virtual std::string getDisplayName() const;
    virtual PlayerState getState() const;
    virtual void setState(PlayerState state);
    virtual bool kickStart();
    virtual bool stopThinking();
    virtual bool quit();
    virtual bool kill();
    virtual void newGame();
    virtual void attach(ChessVariant variant, const GameTimeController* timeController,
                        MoveReceiver moveReceiver, GameCallback* gameCallback);
    virtual void updateBoard();
    virtual bool updateVariant(ChessVariant variant);
    virtual void deattach();
    virtual bool isAttached() const;
    virtual bool isSafeToDeattach() const = 0;
    virtual void prepareToDeattach() = 0;
    virtual bool goPonder();
    virtual bool go();
    virtual void probe(bool useBook, GameCallback::MoveAnswer continuation);
    virtual void onMoveMade(const Move& move);
    virtual bool oppositeMadeMove(const Move& move, const std::string& moveText);
    virtual bool hasIdNumber(int id) const;
    virtual bool isSame(const Player* other) const;
    virtual BoardCore* getBoard() const;
    virtual void setBoard(BoardCore* board);
    virtual void takeBack();
    virtual void requestUpdateCurrentPosition();
    virtual void setPurpose(PlayerPurpose purpose);
    virtual bool isGPU() const;
    void tickWork() override;
    virtual unsigned getColor() const;
    virtual void setColor(unsigned color);
    virtual void updateElapse(int elapse);
    virtual void updateTimeLeft(int timeLeft);
    virtual void log(const std::string& text, LogType type);
    virtual void attached();
    // Why the player stopped before it could play, when it knows ("no answer
    // to the handshake"); empty otherwise.
    virtual std::string getStopReason() const { return std::string(); }

    void setIdNumber(int id);
    int getIdNumber() const { return idNumber; }
    void setName(const std::string& name);
    std::string getStateName() const;
    static std::string getStateName(PlayerState state);
    bool isStopped() const { return getState() > PlayerState::stopping; }
    bool isGameOver() const;
    PlayerType getType() const { return type; }
    ChessVariant getVariant() const { return variant; }
    const GameTimeController* getTimeController() const { return timeController; }
    // A copy of the working line, taken under its lock.
    EngineScore getWorkingScore() const;
    // The working line's score and mate flag alone, under its lock: for
    // callers that need one number, without copying the line or reading its PV.
    void getWorkingScoreValue(int32_t& score, bool& mating) const;
    bool hasBoard() const
    {
        std::lock_guard<std::recursive_mutex> guard(boardMutex);
        return board != nullptr;
    }
    // Ticks since the last setState.
    int getStateTicks() const { return stateTicks.load(); }

    // A move made on the board, or received from a server or online service.
    void humanMove(const Move& move, int whiteClock = -1, int blackClock = -1);
    void makeHumanMove(const Move& move, const std::string& moveText, double moveTime, int whiteClock,
                       int blackClock);
    void setWaitingMove(const Move& move, const std::string& moveText, double moveTime, int whiteClock,
                        int blackClock);
    void resetWaitingMove();
    void makeWaitingMove();
    bool hasWaitingMove() const;

    // The moves the next search is limited to (texts, in coordinate
    // notation) and the ones left out; both empty: no limit. The window sets
    // them while the engine's reader thread builds its "go" lines from them
    // and clears them after each move, so all three go through one lock.
    void setSearchMoves(const std::vector<Move>& moves, const std::vector<std::string>& texts);
    void getSearchMoves(std::vector<Move>& moves, std::vector<std::string>& texts) const;

protected:
    MoveReceiver copyMoveReceiver() const;
    // Working-score lock held: reads the working line's PV text, if any.
    virtual void readWorkingPv() const;
    // The side to move on the player's board (white without one), read
    // under the lock the game's refresh of that board holds.
    Side boardSide() const;

    ChessVariant variant = ChessVariant::standard;
    PlayerPurpose purpose = PlayerPurpose::normal;
    MoveFormat moveFormat;
    int32_t idNumber;
    // The texts of the moves a search is limited to, empty without a limit;
    // taken under searchMovesMutex.
    std::vector<std::string> searchMoveLimit() const;
    void clearSearchMoves();

    mutable std::mutex searchMovesMutex;
    std::vector<Move> searchMoves;
    std::vector<std::string> searchMoveTexts;
    // Called through only while a CallbackUse holds it.
    std::atomic<GameCallback*> gameCallback{nullptr};
    mutable std::mutex workingScoreMutex;
    // Mutable: the getters read its PV text in place, once.
    mutable EngineScore workingScore;
    std::atomic<uint32_t> color{0xff00ff00};
    std::string name;
    PlayerType type;
    std::atomic<PlayerState> state{PlayerState::none};
    std::atomic<int32_t> stateTicks{0};
    mutable std::mutex moveReceiverMutex;
    MoveReceiver moveReceiver;
    // Guards the board pointer and its refresh: the game refreshes it on its
    // thread while the engine's reader thread reads moves on it.
    mutable std::recursive_mutex boardMutex;
    BoardCore* board = nullptr;
    const GameTimeController* timeController = nullptr;

    mutable std::mutex waitingMoveMutex;
    Move waitingMove = Move::illegalMove;
    std::string waitingMoveText;
    double waitingMoveTime = 0;   // seconds
    int32_t waitingWhiteClock = -1;
    int32_t waitingBlackClock = -1;

private:
    // Returns once no other thread holds a use of the bundle.
    void waitForCallbackUses();

    // One word: the uses of the bundle being held (low 32 bits) and the
    // deattach calls waiting for them to end (above), so that a use ending
    // sees a waiter in the same step that lowers the count.
    mutable std::atomic<int64_t> callbackUses{0};
    mutable std::mutex callbackUseMutex;
    mutable std::condition_variable callbackUseEnded;
};

class Human : public Player {
public:
    explicit Human(const std::string& name) : Player(name, PlayerType::human) {}

    std::string getDisplayName() const override;
    bool kickStart() override;
    bool stopThinking() override { return true; }
    bool quit() override { return true; }
    bool kill() override { return true; }
    bool isSafeToDeattach() const override { return true; }
    void prepareToDeattach() override {}
    bool go() override;

    static const std::string humanNamePrefix;       // "hm::"
    static const std::string humanName;             // "hm::Human"
    static const std::string humanDisplayName;      // "<Human>"
    static bool isHumanName(const std::string& name);
    static std::string getPureHumanName(const std::string& name);
    static std::string createHumanName(const std::string& name);
};

// Name rules of players on another computer: "rm::" + user + ":" + engine.
// No object of this kind is made; the player itself is a network engine.
struct RemotePlayer {
    RemotePlayer() = delete;

    static const std::string remoteNamePrefix;      // "rm::"
    static bool isFullRemoteName(const std::string& name);
    static bool isRemoteName(const std::string& name);
    static bool isValidRemoteName(const std::string& name);
    static std::string getRemoteUser(const std::string& name);
    static std::string getEngineName(const std::string& name);
    static std::string getPureRemoteName(const std::string& name);
    static std::string createFullRemoteName(const std::string& name);
};

}  // namespace quorvel
