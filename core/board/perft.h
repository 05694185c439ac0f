#pragma once
// Perft: counts the leaf positions of the legal move tree over a range of
// depths on a job thread, splitting each depth's root moves among workers.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/types.h"

namespace quorvel {

class BoardCore;

class Perft {
public:
    // Report kinds passed with each line.
    static constexpr int ReportRootMove = 0;
    static constexpr int ReportDepth = 2;
    static constexpr int ReportOther = 3;

    Perft(ChessVariant variant, const std::string& fen, int depthFrom, int depthTo, int cores,
          std::function<void(const std::string&, int)> report);
    virtual ~Perft();
    Perft(const Perft&) = delete;
    Perft& operator=(const Perft&) = delete;

    // Starts the job thread and returns at once; call once per job.
    void kickStart();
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
    void run();
    void work(int t, int chunk, int n, int depth, MoveFormat format);
};

}  // namespace quorvel
