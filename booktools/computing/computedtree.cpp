/*
 * Works on a tree of moves kept as one flat vector, where a node names its parent by index and a
 * parent stands before its children. Scores are first propagated and scaled in place by
 * updateTreeScores(), whose returned raw scores then go to fillBook() together with the changed
 * nodes. Both updateLine() and fillBook() turn a node into moves through pathOf() and play them
 * with makeNodeMove(). The last functions estimate whether a full tree can be held at all, and
 * need no tree for it.
 */
#include "booktools/computing/computedtree.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "book/polyglot/bookpolyglot.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/lockedreads.h"

namespace computedbook {

int32_t moverScore(int engineScore, int runnerNoScore)
{
    // Both signs of noScore are caught before the negation, so -noScore cannot turn into a stray
    // noScore or the reverse. An ordinary 35 for the side to move becomes -35 for the side that
    // just moved.
    if (engineScore == runnerNoScore || engineScore == noScore || engineScore == -noScore) return noScore;
    return -engineScore;
}

std::vector<int32_t> updateTreeScores(std::vector<BNodes>& nodes, int method, int threshold, int mate)
{
    if (method == methodFullTree) {
        // Backwards: every child stands after its parent, so a node has its
        // final score before it hands it up.
        for (size_t i = nodes.size(); i-- > 0;) {
            const BNodes& node = nodes[i];
            if (node.parent < 0 || !node.hasScore()) continue;
            BNodes& parent = nodes[static_cast<size_t>(node.parent)];
            const int32_t negated = -node.score;
            // The lowest negated score is the opponent's best reply: children scored 30 and -10
            // offer -30 and 10, and the parent gets -30. A score the parent already had takes part
            // in the comparison.
            if (!parent.hasScore() || negated < parent.score) parent.score = negated;
        }
    }
    // Taken between propagation and dropping, because fillBook() compares unscaled scores with the
    // threshold.
    std::vector<int32_t> raw;
    raw.reserve(nodes.size());
    for (const BNodes& node : nodes) raw.push_back(node.score);

    for (BNodes& node : nodes) {
        if (!node.hasScore()) continue;
        // A score equal to the threshold stays here and is scaled, but fillBook() gives it no
        // entry.
        if (node.score < threshold || node.score == -mate) {
            node.score = noScore;
        } else if (node.score == mate) {
            node.score = 65534;
        }
    }

    // The bounds start crossed, so low > high still holds below when no node contributes. 64 bits
    // keep the sums with the offset from overflowing.
    int64_t low = noScore, high = -int64_t(noScore);
    for (const BNodes& node : nodes) {
        if (!node.hasScore() || std::abs(node.score) == mate) continue;
        low = std::min<int64_t>(low, node.score);
        high = std::max<int64_t>(high, node.score);
    }
    if (low > high) return raw;
    // Shifts the lowest score to 1 when it is zero or negative: -40 and 25 get the offset 41 and
    // become 1 and 66. Positive scores are not shifted.
    const int64_t offset = low <= 0 ? 1 - low : 0;
    // The added 1 keeps the quotient within 16 bits: a shifted maximum of 70000 gives the divisor
    // 2 and ends as 35000.
    const int64_t divisor = high + offset <= 65535 ? 1 : (high + offset) / 65535 + 1;
    for (BNodes& node : nodes) {
        if (!node.hasScore() || std::abs(node.score) == mate) continue;
        node.score = static_cast<int32_t>((node.score + offset) / divisor);
    }
    return raw;
}

// Climbs from the node to the root and reverses what it gathered. With parents -1, 0 and 1 for
// nodes 0, 1 and 4, index 4 gathers 4, 1, 0 and answers 0, 1, 4. A negative index gives an empty
// path and true. After false the path holds only a part, still in climbing order.
bool pathOf(const std::vector<BNodes>& nodes, int index, std::vector<int>& path)
{
    path.clear();
    for (int i = index; i >= 0;) {
        if (static_cast<size_t>(i) >= nodes.size() || path.size() > size_t(maxPlyLimit) + 1) return false;
        path.push_back(i);
        const int parent = nodes[static_cast<size_t>(i)].parent;
        // Indices must fall strictly on the way up, which also rules out an endless loop.
        if (parent >= i) return false;
        i = parent;
    }
    std::reverse(path.begin(), path.end());
    return true;
}

bool makeNodeMove(quorvel::BoardCore* board, const BNodes& node)
{
    return board->checkMake(node.from, node.dest, node.promotion);
}

// The board is not reset here, and on false the moves made so far stay on it. Weights are looked
// up by node index, so they need one value for each node.
bool updateLine(quorvel::BoardCore* board, const std::vector<BNodes>& nodes, int index,
                const std::vector<int32_t>* weights)
{
    std::vector<int> path;
    if (!board || !pathOf(nodes, index, path)) return false;
    for (int i : path) {
        if (!makeNodeMove(board, nodes[static_cast<size_t>(i)])) return false;
        if (!weights) continue;
        const int32_t w = (*weights)[static_cast<size_t>(i)];
        quorvel::withBoardLocked(board, [w](quorvel::BoardCore& b) {
            quorvel::Hist& hist = b.histList.back();
            // Cleared before the test for noScore, so a node without a score ends with an empty
            // list.
            hist.engineScores.clear();
            if (w == noScore) return;
            quorvel::EngineScore score;
            score.score = w;
            hist.engineScores.push_back(score);
        });
    }
    return true;
}

int64_t fillBook(quorvel::BookPolyglot& book, const std::vector<BNodes>& nodes,
                 const std::vector<int32_t>& rawScores, int threshold)
{
    struct Item {
        uint64_t key;
        uint16_t move;
        uint16_t weight;
        size_t order;
    };
    std::vector<Item> items;
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(book.variant));
    board->newGame(std::string());
    // The board follows the tree: from one node to the next only the moves
    // below their common ancestor are taken back and made.
    std::vector<int> line, path;
    // Throughout this loop, line holds the indices of the nodes whose moves stand on the board.
    // Going from 0, 1, 4 to 0, 1, 5 takes back one move and makes one.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (rawScores[i] == noScore || rawScores[i] <= threshold || !nodes[i].hasScore()) continue;
        if (!pathOf(nodes, static_cast<int>(i), path)) continue;
        size_t common = 0;
        while (common < line.size() && common < path.size() && line[common] == path[common]) ++common;
        while (line.size() > common) {
            board->takeBack();
            line.pop_back();
        }
        bool ok = true;
        for (size_t k = common; k < path.size() && ok; ++k) {
            ok = makeNodeMove(board.get(), nodes[static_cast<size_t>(path[k])]);
            // Only a move that was made enters line, so after a failure the next node goes on from
            // the part that worked.
            if (ok) line.push_back(path[k]);
        }
        if (!ok) continue;
        // The last record belongs to the node's own move, so key and move are read before the
        // board goes on to another node.
        const quorvel::Hist hist = board->getHistAt(static_cast<int>(board->histList.size()) - 1);
        // The division in the scaling can leave 0, which is raised to 1 here; the upper bound
        // keeps the cast to 16 bits lossless.
        const int weight = std::max(1, std::min(65535, static_cast<int>(nodes[i].score)));
        items.push_back({hist.hashKey, quorvel::BookPolyglotItem::fromMove(hist, book.variant),
                         static_cast<uint16_t>(weight), i});
    }
    // One entry per position and move, the later node's weight; then in the
    // book's order (key, heaviest first), so that every insert is an append.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.move != b.move) return a.move < b.move;
        // The later node comes first among equals, and std::unique keeps the first: of nodes 12
        // and 40 with the same key and move, 40 stays.
        return a.order > b.order;
    });
    items.erase(std::unique(items.begin(), items.end(),
                            [](const Item& a, const Item& b) { return a.key == b.key && a.move == b.move; }),
                items.end());
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.key != b.key ? a.key < b.key : a.weight > b.weight;
    });
    book.extendDataBuffer(static_cast<int>(std::min<size_t>(items.size(), INT_MAX)));
    for (const Item& item : items) book.update(item.key, item.move, item.weight, 0, true, false);
    return book.size();
}

// Sums the table up to maxPly: 2 gives 420, 3 gives 9322, and 0 or less gives 0.
int64_t fullTreeNodes(int maxPly)
{
    // Perft of the start position, ply 1 to 9.
    static const int64_t perft[] = {20, 400, 8902, 197281, 4865609, 119060324, 3195901860LL, 84998978956LL,
                                    2439530234167LL};
    // Divided by 64 so that a caller can still multiply it by a record size of up to 64 bytes
    // without overflow.
    const int64_t saturated = INT64_MAX / 64;
    int64_t sum = 0;
    for (int ply = 1; ply <= maxPly; ++ply) {
        if (ply > 9) return saturated;
        sum += perft[ply - 1];
    }
    return sum;
}

int64_t physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGE_SIZE);
    // sysconf() answers -1 when it cannot tell, which becomes 0 here and lifts the memory limit in
    // fullTreeFits().
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<int64_t>(pages) * size;
}

bool fullTreeFits(int maxPly, int64_t physicalBytes)
{
    // Six plies sum to 124132536 nodes; the seventh alone adds 3195901860, more than 32 bits
    // signed can count, so 7 and deeper are refused whatever the memory.
    const int64_t nodes = fullTreeNodes(maxPly);
    // The file counts its nodes in 32 bits.
    if (nodes > INT32_MAX) return false;
    if (physicalBytes <= 0) return true;
    return nodes * int64_t(sizeof(BNodes)) <= physicalBytes / 2;
}

}  // namespace computedbook
