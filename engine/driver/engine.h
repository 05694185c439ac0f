#pragma once
// The computer player that runs an engine program as a child process and
// talks to it line by line.  Protocol-neutral: the protocol classes give the
// first lines, the command table and the handling of each line.  The pool's
// tick drives the watchdog: start-up delay, keep-alive ping, stall detection,
// the quit-then-kill countdown and the detach countdown.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/config/config.h"
#include "engine/player/compplayer.h"
#include "engine/process/pooledthread.h"
#include "engine/process/processreaper.h"

namespace TinyProcessLib {
class Process;
}

namespace quorvel {

class Engine : public CompPlayer {
public:
    enum class SyncTask : int32_t { newGame = 0, go = 1 };
    using CmdMap = std::unordered_map<std::string, int>;

    Engine();
    explicit Engine(const std::string& name);
    explicit Engine(const Config& config);
    ~Engine() override;

    const char* className() const override { return "Engine"; }
    bool kickStart() override;
    bool stopThinking() override { return stop(); }
    bool quit() override;
    bool kill() override;
    void newGame() override;
    bool isSafeToDeattach() const override;
    bool isGPU() const override { return config.gpu; }
    void tickWork() override;
    unsigned getColor() const override { return config.color; }
    void setColor(unsigned color) override;
    void attached() override;

    virtual bool kickStart(const std::string& command, const std::string& workingFolder,
                           const std::vector<std::string>& arguments);
    virtual bool stop() = 0;
    virtual bool isSafeToDelete() const;
    virtual const std::vector<std::string>& protocolVector() const = 0;
    virtual void parseLine(int index, const std::string& word, const std::string& line) = 0;
    virtual const CmdMap& getEngineCmdMap() const = 0;
    virtual bool sendOption(const std::string& name, int value) = 0;
    virtual void moveNow() = 0;
    virtual bool engineMove_thread(const Move& move, const std::string& moveText, EngineComputingState state);
    virtual bool engineMove(const Move& move, const std::string& moveText, EngineComputingState state);
    virtual bool sendPing() = 0;
    virtual bool clearHash() { return false; }
    virtual bool isPonderOn() const { return false; }
    virtual bool isComputing() const { return computingState != EngineComputingState::idle; }
    virtual bool sendQuit();
    virtual void parseLine(const std::string& line);
    // Every recognised line resets both counters; the tick only counts them
    // up and compares, so no ordering with other fields is needed.
    virtual void resetPing() { pingCounter.store(0, std::memory_order_relaxed); }
    virtual void resetIdle() { stallCounter.store(0, std::memory_order_relaxed); }
    virtual void engineSentCorrectCmds();
    virtual void read_stdout(const char* bytes, size_t n);
    virtual void read_stderr(const char* bytes, size_t n);
    // Empties the unfinished line that grew too long, warning once.
    void dropLongLine();
    virtual bool isIdleCrash() const { return stallCounter > stallLimit; }
    virtual void tickPing();
    virtual bool write(const std::string& line);
    virtual bool write(const std::vector<std::string>& lines);
    virtual bool candoSyncTaskNow(SyncTask task) = 0;
    virtual bool doSyncTask() = 0;

    std::string getStopReason() const override;
    void initData() {}
    bool exited() const;
    bool isWritable() const;
    void updatePvBoard();
    // The same with the PV lock held.
    void updatePvBoardLocked();

    const Config& getConfig() const { return config; }
    Config& getConfig() { return config; }
    Protocol getProtocol() const { return protocol; }
    int getPid() const { return pid; }
    // Waits, when called, until no thread of this engine's process is inside a
    // callback; after a deattach none enters one again. Still callable once
    // the engine is deleted. Not from a callback, nor holding a lock one takes.
    virtual std::function<void()> callbackFence() const;
    EngineComputingState getComputingState() const { return computingState; }
    Move getLastMove() const;
    std::string getLastMoveString() const;
    int getRecognisedLines() const { return recognisedLines; }
    // The signal that ended the last child when this program sent it none
    // (a crash), else 0.
    int getCrashSignal() const { return crashSignal; }
    // The last child's exit code when it exited by itself, else -1.
    int getExitCode() const { return exitCode; }
    // When the engine last wrote to its output (steady clock, ns since its epoch; 0 never).
    int64_t getLastOutputNs() const { return lastOutputNs; }
    int getSearchCounter() const { return searchCounter; }
    int getPonderHitCounter() const { return ponderHitCounter; }
    int getQuitCountdown() const { return quitCountdown; }
    int getPingInterval() const { return pingInterval; }
    int getStallLimit() const { return stallLimit; }
    size_t getTaskQueueSize() const;
    // Whether the launcher thread is still running.
    bool isLauncherRunning() const;
    // Waits up to waitMs for the launcher to end with its child, kills the
    // child's group when it has not and waits as long again; then joins the
    // launcher.  False when it still runs.  Not while the engine is started.
    bool joinLauncher(int waitMs);

    // At the end of the program: waits up to quitWaitMs for the engine
    // children still running (told to quit before), then kills the process
    // groups of the rest and waits up to as long again for them to be reaped.
    // Returns the number of children left, 0 when every one is gone.
    static int endAllChildren(int quitWaitMs);
    // Engine children whose launcher still runs, in the whole program.
    static int runningChildren();

    // Counts in pool ticks (20 ms each while one manager ticks the pool).
    int32_t quitCountdownStart = 300;
    int32_t detachCountdownStart = 1000;
    int32_t startupDelay = 25;
    int32_t arrowOffset = 0;

protected:
    // Stops the child's output from reaching this object; every final class
    // calls it first in its destructor, before its own members go.
    void disconnect();
    void setLastMove(const Move& move, const std::string& text);
    // SIGINT and SIGTERM to the child's group while it is ours (not reaped).
    void signalChild();
    // SIGKILL to the child's group, sent by the launcher thread, the only one
    // that reaps the child, so the id cannot have been recycled.
    void hardKill();

    std::atomic<int32_t> pingInterval{750};
    std::atomic<int32_t> stallLimit{1750};
    std::atomic<int32_t> startCountdown{0};
    std::atomic<EngineComputingState> computingState{EngineComputingState::idle};
    Config config;
    Protocol protocol = Protocol::none;
    mutable std::mutex lastMoveMutex;
    Move lastMove = Move::illegalMove;
    std::string lastMoveString;
    std::atomic<int32_t> ponderHitCounter{0};
    std::atomic<int32_t> searchCounter{0};
    std::atomic<int32_t> quitCountdown{-1};
    std::atomic<int32_t> recognisedLines{0};
    mutable std::mutex taskMutex;
    std::vector<SyncTask> taskQueue;
    std::atomic<int32_t> detachCountdown{-1};
    std::atomic<int32_t> pingCounter{0};
    std::atomic<int32_t> stallCounter{0};
    std::atomic<int32_t> pid{0};
    size_t readBufferSize = 16384;
    std::string outputTail;
    // A longer output line is dropped; the engine plays on.
    static constexpr size_t MaxLineBytes = 1 << 20;
    void setStopReason(const std::string& reason);
    // Each line its own write, as a line-reading engine of the protocol expects.
    bool oneWritePerLine = false;
    bool droppingLine = false;        // the rest of an over-long line is still to come
    bool longLineWarned = false;      // one warning in the engine log per engine
    std::vector<std::string> lineStore;   // the reader's line strings, reused
    static constexpr size_t KeptLineBytes = 64 * 1024;

private:
    // What the launcher thread shares with the engine; it outlives the engine
    // only when a child could not be killed at all.
    struct Link {
        std::mutex writeMutex;                       // the process record, writes and signals
        TinyProcessLib::Process* process = nullptr;
        std::mutex ownerMutex;                       // the engine, cleared by its destructor
        Engine* owner = nullptr;
        std::recursive_mutex startMutex;             // a quit against the end of the launch
        bool launching = false;                      // started, the child not yet handed over
        bool quitWhileLaunching = false;
        std::mutex wakeMutex;                        // running, against a hard kill
        std::condition_variable wakeCv;
        ProcessReaper reaper;                        // the launcher's wait for its child
        std::atomic<bool> running{false};
    };
    static void launch(std::shared_ptr<Link> link, std::vector<std::string> arguments, std::string folder,
                       size_t readBufferSize);
    // Wakes the launcher to SIGKILL its child's group.
    static void hardKill(Link& link);
    struct Registry;
    static Registry& registry();
    // Writes without looking at the state; write() decides when that is allowed.
    bool writeToChild(const std::vector<std::string>& lines);

    std::shared_ptr<Link> link;
    TinyProcessLib::PooledThread launcher;
    mutable std::mutex stopReasonMutex;
    std::string stopReason;
    std::atomic<int32_t> killStage{0};    // 0 none, 1 SIGINT/SIGTERM sent, 2 SIGKILL sent
    std::atomic<int32_t> crashSignal{0};
    std::atomic<int32_t> exitCode{-1};
    std::atomic<int64_t> lastOutputNs{0};
    // When the tick first found the child running with its output at its
    // end (steady clock, ns; 0 not yet); the tick thread's alone. Past the
    // grace, which an exiting child is reaped well within, it can never
    // answer again.
    int64_t outputEndedNs = 0;
    static constexpr int64_t OutputEndedGraceNs = 2000000000;

protected:
    // The child runs with its output at its end.
    bool outputEnded() const;
};

}  // namespace quorvel
