// book-verify --book B --engine E --concurrency N [--depth D] [--check-depth P]:
// a verification with N pooled engines beside N plain UCI processes
// evaluating the same positions; prints visited, evaluations_per_second,
// first_task_ms (the engines' start-up within the run) and bare_uci_per_second.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchjob.h"
#include "bench/childrun.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "book/polyglot/bookpolyglot.h"
#include "booktools/verify/bookverifier.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "tests/common/uciprocess.h"

namespace {

using Clock = std::chrono::steady_clock;

// Links the configuration made in run to the verifier, which is given the engine by this name.
const char* const benchEngine = "qvg-bench-verify";

// The positions the verifier queues: each book position once, the start
// position left out, down to checkDepth plies (0: all).
void walk(const quorvel::BookPolyglot& book, quorvel::BoardCore& board, std::vector<uint8_t>& seen, int checkDepth,
          std::vector<std::string>& fens)
{
    // A negative index means the position is not in the book, which ends this branch. Otherwise
    // the index serves as the position's mark in seen, so a position reached by another move order
    // is not walked again, and repetitions cannot recurse forever.
    const int64_t index = book.binarySearch(board.key());
    if (index < 0 || seen[static_cast<size_t>(index)]) return;
    seen[static_cast<size_t>(index)] = 1;
    const int ply = static_cast<int>(board.histList.size());
    if (ply > 0) fens.push_back(board.getFen(false, false));
    // The position at the limit is itself listed, but its moves are not followed: a checkDepth of
    // 2 lists positions after one and two plies.
    if (checkDepth > 0 && ply >= checkDepth) return;
    for (const auto& item : book.search(board.key())) {
        const quorvel::Move m = item.getMove(&board);
        // A refused move is skipped without a take-back; each move made is undone after its walk.
        // The early returns come before any move, so the caller gets its board back unchanged.
        if (!board._quickCheckMake(m.from, m.dest, m.promotion, false)) continue;
        walk(book, board, seen, checkDepth, fens);
        board._takeBack();
    }
}

// N plain engine processes sharing the positions; evaluations per second.
double bareUci(const std::string& program, const std::vector<std::string>& fens, int processes, int depth)
{
    // The next position to hand out, shared by all threads, so a faster engine simply takes more
    // of them.
    std::atomic<size_t> next{0};
    std::atomic<long> done{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < processes; ++p) {
        // Captures the locals by reference, which holds because every thread is joined before this
        // function returns.
        threads.emplace_back([&]() {
            qvgtest::UciPeer engine(program);
            engine.send("uci");
            // An engine that does not answer ends its own thread; the others go on to share out
            // the remaining positions.
            if (engine.waitFor("uciok", 20000).empty()) return;
            engine.send("isready");
            if (engine.waitFor("readyok", 20000).empty()) return;
            // The atomic post-increment gives each index to one thread. With two processes and
            // three positions, 0, 1 and 2 are handed out, and the values 3 and 4 end the two
            // loops.
            for (size_t i = next++; i < fens.size(); i = next++) {
                engine.send("position fen " + fens[i]);
                engine.send("go depth " + std::to_string(depth));
                // A search without an answer within a minute is not counted, and its position is
                // not tried again.
                if (engine.waitFor("bestmove", 60000).empty()) return;
                ++done;
            }
            engine.send("quit");
        });
    }
    for (auto& t : threads) t.join();
    // The clock started before the threads, so starting the processes and the UCI handshake count
    // in the rate.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds > 0 ? done / seconds : 0;
}

int run(const std::vector<std::string>& args)
{
    std::string bookPath = "/usr/share/games/gnuchess/book.bin";
    std::string engine = "/usr/games/stockfish";
    int concurrency = 2;
    int depth = 1;
    int checkDepth = 0;
    qvgbench::Options options("book-verify");
    if (!options.text("--book", bookPath)
             .text("--engine", engine)
             .number("--concurrency", 1, 64, concurrency)
             .number("--depth", 1, 60, depth)
             .number("--check-depth", 0, 200, checkDepth)
             .read(args))
        return 2;
    if (!qvgbench::readableFile(bookPath)) return options.refuse("not a readable file: " + bookPath);
    if (!qvgbench::readableFile(engine)) return options.refuse("not a readable engine program: " + engine);

    qvgbench::OffscreenApp app;
    // Inserted just when no configuration of that name exists yet; an existing one is used as it
    // stands.
    if (!quorvel::configMng.get(benchEngine)) {
        auto config = new quorvel::Config;
        config->name = config->fullName = benchEngine;
        config->protocol = quorvel::Protocol::uci;
        config->command = engine;
        config->detailsPending = false;
        quorvel::configMng.insert(config, true);
    }

    BookVerifyParam param;
    param.bookPath = QString::fromStdString(bookPath);
    param.engineName = benchEngine;
    param.concurrency = concurrency;
    param.checkDepth = checkDepth;
    param.timeControl.timeController.mode = quorvel::TimeControlMode::depth;
    param.timeControl.timeController.depth = depth;

    BookVerifier verifier;
    // Atomic because the worker thread writes it while the timer on this thread reads it.
    std::atomic<bool> finished{false};
    const auto start = Clock::now();
    // verifyBook runs on a thread of its own so that this one is free to run the event loop.
    std::thread worker([&]() {
        verifier.verifyBook(param);
        finished = true;
    });
    // A real event loop: engine answers reach the verifier as they come.
    QEventLoop loop;
    QTimer poll;
    // When the first position went to an engine (to the poll's 20 ms): the
    // engines' start-up before it.
    double firstTaskSeconds = -1;
    // Runs on this thread every 20 ms. The value -1 marks that no task has been seen, so the time
    // is taken once. The end is noticed by the same poll, so the total can include up to about one
    // interval of waiting.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (firstTaskSeconds < 0 && BookVerifier::summedRecord().tasks > 0)
            firstTaskSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (finished) loop.quit();
    });
    poll.start(20);
    loop.exec();
    worker.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Summed before the next line removes the analysers.
    const BookVerifyAnalyserRecord sum = BookVerifier::summedRecord();
    quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::bookVerify);
    if (!verifier.engineFailure().isEmpty()) {
        // The bare replay would meet the same engine: the figures of the run alone.
        qvgbench::report("engine_failure", verifier.engineFailure().toStdString());
        qvgbench::report("visited", verifier.visitedCount());
        qvgbench::report("seconds", seconds);
        return 0;
    }

    quorvel::BookPolyglot book;
    book.path = bookPath;
    book.loadData(bookPath);
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame(std::string());
    // One mark per book entry, as walk indexes it by entry; the 16 extra places keep it from being
    // empty for an empty book.
    std::vector<uint8_t> seen(static_cast<size_t>(book.size()) + 16, 0);
    std::vector<std::string> fens;
    walk(book, *board, seen, checkDepth, fens);

    qvgbench::report("entries", verifier.entryCount());
    qvgbench::report("visited", verifier.visitedCount());
    qvgbench::report("evaluations", sum.evaluations);
    qvgbench::report("evaluations_per_second", seconds > 0 ? sum.evaluations / seconds : 0);
    // If the poll never saw a task, the initial -1 remains and is reported as -1000.
    qvgbench::report("first_task_ms", static_cast<int64_t>(firstTaskSeconds * 1000));
    // Runs after the verification has ended, so the two do not compete for the processor, with as
    // many processes as the verifier had engines and the same depth.
    qvgbench::report("bare_uci_per_second", bareUci(engine, fens, concurrency, depth));
    return 0;
}

qvgbench::Register reg("book-verify",
                       "--book B --engine E --concurrency N [--depth D] [--check-depth P]: a book verification "
                       "with pooled engines beside plain UCI processes",
                       run);

}  // namespace
