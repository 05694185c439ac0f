/*
 * Judges whether an engine has failed and words the result. started and searchStarted store times
 * and searchEnded clears the search; check compares the times with the shared limits and leaves an
 * engine that has ended to endedFailure, which picks a kind from its stop reason, signal and exit
 * code. EngineRunGuard counts the failures handed to it and decides between a restart and the end
 * of the run.
 */
#include "engine/toolengines/enginewatch.h"

#include "engine/driver/engine.h"
#include "engine/netengine/netengine.h"
#include "game/base/timecontroller.h"

namespace quorvel {

std::string EngineFailure::what() const
{
    switch (kind) {
    case Kind::none:
        return std::string();
    case Kind::exited:
        return "exited with code " + std::to_string(code);
    case Kind::crashed:
        return "crashed (signal " + std::to_string(code) + ")";
    case Kind::stoppedAnswering:
        return "stopped answering";
    case Kind::closedOutput:
        return "closed its output";
    case Kind::noHandshake:
        return "sent no " + (detail.empty() ? std::string("\"uciok\"/\"readyok\"") : detail);
    case Kind::cannotStart:
        return detail.empty() ? std::string("cannot be started") : detail;
    case Kind::stopped:
        return "stopped: " + detail;
    }
    return std::string();
}

// A crash with signal 11 at ply 12 gives "Engine NAME crashed (signal 11) at ply 12"; ply 0 is
// printed too.
std::string EngineFailure::message(int ply) const
{
    std::string text = "Engine " + engineName + " " + what();
    if (ply >= 0) text += " at ply " + std::to_string(ply);
    return text;
}

EngineWatchLimits& EngineWatch::limits()
{
    // One set for the whole program: check reads it anew each time, so a change also applies to
    // searches already running.
    static EngineWatchLimits values;
    return values;
}

std::string EngineWatch::handshakeWords(const Engine& engine)
{
    // A WinBoard engine ends its handshake with its feature list.
    return engine.getProtocol() == Protocol::wb ? "\"feature done=1\"" : "\"uciok\"/\"readyok\"";
}

int EngineWatch::searchLimitMs(const TimeController& control)
{
    switch (control.mode) {
    case TimeControlMode::movetime:
    case TimeControlMode::standard:
    case TimeControlMode::allmoves:
        // Seconds to milliseconds: 5 s with an increment of 0.5 s gives 5500.
        return static_cast<int>((control.time + control.increment) * 1000.0);
    default:
        return 0;
    }
}

void EngineWatch::started(Clock::time_point now)
{
    running = true;
    // A search from before a restart must not count against the new engine.
    searching = false;
    startTime = now;
}

void EngineWatch::searchStarted(int limit, Clock::time_point now)
{
    searching = true;
    limitMs = limit;
    searchTime = now;
}

// The first match wins, so the order matters: a reason starting with "cannot" beats signal and
// exit code, and a signal beats an exit code. Code 0 counts as exited too; a negative one falls
// through to the stop reason, and without a reason the engine counts as having stopped answering.
EngineFailure EngineWatch::endedFailure(const Engine& engine, const std::string& engineName, bool ready)
{
    EngineFailure failure;
    failure.engineName = engineName;
    const std::string reason = engine.getStopReason();
    // A stand-in for an engine on another computer never has a process of
    // its own here: no exit code is its.
    const auto* net = dynamic_cast<const NetEngine*>(&engine);
    const bool ownProcess = !net || net->isRunsEngine();
    if (reason.rfind("cannot", 0) == 0) {
        failure.kind = EngineFailure::Kind::cannotStart;
        failure.detail = reason;
    } else if (engine.getCrashSignal() > 0) {
        failure.kind = EngineFailure::Kind::crashed;
        failure.code = engine.getCrashSignal();
    } else if (ownProcess && engine.exited() && engine.getExitCode() >= 0) {
        failure.kind = EngineFailure::Kind::exited;
        failure.code = engine.getExitCode();
    } else if (reason == "closed its output") {
        // Named for what it did, whether or not its handshake was done.
        failure.kind = EngineFailure::Kind::closedOutput;
    } else if (!ready && reason.find("handshake") != std::string::npos) {
        failure.kind = EngineFailure::Kind::noHandshake;
        failure.detail = handshakeWords(engine);
    } else if (!reason.empty()) {
        // Stopped for a reason it gave (its owner left the network, ...):
        // that reason, not a silence it never showed.
        failure.kind = EngineFailure::Kind::stopped;
        failure.detail = reason;
    } else {
        failure.kind = EngineFailure::Kind::stoppedAnswering;
    }
    return failure;
}

EngineFailure EngineWatch::check(const Engine* engine, const std::string& engineName, bool ready,
                                 Clock::time_point now) const
{
    EngineFailure failure;
    failure.engineName = engineName;
    if (!engine) {
        if (running) failure.kind = EngineFailure::Kind::cannotStart;
        return failure;
    }
    const auto since = [now](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - t).count();
    };
    const EngineWatchLimits& bound = limits();
    // A stand-in for an engine on another computer never has a process of
    // its own here: it ends by its state alone.
    const auto* net = dynamic_cast<const NetEngine*>(engine);
    const bool ownProcess = !net || net->isRunsEngine();
    // An exited process counts only from state starting on and once no launcher is running, so an
    // engine still being launched is not taken for a dead one.
    const bool ended = engine->isStopped() || (ownProcess && engine->exited() && !engine->isLauncherRunning()
                                               && engine->getState() >= PlayerState::starting);
    if (ended) return endedFailure(*engine, engineName, ready);
    if (!ready) {
        if (running && since(startTime) > bound.handshakeMs) {
            failure.kind = EngineFailure::Kind::noHandshake;
            failure.detail = handshakeWords(*engine);
        }
        return failure;
    }
    if (searching) {
        // With the default margin a 5000 ms search may take 15000 ms; one without a clock gets
        // 300000.
        const long long allowed = limitMs > 0 ? limitMs + bound.marginMs : bound.untimedSearchMs;
        if (since(searchTime) > allowed) failure.kind = EngineFailure::Kind::stoppedAnswering;
        if (limitMs <= 0) {
            // A long search without a clock still says something now and then.
            const Clock::time_point heard{Clock::duration(engine->getLastOutputNs())};
            // The later of the two, so silence before the search does not count. Last heard 40 s
            // into the search, the engine fails the default bound just after 70 s.
            const Clock::time_point quietSince = heard > searchTime ? heard : searchTime;
            if (since(quietSince) > bound.silentSearchMs) failure.kind = EngineFailure::Kind::stoppedAnswering;
        }
    }
    return failure;
}

void EngineRunGuard::reset()
{
    restarts = 0;
    ended = false;
    last = EngineFailure();
    text.clear();
}

// The first failure raises restarts to 1 and the run goes on. The second sets ended, and until
// reset the answer is then false, even for a call without a failure; a further failure still
// replaces last and text.
bool EngineRunGuard::onFailure(const EngineFailure& failure, int ply)
{
    if (!failure) return !ended;
    last = failure;
    text = failure.message(ply);
    if (ended) return false;
    if (restarts < 1) {
        ++restarts;
        return true;
    }
    ended = true;
    return false;
}

}  // namespace quorvel
