// Growth: every legal move becomes a child (against Stockfish's perft 1 at
// a hundred positions with castling, en passant, promotions and Chess960),
// plies of transpositions, manual expansion and games joining the tree.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treerecord.h"
#include "common/perftfile.h"
#include "common/uciprocess.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "treetesthelper.h"

using namespace qvgtree;
using dpa::Node;

namespace {

// Asks for the position's legal move count by sending the position first and then the command that
// searches it. The answer line reads like "Nodes searched: 20": the label and its space fill 16
// characters, so substr(16) leaves "20" for stoull. An empty line from waitFor becomes 0, which no
// position with a legal move can match.
uint64_t stockfishPerft1(qvgtest::UciPeer& sf, const std::string& fen)
{
    sf.send("position fen " + fen);
    sf.send("go perft 1");
    const std::string line = sf.waitFor("Nodes searched:", 10000);
    return line.empty() ? 0 : std::stoull(line.substr(16));
}

class TreeGrowthTest : public ::testing::Test {
protected:
    // GoogleTest builds a fresh fixture for each test, and the member outlives the records and
    // trees local to the test body.
    TreeFolder folder;
};

}  // namespace

TEST_F(TreeGrowthTest, ChildrenAreStockfishsPerftOne)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_DATA("perft/tricky.perft", perftFile);
    // The file's positions against its counts (X-FEN ones as Chess960),
    // then positions a move on from the standard ones against Stockfish, to
    // a hundred.
    struct Position {
        std::string fen;
        quorvel::ChessVariant variant;
        uint64_t expected;   // 0: ask Stockfish
    };
    std::vector<Position> positions;
    for (const auto& e : qvgtest::readPerftFile(perftFile)) {
        // rfind with start 0 matches only at the beginning, so this is a prefix test on the id.
        const bool x = e.id.rfind("xfen", 0) == 0;
        uint64_t one = 0;
        // Picks the count listed for depth 1; without one the value stays 0 and Stockfish is asked
        // later.
        for (const auto& c : e.counts) one = c.first == 1 ? c.second : one;
        positions.push_back({e.fen, x ? quorvel::ChessVariant::chess960 : quorvel::ChessVariant::standard, one});
    }
    std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
    // The list grows while it is walked, so appended positions become sources in their turn.
    // Access is by index because push_back may move the elements and would leave a reference
    // dangling.
    for (size_t i = 0; positions.size() < 100 && i < positions.size(); ++i) {
        if (positions[i].variant != quorvel::ChessVariant::standard) continue;
        b->newGame(positions[i].fen);
        std::vector<quorvel::MoveFull> moves;
        b->genLegalOnly(moves, b->side);
        // Every seventh move spreads the sample: 20 legal moves give numbers 0, 7 and 14.
        for (size_t k = 0; k < moves.size() && positions.size() < 100; k += 7) {
            b->make(moves[k]);
            positions.push_back({b->getFen(false, false), quorvel::ChessVariant::standard, 0});
            // The moves were generated for the source position, so it has to be restored before
            // the next one is made.
            b->takeBack();
        }
    }
    // Fails as well when the file alone holds more than a hundred positions, since the loop above
    // only adds.
    ASSERT_EQ(positions.size(), 100u);
    qvgtest::UciPeer sf(stockfish);
    sf.send("uci");
    ASSERT_FALSE(sf.waitFor("uciok", 10000).empty());
    int idx = 10;
    for (const auto& p : positions) {
        SCOPED_TRACE(p.fen);
        auto record = makeRecord(idx++, p.fen);
        record->variant = p.variant;
        // The tree is given a raw pointer, so the record is declared first and destroyed last.
        dpa::Tree tree(record.get());
        loadTree(tree);
        tree.expandToPly(2);
        // A count from the file wins; Stockfish is asked only where it is 0.
        EXPECT_EQ(tree.root->children.size(), p.expected ? p.expected : stockfishPerft1(sf, p.fen));
        EXPECT_TRUE(tree.verify(nullptr).empty());
        EXPECT_TRUE(tree.isValid());
    }

    // The option stays on for this process, so the standard positions are asked before it.
    sf.send("setoption name UCI_Chess960 value true");
    const char* c960[] = {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
                          "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9"};
    for (const char* fen : c960) {
        SCOPED_TRACE(fen);
        auto record = makeRecord(idx++, fen);
        record->variant = quorvel::ChessVariant::chess960;
        dpa::Tree tree(record.get());
        loadTree(tree);
        tree.expandToPly(2);
        EXPECT_EQ(tree.root->children.size(), stockfishPerft1(sf, fen));
        EXPECT_TRUE(tree.verify(nullptr).empty());
    }
}

TEST_F(TreeGrowthTest, TranspositionKeepsTheSmallerPly)
{
    auto record = makeRecord(1);
    dpa::Tree tree(record.get());
    loadTree(tree);
    tree.expandToPly(3);
    // Nf3 Nf6 Ng1 Ng8 comes back to the root position: one node, ply 0.
    tree.expandToPly(4);
    EXPECT_EQ(tree.root->ply, 0);
    // The link back comes from the ply 3 position after Nf3 Nf6 Ng1, so even the root has a parent
    // here.
    EXPECT_GE(tree.root->parents.size(), 1u);
    for (Node* n : tree.nodeList) EXPECT_LE(n->ply, 4);
    EXPECT_TRUE(tree.verify(nullptr).empty());
}

TEST_F(TreeGrowthTest, ManualExpansionAndGames)
{
    auto record = makeRecord(1);
    dpa::Tree tree(record.get());
    loadTree(tree);
    tree.expandToPly(1);
    std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
    tree.updateBoard(b.get(), tree.root, false);
    const auto existing = tree.root->children[0].move;
    // The move already leads to a child, so there is nothing to add and the call returns false.
    EXPECT_FALSE(tree.expand_manually(tree.root, {existing}));
    Node* e4 = nullptr;
    for (const auto& c : tree.root->children) {
        // Squares count from a8 = 0 along each rank: e2 is 6 * 8 + 4 = 52 and e4 is 4 * 8 + 4 =
        // 36.
        if (c.move.from == 52 && c.move.dest == 36) e4 = c.node;
    }
    ASSERT_TRUE(e4);
    b->newGame("");
    b->make(b->createFullMove(52, 36, 0));
    std::vector<quorvel::MoveFull> replies;
    b->genLegalOnly(replies, b->side);
    EXPECT_TRUE(tree.expand_manually(e4, {replies[0], replies[1]}));
    EXPECT_EQ(e4->children.size(), 2u);
    // Two of Black's twenty replies are enough to set the flag; it does not mean that every legal
    // move is a child.
    EXPECT_TRUE(e4->has(Node::expanded));

    // A game from the start joins at the root; one from elsewhere adds nothing.
    b->newGame("");
    for (const char* m : {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4"}) {
        const quorvel::Move mv = b->moveFromString_coordinate(m, quorvel::moveFormat);
        ASSERT_TRUE(b->checkMake(mv.from, mv.dest, mv.promotion));
    }
    const size_t before = tree.nodeList.size();
    // Looked up before the game joins, because afterwards the position would be found either way.
    // If c7c5 was among the two replies added above, only the three later positions are new nodes.
    const bool c5Known = tree.findNode(b->getHistAt(2).hashKey) != nullptr;
    EXPECT_EQ(tree.expandByBoard(b.get(), 0, 100, true), 4);
    EXPECT_EQ(tree.nodeList.size(), before + (c5Known ? 3 : 4));
    // The same game again finds all its positions in the tree.
    EXPECT_EQ(tree.expandByBoard(b.get(), 0, 100, true), 0);
    b->newGame("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    b->checkMake(52, 44, 0);
    EXPECT_EQ(tree.expandByBoard(b.get(), 0, 100, true), 0);
    EXPECT_TRUE(tree.verify(nullptr).empty());
}
