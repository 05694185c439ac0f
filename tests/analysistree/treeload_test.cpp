// A big tree's recomputation after its file is read comes from walks over
// the file's arrays; every value must be the one the node walks give, and
// a file with a bad link must be left to the node walks.
#include <algorithm>
#include <limits>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysistree/tree/loadwalks.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treerecord.h"
#include "treetesthelper.h"

using namespace qvgtree;
using dpa::Node;

namespace {

// The walks for trees of any size while a test runs.
struct AllSizesWalked {
    AllSizesWalked() : before(dpa::LoadWalks::minNodes) { dpa::LoadWalks::minNodes = 1; }
    ~AllSizesWalked() { dpa::LoadWalks::minNodes = before; }
    size_t before;
};

std::string nodeText(const Node* n)
{
    std::ostringstream s;
    s << "idx " << n->idx << " key " << n->hashKey << " ply " << n->ply << " height " << n->height << " size "
      << n->subtreeCnt << " score " << n->score << " wdl " << int(n->wdl[0]) << "/" << int(n->wdl[1]) << "/"
      << int(n->wdl[2]) << " flags " << n->flags << " children";
    for (const auto& c : n->children) s << " " << Node::packMove(c.move) << ":" << c.node->idx;
    // Parents are kept in address order: compared as a set.
    std::vector<uint32_t> parents;
    for (const Node* p : n->parents) parents.push_back(p->idx);
    std::sort(parents.begin(), parents.end());
    s << " parents";
    for (uint32_t p : parents) s << " " << p;
    return s.str();
}

// The first difference between two loads of one file, or nothing.
std::string firstDifference(dpa::Tree& a, dpa::Tree& b)
{
    if (a.nodeList.size() != b.nodeList.size())
        return "node count " + std::to_string(a.nodeList.size()) + " / " + std::to_string(b.nodeList.size());
    if (a.maxPly != b.maxPly) return "max ply " + std::to_string(a.maxPly) + " / " + std::to_string(b.maxPly);
    const auto& ca = a.statusCounts;
    const auto& cb = b.statusCounts;
    if (ca.leaves != cb.leaves || ca.evaluatedLeaves != cb.evaluatedLeaves || ca.evaluated != cb.evaluated)
        return "status counts";
    if ((a.root ? a.root->idx : 1u << 31) != (b.root ? b.root->idx : 1u << 31)) return "root";
    for (size_t i = 0; i < a.nodeList.size(); ++i) {
        const std::string ta = nodeText(a.nodeList[i]), tb = nodeText(b.nodeList[i]);
        if (ta != tb) return "node " + std::to_string(i) + ":\n  " + ta + "\n  " + tb;
    }
    std::ostringstream fa, fb;
    dpa::TreeSnapshot sa, sb;
    a.fillSnapshot(sa);
    b.fillSnapshot(sb);
    sa.write(fa);
    sb.write(fb);
    return fa.str() == fb.str() ? std::string() : "saved text";
}

// JSON of a graph given by hand: per node its "v" numbers and child indexes.
struct FileNode {
    std::vector<long long> v;
    std::vector<unsigned> children;
};

std::string treeJson(const std::vector<FileNode>& nodes)
{
    std::string text = "{\"nodes\":[";
    unsigned link = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i) text += ",";
        text += "{\"v\":[";
        for (size_t k = 0; k < nodes[i].v.size(); ++k) text += (k ? "," : "") + std::to_string(nodes[i].v[k]);
        text += "]";
        if (!nodes[i].children.empty()) {
            text += ",\"c\":[";
            for (size_t k = 0; k < nodes[i].children.size(); ++k, ++link) {
                // Moves on the board's squares, a different one for each link.
                const unsigned move = link % 64 + (link / 64 % 64) * 128;
                text += (k ? "," : "") + std::to_string(move) + "," + std::to_string(nodes[i].children[k]);
            }
            text += "]";
        }
        text += "}";
    }
    return text + "]}";
}

const long long noScoreInFile = dpa::ScoreNull;

FileNode fileNode(long long key, long long score, unsigned flags, std::vector<unsigned> children)
{
    if (score == noScoreInFile) return {{key, score, flags}, std::move(children)};
    return {{key, score, flags, 30, 50, 20, 12, 100, 5000}, std::move(children)};
}

// Transpositions (two orders to one position), a node under three parents,
// a repetition back to the root, a self loop, a link given twice, an
// ignored best child, ties, mates, a node no path reaches.
std::vector<FileNode> handMade()
{
    return {
        fileNode(1, noScoreInFile, 0, {1, 2, 3}),           // 0 root
        fileNode(2, noScoreInFile, 0, {4, 5}),              // 1 1.Nf3
        fileNode(3, noScoreInFile, 0, {5, 6}),              // 2 1.d4
        fileNode(4, -20, 0, {5}),                      // 3 1.e4: third parent of 5
        fileNode(5, 15, 0, {}),                        // 4
        fileNode(6, noScoreInFile, 0, {7, 0, 8, 8}),        // 5 1.Nf3 d5 / 1.d4 d5: repetition, twice-given link
        fileNode(7, 99990, 1, {}),                     // 6 ignored mate
        fileNode(8, noScoreInFile, 0, {7, 9}),              // 7 self loop through 9
        fileNode(9, 15, 0, {}),                        // 8 a tie with 4
        fileNode(10, -99995, 0, {7, 9}),               // 9 back to 7
        fileNode(11, 40, 0, {3, 12}),                  // 10 reached by no path
        fileNode(12, noScoreInFile, 1, {}),                 // 11 reached by no path
        fileNode(13, 5, 0, {12, 11}),                  // 12 child of the unreached
    };
}

// Mostly forward links, some back to anywhere (cycles), a few self loops
// and repeated links, scores from a narrow range (ties), some ignored.
std::vector<FileNode> randomGraph(unsigned seed, unsigned count)
{
    std::mt19937 rng(seed);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    std::vector<FileNode> nodes;
    for (unsigned i = 0; i < count; ++i) {
        std::vector<unsigned> children;
        const unsigned links = pick(10) < 4 ? 0 : pick(6);
        for (unsigned k = 0; k < links; ++k) {
            const unsigned kind = pick(20);
            if (kind == 0) children.push_back(pick(count));
            else if (kind == 1) children.push_back(i);
            else if (kind == 2 && !children.empty()) children.push_back(children.back());
            else children.push_back(std::min(count - 1, i + 1 + pick(40)));
        }
        long long score = noScoreInFile;
        const unsigned s = pick(10);
        if (s < 5) score = static_cast<long long>(pick(9)) * 10 - 40;
        else if (s == 5) score = pick(2) ? 99990 : -99993;
        nodes.push_back(fileNode(1000 + i, score, pick(10) == 0 ? 1u : 0u, children));
    }
    return nodes;
}

std::vector<FileNode> longChain(unsigned count)
{
    std::vector<FileNode> nodes;
    for (unsigned i = 0; i < count; ++i) {
        std::vector<unsigned> next;
        if (i + 1 < count) next.push_back(i + 1);
        nodes.push_back(fileNode(500000 + i, i + 1 == count ? 40 : noScoreInFile, i == count / 2 ? 1u : 0u, next));
    }
    return nodes;
}

class TreeLoad : public ::testing::Test {
protected:
    TreeFolder folder;
    std::unique_ptr<dpa::TreeRecord> record = makeRecord(4);
    AllSizesWalked allSizes;

    // The file read as the load does; served: the walks' values were used.
    std::unique_ptr<dpa::Tree> byFileWalks(bool& served)
    {
        auto tree = std::make_unique<dpa::Tree>(record.get());
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        dpa::LoadWalks walks;
        if (!tree->readTreeFile(record->getDataPath(), &walks)) tree->loadError = tree->loadError | 1;
        served = tree->_finishLoad(walks);
        return tree;
    }
    std::unique_ptr<dpa::Tree> byNodeWalks()
    {
        auto tree = std::make_unique<dpa::Tree>(record.get());
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        tree->readTreeFile(record->getDataPath());
        tree->updateNodeInfo(true);
        tree->_limitNodes();
        return tree;
    }
    // Both ways under each kind of limit.
    void compareBothWays(bool walksServe)
    {
        struct Limit {
            int expandingMode, topMode, top;
        } limits[] = {{1, 0, 2}, {1, 1, 50}, {0, 0, 1}};
        for (const Limit& l : limits) {
            SCOPED_TRACE("limits " + std::to_string(l.expandingMode) + "/" + std::to_string(l.topMode) + "/" +
                         std::to_string(l.top));
            record->expandingMode = l.expandingMode;
            record->topMode = l.topMode;
            record->top = l.top;
            bool served = false;
            auto fast = byFileWalks(served);
            auto slow = byNodeWalks();
            EXPECT_EQ(served, walksServe);
            EXPECT_EQ(firstDifference(*fast, *slow), "");
        }
    }
};

}  // namespace

TEST_F(TreeLoad, WalksOfTheFileGiveWhatTheNodeWalksGive)
{
    {
        SCOPED_TRACE("grown to ply 4");
        dpa::Tree grown(record.get());
        loadTree(grown);
        grown.expandToPly(4);
        // Nf3 Nf6 Ng1 Ng8 comes back to the root.
        ASSERT_FALSE(grown.root->parents.empty());
        int i = 0;
        for (Node* n : grown.nodeList) {
            ++i;
            if (i % 3 == 0) n->setOScore(i % 150 - 75, false);
            if (i % 1001 == 0) n->setOScore(i % 7, true);
            if (i % 3 == 0 && i % 2 == 0) n->oWdl[0] = n->oWdl[1] = n->oWdl[2] = 33;
            if (i % 11 == 0) n->set(Node::closed);
        }
        ASSERT_TRUE(grown.save());
        compareBothWays(true);

        // The program's own load step, with the walks and without.
        dpa::Tree withWalks(record.get());
        withWalks.kickStart();
        withWalks.tickWork();
        dpa::LoadWalks::minNodes = std::numeric_limits<size_t>::max();
        dpa::Tree withoutWalks(record.get());
        withoutWalks.kickStart();
        withoutWalks.tickWork();
        dpa::LoadWalks::minNodes = 1;
        ASSERT_EQ(withWalks.state, 2);
        ASSERT_EQ(withoutWalks.state, 2);
        EXPECT_EQ(firstDifference(withWalks, withoutWalks), "");
    }

    struct Case {
        const char* name;
        std::string text;
        bool walksServe;
    };
    const std::string hand = treeJson(handMade());
    std::vector<Case> cases = {
        {"by hand", hand, true},
        {"random graph 1", treeJson(randomGraph(1, 3000)), true},
        {"random graph 2", treeJson(randomGraph(2, 3000)), true},
        {"random graph 3", treeJson(randomGraph(3, 500)), true},
        // Deeper than a height or a ply can tell.
        {"chain", treeJson(longChain(70000)), true},
        {"child index = N", hand.substr(0, hand.size() - 2) + ",{\"v\":[77,0,0],\"c\":[5771828,14]}]}", false},
        {"child index far out", hand.substr(0, hand.size() - 2) + ",{\"v\":[77,0,0],\"c\":[5771828,4294967296]}]}",
         false},
        {"repeated key", hand.substr(0, hand.size() - 2) + ",{\"v\":[5,0,0]}]}", false},
        {"unreadable node", hand.substr(0, hand.size() - 2) + ",{\"v\":[78,\"x\",0]}]}", false},
        {"truncated", hand.substr(0, hand.size() - 5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(record->getDataPath(), c.text);
        compareBothWays(c.walksServe);
    }
}
