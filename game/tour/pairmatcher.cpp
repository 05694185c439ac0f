/*
 * Finds largest matchings by growing alternating paths from free vertices, and builds on them a
 * pairing that follows an order of preference. augment() has findPath() search from a free active
 * vertex and then flips the path found; findPath() uses commonBase() and markPath() to shrink odd
 * cycles. The path is left in the parent member, which the next search resets, so it must be
 * flipped first. preferredPairing() settles one vertex at a time and tests a choice on a copy of
 * the matching.
 */
#include "game/tour/pairmatcher.h"

#include <queue>

namespace quorvel {

// n is declared before allowed, so the size is read before the argument is moved from.
PairMatcher::PairMatcher(std::vector<std::vector<char>> allowed_)
    : n(static_cast<int>(allowed_.size())), allowed(std::move(allowed_))
{
}

// Marks the bases from a up to the root, then climbs from b to the first marked one. The root is
// the only unmatched vertex on the way, which ends the first loop.
int PairMatcher::commonBase(int a, int b, const std::vector<int>& match)
{
    std::vector<char> onPath(n, 0);
    for (;;) {
        a = base[a];
        onPath[a] = 1;
        if (match[a] < 0) break;
        a = parent[match[a]];
    }
    for (;;) {
        b = base[b];
        if (onPath[b]) return b;
        b = parent[match[b]];
    }
}

// Walks from v down to base b, flagging the bases passed and pointing parent across the edge that
// closed the cycle, so a path can later run round the cycle either way.
void PairMatcher::markPath(int v, int b, int child, const std::vector<int>& match)
{
    while (base[v] != b) {
        inBlossom[base[v]] = inBlossom[base[match[v]]] = 1;
        parent[v] = child;
        child = match[v];
        v = parent[match[v]];
    }
}

// Breadth-first search for an augmenting path from a free root; answers
// the free vertex at its other end, or -1.
int PairMatcher::findPath(int root, const std::vector<int>& match, const std::vector<char>& active)
{
    ++searchCount;
    seen.assign(n, 0);
    parent.assign(n, -1);
    base.resize(n);
    for (int i = 0; i < n; ++i) base[i] = i;

    seen[root] = 1;
    std::queue<int> queue;
    queue.push(root);
    while (!queue.empty()) {
        const int v = queue.front();
        queue.pop();
        for (int to = 0; to < n; ++to) {
            if (!active[to] || !allowed[v][to]) continue;
            // An edge inside one shrunken cycle, or the matched edge itself, cannot extend an
            // alternating path.
            if (base[v] == base[to] || match[v] == to) continue;
            if (to == root || (match[to] >= 0 && parent[match[to]] >= 0)) {
                // An odd cycle: shrink it into its base.
                const int b = commonBase(v, to, match);
                inBlossom.assign(n, 0);
                markPath(v, b, to, match);
                markPath(to, b, v, match);
                // Vertices of the cycle can now be reached by an even path too, so those not yet
                // seen are queued to be searched from.
                for (int i = 0; i < n; ++i) {
                    if (!inBlossom[base[i]]) continue;
                    base[i] = b;
                    if (!seen[i]) {
                        seen[i] = 1;
                        queue.push(i);
                    }
                }
            } else if (parent[to] < 0) {
                parent[to] = v;
                if (match[to] < 0) return to;
                seen[match[to]] = 1;
                queue.push(match[to]);
            }
        }
    }
    return -1;
}

int PairMatcher::augment(std::vector<int>& match, const std::vector<char>& active, int stopAfter)
{
    int made = 0;
    // One pass suffices: a vertex without an augmenting path now never gets one.
    for (int v = 0; v < n; ++v) {
        if (stopAfter >= 0 && made >= stopAfter) break;
        if (!active[v] || match[v] >= 0) continue;
        int u = findPath(v, match, active);
        if (u < 0) continue;
        // Flips the path from its free end: for r-a=b-u with a=b matched, u takes b, then a takes
        // r, giving two pairs for one.
        while (u >= 0) {
            const int pv = parent[u];
            const int next = match[pv];
            match[u] = pv;
            match[pv] = u;
            u = next;
        }
        ++made;
    }
    return made;
}

std::vector<std::pair<int, int>> preferredPairing(const std::vector<std::vector<char>>& allowed,
                                                  std::vector<char> active, bool downwards, int64_t budget)
{
    const int n = static_cast<int>(allowed.size());
    active.resize(n, 0);
    std::vector<std::pair<int, int>> pairs;

    PairMatcher matcher(allowed);
    std::vector<int> match(n, -1);
    matcher.augment(match, active);
    // The searches for the first matching are not charged to the budget.
    const int64_t limit = matcher.searches() + budget;

    for (int p = 0; p < n; ++p) {
        if (!active[p]) continue;
        active[p] = 0;
        // Below p everything is decided, so an active p's partner lies above it.
        if (matcher.searches() >= limit) {
            if (match[p] >= 0) {
                active[match[p]] = 0;
                pairs.emplace_back(p, match[p]);
            }
            continue;
        }

        const int step = downwards ? -1 : 1;
        for (int q = downwards ? n - 1 : p + 1; q > p && q < n; q += step) {
            if (!active[q] || !matcher.isAllowed(p, q)) continue;
            if (match[p] != q) {
                std::vector<int> trial = match;
                // Example: with 0-1 and 2-3 matched, choosing 0-2 breaks two pairs, so 1 and 3
                // must gain a pair again, perhaps with each other. Breaking one pair is made good
                // by p-q itself.
                const int lost = (trial[p] >= 0 ? 1 : 0) + (trial[q] >= 0 ? 1 : 0);
                for (int v : {p, q}) {
                    if (trial[v] >= 0) trial[trial[v]] = -1;
                    trial[v] = -1;
                }
                // Hides q from the trial search; p is already inactive. It is set back because q
                // may be refused here and still be needed later.
                active[q] = 0;
                // p-q instead of two matched pairs costs one pair unless the
                // rest can win it back.
                const bool keeps = lost < 2 || matcher.augment(trial, active, 1) == 1;
                active[q] = 1;
                if (!keeps) continue;
                trial[p] = q;
                trial[q] = p;
                match.swap(trial);
            }
            active[q] = 0;
            pairs.emplace_back(p, q);
            break;
        }
        // Without a pair p was unmatched in the largest matching: nothing is lost.
    }
    return pairs;
}

}  // namespace quorvel
