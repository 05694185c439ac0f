#include "core/board/perft.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <typeinfo>

#include "core/base/helpers.h"
#include "core/board/boardfactory.h"
#include "core/board/chessboard960.h"
#include "core/report/report.h"

namespace quorvel {

namespace {

// One move list and one undo record per ply, made once per count, so the
// walk itself allocates nothing.
struct PerftScratch {
    std::vector<std::vector<MoveFull>> lists;
    std::vector<Hist> hists;
    explicit PerftScratch(int depth) : lists(static_cast<size_t>(depth)), hists(static_cast<size_t>(depth))
    {
        for (auto& l : lists) l.reserve(256);
    }
};

// Counting alone: every move goes on.
struct CountOnly {
    bool operator()(const MoveFull&, int, int) const { return true; }
};

// The walks below show each legal move, made, to visit before its subtree;
// a false answer sets ended and the walk returns at once.
template <class Visit>
uint64_t perftAny(BoardCore& b, int depth, PerftScratch& s, int lvl, const std::atomic<bool>* stop, Visit& visit,
                  bool& ended)
{
    if (stop && depth >= 2 && stop->load(std::memory_order_relaxed)) return 0;
    auto& moves = s.lists[static_cast<size_t>(lvl)];
    auto& hist = s.hists[static_cast<size_t>(lvl)];
    moves.clear();
    const Side mover = b.side;
    b._gen(moves, mover);
    uint64_t total = 0;
    for (const auto& m : moves) {
        b._make(m, hist);
        if (!b._isIncheck(mover)) {
            if (!visit(m, depth, lvl)) {
                ended = true;
            } else if (depth == 1) {
                total++;
            } else {
                b.side = xSide(mover);
                b.hashKey ^= b.xorSideHashKey();
                total += perftAny(b, depth - 1, s, lvl + 1, stop, visit, ended);
                b.side = mover;
            }
        }
        b._takeBack(hist);
        if (ended) return total;
    }
    return total;
}

inline int kingOf(const ChessBoard& b, Side s)
{
    const Piece* board = b.pieces.data();
    for (int sq = 0; sq < 64; sq++) {
        if (board[sq].type == KING && board[sq].side == s) return sq;
    }
    return -1;
}

// Lines through two squares: the step from the first toward the second and
// the column change of one step, or step 0 when they share no line.
struct LineTable {
    int8_t step[64][64];
    int8_t colStep[64][64];
    LineTable()
    {
        for (int a = 0; a < 64; a++) {
            for (int b = 0; b < 64; b++) {
                step[a][b] = colStep[a][b] = 0;
                int dr = (b >> 3) - (a >> 3), dc = (b & 7) - (a & 7);
                if (a == b || !(dr == 0 || dc == 0 || dr == dc || dr == -dc)) continue;
                int sr = (dr > 0) - (dr < 0), sc = (dc > 0) - (dc < 0);
                step[a][b] = static_cast<int8_t>(sr * 8 + sc);
                colStep[a][b] = static_cast<int8_t>(sc);
            }
        }
    }
};
const LineTable lines;

// After a move of a piece that is not the king off square `from`, with the
// king not in check before: the king is exposed only along the line from it
// through `from`, to the first piece behind, if that is a slider of the line.
inline bool exposesKing(const ChessBoard& b, int kingSq, int from, Side other)
{
    const int step = lines.step[kingSq][from];
    if (!step) return false;
    const int dc = lines.colStep[kingSq][from];
    const bool straight = dc == 0 || step == dc;
    const Piece* board = b.pieces.data();
    for (int sq = kingSq + step, col = (kingSq & 7) + dc; sq >= 0 && sq < 64 && col >= 0 && col <= 7;
         sq += step, col += dc) {
        const Piece& p = board[sq];
        if (p.type == EMPTY) continue;
        if (p.side != other) return false;
        return p.type == QUEEN || p.type == (straight ? ROOK : BISHOP);
    }
    return false;
}

// The same walk for the chess boards with the calls bound to the concrete
// class. Every move is made and taken back; after it, the king is tested in
// full only where the move could have changed its safety (king moves, en
// passant, a king in check before), otherwise along its line through the
// square the piece left.
template <class B, class Visit>
uint64_t perftChess(B& b, int depth, PerftScratch& s, int lvl, const std::atomic<bool>* stop, Visit& visit,
                    bool& ended)
{
    // Read at every inner node: a stop ends a count of any depth at once,
    // and the relaxed load costs nothing beside the move loop below it.
    if (stop && depth >= 2 && stop->load(std::memory_order_relaxed)) return 0;
    auto& moves = s.lists[static_cast<size_t>(lvl)];
    auto& hist = s.hists[static_cast<size_t>(lvl)];
    moves.clear();
    const Side mover = b.side;
    const Side other = xSide(mover);
    b.ChessBoard::_gen(moves, mover, -1);
    const int kingSq = kingOf(b, mover);
    const bool inCheck = kingSq >= 0 && b.beAttacked(kingSq, other);
    const int ep = b.enpassant;
    const uint64_t sideKey = b.ChessBoard::xorSideHashKey();
    uint64_t total = 0;
    for (const auto& m : moves) {
        b.B::_make(m, hist);
        bool legal;
        if (kingSq < 0) {
            legal = true;
        } else if (m.piece.type == KING) {
            const int k = kingOf(b, mover);
            legal = k < 0 || !b.beAttacked(k, other);
        } else if (inCheck || (m.piece.type == PAWN && m.dest == ep)) {
            legal = !b.beAttacked(kingSq, other);
        } else {
            legal = !exposesKing(b, kingSq, m.from, other);
        }
        if (legal) {
            if (!visit(m, depth, lvl)) {
                ended = true;
            } else if (depth == 1) {
                total++;
            } else {
                b.side = other;
                b.hashKey ^= sideKey;
                total += perftChess(b, depth - 1, s, lvl + 1, stop, visit, ended);
                b.side = mover;
            }
        }
        b.B::_takeBack(hist);
        if (ended) return total;
    }
    return total;
}

int64_t nowSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

uint64_t BoardCore::perft(int depth, int)
{
    return perftCount(*this, depth, nullptr);
}

namespace {

template <class Visit>
uint64_t perftRun(BoardCore& board, int depth, const std::atomic<bool>* stop, Visit& visit)
{
    PerftScratch scratch(depth);
    bool ended = false;
    const auto& type = typeid(board);
    if (type == typeid(ChessBoard)) {
        return perftChess(static_cast<ChessBoard&>(board), depth, scratch, 0, stop, visit, ended);
    }
    if (type == typeid(ChessBoard960)) {
        return perftChess(static_cast<ChessBoard960&>(board), depth, scratch, 0, stop, visit, ended);
    }
    return perftAny(board, depth, scratch, 0, stop, visit, ended);
}

}  // namespace

uint64_t perftCount(BoardCore& board, int depth, const std::atomic<bool>* stop)
{
    if (depth <= 0) return 1;
    CountOnly count;
    return perftRun(board, depth, stop, count);
}

uint64_t perftWalk(BoardCore& board, int depth, const PerftVisit& visit)
{
    if (depth <= 0) return 0;
    return perftRun(board, depth, nullptr, visit);
}

// ---- the job ----

Perft::Perft(ChessVariant variant_, const std::string& fen_, int depthFrom_, int depthTo_, int cores_,
             std::function<void(const std::string&, int)> report_)
    : variant(variant_), fen(fen_), depthFrom(depthFrom_), depthTo(depthTo_), cores(std::max(1, cores_)),
      report(std::move(report_))
{
}

Perft::~Perft()
{
    if (jobThread.joinable()) jobThread.join();
    delete board;
}

void Perft::kickStart()
{
    jobThread = std::thread(&Perft::run, this);
}

void Perft::run()
{
    End end = End::completed;
    try {
        const auto start = nowSeconds();
        board = createBoard(variant);
        board->newGame(fen);
        if (!board->isValid()) {
            board->printOut("Invalid board");
            if (endReport) endReport(End::invalidPosition);
            return;
        }
        board->printOut("board for perft");
        board->genLegalOnly(rootMoves, board->side);

        report("Perft starting...", ReportOther);
        report("FEN: " + board->getFen(false, false), ReportOther);
        report("Depth from: " + std::to_string(depthFrom) + " to: " + std::to_string(depthTo)
                   + ", cores: " + std::to_string(cores),
               ReportOther);

        running = true;
        for (int d = depthFrom; d <= depthTo && !isStopRequested(); d++) perft(d);
        running = false;

        const std::string elapsed = formatPeriod(static_cast<int>(nowSeconds() - start));
        if (isStopRequested()) {
            end = End::stopped;
            report("Perft stopped, elapsed: " + elapsed, ReportOther);
        } else {
            report("Perft completed, elapsed: " + elapsed, ReportOther);
        }
    } catch (const std::exception& e) {
        running = false;
        end = End::failed;
        quorvel::report(ReportKind::error, std::string("Exception caught in Perft::kickStart: ") + e.what());
    }
    if (endReport) endReport(end);
}

void Perft::buildTasks(int depth)
{
    const int n = static_cast<int>(rootMoves.size());
    tasks.clear();
    rootCounts.reset(new std::atomic<int64_t>[static_cast<size_t>(std::max(1, n))]);
    rootPending.reset(new std::atomic<int>[static_cast<size_t>(std::max(1, n))]);
    // Under sixteen root moves per worker the last big subtrees decide the
    // time (Kiwipete's 48 on six workers would leave them idle a twentieth
    // of it); their replies are handed out instead. Below depth 3 a reply is
    // too little work to be worth a hand-out; one worker has nobody to wait.
    const bool split = depth >= 3 && cores > 1 && n < 16 * cores;
    std::vector<MoveFull> replies;
    for (int i = 0; i < n; i++) {
        rootCounts[static_cast<size_t>(i)] = 0;
        rootPending[static_cast<size_t>(i)] = 1;
        if (!split) {
            tasks.push_back({i, false, MoveFull()});
            continue;
        }
        board->make(rootMoves[static_cast<size_t>(i)]);
        replies.clear();
        board->genLegalOnly(replies, board->side);
        board->takeBack();
        if (replies.empty()) {
            tasks.push_back({i, false, MoveFull()});   // mate or stalemate: counts 0 in one task
            continue;
        }
        rootPending[static_cast<size_t>(i)] = static_cast<int>(replies.size());
        for (const auto& r : replies) tasks.push_back({i, true, r});
    }
    nextTask = 0;
}

void Perft::perft(int depth)
{
    const auto t0 = nowSeconds();
    report("\nPerft depth: " + std::to_string(depth), ReportDepth);

    nodeCounts.assign(static_cast<size_t>(cores), 0);
    workers.clear();

    if (depth > 0) {
        buildTasks(depth);
        MoveFormat format;
        format.xqLetterSet = 0;
        format.xqRankFromOne = false;
        // More workers than tasks would only wait.
        const int count = std::max(1, std::min<int>(cores, static_cast<int>(tasks.size())));
        try {
            for (int t = 0; t < count; t++) workers.emplace_back(&Perft::work, this, t, depth, format);
        } catch (...) {
            for (auto& w : workers) w.join();
            workers.clear();
            throw;
        }
        for (auto& w : workers) w.join();
        workers.clear();
    }
    // A stopped depth has partial counts: no summary that looks like a result.
    if (isStopRequested()) return;

    int64_t total = 0;
    for (auto c : nodeCounts) total += c;
    // The time shown is the time taken; only the speed's divisor is kept above zero.
    const int64_t seconds = nowSeconds() - t0;
    report("Completed depth: " + std::to_string(depth) + "\nTotal nodes: " + std::to_string(total)
               + "\nElapsed: " + formatPeriod(static_cast<int>(seconds)) + "\nSpeed NPS: "
               + std::to_string(total / std::max<int64_t>(1, seconds)) + "\n\n",
           ReportOther);
}

void Perft::work(int t, int depth, MoveFormat format)
{
    BoardCore* own = nullptr;
    int64_t count = 0;
    try {
        own = cloneBoardFrom(board);
        while (running && !isStopRequested()) {
            const size_t k = nextTask.fetch_add(1, std::memory_order_relaxed);
            if (k >= tasks.size()) break;
            const Task& task = tasks[k];
            const auto& move = rootMoves[static_cast<size_t>(task.root)];
            int64_t c;
            own->make(move);
            if (depth < 2) {
                c = 1;
            } else if (task.withReply) {
                own->make(task.reply);
                c = static_cast<int64_t>(perftCount(*own, depth - 2, &stopRequested));
                own->takeBack();
            } else {
                c = static_cast<int64_t>(perftCount(*own, depth - 1, &stopRequested));
            }
            own->takeBack();
            count += c;
            const size_t r = static_cast<size_t>(task.root);
            rootCounts[r].fetch_add(c);
            // The last task of a root move reports it, with the whole count.
            if (rootPending[r].fetch_sub(1) == 1 && !isStopRequested()) {
                report(own->toString_coordinate(move, format) + ": " + std::to_string(rootCounts[r].load()),
                       ReportRootMove);
            }
        }
    } catch (const std::exception& e) {
        // An exception must not leave a worker thread (that would end the program).
        quorvel::report(ReportKind::error, std::string("Exception caught in Perft worker: ") + e.what());
    }
    nodeCounts[static_cast<size_t>(t)] = count;
    delete own;
}

}  // namespace quorvel
