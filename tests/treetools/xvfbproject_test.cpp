// Not a test of its own: the project the Xvfb run of the real program opens,
// written into the configuration folder $QVG_TREE_CONFIG (run with
// --gtest_also_run_disabled_tests --gtest_filter=*WriteXvfbProject).
#include <cstdlib>
#include <random>

#include "treetoolsfixture.h"

TEST(XvfbProject, DISABLED_WriteXvfbProject)
{
    const char* target = std::getenv("QVG_TREE_CONFIG");
    ASSERT_NE(target, nullptr);
    qvgtest::installFileHooks();
    quorvel::tourFileMng.folder = std::string(target) + "/";
    quorvel::createFolder(std::string(target) + "/vka");
    dpa::TreeMng mng;
    mng.init();
    auto r = qvgtree::makeRecord(0);
    r->name = "Openings";
    ASSERT_TRUE(mng.add(r.get()));
    dpa::TreeRecord* record = r.release();
    dpa::Tree t(record);
    qvgtree::loadTree(t);
    t.expandToPly(3);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> score(-80, 80);
    {
        std::lock_guard<std::mutex> guard(t.treeMutex);
        // Leaves and, as an engine run leaves them, the first two plies:
        // the picture's rows in view carry marks.
        for (dpa::Node* n : t.nodeList) {
            if ((n->children.empty() || n->ply <= 2) && rng() % 3) n->oScore = score(rng);
        }
        t.updateNodeInfo(true);
    }
    ASSERT_TRUE(t.save());
    mng.save();
}
