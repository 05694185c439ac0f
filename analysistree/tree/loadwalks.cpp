/*
 * Works out plies, heights, subtree sizes, scores, child order and marks of a loaded tree from
 * flat arrays, touching the nodes only at the end. addNode() collects the stored fields, start()
 * runs the walks on a worker thread, join() waits for it and applyTo() copies the results into the
 * nodes. applyTo() reads what the worker writes and does not wait itself, so join() must come
 * first. Inside run() the order matters: breadth-first levels give the bottom-up sequence, scores
 * passed up along it settle the child order, and only then can the best line and the limits be
 * marked.
 */
#include "analysistree/tree/loadwalks.h"

#include <algorithm>
#include <limits>
#include <string>
#include <system_error>

#include "analysistree/tree/node.h"
#include "core/report/report.h"

namespace dpa {

size_t LoadWalks::minNodes = 100000;

namespace {

constexpr uint32_t noLevel = std::numeric_limits<uint32_t>::max();
// applyTo() clears these bits before setting the new ones. A flag added to nodeFlags() belongs
// here too, or an old bit would survive in the node.
constexpr uint16_t walkedFlags =
    Node::outOfLimit | Node::visited | Node::lowerPlyChild | Node::unreachable | Node::bestLine;

// Bits of the walks' own visit marks, one array for all three walks.
constexpr uint8_t seenBySizes = 1, seenOnBestLine = 2, seenByLimits = 4;

// A shared subtree is added again at every link to it, so sizes can outgrow 32 bits; the sum stops
// at the maximum instead of wrapping to a small number.
uint32_t addSaturatedCount(uint32_t a, uint32_t b)
{
    const uint64_t s = static_cast<uint64_t>(a) + b;
    return s > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : static_cast<uint32_t>(s);
}

}  // namespace

// The reordered mark has no node flag: applyTo() acts on it by rearranging the children.
uint16_t LoadWalks::nodeFlags(uint8_t marks)
{
    uint16_t f = 0;
    if (marks & outOfLimit) f |= Node::outOfLimit;
    if (marks & visited) f |= Node::visited;
    if (marks & lowerPlyChild) f |= Node::lowerPlyChild;
    if (marks & unreachable) f |= Node::unreachable;
    if (marks & bestLine) f |= Node::bestLine;
    return f;
}

// With topMode nonzero, top is a percentage, rounded down: 30 percent of 7 children is 210 / 100 =
// 2, and 10 percent of 5 is 0, raised to 1. The product is formed in 64 bits so that it does not
// overflow an int.
int ChildLimit::of(size_t n) const
{
    int value = top;
    if (topMode != 0) value = static_cast<int>(static_cast<int64_t>(value) * static_cast<int64_t>(n) / 100);
    return value < 1 ? 1 : value;
}

// Destroying a std::thread that is still joinable ends the program, and the worker uses this
// object's members until it returns.
LoadWalks::~LoadWalks()
{
    join();
}

void LoadWalks::addNode(const StoredFields& f)
{
    stored.push_back({f.oScore, {f.oWdl[0], f.oWdl[1], f.oWdl[2]}, static_cast<uint8_t>(f.flags & Node::closed)});
}

// Keeps pointers to both vectors, not copies. All that run() reads is set before the thread is
// created, so the worker needs no lock.
void LoadWalks::start(const std::vector<Link>& links_, const std::vector<uint32_t>& first_, ChildLimit limit_,
                      int expandingMode_)
{
    join();
    links = &links_;
    first = &first_;
    limit = limit_;
    expandingMode = expandingMode_;
    ok = false;
    started = true;
    try {
        worker = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // If no thread can be had, the walks run right here and are done when start() returns.
        run();
    }
}

void LoadWalks::join()
{
    if (worker.joinable()) worker.join();
}

size_t LoadWalks::end(uint32_t node) const
{
    return node + 1u < first->size() ? (*first)[node + 1u] : links->size();
}

// The walks use child numbers as array indexes without further checks, so a single bad link
// refuses the whole run: ok stays false and applyTo() returns false.
bool LoadWalks::linksInRange() const
{
    const size_t count = stored.size();
    if (count == 0 || first->size() != count) return false;
    for (const Link& l : *links) {
        if (l.second >= count) return false;
    }
    return true;
}

void LoadWalks::run()
{
    if (!linksInRange()) return;
    const size_t count = stored.size();
    results.assign(count, Result{ScoreNull, 0, PlyUnknown, 0, {0, 0, 0}, 0});
    anyScore = false;
    for (uint32_t i = 0; i < count; ++i) {
        const Stored& s = stored[i];
        if (s.oScore == ScoreNull) continue;
        anyScore = true;
        // Only leaves start with their stored score. Inner nodes get theirs in propagate(), which
        // falls back to the stored one when no child counts.
        if (begin(i) == end(i)) {
            results[i].score = s.oScore;
            std::copy(s.oWdl, s.oWdl + 3, results[i].wdl);
        }
    }

    std::vector<uint32_t> level, queue;
    levels(level, queue);
    std::vector<uint8_t> seen(count, 0);
    subtreeSizes(seen);

    // Plies, then the reached nodes by ply, each ply in list order (the
    // breadth-first queue is reused for them).
    maxLevel = 0;
    std::vector<size_t> plyStart;
    std::vector<uint32_t> unreached;
    for (uint32_t i = 0; i < count; ++i) {
        Result& r = results[i];
        if (!(seen[i] & seenBySizes)) r.marks |= unreachable;
        const uint32_t d = level[i];
        if (d == noLevel) {
            unreached.push_back(i);
            continue;
        }
        // Capped one below PlyUnknown, so that a very deep node does not read as unreached;
        // maxLevel keeps the uncapped value.
        r.ply = static_cast<uint16_t>(std::min<uint32_t>(d, PlyUnknown - 1));
        maxLevel = std::max(maxLevel, d);
        if (plyStart.size() <= d + 1u) plyStart.resize(d + 2u, 0);
        ++plyStart[d + 1];
    }
    // A counting sort: slot p + 1 holds the number of nodes on ply p, and the running sum turns
    // slot p into the place where ply p begins. Levels 0, 1, 1, 2 give 0, 1, 2, 1 and then 0, 1,
    // 3, 4, so ply 2 begins at place 3.
    for (size_t p = 1; p < plyStart.size(); ++p) plyStart[p] += plyStart[p - 1];
    std::vector<uint32_t>& byPly = queue;
    byPly.resize(count - unreached.size());
    for (uint32_t i = 0; i < count; ++i) {
        if (level[i] != noLevel) byPly[plyStart[level[i]]++] = i;
    }
    std::vector<uint32_t>().swap(level);
    order.resize(links->size());
    for (uint32_t i = 0; i < count; ++i) {
        for (size_t k = begin(i); k < end(i); ++k) order[k] = static_cast<uint32_t>(k - begin(i));
    }

    // Bottom up, as the node walks go: unreached nodes first, then the
    // plies from the deepest.
    results[0].marks |= bestLine;
    for (uint32_t n : unreached) heightAndLowerPly(n);
    // Children on deeper plies are finished before their parent. An inner child on a lower ply has
    // no score yet and is passed over by propagate(), so a repetition does not feed a score back
    // into itself.
    for (size_t k = byPly.size(); k-- > 0;) {
        const uint32_t n = byPly[k];
        heightAndLowerPly(n);
        if (!anyScore || stored[n].closed || begin(n) == end(n)) continue;
        propagate(n);
    }
    if (anyScore) markBestLine(seen);
    if (expandingMode != 0) markLimits(seen);
    for (uint32_t i = 0; i < count; ++i) {
        if (seen[i] & seenByLimits) results[i].marks |= visited;
    }
    // Only the results are applied.
    std::vector<Stored>().swap(stored);
    // Set last, once every result is in place. With stored emptied, nodeCount() is 0 and another
    // start() needs the nodes added again.
    ok = true;
}

// Breadth first, so a node reached by several paths gets the shortest one's ply. Testing for
// noLevel queues each node at most once, which also ends cycles.
void LoadWalks::levels(std::vector<uint32_t>& level, std::vector<uint32_t>& queue) const
{
    level.assign(stored.size(), noLevel);
    queue.reserve(stored.size());
    level[0] = 0;
    queue.push_back(0);
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t n = queue[head];
        const uint32_t next = level[n] + 1;
        for (size_t k = begin(n); k < end(n); ++k) {
            const uint32_t c = child(k);
            if (level[c] == noLevel) {
                level[c] = next;
                queue.push_back(c);
            }
        }
    }
}

// The stack is explicit because a long line of moves could exhaust the thread's own. If the root's
// two children both lead to the same leaf, the leaf is 1, each child 2 and the root 1 + 2 + 2 = 5,
// though there are four nodes.
void LoadWalks::subtreeSizes(std::vector<uint8_t>& seen)
{
    // Depth first in the file's order: a child already met adds the size
    // it has so far (none while it is still being walked: a repetition).
    struct Frame {
        uint32_t node;
        size_t next;
        uint32_t sum;
    };
    seen[0] |= seenBySizes;
    std::vector<Frame> stack{{0, begin(0), 1}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < end(f.node)) {
            // Advance before the push below: push_back may move the frames and leave f dangling.
            const uint32_t c = child(f.next++);
            if (seen[c] & seenBySizes) {
                f.sum = addSaturatedCount(f.sum, results[c].subtreeCnt);
            } else {
                seen[c] |= seenBySizes;
                stack.push_back({c, begin(c), 1});
            }
            continue;
        }
        const uint32_t sum = f.sum;
        results[f.node].subtreeCnt = sum;
        stack.pop_back();
        if (!stack.empty()) stack.back().sum = addSaturatedCount(stack.back().sum, sum);
    }
}

// A leaf has height 1, its parent 2. Height 0 means not worked out yet, as for a child met through
// a repetition; a node whose children are all at 0 stays at 0 itself.
void LoadWalks::heightAndLowerPly(uint32_t n)
{
    Result& r = results[n];
    uint16_t h = 0;
    bool lower = false;
    for (size_t k = begin(n); k < end(n); ++k) {
        const Result& c = results[child(k)];
        h = std::max(h, c.height);
        lower = lower || c.ply < r.ply;
    }
    if (lower) r.marks |= lowerPlyChild;
    if (begin(n) == end(n)) r.height = 1;
    else if (h > 0) r.height = static_cast<uint16_t>(std::min<int>(h + 1, 65535));
}

void LoadWalks::propagate(uint32_t n)
{
    // Node::propagateScoreFromChildren(true) over the arrays; a node comes
    // here once, its children still in the file's order.
    const size_t from = begin(n), to = end(n);
    const Result* best = nullptr;
    const Result* previous = nullptr;
    bool sorted = true;
    for (size_t k = from; k < to; ++k) {
        const uint32_t c = child(k);
        const Result& cr = results[c];
        if (cr.score == ScoreNull || stored[c].closed) continue;
        // The strict comparison keeps the first of equal children, whose win, draw and loss values
        // are then taken over.
        if (!best || cr.score < best->score) best = &cr;
        if (previous && cr.score < previous->score) sorted = false;
        previous = &cr;
    }
    Result& r = results[n];
    // The test skips unscored and closed children, but the sort moves the node's whole run,
    // unscored ones last: scores 40, none, -10 give the offsets 2, 0, 1. The links themselves stay
    // in the file's order.
    if (!sorted && to - from >= 2) {
        // The same sort over the same sequence: the same order, ties too.
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(from), order.begin() + static_cast<std::ptrdiff_t>(to),
                  [this, from](uint32_t a, uint32_t b) {
                      const int32_t sa = results[child(from + a)].score;
                      const int32_t sb = results[child(from + b)].score;
                      return sa != ScoreNull && (sb == ScoreNull || sa < sb);
                  });
        r.marks |= reordered;
    }
    if (best) {
        // The child's score is seen from the other side, so the lowest is the best here: children
        // at 30 and -50 give 50. Wins and losses change places for the same reason.
        r.score = -best->score;
        r.wdl[0] = best->wdl[2];
        r.wdl[1] = best->wdl[1];
        r.wdl[2] = best->wdl[0];
    } else if (stored[n].oScore != ScoreNull) {
        r.score = stored[n].oScore;
        std::copy(stored[n].oWdl, stored[n].oWdl + 3, r.wdl);
    }
}

void LoadWalks::markBestLine(std::vector<uint8_t>& seen)
{
    // From the root through each node's best child not ignored, while
    // scored, up to a repetition.
    uint32_t n = 0;
    for (;;) {
        if (results[n].score == ScoreNull || (seen[n] & seenOnBestLine)) return;
        results[n].marks |= bestLine;
        seen[n] |= seenOnBestLine;
        const size_t count = end(n) - begin(n);
        size_t k = 0;
        while (k < count && stored[childAt(n, k)].closed) ++k;
        // A leaf, or a node whose children are all closed, ends the line.
        if (k == count) return;
        n = childAt(n, k);
    }
}

void LoadWalks::markLimits(std::vector<uint8_t>& seen)
{
    // TreeBasic::limitNode from the root: the root itself is not marked,
    // so a repetition to it walks it again.
    std::vector<uint32_t> stack{0};
    while (!stack.empty()) {
        const uint32_t n = stack.back();
        stack.pop_back();
        const size_t count = end(n) - begin(n);
        const size_t within = static_cast<size_t>(limit.of(count));
        // Positions count in the sorted order: with 5 children and 40 percent, the first 2 are
        // within and the other 3 are marked. Going backwards puts the first child on top of the
        // stack, so it is walked next.
        for (size_t i = count; i-- > 0;) {
            const uint32_t c = childAt(n, i);
            if (i < within) {
                // A child shared by several parents keeps the verdict of the parent walked last,
                // so the order of the walk is part of the result.
                results[c].marks &= static_cast<uint8_t>(~outOfLimit);
                if (!(seen[c] & seenByLimits)) {
                    seen[c] |= seenByLimits;
                    stack.push_back(c);
                }
            } else {
                results[c].marks |= outOfLimit;
            }
        }
    }
}

// The nodes must come in the order of the addNode() calls, with their children still as linked
// from the file.
bool LoadWalks::applyTo(const std::vector<Node*>& nodes, uint32_t& maxPly) const
{
    if (!started || !ok || nodes.size() != results.size()) return false;
    // Every link was linked, in the file's order: node i's run of `order`
    // follows node i - 1's.
    std::vector<MoveNode> fileOrder;
    size_t at = 0;
    const size_t count = nodes.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + 16 < count) __builtin_prefetch(nodes[i + 16], 1);
        Node* n = nodes[i];
        const Result& r = results[i];
        n->idx = static_cast<uint32_t>(i);
        n->score = r.score;
        std::copy(r.wdl, r.wdl + 3, n->wdl);
        n->ply = r.ply;
        n->height = r.height;
        n->subtreeCnt = r.subtreeCnt;
        n->flags = static_cast<uint16_t>((n->flags & ~walkedFlags) | nodeFlags(r.marks));
        const size_t links = n->children.size();
        if (r.marks & reordered) {
            // Copied first, because writing in place would overwrite children still to be moved.
            // With offsets 2, 0, 1 the old third child becomes the first.
            fileOrder.assign(n->children.begin(), n->children.end());
            for (size_t k = 0; k < links; ++k) n->children[k] = fileOrder[order[at + k]];
        }
        // Advances by the node's real number of children; one link more or less than in the file
        // would shift the runs of all later nodes.
        at += links;
        if (r.marks & unreachable) {
            quorvel::report(quorvel::ReportKind::info, "Node with no ply " + std::to_string(i));
        }
    }
    maxPly = maxLevel;
    return true;
}

}  // namespace dpa
