// book: Polyglot book load time and probes per second on one core, over
// positions that follow the book's own lines and positions of random play.
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "book/polyglot/bookpolyglot.h"
#include "core/board/chessboard.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time during a run cannot distort the
// result.
double secondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Reads the key under the board's own mutex. The caller must not already hold it, because a
// std::mutex cannot be locked twice by the same thread.
uint64_t keyOf(const quorvel::BoardCore& b)
{
    std::lock_guard<std::mutex> lock(b.dataMutex);
    return b.key();
}

// Positions: half from walking the book's moves, half from random play.
std::vector<std::unique_ptr<quorvel::ChessBoard>> positions(const quorvel::BookPolyglot& book, int count)
{
    // The fixed seed gives the same positions for the same book on each run, so results can be
    // compared. Taking remainders of the raw generator output also avoids the standard
    // distributions, whose results differ between libraries.
    std::mt19937 rng(12345);
    std::vector<std::unique_ptr<quorvel::ChessBoard>> out;
    while (static_cast<int>(out.size()) < count) {
        // Even places in the result follow the book, odd ones play at random.
        bool followBook = out.size() % 2 == 0;
        auto board = std::make_unique<quorvel::ChessBoard>();
        board->newGame("");
        int plies = 1 + static_cast<int>(rng() % 16);
        for (int i = 0; i < plies; ++i) {
            quorvel::Move move = quorvel::Move::illegalMove;
            // A walk that has left the book finds no entries and goes on with random legal moves,
            // so it still reaches its chosen length of 1 to 16 plies unless the game ends.
            auto entries = followBook ? book.search(keyOf(*board)) : std::vector<quorvel::BookPolyglotItem>();
            if (!entries.empty()) {
                // Picks evenly among the entries, whatever their weights, so rare lines are
                // covered as well.
                move = entries[rng() % entries.size()].getMove(board.get());
            } else {
                std::vector<quorvel::MoveFull> legal;
                board->genLegalOnly(legal, board->side);
                if (legal.empty()) break;
                move = legal[rng() % legal.size()];
            }
            // A refused move ends the walk, but the board is still kept with the moves made so
            // far. Each pass of the outer loop thus adds one board, and the loop ends after count
            // passes.
            if (!board->checkMake(move.from, move.dest, move.promotion)) break;
        }
        out.push_back(std::move(board));
    }
    return out;
}

int run(const std::vector<std::string>& args)
{
    std::string file = "/usr/share/games/gnuchess/book.bin";
    long probes = 1000000;
    qvgbench::Options options("book");
    if (!options.text("--file", file).number("--probes", 1, 1000000000LL, probes).read(args)) return 2;
    if (!qvgbench::readableFile(file)) return qvgbench::usageError("book", "not a readable file: " + file);

    // Reading the file alone, for comparison with the load.
    auto t0 = Clock::now();
    // This read also tends to leave the file in the system's cache, so the load timed next mostly
    // measures the work in memory and not the disk.
    std::vector<char> raw;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        raw.resize(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        raw.resize(std::fread(raw.data(), 1, raw.size(), f));
        std::fclose(f);
    }
    double readMs = secondsSince(t0) * 1000;

    quorvel::BookPolyglot book;
    t0 = Clock::now();
    book.loadData(file);
    double loadMs = secondsSince(t0) * 1000;
    if (book.isEmpty()) {
        std::fprintf(stderr, "no entries in %s\n", file.c_str());
        return 1;
    }
    qvgbench::report("file", file);
    qvgbench::report("entries", book.size());
    qvgbench::report("read_file_ms", readMs);
    qvgbench::report("load_ms", loadMs);

    auto boards = positions(book, 4096);
    std::vector<uint64_t> keys;
    // The keys are worked out ahead of the clock, so the loop below times the search without
    // locking or hashing a board.
    for (const auto& b : boards) keys.push_back(keyOf(*b));

    long hits = 0;
    t0 = Clock::now();
    // The mask 4095 works as a remainder because 4096 boards were made, a power of two: probe 4097
    // uses key 1. Changing the count above means changing the mask here and in both loops below.
    // Adding up the hits also gives the search results a use, so the calls cannot be dropped as
    // dead code.
    for (long i = 0; i < probes; ++i) hits += !book.search(keys[static_cast<size_t>(i) & 4095]).empty();
    double s = secondsSince(t0);
    qvgbench::report("search_probes_per_second", static_cast<long>(probes / s));
    qvgbench::report("search_hit_percent", hits * 100 / probes);

    // The probes a game makes: a board copy, then the pick or the list.
    long gameProbes = std::max(1L, probes / 10);
    std::vector<quorvel::BookMove> moves;
    quorvel::BookParam param(10000, 100, 1, 0, -1);
    t0 = Clock::now();
    // Runs a tenth of --probes, but at least one: 5 / 10 is 0 and is raised to 1. The moves vector
    // and the parameters are shared with the second loop, which differs in the last flag alone.
    for (long i = 0; i < gameProbes; ++i) book.probe(boards[static_cast<size_t>(i) & 4095].get(), moves, param, true, true);
    qvgbench::report("play_probes_per_second", static_cast<long>(gameProbes / secondsSince(t0)));
    t0 = Clock::now();
    for (long i = 0; i < gameProbes; ++i) book.probe(boards[static_cast<size_t>(i) & 4095].get(), moves, param, true, false);
    qvgbench::report("display_probes_per_second", static_cast<long>(gameProbes / secondsSince(t0)));
    return 0;
}

qvgbench::Register reg("book", "--file B (a Polyglot .bin) --probes N: load time and probes per second", run);

}  // namespace
