// The evaluation dock's tables for a group engine: one table per member.
#include <QSplitter>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/group/groupengine.h"
#include "engine/pool/playermng.h"
#include "panelhost.h"
#include "panels/eval/evaltablewidget.h"
#include "panels/eval/evalwidget.h"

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

TEST_F(EvalDockGroups, AGroupOfThreeEnginesShowsThreeTablesWithTheGroupsSide)
{
    addConfigs({"trio-a", "trio-b", "trio-c"});
    auto group = dynamic_cast<GroupEngine*>(playerMng.createPlayer("trio", {"trio-a", "trio-b", "trio-c"}));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getEngineCount(), 3);

    {
        EvalWidget dock(false);
        dock.addEngine(nullptr, group, Side::black);
        ASSERT_EQ(dock.ui.splitter->count(), 3);
        ASSERT_EQ(dock.tables.size(), 3);
        EXPECT_EQ(dock.playerSides.size(), 1u);
        EXPECT_EQ(dock.playerSides[group], Side::black);
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            auto table = qobject_cast<EvalTableWidget*>(dock.ui.splitter->widget(i));
            ASSERT_NE(table, nullptr);
            const int id = group->getEngineAt(i)->getIdNumber();
            EXPECT_EQ(table->playerIdNumber, id);
            EXPECT_EQ(dock.tables.value(id), table);
            EXPECT_EQ(table->getPlayer(), group->getEngineAt(i));
        }
        EXPECT_EQ(dock.ui.splitter->widget(0), dock.ui.mainEvalWidget);

        // Letting the players go keeps the first table, unbound.
        dock.removePlayers();
        EXPECT_EQ(dock.ui.splitter->count(), 1);
        EXPECT_TRUE(dock.tables.isEmpty());
        EXPECT_EQ(dock.ui.mainEvalWidget->getPlayer(), nullptr);
    }
    // Never started, the engines go with the pool's later clean-up.
    playerMng.returnPlayer(group);
}

}  // namespace
