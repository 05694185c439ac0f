#pragma once
// The computing core of an engine-computed opening book: grows a tree of
// positions from the start position, has one engine of its own evaluate
// the nodes one at a time, writes the scores as a Polyglot book and keeps
// the tree in a resume file. No widgets: the window derives from it and
// turns the hooks into its signals.
//
// Threads. The generation worker builds the tree (method 1 while leaves are
// being evaluated). Everything else with the tree and the engine happens
// under one control lock: a result on the engine's reader thread, which
// sends the next node at once; the rest on the object's control thread,
// to which the engine's state notices, the worker, Stop and closing post,
// and which alone quits the engine (never from inside its own callbacks). Method 1's
// worker writes into a tree sized in advance and publishes each node by
// the count, so that the control thread reads only finished nodes.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "booktools/computing/bnodes.h"
#include "core/base/msgtype.h"
#include "engine/toolengines/enginerunner.h"
#include "game/base/timecontroller.h"

namespace quorvel {
class BoardCore;
class Engine;
}

class BookComputer : public quorvel::EngineRunner {
public:
    enum State : int32_t { idle = 0, running = 1, done = 2 };

    BookComputer();
    // Ends a run as closing does (shutdown) when the owner has not.
    ~BookComputer() override;
    BookComputer(const BookComputer&) = delete;
    BookComputer& operator=(const BookComputer&) = delete;

    // ---- what the owner sets before a start ----
    std::string bookPath;
    std::string engineName;
    quorvel::TimeController timeControl;
    int32_t saveInterval = 60;   // seconds between two stores of the tree at a result

    // A fresh run: empty tree, the header of the method, maximum ply and
    // threshold, counters zeroed. Only while idle.
    void prepareFresh(int method, int maxPly, int threshold);
    // A resumed run of the loaded tree: the counters counted from it.
    void prepareResume();
    // Starts the run prepared; false (with a message, state idle) for an
    // engine that cannot be made or a full tree beyond the memory.
    bool processing();
    // The user's Stop: the engine quits, the tree is stored for a resume
    // (not while method 1 still generates it); state done.
    void stopRun();
    // Stop for closing: the run stops as by stopRun and both threads are
    // joined; no hook is called afterwards.
    void shutdown();

    // Done back to idle (the user's click on Done).
    void acknowledgeDone();

    std::string getTmpDataPath() const;
    // The resume file of bookPath: true when it gave a tree (header and
    // nodes replaced); a damaged file gives a message and false.
    bool loadTmpData();

    // ---- read by the window (any thread) ----
    int32_t getState() const { return state.load(); }
    const computedbook::RunHeader& getHeader() const { return header; }
    int64_t nodeCount() const { return publishedCount.load(); }
    int64_t leaves() const { return leafCount.load(); }
    int64_t evaluated() const { return evaluatedCount.load(); }
    int64_t ignored() const { return ignoredCount.load(); }
    int64_t bookEntries() const { return bookEntryCount.load(); }
    int32_t depth() const { return currentDepth.load(); }
    bool isGenerating() const { return generating.load(); }
    // How long method 1's generation and the last store of the tree took,
    // and the generation's CPU time.
    int64_t generationMillis() const { return generationMs.load(); }
    int64_t generationCpuMillis() const { return generationCpuMs.load(); }
    int64_t lastStoreMillis() const { return storeMs.load(); }
    bool hasEngine() const;
    // Runs f with the engine while it cannot go away; not at all without one.
    void withEngine(const std::function<void(quorvel::Engine*)>& f);
    // A copy of the node list; only while no run is under way.
    std::vector<BNodes> nodesCopy() const;
    // A copy of the position under evaluation (null when none), owned by the caller.
    quorvel::BoardCore* copyLineBoard() const;

    // Tells the engine to think on the line board; the window calls it on
    // its own thread as the receiver of onGo.
    void goEngine();

    // ---- the runner's hooks ----
    void engine_madeMove(const quorvel::Move& move, const std::string& moveText, int score, double, int, int,
                         quorvel::EngineComputingState) override;
    void engine_happendEvent(quorvel::GameEvent, const quorvel::MoveFull&) override {}
    void engine_changeState(const quorvel::Player* player, quorvel::PlayerState state) override;
    void engine_quit() override;
    void cleanup() override;

protected:
    // Called on the control thread or the worker; the window emits its
    // signals from them. onGo's default tells the engine at once.
    virtual void onGo() { goEngine(); }
    virtual void onProgress() {}
    virtual void onUpdateUI() {}
    // The run's messages for the info line; empty clears it.
    virtual void onMessage(const std::string&, MsgType) {}
    // On the engine's thread, for every score notification.
    virtual void onEngineScore(int, quorvel::EngineScoreType, int) {}

private:
    enum class EventKind { kick, result, died, fail, stop, finish, quitThread, watch };
    struct Event {
        Event() = default;
        Event(EventKind k, int s = 0, std::string t = std::string()) : kind(k), score(s), text(std::move(t)) {}
        EventKind kind = EventKind::kick;
        int score = 0;
        std::string text;
    };

    void post(Event event);
    void controlLoop();
    void handle(const Event& event);
    // handle under the control lock: the control thread and the engine's
    // reader thread (results) take turns.
    void runHandler(const Event& event);
    void generationWorker();
    int64_t perft(quorvel::BoardCore* board, int parent, int depth, int ply);
    int methodForward_gen(quorvel::BoardCore* board, int parent, int ply);
    void startEvaluating();
    void evaluateLeaves();
    void methodForward_evaluateNodes();
    // Builds the line board of the node; false when its line is no line.
    bool buildLine(int index);
    // When the line board's side has no move, the node's score without an
    // engine: the mover mated or stalemated the side to move.
    bool scoreWithoutEngine(int index);
    void acceptScore(int index, int engineScore);
    void workdDone();
    void storeTmpData();
    void endWithMessage(const std::string& text);
    // The engine by the tools' rule: restarted once, then the run ends.
    void watchEngine(bool died);
    void restartEngine();
    void endBeforeStart(const std::string& text);
    void stopOnControl();
    void joinWorker();
    void setState(int32_t s);

    computedbook::RunHeader header;
    std::vector<BNodes> nodes;
    std::atomic<int64_t> publishedCount{0};
    std::atomic<int32_t> state{idle};
    std::atomic<bool> generating{false};
    // Method 1's tree is whole (a resume needs it so).
    std::atomic<bool> generationComplete{false};
    std::atomic<int32_t> currentNode{-1};
    std::atomic<int32_t> currentDepth{0};
    std::atomic<bool> kickPending{false};
    std::atomic<bool> quitting{false};
    std::atomic<int64_t> generationMs{0}, generationCpuMs{0}, storeMs{0};
    std::atomic<int64_t> leafCount{0}, evaluatedCount{0}, ignoredCount{0}, bookEntryCount{0};
    int64_t lastSave = 0;
    // Where the scans for the next node go on: every node before them is done.
    size_t nextLeaf = 0, nextNode = 0, nextExpansion = 0;

    quorvel::GameTimeController clocks;
    mutable std::mutex boardMutex;
    quorvel::BoardCore* lineBoard = nullptr;
    // The nodes whose moves the line board holds, from the start position,
    // and the line of the node built next; both under the board lock.
    std::vector<int> madeLine, wantedLine;
    // Guards the engine pointer between the control thread and goEngine.
    mutable std::recursive_mutex engineMutex;

    std::mutex controlMutex;
    std::mutex queueMutex;
    std::condition_variable queueWake;
    std::deque<Event> queue;
    int64_t stopsDone = 0;
    std::condition_variable stopWake;
    std::thread control;
    std::thread worker;
    bool shutDown = false;
    quorvel::EngineRunGuard engineGuard;          // the control lock
    std::atomic<bool> resendPending{false};      // the node under way goes again once ready
    bool resumed = false;
    // Method 1's newest node of each ply while the tree is built (the worker's own).
    std::vector<int32_t> scratchParents;
};
