// Each tool closed while its job still runs on a large tree: the dialog
// goes at once, the job ends on its own, its result is dropped, and the
// tree is not deleted under it.
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

#include "analysistree/dialogs/dpaexportdlg.h"
#include "analysistree/dialogs/dpaimportexportdlg.h"
#include "analysistree/dialogs/dpamergedlg.h"
#include "analysistree/dialogs/dpaverifydlg.h"
#include "analysistree/graph/dpagraphviewer.h"
#include "treetoolsfixture.h"
#include "uikit/paths/patheditwidget.h"

using namespace qvgtools;

namespace {

class ToolsClosingTest : public ToolsTest {
protected:
    void closeEachToolWhileItsJobRuns(int ply, size_t nodes);
};

// On a tree grown to ply (nodes positions), beside a second project of
// three plies: each tool closed at once, then the panel's jobs ended with a
// verification under way, as the window's close does.
void ToolsClosingTest::closeEachToolWhileItsJobRuns(int ply, size_t nodes)
{
    dpa::TreeRecord* other = addProject("other");
    addProject("big");
    {
        dpa::Tree t(other);
        qvgtree::loadTree(t);
        t.expandToPly(3);
        ASSERT_TRUE(t.save());
    }
    dpa::Tree* t = activate(1);
    ASSERT_NE(t, nullptr);
    t->expandToPly(ply);
    ASSERT_EQ(t->nodeCount(), nodes);
    for (dpa::Node* n : t->nodeList) n->oScore = 1;
    auto running = [&] {
        for (int k = 0; k < TreeToolJobs::kindCount; ++k) {
            if (jobs->isRunning(static_cast<TreeToolJobs::Kind>(k))) return true;
        }
        return false;
    };
    const std::string scratch = folder.dir.path();
    std::vector<std::function<void()>> closings = {
        [&] { DPAVerifyDlg dlg(*jobs, nullptr); },
        [&] {
            DPAImportExportDlg dlg(*jobs);
            dlg.findChild<QRadioButton*>("exportRB")->click();
            dlg.findChild<PathEditWidget*>("pathEditWidget")->setPath(QString::fromStdString(scratch + "/a.epd"));
            dlg.accept();
        },
        [&] {
            DPAImportExportDlg dlg(*jobs);
            dlg.findChild<QRadioButton*>("importRB")->click();
            dlg.findChild<PathEditWidget*>("pathEditWidget")->setPath(QString::fromStdString(scratch + "/a.epd"));
            dlg.accept();
        },
        [&] {
            DPAExportDlg dlg(*jobs);
            dlg.findChild<QComboBox*>("bookTypeComboBox")->setCurrentIndex(1);
            dlg.findChild<PathEditWidget*>("pathEditWidget")->setPath(QString::fromStdString(scratch + "/a.pgn"));
            dlg.accept();
        },
        [&] {
            DPAMergeDlg dlg(*jobs, DPAMergeDlg::merge);
            other->selected = true;
            dlg.accept();
        },
        [&] {
            auto* viewer = new DPAGraphViewer(*jobs);
            viewer->show();
            viewer->close();
        },
    };
    for (size_t i = 0; i < closings.size(); ++i) {
        SCOPED_TRACE(i);
        closings[i]();
        jobs->waitAll();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(running());
        EXPECT_EQ(t->pins.load(), 0);
    }
    EXPECT_TRUE(prompts.seen.empty());   // no result box of a closed dialog
    EXPECT_EQ(t->nodeCount(), nodes);          // the merge of the three plies added nothing new

    // The window closes with a verification running: its jobs are joined
    // before the tree goes.
    delete new DPAVerifyDlg(*jobs, nullptr);
    jobs.reset();
    EXPECT_EQ(t->pins.load(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(prompts.seen.empty());
}

TEST_F(ToolsClosingTest, ClosingEachToolWhileItsJobRuns)
{
    closeEachToolWhileItsJobRuns(4, 77796);
}

// The same on the 898,812 positions of five plies: about 30 s, several
// minutes under a sanitizer, so run on request
// (--gtest_also_run_disabled_tests --gtest_filter='*MillionNode*').
TEST_F(ToolsClosingTest, DISABLED_ClosingEachToolWhileItsJobRunsOnTheMillionNodeTree)
{
    closeEachToolWhileItsJobRuns(5, 898812);
}

}  // namespace
