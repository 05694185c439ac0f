// The node table and the tree view over a live tree: sorting, the
// "Ignored" mark on a sorted row, texts, keys, and Qt's model checks while
// another thread grows and scores the tree.
#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "analysistree/node/dpanodetablemodel.h"
#include "analysistree/node/dpanodewidget.h"
#include "analysistree/treeview/dpatreemodel.h"
#include "analysistree/treeview/dpatreewidget.h"
#include "panelfixture.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/treenodetableview.h"

using namespace qvgpanel;

namespace {

// Checks the node table, the outline model and their widgets against one live project tree. SetUp
// grows a few short lines, leaving the root with three children, one position reached by two move
// orders and one line that returns to the start. The models take no tree as argument, so a test
// changes the shared tree, calls refresh() or loadTree(), and reads rows back. Direct access to
// nodes is made under treeMutex where scores and flags are written, and one test lets a second
// thread write while the models read.
class NodeTreeTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_TRUE(addProject("walk"));
        tree = activate(0);
        ASSERT_TRUE(tree);
        for (const char* m : {"e2e4", "d2d4", "g1f3"}) grow(tree, {m});
        // Transpositions and a repetition back to the root.
        grow(tree, {"g1f3", "d7d5", "d2d4"});
        // The same position as the line above in another move order, so its node gets two parents.
        // Both lines begin with moves already there, which keeps the root at three children.
        grow(tree, {"d2d4", "d7d5", "g1f3"});
        grow(tree, {"g1f3", "g8f6", "f3g1", "f6g8"});
        // The table lists the children of the current node, so the tests start from the root's
        // three moves.
        tree->moveFirst();
    }
    // Scores of the root's children as stored (side to move in the child).
    void score(const char* from, int stored, uint16_t depth = 0)
    {
        // Held until the root's score is derived again, so no other thread holding the lock sees
        // new child scores beside an old root score.
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        for (auto& c : tree->root->children) {
            if (c.move.from == fromSquare(from)) {
                // Stored from the view of the side to move in the child, here Black, so -50 is
                // displayed as +0.50. Both the node's own score and the derived one are set, to
                // keep them in agreement.
                c.node->oScore = c.node->score = stored;
                c.node->depth = depth;
            }
        }
        tree->root->propagateScoreFromChildren(true);
    }
    // Squares run from a8 = 0 to h1 = 63: "e2" gives 4 + (7 - 1) * 8 = 52.
    static int fromSquare(const char* sq) { return (sq[0] - 'a') + (7 - (sq[1] - '1')) * 8; }
    dpa::Tree* tree = nullptr;
};

QStringList column(const QAbstractItemModel& m, int col)
{
    // Reads the display texts from top to bottom, so one comparison checks both the wording and
    // the row order.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, col)).toString();
    return out;
}

TEST_F(NodeTreeTest, SortsByScoreBothWaysAndEveryColumnOrders)
{
    score("e2", -50);   // shown +0.50
    score("d2", 20);    // shown -0.20
    DPANodeTableModel m;
    m.sort(2, Qt::DescendingOrder);
    m.refresh();
    ASSERT_EQ(m.rowCount(), 3);
    // The move without a score sorts below all numbers, hence last here and first in ascending
    // order.
    EXPECT_EQ(column(m, 2), (QStringList{"+0.50", "-0.20", ""}));
    m.sort(2, Qt::AscendingOrder);
    m.refresh();
    EXPECT_EQ(column(m, 2), (QStringList{"", "-0.20", "+0.50"}));
    // Every column, both ways: a permutation, the reverse order of keys.
    for (int c = 0; c < 8; ++c) {
        for (Qt::SortOrder o : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            m.sort(c, o);
            m.refresh();
            std::vector<int> seen;
            // Collects the sorted row behind each visible row. Sorted, the list must be 0, 1, 2,
            // which fails if a child is lost or listed twice.
            for (int r = 0; r < m.rowCount(); ++r) seen.push_back(m.rowToSortedRow(r));
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(seen, (std::vector<int>{0, 1, 2})) << c;
        }
    }
    m.sort(0, Qt::AscendingOrder);
    m.refresh();
    QStringList moves;
    for (int r = 0; r < 3; ++r) moves << m.rowAt(r)->moveText;
    QStringList sorted = moves;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(moves, sorted);
    m.sort(7, Qt::DescendingOrder);
    m.refresh();
    EXPECT_GE(m.rowAt(0)->subtreeCnt, m.rowAt(1)->subtreeCnt);
    // Qt's flags: 0x81 is left plus vertically centred, 0x84 is centred both ways.
    EXPECT_EQ(m.data(m.index(0, 0), Qt::TextAlignmentRole).toInt(), 0x81);
    EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).toInt(), 0x84);
}

TEST_F(NodeTreeTest, IgnoredOnASortedRowClosesThatChildAndTheParentFollowsAtOnce)
{
    score("e2", -50);
    score("d2", 20);
    score("g1", 30);
    tree->updateNodeInfo(true);
    DPANodeTableModel m;
    m.sort(2, Qt::DescendingOrder);
    m.refresh();
    // Makes sure the row about to be marked is e4, as the checks below look for its square.
    ASSERT_EQ(m.rowAt(0)->moveText.right(2), "e4");
    EXPECT_TRUE(m.data(m.index(0, 0), Qt::ForegroundRole).value<QColor>() == QColor(Qt::blue));
    // The view row has to be translated back to the child it stands for. Taken as a plain index
    // into the root's children, it could close a different move.
    ASSERT_TRUE(m.setData(m.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        for (const auto& c : tree->root->children) {
            EXPECT_EQ(c.node->isClosed(), c.move.from == fromSquare("e2"));
        }
        // At once: the root's score is the best move left's (Nf3 carries
        // the root's own score through the repetition), and the best line
        // leaves the ignored move.
        int best = dpa::ScoreNull;
        // Child scores are the opponent's view, so the lowest one is best for the root: with 20
        // left as the lowest, the root would be -20. The value is computed instead of written down
        // because the score of Nf3 can change along with the root's.
        for (const auto& c : tree->root->children) {
            if (c.node->isClosed()) {
                EXPECT_FALSE(c.node->has(dpa::Node::bestLine));
            } else if (best == dpa::ScoreNull || c.node->score < best) {
                best = c.node->score;
            }
        }
        EXPECT_EQ(tree->root->score, -best);
    }
    EXPECT_GE(tree->saveCountdown.load(), 0);
    m.refresh();
    EXPECT_EQ(m.data(m.index(0, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
    // Only the "Ignored" column takes a check mark; the same call on the score column must be
    // refused.
    EXPECT_FALSE(m.setData(m.index(0, 2), Qt::Checked, Qt::CheckStateRole));
}

TEST_F(NodeTreeTest, EvaluatedColumnByViewModeAndDelegateNumbers)
{
    score("e2", -50, 25);
    DPANodeTableModel m;
    DPANodeTableDelegate d(&m);
    m.sort(2, Qt::DescendingOrder);
    // Indexed by view mode. The entry for mode 1 is a placeholder, since that mode adds more text
    // after the depth and only its beginning is compared.
    const char* expected[] = {"+0.50", "", "+0.50/25", "+0.50"};
    for (int mode = 0; mode < 4; ++mode) {
        Settings::instance->vka_evalViewMode = mode;
        m.refresh();
        if (mode != 1) EXPECT_EQ(m.data(m.index(0, 5)).toString(), expected[mode]) << mode;
        else EXPECT_TRUE(m.data(m.index(0, 5)).toString().startsWith("+0.50/25")) << mode;
        // The last row has no evaluation, so its text stays empty in every mode.
        EXPECT_EQ(m.data(m.index(2, 5)).toString(), "");
    }
    EXPECT_TRUE(d.htmlText(0).startsWith("1.&nbsp;&nbsp;"));
    // Steps into e4, the top row because it alone has a score.
    tree->moveForwardByKey(m.rowAt(0)->key);
    grow(tree, {"e2e4", "e7e5", "g1f3", "b8c6"});
    tree->moveForwardByKey(tree->currentNode->children.front().node->hashKey);
    tree->moveForwardByKey(tree->currentNode->children.front().node->hashKey);
    m.refresh();
    ASSERT_EQ(m.stepCount(), 3);
    // Three half moves have been played (e4, e5, Nf3), so the next is Black's second move, written
    // with "2..." instead of "1.".
    EXPECT_TRUE(d.htmlText(0).startsWith("2...&nbsp;&nbsp;")) << d.htmlText(0).toStdString();
}

TEST_F(NodeTreeTest, TreeViewTextsAndTranspositions)
{
    score("e2", -50);
    DPATreeModel m;
    m.loadTree();
    ASSERT_EQ(m.rowCount(), 3);
    QStringList top;
    for (int r = 0; r < 3; ++r) top << m.htmlText(m.index(r, 0));
    EXPECT_TRUE(top.filter("1. e4").size() == 1) << top.join("|").toStdString();
    EXPECT_TRUE(top.filter("darkgreen\">+0.50").size() == 1);
    EXPECT_TRUE(top.filter("#aaaaaa\">#").size() >= 1);
    // Nf3 d5 d4 and d4 d5 Nf3 meet: the meeting node under both.
    auto childTexts = [&](const QModelIndex& parent) {
        // Children are loaded on demand, so rowCount(parent) may not be used before the fetch.
        // Some callers below ignore the returned texts and call this for the fetch alone.
        if (m.canFetchMore(parent)) m.fetchMore(parent);
        QStringList out;
        for (int r = 0; r < m.rowCount(parent); ++r) out << m.htmlText(m.index(r, 0, parent));
        return out;
    };
    // The position after 1.Nf3 d5 2.d4 and 1.d4 d5 2.Nf3 shows under both.
    std::map<uint64_t, int> thirdLevel;
    for (int r = 0; r < 3; ++r) {
        const QModelIndex first = m.index(r, 0);
        childTexts(first);
        for (int k = 0; k < m.rowCount(first); ++k) {
            const QModelIndex second = m.index(k, 0, first);
            // An index must give back the parent it was made from, or a Qt view would lose its
            // place in the tree.
            EXPECT_EQ(second.parent(), first);
            childTexts(second);
            for (int j = 0; j < m.rowCount(second); ++j) {
                const QModelIndex third = m.index(j, 0, second);
                EXPECT_EQ(third.parent(), second);
                // Counts by position key, so a node shown under two parents reaches 2.
                ++thirdLevel[m.getItem(third)->key];
            }
        }
    }
    int shared = 0;
    // The comparison adds 1 for each key seen exactly twice. Only the shared position qualifies;
    // the one after Nf3 Nf6 Ng1 is seen once.
    for (const auto& k : thirdLevel) shared += k.second == 2;
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(m.htmlText(QModelIndex()), "null");
    // The repetition back to the root: the root mark.
    bool rootShown = false;
    // Needs std::function because the lambda calls itself. childTexts fetches each level before
    // the loop below asks for its rows.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& p, int depth) {
        for (const QString& t : childTexts(p)) rootShown |= t.contains("root</font>");
        // The longest line grown is four plies and depth 4 reads the texts of a fifth, so every
        // row is covered while the recursion stays bounded.
        if (depth >= 4) return;
        for (int r = 0; r < m.rowCount(p); ++r) walk(m.index(r, 0, p), depth + 1);
    };
    walk(QModelIndex(), 0);
    // The way back to the root leads up the tree: no row shows it, but
    // the root's own text carries the mark.
    EXPECT_FALSE(rootShown);
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        // nodeText reads the live nodes directly, so the lock is held for these calls.
        EXPECT_TRUE(DPATreeModel::nodeText(tree, tree->root, true).endsWith("<font color=\"red\">root</font>"));
        dpa::Node* e4 = tree->root->children.front().node;
        e4->set(dpa::Node::closed);
        EXPECT_TRUE(DPATreeModel::nodeText(tree, e4, true).endsWith("<font color=\"red\">ignored</font>"));
        // Takes the mark off again so that the tree is left as it was grown.
        e4->clear(dpa::Node::closed);
    }
}

TEST_F(NodeTreeTest, ModelChecksHoldWhileAnotherThreadGrowsAndScores)
{
    DPANodeTableModel table;
    DPATreeModel outline;
    // With Fatal, a broken model rule ends the run at the signal or call that exposed it. The
    // testers are declared after the models and are therefore destroyed before them.
    QAbstractItemModelTester tableTester(&table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester outlineTester(&outline, QAbstractItemModelTester::FailureReportingMode::Fatal);
    outline.loadTree();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // The writer cycles through these eight replies; once they have all been played, the later
        // turns mainly change the scores.
        const char* replies[] = {"e7e5", "c7c5", "e7e6", "c7c6", "d7d6", "g8f6", "b8c6", "g7g6"};
        int i = 0;
        while (!stop) {
            grow(tree, {"e2e4", replies[i % 8], "g1f3"});
            {
                // The main thread's models read the same nodes, so the walk over nodeList and the
                // score update are one locked step.
                std::lock_guard<std::mutex> guard(tree->treeMutex);
                for (dpa::Node* n : tree->nodeList) {
                    // Gives leaves a value from -45 to 44 that changes each turn, so the sort
                    // order keeps shifting under the table.
                    if (n->children.empty()) n->oScore = n->score = (i * 7) % 90 - 45;
                }
                tree->root->propagateScoreFromChildren(true);
            }
            ++i;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int round = 0; round < 60; ++round) {
        // Eight is even, so a column always gets the same direction here: even columns descending,
        // odd ones ascending.
        table.sort(round % 8, round % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        table.refresh();
        // Rounds 0, 10, 20 and so on rebuild the outline; the others update the texts of rows that
        // stay, so both ways of changing the model are checked.
        if (round % 10 == 0) outline.loadTree();
        else outline.refreshTexts();
        for (int r = 0; r < outline.rowCount(); ++r) {
            const QModelIndex i = outline.index(r, 0);
            if (outline.canFetchMore(i)) outline.fetchMore(i);
        }
        // Runs whatever the models and testers have queued on this thread while the writer is
        // still busy.
        QCoreApplication::processEvents();
    }
    // Must be reached on every path: destroying a thread that was not joined terminates the
    // program. That is why the loop above has no check that returns early.
    stop = true;
    writer.join();
}

TEST_F(NodeTreeTest, TreeViewKeysAndEnterTogglesARow)
{
    DPATreeWidget tab;
    tab.loadTree();
    tab.show();
    auto* view = tab.findChild<DPATreeView*>("treeView");
    ASSERT_TRUE(view);
    QSignalSpy back(view, &DPATreeView::signalGoBack);
    QSignalSpy enter(view, &DPATreeView::signalKeyEnter);
    QSignalSpy shown(&tab, &DPATreeWidget::signalShowBoard);
    view->setFocus();
    // Row 0 first, then the view's own step down.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 1);
    // One key press shows two boards, first for row 0 and then for row 1.
    EXPECT_GE(shown.count(), 2);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->currentIndex().row(), 2);
    QTest::keyClick(view, Qt::Key_PageUp);
    // All three rows fit on one page, so Page Up goes straight to the top.
    EXPECT_EQ(view->currentIndex().row(), 0);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(back.count(), 1);
    // Home and Backtab send the same signal and differ in its argument, true and then false.
    // takeFirst removes the record, so the next check sees the later signal.
    EXPECT_TRUE(back.takeFirst().at(0).toBool());
    QTest::keyClick(view, Qt::Key_Backtab);
    EXPECT_FALSE(back.takeFirst().at(0).toBool());
    const QModelIndex row = view->currentIndex();
    // The second pass repeats the toggling on rows rebuilt by loadTree; only the row number of the
    // old index is used after that.
    for (int reload = 0; reload < 2; ++reload) {
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_TRUE(view->isExpanded(view->currentIndex()));
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_FALSE(view->isExpanded(view->currentIndex()));
        tab.loadTree();
        view->setCurrentIndex(view->model()->index(row.row(), 0));
    }
    // Two passes with two Return presses each.
    EXPECT_GE(enter.count(), 4);
}

TEST_F(NodeTreeTest, NodePanelWalksPreviewsAndARemovalLeavesNothingStale)
{
    DPANodeWidget panel;
    DPATreeWidget treeTab;
    treeTab.loadTree();
    // Without this link the outline would still list the deleted branch; its row count is checked
    // below.
    QObject::connect(&panel, &DPANodeWidget::signalNodesRemoved, &treeTab, &DPATreeWidget::loadTree);
    panel.updateDisplayingData();
    auto* view = panel.findChild<TreeNodeTableView*>("tableView");
    DPANodeTableModel* m = panel.tableModel();
    ASSERT_EQ(m->rowCount(), 3);
    QSignalSpy shown(&panel, &DPANodeWidget::signalShowBoard);
    // The second argument selects the action: 2 previews the row's position, while 0, used further
    // down, steps into it.
    panel.enterRow(0, 2);
    EXPECT_EQ(shown.count(), 1);
    // A stale row: a copy taken before a removal previews nothing.
    const uint64_t key = m->rowAt(0)->key;
    view->selectRow(0);
    // Set beforehand, since the removal asks for confirmation and deletes only on a yes.
    prompts.answerYes = true;
    panel.removeSelectedNode();
    ASSERT_GE(prompts.seen.size(), 2u);
    EXPECT_EQ(prompts.seen.back().title, "Delete a branch");
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(treeTab.treeModel()->rowCount(), 2);
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        EXPECT_EQ(tree->findNode(key), nullptr);
    }
    shown.clear();
    std::unique_ptr<quorvel::BoardCore> b(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
    // Positions are looked up by key, so a key whose node is gone gives false instead of a board
    // from a stale pointer.
    EXPECT_FALSE(tree->updateBoardByKey(b.get(), key, true));
    // Stepping in and back.
    panel.enterRow(0, 0);
    EXPECT_EQ(m->stepCount(), 1);
    QTest::keyClick(view, Qt::Key_Left);
    // Gives the step back time to take effect before the count is read.
    settle(300);
    EXPECT_EQ(m->stepCount(), 0);
}

}  // namespace
