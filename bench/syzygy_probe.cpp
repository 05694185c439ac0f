// syzygy-probe: WDL and DTZ probes per second over random positions of the
// tables found in a folder.
#include <dirent.h>

#include <chrono>
#include <iostream>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "book/syzygy/syzygytablebase.h"

namespace {

using TB = Tablebase::SyzygyTablebase;

// A position as bitboards. Each man sets one bit in white or black and one in its piece board, so
// a piece board mixes both sides until it is masked with a colour. turn is true when White is to
// move.
struct BenchPos {
    uint64_t white = 0, black = 0, kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
    bool turn = true;
};

// Returns only the stems with both a WDL and a DTZ file, since each position is probed for both.
// The sets sort the names, so the result does not depend on readdir's order. A folder that cannot
// be opened gives an empty list.
std::vector<std::string> materials(const std::string& dir)
{
    std::set<std::string> wdl, dtz;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() <= 5) continue;
            // Both suffixes are five characters long: "KQvK.rtbw" splits into "KQvK" and ".rtbw".
            std::string stem = n.substr(0, n.size() - 5), ext = n.substr(n.size() - 5);
            if (ext == ".rtbw") wdl.insert(stem);
            if (ext == ".rtbz") dtz.insert(stem);
        }
        closedir(d);
    }
    std::vector<std::string> both;
    for (auto& n : wdl)
        if (dtz.count(n)) both.push_back(n);
    return both;
}

// Looks outward from sq: a piece placed there reaches exactly the squares from which the same kind
// attacks it. Pawns are not symmetric, so their lookup takes the opposite colour. The last mask
// keeps the asked side's men.
bool attackedBy(const BenchPos& p, unsigned sq, bool white)
{
    uint64_t by = white ? p.white : p.black, occ = p.white | p.black;
    return ((TB::tb_king_attacks(sq) & p.kings) | (TB::tb_knight_attacks(sq) & p.knights) |
            (TB::tb_rook_attacks(sq, occ) & (p.rooks | p.queens)) |
            (TB::tb_bishop_attacks(sq, occ) & (p.bishops | p.queens)) | (TB::tb_pawn_attacks(sq, !white) & p.pawns)) &
           by;
}

// Draws whole placements until one is legal, at most 1000. *out is written only on success; an
// unknown letter fails at once.
bool randomPosition(std::mt19937_64& rng, const std::string& material, BenchPos* out)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        BenchPos p;
        p.turn = rng() & 1;
        // Decides which colour gets the men before the 'v', so with "KQvK" the queen is White's in
        // about half the positions.
        bool firstWhite = rng() & 1;
        int side = 0;
        uint64_t occ = 0;
        for (char c : material) {
            if (c == 'v') {
                side = 1;
                continue;
            }
            unsigned sq;
            // Draws again while the square is taken or, for a pawn, lies on the first or last rank
            // (0 to 7, 56 to 63).
            do sq = unsigned(rng() % 64);
            while (((occ >> sq) & 1) || (c == 'P' && (sq < 8 || sq >= 56)));
            uint64_t b = 1ULL << sq;
            occ |= b;
            ((side == 0) == firstWhite ? p.white : p.black) |= b;
            switch (c) {
            case 'K': p.kings |= b; break;
            case 'Q': p.queens |= b; break;
            case 'R': p.rooks |= b; break;
            case 'B': p.bishops |= b; break;
            case 'N': p.knights |= b; break;
            case 'P': p.pawns |= b; break;
            default: return false;
            }
        }
        unsigned wk = TB::tb_lsb(p.kings & p.white), bk = TB::tb_lsb(p.kings & p.black);
        if (TB::tb_king_attacks(wk) & (1ULL << bk)) continue;
        // The side not to move may not stand in check, as its king could be taken. The side to
        // move may.
        unsigned other = p.turn ? bk : wk;
        if (attackedBy(p, other, p.turn)) continue;
        *out = p;
        return true;
    }
    return false;
}

int run(const std::vector<std::string>& args)
{
    std::string dir;
    int count = 20000;
    qvgbench::Options options("syzygy-probe");
    if (!options.text("--path", dir).number("--positions", 1, 100000000LL, count).read(args)) return 2;
    if (options.given("--path") && !qvgbench::readableFolder(dir))
        return options.refuse("not a readable folder: " + dir);
    if (dir.empty()) {
        const char* data = std::getenv("QVG_TEST_DATA");
        dir = std::string(data ? data : "../shared/data") + "/syzygy";
    }
    TB::tb_init(dir);
    std::vector<std::string> mats = materials(dir);
    if (TB::TB_LARGEST == 0 || mats.empty()) {
        std::cerr << "syzygy-probe: no tables in " << dir << " (use --path DIR)\n";
        return 1;
    }
    // The fixed seed gives the same positions for the same set of tables.
    std::mt19937_64 rng(12345);
    std::vector<BenchPos> positions;
    // i counts draws, not successes, so the materials take turns even when one of them yields no
    // position.
    for (size_t i = 0; int(positions.size()) < count; ++i) {
        BenchPos p;
        if (randomPosition(rng, mats[i % mats.size()], &p)) positions.push_back(p);
    }

    using clock = std::chrono::steady_clock;
    // Counts over both timed loops, so a position that fails in each adds two. The untimed pass
    // adds nothing.
    long failed = 0;
    // First pass maps the files; time the second.
    for (auto& p : positions)
        TB::tb_probe_wdl_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, 0, p.turn);
    auto t0 = clock::now();
    for (auto& p : positions)
        failed += TB::tb_probe_wdl_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                        0, p.turn) == Tablebase::TB_RESULT_FAILED;
    auto t1 = clock::now();
    for (auto& p : positions)
        failed += TB::tb_probe_root_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                                         p.pawns, 0, 0, p.turn, nullptr) == Tablebase::TB_RESULT_FAILED;
    auto t2 = clock::now();
    double wdlSec = std::chrono::duration<double>(t1 - t0).count();
    double dtzSec = std::chrono::duration<double>(t2 - t1).count();
    qvgbench::report("tables", mats.size());
    qvgbench::report("positions", positions.size());
    qvgbench::report("failed_probes", failed);
    qvgbench::report("wdl_probes_per_s", long(double(positions.size()) / std::max(wdlSec, 1e-9)));
    qvgbench::report("root_dtz_probes_per_s", long(double(positions.size()) / std::max(dtzSec, 1e-9)));
    return failed == 0 ? 0 : 1;
}

qvgbench::Register job("syzygy-probe", "WDL and root DTZ probes per second [--path DIR] [--positions N]", run);

}  // namespace
