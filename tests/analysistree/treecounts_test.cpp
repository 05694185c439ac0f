// The status counts the tree keeps (leaves, evaluated leaves, evaluated
// nodes, ignored and out-of-limit nodes left out) agree with a count over
// the whole node list after every kind of change.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treerecord.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/score/enginescore.h"
#include "treetesthelper.h"

using namespace qvgtree;
using dpa::Node;

namespace {

// Evaluated covers inner nodes as well as leaves; evaluatedLeaves is the part of it that has no
// children.
struct Walked {
    uint64_t leaves = 0, evaluatedLeaves = 0, evaluated = 0;
};

// Counts afresh from the node list. The caller holds treeMutex, as the list and the nodes are read
// without a lock here.
Walked walk(dpa::Tree& tree)
{
    Walked w;
    for (const Node* n : tree.nodeList) {
        // A closed or out-of-limit node adds to none of the three counts, even when it has a
        // score.
        if (n->flags & (Node::closed | Node::outOfLimit)) continue;
        // Tests score, not oScore, so an inner node counts as evaluated once a child's result has
        // reached it.
        const bool evaluated = n->score != dpa::ScoreNull;
        w.evaluated += evaluated;
        if (n->children.empty()) {
            ++w.leaves;
            w.evaluatedLeaves += evaluated;
        }
    }
    return w;
}

// Empty text when the kept counts match the walk, otherwise both sets of numbers, which the failed
// expectation then prints. It takes treeMutex itself, so it must not be called with that lock
// held.
std::string kept(dpa::Tree& tree)
{
    std::lock_guard<std::mutex> guard(tree.treeMutex);
    const Walked w = walk(tree);
    const auto& c = tree.statusCounts;
    if (w.leaves == c.leaves && w.evaluatedLeaves == c.evaluatedLeaves && w.evaluated == c.evaluated) return "";
    return "kept " + std::to_string(c.leaves) + "/" + std::to_string(c.evaluatedLeaves) + "/" +
           std::to_string(c.evaluated) + ", walked " + std::to_string(w.leaves) + "/" +
           std::to_string(w.evaluatedLeaves) + "/" + std::to_string(w.evaluated);
}

// Plays the moves from the starting position and hands the board to the caller. They must be legal
// in the given order.
std::unique_ptr<quorvel::BoardCore> line(const std::vector<const char*>& moves)
{
    std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
    b->newGame(std::string());
    for (const char* m : moves) {
        const quorvel::Move mv = b->moveFromString_coordinate(m, quorvel::moveFormat);
        b->checkMake(mv.from, mv.dest, mv.promotion);
    }
    return b;
}

// Engine results for every n-th node needing one, as the analysers store them.
void score(dpa::Tree& tree, size_t every, bool leavesOnly)
{
    std::lock_guard<std::mutex> guard(tree.treeMutex);
    quorvel::EngineScore s;
    size_t k = 0;
    // Loops over a copy, so the walk does not depend on what storeResult does to the tree's own
    // list.
    for (Node* n : std::vector<Node*>(tree.nodeList)) {
        if (n->oScore != dpa::ScoreNull || (leavesOnly && !n->children.empty())) continue;
        // k counts only the nodes that passed the test above: with every at 3 the first, fourth
        // and seventh of them are scored, with 1 all of them.
        if (k++ % every) continue;
        // Spreads scores over -48 to 48, far from mates and the no-score mark: idx 100 gives 3 -
        // 48 = -45.
        s.score = static_cast<int>(n->idx % 97) - 48;
        tree.storeResult(n, s, 1);
    }
}

}  // namespace

TEST(TreeStatusCounts, FollowEveryChangeOfScoresLinksAndMarks)
{
    // Declared first so that it is destroyed last, after the record and the trees that use it.
    TreeFolder folder;
    auto record = makeRecord(3);
    // On the heap: a lock's place on the stack is taken again by the next
    // test's, which the thread checker takes for the same lock.
    auto owned = std::make_unique<dpa::Tree>(record.get());
    dpa::Tree& tree = *owned;
    loadTree(tree);
    EXPECT_EQ(kept(tree), "") << "fresh root";
    EXPECT_EQ(tree.statusCounts.leaves, 1u);

    tree.expandToPly(2);
    EXPECT_EQ(kept(tree), "") << "expanded to ply 2";
    // Twenty first moves with twenty replies each. The root and the first moves have children now
    // and are no longer leaves.
    EXPECT_EQ(tree.statusCounts.leaves, 400u);
    score(tree, 3, true);
    EXPECT_EQ(kept(tree), "") << "leaves scored";
    // Takes in inner nodes too: their score may already come from children, but their own oScore
    // is still empty.
    score(tree, 5, false);
    EXPECT_EQ(kept(tree), "") << "inner nodes scored";

    // Growth without the recomputation at the end (a file's games one by
    // one), by hand and from a game.
    auto game = line({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
    EXPECT_GT(tree.expandByBoard(game.get(), 0, 1000, false), 0);
    EXPECT_EQ(kept(tree), "") << "a game added, unfinished";
    // The temporary board lives until the end of the whole statement, so the raw pointer is valid
    // throughout the call.
    tree.expandByBoard(line({"d2d4", "d7d5", "c2c4"}).get(), 0, 1000, true);
    EXPECT_EQ(kept(tree), "") << "a game added";
    {
        Node* leaf = nullptr;
        {
            std::lock_guard<std::mutex> guard(tree.treeMutex);
            for (Node* n : tree.nodeList) {
                // No break, so the last leaf at ply 2 is the one used.
                if (n->children.empty() && n->ply == 2) leaf = n;
            }
        }
        ASSERT_TRUE(leaf);
        auto b = std::unique_ptr<quorvel::BoardCore>(quorvel::createBoard(quorvel::ChessVariant::standard));
        // Sets the board to the leaf's position, from which the legal moves are then generated.
        tree.updateBoard(b.get(), leaf, false);
        std::vector<quorvel::MoveFull> moves;
        b->genLegalOnly(moves, b->side);
        // Two moves are enough: the node stops being a leaf and its new children take its place in
        // the counts.
        moves.resize(2);
        EXPECT_TRUE(tree.expand_manually(leaf, moves));
        EXPECT_EQ(kept(tree), "") << "expanded by hand";
    }

    // The user's ignored marks and the project's limits.
    uint64_t e4 = 0;
    for (const auto& c : tree.root->children) {
        // Keeps the last first move with more than one reply in the root's present order, which
        // depends on the scores so far.
        if (c.node->children.size() > 1) e4 = c.node->hashKey;
    }
    ASSERT_TRUE(tree.setIgnored(e4, true));
    EXPECT_EQ(kept(tree), "") << "a move ignored";
    // Taken after the move was ignored, so the comparison below measures the limits alone.
    const uint64_t unlimited = tree.statusCounts.leaves;
    record->expandingMode = 1;
    record->top = 3;
    // The tree works from this same record, but the changed limits reach the nodes' marks only
    // through this call.
    tree.limitNodes();
    EXPECT_EQ(kept(tree), "") << "limited to the top 3";
    EXPECT_LT(tree.statusCounts.leaves, unlimited);
    // score() does not look at marks, so nodes outside the limits can get results too, and those
    // must stay out of the counts.
    score(tree, 2, true);
    EXPECT_EQ(kept(tree), "") << "scored within the limits";
    ASSERT_TRUE(tree.setIgnored(e4, false));
    // More than the number of children of a node here, so the top limit leaves none of them out.
    record->top = 100;
    tree.limitNodes();
    EXPECT_EQ(kept(tree), "") << "limits lifted";

    // Removal, reset, and the file read back.
    Node* branch = tree.root->children.back().node;
    // The pointer must not be used after this call, as its node is gone.
    EXPECT_GT(tree.removeBranch(branch), 0u);
    EXPECT_EQ(kept(tree), "") << "a branch removed";
    EXPECT_GT(tree.resetAllScores(false), 0u);
    EXPECT_EQ(kept(tree), "") << "leaves' scores reset";
    // Every leaf without an own score gets one, so the file saved next has evaluated nodes to
    // compare.
    score(tree, 1, true);
    ASSERT_TRUE(tree.save());
    // A copy, not a reference, to hold the counts as they were at the save.
    const dpa::Tree::StatusCounts before = tree.statusCounts;
    auto againOwned = std::make_unique<dpa::Tree>(record.get());
    dpa::Tree& again = *againOwned;
    loadTree(again);
    EXPECT_EQ(kept(again), "") << "read back";
    EXPECT_EQ(again.statusCounts.leaves, before.leaves);
    EXPECT_EQ(again.statusCounts.evaluated, before.evaluated);
    auto bareOwned = std::make_unique<dpa::Tree>(record.get());
    dpa::Tree& bare = *bareOwned;
    {
        // The file is read directly here, with the lock taken by the test. The block releases it
        // before kept() locks the same mutex, which would otherwise block forever.
        std::lock_guard<std::mutex> guard(bare.treeMutex);
        ASSERT_TRUE(bare.readTreeFile(again.getJsonPath()));
    }
    EXPECT_EQ(kept(bare), "") << "the bare read";
    EXPECT_GT(tree.resetAllScores(true), 0u);
    EXPECT_EQ(kept(tree), "") << "all scores reset";
    // Removing from the root takes everything below it but keeps the root itself, which is why one
    // leaf remains.
    EXPECT_GT(tree.removeBranch(tree.root), 1u);
    EXPECT_EQ(kept(tree), "") << "everything removed";
    EXPECT_EQ(tree.statusCounts.leaves, 1u);
}
