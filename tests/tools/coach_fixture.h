#pragma once
// The coach panel in a shown host beside a stand-in main window whose main
// game is a real game of gameMng between two humans, and the coach engine
// as a configuration: the scripted engine answering from a table, or
// Stockfish.
#include <QLabel>
#include <QWidget>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "common/testdata.h"
#include "engine/analysers/analyser.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/pool/playermng.h"
#include "panels/panelhost.h"
#include "tools/coach/coachanalyser.h"
#include "tools/coach/coachwidget.h"

namespace coachtest {

inline bool registerCoachEngine(const std::string& name, const std::string& command,
                                const std::vector<std::string>& args)
{
    if (quorvel::configMng.get(name)) return true;
    auto config = new quorvel::Config;
    config->name = name;
    config->fullName = name;
    config->protocol = quorvel::Protocol::uci;
    config->command = command;
    config->initStrings = args;
    config->detailsPending = false;
    return quorvel::configMng.insert(config, true);
}

class CoachFixture : public panelhost::PanelHostFixture {
protected:
    void SetUp() override
    {
        PanelHostFixture::SetUp();
        playersBefore = quorvel::playerMng.playerCount();
        settings->coach_blunder = 70;
        settings->coach_book_info = false;
        host = std::make_unique<QWidget>();
        host->resize(400, 300);
        panel = new CoachWidget(host.get());
        host->show();
    }
    void TearDown() override
    {
        host.reset();   // the panel gives its analysers back
        EXPECT_TRUE(qvgtest::waitFor([this] { return quorvel::playerMng.playerCount() <= playersBefore; }, 20000))
            << quorvel::playerMng.toString();
        PanelHostFixture::TearDown();
    }

    // The scripted engine under a name of its own, answering from `table`
    // (blocks of the engine's table mode); what it reads goes to the log.
    void useTable(const std::string& table)
    {
        static std::atomic<int> serial{0};
        const std::string name = "qvgcoach-table-" + std::to_string(++serial);
        tablePath = dir.file(name + ".txt");
        logPath = dir.file(name + ".log");
        std::ofstream(tablePath) << table;
        ASSERT_TRUE(registerCoachEngine(name, "/bin/sh", {qvgtest::sourceFile(QVG_FAKE_ENGINE), "table", tablePath, logPath}));
        useEngine(name);
    }
    void useEngine(const std::string& name)
    {
        settings->coach_engine = QString::fromStdString(name);
        ASSERT_TRUE(qvgtest::waitFor([this] { return panel->coachInit() == 1; }, 20000)) << "engine not ready";
    }

    CoachAnalyser* analyser() const
    {
        const auto list = quorvel::analyserMng.getList(quorvel::Analyser::AnalyserType::coach);
        return list.empty() ? nullptr : qobject_cast<CoachAnalyser*>(list.front());
    }
    quorvel::Hist record(int ply) const { return game->getBoard()->getHistAt(ply - 1); }
    // Waits until the ply has an outcome other than "computing".
    int verdictOf(int ply, int maxMs = 20000)
    {
        qvgtest::waitFor([&] { return record(ply).coachVerdict > 1 && !analyser()->isComputing(); }, maxMs);
        return record(ply).coachVerdict;
    }
    QString infoText() const { return panel->findChild<QLabel*>("infoLabel")->text(); }

    std::unique_ptr<QWidget> host;
    CoachWidget* panel = nullptr;
    size_t playersBefore = 0;
    std::string tablePath, logPath;
};

// One block of the engine's table mode.
inline std::string tableBlock(const std::string& position, const std::string& lines)
{
    return "position " + position + "\n" + lines + "end\n";
}

// A search's answer: a line, then the best move.
inline std::string answer(const std::string& score, const std::string& pv)
{
    return "info depth 8 score " + score + " nodes 5000 pv " + pv + "\nbestmove " + pv.substr(0, pv.find(' ')) + "\n";
}

}  // namespace coachtest
