#pragma once
// The tree of an engine-computed book without engine or window: scores for
// the mover, their propagation and scaling, the book written from them, the
// line of a node and the size of a full tree.
#include <cstdint>
#include <string>
#include <vector>

#include "booktools/computing/bnodes.h"

namespace quorvel {
class BoardCore;
class BookPolyglot;
}  // namespace quorvel

namespace computedbook {

// The engine scores the position after a node's move for the side to move
// there; the node keeps it for the side that made the move. A mate the
// mover walks into becomes minus mate; the runner's no-score stays none.
int32_t moverScore(int engineScore, int runnerNoScore);

// Scores of the finished tree, in place: method 1 hands each node the
// lowest negated score of its children (negamax, walked backwards so that
// children come before their parent); then scores below the threshold and
// the mover being mated are dropped, the mover mating becomes 65534, and
// the rest is scaled into 1..65535. Answers the scores after the
// propagation, before dropping and scaling (what the book's threshold reads).
std::vector<int32_t> updateTreeScores(std::vector<BNodes>& nodes, int method, int threshold, int mate);

// The indices from the start position's move down to the node, into path
// (its room kept); false when a parent index leaves the tree or does not
// stand before its child.
bool pathOf(const std::vector<BNodes>& nodes, int index, std::vector<int>& path);
// Makes the node's move on the board; false when it is no move there.
bool makeNodeMove(quorvel::BoardCore* board, const BNodes& node);

// Makes the moves from the start position to the node on a board that
// holds the start position. With weights, each move's history record gets
// the weight of the node it creates as its engine score (none for a node
// without one). False when the tree does not lead there (a move that is no
// move of the board).
bool updateLine(quorvel::BoardCore* board, const std::vector<BNodes>& nodes, int index,
                const std::vector<int32_t>* weights = nullptr);

// Fills the book with one entry per node scored above the threshold (its
// raw score), weighted by its scaled score, at least 1. Entries of one
// position and move reached by two lines keep the later node's weight.
// Answers the number of entries.
int64_t fillBook(quorvel::BookPolyglot& book, const std::vector<BNodes>& nodes,
                 const std::vector<int32_t>& rawScores, int threshold);

// Nodes of the full tree from the start position down to maxPly (every
// ply's positions, summed); saturates far above any memory.
int64_t fullTreeNodes(int maxPly);
// Physical memory in bytes; 0 when unknown.
int64_t physicalMemoryBytes();
// Whether a full tree of maxPly fits into half of the physical memory.
bool fullTreeFits(int maxPly, int64_t physicalBytes);

}  // namespace computedbook
