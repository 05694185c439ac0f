// The data-file dialog (own and all projects, copies, deletion, loading)
// and the merge dialog (which rows may be ticked, OK, the fold itself).
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QColor>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <cstdlib>

#include "analysistree/dialogs/dpabackupdlg.h"
#include "analysistree/dialogs/dpamergedlg.h"
#include "treetoolsfixture.h"

using namespace qvgtools;

namespace {

// Drives the data-file dialog and the merge dialog through their named widgets and models, on
// projects that are first written to disk by real tree saves. Results are judged by what the user
// would see (rows, button states, recorded prompts) and by the files left in the project folder.
// Both dialogs work in the background, so a check on rows or on a result comes after a wait for
// the loading or the job to end. The fold test is one long sequence: its node and score counts
// build on the steps before.
class BackupMergeTest : public ToolsTest {
protected:
    QTableView* view(QWidget& dlg) { return dlg.findChild<QTableView*>("tableView"); }

    void select(QWidget& dlg, int row)
    {
        QTableView* v = view(dlg);
        // ClearAndSelect with Rows makes this the sole selected row, so the load, copy and delete
        // buttons refer to one file whatever was selected before.
        v->selectionModel()->select(v->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QStringList names(QWidget& dlg)
    {
        QStringList out;
        QAbstractItemModel* m = view(dlg)->model();
        // Column 1 holds the file name; column 0 holds the project's idx.
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 1).data().toString();
        return out;
    }

    // Reading the model before this returns could show the rows of the previous listing, so each
    // step that lists the files again is followed by it.
    static bool waitLoaded(DPABackupDlg& dlg) { return waitFor([&] { return !dlg.isLoading(); }); }
};

}  // namespace

TEST_F(BackupMergeTest, DataFilesOfOneOrAllProjectsCopiesAndDeletion)
{
    addProject("zero");
    addProject("one");
    // Projects are numbered in the order they are added, so "one" has idx 1 and its data file is
    // quorvel-vka.1.json.
    dpa::Tree* t = activate(1);
    ASSERT_TRUE(t->save());
    {
        // Project 0 isn't the active one, so a tree of its own loads it and writes its file; that
        // tree is gone again when the block ends.
        dpa::Tree other(dpa::treeMng.records[0]);
        qvgtree::loadTree(other);
        ASSERT_TRUE(other.save());
    }
    DPABackupDlg dlg(*jobs);
    ASSERT_TRUE(waitLoaded(dlg));
    EXPECT_EQ(names(dlg), QStringList{"quorvel-vka.1.json"});
    auto* load = dlg.findChild<QToolButton*>("loadBtn");
    auto* clone = dlg.findChild<QToolButton*>("cloneBtn");
    auto* del = dlg.findChild<QToolButton*>("delBtn");
    // Nothing is selected yet, and all three buttons act on the selected file.
    EXPECT_FALSE(load->isEnabled() || clone->isEnabled() || del->isEnabled());

    // Two copies of the active project's file.
    select(dlg, 0);
    EXPECT_TRUE(load->isEnabled() && clone->isEnabled() && del->isEnabled());
    clone->click();
    ASSERT_TRUE(waitLoaded(dlg));
    // Listing the files again drops the selection, so the row is picked anew before the second
    // copy. Either row may be the source; the new name still comes out as ".2" of the data file.
    select(dlg, 0);
    clone->click();
    ASSERT_TRUE(waitLoaded(dlg));
    const std::string data = folder.vka("quorvel-vka.1.json");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(data + ".1")));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(data + ".2")));
    QStringList own = names(dlg);
    // Sorted because the order of a project's own rows is not part of what is checked here.
    own.sort();
    EXPECT_EQ(own, (QStringList{"quorvel-vka.1.json", "quorvel-vka.1.json.1", "quorvel-vka.1.json.2"}));
    EXPECT_FALSE(load->isEnabled());

    // Every project, by idx, the active one's rows green.
    dlg.findChild<QCheckBox*>("allDataFileCheckBox")->setChecked(true);
    ASSERT_TRUE(waitLoaded(dlg));
    QAbstractItemModel* m = view(dlg)->model();
    // One file of project zero plus the data file and two copies of project one: 1 + 3 = 4 rows.
    ASSERT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->index(0, 0).data().toInt(), 0);
    EXPECT_FALSE(m->index(0, 1).data(Qt::BackgroundRole).isValid());
    for (int r = 1; r < 4; ++r) {
        EXPECT_EQ(m->index(r, 0).data().toInt(), 1);
        EXPECT_EQ(m->index(r, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkGreen));
        EXPECT_EQ(m->index(r, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    }

    // No keeps the file; Yes removes exactly the one named.
    select(dlg, 0);
    // Row 0 is project zero's single file, as the rows go by idx. With No there is no new listing
    // to wait for, and the row stays selected for the second click.
    prompts.answerYes = false;
    del->click();
    ASSERT_EQ(prompts.count(prompts::Kind::question), 1);
    EXPECT_EQ(prompts.seen.back().title, "Delete a file");
    EXPECT_EQ(prompts.seen.back().text, "Are you sure to delete file quorvel-vka.0.json?");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder.vka("quorvel-vka.0.json"))));
    prompts.answerYes = true;
    del->click();
    ASSERT_TRUE(waitLoaded(dlg));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.vka("quorvel-vka.0.json"))));
    EXPECT_EQ(view(dlg)->model()->rowCount(), 3);

    // Load hands the file to the active tree, which reads it next.
    select(dlg, 0);
    load->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(t->state, 1);
}

TEST_F(BackupMergeTest, MergeRowsOkStateAndTheFold)
{
    // The three projects get idx 0, 1 and 2, and these are also their rows in the merge dialog:
    // big is the source, small the active target, fischer the one that can't be merged.
    dpa::TreeRecord* big = addProject("big");
    addProject("small");
    addProject("fischer", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", quorvel::ChessVariant::chess960);
    {
        dpa::Tree b(big);
        qvgtree::loadTree(b);
        // From the starting position two plies give 1 + 20 + 400 = 421 nodes. Only the 400 leaves
        // get a score, which makes 400 the most an import can bring.
        b.expandToPly(2);
        for (dpa::Node* n : b.nodeList) {
            if (n->children.empty()) n->oScore = 10;
        }
        ASSERT_TRUE(b.save());
    }
    dpa::Tree* t = activate(1);
    // The target holds just the root and its 20 replies, 21 nodes, so all of big's second ply is
    // new to it.
    t->expandToPly(1);

    // Gives back a fresh dialog with big ticked, after checking that OK follows the tick both
    // ways. It expects OK to be disabled at the start, so a tick left over from an earlier dialog
    // would fail here.
    auto openAndTick = [&](DPAMergeDlg::Purpose purpose) {
        auto dlg = std::make_unique<DPAMergeDlg>(*jobs, purpose);
        QAbstractItemModel* m = view(*dlg)->model();
        QPushButton* ok = dlg->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(m->flags(m->index(1, 1)), Qt::NoItemFlags);   // the active project
        EXPECT_EQ(m->flags(m->index(2, 1)), Qt::NoItemFlags);   // another variant
        EXPECT_FALSE(m->setData(m->index(2, 1), Qt::Checked, Qt::CheckStateRole));
        EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsUserCheckable);
        EXPECT_EQ(m->index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_TRUE(m->setData(m->index(0, 1), Qt::Checked, Qt::CheckStateRole));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(m->setData(m->index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_FALSE(ok->isEnabled());
        m->setData(m->index(0, 1), Qt::Checked, Qt::CheckStateRole);
        return dlg;
    };
    auto run = [&](DPAMergeDlg& dlg) {
        // The prompts pile up over the whole test, so the count before the job is kept to prove
        // that this job showed exactly one box.
        const size_t before = prompts.seen.size();
        dlg.accept();
        EXPECT_TRUE(waitFor([&] { return !dlg.isWorking(); }));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(prompts.seen.size(), before + 1);
        return prompts.seen.back();
    };

    auto dlg = openAndTick(DPAMergeDlg::importEvaluations);
    EXPECT_EQ(run(*dlg).text.left(38), "Projects read: 1, evaluations imported");   // ply-1 nodes of big carry none
    dlg = openAndTick(DPAMergeDlg::merge);
    prompts::Prompt box = run(*dlg);
    EXPECT_EQ(box.title, "Merge trees");
    EXPECT_TRUE(box.text.startsWith("Projects merged: 1, nodes added: 400")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("fischer"));
    // 21 nodes of its own plus the 400 added.
    EXPECT_EQ(t->nodeCount(), 421u);
    dlg = openAndTick(DPAMergeDlg::merge);   // the ticks were cleared
    EXPECT_TRUE(run(*dlg).text.startsWith("Projects merged: 1, nodes added: 0"));

    // Evaluations fill the empty nodes only, propagate, and reach the file.
    // (the merge brought big's scores along with its nodes: cleared first).
    t->resetAllScores(true);
    // Indices 0 to 20 are the nodes small had before the merge, so 21 to 30 are ten of the 400
    // merged leaves. With these already scored, 400 - 10 = 390 are left for the import to fill.
    for (size_t i = 21; i < 31; ++i) t->nodeList[i]->oScore = -7;
    t->updateNodeInfo(true);
    dlg = openAndTick(DPAMergeDlg::importEvaluations);
    box = run(*dlg);
    EXPECT_EQ(box.title, "Import evaluations");
    EXPECT_TRUE(box.text.startsWith("Projects read: 1, evaluations imported: 390")) << box.text.toStdString();
    EXPECT_EQ(t->nodeList[21]->oScore, -7);
    // The root's score was reset above and no score was set on it directly, so a value here must
    // have come up from the leaves.
    EXPECT_NE(t->root->score, dpa::ScoreNull);
    ASSERT_GE(t->saveCountdown, 0);
    // The save is put off by a countdown that goes below zero when it is done. Ticks are made by
    // hand, at most 60, so a save that never comes can't hang the test.
    for (int i = 0; i < 60 && t->saveCountdown >= 0; ++i) dpa::treeMng.tickWork();
    // Counts the nodes in the saved file whose second value is 10, which leaves out the ten nodes
    // set to -7.
    const std::string cmd = "jq '[.nodes[] | select(.v[1] == 10)] | length' " + folder.vka("quorvel-vka.1.json");
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[64] = {0};
    ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
    pclose(p);
    EXPECT_EQ(std::atoi(buf), 390);
}
