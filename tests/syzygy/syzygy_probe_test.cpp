// WDL, DTZ and root rankings on the real tables, against fathom and Stockfish.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <thread>

#include "book/syzygy/syzygytablebase.h"
#include "common/testdata.h"
#include "syzygy/syzygyhelper.h"

using namespace Tablebase;
using namespace syzygytest;

namespace {

using TB = SyzygyTablebase;

// The halfmove clock is not passed on, so the value holds for a clock of zero and matches the root
// result only then.
unsigned probeWdl(const TestPos& p)
{
    return TB::tb_probe_wdl_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, p.ep,
                                 p.turn);
}

// results may be null when only the packed suggestion is wanted. Otherwise it needs room for one
// entry per legal move plus the closing TB_RESULT_FAILED; the callers use 256.
unsigned probeRoot(const TestPos& p, unsigned* results)
{
    return TB::tb_probe_root_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                  p.rule50, p.ep, p.turn, results);
}

// Returns 1 on success, also for mate and stalemate, where moves->count is then 0. With castling
// rights it returns 0 and leaves moves as it was.
int probeRootDtz(const TestPos& p, TbRootMoves* moves, bool repeated = false, bool rule50 = true,
                 unsigned castling = 0)
{
    return TB::tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                 p.rule50, castling, p.ep, p.turn, repeated, rule50, moves);
}

// Castling is fixed at 0, which is why the check with castling rights calls the prober directly.
int probeRootWdl(const TestPos& p, TbRootMoves* moves, bool rule50 = true)
{
    return TB::tb_probe_root_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                 p.rule50, 0, p.ep, p.turn, rule50, moves);
}

std::vector<uint16_t> movesOf(const TbRootMoves& m)
{
    std::vector<uint16_t> v;
    for (uint32_t i = 0; i < m.count; ++i) v.push_back(m.entries[i].move);
    return v;
}

// Indexed by the prober's value for the side to move, 0 to 4. The spelling must match fathom's
// output, since the tests compare the text.
const char* wdlName(unsigned wdl)
{
    static const char* names[5] = {"Loss", "BlessedLoss", "Draw", "CursedWin", "Win"};
    return wdl < 5 ? names[wdl] : "?";
}

// Position from a FEN (piece placement, side, en passant, halfmove clock).
TestPos fromFen(const std::string& fenText)
{
    TestPos p;
    std::istringstream in(fenText);
    std::string board, side, castle, ep;
    unsigned half = 0;
    in >> board >> side >> castle >> ep >> half;
    // A FEN starts with the eighth rank, so r counts down while f counts up. The castling field is
    // read only to reach the en-passant field and is then dropped.
    int r = 7, f = 0;
    for (char c : board) {
        if (c == '/') {
            --r;
            f = 0;
        } else if (c >= '1' && c <= '8') {
            f += c - '0';
        } else {
            // In "8/8/8/4k3/..." the king is met at r = 4, f = 4, so bit 36 (e5) is set. f moves
            // on in the same expression.
            uint64_t b = 1ULL << (r * 8 + f++);
            (isupper(c) ? p.white : p.black) |= b;
            switch (tolower(c)) {
            case 'k': p.kings |= b; break;
            case 'q': p.queens |= b; break;
            case 'r': p.rooks |= b; break;
            case 'b': p.bishops |= b; break;
            case 'n': p.knights |= b; break;
            case 'p': p.pawns |= b; break;
            }
        }
    }
    p.turn = side == "w";
    // "e3" becomes 2 * 8 + 4 = 20. Zero can stand for no en passant because a1 is never such a
    // target.
    p.ep = ep == "-" ? 0 : unsigned((ep[1] - '1') * 8 + (ep[0] - 'a'));
    p.rule50 = half;
    return p;
}

// Every test here runs on the same table directory, which is also handed to fathom and Stockfish,
// so differences cannot come from different files.
class SyzygyProbe : public testing::Test {
protected:
    void SetUp() override
    {
        dir = qvgtest::dataPath("syzygy");
        // Skipping in SetUp also keeps the test body from running.
        if (dir.empty()) GTEST_SKIP() << "reference data missing: syzygy";
        TB::tb_init(dir);
        // The tests count on tables for at most four pieces: SpecialPositions expects a five-piece
        // position to fail.
        ASSERT_EQ(TB::TB_LARGEST, 4);
    }
    // Stockfish on one thread with the same tables, its handshake done.
    bool readyWithTables(UciEngine& sf) const
    {
        // The order follows the UCI protocol: options go out after uciok, and readyok confirms
        // that they, and with them the table path, have been processed before the first search.
        // Any timeout yields false.
        if (!sf.running()) return false;
        sf.send("uci");
        if (sf.waitFor("uciok", 5000).empty()) return false;
        sf.send("setoption name SyzygyPath value " + dir);
        // A single search thread keeps the engine's choice from depending on thread timing.
        sf.send("setoption name Threads value 1");
        sf.send("isready");
        return !sf.waitFor("readyok", 5000).empty();
    }
    std::string dir;
};

// Random positions go to fathom in one batch and are matched to its answers by index. Each is then
// compared on value, distance and the rank and score of every legal move.
TEST_F(SyzygyProbe, AgreesWithFathomOnRandomPositions)
{
    QVG_REQUIRE_PROGRAM("fathom", fathom);
    std::vector<std::string> tables = tablesIn(dir);
    ASSERT_FALSE(tables.empty());
    // Each run draws new positions; the traced seed allows a failing run to be repeated.
    uint64_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);

    std::vector<TestPos> positions;
    // i also advances when no position could be made, so the next try moves on to other material.
    // Only accepted positions count towards the 160.
    for (size_t i = 0; positions.size() < 160; ++i) {
        // Every tenth position has an en-passant capture.
        const std::string& mat = i % 10 == 9 ? std::string("KPvKP") : tables[i % tables.size()];
        TestPos p;
        bool ep = i % 10 == 9;
        if (!randomPosition(rng, mat, &p, ep)) continue;
        // About a quarter of the positions get a clock from 0 to 99, so ranks are compared near
        // the fifty-move limit too.
        if (rng() % 4 == 0) p.rule50 = unsigned(rng() % 100);
        positions.push_back(p);
    }
    std::vector<std::string> fens;
    for (auto& p : positions) fens.push_back(fen(p));
    int withEp = 0;
    for (auto& p : positions) withEp += p.ep != 0;
    // Guards the test itself: about 16 of 160 positions should have en passant, and a run with
    // hardly any would prove little.
    EXPECT_GE(withEp, 10);
    // hardware_concurrency may return 0 when unknown, so the number is kept between 2 and 8.
    int workers = int(std::min(8u, std::max(2u, std::thread::hardware_concurrency())));
    std::vector<FathomResult> peer = runFathom(fathom, dir, fens, workers);

    int compared = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const TestPos& p = positions[i];
        SCOPED_TRACE(fens[i]);
        TbRootMoves dtzMoves, wdlMoves;
        ASSERT_EQ(probeRootDtz(p, &dtzMoves), 1);
        ASSERT_EQ(probeRootWdl(p, &wdlMoves), 1);
        unsigned results[256];
        unsigned root = probeRoot(p, results);
        ASSERT_NE(root, TB_RESULT_FAILED);
        if (dtzMoves.count == 0) continue;  // mate or stalemate: fathom prints no probe
        ASSERT_TRUE(peer[i].ok) << "fathom gave no answer";
        EXPECT_EQ(wdlName(tbResultWdl(root)), peer[i].wdl);
        EXPECT_EQ(int(tbResultDtz(root)), peer[i].dtz);
        // probeWdl knows no clock, so a win it reports may be a cursed win at the root once the
        // clock is running.
        if (p.rule50 == 0) {
            EXPECT_EQ(probeWdl(p), tbResultWdl(root));
        }

        // All legal moves are needed to write SAN, since they decide whether a move must be
        // disambiguated.
        std::vector<uint16_t> legal = movesOf(dtzMoves);
        EXPECT_EQ(peer[i].dtzRanks.size(), legal.size());
        for (uint32_t m = 0; m < dtzMoves.count; ++m) {
            // The standard form is tried first, then forms 1 to 3, until fathom's table has the
            // name. If none fits, the assertion below reports the last one tried.
            std::string s = san(p, dtzMoves.entries[m].move, legal);
            // fathom disambiguates by rank where it can.
            for (int form = 1; form <= 3 && !peer[i].dtzRanks.count(s); ++form)
                s = san(p, dtzMoves.entries[m].move, legal, form);
            auto it = peer[i].dtzRanks.find(s);
            ASSERT_NE(it, peer[i].dtzRanks.end()) << "move " << s;
            EXPECT_EQ(dtzMoves.entries[m].rank, it->second.first) << "DTZ rank of " << s;
            // fathom scores ranks strictly between 0 and +-900 on a scale of its
            // own; the others must agree.
            int rank = dtzMoves.entries[m].rank;
            // Zero and the ranks from 900 up or -900 down score alike in both programs, so
            // fathom's number is used as it stands.
            if (rank == 0 || rank >= 900 || rank <= -900) {
                EXPECT_EQ(dtzMoves.entries[m].score, it->second.second) << "DTZ score of " << s;
            } else {
                // Rank 850 gives (850 - 800) / 2 = 25 and -850 gives -25. Ranks nearer to 800 are
                // raised to 803 first, so the score never rounds to zero: 3 / 2 = 1.
                int expected = rank > 0 ? (std::max(rank, 803) - 800) / 2 : -((-std::min(rank, -803)) - 800) / 2;
                EXPECT_EQ(dtzMoves.entries[m].score, expected) << "DTZ score of " << s;
            }
            auto wit = peer[i].wdlRanks.find(s);
            ASSERT_NE(wit, peer[i].wdlRanks.end()) << "move " << s;
            // Uses the index of the DTZ list, so both root probes must list the moves in the same
            // order.
            EXPECT_EQ(wdlMoves.entries[m].rank, wit->second.first) << "WDL rank of " << s;
            EXPECT_EQ(wdlMoves.entries[m].score, wit->second.second) << "WDL score of " << s;
        }
        ++compared;
        // Stops after the first position with a mismatch, as one fault would otherwise repeat over
        // many positions.
        if (HasFailure()) break;
    }
    // Mates and stalemates are skipped above; this makes sure that most of the 160 were really
    // compared.
    EXPECT_GT(compared, 130);
}

// Quiet-move counters on either side of the fifty-move limit for the
// position's distance, and far past it: a win turns cursed exactly where
// fathom turns it.
TEST_F(SyzygyProbe, FiftyMoveBoundaryAgreesWithFathom)
{
    QVG_REQUIRE_PROGRAM("fathom", fathom);
    uint64_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const std::vector<std::string> materials = {"KQvK", "KRvK", "KPvK", "KBNvK", "KRvKP", "KQvKR", "KPvKP", "KRPvK"};
    std::vector<TestPos> positions;
    std::vector<std::string> fens;
    // The cap on tries ends the loop if the filters reject too much; the size is asserted
    // afterwards.
    for (size_t i = 0; positions.size() < 150 && i < 20000; ++i) {
        const std::string& mat = materials[i % materials.size()];
        TestPos p;
        if (!randomPosition(rng, mat, &p, mat == "KPvKP" && i % 3 == 0)) continue;
        const unsigned r = probeRoot(p, nullptr);
        // These three codes are whole results of their own and carry no distance to read.
        if (r == TB_RESULT_FAILED || r == TB_RESULT_CHECKMATE || r == TB_RESULT_STALEMATE) continue;
        const int dtz = int(tbResultDtz(r));
        if (dtz == 0) continue;   // a draw has no limit to cross
        // For a distance of 20 the clocks are 80, 81, 79, 100, 150 and 255. Choosing by the number
        // of accepted positions gives each case exactly 25 of the 150. The clamp catches distances
        // above the limit, which would make the clock negative.
        const int counters[] = {100 - dtz, 101 - dtz, 99 - dtz, 100, 150, 255};
        p.rule50 = unsigned(std::clamp(counters[positions.size() % 6], 0, 255));
        positions.push_back(p);
        fens.push_back(fen(p));
    }
    ASSERT_EQ(positions.size(), 150u);
    const auto peer = runFathom(fathom, dir, fens, 6);
    int cursed = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(fens[i]);
        ASSERT_TRUE(peer[i].ok) << "fathom gave no answer";
        // Probed again because the clock was set after the first probe and can change both value
        // and distance.
        const unsigned r = probeRoot(positions[i], nullptr);
        ASSERT_NE(r, TB_RESULT_FAILED);
        EXPECT_EQ(wdlName(tbResultWdl(r)), peer[i].wdl);
        EXPECT_EQ(int(tbResultDtz(r)), peer[i].dtz);
        // Values 1 and 3 are the blessed loss and the cursed win. Requiring more than 30 shows
        // that the limit was really crossed.
        cursed += tbResultWdl(r) == 1 || tbResultWdl(r) == 3;
    }
    EXPECT_GT(cursed, 30);
}

// The engine's move and the prober's own suggestion are both looked up in the DTZ ranking, which
// serves as the common measure.
TEST_F(SyzygyProbe, RootMoveIsOptimalForStockfish)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    UciEngine sf(stockfish);
    ASSERT_TRUE(readyWithTables(sf));

    std::vector<std::string> tables = tablesIn(dir);
    uint64_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    int checked = 0;
    for (size_t i = 0; checked < 60 && i < 1000; ++i) {
        TestPos p;
        if (!randomPosition(rng, tables[i % tables.size()], &p)) continue;
        TbRootMoves moves;
        ASSERT_EQ(probeRootDtz(p, &moves), 1);
        if (moves.count == 0) continue;
        int best = INT32_MIN;
        for (uint32_t m = 0; m < moves.count; ++m) best = std::max(best, moves.entries[m].rank);
        // Keyed by UCI text, the form in which the engine names its move, so no move has to be
        // parsed back.
        std::map<std::string, int> rankOf;
        for (uint32_t m = 0; m < moves.count; ++m) rankOf[uciMove(moves.entries[m].move)] = moves.entries[m].rank;

        std::string f = fen(p);
        SCOPED_TRACE(f);
        sf.send("ucinewgame");
        sf.send("position fen " + f);
        sf.send("go depth 2");
        std::string line = sf.waitFor("bestmove", 5000);
        ASSERT_FALSE(line.empty()) << "no bestmove";
        // Skips the nine characters of "bestmove " and takes the text up to the next space. With
        // no ponder move find returns npos, and substr then simply runs to the end of the line.
        std::string bm = line.substr(9, line.find(' ', 9) - 9);
        ASSERT_TRUE(rankOf.count(bm)) << "Stockfish move " << bm << " is not legal for the prober";
        EXPECT_EQ(rankOf[bm], best) << "Stockfish plays " << bm;

        // The prober's suggestion must be a best-ranked move as well.
        unsigned r = probeRoot(p, nullptr);
        ASSERT_NE(r, TB_RESULT_FAILED);
        // Rebuilds a move from the packed result in the layout of the ranking: target in bits 0 to
        // 5, origin from bit 6, promotion piece from bit 12.
        uint16_t chosen = uint16_t((tbResultFrom(r) << 6) | tbResultTo(r));
        // The result numbers promotions in the opposite order to the move: code 1 becomes 5 and
        // code 4 becomes 2, while 0 stays no promotion.
        static const unsigned promoType[5] = {0, 5, 4, 3, 2};
        chosen |= uint16_t(promoType[tbResultPromotes(r)] << 12);
        ASSERT_TRUE(rankOf.count(uciMove(chosen)));
        // Only a winning root must yield a top-ranked suggestion; in draws and losses it just has
        // to be legal.
        if (best > 0) {
            EXPECT_EQ(rankOf[uciMove(chosen)], best);
        }
        ++checked;
    }
    EXPECT_GE(checked, 60);
}

// Win, draw or loss of a few hundred positions as Stockfish scores them with
// the same tables: its tablebase win is a score of 8000 or more (or a mate),
// a cursed win or a blessed loss it scores near a draw.
TEST_F(SyzygyProbe, WinDrawLossAgreesWithStockfish)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    UciEngine sf(stockfish);
    ASSERT_TRUE(readyWithTables(sf));

    const std::vector<std::string> tables = tablesIn(dir);
    uint64_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    int checked = 0;
    for (size_t i = 0; checked < 300 && i < 5000; ++i) {
        TestPos p;
        // Every eighth try asks for an en-passant capture, which only KPvKP among the chosen
        // materials is used for.
        const bool ep = i % 8 == 7;
        if (!randomPosition(rng, ep ? std::string("KPvKP") : tables[i % tables.size()], &p, ep)) continue;
        if (rng() % 3 == 0) p.rule50 = unsigned(rng() % 100);
        TbRootMoves moves;
        // Finished games have no moves and hence no bestmove to wait for, so they are left out.
        if (probeRootDtz(p, &moves) != 1 || moves.count == 0) continue;
        const unsigned root = probeRoot(p, nullptr);
        ASSERT_NE(root, TB_RESULT_FAILED);
        const unsigned wdl = tbResultWdl(root);

        const std::string f = fen(p);
        SCOPED_TRACE(f);
        sf.send("ucinewgame");
        sf.send("position fen " + f);
        sf.send("go depth 1");
        std::vector<std::string> lines;
        ASSERT_FALSE(sf.waitFor("bestmove", 5000, &lines).empty()) << "no bestmove";
        std::string score;
        // Later lines overwrite earlier ones, so the last reported score counts. Skipping the
        // seven characters of " score " leaves text such as "cp 120" or "mate -3".
        for (const auto& l : lines)
            if (l.find(" score ") != std::string::npos) score = l.substr(l.find(" score ") + 7);
        ASSERT_FALSE(score.empty());
        std::istringstream words(score);
        std::string kind;
        int value = 0;
        words >> kind >> value;
        // "mate -3" gives -1, "cp 8000" gives 1 and "cp 120" gives 0. Both programs score from the
        // side to move, so no sign has to be turned.
        const int side = kind == "mate" ? (value > 0 ? 1 : -1) : value >= 8000 ? 1 : value <= -8000 ? -1 : 0;
        // Only the plain win (4) and loss (0) count as decided; 1 to 3 all become 0, as the engine
        // scores those near a draw.
        const int ours = wdl == 4 ? 1 : wdl == 0 ? -1 : 0;
        EXPECT_EQ(side, ours) << "Stockfish: score " << score << ", prober: " << wdlName(wdl);
        ++checked;
    }
    EXPECT_EQ(checked, 300);
}

TEST_F(SyzygyProbe, SpecialPositions)
{
    // Bare kings: a draw without any table.
    TestPos kk = fromFen("8/8/8/4k3/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(probeWdl(kk), 2u);

    // Black is mated: exactly the checkmate code and an empty result list.
    TestPos mate = fromFen("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
    unsigned results[256];
    EXPECT_EQ(probeRoot(mate, results), TB_RESULT_CHECKMATE);
    // The closing marker comes first, because a mated side has no moves to list.
    EXPECT_EQ(results[0], TB_RESULT_FAILED);
    // The same with white to move: the side not to move is in check.
    TestPos illegal = mate;
    illegal.turn = true;
    EXPECT_EQ(probeRoot(illegal, nullptr), TB_RESULT_FAILED);

    // Stalemate.
    TestPos stale = fromFen("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(probeRoot(stale, nullptr), TB_RESULT_STALEMATE);

    // A drawn root always yields the same drawing move.
    TestPos draw = fromFen("8/8/3k4/8/8/3K4/8/4B3 w - - 0 1");
    unsigned d1 = probeRoot(draw, nullptr), d2 = probeRoot(draw, nullptr);
    EXPECT_EQ(tbResultWdl(d1), 2u);
    // The packed values are compared whole, so the suggested move must be the same and not just
    // the draw.
    EXPECT_EQ(d1, d2);

    // Castling rights: both rankings refuse and leave the list alone.
    TbRootMoves moves;
    // An arbitrary mark: if it is still there after the calls, the refusals did not write to the
    // list.
    moves.count = 77;
    EXPECT_EQ(probeRootDtz(draw, &moves, false, true, 1), 0);
    EXPECT_EQ(moves.count, 77u);
    // The 4 is the castling argument, between the clock and the en-passant square.
    EXPECT_EQ(TB::tb_probe_root_wdl(draw.white, draw.black, draw.kings, draw.queens, draw.rooks, draw.bishops,
                                    draw.knights, draw.pawns, 0, 4, 0, true, true, &moves),
              0);
    EXPECT_EQ(moves.count, 77u);

    // More than seven pieces or two white kings: refused before any move.
    TestPos big = fromFen("rnbqkbnr/8/8/8/8/8/8/4K3 w - - 0 1");
    // Black's eight pieces and the white king make nine.
    EXPECT_EQ(probeWdl(big), TB_RESULT_FAILED);
    TestPos kings = fromFen("8/8/8/4K3/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(probeRoot(kings, nullptr), TB_RESULT_FAILED);
    // No table for the material.
    TestPos five = fromFen("8/8/8/4k3/8/8/8/KQQQ4 w - - 0 1");
    // Three queens and two kings are five pieces, within the limit of seven but above the largest
    // table loaded.
    EXPECT_EQ(probeWdl(five), TB_RESULT_FAILED);
}

TEST_F(SyzygyProbe, RankAndScoreOfMateInOne)
{
    // Qb7 mates at once (value 1).
    TestPos p = fromFen("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1");
    // Returns the rank and writes the score through the pointer. Failures are reported with EXPECT
    // and ADD_FAILURE because ASSERT cannot return from a lambda that yields a value.
    auto rankOf = [&](unsigned counter, bool repeated, const std::string& move, int* score) {
        TestPos q = p;
        q.rule50 = counter;
        TbRootMoves moves;
        EXPECT_EQ(probeRootDtz(q, &moves, repeated, true), 1);
        for (uint32_t i = 0; i < moves.count; ++i)
            if (uciMove(moves.entries[i].move) == move) {
                *score = moves.entries[i].score;
                return moves.entries[i].rank;
            }
        ADD_FAILURE() << "no move " << move;
        return 0;
    };
    int score = 0;
    // After a repetition the rank drops by distance plus clock: 1000 - (1 + 0) = 999, and with a
    // clock of 99 it is 1000 - (1 + 99) = 900. The score stays that of a sure win in both cases.
    EXPECT_EQ(rankOf(0, true, "g1g8", &score), 999);
    EXPECT_EQ(score, 31744);
    EXPECT_EQ(rankOf(99, true, "g1g8", &score), 900);
    EXPECT_EQ(score, 31744);
    // Without a repetition, and with the mate well inside the limit, nothing is taken off the full
    // rank.
    EXPECT_EQ(rankOf(0, false, "g1g8", &score), 1000);
}

TEST_F(SyzygyProbe, ColourSwappedMaterialUsesTheSameTable)
{
    // White king and rook against black king and queen probe KQvKR.
    TestPos a = fromFen("8/8/8/3q4/8/2k5/8/KR6 w - - 0 1");
    TestPos b = fromFen("kr6/8/2K5/8/3Q4/8/8/8 b - - 0 1");  // the mirror image, colours swapped
    unsigned wa = probeWdl(a), wb = probeWdl(b);
    // Checked first, since two failed probes would compare equal and hide the fault.
    ASSERT_NE(wa, TB_RESULT_FAILED);
    EXPECT_EQ(wa, wb);
    EXPECT_EQ(tbResultDtz(probeRoot(a, nullptr)), tbResultDtz(probeRoot(b, nullptr)));
}

}  // namespace
