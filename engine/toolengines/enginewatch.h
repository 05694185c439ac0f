#pragma once
// The one rule every engine-driven tool run follows: a search unanswered past
// its limit plus a margin, an engine whose process ended, one that stopped
// answering, or one that finished no handshake within its bound is a
// failure; a run restarts its engine once, and ends at the second failure
// with a message naming the engine and what it did.  The tools call check()
// from their own tick and hand what it finds to their run's EngineRunGuard.
#include <chrono>
#include <string>

namespace quorvel {

class Engine;
class TimeController;

struct EngineFailure {
    // stopped: the engine was ended for the reason in detail (its owner left ...).
    enum class Kind { none, exited, crashed, stoppedAnswering, closedOutput, noHandshake, cannotStart, stopped };

    Kind kind = Kind::none;
    std::string engineName;
    int code = 0;               // the exit code, or the signal of a crash
    std::string detail;         // why it could not start or was stopped; for noHandshake, the missing words

    explicit operator bool() const { return kind != Kind::none; }
    // "stopped answering", "closed its output", "exited with code 0", "crashed (signal 11)",
    // "sent no \"feature done=1\"", "stopped: its owner left the local network", ...
    std::string what() const;
    // "Engine NAME stopped answering at ply 12"; no ply below 0.
    std::string message(int ply = -1) const;
};

// How long an engine may take; tests and benches shorten them.
struct EngineWatchLimits {
    int handshakeMs = 15000;        // from the start to "uciok"/"readyok"
    int marginMs = 10000;           // beyond a timed search's limit
    int untimedSearchMs = 300000;   // a search without a clock (depth, nodes)
    int silentSearchMs = 30000;     // a search without a clock and without a line
};

// The watch over one engine: what it is doing and since when.
class EngineWatch {
public:
    using Clock = std::chrono::steady_clock;

    static EngineWatchLimits& limits();
    // The clock a search with this control is held to; 0 for none (depth, nodes, infinite).
    static int searchLimitMs(const TimeController& control);

    // What an engine whose process or run has ended did; ready: it had
    // finished its handshake.
    static EngineFailure endedFailure(const Engine& engine, const std::string& engineName, bool ready);
    // What ends the engine's handshake in its protocol, quoted: "uciok"/"readyok", "feature done=1".
    static std::string handshakeWords(const Engine& engine);

    void started(Clock::time_point now = Clock::now());
    // limitMs <= 0: a search without a clock.
    void searchStarted(int limitMs, Clock::time_point now = Clock::now());
    void searchEnded() { searching = false; }

    // What is wrong with the engine now; engine null: none could be made.
    // ready: the engine has finished its handshake.
    EngineFailure check(const Engine* engine, const std::string& engineName, bool ready,
                        Clock::time_point now = Clock::now()) const;

private:
    bool running = false;
    bool searching = false;
    int limitMs = 0;
    Clock::time_point startTime{};
    Clock::time_point searchTime{};
};

// A run's budget of restarts: one.
class EngineRunGuard {
public:
    void reset();
    // Records a failure at a ply (-1: none); true when the run may go on
    // with its engine restarted, false when it must end with message().
    bool onFailure(const EngineFailure& failure, int ply = -1);
    bool hasEnded() const { return ended; }
    int restartCount() const { return restarts; }
    const EngineFailure& lastFailure() const { return last; }
    const std::string& message() const { return text; }

private:
    int restarts = 0;
    bool ended = false;
    EngineFailure last;
    std::string text;
};

}  // namespace quorvel
