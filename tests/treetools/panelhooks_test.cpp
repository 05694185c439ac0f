// The panel's hooks into the tools: event 87 after a load that found an
// illegal move opens the verification dialog on it, event 88 opens one
// graph window and raises it the second time, and the project list's
// buttons open their dialogs.
#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

#include "analysistree/dialogs/dpaverifydlg.h"
#include "analysistree/panel/dpawidget.h"
#include "analysistree/project/dpaprojectwidget.h"
#include "analysistree/tree/node.h"
#include "treetoolsfixture.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/settings.h"

using namespace qvgtools;

namespace {

class PanelHooksTest : public ToolsTest {
protected:
    // The panel's start-up reload of the project file would drop the
    // records the test made.
    void SetUp() override
    {
        ToolsTest::SetUp();
        recoverMode = true;
    }
    void TearDown() override
    {
        recoverMode = false;
        ToolsTest::TearDown();
    }
};

}  // namespace

TEST_F(PanelHooksTest, AnIllegalMoveOpensTheVerificationAfterTheLoad)
{
    addProject("broken");
    {
        dpa::Tree t(dpa::treeMng.records[0]);
        qvgtree::loadTree(t);
        t.expandToPly(1);
        ASSERT_TRUE(t.save());
    }
    // The root's first move becomes a pawn's jump from e2 to e5.
    quorvel::MoveFull jump(52, 28, 0, quorvel::Piece(quorvel::PAWN, quorvel::Side::white));
    const std::string edit = "python3 -c \"import json,sys\nd=json.load(open(sys.argv[1]))\nd['nodes'][0]['c'][0]=" +
                             std::to_string(dpa::Node::packMove(jump)) +
                             "\njson.dump(d,open(sys.argv[1],'w'))\" " + folder.vka("quorvel-vka.0.json");
    ASSERT_EQ(std::system(edit.c_str()), 0);
    dpa::Tree* t = activate(0);
    ASSERT_EQ(t->errors.count(dpa::TreeError::illegalMoves), 1u);
    EXPECT_EQ(t->errors.at(dpa::TreeError::illegalMoves), 1u);

    DPAWidget panel;
    std::vector<std::pair<QString, QString>> rows;
    prompts.onDialog = [&](QDialog* d) {
        if (auto* v = qobject_cast<DPAVerifyDlg*>(d)) {
            QAbstractItemModel* m = v->findChild<QTableView*>("tableView")->model();
            for (int r = 0; r < m->rowCount(); ++r)
                rows.emplace_back(m->index(r, 0).data().toString(), m->index(r, 1).data().toString());
        }
        return QDialog::Accepted;
    };
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaTreeLoaded, 0);
    ASSERT_TRUE(waitFor([&] { return !rows.empty(); }, 5000));
    // The dropped link leaves the position it led to unreached as well.
    EXPECT_EQ(rows, (std::vector<std::pair<QString, QString>>{{"Unreachable", "1"}, {"Illegal moves", "1"}}));

    // "View tree's image" twice: one window, raised again.
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaShowTreeImage, 0);
    ASSERT_TRUE(waitFor([&] { return panel.graphWindow() != nullptr; }, 5000));
    QWidget* first = panel.graphWindow();
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaShowTreeImage, 0);
    QApplication::processEvents();
    EXPECT_EQ(panel.graphWindow(), first);
    EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);
    first->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel.graphWindow(), nullptr);

    // The project list's buttons open their dialogs.
    std::vector<QString> titles;
    prompts.onDialog = [&](QDialog* d) {
        titles.push_back(d->windowTitle());
        return QDialog::Rejected;
    };
    EXPECT_TRUE(DPAProjectWidget::openStatsDialog(&panel));
    EXPECT_TRUE(DPAProjectWidget::openDataFilesDialog(&panel));
    EXPECT_TRUE(DPAProjectWidget::openFunctionDialog(&panel));
    EXPECT_EQ(titles, (std::vector<QString>{"Stats of project broken", "Data files", "Functions for active tree"}));
    // Without a panel above it there are no jobs to run on.
    EXPECT_FALSE(DPAProjectWidget::openDataFilesDialog(nullptr));
}
