// The analysis-tree panel in the real main window: correlating the tree with
// the main game as its moves are played, and the big board tab the panel
// previews on, where a move played adds its positions to the tree.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <memory>

#include "analysistree/node/dpanodewidget.h"
#include "analysistree/panel/dpawidget.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "app/window/mainwindow.h"
#include "board/scene/scene.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "game/tourmng/tourfilemng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"
#include "windowfixture.h"

namespace {

using windowtest::waitFor;

class TreeBoardWindowTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        quorvel::tourFileMng.folder = dir.path();
        quorvel::createFolder(dir.path() + "/vka");
        main = std::make_unique<MainWindow>();
        main->show();
        panel = qobject_cast<DPAWidget*>(main->getDockWidget(DockWidgetType::analysisTree)->widget());
        ASSERT_NE(panel, nullptr);
        // The panel starts the project manager afresh half a second after it
        // is made (a timer of this thread, so it has run once this is over).
        waitFor([] { return false; }, 1000);
        auto r = std::make_unique<dpa::TreeRecord>();
        r->name = "board";
        r->depth = 1;
        r->expandingMode = 0;
        r->variant = quorvel::ChessVariant::standard;
        ASSERT_TRUE(dpa::treeMng.add(r.get()));
        r.release();
        ASSERT_TRUE(dpa::treeMng.activeByRow(0, true));
        tree = dpa::treeMng.getActiveTree();
        tree->kickStart();
        ASSERT_TRUE(waitFor([this] { return tree->state == 4; }));
        // The tree: 1.e4 e5 2.Nf3.
        std::unique_ptr<quorvel::BoardCore> b(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
        b->newGame(std::string());
        for (const char* m : {"e2e4", "e7e5", "g1f3"}) {
            const quorvel::Move mv = b->moveFromString_coordinate(m, quorvel::moveFormat);
            ASSERT_TRUE(b->checkMake(mv.from, mv.dest, mv.promotion));
        }
        ASSERT_EQ(tree->expandByBoard(b.get(), 0, 1000, true), 3);
        panel->onCustomEvent(CustomEvent{CustomEventType::vkaTreeLoaded, 0, QString()});
    }
    void TearDown() override
    {
        if (main) main->waitForDataLoad();
        main.reset();
        for (int row = 0; row < static_cast<int>(dpa::treeMng.recordCount()); ++row) {
            if (dpa::treeMng.getRecordByRow(row)->active) dpa::treeMng.activeByRow(row, false);
        }
        waitFor([] { return dpa::treeMng.pendingCount() == 0; });
        while (dpa::treeMng.recordCount()) dpa::treeMng.removeByRow(0);
        WindowFixture::TearDown();
    }

    Scene* mainScene() const { return dynamic_cast<Scene*>(main->mainScene()); }
    QString label() const { return panel->findChild<QLabel*>("correlateLabel")->text(); }
    size_t nodeCount() const
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        return tree->nodeList.size();
    }
    dpa::Node* current() const
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        return tree->currentNode;
    }
    dpa::Node* nodeOf(const quorvel::BoardCore* board) const
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        return tree->findNode(board->hashKey);
    }
    // A move played on the scene as the user plays it.
    static bool play(Scene* scene, int from, int dest)
    {
        const size_t before = scene->getShowBoard()->histList.size();
        scene->tryMove(nullptr, from, dest);
        return waitFor([scene, before] { return scene->getShowBoard()->histList.size() == before + 1; }, 10000);
    }

    std::unique_ptr<MainWindow> main;
    DPAWidget* panel = nullptr;
    dpa::Tree* tree = nullptr;
};

TEST_F(TreeBoardWindowTest, CorrelateFollowsTheMainGameAndNamesAPositionOutOfTheTree)
{
    Scene* scene = mainScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getShowBoard()->histList.size(), 0u);
    panel->findChild<QCheckBox*>("correlateCheckBox")->setChecked(true);
    EXPECT_EQ(label(), "#hits: 1, #white hits: 1, #black hits: 0");
    EXPECT_EQ(current(), tree->root);

    // Square numbers from a8: e2 52, e4 36, e7 12, e5 28, d7 11, d5 27.
    struct Step {
        int from, dest;
        const char* text;
        bool inTree;
    };
    const Step steps[] = {
        {52, 36, "#hits: 2, #white hits: 1, #black hits: 1", true},
        {12, 28, "#hits: 3, #white hits: 2, #black hits: 1", true},
        {62, 45, "#hits: 4, #white hits: 2, #black hits: 2", true},    // g1-f3
        {11, 27, "#hits: 4, #white hits: 2, #black hits: 2. Current position is NOT hit", false},
    };
    dpa::Node* last = nullptr;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        ASSERT_TRUE(play(scene, s.from, s.dest));
        ASSERT_TRUE(waitFor([&] { return label() == s.text; }, 5000)) << label().toStdString();
        dpa::Node* here = nodeOf(scene->getShowBoard());
        EXPECT_EQ(here != nullptr, s.inTree);
        // The current node is the game's position, or the last one the tree has.
        EXPECT_EQ(current(), s.inTree ? here : last);
        if (here) last = here;
    }
    EXPECT_EQ(nodeCount(), 4u);   // correlating adds nothing

    // Off, the label is left alone by the next move.
    panel->findChild<QCheckBox*>("correlateCheckBox")->setChecked(false);
    const QString before = label();
    ASSERT_TRUE(play(scene, 45, 28));   // Nxe5
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(label().isEmpty() || label() == before) << label().toStdString();
}

TEST_F(TreeBoardWindowTest, TheBigBoardIsMadeOnceTakesMovesAndGoesWithTheRightPlace)
{
    const int tabs = main->tabCount();
    auto* place = panel->findChild<QComboBox*>("boardModeComboBox");
    place->setCurrentIndex(3);
    uint64_t first = 0;
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        first = tree->root->children.front().node->hashKey;
    }
    ASSERT_TRUE(tree->moveForwardByKey(first));
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaShowBoard, 0);
    ASSERT_TRUE(waitFor([&] { return panel->bigBoardId() >= 0 && main->tabCount() == tabs + 1; }, 5000));
    const int id = panel->bigBoardId();
    auto* big = dynamic_cast<Scene*>(main->sceneWithGameIdNumber(id));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(big->getGame(), nullptr);
    EXPECT_EQ(big->getGame()->getGameType(), quorvel::GameType::analysisTreeView);
    EXPECT_EQ(main->mainScene(), big);
    ASSERT_EQ(big->getShowBoard()->histList.size(), 1u);   // the tree's current node, one ply in

    // Shown again: the same tab.
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaShowBoard, 0);
    waitFor([] { return false; }, 400);
    EXPECT_EQ(main->tabCount(), tabs + 1);
    EXPECT_EQ(panel->bigBoardId(), id);
    EXPECT_EQ(main->sceneWithGameIdNumber(id), big);

    // Two moves out of the tree, played there: each adds its position.
    const size_t nodes = nodeCount();
    ASSERT_TRUE(play(big, 11, 27));   // d7-d5
    ASSERT_TRUE(waitFor([&] { return label() == "Current tree has been being expanded. New added nodes: 1"; }, 5000))
        << label().toStdString();
    EXPECT_EQ(nodeCount(), nodes + 1);
    EXPECT_NE(nodeOf(big->getShowBoard()), nullptr);
    ASSERT_TRUE(play(big, 36, 27));   // exd5
    ASSERT_TRUE(waitFor([&] { return nodeCount() == nodes + 2; }, 5000));
    // The count stays once the move's animation and its review step are over.
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(label(), "Current tree has been being expanded. New added nodes: 1");

    // "right": the tab goes, and its number with it.
    place->setCurrentIndex(2);
    EXPECT_EQ(panel->bigBoardId(), -1);
    ASSERT_TRUE(waitFor([&] { return main->tabCount() == tabs; }, 5000));
    EXPECT_EQ(main->sceneWithGameIdNumber(id), nullptr);
    EXPECT_TRUE(panel->findChild<QWidget*>("boardView"));
}

}  // namespace
