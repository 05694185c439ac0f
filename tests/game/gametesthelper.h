#pragma once
// A scripted player for game tests, and the game manager's tick loop
// (players every tick, the game every 32nd) done by hand.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/board/boardcore.h"
#include "engine/player/player.h"
#include "game/model/game.h"

namespace gametest {

// Plays what its script says, one answer per go(), delivered on the next
// tick as an engine's reader thread would.
class ScriptPlayer : public quorvel::Player {
public:
    struct Answer {
        std::string text;       // coordinate text, "0000", or an illegal move
        quorvel::EngineComputingState state = quorvel::EngineComputingState::thinking;
    };

    ScriptPlayer(const std::string& name, quorvel::PlayerType type) : Player(name, type) {}

    bool kickStart() override
    {
        setState(quorvel::PlayerState::ready);
        return true;
    }
    bool stopThinking() override
    {
        ++stops;
        return true;
    }
    void newGame() override
    {
        Player::newGame();
        setState(quorvel::PlayerState::playing);
    }
    bool go() override
    {
        updateBoard();
        ++gos;
        pending = true;
        return true;
    }
    bool goPonder() override { return true; }
    bool isSafeToDeattach() const override { return true; }
    void prepareToDeattach() override {}
    void tickWork() override
    {
        ++stateTicks;
        if (!pending.exchange(false)) return;
        std::unique_lock<std::mutex> lock(scriptMutex);
        if (script.empty()) return;
        const Answer a = script.front();
        script.pop_front();
        lock.unlock();
        send(true, a.text, a.state);
    }

    // Hands a move to the game as this player.
    void send(bool fromEngine, const std::string& text,
              quorvel::EngineComputingState state = quorvel::EngineComputingState::thinking)
    {
        auto receiver = copyMoveReceiver();
        if (!receiver) return;
        quorvel::Move move = quorvel::Move::illegalMove;
        if (board) move = board->moveFromString_coordinate(text, quorvel::moveFormat);
        if (!move.isValid() && text.size() >= 4 && text != "0000") {
            // Text the board refuses still names squares: e2e5.
            move = quorvel::Move((text[0] - 'a') + (8 - (text[1] - '0')) * 8,
                                 (text[2] - 'a') + (8 - (text[3] - '0')) * 8, 0);
        }
        receiver(fromEngine, move, text, 0.1, -1, -1, state);
    }

    void addScript(std::vector<Answer> answers)
    {
        std::lock_guard<std::mutex> guard(scriptMutex);
        for (auto& a : answers) script.push_back(a);
    }

    std::atomic<int> gos{0}, stops{0};
    std::atomic<bool> pending{false};

private:
    std::mutex scriptMutex;
    std::deque<Answer> script;
};

// The manager's loop: every tick ticks the players, every 32nd the game.
// Stops when done() or after maxTicks; sleepMs 0 runs without waiting.
inline bool runTicks(quorvel::Game& game, std::vector<quorvel::Player*> players, const std::function<bool()>& done,
                     int maxTicks, int sleepMs = 0)
{
    for (int i = 1; i <= maxTicks; ++i) {
        for (auto p : players) {
            if (p) p->tick();
        }
        if (i % 32 == 0) game.tick();
        if (done && done()) return true;
        if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    return done && done();
}

// Ticks players only, as the pool does once the game is gone.
inline bool runTicksOnly(std::vector<quorvel::Player*> players, const std::function<bool()>& done, int maxTicks,
                         int sleepMs)
{
    for (int i = 0; i < maxTicks; ++i) {
        for (auto p : players) p->tick();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    return done();
}

// Records every event and log line of a game.
struct Recorder {
    std::mutex mutex;
    std::vector<quorvel::GameEvent> events;
    std::vector<std::string> systemLines;

    quorvel::GameCallback bundle()
    {
        quorvel::GameCallback cb;
        cb.eventFuncs[7] = [this](const quorvel::Game*, quorvel::GameEvent e, const quorvel::MoveFull&) {
            std::lock_guard<std::mutex> guard(mutex);
            events.push_back(e);
        };
        cb.logFuncs[7] = [this](const quorvel::Game*, const quorvel::EngineLog& log) {
            if (log.logType != quorvel::LogType::system) return;
            std::lock_guard<std::mutex> guard(mutex);
            systemLines.push_back(log.line);
        };
        return cb;
    }
    bool hasLineStarting(const std::string& prefix)
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (auto& l : systemLines) {
            if (l.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
};

inline quorvel::TimeControllerRecord timeControl(quorvel::TimeControlMode mode, int value, double time = 60,
                                                 double increment = 0, double margin = 0.5)
{
    quorvel::TimeControllerRecord r;
    r.timeController.setup(mode, value, time, increment, margin);
    // setup takes the margin of a whole-game clock only; a move time has one too.
    r.timeController.margin = margin;
    return r;
}

}  // namespace gametest
