// Distance-to-mate probes of the .rtbm tables.
#include <algorithm>

#include "book/syzygy/syzygyinternal.h"

namespace Tablebase {
namespace detail {
namespace {

// Turns the move counts of the DTM tables into mate scores, ranks root moves by them and extends a
// line up to the mate. A side that is mated on the board scores -32000, a win in n plies 32000 - n
// and a loss in n plies -32000 + n. Tables are read for lost positions; a won one is searched one
// ply to a lost one, so the two probe functions call each other. Both expect *success to be
// nonzero on entry and leave 0 there on failure.
constexpr int kMate = 32000;
constexpr int kNoValue = -32767;

int probeDtmWin(const Pos& pos, int* success);

// The position is lost for the side to move.
int probeDtmLoss(const Pos& pos, int* success)
{
    int best = kNoValue, numEp = 0;
    TbMove moves[kMaxMoves];
    int n = genMoves(pos, moves, true);
    for (int i = 0; i < n; ++i) {
        if (!isCapture(pos, moves[i])) continue;
        Pos p1;
        if (!doMove(p1, pos, moves[i])) continue;
        if (isEnPassant(pos, moves[i])) ++numEp;
        // One ply further from mate: a capture that lets the opponent win with 31999 is worth
        // -31998 here.
        int v = 1 - probeDtmWin(p1, success);
        best = std::max(best, v);
        if (*success == 0) return 0;
    }
    // Without its en-passant captures the position may be stalemate: the
    // table does not know it then.
    if (numEp != 0) {
        TbMove legal[kMaxMoves];
        if (legalMoves(pos, legal) == numEp) return best;
    }
    int t = probeTable(pos, 0, success, kDtm);
    if (*success == 0) return 0;
    // The table counts full moves, hence the doubling: t = 1 gives -31998, mated after two plies.
    return std::max(best, -kMate + 2 * t);
}

// The position is won for the side to move.
int probeDtmWin(const Pos& pos, int* success)
{
    int best = kNoValue;
    TbMove moves[kMaxMoves];
    int n = genMoves(pos, moves, false);
    for (int i = 0; i < n; ++i) {
        Pos p1;
        if (!doMove(p1, pos, moves[i])) continue;
        int v = kNoValue;
        // The narrow window asks just whether the reply side is lost. With an en-passant square
        // set, probeWdl is needed, since it also handles the stalemate that such a capture lifts.
        int w = p1.ep ? probeWdl(p1, success) : probeAb(p1, -1, 0, success);
        if (*success == 0) return 0;
        if (w < 0) v = -probeDtmLoss(p1, success) - 1;
        if (*success == 0) return 0;
        best = std::max(best, v);
    }
    return best;
}

int probeDtm(const Pos& pos, int wdl, int* success)
{
    *success = 1;
    return wdl > 0 ? probeDtmWin(pos, success) : probeDtmLoss(pos, success);
}

// The legal move of the position that a root-move record names.
bool findMove(const Pos& pos, uint16_t rootMove, TbMove* move)
{
    TbMove moves[kMaxMoves];
    int n = legalMoves(pos, moves);
    TbMove wanted = fromRootMove(rootMove);
    for (int i = 0; i < n; ++i)
        if (moves[i] == wanted) {
            *move = moves[i];
            return true;
        }
    return false;
}

}  // namespace
}  // namespace detail

using namespace detail;

int SyzygyTablebase::TB_probe_dtm(const Pos* pos, int wdl, int* success)
{
    initTables();
    ProbeGuard guard;
    if (!pos || !validPosition(*pos)) {
        if (success) *success = 0;
        return 0;
    }
    int ok = 0;
    int v = probeDtm(*pos, wdl, &ok);
    if (success) *success = ok ? 1 : 0;
    return ok ? v : 0;
}

int SyzygyTablebase::root_probe_dtm(const Pos* pos, TbRootMoves* rootMoves)
{
    if (!pos || !rootMoves) return 0;
    if (rootMoves->count == 0) return 1;
    if (rootMoves->count > 193) return 0;
    initTables();
    ProbeGuard guard;
    if (!validPosition(*pos)) return 0;

    int scores[193];
    for (uint32_t i = 0; i < rootMoves->count; ++i) {
        const TbRootMove& m = rootMoves->entries[i];
        // The incoming score serves only to tell win, draw and loss apart; the distance is probed
        // anew.
        int wdl = m.score > 100 ? 2 : m.score < -100 ? -2 : 0;
        if (wdl == 0) {
            scores[i] = 0;
            continue;
        }
        TbMove move = 0;
        uint16_t first = m.lineLength > 0 ? m.line[0] : m.move;
        if (!findMove(*pos, first, &move)) return 0;
        Pos p1;
        doMove(p1, *pos, move);
        int success = 0;
        int v = -probeDtm(p1, -wdl, &success);
        if (!success) return 0;
        // Adds the ply of the root move: a mating move gives v = 32000 and so 31999.
        scores[i] = wdl > 0 ? v - 1 : v + 1;
    }
    // Written back after the last probe has succeeded, so a failure leaves the records as they
    // were.
    for (uint32_t i = 0; i < rootMoves->count; ++i) {
        TbRootMove& m = rootMoves->entries[i];
        m.score = scores[i];
        m.rank = m.rank == 900 ? 1001 : m.score;
    }
    return 1;
}

void SyzygyTablebase::tb_expand_mate(Pos* pos, TbRootMove* rootMove, int moveScore, unsigned maxPieces)
{
    if (!pos || !rootMove || rootMove->lineLength >= 256) return;
    initTables();
    ProbeGuard guard;
    if (!validPosition(*pos)) return;

    // Play on a copy: the caller's position stays the root position.
    Pos cur = *pos;
    int v = moveScore;
    int wdl = v > 0 ? 2 : -2;
    for (uint32_t i = 0; i < rootMove->lineLength; ++i) {
        TbMove move = 0;
        if (!findMove(cur, rootMove->line[i], &move)) return;
        // Score of the same line one ply later, seen by the other side: 31999 becomes -32000, and
        // -31998 becomes 31999.
        v = v > 0 ? -v - 1 : -v + 1;
        wdl = -wdl;
        Pos next;
        doMove(next, cur, move);
        cur = next;
    }

    if (popCount(cur.white | cur.black) > maxPieces) return;
    // At -32000 the side to move is mated and the line is complete; 256 entries is its limit.
    while (v != -32000 && rootMove->lineLength < 256) {
        v = v > 0 ? -v - 1 : -v + 1;
        wdl = -wdl;
        TbMove moves[kMaxMoves];
        int n = legalMoves(cur, moves);
        int success = 1;
        bool found = false;
        Pos next;
        for (int i = 0; i < n; ++i) {
            doMove(next, cur, moves[i]);
            int w = 0;
            bool lost = true;
            // A winning side may also have moves that do not win, and probeDtm presumes a lost
            // position, so WDL is asked first. From a lost position each reply leaves the opponent
            // winning.
            if (wdl < 0) {
                int chk = probeWdl(next, &success);
                if (!success) break;
                lost = chk < 0;
            }
            if (lost) {
                w = probeDtm(next, wdl, &success);
                if (!success) break;
            }
            if (lost && w == v) {
                rootMove->line[rootMove->lineLength++] = toRootMove(moves[i]);
                found = true;
                break;
            }
        }
        if (!success || !found) break;
        cur = next;
    }
}

}  // namespace Tablebase
