#pragma once
// Perft: counts the leaf positions of the legal move tree over a range of
// depths on a job thread. Workers take the root moves one at a time (and the
// moves of the second ply when there are too few root moves to keep every
// worker busy), so uneven subtrees never leave a thread idle.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/types.h"

namespace quorvel {

class BoardCore;

// The count of BoardCore::perft that gives up (returning a partial count)
// once *stop is set; stop may be null.
uint64_t perftCount(BoardCore& board, int depth, const std::atomic<bool>* stop);

// The same walk showing every legal move, made on the board, to visit
// before the moves below it: the move, the plies left to the walk's depth
// with it (1 for a leaf) and its ply (0 for a move of the start). A false
// answer ends the walk at once. Returns the leaves visited.
using PerftVisit = std::function<bool(const MoveFull& move, int depth, int ply)>;
uint64_t perftWalk(BoardCore& board, int depth, const PerftVisit& visit);

class Perft {
public:
    // Report kinds passed with each line.
    static constexpr int ReportRootMove = 0;
    static constexpr int ReportDepth = 2;
    static constexpr int ReportOther = 3;

    // How a job ended, given to the end report once, after every line.
    enum class End : int { completed = 0, stopped = 1, invalidPosition = 2, failed = 3 };
    using EndFunc = std::function<void(End)>;

    Perft(ChessVariant variant, const std::string& fen, int depthFrom, int depthTo, int cores,
          std::function<void(const std::string&, int)> report);
    // Waits for the job thread; a running count is not stopped by this.
    virtual ~Perft();
    Perft(const Perft&) = delete;
    Perft& operator=(const Perft&) = delete;

    // Set before kickStart.
    void setEndReport(EndFunc func) { endReport = std::move(func); }
    // Starts the job thread and returns at once; call once per job.
    void kickStart();
    // Asks the job to end soon: the counts read the flag at every inner
    // node. Any thread; the end report follows with End::stopped.
    void stop() { stopRequested.store(true, std::memory_order_relaxed); }
    bool isStopRequested() const { return stopRequested.load(std::memory_order_relaxed); }
    // Counts one depth with the workers and reports it (on the job thread).
    void perft(int depth);

    BoardCore* board = nullptr;
    std::vector<MoveFull> rootMoves;
    std::vector<int64_t> nodeCounts;
    std::vector<std::thread> workers;
    std::thread jobThread;
    ChessVariant variant;
    std::string fen;
    int depthFrom;
    int depthTo;
    int cores;
    bool running = false;
    std::function<void(const std::string&, int)> report;

private:
    // One piece of a depth's work: a root move, or a root move and a reply.
    struct Task {
        int root = 0;
        bool withReply = false;
        MoveFull reply;
    };
    void run();
    void work(int t, int depth, MoveFormat format);
    void buildTasks(int depth);

    std::atomic<bool> stopRequested{false};
    EndFunc endReport;
    std::vector<Task> tasks;
    std::atomic<size_t> nextTask{0};
    // Per root move: its count so far and the tasks of it still out.
    std::unique_ptr<std::atomic<int64_t>[]> rootCounts;
    std::unique_ptr<std::atomic<int>[]> rootPending;
};

}  // namespace quorvel
