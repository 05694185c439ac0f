// The node: score convention, propagation, child order, JSON form, EPD
// text and display strings.
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <json/json.h>

#include <gtest/gtest.h>

#include "analysistree/tree/node.h"

using dpa::Node;
using dpa::ScoreNull;

namespace {

// A parent with its children, linked the way a tree links them. The links hold raw pointers, while
// kids owns the nodes: through unique_ptr they keep their addresses when the vector grows, so
// links made earlier stay valid.
struct NodeFamily {
    Node parent;
    std::vector<std::unique_ptr<Node>> kids;

    Node* add(int score)
    {
        kids.push_back(std::make_unique<Node>());
        Node* k = kids.back().get();
        // The size is read after the push, so the first child gets key 1001, the second 1002:
        // distinct keys within a family.
        k->hashKey = 1000 + kids.size();
        // This is the propagated score, not the node's own oScore, because a parent computes its
        // value from its children's score.
        k->score = score;
        parent.insertChild(quorvel::MoveFull(), k);
        return k;
    }
};

}  // namespace

TEST(TreeNode, ScoresAndMates)
{
    struct Case {
        int value;
        bool mate;
        // Mates are stored as 100000 less the distance, with the sign of the side that wins: 5
        // gives 99995, -3 gives -(100000 - 3) = -99997. Zero counts as already mated, so it lands
        // on -100000 and not on the positive side.
        int stored;
    } cases[] = {{35, false, 35}, {5, true, 99995}, {-5, true, -99995}, {-3, true, -99997},
                 {0, true, -100000}, {1, true, 99999}};
    for (const auto& c : cases) {
        Node n;
        n.setOScore(c.value, c.mate);
        EXPECT_EQ(n.oScore, c.stored) << c.value << " mate " << c.mate;
    }
    EXPECT_EQ(Node::scoreString(35), "+35");
    EXPECT_EQ(Node::scoreString(0), "0");
    EXPECT_EQ(Node::scoreString(-120), "-120");
    EXPECT_EQ(Node::scoreString(99995), "+5M");
    EXPECT_EQ(Node::scoreString(-99997), "-3M");
    // The no-score mark must come out as empty text, or an unscored node would show a number.
    EXPECT_EQ(Node::scoreString(ScoreNull), "");
    EXPECT_EQ(Node::toString(99995, true), "M5");
    EXPECT_EQ(Node::toString(-99997, true), "M-3");
    // Scores outside the mate range turn from centipawns into pawns with two decimals: -150 is
    // -1.50.
    EXPECT_EQ(Node::toString(-150, true), "-1.50");
}

TEST(TreeNode, PropagationFromChildren)
{
    {
        Node leaf;
        // With neither children nor an evaluation there is nothing to take: the call reports false
        // and leaves the score null.
        EXPECT_FALSE(leaf.propagateScoreFromChildren(true));
        EXPECT_TRUE(leaf.isScoreNull());
        leaf.oScore = 40;
        leaf.oWdl[0] = 40;
        leaf.oWdl[1] = 50;
        leaf.oWdl[2] = 10;
        EXPECT_TRUE(leaf.propagateScoreFromChildren(true));
        EXPECT_EQ(leaf.score, 40);
        EXPECT_EQ(leaf.getWDLString(false), "40/50/10");
    }
    {
        // Children without scores or closed: the own evaluation holds.
        NodeFamily f;
        f.add(ScoreNull);
        // Were the closed child counted, its -50 would make the parent 50. The 12 expected below
        // shows that it is passed over.
        f.add(-50)->flags |= Node::closed;
        f.parent.oScore = 12;
        EXPECT_TRUE(f.parent.propagateScoreFromChildren(true));
        EXPECT_EQ(f.parent.score, 12);
    }
    {
        NodeFamily f;
        Node* first = f.add(-20);
        // Same score as the first child, but without WDL figures. Both negate to 20, which beats
        // the -30 from the third, and the parent's WDL shows that the first of the equals supplies
        // it.
        f.add(-20);
        f.add(30);
        first->wdl[0] = 40;
        first->wdl[1] = 50;
        first->wdl[2] = 10;
        EXPECT_TRUE(f.parent.propagateScoreFromChildren(false));
        EXPECT_EQ(f.parent.score, 20);
        // Win and loss swap: the side to move changes.
        EXPECT_EQ(f.parent.wdl[0], 10);
        EXPECT_EQ(f.parent.wdl[2], 40);
    }
    {
        NodeFamily f;
        f.add(15);
        f.add(-20);
        EXPECT_TRUE(f.parent.propagateScoreFromChildren(true));
        // Children are ordered lowest score first, since the opponent's worst result is the
        // parent's best: -20 moves ahead of 15.
        EXPECT_EQ(f.parent.children[0].node->score, -20);
        EXPECT_EQ(f.parent.children[1].node->score, 15);
    }
    {
        NodeFamily f;
        f.add(99995);
        f.parent.propagateScoreFromChildren(true);
        // A mate score is only negated on the way up. The distance stays 5 and does not grow by
        // the extra ply.
        EXPECT_EQ(f.parent.score, -99995);
        EXPECT_EQ(f.parent.scoreString(), "-5M");
    }
}

TEST(TreeNode, PropagationThroughCycleEnds)
{
    // a -> b -> c -> a (a repetition) with c scored.
    Node a, b, c;
    a.hashKey = 1;
    b.hashKey = 2;
    c.hashKey = 3;
    a.insertChild(quorvel::MoveFull(), &b);
    b.insertChild(quorvel::MoveFull(), &c);
    c.insertChild(quorvel::MoveFull(), &a);
    c.oScore = 50;
    c.score = 50;
    // Each step to a parent flips the sign, so b gets -50 and a gets 50. As c is also a child of
    // a's position in the loop, the walk must end by itself instead of going round again.
    c.propagateScore(true);
    EXPECT_EQ(b.score, -50);
    EXPECT_EQ(a.score, 50);
    // Marks are cleared on all three nodes first, so that none left by the propagation can cut the
    // count short. The loop must still count each node once.
    a.clear(Node::visited);
    b.clear(Node::visited);
    c.clear(Node::visited);
    EXPECT_EQ(a.updateNodeInfo(), 3u);
}

TEST(TreeNode, JsonFormAndPackedMoves)
{
    quorvel::MoveFull e2e4(52, 36, 0, quorvel::Piece(6, quorvel::Side::white));
    // From square in the low seven bits, destination from bit 7, piece type from bit 18, then the
    // side: 52 + 36 * 128 + 6 * 262144 + 4194304 = 5771828.
    EXPECT_EQ(Node::packMove(e2e4), 5771828u);
    quorvel::MoveFull back;
    ASSERT_TRUE(Node::unpackMove(5771828, back));
    EXPECT_EQ(back.from, 52);
    EXPECT_EQ(back.dest, 36);
    EXPECT_EQ(back.piece.type, 6);
    EXPECT_EQ(back.piece.side, quorvel::Side::white);
    // 100 fits the seven bits of the field but not a board of 64 squares, so unpacking has to
    // check the range and not just mask the bits.
    EXPECT_FALSE(Node::unpackMove(100, back));           // from square 100
    EXPECT_FALSE(Node::unpackMove(7u << 18, back));      // piece type 7

    Node child;
    child.hashKey = 77;
    Node n;
    // Larger than a signed 64-bit integer can hold, so the key survives the round trip only if it
    // is written and read as unsigned.
    n.hashKey = 12345678901234567890ull;
    n.insertChild(e2e4, &child);
    // Links are saved as the packed move followed by the child's idx, so idx must be set before
    // saveToJson runs.
    child.idx = 1;
    Json::Value plain = n.saveToJson();
    // Without an evaluation the node is written in a short form of three values; with one it takes
    // nine.
    EXPECT_EQ(plain["v"].size(), 3u);
    EXPECT_EQ(plain["c"][0].asUInt(), 5771828u);
    n.oScore = -35;
    n.depth = 20;
    n.elapsed = 12345;
    n.nodes = 99;
    n.oWdl[0] = 10;
    n.oWdl[1] = 80;
    n.oWdl[2] = 10;
    Json::Value full = n.saveToJson();
    ASSERT_EQ(full["v"].size(), 9u);
    std::unique_ptr<Node> read(Node::load(full));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->hashKey, n.hashKey);
    EXPECT_EQ(read->oScore, -35);
    EXPECT_EQ(read->elapsed, 12345u);
    // A node read by itself knows its children only by idx; they wait in loadedChildren rather
    // than as links to nodes.
    ASSERT_EQ(read->loadedChildren.size(), 1u);
    EXPECT_EQ(read->loadedChildren[0].idx, 1u);

    // Out of range values make the node unreadable.
    const char* bad[] = {R"({"v":[1,100001,0]})", R"({"v":[1,0,0,101,0,0,1,1,1]})",
                         R"({"v":[1,0,0,1,1,1,65536,1,1]})", R"({"v":[1,"x",0]})", R"({"c":[1,2]})",
                         R"({"v":[1,0,0],"c":[100,0]})"};
    for (const char* text : bad) {
        Json::Value v;
        Json::Reader().parse(text, v);
        // load hands over ownership and answers null for a node it rejects. Some values sit just
        // past their limit, such as 100001 and 65536; others have text for a number, no "v" at
        // all, or a move from square 100.
        std::unique_ptr<Node> none(Node::load(v));
        EXPECT_FALSE(none) << text;
    }
}

TEST(TreeNode, EpdTextAndTreeViewChildren)
{
    Node n;
    n.hashKey = 5060803636482931868ull;
    EXPECT_EQ(n.toEPDString(), " hk 5060803636482931868; asc 123456;");
    n.oScore = 35;
    n.depth = 20;
    n.nodes = 1000;
    n.elapsed = 12345;
    n.oWdl[0] = 30;
    n.oWdl[1] = 60;
    n.oWdl[2] = 10;
    // Elapsed time is kept in milliseconds and written in whole seconds, rounded down: 12345
    // becomes 12.
    EXPECT_EQ(n.toEPDString(), " hk 5060803636482931868; asc 35; acd 20; acn 1000; acs 12; wdl 30 60 10;");

    Node p, low, high;
    p.ply = 3;
    low.ply = 1;
    high.ply = 4;
    p.insertChild(quorvel::MoveFull(), &low);
    p.insertChild(quorvel::MoveFull(), &high);
    // The mark tells p that it has a child at a ply no deeper than its own. Here low, at ply 1
    // under a parent at ply 3, is left out of the tree view, and high becomes entry 0.
    p.set(Node::lowerPlyChild);
    EXPECT_EQ(p.childrenSizeForTree(), 1u);
    EXPECT_EQ(p.childAtForTree(0).node, &high);
    // An index past the shown children gives an empty link, even though p has two children in all.
    EXPECT_EQ(p.childAtForTree(1).node, nullptr);
}

// Nodes made and deleted on several threads at once, each deleting the
// nodes another made (a tree is read on the tick thread and freed where it
// is given up): no place is handed out twice and no node's fields are
// overwritten by another's.
TEST(NodeMemory, ThreadsMakingAndFreeingEachOthersNodesNeverShareOne)
{
    constexpr int threads = 4, perThread = 20000, rounds = 3;
    std::vector<std::vector<Node*>> made(threads);
    for (int round = 0; round < rounds; ++round) {
        // Sized before the threads start, so each worker appends only to its own inner list and no
        // lock is needed.
        std::vector<std::vector<Node*>> next(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                // Last round's nodes of the next thread go while new ones come.
                const std::vector<Node*>& old = made[(t + 1) % threads];
                for (int i = 0; i < perThread; ++i) {
                    // Each old list has exactly one deleting thread, the one before its maker. In
                    // the first round the lists are empty and nothing is deleted.
                    if (static_cast<size_t>(i) < old.size()) delete old[static_cast<size_t>(i)];
                    auto* n = new Node;
                    // The key names the maker and the position, so an overwritten node shows up:
                    // thread 2, i 5 gives 2 * 2^32 + 5.
                    n->hashKey = static_cast<uint64_t>(t) << 32 | static_cast<uint64_t>(i);
                    next[t].push_back(n);
                }
            });
        }
        for (std::thread& w : workers) w.join();
        // Only after the join, as the workers read made. The lists swapped out hold pointers
        // already deleted and are dropped with next.
        made.swap(next);
        std::set<const Node*> places;
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < perThread; ++i) {
                const Node* n = made[t][static_cast<size_t>(i)];
                // All 80000 nodes of the round are alive here, so a repeated address means one
                // place was given out twice.
                EXPECT_TRUE(places.insert(n).second);
                ASSERT_EQ(n->hashKey, static_cast<uint64_t>(t) << 32 | static_cast<uint64_t>(i));
                // A node built in reused memory must start unscored, whatever the deleted one
                // held.
                ASSERT_EQ(n->score, ScoreNull);
            }
        }
    }
    for (auto& list : made) {
        for (Node* n : list) delete n;
    }
}
