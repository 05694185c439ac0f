// The evaluation dock's tables for a group engine: one table per member.
#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>

#include "common/formchild.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/group/groupengine.h"
#include "engine/driver/engine.h"
#include "engine/pool/playermng.h"
#include "game/mng/gamemng.h"
#include "panelhost.h"
#include "panels/eval/evaltablewidget.h"
#include "panels/eval/evalwidget.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

class EvalDockGroups : public panelhost::PanelHostFixture {
protected:
    void TearDown() override
    {
        for (const auto& name : names) configMng.remove(name);
        PanelHostFixture::TearDown();
    }
    // Engine configurations that are never started here.
    void addConfigs(const std::vector<std::string>& list)
    {
        for (const auto& name : list) {
            auto config = std::make_unique<Config>();
            config->name = config->fullName = name;
            config->protocol = Protocol::uci;
            config->command = "/usr/games/stockfish";
            config->detailsPending = false;
            ASSERT_TRUE(configMng.insert(config.release(), true)) << name;
            names.push_back(name);
        }
    }
    std::vector<std::string> names;
};

// A later start finds its engines loaded from the engines file before the
// docks are built: a new table lists them without waiting for a change.
TEST_F(EvalDockGroups, ANewTableListsTheEnginesAlreadyConfigured)
{
    addConfigs({"listed-one", "listed-two"});
    EvalTableWidget table(false, nullptr);
    auto* box = table.findChild<QComboBox*>("engineComboBox");
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->findText("listed-one"), 0);
    EXPECT_GE(box->findText("listed-two"), 0);
}

TEST_F(EvalDockGroups, AGroupOfThreeEnginesShowsThreeTablesWithTheGroupsSide)
{
    addConfigs({"trio-a", "trio-b", "trio-c"});
    auto group = dynamic_cast<GroupEngine*>(playerMng.createPlayer("trio", {"trio-a", "trio-b", "trio-c"}));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getEngineCount(), 3);

    {
        EvalWidget dock(false);
        dock.addEngine(nullptr, group, Side::black);
        ASSERT_EQ(qvgtest::formChild<QSplitter>(dock, "splitter")->count(), 3);
        ASSERT_EQ(dock.tables.size(), 3);
        EXPECT_EQ(dock.playerSides.size(), 1u);
        EXPECT_EQ(dock.playerSides[group], Side::black);
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            auto table = qobject_cast<EvalTableWidget*>(qvgtest::formChild<QSplitter>(dock, "splitter")->widget(i));
            ASSERT_NE(table, nullptr);
            const int id = group->getEngineAt(i)->getIdNumber();
            EXPECT_EQ(table->playerIdNumber, id);
            EXPECT_EQ(dock.tables.value(id), table);
            EXPECT_EQ(table->getPlayer(), group->getEngineAt(i));
        }
        EXPECT_EQ(qvgtest::formChild<QSplitter>(dock, "splitter")->widget(0), qvgtest::formChild<EvalTableWidget>(dock, "mainEvalWidget"));

        // Letting the players go keeps the first table, unbound.
        dock.removePlayers();
        EXPECT_EQ(qvgtest::formChild<QSplitter>(dock, "splitter")->count(), 1);
        EXPECT_TRUE(dock.tables.isEmpty());
        EXPECT_EQ(qvgtest::formChild<EvalTableWidget>(dock, "mainEvalWidget")->getPlayer(), nullptr);
    }
    // Never started, the engines go with the pool's later clean-up.
    playerMng.returnPlayer(group);
}

// Two engines in a wide dock stand side by side, so the second costs no
// height; in a narrow dock they stack. A table gives way down to one line.
TEST_F(EvalDockGroups, TwoTablesStandSideBySideWhereTheDockIsWide)
{
    addConfigs({"pair-a", "pair-b"});
    auto group = dynamic_cast<GroupEngine*>(playerMng.createPlayer("pair", {"pair-a", "pair-b"}));
    ASSERT_NE(group, nullptr);
    {
        EvalWidget dock(false);
        dock.resize(1340, 140);
        dock.show();
        QCoreApplication::processEvents();
        dock.addEngine(nullptr, group, Side::white);
        QCoreApplication::processEvents();
        ASSERT_EQ(qvgtest::formChild<QSplitter>(dock, "splitter")->count(), 2);
        EXPECT_EQ(qvgtest::formChild<QSplitter>(dock, "splitter")->orientation(), Qt::Horizontal);
        // The taller of the two, not both stacked.
        const int first = qvgtest::formChild<QSplitter>(dock, "splitter")->widget(0)->minimumSizeHint().height();
        const int second = qvgtest::formChild<QSplitter>(dock, "splitter")->widget(1)->minimumSizeHint().height();
        EXPECT_LE(dock.minimumSizeHint().height(), std::max(first, second) + 2);

        auto table = qvgtest::formChild<EvalTableWidget>(dock, "mainEvalWidget")->findChild<QTableView*>("tableView");
        ASSERT_NE(table, nullptr);
        const int row = table->verticalHeader()->defaultSectionSize();
        EXPECT_LT(table->minimumSizeHint().height(), table->horizontalHeader()->sizeHint().height() + 2 * row + 20);
        EXPECT_GE(table->minimumSizeHint().height(), table->horizontalHeader()->sizeHint().height() + row);

        // Narrower than two tables side by side.
        dock.resize(qvgtest::formChild<EvalTableWidget>(dock, "mainEvalWidget")->minimumSizeHint().width() + 20, 400);
        QCoreApplication::processEvents();
        EXPECT_EQ(qvgtest::formChild<QSplitter>(dock, "splitter")->orientation(), Qt::Vertical);
        EXPECT_LT(dock.width(), 2 * qvgtest::formChild<EvalTableWidget>(dock, "mainEvalWidget")->minimumSizeHint().width());
        dock.removePlayers();
    }
    playerMng.returnPlayer(group);
}

// The figures above a table are the ones the engine was given: the overall
// hash size, not the option's default nor the box's minimum before the
// handshake; a human's table names no engine.
class EvalDockFigures : public panelhost::PanelHostFixture {
protected:
    void SetUp() override
    {
        PanelHostFixture::SetUp();
        const std::string path = qvgtest::findProgram("stockfish");
        if (path.empty()) GTEST_SKIP() << "program not installed: stockfish";
        auto config = std::make_unique<Config>();
        config->name = config->fullName = name;
        config->protocol = Protocol::uci;
        config->command = path;
        config->detailsPending = false;
        ASSERT_TRUE(configMng.insert(config.release(), true));
        memoryBefore = gameMng.overrideMemory;
        modeBefore = gameMng.overrideMode;
        gameMng.overrideMode = true;
        gameMng.overrideMemory = 64;
        gameMng.updateOverrideOptions();
    }
    void TearDown() override
    {
        gameMng.overrideMemory = memoryBefore;
        gameMng.overrideMode = modeBefore;
        gameMng.updateOverrideOptions();
        PanelHostFixture::TearDown();
        configMng.remove(name);
    }
    const std::string name = "figures-stockfish";
    int32_t memoryBefore = 0;
    bool modeBefore = false;
};

TEST_F(EvalDockFigures, TheBoxesShowTheHashTheEngineWasGivenAndAHumanNamesNoEngine)
{
    game = gameMng.createMatch(ChessVariant::standard, GameType::normal, 4711, 4711, Game::NewGameType::plain,
                               "hm::Human", name, std::string(), {}, nullptr);
    ASSERT_NE(game, nullptr);
    game->viewCount++;
    window.game = game;
    scene->attach(game);
    game->kickStart();
    auto engine = dynamic_cast<Engine*>(game->getPlayer(Side::black));
    ASSERT_NE(engine, nullptr);

    EvalTableWidget table(false);
    auto hash = table.findChild<QSpinBox*>("hashSizeSpinBox");
    auto combo = table.findChild<QComboBox*>("engineComboBox");
    ASSERT_TRUE(hash && combo);
    table.setPlayer(game, engine, Side::black, false);
    if (engine->getState() < PlayerState::ready) {
        EXPECT_FALSE(hash->isVisibleTo(&table));
    }
    // A new game waits paused for the user once both players are ready.
    ASSERT_TRUE(qvgtest::waitFor([&] { return game->getState() == GameState::pausing; }, 30000));
    table.updateUI();
    EXPECT_TRUE(hash->isVisibleTo(&table));
    EXPECT_EQ(hash->value(), 64);
    EXPECT_EQ(combo->currentText(), QString::fromStdString(name));

    // A change from the box is what the box shows afterwards.
    table.sendOption("Hash", 32);
    table.updateUI();
    EXPECT_EQ(hash->value(), 32);

    // A game between humans leaves the table without a player.
    table.removePlayer();
    EXPECT_TRUE(combo->currentText().isEmpty());
    EXPECT_TRUE(table.findChild<QLabel*>("infoLabel")->text().isEmpty());
    EXPECT_FALSE(hash->isVisibleTo(&table));
}

}  // namespace
