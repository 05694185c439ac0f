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

TEST_F(ToolsTest, ClosingEachToolWhileItsJobRuns)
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
    t->expandToPly(4);
    for (dpa::Node* n : t->nodeList) n->oScore = 1;
    auto running = [&] {
        for (int k = 0; k < TreeToolJobs::kindCount; ++k) {
            if (jobs->isRunning(static_cast<TreeToolJobs::Kind>(k))) return true;
        }
        return false;
    };
    std::vector<std::function<void()>> closings = {
        [&] { DPAVerifyDlg dlg(*jobs, nullptr); },
        [&] {
            DPAImportExportDlg dlg(*jobs);
            dlg.findChild<QRadioButton*>("exportRB")->click();
            dlg.findChild<PathEditWidget*>("pathEditWidget")->setPath(QString::fromStdString(folder.dir.file("a.epd")));
            dlg.accept();
        },
        [&] {
            DPAExportDlg dlg(*jobs);
            dlg.findChild<QComboBox*>("bookTypeComboBox")->setCurrentIndex(1);
            dlg.findChild<PathEditWidget*>("pathEditWidget")->setPath(QString::fromStdString(folder.dir.file("a.pgn")));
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
    EXPECT_EQ(t->nodeCount(), 77796u);   // the merge of the three plies added nothing new
}
