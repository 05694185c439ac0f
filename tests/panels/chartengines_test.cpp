// Charts of a real engine game: Stockfish against Stockfish at 100 ms a move
// with win/draw/loss reports, collected into one series per side.
#include <gtest/gtest.h>

#include <memory>

#include "core/board/lockedreads.h"
#include "engine/config/config.h"
#include "engine/config/option.h"
#include "engine/configs/configmng.h"
#include "panelhost.h"
#include "panels/charts/basicchartwidget.h"
#include "chartrecorder.h"

namespace {

class ChartEngines : public panelhost::PanelHostFixture {
protected:
    void SetUp() override
    {
        PanelHostFixture::SetUp();
        savedTimeControl = gameMng.timeControllerRecord;
    }
    void TearDown() override
    {
        PanelHostFixture::TearDown();   // the game and its engines go first
        for (const auto& c : configs) quorvel::configMng.remove(c->name);
        gameMng.timeControllerRecord = savedTimeControl;
    }
    void addEngine(const std::string& name, const std::string& program)
    {
        auto config = std::make_unique<quorvel::Config>();
        config->name = config->fullName = name;
        config->protocol = quorvel::Protocol::uci;
        config->command = program;
        config->detailsPending = false;
        quorvel::Option wdl(quorvel::OptionType::check, "UCI_ShowWDL");
        wdl.setDefaultValue(false);
        wdl.setValue(true);
        config->optionList.push_back(wdl);
        quorvel::configMng.insert(config.get(), false);
        configs.push_back(std::move(config));
    }

    quorvel::TimeControllerRecord savedTimeControl;
    std::vector<std::unique_ptr<quorvel::Config>> configs;
};

TEST_F(ChartEngines, StockfishGameGivesASeriesPerSide)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    addEngine("charts-sf-white", sf);
    addEngine("charts-sf-black", sf);
    gameMng.timeControllerRecord = quorvel::TimeControllerRecord();
    // A wide margin: on a busy machine a late answer must not end the game
    // on time before it has the moves the charts are about.
    gameMng.timeControllerRecord.timeController.setup(quorvel::TimeControlMode::movetime, 0, 0.1, 0, 5.0);
    game = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::normal, 1, 7001,
                               quorvel::Game::NewGameType::plain, "charts-sf-white", "charts-sf-black",
                               std::string(), {}, nullptr);
    ASSERT_NE(game, nullptr);
    game->viewCount++;
    window.game = game;
    // A normal game waits paused once both engines are ready.
    game->kickStart();
    ASSERT_TRUE(qvgtest::waitFor([&] { return game->getState() == quorvel::GameState::pausing; }, 30000));
    game->flipPause();
    auto plies = [&] {
        std::lock_guard<std::mutex> lock(game->getBoard()->dataMutex);
        return game->getBoard()->histList.size();
    };
    ASSERT_TRUE(qvgtest::waitFor([&] { return plies() >= 8 || game->getState() > quorvel::GameState::playing; },
                                 60000))
        << plies() << " plies";
    ASSERT_GE(plies(), 8u) << "the game ended early, reason " << static_cast<int>(game->getBoard()->result.reason) << ": "
        << game->getBoard()->result.comment;
    game->stop();
    scene->attach(game);

    // Each side's series is complete once it has the scores of its moves.
    BasicChartWidget chart(chartContentScore);
    chart.resize(500, 300);
    std::unique_ptr<qvgtest::ChartRecorder> rec;
    auto seriesComplete = [&] {
        rec = std::make_unique<qvgtest::ChartRecorder>(500, 300);
        chart.render(rec.get());
        if (chart.packs().size() != 1) return false;
        const ChartDataPack& p = *chart.packs()[0];
        if (!p.dataMap.count(0) || !p.dataMap.count(1000)) return false;
        for (const auto& entry : p.dataMap) {
            int real = 0;
            for (qint64 v : entry.second.values) real += v != ChartDataPack::noValue;
            if (real < 3) return false;
        }
        return p.wdlCount[0] > 0 && p.wdlCount[1] > 0;
    };
    EXPECT_TRUE(qvgtest::waitFor(seriesComplete, 10000));
    ASSERT_EQ(chart.packs().size(), 1u);
    const ChartDataPack& pack = *chart.packs()[0];
    ASSERT_TRUE(pack.dataMap.count(0));
    ASSERT_TRUE(pack.dataMap.count(1000));
    EXPECT_GE(pack.count, 4);
    for (const auto& [key, data] : pack.dataMap) {
        int real = 0;
        for (qint64 v : data.values) real += v != ChartDataPack::noValue;
        EXPECT_GE(real, 3) << "series " << key;
        EXPECT_EQ(data.side, key < 1000 ? quorvel::Side::white : quorvel::Side::black);
    }
    EXPECT_NE(pack.dataMap.at(0).playerId, pack.dataMap.at(1000).playerId);
    EXPECT_GT(pack.wdlCount[0], 0);
    EXPECT_GT(pack.wdlCount[1], 0);
    EXPECT_GE(rec->engine.ellipses.size(), 8);
    EXPECT_EQ(rec->engine.paths.size(), 6);   // both sides' win/draw/loss bands

    ChartDataPack depth(chartContentDepth);
    // The game plays on after stop (the engine's reply to it is a move):
    // its history is read under the board's lock.
    depth.dataCollect(quorvel::historyCopy(game->getBoard()), {});
    EXPECT_GT(depth.maxValue, 1);
}

}  // namespace
