#pragma once
// Largest matchings of a general graph (Edmonds' blossom method), used to
// pair a round without trying every pairing: with it the pairing search
// never backtracks and stays polynomial however the played pairs fall.
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvel {

class PairMatcher {
public:
    // allowed[i][j] != 0: i and j may meet (kept symmetric by the caller).
    explicit PairMatcher(std::vector<std::vector<char>> allowed);

    int size() const { return n; }
    bool isAllowed(int a, int b) const { return allowed[a][b] != 0; }

    // match: partner or -1 per vertex; on entry a matching of allowed pairs
    // among the active vertices. Grows it until no active vertex can be
    // added, or, with stopAfter >= 0, after that many augmentations.
    // Returns the number of augmentations made.
    int augment(std::vector<int>& match, const std::vector<char>& active, int stopAfter = -1);

    // Number of augmenting-path searches made so far (the work done).
    int64_t searches() const { return searchCount; }

private:
    int findPath(int root, const std::vector<int>& match, const std::vector<char>& active);
    int commonBase(int a, int b, const std::vector<int>& match);
    void markPath(int v, int b, int child, const std::vector<int>& match);

    int n;
    std::vector<std::vector<char>> allowed;
    std::vector<int> parent, base;
    std::vector<char> seen, inBlossom;
    int64_t searchCount = 0;
};

// The preferred largest pairing of the active vertices: the lowest unpaired
// vertex meets its first candidate (upwards, or downwards from the last)
// among the pairs that keep a largest pairing of the rest within reach, so
// the walk never backtracks; a vertex no such candidate exists for stays
// unpaired. When every vertex can be paired this is the first complete
// pairing in that search order. After `budget` path searches the largest
// matching at hand pairs the rest. Pairs in the order taken, lower first.
std::vector<std::pair<int, int>> preferredPairing(const std::vector<std::vector<char>>& allowed,
                                                  std::vector<char> active, bool downwards, int64_t budget);

}  // namespace quorvel
