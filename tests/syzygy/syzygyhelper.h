/*
 * Turns table names found in a folder into random positions, and positions and moves into the text
 * that other programs read and print. A material name from tablesIn goes through randomPosition to
 * a TestPos, whose fen text runFathom hands to one process each and parses back into ranks keyed
 * by SAN. Squares run from 0 for a1 to 63 for h8, with the file in the low three bits and the rank
 * above them. Moves are 16-bit numbers that san and uciMove unpack in the same way.
 */
#pragma once
// Test helpers of the tablebase suite: a random legal position generator with
// its own attack test (independent of the prober's), FEN and SAN text, and
// drivers for the fathom and Stockfish peers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/uciprocess.h"

namespace syzygytest {

// Each piece has its bit in two boards, one for its colour and one for its type, so code that
// moves a piece must change both. An ep of 0 means none, which is unambiguous because a1 can never
// be an en-passant square.
struct TestPos {
    uint64_t white = 0, black = 0, kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
    unsigned rule50 = 0;
    unsigned ep = 0;
    bool turn = true;

    // Gives a FEN letter, upper case for white, or 0 for an empty square.
    char pieceAt(int sq) const
    {
        uint64_t b = 1ULL << sq;
        char c = 0;
        if (kings & b) c = 'k';
        else if (queens & b) c = 'q';
        else if (rooks & b) c = 'r';
        else if (bishops & b) c = 'b';
        else if (knights & b) c = 'n';
        else if (pawns & b) c = 'p';
        if (c && (white & b)) c = char(c - 'a' + 'A');
        return c;
    }
    int count() const { return __builtin_popcountll(white | black); }
};

// Square 28 gives file 28 & 7 = 4 and rank 28 >> 3 = 3, so "e4".
inline std::string squareName(int sq)
{
    return std::string(1, char('a' + (sq & 7))) + char('1' + (sq >> 3));
}

// Castling is always "-" and the move number 1. Bare kings on e1 and e8 with white to move give
// "4k3/8/8/8/8/8/8/4K3 w - - 0 1".
inline std::string fen(const TestPos& p)
{
    std::string s;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            char c = p.pieceAt(r * 8 + f);
            if (!c) {
                ++empty;
                continue;
            }
            if (empty) s += char('0' + empty);
            empty = 0;
            s += c;
        }
        if (empty) s += char('0' + empty);
        if (r) s += '/';
    }
    s += p.turn ? " w - " : " b - ";
    s += p.ep ? squareName(int(p.ep)) : "-";
    s += " " + std::to_string(p.rule50) + " 1";
    return s;
}

// Does a piece of the given colour attack sq?  Plain ray walking.
inline bool attacked(const TestPos& p, int sq, bool byWhite)
{
    uint64_t by = byWhite ? p.white : p.black;
    uint64_t occ = p.white | p.black;
    int f = sq & 7, r = sq >> 3;
    // Tests the bounds before shifting, so callers may step off the board: one file right of h is
    // refused instead of wrapping to the a-file of the next rank.
    auto at = [&](int ff, int rr, uint64_t set) {
        return ff >= 0 && ff < 8 && rr >= 0 && rr < 8 && ((set & by) >> (rr * 8 + ff) & 1);
    };
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && at(f + df, r + dr, p.kings)) return true;
    static const int kn[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
    for (auto& d : kn)
        if (at(f + d[0], r + d[1], p.knights)) return true;
    // Looks from the target back to the pawn, so a white attacker stands one rank below: e4 is hit
    // from d3 and f3.
    int pr = byWhite ? r - 1 : r + 1;
    if (at(f - 1, pr, p.pawns) || at(f + 1, pr, p.pawns)) return true;
    static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    // The first four directions are straight and belong to rooks, the rest are diagonal and belong
    // to bishops; queens join both.
    for (int d = 0; d < 8; ++d) {
        uint64_t sliders = (d < 4 ? p.rooks : p.bishops) | p.queens;
        int ff = f + dirs[d][0], rr = r + dirs[d][1];
        while (ff >= 0 && ff < 8 && rr >= 0 && rr < 8) {
            int s = rr * 8 + ff;
            // The first occupied square ends the ray whatever its colour, as pieces behind it are
            // blocked.
            if ((occ >> s) & 1) {
                if ((sliders & by) >> s & 1) return true;
                break;
            }
            ff += dirs[d][0];
            rr += dirs[d][1];
        }
    }
    return false;
}

inline bool inCheck(const TestPos& p, bool whiteKing)
{
    uint64_t k = p.kings & (whiteKing ? p.white : p.black);
    // The test of k comes first because __builtin_ctzll is undefined for 0; a side without a king
    // is never in check.
    return k && attacked(p, __builtin_ctzll(k), !whiteKing);
}

// A random legal position of the material of a table name such as KRPvKR;
// the colours of the two sides are chosen at random.  With wantEp, a
// double-stepped pawn with an en-passant capture is set up when the
// material allows it.
inline bool randomPosition(std::mt19937_64& rng, const std::string& material, TestPos* out, bool wantEp = false)
{
    bool firstWhite = rng() & 1;
    // Places the pieces blindly and starts over with an empty board when a rule is broken, so
    // false may also mean that 1000 tries were not enough. The output is written only on success.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        TestPos p;
        p.turn = rng() & 1;
        int side = 0;
        uint64_t occ = 0;
        bool ok = true;
        std::vector<int> pawnSqs[2];
        for (char c : material) {
            if (c == 'v') {
                side = 1;
                continue;
            }
            // With firstWhite false, KRPvKR gives black the king, rook and pawn and white the king
            // and rook.
            bool white = (side == 0) == firstWhite;
            int sq;
            for (;;) {
                sq = int(rng() % 64);
                if ((occ >> sq) & 1) continue;
                if (c == 'P' && (sq < 8 || sq >= 56)) continue;
                break;
            }
            uint64_t b = 1ULL << sq;
            occ |= b;
            (white ? p.white : p.black) |= b;
            switch (c) {
            case 'K': p.kings |= b; break;
            case 'Q': p.queens |= b; break;
            case 'R': p.rooks |= b; break;
            case 'B': p.bishops |= b; break;
            case 'N': p.knights |= b; break;
            case 'P':
                p.pawns |= b;
                pawnSqs[white ? 1 : 0].push_back(sq);
                break;
            default: ok = false;
            }
        }
        // An unknown letter would fail in every attempt, so there is no retry.
        if (!ok) return false;
        if (wantEp) {
            // Move one pawn of the side not to move next to a pawn of the
            // side to move, as if it had just made a double step.
            std::vector<int>& mover = pawnSqs[p.turn ? 1 : 0];
            std::vector<int>& victim = pawnSqs[p.turn ? 0 : 1];
            if (mover.empty() || victim.empty()) return false;
            int from = mover[rng() % mover.size()];
            // Zero-based: a white pawn captures en passant from the fifth rank, a black one from
            // the fourth.
            int rank = p.turn ? 4 : 3;
            int file = from & 7;
            int vfile = file + ((rng() & 1) ? 1 : -1);
            // Off the board means the pawn is on the a- or h-file, where only the b- or g-file is
            // left as neighbour.
            if (vfile < 0 || vfile > 7) vfile = file + (file == 0 ? 1 : -1);
            int to = rank * 8 + vfile;
            int vOld = victim[0];
            int moverTo = rank * 8 + file;
            auto moveBit = [&](int a, int b) {
                uint64_t A = 1ULL << a, B = 1ULL << b;
                for (uint64_t* s : {&p.white, &p.black, &p.pawns})
                    if (*s & A) *s = (*s & ~A) | B;
            };
            // The two pawns are left out because they leave their squares; everything else must
            // keep clear of the double step's path.
            uint64_t others = (p.white | p.black) & ~(1ULL << from) & ~(1ULL << vOld);
            // With white to move and the black pawn put on e5 (36), the en-passant square is e6
            // (44) and the pawn came from e7 (52). Both must be empty.
            int epSq = p.turn ? to + 8 : to - 8;
            int origin = p.turn ? to + 16 : to - 16;
            // moveBit moves whatever bits stand on a square. If the first pawn landed on the
            // second one's old square, the second call would carry both away.
            if (vOld == moverTo || from == to) continue;
            if ((others >> to & 1) || (others >> moverTo & 1) || (others >> epSq & 1) || (others >> origin & 1) ||
                moverTo == to)
                continue;
            moveBit(from, moverTo);
            moveBit(vOld, to);
            p.ep = unsigned(epSq);
        }
        // The material must hold a king for each side, since the bit scan needs a nonzero board.
        int wk = __builtin_ctzll(p.kings & p.white), bk = __builtin_ctzll(p.kings & p.black);
        int df = (wk & 7) - (bk & 7), dr = (wk >> 3) - (bk >> 3);
        if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1) continue;
        // Only the side that has just moved must be out of check; the side to move may stand in
        // it.
        if (inCheck(p, !p.turn)) continue;
        *out = p;
        return true;
    }
    return false;
}

// SAN of a root move (promotion as a piece type: 2 N, 3 B, 4 R, 5 Q) without
// check marks; `legal` are all legal moves of the position.  form picks the
// disambiguation when two pieces can reach the square: 0 standard (file,
// else rank, else both), 1 rank, 2 file, 3 both.
inline std::string san(const TestPos& p, uint16_t move, const std::vector<uint16_t>& legal, int form = 0)
{
    // The target is in bits 0 to 5, the origin in bits 6 to 11 and the promotion in bits 12 to 14.
    // E2 to e4 is 12 * 64 + 28 = 796.
    int to = move & 63, from = (move >> 6) & 63, promo = (move >> 12) & 7;
    char pc = p.pieceAt(from);
    char upper = char(pc >= 'a' ? pc - 'a' + 'A' : pc);
    uint64_t them = p.turn ? p.black : p.white;
    // An en-passant target square is empty, so the board of the other side alone would miss that
    // capture.
    bool capture = ((them >> to) & 1) || (upper == 'P' && p.ep && unsigned(to) == p.ep);
    std::string s;
    if (upper == 'P') {
        if (capture) s += char('a' + (from & 7));
    } else {
        s += upper;
        bool clash = false, sameFile = false, sameRank = false;
        for (uint16_t m : legal) {
            int f2 = (m >> 6) & 63;
            if ((m & 63) != to || f2 == from) continue;
            char o = p.pieceAt(f2);
            if (o != pc) continue;
            clash = true;
            // Gathered over all rivals, so a file or rank is used alone only if no rival shares
            // it. Rooks on a1 and a5 that both reach a3 share the file, and the first is written
            // "R1a3".
            sameFile |= (f2 & 7) == (from & 7);
            sameRank |= (f2 >> 3) == (from >> 3);
        }
        if (clash) {
            std::string file(1, char('a' + (from & 7))), rank(1, char('1' + (from >> 3)));
            if (form == 1)
                s += rank;
            else if (form == 2)
                s += file;
            else if (form == 3)
                s += file + rank;
            else if (!sameFile)
                s += file;
            else if (!sameRank)
                s += rank;
            else
                s += file + rank;
        }
    }
    if (capture) s += 'x';
    s += squareName(to);
    if (promo) s += std::string("=") + " PNBRQK"[promo];
    return s;
}

// Materials with both a WDL and a DTZ file in a folder.
inline std::vector<std::string> tablesIn(const std::string& dir)
{
    std::set<std::string> wdl, dtz;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // The length test keeps the subtraction from wrapping and skips a file named just
            // ".rtbw".
            if (n.size() > 5 && n.compare(n.size() - 5, 5, ".rtbw") == 0) wdl.insert(n.substr(0, n.size() - 5));
            if (n.size() > 5 && n.compare(n.size() - 5, 5, ".rtbz") == 0) dtz.insert(n.substr(0, n.size() - 5));
        }
        closedir(d);
    }
    std::vector<std::string> both;
    // Walking the sorted set makes the order alphabetical, whatever order the folder is read in.
    for (auto& n : wdl)
        if (dtz.count(n)) both.push_back(n);
    return both;
}

// What fathom prints for one FEN.
struct FathomResult {
    // Stays false until a WDL line is parsed, so a program that did not start or printed nothing
    // shows up here.
    bool ok = false;
    std::string wdl;  // Win, Draw, Loss, CursedWin, BlessedLoss
    int dtz = 0;
    std::map<std::string, std::pair<int, int>> dtzRanks;  // SAN -> rank, score
    std::map<std::string, std::pair<int, int>> wdlRanks;
};

// san writes no check marks, so they must go before its text can serve as a key.
inline std::string stripMarks(std::string s)
{
    while (!s.empty() && (s.back() == '+' || s.back() == '#')) s.pop_back();
    return s;
}

inline FathomResult parseFathom(const std::string& out)
{
    FathomResult r;
    std::istringstream in(out);
    std::string line;
    // Move lines look alike under both headings, so the last heading seen decides which map they
    // go to; before the first one they are ignored.
    int section = 0;
    while (std::getline(in, line)) {
        if (line.rfind("[WDL \"", 0) == 0) {
            // In [WDL "Win"] the value starts at 6 and the closing quote is at 9, which leaves
            // three characters.
            r.wdl = line.substr(6, line.find('"', 6) - 6);
            r.ok = true;
        } else if (line.rfind("[DTZ \"", 0) == 0) {
            r.dtz = std::atoi(line.c_str() + 6);
        } else if (line.find("moves returned from DTZ probe") != std::string::npos) {
            section = 1;
        } else if (line.find("moves returned from WDL probe") != std::string::npos) {
            section = 2;
        } else if (section && line.find(" rank = ") != std::string::npos) {
            std::string move = stripMarks(line.substr(0, line.find(' ')));
            int rank = 0, score = 0;
            std::sscanf(line.c_str() + line.find(" rank = "), " rank = %d score=%d", &rank, &score);
            (section == 1 ? r.dtzRanks : r.wdlRanks)[move] = {rank, score};
        }
    }
    return r;
}

// Runs a program with arguments and returns what it prints; killed after
// timeoutMs.
inline std::string runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs)
{
    int fds[2];
    // Several threads fork at once. Without close-on-exec another thread's child could keep this
    // write end open, and the end of output would come late.
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    // Built before the fork, because the child of a threaded process should not allocate memory.
    // The pointers borrow from program and args, which outlive the call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The duplicate does not inherit close-on-exec, so standard output survives execv.
        dup2(fds[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        execv(program.c_str(), argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // While the parent held its own write end, read would never report the end of output.
    close(fds[1]);
    std::string out;
    if (pid > 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Computed anew in each pass, so the limit covers the whole reading and not each wait.
            // What was read before a timeout is still returned.
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            pollfd pfd{fds[0], POLLIN, 0};
            if (left <= 0 || poll(&pfd, 1, left) <= 0) {
                kill(pid, SIGKILL);
                break;
            }
            char buf[4096];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, size_t(n));
        }
        // Collects the child after a kill as well, so no zombie stays behind.
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return out;
}

// Runs fathom once per FEN, a few processes at a time, each bounded in time.
inline std::vector<FathomResult> runFathom(const std::string& program, const std::string& dir,
                                           const std::vector<std::string>& fens, int parallel = 8)
{
    // Sized in advance, so each worker writes its own element without a lock and the results keep
    // the order of fens.
    std::vector<FathomResult> results(fens.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic increment hands each index to one worker; a worker stops at the first index
        // past the end.
        for (size_t i; (i = next++) < fens.size();)
            results[i] = parseFathom(runProgram(program, {"--path=" + dir, fens[i]}, 20000));
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < parallel; ++t) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    return results;
}

using UciEngine = qvgtest::UciPeer;

// UCI text of a root move (promotion as a piece type).
inline std::string uciMove(uint16_t move)
{
    std::string s = squareName((move >> 6) & 63) + squareName(move & 63);
    int promo = (move >> 12) & 7;
    if (promo) s += " pnbrqk"[promo];
    return s;
}

}  // namespace syzygytest
