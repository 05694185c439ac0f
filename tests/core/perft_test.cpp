#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

#include "common/perftfile.h"
#include "common/testdata.h"
#include "core/board/chessboard960.h"
#include "core/board/perft.h"
#include "tests/core/boardpeers.h"

using namespace quorvel;

namespace {

using PerftEntry = qvgtest::PerftFileEntry;
using qvgtest::readPerftFile;

// X-FEN positions of the file need the Chess960 board.
std::unique_ptr<ChessBoard> boardFor(const PerftEntry& e)
{
    if (e.id.rfind("xfen", 0) == 0) return std::make_unique<ChessBoard960>();
    return std::make_unique<ChessBoard>();
}

// Runs a whole perft job and collects its report lines by kind.
struct JobResult {
    std::vector<std::string> rootLines, depthLines, otherLines;
};

JobResult runJob(ChessVariant variant, const std::string& fen, int from, int to, int cores)
{
    JobResult r;
    std::mutex m;
    {
        Perft job(variant, fen, from, to, cores, [&](const std::string& text, int kind) {
            std::lock_guard<std::mutex> lock(m);
            (kind == 0 ? r.rootLines : kind == 2 ? r.depthLines : r.otherLines).push_back(text);
        });
        testing::internal::CaptureStdout();
        job.kickStart();
        // The destructor waits for the job thread.
    }
    testing::internal::GetCapturedStdout();
    return r;
}

uint64_t totalOf(const std::string& text)
{
    auto p = text.find("Total nodes: ");
    return p == std::string::npos ? 0 : std::stoull(text.substr(p + 13));
}

// The seconds of an "m:ss" or "h:mm:ss" period after the given key.
int periodAfter(const std::string& text, const std::string& key)
{
    auto p = text.find(key);
    if (p == std::string::npos) return -1;
    int seconds = 0;
    std::string part;
    for (auto i = p + key.size(); i <= text.size(); ++i) {
        if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            part += text[i];
            continue;
        }
        seconds = seconds * 60 + std::stoi(part);
        part.clear();
        if (i == text.size() || text[i] != ':') break;
    }
    return seconds;
}

// Stockfish's "move: count" lines of one "go perft" each, in input order.
std::vector<std::map<std::string, uint64_t>> stockfishDivide(const std::string& program,
                                                             const std::vector<std::string>& fens, int depth,
                                                             bool chess960, const std::string& scratch)
{
    std::vector<std::string> lines;
    if (chess960) lines.push_back("setoption name UCI_Chess960 value true");
    for (const auto& f : fens) {
        lines.push_back("position fen " + f);
        lines.push_back("go perft " + std::to_string(depth));
    }
    auto out = boardtest::runStockfish(program, lines, 120, scratch);
    // Stockfish counts on its search thread, so "Nodes searched" (not a
    // readyok) ends the lines of one position.
    std::vector<std::map<std::string, uint64_t>> result(1);
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Nodes searched:", 0) == 0) {
            result.emplace_back();
            continue;
        }
        auto c = line.find(": ");
        if (c == std::string::npos || c < 4 || c > 5) continue;
        result.back()[line.substr(0, c)] = std::stoull(line.substr(c + 2));
    }
    result.pop_back();
    return result;
}

}  // namespace

TEST(Perft, TrickyPositionsGiveThePublishedCounts)
{
    QVG_REQUIRE_DATA("perft/tricky.perft", path);
    auto entries = readPerftFile(path);
    ASSERT_GE(entries.size(), 19u);
    for (const auto& e : entries) {
        auto b = boardFor(e);
        b->newGame(e.fen);
        ASSERT_TRUE(b->isValid()) << e.id;
        auto key = b->hashKey;
        auto fen = b->getFen(false, false);
        for (auto [depth, count] : e.counts) {
            // "q" for a black king on h8 names no right here: the letter needs
            // the king on e8 and is dropped. These are the counts of the
            // position without it (Stockfish's for "KQ").
            if (e.id == "asymmetrical-and-king-on-h") {
                static const std::map<int, uint64_t> withoutRight = {
                    {1, 14}, {2, 206}, {3, 3660}, {4, 64409}, {5, 1310762}};
                count = withoutRight.at(depth);
            }
            EXPECT_EQ(b->perft(depth, 0), count) << e.id << " depth " << depth;
        }
        EXPECT_EQ(b->hashKey, key);
        EXPECT_EQ(b->getFen(false, false), fen);
    }
}

TEST(Perft, TheWalkShowsEveryLegalMoveOfEachPlyAndEndsWhenTold)
{
    QVG_REQUIRE_DATA("perft/tricky.perft", path);
    for (const auto& e : readPerftFile(path)) {
        if (e.id == "asymmetrical-and-king-on-h") continue;   // its file counts differ, see above
        auto b = boardFor(e);
        b->newGame(e.fen);
        const auto key = b->hashKey;
        const auto fen = b->getFen(false, false);
        int depth = 0;
        for (const auto& c : e.counts) depth = std::max(depth, std::min(3, c.first));
        if (depth < 1) continue;
        // Moves seen at ply p are the positions of perft p + 1.
        std::vector<uint64_t> perPly(static_cast<size_t>(depth), 0);
        bool plyAndDepthAgree = true;
        const uint64_t leaves = perftWalk(*b, depth, [&](const MoveFull&, int left, int ply) {
            plyAndDepthAgree = plyAndDepthAgree && left + ply == depth;
            ++perPly[static_cast<size_t>(ply)];
            return true;
        });
        EXPECT_TRUE(plyAndDepthAgree) << e.id;
        for (const auto& [d, count] : e.counts) {
            if (d <= depth) { EXPECT_EQ(perPly[static_cast<size_t>(d - 1)], count) << e.id << " ply " << d; }
        }
        EXPECT_EQ(leaves, perPly.back()) << e.id;

        // Told to end after a few moves, the walk shows no more and gives the board back.
        uint64_t shown = 0;
        perftWalk(*b, depth, [&](const MoveFull&, int, int) { return ++shown < 5; });
        uint64_t total = 0;
        for (uint64_t n : perPly) total += n;
        EXPECT_EQ(shown, std::min<uint64_t>(5, total)) << e.id;
        EXPECT_EQ(b->hashKey, key) << e.id;
        EXPECT_EQ(b->getFen(false, false), fen) << e.id;
    }
}

TEST(Perft, StartPosition)
{
    ChessBoard b;
    b.newGame("");
    const uint64_t counts[] = {1, 20, 400, 8902, 197281, 4865609};
    for (int d = 0; d <= 5; d++) EXPECT_EQ(b.perft(d, 0), counts[d]) << d;
}

TEST(PerftJob, ReportsTotalsWhateverTheCores)
{
    for (int cores : {1, 3, 64}) {
        auto r = runJob(ChessVariant::standard, "", 1, 4, cores);
        ASSERT_EQ(r.depthLines.size(), 4u);
        EXPECT_EQ(r.depthLines[0], "\nPerft depth: 1");
        ASSERT_EQ(r.otherLines.size(), 3u + 4u + 1u);
        EXPECT_EQ(r.otherLines[0], "Perft starting...");
        EXPECT_EQ(r.otherLines[1], "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        EXPECT_EQ(r.otherLines[2], "Depth from: 1 to: 4, cores: " + std::to_string(cores));
        EXPECT_EQ(totalOf(r.otherLines[3]), 20u);
        EXPECT_EQ(totalOf(r.otherLines[4]), 400u);
        EXPECT_EQ(totalOf(r.otherLines[5]), 8902u);
        EXPECT_EQ(totalOf(r.otherLines[6]), 197281u);
        EXPECT_EQ(r.otherLines[6].rfind("Completed depth: 4\nTotal nodes: 197281\nElapsed: ", 0), 0u);
        EXPECT_NE(r.otherLines[6].find("\nSpeed NPS: "), std::string::npos);
        EXPECT_EQ(r.otherLines[7].rfind("Perft completed, elapsed: ", 0), 0u);
        // The depths' times add up to no more than the whole run's.
        int depthSeconds = 0;
        for (int i = 3; i < 7; ++i) depthSeconds += periodAfter(r.otherLines[i], "Elapsed: ");
        EXPECT_LE(depthSeconds, periodAfter(r.otherLines[7], "elapsed: ")) << r.otherLines[7];
        EXPECT_EQ(r.rootLines.size(), 80u);   // every root move once per depth
    }
    auto r = runJob(ChessVariant::standard, "", 1, 1, 2);
    for (const auto& l : r.rootLines) EXPECT_EQ(l.substr(l.size() - 3), ": 1") << l;
}

TEST(PerftJob, EdgeCases)
{
    auto r = runJob(ChessVariant::standard, "", 0, 0, 2);
    ASSERT_EQ(r.otherLines.size(), 5u);
    EXPECT_EQ(totalOf(r.otherLines[3]), 0u);
    EXPECT_NE(r.otherLines[3].find("Total nodes: 0\n"), std::string::npos);
    EXPECT_TRUE(r.rootLines.empty());

    r = runJob(ChessVariant::standard, "", 3, 2, 2);
    EXPECT_TRUE(r.depthLines.empty());
    EXPECT_EQ(r.otherLines.size(), 4u);

    // Mate and stalemate count nothing.
    for (auto fen : {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
        r = runJob(ChessVariant::standard, fen, 1, 2, 2);
        ASSERT_EQ(r.otherLines.size(), 6u);
        EXPECT_NE(r.otherLines[3].find("Total nodes: 0\n"), std::string::npos) << fen;
        EXPECT_NE(r.otherLines[4].find("Total nodes: 0\n"), std::string::npos) << fen;
    }

    // No white king: the board is printed as invalid and nothing is reported.
    r = runJob(ChessVariant::standard, "4k3/8/8/8/8/8/8/8 w - - 0 1", 1, 3, 2);
    EXPECT_TRUE(r.rootLines.empty() && r.depthLines.empty() && r.otherLines.empty());
}

// The root-move lines of the job equal Stockfish's for the tricky positions
// and for positions of random games.
TEST(PerftJob, RootMoveLinesMatchStockfish)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_DATA("perft/tricky.perft", path);
    qvgtest::TempDir dir;

    std::vector<std::string> fens;
    for (const auto& e : readPerftFile(path)) {
        // Stockfish 15 stops on an en-passant square beside an unrelated check,
        // and keeps the impossible right of a king on h8 that we drop.
        if (e.id.rfind("xfen", 0) == 0 || e.id == "ep-unrelated-check" || e.id.rfind("asymmetrical", 0) == 0) continue;
        fens.push_back(e.fen);
    }
    std::mt19937 rng(7);
    while (fens.size() < 60) {
        ChessBoard b;
        b.newGame("");
        auto plies = 10 + static_cast<int>(rng() % 70);
        auto played = boardtest::playRandomGame(b, rng, plies);
        std::vector<MoveFull> legal;
        b.genLegalOnly(legal, b.side);
        if (!legal.empty()) fens.push_back(b.getFen(false, false));
    }

    const int depth = 3;
    auto expected = stockfishDivide(stockfish, fens, depth, false, dir.file("sf.txt"));
    ASSERT_EQ(expected.size(), fens.size());
    size_t compared = 0;
    for (size_t i = 0; i < fens.size(); i++) {
        compared++;
        auto r = runJob(ChessVariant::standard, fens[i], depth, depth, 3);
        std::map<std::string, uint64_t> ours;
        for (const auto& l : r.rootLines) {
            auto c = l.find(": ");
            ours[l.substr(0, c)] = std::stoull(l.substr(c + 2));
        }
        EXPECT_EQ(ours, expected[i]) << fens[i];
    }
    EXPECT_GE(compared, 55u);
}

TEST(Chess960Perft, StartPositionsMatchStockfish)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir dir;
    // A sample keeps the suite fast; QVG_CHESS960_ALL=1 checks all 960.
    const bool all = std::getenv("QVG_CHESS960_ALL") != nullptr;
    std::vector<int> numbers;
    for (int n = 0; n < 960; n += all ? 1 : 32) numbers.push_back(n);
    if (!all) numbers.push_back(518), numbers.push_back(959);

    std::vector<std::string> fens;
    for (int n : numbers) fens.push_back(ChessBoard960::index2Fen(n));
    const int depth = 4;
    auto expected = stockfishDivide(stockfish, fens, depth, true, dir.file("sf.txt"));
    ASSERT_EQ(expected.size(), fens.size());
    for (size_t i = 0; i < fens.size(); i++) {
        ChessBoard960 b;
        b.newGame(fens[i]);
        std::vector<MoveFull> roots;
        b.genLegalOnly(roots, b.side);
        std::map<std::string, uint64_t> ours;
        for (const auto& m : roots) {
            b.make(m);
            ours[b.toString(m, moveFormat)] = b.perft(depth - 1, 1);
            b.takeBack();
        }
        EXPECT_EQ(ours, expected[i]) << numbers[i] << " " << fens[i];
    }
}

// Positions with castling of every kind deep in random Chess960 games.
TEST(Chess960Perft, RandomGamePositionsMatchStockfish)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir dir;
    std::mt19937 rng(960);
    std::vector<std::string> fens;
    while (fens.size() < 30) {
        ChessBoard960 b;
        b.newGame(ChessBoard960::index2Fen(static_cast<int>(rng() % 960)));
        boardtest::playRandomGame(b, rng, 6 + static_cast<int>(rng() % 30));
        std::vector<MoveFull> legal;
        b.genLegalOnly(legal, b.side);
        if (!legal.empty()) fens.push_back(b.getFen(false, false));
    }
    auto expected = stockfishDivide(stockfish, fens, 3, true, dir.file("sf.txt"));
    ASSERT_EQ(expected.size(), fens.size());
    for (size_t i = 0; i < fens.size(); i++) {
        ChessBoard960 b;
        b.newGame(fens[i]);
        ASSERT_EQ(b.getFen(false, false), fens[i]);
        std::vector<MoveFull> roots;
        b.genLegalOnly(roots, b.side);
        std::map<std::string, uint64_t> ours;
        for (const auto& m : roots) {
            b.make(m);
            ours[b.toString(m, moveFormat)] = b.perft(2, 1);
            b.takeBack();
        }
        EXPECT_EQ(ours, expected[i]) << fens[i];
    }
}
