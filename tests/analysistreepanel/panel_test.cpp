// The panel: Start and Stop, refused starts, a broken tree file, the
// preview places and the big board, the engine log tab, and the remote
// engine selector.
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include "analysistree/node/dpanodetablemodel.h"
#include "analysistree/node/dpanodewidget.h"
#include "analysistree/panel/dpawidget.h"
#include "analysistree/project/dpaprojectwidget.h"
#include "analysistree/project/dpaprojecttablemodel.h"
#include "analysistree/remote/dparemoteselectordlg.h"
#include "app/dialogs/nullwindowservices.h"
#include "board/scene/scene.h"
#include "common/faultengine.h"
#include "common/filesizelimit.h"
#include "common/testdata.h"
#include "engine/analysers/analyser.h"
#include "game/mng/analysisgamemng.h"
#include "panelfixture.h"
#include "panels/enginelog/dpaenginelogwidget.h"
#include "uikit/widgets/treenodetableview.h"
#include "window/childprocesses.h"
#include "uikit/events/customeventmng.h"

using namespace qvgpanel;

namespace {

// The managers end as the program ends them before it quits: engines left
// searching by a test stop here, not under the static destructors.
class ProgramExit : public ::testing::Environment {
public:
    void TearDown() override
    {
        dpa::treeMng.shutdown();
        quorvel::analyserMng.shutdown();
        gameMng.shutdown();
    }
};
const ::testing::Environment* const programExit = ::testing::AddGlobalTestEnvironment(new ProgramExit);

class PanelTest : public PanelFixture {
protected:
    std::unique_ptr<DPAWidget> makePanel()
    {
        recoverMode = true;   // the test runs init() itself
        auto panel = std::make_unique<DPAWidget>();
        recoverMode = false;
        panel->init();
        return panel;
    }
    // Activates row 0 through the project list's model, as a double click.
    dpa::Tree* activateThroughList(DPAWidget& panel)
    {
        auto* table = panel.projectTab()->findChild<QTableView*>("tableView");
        if (!table->model()->setData(table->model()->index(0, 1), true, Qt::EditRole)) return nullptr;
        dpa::Tree* tree = dpa::treeMng.getActiveTree();
        if (!waitFor([tree] { return tree->state == 4; })) return nullptr;
        settle(200);
        return tree;
    }
    QPushButton* start(DPAWidget& p) { return p.findChild<QPushButton*>("startBtn"); }
    // A new project, activated, grown to two plies and started.
    dpa::Tree* startOnTwoPlies(DPAWidget& panel, const std::string& name, int depth)
    {
        if (!addProject(name)) return nullptr;
        panel.onCustomEvent(CustomEvent{CustomEventType::vkaProjectListChanged, 0, QString()});
        dpa::Tree* tree = activateThroughList(panel);
        if (!tree) return nullptr;
        tree->record->depth = depth;
        tree->expandToPly(2);
        start(panel)->click();
        return tree;
    }
    // Results stored so far (the engines' threads count them).
    static uint64_t hitsOf(dpa::Tree* tree)
    {
        std::lock_guard<std::mutex> guard(tree->statsMutex);
        return tree->engineHits;
    }
    QString status(DPAWidget& p) { return p.findChild<QLabel*>("infoLabel")->text(); }
    // The panel closed and the tree manager shut down: no engine is left.
    static void closeAll(std::unique_ptr<DPAWidget>& panel)
    {
        panel.reset();
        dpa::treeMng.shutdown();
        EXPECT_TRUE(waitFor([] { return windowtest::childProcesses().empty(); }, 20000))
            << windowtest::childProcesses().size() << " engine processes left";
    }
    // Nodes with a score in a reopened tree file.
    static uint64_t scoresIn(dpa::Tree& saved)
    {
        std::lock_guard<std::mutex> guard(saved.treeMutex);
        uint64_t scored = 0;
        for (const dpa::Node* n : saved.nodeList) scored += n->oScore != dpa::ScoreNull;
        return scored;
    }
};

TEST_F(PanelTest, NoTreeThenRefusedStartsKeepTheTreeReady)
{
    auto panel = makePanel();
    EXPECT_FALSE(start(*panel)->isEnabled());
    EXPECT_EQ(panel->getBriefInfoString(nullptr), "No active tree");
    EXPECT_EQ(panel->findChild<QLabel*>("elapsedLabel")->text(), "0:00");
    ASSERT_TRUE(addProject("refused"));
    dpa::Tree* tree = activateThroughList(*panel);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(start(*panel)->isEnabled());
    // No engine at all.
    start(*panel)->click();
    EXPECT_EQ(tree->state, 4);
    EXPECT_EQ(status(*panel), "Error: no engine selected");
    EXPECT_EQ(start(*panel)->text(), "Start");
    // An engine, concurrency 0: red border, refused.
    addEngine("sf", "/usr/games/stockfish");
    panel->setupEngineList();
    auto* concurrency = panel->findChild<QSpinBox*>("concurrencySpinBox");
    concurrency->setValue(0);
    EXPECT_FALSE(concurrency->styleSheet().isEmpty());
    EXPECT_EQ(dpa::treeMng.concurrency, 0);
    start(*panel)->click();
    EXPECT_EQ(tree->state, 4);
    EXPECT_EQ(status(*panel), "Error: concurrency is 0");
    concurrency->setValue(1);
    EXPECT_TRUE(concurrency->styleSheet().isEmpty());
    // An engine name the list does not know.
    dpa::treeMng.engineName = "gone";
    auto* engines = panel->findChild<QComboBox*>("engineComboBox");
    engines->clear();
    start(*panel)->click();
    EXPECT_EQ(tree->state, 4);
    EXPECT_EQ(status(*panel), "Error: no engine selected");
}

// Engines configured after the panel read its list (the engines folder at a
// first start) are listed once the window says the list changed.
TEST_F(PanelTest, EnginesConfiguredLaterAreListedOnTheListChange)
{
    auto panel = makePanel();
    auto* engines = panel->findChild<QComboBox*>("engineComboBox");
    ASSERT_TRUE(engines);
    panel->setupEngineList();
    EXPECT_EQ(engines->findData(QString("late")), -1);
    addEngine("late", "/usr/games/stockfish");
    panel->onCustomEvent(CustomEvent{CustomEventType::engineListChanged, 0, QString()});
    EXPECT_NE(engines->findData(QString("late")), -1);
}

TEST_F(PanelTest, StockfishStartsAndStopsAtOnce)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    addEngine("sf", stockfish);
    dpa::treeMng.setEngine("sf", 1);
    auto panel = makePanel();
    // 420 positions at depth 14: the run is still going when stopped.
    dpa::Tree* tree = startOnTwoPlies(*panel, "run", 14);
    ASSERT_TRUE(tree);
    EXPECT_EQ(start(*panel)->text(), "Stop") << status(*panel).toStdString();
    EXPECT_EQ(tree->state, 6);
    panel->findChild<QCheckBox*>("logViewCheckBox")->setChecked(true);
    EXPECT_TRUE(panel->engineLog());
    // Lines come and the tab may go meanwhile.
    ASSERT_TRUE(waitFor([tree] { return hitsOf(tree) > 0; }, 60000));
    panel->findChild<QCheckBox*>("logViewCheckBox")->setChecked(false);
    EXPECT_FALSE(panel->engineLog());
    settle(300);
    ASSERT_EQ(tree->state, 6);
    start(*panel)->click();
    EXPECT_EQ(start(*panel)->text(), "Start");
    EXPECT_EQ(tree->state, 4);
}

// The user walks the tree, previews, adds the main game and toggles the
// engine log while four engines evaluate, then closes the window as the
// program does (the panel goes, the manager shuts down): no engine is left
// and the file holds every score stored before the close and the game.
TEST_F(PanelTest, ClosingMidEvaluationLeavesNoEngineAndTheSaveOnDisk)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    addEngine("sf", stockfish);
    dpa::treeMng.setEngine("sf", 4);
    struct MainGameWindow : NullWindowServices {
        quorvel::Game* game = nullptr;
        quorvel::Game* mainGame() override { return game; }
    } window;
    Scene scene(boardPurposeMain);
    scene.createGame(quorvel::ChessVariant::standard, SceneBasic::createFromPgnText,
                     QStringLiteral("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *"), quorvel::GameType::normal, -1);
    window.game = scene.getGame();
    ASSERT_TRUE(window.game);
    WindowServices::instance = &window;
    auto panel = makePanel();
    dpa::Tree* tree = startOnTwoPlies(*panel, "closing", 12);
    ASSERT_TRUE(tree);
    dpa::TreeRecord* record = tree->record;
    ASSERT_EQ(tree->state, 6) << status(*panel).toStdString();

    panel->findChild<QComboBox*>("boardModeComboBox")->setCurrentIndex(1);
    DPANodeWidget* nodes = panel->nodeTab();
    auto* view = nodes->findChild<TreeNodeTableView*>("tableView");
    auto* log = panel->findChild<QCheckBox*>("logViewCheckBox");
    auto* addGame = panel->projectTab()->findChild<QPushButton*>("addCurrentGameBtn");
    panel->projectTab()->findChild<QTableView*>("tableView")->selectRow(0);
    settle(50);
    ASSERT_TRUE(addGame && addGame->isEnabled());
    for (int i = 0; i < 24; ++i) {
        nodes->updateDisplayingData();
        if (nodes->tableModel()->rowCount() > 0) {
            nodes->enterRow(0, i % 2 == 0 ? 0 : 2);   // a step in, or a preview
            QTest::keyClick(view, Qt::Key_Left);
        }
        log->setChecked(i % 3 != 2);
        if (i == 8) addGame->click();
        settle(40);
    }
    ASSERT_TRUE(waitFor([tree] { return hitsOf(tree) >= 8; }, 120000));
    ASSERT_EQ(tree->state, 6) << "the evaluation ended before the close";
    const uint64_t scoredBeforeClose = hitsOf(tree);
    const std::string path = record->getDataPath();

    closeAll(panel);
    WindowServices::instance = nullptr;

    dpa::TreeRecord copy = *record;
    dpa::Tree saved(&copy);
    ASSERT_TRUE(saved.readTreeFile(path));
    EXPECT_GE(scoresIn(saved), scoredBeforeClose);
    std::lock_guard<std::mutex> guard(saved.treeMutex);
    auto game = line({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"});
    EXPECT_TRUE(saved.findNode(game->key())) << "the added game's last position is not in the file";
}

// The tree's engine crashes after two searches, and again after its one
// restart: the evaluation ends, the status line names the engine and what
// it did, no engine is left and the file keeps the scores stored.
TEST_F(PanelTest, AnEngineThatFailsTwiceEndsTheEvaluationSayingWhy)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish and python3 are needed";
    qvgtest::FaultEngine engine("crash", 2);
    dpa::treeMng.setEngine(engine.name, 1);
    auto panel = makePanel();
    dpa::Tree* tree = startOnTwoPlies(*panel, "failing", 6);
    ASSERT_TRUE(tree);
    const std::string said = "Engine " + engine.name + " crashed (signal 11). Stopped!";
    ASSERT_TRUE(waitFor([&] { return status(*panel).toStdString().find(said) != std::string::npos; }, 90000))
        << status(*panel).toStdString();
    EXPECT_EQ(tree->state, 4);
    EXPECT_EQ(start(*panel)->text(), "Start");
    EXPECT_EQ(hitsOf(tree), 4u);
    dpa::TreeRecord* record = tree->record;
    const std::string path = record->getDataPath();

    closeAll(panel);
    dpa::TreeRecord copy = *record;
    dpa::Tree saved(&copy);
    ASSERT_TRUE(saved.readTreeFile(path));
    EXPECT_EQ(scoresIn(saved), 4u);
}

TEST_F(PanelTest, ABrokenTreeFileWarnsAndThePanelWorksOn)
{
    auto panel = makePanel();
    dpa::TreeRecord* r = addProject("broken");
    ASSERT_TRUE(r);
    {
        std::ofstream out(r->getDataPath());
        out << "{\"base\": {\"fen\": \"\"}, \"nodes\": [ {\"v\": [1, 2";
    }
    panel->onCustomEvent(CustomEvent{CustomEventType::vkaProjectListChanged, 0, QString()});
    ASSERT_TRUE(activateThroughList(*panel));
    ASSERT_TRUE(waitFor([this] { return prompts.count(prompts::Kind::warning) > 0; }));
    bool warned = false;
    for (const auto& p : prompts.seen) warned |= p.title == "Cannot read or parse JSON data file";
    EXPECT_TRUE(warned);
    EXPECT_TRUE(start(*panel)->isEnabled());
    settle(1200);
    EXPECT_TRUE(status(*panel).startsWith("Ready: nodes: 1,")) << status(*panel).toStdString();
}

// The tree file cannot be written (a full disk): the status line says so
// within the panel's second, though a save raises no event, and the usual
// line comes back once a save gets through.
TEST_F(PanelTest, AFailedSaveOfTheTreeIsToldOnTheStatusLine)
{
    auto panel = makePanel();
    ASSERT_TRUE(addProject("full disk"));
    panel->onCustomEvent(CustomEvent{CustomEventType::vkaProjectListChanged, 0, QString()});
    dpa::Tree* tree = activateThroughList(*panel);
    ASSERT_TRUE(tree);
    tree->expandToPly(2);
    {
        qvgtest::FileSizeLimit limit(4096);
        ASSERT_FALSE(tree->save());   // as the tick saves
    }
    ASSERT_TRUE(waitFor([&] { return status(*panel).contains("Error: cannot write the tree file"); }, 5000))
        << status(*panel).toStdString();
    EXPECT_TRUE(status(*panel).startsWith("Ready: nodes: 421,"));
    EXPECT_TRUE(status(*panel).contains(QString::fromStdString(tree->record->getDataPath())));
    ASSERT_TRUE(tree->save());
    EXPECT_TRUE(waitFor([&] { return !status(*panel).contains("Error"); }, 5000)) << status(*panel).toStdString();
}

// The window's side of the big board: a scene-less stand-in that counts.
struct BigBoardWindow : NullWindowServices {
    int opened = 0, closed = 0;
    SceneBasic* openAnalysisBoardTab(int, int) override
    {
        ++opened;
        return nullptr;
    }
    void tabCloseWithGameIdNumber(int) override { ++closed; }
};

TEST_F(PanelTest, PreviewPlacesAndTheBigBoardTab)
{
    BigBoardWindow window;
    WindowServices::instance = &window;
    auto panel = makePanel();
    auto* place = panel->findChild<QComboBox*>("boardModeComboBox");
    place->setCurrentIndex(1);
    EXPECT_TRUE(panel->findChild<QWidget*>("boardView"));
    EXPECT_EQ(Settings::instance->vka_boardViewMode, 1);
    place->setCurrentIndex(0);
    EXPECT_FALSE(panel->findChild<QWidget*>("boardView"));
    place->setCurrentIndex(3);
    std::unique_ptr<quorvel::BoardCore> b(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
    b->newGame(std::string());
    panel->showBoard(b.get());
    EXPECT_EQ(window.opened, 1);
    const int id = panel->bigBoardId();
    EXPECT_GE(id, 0);
    panel->showBoard(b.get());
    EXPECT_EQ(panel->bigBoardId(), id);   // one number, kept
    place->setCurrentIndex(2);
    EXPECT_EQ(window.closed, 1);
    EXPECT_EQ(panel->bigBoardId(), -1);
    panel.reset();
    WindowServices::instance = nullptr;
}

TEST_F(PanelTest, RemoteSelectorCountsClearsSortsAndForgetsDepartedEngines)
{
    dpa::dpaRemotePlayerList.set({});
    {
        DPARemoteSelectorDlg empty;
        EXPECT_EQ(empty.findChild<QLabel*>("infoLabel")->text(), "#selected instances: 0");
        EXPECT_EQ(empty.selectorModel()->rowCount(), 0);
    }
    const std::string zeta = addEngine("zeta", "x", true)->name;
    const std::string alpha = addEngine("Alpha", "x", true)->name;
    addEngine("local", "x", false);
    auto panel = makePanel();
    panel->updateUi();
    EXPECT_TRUE(panel->findChild<QWidget*>("remoteBtn")->isVisibleTo(panel.get()));
    {
        DPARemoteSelectorDlg dlg;
        DPARemoteSelectorModel* m = dlg.selectorModel();
        ASSERT_EQ(m->rowCount(), 2);
        EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString().toStdString(), alpha);
        ASSERT_TRUE(m->setData(m->index(0, 1), 3, Qt::EditRole));
        ASSERT_TRUE(m->setData(m->index(1, 1), -3, Qt::EditRole));
        EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toInt(), 0);
        EXPECT_EQ(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 33, 0));
        EXPECT_FALSE(m->data(m->index(1, 0), Qt::ForegroundRole).isValid());
        EXPECT_EQ(dlg.findChild<QLabel*>("infoLabel")->text(), "#selected instances: 3");
        ASSERT_EQ(dpa::dpaRemotePlayerList.get().size(), 1u);
        m->sortTable(1, Qt::DescendingOrder);   // by name, also from "Concurrency"
        EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString().toStdString(), zeta);
    }
    {
        DPARemoteSelectorDlg again;
        DPARemoteSelectorModel* m = again.selectorModel();
        EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toInt(), 3);   // Alpha kept
        again.on_clearBtn_clicked(false);
        EXPECT_TRUE(dpa::dpaRemotePlayerList.get().empty());
        EXPECT_EQ(again.findChild<QLabel*>("infoLabel")->text(), "#selected instances: 0");
        ASSERT_TRUE(m->setData(m->index(1, 1), 2, Qt::EditRole));
    }
    // Alpha's computer leaves: not listed, and dropped at the next change.
    dpa::dpaRemotePlayerList.set({{alpha, 3}, {zeta, 2}});
    quorvel::configMng.remove(alpha);
    panel->onCustomEvent(CustomEvent{CustomEventType::remoteEnginesChanged, 0, QString()});
    DPARemoteSelectorDlg after;
    DPARemoteSelectorModel* m = after.selectorModel();
    ASSERT_EQ(m->rowCount(), 1);
    ASSERT_TRUE(m->setData(m->index(0, 1), 1, Qt::EditRole));
    ASSERT_EQ(dpa::dpaRemotePlayerList.get().size(), 1u);
    EXPECT_EQ(dpa::dpaRemotePlayerList.get()[0].first, zeta);
    dpa::dpaRemotePlayerList.set({});
}

}  // namespace
