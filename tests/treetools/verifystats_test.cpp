// The verification dialog (its job's progress, the findings table and its
// copied text, a result handed in) and the statistics dialog's table.
#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "analysistree/dialogs/dpastatsdlg.h"
#include "analysistree/dialogs/dpaverifydlg.h"
#include "treetoolsfixture.h"

using namespace qvgtools;

namespace {

// Builds both dialogs directly and reads their widgets by object name. The tests call addProject
// and then activate before they open a dialog, because neither constructor takes a tree: the
// dialogs have to find the active one themselves. A null second argument makes DPAVerifyDlg run
// its job on the fixture's threads, and runVerify collects the messages; a pointer to findings
// fills the dialog at once. The statistics test edits the live tree between dialogs and compares
// each new table with the change.
class VerifyStatsTest : public ToolsTest {
protected:
    // The messages the dialog's job announced, then whether it finished.
    std::vector<QString> runVerify()
    {
        // Declared before dlg, so it outlives the dialog and the reference held by the connected
        // lambda stays valid.
        std::vector<QString> seen;
        DPAVerifyDlg dlg(*jobs, nullptr);
        QObject::connect(&dlg, &DPAVerifyDlg::signalMessage, [&](const QString& m) { seen.push_back(m); });
        // Only the message for a clean tree ends the wait. A project with findings would run into
        // waitFor's 30 seconds and fail here, so this helper suits sound trees alone.
        EXPECT_TRUE(waitFor([&] { return !seen.empty() && seen.back() == "The project has no issue!"; }));
        return seen;
    }

    // findChild gives null for an unknown object name, so "tableView" has to match the name set in
    // both dialogs.
    QAbstractItemModel* table(QWidget& dlg) { return dlg.findChild<QTableView*>("tableView")->model(); }
};

}  // namespace

TEST_F(VerifyStatsTest, TheJobAnnouncesEachPercentageOnceThenTheResult)
{
    addProject("one");
    dpa::Tree* t = activate(0);
    ASSERT_EQ(t->nodeCount(), 1u);
    std::vector<QString> seen = runVerify();
    // With a single node the progress goes straight to 100, so one percentage is announced.
    EXPECT_EQ(seen, (std::vector<QString>{"Working, progress: 100%", "The project has no issue!"}));

    // 300 reachable nodes: the root, its 20 moves and 279 of the 400 replies.
    t->expandToPly(2);
    // Two plies give 1 + 20 + 400 = 421 nodes, and 121 are taken off the end. The childless check
    // ensures that each removal costs exactly one node, so the count cannot skip past 300.
    while (t->nodeCount() > 300) {
        dpa::Node* leaf = t->nodeList.back();
        ASSERT_TRUE(leaf->children.empty());
        t->removeBranch(leaf);
    }
    ASSERT_EQ(t->nodeCount(), 300u);
    seen = runVerify();
    // 101 percentages from 0 to 100 plus the result line. At three nodes per percent no value is
    // skipped, and a repeated one would raise the count.
    ASSERT_EQ(seen.size(), 102u);
    for (int p = 0; p <= 100; ++p) EXPECT_EQ(seen[static_cast<size_t>(p)], QString("Working, progress: %1%").arg(p));
}

TEST_F(VerifyStatsTest, FindingsShowTwoRowsAndCopyPaddedNames)
{
    addProject("t");
    activate(0);
    const DPAVerifyDlg::Errors found{{dpa::TreeError::unreachableNodes, 3}, {dpa::TreeError::illegalMoves, 1}};
    DPAVerifyDlg dlg(*jobs, &found);
    EXPECT_FALSE(jobs->isRunning(TreeToolJobs::verify));
    QAbstractItemModel* m = table(dlg);
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data().toString(), "Unreachable");
    EXPECT_EQ(m->index(0, 1).data().toULongLong(), 3u);
    EXPECT_EQ(m->index(1, 0).data().toString(), "Illegal moves");
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Error");
    EXPECT_EQ(m->headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 2);
    EXPECT_FALSE(dlg.findChild<QTableView*>("tableView")->isHidden());
    dlg.findChild<QPushButton*>("copyBtn")->click();
    // Both names fill 15 columns before the colon: 11 letters and four blanks, 13 characters and
    // two.
    EXPECT_EQ(QApplication::clipboard()->text(), "Unreachable    : 3\nIllegal moves  : 1\n");
    EXPECT_EQ(dlg.findChild<QLabel*>("infoLabel")->text(), "The summary text is coppied into clipboard");
}

TEST_F(VerifyStatsTest, AnEmptyResultHandedInStartsNoJob)
{
    addProject("t");
    activate(0);
    const DPAVerifyDlg::Errors none;
    // The pointer decides, not the content: an empty result still counts as one, so no job starts
    // and the table and copy button stay hidden.
    DPAVerifyDlg dlg(*jobs, &none);
    EXPECT_FALSE(jobs->isRunning(TreeToolJobs::verify));
    EXPECT_EQ(dlg.findChild<QLabel*>("infoLabel")->text(), "The project has no issue!");
    EXPECT_TRUE(dlg.findChild<QTableView*>("tableView")->isHidden());
    EXPECT_TRUE(dlg.findChild<QPushButton*>("copyBtn")->isHidden());
}

TEST_F(VerifyStatsTest, StatisticsRowsValuesAndCopiedText)
{
    addProject("stats");
    dpa::Tree* t = activate(0);
    {
        // A single node: one leaf, no branching.
        DPAStatsDlg dlg;
        QAbstractItemModel* m = table(dlg);
        ASSERT_EQ(m->rowCount(), 18);
        EXPECT_EQ(m->index(2, 1).data().toString(), "1");
        for (int row : {5, 6, 7}) EXPECT_EQ(m->index(row, 1).data().toString(), "0") << row;
    }
    // Two moves, three replies below the first: 2.5 children a parent.
    std::vector<dpa::Node*> first = grow(t, t->root, {"e2e4", "d2d4"});
    // Five links over two parents make the 2.5 expected in row 5; the largest family, three
    // replies, is row 6.
    grow(t, first[0], {"e7e5", "d7d5", "c7c5"});
    t->elapsedSeconds = 3725;
    DPAStatsDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Stats of project stats");
    QAbstractItemModel* m = table(dlg);
    ASSERT_EQ(m->rowCount(), 18);
    // 3725 = 1 * 3600 + 2 * 60 + 5.
    EXPECT_EQ(m->index(0, 1).data().toString(), "1:02:05");
    EXPECT_EQ(m->index(5, 0).data().toString(), "Average branching factor");
    // %L1 writes the decimal separator of the default locale, so the check also holds where that
    // is a comma.
    EXPECT_EQ(m->index(5, 1).data().toString(), QString("%L1").arg(2.5));
    EXPECT_EQ(m->index(6, 1).data().toString(), "3");
    dlg.findChild<QPushButton*>("copyBtn")->click();
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 18);
    // Padded to "Engine average move nodes", the longest name.
    EXPECT_EQ(lines[0], QString("Elapsed").leftJustified(25) + ": 3725");
    // The copied text carries raw figures instead of the displayed ones: seconds for the time, and
    // 25 for the 2.5 in the table.
    EXPECT_EQ(lines[5], QString("Average branching factor").leftJustified(25) + ": 25");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("fenLineEdit")->text(),
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

    // A crash and unreachable nodes add their rows, the last one red.
    t->engineCrashes = 1;
    // The tree has six nodes, so the last one and index 1 are different nodes and the count is 2.
    t->nodeList.back()->set(dpa::Node::unreachable);
    t->nodeList[1]->set(dpa::Node::unreachable);
    DPAStatsDlg again;
    m = table(again);
    ASSERT_EQ(m->rowCount(), 20);
    EXPECT_EQ(m->index(18, 0).data().toString(), "Engine crashes");
    EXPECT_EQ(m->index(19, 0).data().toString(), "Error: unreachable nodes");
    EXPECT_EQ(m->index(19, 1).data().toString(), "2");
    EXPECT_EQ(m->index(19, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(m->index(18, 1).data(Qt::ForegroundRole).isValid());
    t->engineCrashes = 0;
    DPAStatsDlg noCrash;
    EXPECT_EQ(table(noCrash)->rowCount(), 19);
    // This dialog was opened while the crash was still recorded. It copies its own 20 rows,
    // although a dialog opened now has 19.
    again.findChild<QPushButton*>("copyBtn")->click();
    EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 20);
}
