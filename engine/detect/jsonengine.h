#pragma once
// One probe of engine detection: starts a program as a real engine player,
// lets it run its handshake (UCI, or WinBoard when UCI gets no answer and
// the candidate's protocol was none) and hands back the configuration the
// protocol parsers filled, or null when the program is not an engine.
// Ticked by the detection job's timer; no thread or timer of its own.
#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/config/config.h"
#include "engine/uci/uciengine.h"
#include "engine/wb/wbengine.h"
#include "game/base/timecontroller.h"

namespace quorvel {

class JsonEngine {
public:
    using ResultFunc = std::function<void(Config* result)>;

    JsonEngine();
    explicit JsonEngine(const Config& candidate);
    virtual ~JsonEngine();
    JsonEngine(const JsonEngine&) = delete;
    JsonEngine& operator=(const JsonEngine&) = delete;

    void kickStart(ResultFunc callback);
    void setupEngine();
    void tickWork();
    void completed(Config* result);
    // Stops and kills the engine in use without reporting (a job shut down).
    void abandon();

    bool isFinished() const { return state == stateFinished; }
    bool isRunning() const { return state == stateRunning; }
    Protocol getProtocol() const { return config.protocol; }
    const Config& getConfig() const { return config; }
    // The signal that ended the UCI try's process (0: none): an engine that
    // crashes on the unknown "uci" ends that try at once.
    int uciCrashSignal() const;

    enum State : int32_t { stateNotStarted = 0, stateRunning = 1, stateFinished = 2 };

    // Ticks one try may last (12 s at 20 ms), further tries for an engine
    // that answers but is slow, and the ticks the job waits before
    // destroying a finished probe.
    int32_t tryLength = 600;
    int32_t extensionsLeft = 3;
    int32_t deleteDelay = 50;
    // The ticks, and at least the time, before a try's end over which an
    // engine that has not answered yet counts as busy when it used
    // processor time: one still starting up on a slow or loaded machine.
    int32_t busyWindow = 50;
    std::chrono::milliseconds busyWindowTime{1000};

private:
    // Goes on to the WinBoard try when the protocol was left open and UCI
    // was tried; false when nothing is left to try.
    bool switchToWinBoard();
    // Whether the engine used processor time since the window's start.
    bool busyInWindow() const;

    bool startPending = true;
    int32_t state = stateNotStarted;
    Protocol requestedProtocol = Protocol::none;
    GameTimeController timeController;
    Config config;
    ResultFunc resultFunc;
    int32_t countdown = 0;
    int64_t windowCpuTicks = -1;
    std::chrono::steady_clock::time_point windowStart;
    Engine* currentEngine = nullptr;
    UciEngine uciEngine;
    WbEngine wbEngine;
};

}  // namespace quorvel
