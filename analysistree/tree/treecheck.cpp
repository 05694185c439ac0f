// Verification, statistics, EPD exchange and the whole-tree tools.
#include <algorithm>
#include <atomic>
#include <ctime>
#include <string_view>
#include <system_error>
#include <thread>

#include "analysistree/tree/treebasic.h"
#include "analysistree/tree/treerecord.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"

namespace dpa {

namespace {

// Packs a move into one number that _verifyWalk can sort and search: from in bits 0 to 6, dest
// from bit 7, promotion from bit 14. From 12 to 28 with promotion 0 gives 12 + 28 * 128 = 3596.
// The fields stay apart as long as from and dest are below 128.
uint32_t moveCode(const quorvel::Move& m)
{
    return static_cast<uint32_t>(m.from) | static_cast<uint32_t>(m.dest) << 7 |
           static_cast<uint32_t>(m.promotion) << 14;
}

// Plain decimal digits: a sign, a blank or an empty text is refused. out is written on success
// alone, so after a refusal the caller still has its old value.
bool parseUnsignedText(std::string_view s, uint64_t& out)
{
    // UINT64_MAX has 20 digits; a longer text is refused even when it only has zeros in front.
    if (s.empty() || s.size() > 20) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests for overflow before it can happen. With v = 1844674407370955161 a digit 5 still
        // fits, while a 6 lowers the bound to 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

// Takes one optional sign and hands the rest to parseUnsignedText, so "-" alone and "+-5" both
// fail there. The magnitude is capped at 1000000000, which keeps the conversion and the negation
// in range.
bool parseSignedText(std::string_view s, int64_t& out)
{
    if (s.empty()) return false;
    const bool neg = s[0] == '-';
    uint64_t m = 0;
    if (!parseUnsignedText(s.substr(neg || s[0] == '+' ? 1 : 0), m) || m > 1000000000ull) return false;
    out = neg ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
    return true;
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
// Unlike std::isspace this does not depend on the locale and accepts negative char values.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The pieces of s between separators, trimmed, empty ones dropped (as
// quorvel::splitString cuts them), without a copy; at most max of them.
size_t splitView(std::string_view s, char sep, std::string_view* pieces, size_t max)
{
    size_t count = 0;
    // Stops as soon as max pieces are stored, whatever text is left: "a b c d" with max 3 gives a,
    // b and c.
    while (count < max) {
        const size_t stop = s.find(sep);
        const std::string_view piece = trimmed(s.substr(0, stop));
        if (!piece.empty()) pieces[count++] = piece;
        if (stop == std::string_view::npos) break;
        s.remove_prefix(stop + 1);
    }
    return count;
}

// The opcodes of one EPD line read into the node; a piece whose operand is
// no number in its range is skipped.
bool readEpdLine(std::string_view line, Node* n)
{
    // Turns true when a complete wdl triple has been stored; the other opcodes do not show in the
    // result.
    bool wdl = false;
    bool first = true;
    while (!line.empty()) {
        const size_t stop = line.find(';');
        const std::string_view piece = trimmed(line.substr(0, stop));
        // Without a further ';' the whole rest is taken off, which ends the loop after this piece.
        line.remove_prefix(stop == std::string_view::npos ? line.size() : stop + 1);
        // Empty pieces are passed over before the test for the first one, so a leading ';' does
        // not use up the position's place.
        if (piece.empty()) continue;
        // The first piece holds the position and "hk".
        if (first) {
            first = false;
            continue;
        }
        const size_t blank = piece.find(' ');
        if (blank == std::string_view::npos) continue;
        const std::string_view op = piece.substr(0, blank);
        const std::string_view operand = trimmed(piece.substr(blank + 1));
        if (op.empty() || operand.empty()) continue;
        int64_t sv = 0;
        uint64_t uv = 0;
        if (op == "asc") {
            // ScoreNull is let through by name, whether or not it lies inside the range, so a line
            // can also set a node back to having no score.
            if (parseSignedText(operand, sv) && (sv == ScoreNull || (sv >= -100000 && sv <= 100000)))
                n->oScore = static_cast<int>(sv);
        } else if (op == "acd") {
            if (parseUnsignedText(operand, uv) && uv <= 65535) n->depth = static_cast<uint16_t>(uv);
        } else if (op == "acn") {
            if (parseUnsignedText(operand, uv)) n->nodes = uv;
        } else if (op == "acs") {
            // The operand is in seconds and the node keeps thousandths. The bound is 4294967, and
            // 4294967 * 1000 = 4294967000 still fits 32 bits.
            if (parseUnsignedText(operand, uv) && uv <= UINT32_MAX / 1000) n->elapsed = static_cast<uint32_t>(uv * 1000);
        } else if (op == "wdl") {
            std::string_view parts[3];
            uint64_t w[3];
            if (splitView(operand, ' ', parts, 3) == 3 && parseUnsignedText(parts[0], w[0]) &&
                parseUnsignedText(parts[1], w[1]) && parseUnsignedText(parts[2], w[2]) && w[0] <= 100 &&
                w[1] <= 100 && w[2] <= 100) {
                // Reached when three numbers parsed and none is above 100, so a half-read triple
                // never mixes with the node's old values.
                for (int k = 0; k < 3; ++k) n->oWdl[k] = static_cast<uint8_t>(w[k]);
                wdl = true;
            }
        }
    }
    return wdl;
}

}  // namespace

// Walks the tree depth first from the root with an explicit stack and a single board, making a
// move on the way down and taking it back on the way up. Both callbacks run before a node's
// children are looked at. The callers hold treeMutex, because the walk rewrites node flags and
// moves the shared workBoard.
std::map<TreeError, uint64_t> TreeBasic::_verifyWalk(const std::function<void(Node*)>& callback,
                                                    const std::function<void(Node*)>& onEnter)
{
    std::map<TreeError, uint64_t> result;
    // Marks of an earlier walk would make nodes look done already. They are cleared before the
    // root test, so a tree without a root also ends up without marks.
    for (Node* n : nodeList) {
        n->clear(Node::visited);
        n->clear(Node::reached);
        n->clear(Node::unreachable);
    }
    if (!root) return result;
    // The board is kept between calls and replaced when the record's variant has changed.
    if (!workBoard || workBoard->variant != record->variant) {
        delete workBoard;
        workBoard = quorvel::createBoard(record->variant);
    }
    root->set(Node::reached);
    quorvel::BoardCore* board = workBoard;
    board->newGame(record->fen);

    struct Frame {
        Node* node;
        size_t next;
        bool bad;
        std::vector<uint32_t> codes;
    };
    std::vector<Frame> stack;
    auto enter = [&](Node* n) {
        if (callback) callback(n);
        if (onEnter) onEnter(n);
        if (n->hashKey <= 9999) result[TreeError::brokenHashKeys] += 1;
        Frame f{n, 0, false, {}};
        // The legal moves are needed just to check links, so a node without children skips the
        // generation. Sorting the codes lets each link be looked up by binary search.
        if (!n->children.empty()) {
            std::vector<quorvel::MoveFull> moves;
            board->gen(moves, board->side);
            for (const auto& m : moves) f.codes.push_back(moveCode(m));
            std::sort(f.codes.begin(), f.codes.end());
        }
        stack.push_back(std::move(f));
    };
    auto leave = [&](Frame& f) {
        // bad is a flag of the whole node, so a node with three wrong links adds one to the count.
        if (f.bad) result[TreeError::illegalMoves] += 1;
        // With two or more parents, each parent must list this node among its children; each one
        // that does not adds one to the same count.
        if (f.node->parents.size() >= 2) {
            for (Node* p : f.node->parents) {
                if (!p->hasChild(f.node)) result[TreeError::illegalMoves] += 1;
            }
        }
    };

    for (size_t i = 0; i < nodeList.size(); ++i) {
        Node* start = nodeList[i];
        if (!start->has(Node::reached) || start->has(Node::visited)) continue;
        start->set(Node::visited);
        enter(start);
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next >= f.node->children.size()) {
                leave(f);
                stack.pop_back();
                // Undoes the move that led to the finished node. The first frame was entered
                // without a move, so nothing is taken back for it.
                if (!stack.empty()) board->takeBack();
                continue;
            }
            const MoveNode& link = f.node->children[f.next++];
            // A link whose move the generator does not give is never made on the board, and its
            // child is not entered from here.
            if (!std::binary_search(f.codes.begin(), f.codes.end(), moveCode(link.move))) {
                f.bad = true;
                continue;
            }
            // Read before the move is made, because the check test below asks about the side that
            // moved.
            const quorvel::Side mover = board->side;
            board->make(board->createFullMove(link.move.from, link.move.dest, link.move.promotion));
            // The generated list can hold moves that leave the own king in check, so this is
            // tested with the move on the board.
            if (board->isIncheck(mover)) {
                f.bad = true;
                board->takeBack();
                continue;
            }
            Node* child = link.node;
            // A link to a node of lower ply, such as a transposition back up the tree, is not
            // followed. The child is just marked reached, which keeps it out of the unreachable
            // count.
            if (child->ply < f.node->ply) {
                child->set(Node::reached);
                board->takeBack();
                continue;
            }
            if (child->flag_canVisit()) {
                // enter pushes onto the stack, which may move its frames in memory, so f must not
                // be used after this call; the loop fetches it anew.
                enter(child);   // the board stands on the child until its frame ends
                continue;
            }
            board->takeBack();
        }
    }
    uint64_t unreachable = 0;
    for (Node* n : nodeList) {
        if (!n->has(Node::visited) && !n->has(Node::reached)) {
            n->set(Node::unreachable);
            ++unreachable;
        }
    }
    // Written only when not zero, like the other entries, so an empty map means that the walk
    // found nothing.
    if (unreachable) result[TreeError::unreachableNodes] = unreachable;
    return result;
}

void TreeBasic::process_verify()
{
    time_t start = 0;
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        // Runs from state 2 alone and moves it to 4, so a second call, or one on a tree that is
        // not running, does nothing.
        if (state != 2 || !running) return;
        start = std::time(nullptr);
        _setErrors(_verifyWalk(nullptr, nullptr));
        state = 4;
    }
    // A progress line of the console; the window keeps it in the error list.
    quorvel::report(quorvel::ReportKind::info,
                    "TreeBasic::process_verify, elapse: " + std::to_string(static_cast<long>(std::time(nullptr) - start)));
    // Sent after the lock's block has ended, so a listener that takes treeMutex does not block on
    // this thread.
    logHappend(Event::dataLoaded);
    logHappend(Event::stateChanged);
}

// Uses a mutex of its own, so the last result can be read while a long walk holds treeMutex.
// process_verify takes errorsMutex inside treeMutex; code that needs both must keep that order.
std::map<TreeError, uint64_t> TreeBasic::verificationErrors() const
{
    std::lock_guard<std::mutex> guard(errorsMutex);
    return errors;
}

void TreeBasic::_setErrors(std::map<TreeError, uint64_t> found)
{
    std::lock_guard<std::mutex> guard(errorsMutex);
    errors = std::move(found);
}

// Hands the result to the caller and leaves the stored errors as they were. callback runs with
// treeMutex held, so it must not call a method that locks it again.
std::map<TreeError, uint64_t> TreeBasic::verify(const std::function<void(Node*)>& callback)
{
    std::lock_guard<std::mutex> guard(treeMutex);
    return _verifyWalk(callback, nullptr);
}

// Fills a map with fixed number keys; 18 and 19 appear only when their counts are not zero. It
// locks treeMutex and, inside it, statsMutex, so the caller may hold neither.
std::map<int, uint64_t> TreeBasic::stats()
{
    std::map<int, uint64_t> m;
    std::lock_guard<std::mutex> guard(treeMutex);
    m[0] = static_cast<uint64_t>(getElapsedTimeInSecond());
    m[1] = nodeList.size();
    if (root) root->clear(Node::unreachable);
    uint64_t leaves = 0, scored = 0, scoredLeaves = 0, withChildren = 0, childSum = 0, maxChildren = 0,
             minChildren = 0, maxPlyFound = 0, closedCount = 0, multiParents = 0, unreachable = 0;
    Node* widest = nullptr;
    Node* deepest = nullptr;
    for (Node* n : nodeList) {
        const uint64_t c = n->children.size();
        if (!c) ++leaves;
        if (n->score != ScoreNull) {
            ++scored;
            if (!c) ++scoredLeaves;
        }
        if (c) {
            ++withChildren;
            childSum += c;
            if (c > maxChildren) {
                maxChildren = c;
                widest = n;
            }
            // A node here has at least one child, so 0 can stand for "none seen yet".
            if (!minChildren || c < minChildren) minChildren = c;
        }
        // Nodes of unknown ply are left out. Testing deepest for null lets a node of ply 0 count,
        // and the strict comparison keeps the first of several equally deep nodes.
        if (n->ply < PlyUnknown && (!deepest || n->ply > maxPlyFound)) {
            if (!deepest || n->ply > deepest->ply) deepest = n;
            maxPlyFound = std::max<uint64_t>(maxPlyFound, n->ply);
        }
        if (n->isClosed()) ++closedCount;
        if (n->parents.size() >= 2) ++multiParents;
        // Counts the marks the latest _verifyWalk left; no new walk is made here.
        if (n->has(Node::unreachable)) ++unreachable;
    }
    m[2] = leaves;
    m[3] = scored;
    m[4] = scoredLeaves;
    // The average number of children in tenths, over nodes that have some: 7 children on 2 nodes
    // give 70 / 2 = 35, read as 3.5. The max avoids a division by zero in a tree without links.
    m[5] = childSum * 10 / std::max<uint64_t>(withChildren, 1);
    m[6] = maxChildren;
    m[7] = minChildren;
    m[8] = maxPlyFound;
    m[9] = closedCount;
    m[10] = multiParents;
    if (unreachable) m[19] = unreachable;

    // Cleared first, so a tree without a widest or deepest node does not keep the texts of an
    // earlier call.
    maxBranchingFen.clear();
    longestLinePgn.clear();
    if (widest || deepest) {
        // A board of its own, so workBoard keeps the position it stands on.
        quorvel::BoardCore* board = quorvel::createBoard(record->variant);
        if (widest) {
            _replay(board, widest, false);
            maxBranchingFen = board->getFen(false, false);
        }
        if (deepest) {
            _replay(board, deepest, true);
            longestLinePgn = board->toSimplePgn();
        }
        delete board;
    }
    std::lock_guard<std::mutex> counters(statsMutex);
    // At least 1, so the averages come out without a division by zero before the first engine hit.
    const uint64_t h = std::max<uint64_t>(engineHits, 1);
    m[11] = engineHits;
    m[12] = engineNodes;
    m[13] = engineTime / 1000;
    m[14] = engineNodes / h;
    m[15] = engineDepths / h;
    m[16] = engineTime / (h * 1000);
    m[17] = engineIdle / (h * 1000);
    if (engineCrashes) m[18] = engineCrashes;
    return m;
}

// Collects one line per scored node, sorted by key. The lines are views into epd.text, so that
// text must stay unchanged as long as they are used.
EpdLines TreeBasic::createEPDMap()
{
    EpdLines epd;
    struct Place {
        uint64_t key;
        size_t start, size;
    };
    std::vector<Place> places;
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        _verifyWalk(nullptr, [&](Node* n) {
            if (n->oScore == ScoreNull) return;
            // Offsets are kept instead of views because the text still grows, and growing can move
            // it in memory.
            const size_t start = epd.text.size();
            epd.text += workBoard->getFen(false, -1, -1, false);
            epd.text += n->toEPDString();
            places.push_back({n->hashKey, start, epd.text.size() - start});
        });
    }
    // The walk meets each node once, so each key once.
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.key < b.key; });
    epd.lines.reserve(places.size());
    for (const Place& p : places) epd.lines.emplace_back(p.key, std::string_view(epd.text).substr(p.start, p.size));
    return epd;
}

// Returns the number of lines whose node was found and could be written, even if no opcode of the
// line was usable. A key must not occur twice in lines, or two slices could write the same node at
// once.
unsigned TreeBasic::importEPD(const std::vector<std::pair<uint64_t, std::string_view>>& lines, bool overwrite)
{
    std::atomic<unsigned> count{0};
    std::atomic<bool> wdl{false};
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        // By line through the key index: a node has one key, so this reads
        // what a walk of the node list looking each key up would. Each line
        // goes to a node of its own and the index stays as it is, so slices
        // of a large file are read side by side: most of the time is the wait
        // for nodes out of the cache.
        auto slice = [&](size_t from, size_t to) {
            unsigned c = 0;
            bool w = false;
            for (size_t i = from; i < to; ++i) {
                Node* n = findNode(lines[i].first);
                if (!n || (n->oScore != ScoreNull && !overwrite)) continue;
                w |= readEpdLine(lines[i].second, n);
                ++c;
            }
            // Each slice counts in a local variable and adds once, so the threads do not contend
            // for the atomic on each line.
            count += c;
            if (w) wdl = true;
        };
        const size_t total = lines.size();
        // hardware_concurrency may return 0, which clamp turns into 1. Small imports stay on the
        // calling thread.
        const unsigned parts = total < 65536 ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::vector<std::thread> helpers;
        for (unsigned k = 1; k < parts; ++k) {
            // Neighbouring slices share their bounds, so no line is lost or read twice: 65537
            // lines in 4 parts are cut at 16384, 32768 and 49152.
            const size_t from = total * k / parts, to = total * (k + 1) / parts;
            try {
                helpers.emplace_back(slice, from, to);
            } catch (const std::system_error&) {
                // When a thread cannot be started, its slice is read here instead.
                slice(from, to);
            }
        }
        slice(0, total / parts);
        // The joins come before wdl and count are read and before the lock is released, since the
        // helpers write nodes under this thread's lock.
        for (std::thread& t : helpers) t.join();
        if (wdl) hasWdlData = true;
        if (count) {
            _resetEvalCursor();
            updateNodeInfo(true);
            _limitNodes();
            requestSave(50);
        }
    }
    if (count) logHappend(Event::nodeEvaluated);
    return count;
}

// Clears the scores of leaves, or of inner nodes as well when all is set, and returns how many
// nodes had one. The time spent is set to zero even if no node was scored.
unsigned TreeBasic::resetAllScores(bool all)
{
    std::lock_guard<std::mutex> guard(treeMutex);
    unsigned count = 0;
    for (Node* n : nodeList) {
        if (n->score != ScoreNull && (n->children.empty() || all)) {
            n->resetScores();
            ++count;
        }
    }
    elapsedSeconds = 0;
    hasWdlData = false;
    _resetEvalCursor();
    _recount();
    // The cleared scores must reach the file, or a restart brings them back.
    requestSave(50);
    return count;
}

// Links the node to the position after each legal move and creates the nodes still missing. The
// board must already stand on the node, and the callers hold treeMutex. Returns the number of
// links, those to existing nodes included.
int TreeBasic::expandAllMoves(Node* node, quorvel::BoardCore* board, bool lowerPly)
{
    int links = 0;
    std::vector<quorvel::MoveFull> moves;
    std::lock_guard<std::mutex> guard(board->dataMutex);
    // dataMutex is held from here on, so the board's underscore methods are used throughout.
    board->_gen(moves, board->side);
    const quorvel::Side mover = board->side;
    quorvel::Hist scratch;
    // Capped one below PlyUnknown, so a very deep child is not taken for one of unknown ply.
    const uint16_t childPly = static_cast<uint16_t>(std::min<int>(node->ply + 1, PlyUnknown - 1));
    for (const auto& m : moves) {
        board->_make(m, scratch);
        const bool legal = !board->_isIncheck(mover);
        // The key must be read while the move is on the board, with the side's part added by xor.
        const uint64_t key = board->hashKey ^ board->xorSideHashKey();
        board->_takeBack(scratch);
        if (!legal) continue;
        // One search serves both lookup and insertion: a null slot means the position is new, and
        // the node made below is stored through it.
        Node*& slot = nodeIndex[key];
        Node* child = slot;
        if (child) {
            if (lowerPly) child->ply = std::min(child->ply, childPly);
        } else {
            child = new Node;
            child->hashKey = key;
            child->ply = childPly;
            child->idx = static_cast<uint32_t>(nodeList.size());
            nodeList.push_back(child);
            slot = child;
            _countNode(child, 1);
        }
        // A node is counted by its status, so it is taken out under the old one before its first
        // child goes in and counted again after the loop.
        if (!links) _countNode(node, -1);   // no leaf any more
        node->insertChild(m, child);
        ++links;
    }
    if (links) _countNode(node, 1);
    // Set without a legal move too, which tells a final position from one not yet expanded.
    node->set(Node::expanded);
    return links;
}

// Passes lowerPly as false, so nodes that exist already keep their ply. Returns false for a null
// node and for a position without legal moves.
bool TreeBasic::_expand_fully(Node* node)
{
    if (!node) return false;
    if (!workBoard || workBoard->variant != record->variant) {
        delete workBoard;
        workBoard = quorvel::createBoard(record->variant);
    }
    _replay(workBoard, node, false);
    return expandAllMoves(node, workBoard, false) > 0;
}

void TreeBasic::expandToPly(int ply)
{
    bool added = false;
    {
        std::lock_guard<std::mutex> guard(treeMutex);
        // Each pass expands the nodes that were there when it began. With ply 2 and a lone root,
        // pass one expands the root, pass two its children, and pass three adds nothing and ends
        // the loop.
        for (;;) {
            const size_t before = nodeList.size();
            // Goes by index up to the old size, because _expand_fully appends to nodeList while
            // the loop runs.
            for (size_t i = 0; i < before; ++i) {
                Node* n = nodeList[i];
                if (n->ply < ply && n->children.empty()) _expand_fully(n);
            }
            if (nodeList.size() == before) break;
            added = true;
        }
        if (added) after_expand(false);
    }
}

std::map<int, int> TreeBasic::correlate(const quorvel::BoardCore* board)
{
    std::map<int, int> result{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    if (!board) return result;
    std::vector<quorvel::Hist> hist;
    uint64_t currentKey;
    quorvel::Side sideToMove;
    {
        // The board's data is copied and its lock released before treeMutex is taken.
        // expandAllMoves locks the board while its caller holds treeMutex, so nesting them the
        // other way round here could deadlock.
        std::lock_guard<std::mutex> guard(board->dataMutex);
        hist = board->histList;
        currentKey = board->hashKey;
        sideToMove = board->side;
    }
    std::lock_guard<std::mutex> guard(treeMutex);
    int hits = 0, white = 0, black = 0, last = 0;
    Node* lastNode = nullptr;
    auto count = [&](uint64_t key, quorvel::Side side, int at) {
        Node* n = findNode(key);
        if (!n) return;
        ++hits;
        if (side == quorvel::Side::white) ++white;
        else ++black;
        // Positions come oldest first, so the last hit wins and is the furthest point where board
        // and tree agree.
        lastNode = n;
        last = at;
    };
    // A history entry gives its key together with the side of the piece moved from there; the
    // position now on the board is counted after the loop with index hist.size().
    for (size_t i = 0; i < hist.size(); ++i) count(hist[i].hashKey, hist[i].move.piece.side, static_cast<int>(i));
    count(currentKey, sideToMove, static_cast<int>(hist.size()));
    if (lastNode) {
        displaySequence.clear();
        currentNode = lastNode;
        std::set<uint64_t> keys;
        if (getMoveSequence(lastNode, displaySequence, keys)) _updateShowBoard();
    }
    // An index of 0 in result[3] can mean a hit on the first position or no hit at all; result[0]
    // tells them apart.
    result[0] = hits;
    result[1] = white;
    result[2] = black;
    result[3] = last;
    return result;
}

}  // namespace dpa
