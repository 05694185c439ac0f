// States and events, verification, statistics, EPD exchange, navigation
// and branch removal on trees grown from the start position.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treerecord.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "treetesthelper.h"

using namespace qvgtree;
using dpa::Event;
using dpa::Node;
using dpa::TreeError;

namespace {

// Grows small trees from the start position and checks what dpa::Tree reports about them, from the
// loading states to correlation with a played game. The fixture owns one record and the tree built
// on it, and its callback collects events under a mutex. Apart from the state test, the tests call
// loadTree and then expandToPly, because the nodes they look up must exist first. They reach nodes
// by move through child(), then edit them or step the tree's current position and check that
// links, counters and board agree.
class TreeStateTest : public ::testing::Test {
protected:
    TreeFolder folder;
    // Must stay above tree, which is given the raw pointer: members are built in this order and
    // destroyed in reverse, so the record outlives the tree.
    std::unique_ptr<dpa::TreeRecord> record = makeRecord(1);
    dpa::Tree tree{record.get()};
    std::vector<Event> events;
    std::mutex eventMutex;

    void SetUp() override
    {
        tree.setHappenedCallback([this](Event e) {
            std::lock_guard<std::mutex> guard(eventMutex);
            events.push_back(e);
        });
    }

    // Finds the child of n that a coordinate move leads to, or nullptr if n has no such child. The
    // text can only be read against a position, so a board is first set to n's. Only the two
    // squares are compared, so promotions to different pieces on one square would give the first
    // match.
    dpa::Node* child(dpa::Node* n, const char* move)
    {
        std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
        tree.updateBoard(b.get(), n, false);
        const quorvel::Move m = b->moveFromString_coordinate(move, quorvel::moveFormat);
        for (const auto& c : n->children) {
            if (c.move.from == m.from && c.move.dest == m.dest) return c.node;
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(TreeStateTest, FreshProjectLoadsInTwoTicksAndReportsTwice)
{
    tree.kickStart();
    EXPECT_EQ(tree.state, 1);
    tree.tickWork();
    EXPECT_EQ(tree.state, 2);
    tree.tickWork();
    EXPECT_EQ(tree.state, 4);
    // The callback fills events during the ticks, so the count covers both steps of the load.
    int loaded = 0;
    for (Event e : events) loaded += e == Event::dataLoaded;
    EXPECT_EQ(loaded, 2);
    ASSERT_EQ(tree.nodeList.size(), 1u);
    // rfind with position 0 matches only at the very start, so this is a prefix test and the text
    // after "asc" is left open.
    EXPECT_EQ(tree.root->toEPDString().rfind(" hk 5060803636482931868; asc ", 0), 0u);

    // Given up while loading: it still ends, after the load step.
    dpa::Tree other(record.get());
    other.kickStart();
    other.stopAndDestroy();
    other.tickWork();
    EXPECT_EQ(other.state, 7);
}

TEST_F(TreeStateTest, ExpandToPlyVerifiesCleanAndCountsOneIllegalNode)
{
    loadTree(tree);
    tree.expandToPly(3);
    // Transpositions share a node: 1 + 20 + 400 positions up to ply two and 5362 distinct ones at
    // ply three make 5783, although 8902 move sequences lead to that last ply.
    EXPECT_EQ(tree.nodeList.size(), 5783u);
    EXPECT_TRUE(tree.isValid());
    EXPECT_TRUE(tree.verify(nullptr).empty());
    auto st = tree.stats();
    EXPECT_EQ(st[1], 5783u);
    EXPECT_GE(st[6], 20u);
    EXPECT_EQ(st[8], 3u);

    // Two moves of the wrong side under one node count once.
    Node* e4 = child(tree.root, "e2e4");
    ASSERT_TRUE(e4);
    Node* d4 = child(tree.root, "d2d4");
    // Squares count from a8 = 0, so 52 to 44 is e2e3 and 51 to 35 is d2d4. Both are White moves
    // put under a node where Black is to move.
    e4->insertChild(quorvel::MoveFull(52, 44, 0, quorvel::Piece(6, quorvel::Side::white)), d4);
    e4->insertChild(quorvel::MoveFull(51, 35, 0, quorvel::Piece(6, quorvel::Side::white)), d4);
    auto errors = tree.verify(nullptr);
    // e4 has two bad links: one count; both of d4's parents list it.
    EXPECT_EQ(errors[TreeError::illegalMoves], 1u);

    // A node two parents point at of which one does not list it.
    Node* nf3 = child(tree.root, "g1f3");
    // Adds only the backward link: nf3 now names e4 as a parent, while e4's children do not
    // include it. The count goes from 1 to 2 because e4's bad moves are still there.
    nf3->insertParent(e4);
    errors = tree.verify(nullptr);
    EXPECT_EQ(errors[TreeError::illegalMoves], 2u);
}

TEST_F(TreeStateTest, StatsAverageBranching)
{
    loadTree(tree);
    tree.expandToPly(1);
    auto st = tree.stats();
    // After one ply only the root has children, 20 of them, which makes these figures exact; this
    // one is ten times that 20.
    EXPECT_EQ(st[5], 200u);
    EXPECT_EQ(st[2], 20u);
    EXPECT_EQ(st[7], 20u);
}

TEST_F(TreeStateTest, EpdRoundTripAndLineReading)
{
    loadTree(tree);
    tree.expandToPly(2);
    Node* e4 = child(tree.root, "e2e4");
    e4->oScore = -30;
    e4->depth = 18;
    e4->nodes = 4242;
    e4->elapsed = 12345;
    e4->oWdl[0] = 10;
    e4->oWdl[1] = 60;
    e4->oWdl[2] = 30;
    const dpa::EpdLines epd = tree.createEPDMap();
    // Of the 421 nodes just the one given an evaluation is exported.
    ASSERT_EQ(epd.lines.size(), 1u);
    EXPECT_EQ(epd.lines[0].first, e4->hashKey);
    EXPECT_EQ(epd.lines[0].second.rfind("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq", 0), 0u);

    auto fresh = makeRecord(2);
    dpa::Tree other(fresh.get());
    loadTree(other);
    // One ply is enough to have a node with e4's key, which is what the imported line is matched
    // by.
    other.expandToPly(1);
    EXPECT_EQ(other.importEPD(epd.lines, false), 1u);
    Node* e4b = other.findNode(e4->hashKey);
    ASSERT_TRUE(e4b);
    EXPECT_EQ(e4b->oScore, -30);
    EXPECT_EQ(e4b->depth, 18);
    EXPECT_EQ(e4b->nodes, 4242u);
    // The exchange keeps whole thousands only, so 12345 comes back as 12000.
    EXPECT_EQ(e4b->elapsed, 12000u);
    EXPECT_EQ(e4b->oWdl[1], 60);
    // Scores are stored for the side to move: -30 for Black after e4 becomes +30 for White at the
    // root, so the import also updates the parent.
    EXPECT_EQ(other.root->score, 30);

    // Unknown opcodes and bad operands are skipped.
    Node* d4 = other.findNode(child(tree.root, "d2d4")->hashKey);
    const std::vector<std::pair<uint64_t, std::string_view>> bad{
        {d4->hashKey, "x w - -; asc 35; xyz 1; acd 20; acn zz; wdl 1 2; asc"}};
    EXPECT_EQ(other.importEPD(bad, false), 1u);
    EXPECT_EQ(d4->oScore, 35);
    EXPECT_EQ(d4->depth, 20);
    EXPECT_EQ(d4->nodes, 0u);
}

TEST_F(TreeStateTest, NavigationFollowsThePathShown)
{
    loadTree(tree);
    tree.expandToPly(4);
    // e4 e5 Nf3 reaches the position of Nf3 e5 e4 too: the previous step's
    // node is where movePrev goes, whichever parent sorts first.
    ASSERT_TRUE(tree.moveFirst());
    auto stepTo = [&](const char* move) {
        Node* c = child(tree.currentNode, move);
        ASSERT_TRUE(c);
        for (unsigned i = 0; i < tree.currentNode->children.size(); ++i) {
            if (tree.currentNode->children[i].node == c) {
                tree.moveForward(i);
                // Leaves at once because moveForward has changed currentNode, whose children the
                // loop condition reads.
                return;
            }
        }
    };
    stepTo("g1f3");
    Node* nf3 = tree.currentNode;
    stepTo("e7e5");
    stepTo("e2e4");
    ASSERT_GE(tree.currentNode->parents.size(), 2u);
    tree.movePrev();
    EXPECT_EQ(tree.currentNode, child(nf3, "e7e5"));
    EXPECT_EQ(tree.showBoard->key(), tree.currentNode->hashKey);
    // An index far beyond the last child is still accepted and reported as a move.
    EXPECT_TRUE(tree.moveForward(1000));
}

TEST_F(TreeStateTest, RemoveBranchCutsThePathAndKeepsTheTreeValid)
{
    loadTree(tree);
    tree.expandToPly(3);
    tree.moveFirst();
    Node* e4 = child(tree.root, "e2e4");
    unsigned i = 0;
    while (tree.root->children[i].node != e4) ++i;
    tree.moveForward(i);
    // Now two plies deep inside the branch about to go, so the removal has to repair the path and
    // the current node as well.
    tree.moveForward(0);
    const uint64_t gen = tree.generation;
    // Starts as true so that the false expected below can only come from branchInfo.
    bool withRoot = true;
    uint64_t count = 0, evaluated = 0, outer = 0;
    tree.branchInfo(e4, withRoot, count, evaluated, outer);
    EXPECT_FALSE(withRoot);
    const unsigned removed = tree.removeBranch(e4);
    EXPECT_EQ(removed, count);
    EXPECT_GT(tree.generation, gen);
    EXPECT_TRUE(tree.displaySequence.empty());
    EXPECT_EQ(tree.currentNode, tree.root);
    EXPECT_TRUE(tree.isValid());
    for (Node* n : tree.nodeList) {
        // Comparing pointers, not just keys, shows that each link leads to the very node the tree
        // has registered.
        for (const auto& c : n->children) EXPECT_TRUE(tree.findNode(c.node->hashKey) == c.node);
        for (Node* p : n->parents) EXPECT_TRUE(tree.findNode(p->hashKey) == p);
    }
    EXPECT_EQ(tree.root->children.size(), 19u);

    // Removing the root leaves a fresh root.
    const size_t all = tree.nodeList.size();
    // The count includes the root itself, yet one node remains because a new root takes its place.
    EXPECT_EQ(tree.removeBranch(tree.root), all);
    ASSERT_EQ(tree.nodeList.size(), 1u);
    EXPECT_EQ(tree.currentNode, tree.root);
    EXPECT_EQ(tree.root->hashKey, 5060803636482931868ull);
}

TEST_F(TreeStateTest, CorrelateFindsTheGamesPositions)
{
    loadTree(tree);
    tree.expandToPly(2);
    std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
    b->newGame("");
    for (const char* m : {"e2e4", "e7e5", "g1f3"}) {
        const quorvel::Move mv = b->moveFromString_coordinate(m, quorvel::moveFormat);
        // The move is played on the board, since the next text is read against the resulting
        // position.
        ASSERT_TRUE(b->checkMake(mv.from, mv.dest, mv.promotion));
    }
    auto r = tree.correlate(b.get());
    EXPECT_EQ(r[0], 3);
    EXPECT_EQ(r[3], 2);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(r[2], 1);
    // The game is one ply longer than the tree, so the path shown ends after e7e5, two steps from
    // the root.
    EXPECT_EQ(tree.displaySequence.size(), 2u);
}
