// The status line and its speed texts, the tree-notification mapping and
// the coalesced refreshes of the panel.
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include <QLabel>

#include "analysistree/panel/dpastatus.h"
#include "analysistree/panel/dpawidget.h"
#include "analysistree/project/dpaprojecttablemodel.h"
#include "panelfixture.h"
#include "core/score/enginescore.h"
#include "uikit/events/customeventmng.h"

using namespace qvgpanel;

namespace {

TEST(PanelSpeedText, TableOfRates)
{
    struct Case {
        uint64_t evaluated;
        int64_t seconds;
        const char* text;
    } cases[] = {
        {5, 100, "3 NPM"},         {1, 100, "36 NPH"},        {0, 100, "0 NPS"},
        {0, 0, "0 NPS"},           {25000, 1, "25 kNPS"},     {12000000, 1, "12 mNPS"},
        {9999, 1, "9999 NPS"},     {10000, 1, "10 kNPS"},     {10, 1, "10 NPS"},
        {9, 1, "540 NPM"},         {1, -5, "60 NPM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dpastatus::speedText(c.evaluated, c.seconds), QString::fromLatin1(c.text))
            << c.evaluated << " in " << c.seconds;
    }
}

TEST(PanelStatusText, CountsStatesAndPercent)
{
    dpastatus::Counts c;
    c.nodes = 10;
    c.leaves = 6;
    c.evaluatedLeaves = 3;
    c.evaluated = 5;
    c.maxPly = 4;
    EXPECT_EQ(dpastatus::statusText(4, c, 100),
              "Ready: nodes: 10, evaluated: 3 of 6 (50%), max ply: 4, speed: 3 NPM");
    EXPECT_EQ(dpastatus::statusText(6, c, 100).left(12), "Evaluating: ");
    EXPECT_EQ(dpastatus::statusText(1, c, 100), "Loading...");
    EXPECT_EQ(dpastatus::statusText(3, c, 100), "Loading...");
    EXPECT_TRUE(dpastatus::statusText(7, c, 100).startsWith(" nodes: 10"));
    dpastatus::Counts none;
    none.nodes = 1;
    EXPECT_TRUE(dpastatus::statusText(0, none, 1).startsWith("Idle: nodes: 1, evaluated: 0 of 0 (0%)"));
}

class PanelStatusTree : public PanelFixture {};

TEST_F(PanelStatusTree, CountsSkipIgnoredAndOutOfLimitNodes)
{
    ASSERT_TRUE(addProject("counts"));
    dpa::Tree* tree = activate(0);
    ASSERT_TRUE(tree);
    // Root, e4 (with e5) and d4, c4: 5 nodes, 3 leaves.
    grow(tree, {"e2e4", "e7e5"});
    grow(tree, {"d2d4"});
    grow(tree, {"c2c4"});
    dpastatus::Counts c;
    uint64_t c4 = 0;
    {
        // Scored as an engine's result is stored.
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        ASSERT_EQ(tree->nodeList.size(), 5u);
        quorvel::EngineScore score;
        score.score = 10;
        for (dpa::Node* n : tree->nodeList) {
            if (n->children.empty()) tree->storeResult(n, score, 1);
        }
        for (auto& ch : tree->root->children) {
            if (ch.move.from == 50) c4 = ch.node->hashKey;
        }
    }
    ASSERT_TRUE(dpastatus::count(tree, c));
    EXPECT_EQ(c.leaves, 3u);
    EXPECT_EQ(c.evaluatedLeaves, 3u);
    EXPECT_EQ(c.evaluated, 5u);   // the leaves, e4 and the root
    // c4 ignored: out of the counts but for the total.
    ASSERT_TRUE(tree->setIgnored(c4, true));
    ASSERT_TRUE(dpastatus::count(tree, c));
    EXPECT_EQ(c.nodes, 5u);
    EXPECT_EQ(c.leaves, 2u);
    EXPECT_EQ(c.evaluatedLeaves, 2u);
    // A held lock keeps the old text.
    std::unique_lock<std::mutex> held(tree->treeMutex);
    EXPECT_FALSE(dpastatus::count(tree, c));
}

TEST(PanelEventMapping, EachTreeNotificationGivesItsEvent)
{
    using E = dpa::Event;
    const std::pair<E, int> table[] = {
        {E::nodeEvaluated, 83}, {E::nodesChanged, 82}, {E::stateChanged, 84},   {E::dataLoaded, 87},
        {E::currentNodeChanged, 81}, {E::expandStuck, 90}, {E::allEvaluated, 89},
    };
    for (const auto& row : table) EXPECT_EQ(DPAProjectTableModel::customEventOf(row.first), row.second);
    EXPECT_EQ(DPAProjectTableModel::customEventOf(static_cast<E>(7)), 0);
}

// The listener saves the manager before event 82 arrives; and the panel
// refreshes its status at most once for a burst.
TEST_F(PanelStatusTree, NodesChangedSavesTheCountBeforeEvent82)
{
    ASSERT_TRUE(addProject("count"));
    DPAProjectTableModel model;
    ASSERT_TRUE(dpa::treeMng.activeByRow(0, true));
    model.flipActiveProject();
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    ASSERT_TRUE(waitFor([tree] { return tree->state == 4; }));
    struct Receiver : QObject {
        std::vector<int> types;
        std::vector<std::string> fileAt82;
        std::string path;
        void onCustomEvent(CustomEvent e)
        {
            types.push_back(e.type);
            if (e.type == 82) {
                std::ifstream in(path);
                fileAt82.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
    } receiver;
    receiver.path = dir.path() + "/quorvel-vka-project.json";
    CustomEventMng::doConnect(&receiver);
    // From another thread, as the expander does.
    std::thread grower([tree] { grow(tree, {"e2e4", "e7e5", "g1f3"}); });
    grower.join();
    ASSERT_TRUE(waitFor([&] { return !receiver.fileAt82.empty(); }));
    CustomEventMng::removeConnect(&receiver);
    EXPECT_NE(receiver.fileAt82.front().find("\"nodeCnt\" : 4"), std::string::npos) << receiver.fileAt82.front();
    EXPECT_EQ(dpa::treeMng.getRecordByRow(0)->nodeCnt, 4);
}

TEST_F(PanelStatusTree, TenScoreEventsGiveOneStatusRefreshAnd85StillSchedulesOne)
{
    recoverMode = true;   // no deferred start
    DPAWidget panel;
    recoverMode = false;
    const uint64_t before = panel.infoRefreshCount();
    for (int i = 0; i < 10; ++i) panel.onCustomEvent(CustomEvent{CustomEventType::vkaScoreChanged, 0, QString()});
    settle(1300);
    EXPECT_EQ(panel.infoRefreshCount(), before + 1);
    EXPECT_EQ(panel.findChild<QLabel*>("infoLabel")->text(), "No active tree");
    // A pending refresh does not swallow a forced one.
    panel.onCustomEvent(CustomEvent{CustomEventType::vkaScoreChanged, 0, QString()});
    panel.onCustomEvent(CustomEvent{CustomEventType::vkaProjectListChanged, 0, QString()});
    settle(1300);
    EXPECT_EQ(panel.infoRefreshCount(), before + 3);
    const uint64_t tables = panel.tableRefreshCount();
    for (int i = 0; i < 20; ++i) panel.onCustomEvent(CustomEvent{CustomEventType::vkaCurrentNodeChanged, 0, QString()});
    settle(1300);
    EXPECT_EQ(panel.tableRefreshCount(), tables + 1);
}

}  // namespace
