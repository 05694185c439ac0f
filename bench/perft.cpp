// qvg-bench perft --fen FEN --depth N --threads T [--chess960]
// Counts the move tree of a position with the root moves split among
// threads, each on its own board copy, and prints nodes, seconds and nps.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "core/board/boardfactory.h"
#include "core/board/boardcore.h"

namespace {

int runPerft(const std::vector<std::string>& args)
{
    std::string fen;
    int depth = 5, threads = 1;
    auto variant = quorvel::ChessVariant::standard;
    const long long maxThreads = std::max(1u, std::thread::hardware_concurrency()) * 4LL;
    bool chess960 = false;
    qvgbench::Options options("perft");
    options.text("--fen", fen).number("--depth", 1, 12, depth).number("--threads", 1, maxThreads, threads);
    if (!options.flag("--chess960", chess960).read(args)) return 2;
    if (chess960) variant = quorvel::ChessVariant::chess960;
    if (variant == quorvel::ChessVariant::chess960 && fen.empty()) {
        fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    }

    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(variant));
    board->newGame(fen);
    // A position no game reaches would have the kings taken in the tree.
    std::string problem = board->positionError();
    if (!problem.empty()) return qvgbench::usageError("perft", "refused position: " + problem);
    std::vector<quorvel::MoveFull> roots;
    board->genLegalOnly(roots, board->side);

    // Root moves are handed out one at a time so uneven subtrees balance.
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> nodes{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&] {
            std::unique_ptr<quorvel::BoardCore> own(quorvel::cloneBoardFrom(board.get()));
            uint64_t count = 0;
            for (size_t i; (i = next.fetch_add(1)) < roots.size();) {
                own->make(roots[i]);
                count += depth < 2 ? 1 : own->perft(depth - 1, 1);
                own->takeBack();
            }
            nodes += count;
        });
    }
    for (auto& t : pool) t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    qvgbench::report("fen", board->getFen(false, false));
    qvgbench::report("depth", depth);
    qvgbench::report("threads", threads);
    qvgbench::report("nodes", nodes.load());
    qvgbench::report("seconds", seconds);
    qvgbench::report("nps", static_cast<uint64_t>(nodes.load() / std::max(seconds, 1e-9)));
    return 0;
}

qvgbench::Register perftJob("perft", "--fen FEN --depth N --threads T [--chess960]: perft speed", runPerft);

}  // namespace
