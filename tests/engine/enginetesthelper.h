#pragma once
// A stand-in for the game while the game class is not there: one board, the
// clocks, a callback bundle that records logs, scores and states, and the
// move callback handed to each player.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/tickpace.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/player/player.h"
#include "game/base/gamecallback.h"
#include "game/base/timecontroller.h"
#include "common/testdata.h"

namespace enginetest {

inline std::string fakeEnginePath()
{
    return qvgtest::sourceFile(QVG_FAKE_ENGINE);
}

struct ReceivedMove {
    bool fromEngine;
    quorvel::Move move;
    std::string text;
    double moveTime;
    int whiteClock, blackClock;
    quorvel::EngineComputingState state;
};

class TestGame {
    // The locks and the callback bundle (with its locks) live on the heap.
    // A std::mutex never tells the thread checker that it is gone, and tests
    // keep their games, engines and processes on the stack: the locks of two
    // objects at one stack address in two tests would be one lock to it, and
    // their orders (an engine's lock before this game's, another test's
    // process locks) would join into cycles no run can take. Freed heap
    // memory it forgets.
    struct Locks {
        std::mutex boardMutex;
        quorvel::GameCallback callback;
        std::mutex mutex;
        std::condition_variable cv;
    };
    std::unique_ptr<Locks> locks = std::make_unique<Locks>();

public:
    explicit TestGame(quorvel::ChessVariant variant = quorvel::ChessVariant::standard,
                      const std::string& fen = std::string())
        : variant(variant)
    {
        board = quorvel::createBoard(variant);
        board->newGame(fen);
        callback.ownerGame = reinterpret_cast<quorvel::Game*>(&gameToken);
        callback.boardCopyFunc = [this](quorvel::BoardCore* given, quorvel::PlayerPurpose) {
            std::lock_guard<std::mutex> guard(boardMutex);
            return quorvel::cloneBoardFrom(given, board);
        };
        callback.logFuncs[1] = [this](const quorvel::Game*, const quorvel::EngineLog& entry) {
            std::lock_guard<std::mutex> guard(mutex);
            logs.push_back(entry);
        };
        callback.scoreFuncs[1] = [this](const quorvel::Game*, int, quorvel::EngineScoreType type, int) {
            std::lock_guard<std::mutex> guard(mutex);
            scoreTypes.push_back(type);
        };
        callback.playerStateFuncs[1] = [this](const quorvel::Player*, quorvel::PlayerState state) {
            std::lock_guard<std::mutex> guard(mutex);
            states.push_back(state);
        };
        setTimeControl(quorvel::TimeControlMode::depth, 1);
    }
    ~TestGame() { delete board; }

    // value: the depth, the nodes, or the moves of a standard control.
    void setTimeControl(quorvel::TimeControlMode mode, int value, double time = 60, double increment = 1)
    {
        quorvel::TimeController tc;
        tc.setup(mode, value, time, increment, 0.5);
        clocks.createFrom(tc, quorvel::Side::white);
        clocks.createFrom(tc, quorvel::Side::black);
    }

    void attach(quorvel::Player* player)
    {
        player->attach(variant, &clocks,
                       [this](bool fromEngine, const quorvel::Move& move, const std::string& text, double moveTime,
                              int whiteClock, int blackClock, quorvel::EngineComputingState state) {
                           const ReceivedMove received{fromEngine, move, text, moveTime, whiteClock, blackClock,
                                                       state};
                           {
                               std::lock_guard<std::mutex> guard(mutex);
                               moves.push_back(received);
                           }
                           if (onMove) onMove(received);
                           cv.notify_all();
                       },
                       &callback);
    }

    // Lines of one log type, in order.
    std::vector<std::string> lines(quorvel::LogType type) const
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::string> out;
        for (const auto& l : logs) {
            if (l.logType == type) out.push_back(l.line);
        }
        return out;
    }
    size_t moveCount() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return moves.size();
    }
    ReceivedMove lastMove() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return moves.back();
    }
    size_t countScoreType(quorvel::EngineScoreType type) const
    {
        std::lock_guard<std::mutex> guard(mutex);
        size_t n = 0;
        for (auto t : scoreTypes) n += t == type;
        return n;
    }

    // Makes a move on the game's board, as the game does before asking the next side.
    bool makeMove(const quorvel::Move& move)
    {
        std::lock_guard<std::mutex> guard(boardMutex);
        return board->checkMake(move.from, move.dest, move.promotion);
    }

    quorvel::ChessVariant variant;
    quorvel::BoardCore* board = nullptr;
    std::mutex& boardMutex = locks->boardMutex;
    quorvel::GameCallback& callback = locks->callback;
    quorvel::GameTimeController clocks;
    std::function<void(const ReceivedMove&)> onMove;

    std::mutex& mutex = locks->mutex;
    std::condition_variable& cv = locks->cv;
    std::vector<quorvel::EngineLog> logs;
    std::vector<quorvel::EngineScoreType> scoreTypes;
    std::vector<quorvel::PlayerState> states;
    std::vector<ReceivedMove> moves;

private:
    char gameToken = 0;
};

// Ticks the players (as the pool's tick would, but every millisecond) until
// the test holds or the time is up.
// Ticked at the program's pace while it starts (see common/tickpace.h).
inline bool isHandshaking(const quorvel::Player& player)
{
    const auto s = player.getState();
    return s == quorvel::PlayerState::starting0 || s == quorvel::PlayerState::starting;
}

template <typename Pred>
bool tickUntil(const std::vector<quorvel::Player*>& players, Pred pred, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        bool handshaking = false;
        for (auto p : players) {
            p->tick();
            handshaking = handshaking || isHandshaking(*p);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(handshaking ? qvgtest::programTickMs : 1));
    }
    return pred();
}

}  // namespace enginetest
