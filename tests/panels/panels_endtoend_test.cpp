// The docks bound to a board tab as the main window binds them, following
// real Stockfish games and analyses offscreen.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>
#include <iostream>
#include <mutex>

#include "board/scenetesthelper.h"
#include "common/formchild.h"
#include "core/board/lockedreads.h"
#include "engine/config/option.h"
#include "engine/player/compplayer.h"
#include "engine/uci/uciengine.h"
#include "common/testdata.h"
#include "panels/eval/evaltablemodel.h"
#include "panels/eval/evaltablerecord.h"
#include "panels/eval/evaltableview.h"
#include "panels/eval/evaltablewidget.h"
#include "panels/boardview/boardviews.h"
#include "panels/charts/basicchartwidget.h"
#include "panels/charts/chartdatapack.h"
#include "panelwindow.h"

using namespace quorvel;
using namespace scenetest;

namespace {

int childProcesses(const std::string& program)
{
    int count = 0;
    const QString me = QString::number(getpid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLatin1(stat.readAll());
        const int close = text.lastIndexOf(')');
        const QString name = text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1);
        const QStringList rest = text.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[1] == me && name.toStdString().find(program) != std::string::npos) ++count;
    }
    return count;
}

// Stockfish configurations with MultiPV 2 and WDL output.
class StockfishConfigs {
public:
    void add(const std::string& name, const std::string& program)
    {
        auto config = std::make_unique<Config>();
        config->name = config->fullName = name;
        config->protocol = Protocol::uci;
        config->command = program;
        config->detailsPending = false;
        Option multipv(OptionType::spin, "MultiPV");
        multipv.setDefaultValue(1, 1, 500);
        multipv.setValue(2);
        Option wdl(OptionType::check, "UCI_ShowWDL");
        wdl.setDefaultValue(false);
        wdl.checkValue = true;
        config->optionList = {multipv, wdl};
        configMng.insert(config.get(), false);
        configs.push_back(std::move(config));
    }
    ~StockfishConfigs()
    {
        for (const auto& config : configs) configMng.remove(config->name);
    }

private:
    std::vector<std::unique_ptr<Config>> configs;
};

class PanelsEndToEnd : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedTimeControl = gameMng.timeControllerRecord;
        panels = std::make_unique<paneltest::PanelWindow>();
        WindowServices::instance = panels.get();
        panels->widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panels->widget));
        // Every record of the scene's game, taken on the thread that logs it:
        // lines read by the engine's reader thread reach the dock queued,
        // those the GUI thread writes directly, so the dock's order is not
        // the order the lines crossed the pipe.
        QObject::connect(
            panels->tab->scene(), &Scene::signalLog, panels->engineLog,
            [this](int, const EngineLog& record) {
                const QString line = QString::fromStdString(record.name) +
                                     (record.logType == LogType::sent ? " < " : " > ") +
                                     QString::fromStdString(record.line);
                std::lock_guard<std::mutex> guard(linesMutex);
                allLines << line;
            },
            Qt::DirectConnection);
    }
    void TearDown() override
    {
        WindowServices::instance = window.get();
        panels.reset();
        gameMng.timeControllerRecord = savedTimeControl;
        SceneFixture::TearDown();
    }
    static void clockFor(TimeControlMode mode, double seconds)
    {
        gameMng.timeControllerRecord = TimeControllerRecord();
        gameMng.timeControllerRecord.timeController.setup(mode, 0, seconds, 0, 0.5);
        // A wide margin: these tests are about the panels, and an engine that
        // rebuilds its threads after a change may answer late on a busy machine.
        gameMng.timeControllerRecord.timeController.margin = 5.0;
    }
    QString logText() const { return qvgtest::formChild<PlainTextLog>(*panels->engineLog, "plainTextEdit")->toPlainText(); }
    EvalTableWidget* tableAt(int index) const
    {
        return qobject_cast<EvalTableWidget*>(qvgtest::formChild<QSplitter>(*panels->evalDock, "splitter")->widget(index));
    }
    // Lines of the log from the player, in order.
    QStringList linesOf(const QString& name) const
    {
        QStringList lines;
        std::lock_guard<std::mutex> guard(linesMutex);
        for (const QString& l : allLines) {
            if (l.startsWith(name + " ")) lines << l;
        }
        return lines;
    }

    TimeControllerRecord savedTimeControl;
    std::unique_ptr<paneltest::PanelWindow> panels;
    mutable std::mutex linesMutex;
    QStringList allLines;
};

}  // namespace

TEST_F(PanelsEndToEnd, StockfishAgainstStockfish)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    StockfishConfigs configs;
    configs.add("pe2e-white", sf);
    configs.add("pe2e-black", sf);
    clockFor(TimeControlMode::movetime, 0.1);
    Scene* scene = panels->tab->scene();
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"pe2e-white\"]\n[Black \"pe2e-black\"]\n\n*\n", GameType::normal, -1);
    panels->tabChanged();
    Game* g = scene->getGame();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitUntil([&] { return g->getState() == GameState::pausing; }, 20000)) << int(g->getState());

    // The running game shows in the active-games grid.
    ASSERT_TRUE(waitUntil([&] { return panels->activeGames->boardCount() >= 1; }, 5000));
    PreviewBoardViewWidget* preview = panels->activeGames->boardAt(0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->gameIdNumber, g->getIdNumber());

    // Two tables, White's first.
    ASSERT_TRUE(waitUntil([&] { return panels->evalDock->tables.size() == 2; }, 3000));
    EvalTableWidget* whiteTable = tableAt(0);
    EvalTableWidget* blackTable = tableAt(1);
    ASSERT_NE(whiteTable, nullptr);
    ASSERT_NE(blackTable, nullptr);
    auto whiteEngine = dynamic_cast<CompPlayer*>(g->getPlayer(Side::white));
    auto blackEngine = dynamic_cast<CompPlayer*>(g->getPlayer(Side::black));
    ASSERT_TRUE(whiteEngine && blackEngine);
    EXPECT_EQ(whiteTable->playerIdNumber, whiteEngine->getIdNumber());
    EXPECT_EQ(blackTable->playerIdNumber, blackEngine->getIdNumber());

    // Twenty signals at once refresh the table once: one refresh waits,
    // and when it has run the table was refreshed once more.
    ASSERT_TRUE(waitUntil([&] { return whiteTable->pendingEvals.empty(); }, 5000));
    const int before = whiteTable->refreshCount;
    for (int i = 0; i < 20; i++) emit whiteTable->signalEval(whiteTable->playerIdNumber, EngineScoreType::newLine, -1);
    EXPECT_EQ(whiteTable->pendingEvals.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return whiteTable->pendingEvals.empty(); }, 5000));
    EXPECT_EQ(whiteTable->refreshCount, before + 1);

    // A typed command goes to White's engine.
    panels->engineLog->setupUI();
    ASSERT_TRUE(qvgtest::formChild<QLineEdit>(*panels->engineLog, "lineEdit")->isVisibleTo(&panels->widget));
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*panels->engineLog, "sideBtn")->isVisibleTo(&panels->widget));
    qvgtest::formChild<QLineEdit>(*panels->engineLog, "lineEdit")->setText("isready");
    emit qvgtest::formChild<QLineEdit>(*panels->engineLog, "lineEdit")->returnPressed();
    EXPECT_TRUE(qvgtest::formChild<QLineEdit>(*panels->engineLog, "lineEdit")->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return linesOf("pe2e-white").join('\n').contains("> readyok"); }, 10000))
        << logText().toStdString();

    // The game runs; the controls follow the engine's options once it has
    // searched.
    g->flipPause();
    ASSERT_TRUE(waitUntil([&] { return plies(g->getBoard()) >= 6; }, 30000));
    // "Clear Hash" from the option box; the box returns to its first entry.
    QComboBox* funcs = qvgtest::formChild<QComboBox>(*whiteTable, "funcComboBox");
    const int clearHash = funcs->findText("Clear Hash");
    ASSERT_GT(clearHash, 0) << "Stockfish lists Clear Hash";
    funcs->setCurrentIndex(clearHash);
    // Read before waiting: the box goes back on its own after a while.
    EXPECT_EQ(funcs->currentText(), "Clear Hash");
    ASSERT_TRUE(waitUntil([&] { return linesOf("pe2e-white").join('\n').contains("< setoption name Clear Hash"); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return funcs->currentIndex() == 0; }, 4000));
    EXPECT_EQ(funcs->currentText(), "--none--");

    // A threads change reaches White's engine and the game goes on.
    qvgtest::formChild<QSpinBox>(*whiteTable, "coreSpinBox")->setValue(2);
    ASSERT_TRUE(waitUntil([&] { return linesOf("pe2e-white").join('\n').contains("setoption name Threads value 2"); }, 10000));
    const int atChange = plies(g->getBoard());
    // The game goes on after the option (it may also end, by adjudication).
    auto over = [&] { return g->getState() > GameState::playing; };
    // The multipv and wdl columns show while the engine's latest search gave
    // several lines with WDL; a pause can fall between two such lines, so they
    // are looked at while the game runs.
    // So are the rows of both tables: a pause that falls just after a "go"
    // leaves that engine's table empty.
    bool sawMultipv = false, sawWdl = false, sawWhiteRows = false, sawBlackRows = false;
    auto columnsSeen = [&] {
        sawMultipv = sawMultipv || !qvgtest::formChild<EvalTableView>(*whiteTable, "tableView")->isColumnHidden(EvalTableModel::multipvColumn);
        sawWdl = sawWdl || !qvgtest::formChild<EvalTableView>(*whiteTable, "tableView")->isColumnHidden(EvalTableModel::wdlColumn);
        sawWhiteRows = sawWhiteRows || qvgtest::formChild<EvalTableView>(*whiteTable, "tableView")->model()->rowCount() > 0;
        sawBlackRows = sawBlackRows || qvgtest::formChild<EvalTableView>(*blackTable, "tableView")->model()->rowCount() > 0;
    };
    ASSERT_TRUE(waitUntil([&] {
        columnsSeen();
        return (plies(g->getBoard()) >= std::max(16, atChange + 4) && sawMultipv && sawWdl && sawWhiteRows &&
                sawBlackRows) || over();
    }, 40000))
        << linesOf("pe2e-white").mid(std::max(0, linesOf("pe2e-white").size() - 6)).join('\n').toStdString();
    if (plies(g->getBoard()) == atChange) {
        // At 0.1 s a move the game may reach its own end right at the change
        // (adjudication), but never by an engine that stopped answering.
        ReasonType reason = ReasonType::noreason;
        quorvel::withBoardLocked(g->getBoard(), [&](const BoardCore& b) { reason = b.result.reason; });
        EXPECT_TRUE(over()) << "no move after the option";
        EXPECT_NE(reason, ReasonType::timeout);
        EXPECT_NE(reason, ReasonType::crash);
        EXPECT_NE(reason, ReasonType::illegalmove);
    }
    if (!over()) {
        g->flipPause();
        ASSERT_TRUE(waitUntil([&] { return g->getState() == GameState::pausing; }, 5000));
    }

    // Every move listed; both engines' colours; multipv and wdl columns.
    const int made = plies(g->getBoard());
    ASSERT_TRUE(waitUntil([&] { return qvgtest::formChild<MoveList>(*panels->moveList, "moveList")->toHtml().count("href=\"") == made; }, 5000))
        << qvgtest::formChild<MoveList>(*panels->moveList, "moveList")->toHtml().count("href=\"") << " of " << made;
    const QString logHtml = qvgtest::formChild<PlainTextLog>(*panels->engineLog, "plainTextEdit")->document()->toHtml();
    for (const char* colour : {"#cd5c5c", "#8b0000", "#2e8b57", "#006400"}) {
        EXPECT_TRUE(logHtml.contains(colour, Qt::CaseInsensitive)) << colour;
    }
    columnsSeen();
    EXPECT_TRUE(sawMultipv);
    EXPECT_TRUE(sawWdl);
    EXPECT_TRUE(sawWhiteRows);
    EXPECT_TRUE(sawBlackRows);

    // The score chart has a series per side.
    BasicChartWidget* chart = panels->chart->charts().first().second;
    auto seriesPerSide = [&] {
        if (chart->packs().empty()) return false;
        bool white = false, black = false;
        for (const auto& [key, data] : chart->packs().front()->dataMap) {
            bool valued = false;
            for (qint64 v : data.values) valued = valued || v != ChartDataPack::noValue;
            if (!valued) continue;
            (key >= 1000 ? black : white) = true;
        }
        return white && black;
    };
    chart->update();
    ASSERT_TRUE(waitUntil(seriesPerSide, 5000));

    // The PV boards: one per engine, each showing its engine's line.
    auto pvPlies = [](PvBoardViewWidget* view) {
        Game* own = view->scene() ? view->scene()->getGame() : nullptr;
        return own && own->getBoard() ? plies(own->getBoard()) : 0;
    };
    EXPECT_TRUE(qvgtest::formChild<PvBoardViewWidget>(*panels->pvBoard, "pvBoardViewWidget1")->isVisible());
    EXPECT_TRUE(waitUntil([&] { return pvPlies(qvgtest::formChild<PvBoardViewWidget>(*panels->pvBoard, "pvBoardViewWidget0")) > 0; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return pvPlies(qvgtest::formChild<PvBoardViewWidget>(*panels->pvBoard, "pvBoardViewWidget1")) > 0; }, 5000));

    // The preview follows the game to its last move.
    ASSERT_TRUE(waitUntil([&] {
        Game* shown = preview->scene() ? preview->scene()->getGame() : nullptr;
        return shown == g && preview->scene()->getShowBoard() &&
               plies(preview->scene()->getShowBoard()) == plies(g->getBoard());
    }, 5000));

    const QString picture = QDir::current().absoluteFilePath("panels-endtoend.png");
    ASSERT_TRUE(panels->widget.grab().save(picture)) << picture.toStdString();
    std::cout << "panels picture: " << picture.toStdString() << std::endl;

    // At the end the panels keep what they show and no engine is left.
    const QString listed = qvgtest::formChild<MoveList>(*panels->moveList, "moveList")->toPlainText();
    panels->tab->scene()->deleteGame();
    EXPECT_TRUE(waitUntil([] { return childProcesses("stockfish") == 0; }, 15000));
    // A refresh that comes after the deletion finds no game and empties the
    // list; until then it keeps the game's moves.
    const QString after = qvgtest::formChild<MoveList>(*panels->moveList, "moveList")->toPlainText();
    EXPECT_TRUE(after == listed || after.isEmpty()) << after.toStdString();
    EXPECT_FALSE(logText().isEmpty());
}

TEST_F(PanelsEndToEnd, ThreadsChangedDuringAnAnalysis)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    StockfishConfigs configs;
    configs.add("pe2e-analyser", sf);
    Scene* scene = panels->tab->scene();
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"hm::Human\"]\n[Black \"hm::Human\"]\n\n*\n", GameType::normal, -1);
    panels->tabChanged();
    Game* g = scene->getGame();
    ASSERT_NE(g, nullptr);
    settings->analysis_analysers = QStringList{"pe2e-analyser"};
    scene->analyseOnTheFly();
    ASSERT_TRUE(waitUntil([&] { return g->getAnalyser() != nullptr; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return panels->evalDock->tables.size() == 1; }, 5000));
    EvalTableWidget* table = tableAt(0);
    auto uci = dynamic_cast<UciEngine*>(g->getAnalyser());
    ASSERT_NE(uci, nullptr);
    const QString name = QString::fromStdString(uci->getName());
    ASSERT_TRUE(waitUntil([&] { return qvgtest::formChild<EvalTableView>(*table, "tableView")->model()->rowCount() > 0; }, 20000));

    // The engine is stopped before the option and answers; then the
    // analysis goes on.
    qvgtest::formChild<QSpinBox>(*table, "coreSpinBox")->setValue(2);
    ASSERT_TRUE(waitUntil([&] { return linesOf(name).join('\n').contains("setoption name Threads value 2"); }, 10000));
    QStringList lines = linesOf(name);
    int at = -1;
    for (int i = 0; i < lines.size(); i++) {
        if (lines[i].contains("setoption name Threads")) at = i;
    }
    ASSERT_GT(at, 0);
    // Before it: "stop", then the engine's best move.
    int stopAt = -1, bestAt = -1;
    for (int i = 0; i < at; i++) {
        if (lines[i].contains("< stop")) stopAt = i;
        if (lines[i].contains("> bestmove")) bestAt = i;
    }
    EXPECT_GE(stopAt, 0) << "no stop before the option";
    EXPECT_GT(bestAt, stopAt) << "the option went out before the search ended:\n"
                              << lines.mid(0, at + 4).filter(QRegularExpression("^((?!> info).)*$")).join('\n').toStdString();
    // After it the analysis goes on.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList now = linesOf(name);
        for (int i = at + 1; i < now.size(); i++) {
            if (now[i].contains("> info depth")) return true;
        }
        return false;
    }, 15000));
    g->analysis_stop();
    scene->deleteGame();
    EXPECT_TRUE(waitUntil([] { return childProcesses("stockfish") == 0; }, 15000));
}

namespace {

bool registerWinBoard(const std::string& name, const std::string& program)
{
    const std::string path = qvgtest::findProgram(program);
    if (path.empty()) return false;
    auto config = new Config;
    config->name = config->fullName = name;
    config->protocol = Protocol::wb;
    config->command = path;
    config->detailsPending = false;
    return configMng.insert(config, false);
}

// The scores an engine posted while searching for its moves, from its log
// in order: per search (from "go" to its move or a "force"), the last
// thinking line ("depth score time nodes pv"). What it prints while it
// ponders by itself is not taken.
struct PostedScores {
    QVector<int> beforeMoves;   // one per move the engine made
    int last = ChartDataPack::noValue;
};

PostedScores postedScores(const QStringList& lines)
{
    static const QRegularExpression thinking("^\\S+ > \\s*\\d+\\s+([-+]?\\d+)\\s+\\d+\\s+\\d+");
    static const QRegularExpression move("^\\S+ > (move|My move is :) ");
    PostedScores posted;
    bool searching = false;
    int inSearch = ChartDataPack::noValue;
    for (const QString& line : lines) {
        if (line.endsWith(" < go")) {
            searching = true;
            inSearch = ChartDataPack::noValue;
        } else if (line.endsWith(" < force")) {
            searching = false;
        } else if (searching && move.match(line).hasMatch()) {
            posted.beforeMoves << inSearch;
            searching = false;
        } else if (searching) {
            const QRegularExpressionMatch m = thinking.match(line);
            if (m.hasMatch()) inSearch = posted.last = m.captured(1).toInt();
        }
    }
    return posted;
}

}  // namespace

// Two WinBoard engines, each posting its thinking in its own notation:
// the tables show each engine's score from its own side (or White's), the
// chart turns Black's with "white_view", and every PV reads back as legal
// moves from its line's position.
TEST_F(PanelsEndToEnd, FairymaxAgainstGnuChessOverWinBoard)
{
    QVG_REQUIRE_PROGRAM("fairymax", fm);
    QVG_REQUIRE_PROGRAM("gnuchess", gc);
    ASSERT_TRUE(registerWinBoard("pe2e-fairymax", "fairymax"));
    ASSERT_TRUE(registerWinBoard("pe2e-gnuchess", "gnuchess"));
    struct Unregister {
        ~Unregister()
        {
            configMng.remove("pe2e-fairymax");
            configMng.remove("pe2e-gnuchess");
        }
    } unregister;
    settings->score_white_view = true;
    settings->score_unit_pawn = false;
    clockFor(TimeControlMode::movetime, 0.3);
    Scene* scene = panels->tab->scene();
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"pe2e-fairymax\"]\n[Black \"pe2e-gnuchess\"]\n\n*\n", GameType::normal, -1);
    panels->tabChanged();
    Game* g = scene->getGame();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitUntil([&] { return g->getState() == GameState::pausing; }, 60000)) << int(g->getState());
    ASSERT_TRUE(waitUntil([&] { return panels->evalDock->tables.size() == 2; }, 3000));
    g->flipPause();
    auto over = [&] { return g->getState() > GameState::playing; };
    ASSERT_TRUE(waitUntil([&] { return plies(g->getBoard()) >= 14 || over(); }, 90000))
        << logText().right(2000).toStdString();
    if (!over()) {
        g->flipPause();
        ASSERT_TRUE(waitUntil([&] { return g->getState() == GameState::pausing; }, 10000));
    }
    ReasonType reason = ReasonType::noreason;
    quorvel::withBoardLocked(g->getBoard(), [&](const BoardCore& b) { reason = b.result.reason; });
    EXPECT_NE(reason, ReasonType::timeout);
    EXPECT_NE(reason, ReasonType::crash);
    EXPECT_NE(reason, ReasonType::illegalmove);
    const int made = plies(g->getBoard());
    ASSERT_GE(made, 8);

    // The newest line of each table is the engine's last post, shown from
    // the side that posted it (Black's turned with "white_view").
    for (int t = 0; t < 2; t++) {
        EvalTableWidget* table = tableAt(t);
        ASSERT_NE(table, nullptr);
        auto model = qobject_cast<EvalTableModel*>(qvgtest::formChild<EvalTableView>(*table, "tableView")->model());
        ASSERT_NE(model, nullptr);
        const Side side = model->tableRecord->side;
        const QString name = side == Side::white ? "pe2e-fairymax" : "pe2e-gnuchess";
        ASSERT_GT(model->rowCount(), 0) << name.toStdString();

        const int posted = postedScores(linesOf(name)).last;
        ASSERT_NE(posted, int(ChartDataPack::noValue)) << name.toStdString();
        const QString shown = QString::number(side == Side::black ? -posted : posted);
        auto scoreCell = [&] {
            return model->data(model->index(0, EvalTableModel::scoreColumn), Qt::DisplayRole).toString().split(' ').first();
        };
        // Posts still queued to the GUI thread reach the table first.
        EXPECT_TRUE(waitUntil([&] { return model->tableRecord->lineAt(0).mating || scoreCell() == shown; }, 5000))
            << name.toStdString() << ": " << scoreCell().toStdString() << " instead of " << shown.toStdString() << "\n"
            << linesOf(name).mid(std::max(0, linesOf(name).size() - 30)).join('\n').toStdString();

        // Every PV reads back as legal moves from the line's position.
        for (int row = 0; row < model->rowCount(); row++) {
            const EngineScore line = model->tableRecord->lineAt(row);
            if (line.depth <= 0 || line.pv.empty()) continue;
            std::unique_ptr<BoardCore> board(Game::createBoard(ChessVariant::standard));
            board->newGame(line.fen);
            size_t legal = 0;
            for (const HistBasic& h : line.pv) {
                const MoveFull& m = h.move;
                if (!board->checkMake(m.from, m.dest, m.promotion)) break;
                legal++;
            }
            EXPECT_EQ(legal, line.pv.size()) << name.toStdString() << " row " << row << ": " << line.fen;
            const QString pvText = model->data(model->index(row, EvalTableModel::pvColumn), Qt::DisplayRole).toString();
            EXPECT_EQ(pvText.split(' ', Qt::SkipEmptyParts).size(), int(line.pv.size())) << pvText.toStdString();
        }
    }

    // The chart: each move's value is what its engine posted last, Black's
    // turned to White's side.
    BasicChartWidget* chart = panels->chart->charts().first().second;
    // The chart repaints a while after the last move.
    auto seriesLength = [&](int key) {
        if (chart->packs().empty() || !chart->packs().front()->dataMap.count(key)) return -1;
        return int(chart->packs().front()->dataMap.at(key).values.size());
    };
    ASSERT_TRUE(waitUntil([&] {
        chart->update();
        return seriesLength(0) == (made + 1) / 2 && seriesLength(1000) == made / 2;
    }, 5000)) << seriesLength(0) << " and " << seriesLength(1000) << " values for " << made << " plies";
    const auto& series = chart->packs().front()->dataMap;
    for (const Side side : {Side::white, Side::black}) {
        const QVector<int> posted = postedScores(linesOf(side == Side::white ? "pe2e-fairymax" : "pe2e-gnuchess")).beforeMoves;
        const ChartData& data = series.at(side == Side::white ? 0 : 1000);
        ASSERT_GE(posted.size(), int(data.values.size()));
        for (size_t i = 0; i < data.values.size(); i++) {
            const int p = posted[int(i)];
            if (p == int(ChartDataPack::noValue) || std::abs(p) >= 10000) continue;
            const qint64 expected = std::clamp<qint64>(side == Side::black ? -p : p, -1000, 1000);
            EXPECT_EQ(data.values[i], expected) << (side == Side::white ? "white" : "black") << " move " << i + 1;
        }
    }

    // Every move in the list.
    ASSERT_TRUE(waitUntil([&] { return qvgtest::formChild<MoveList>(*panels->moveList, "moveList")->toHtml().count("href=\"") == made; }, 5000));
    scene->deleteGame();
    EXPECT_TRUE(waitUntil([] { return childProcesses("fairymax") == 0 && childProcesses("gnuchess") == 0; }, 15000));
}
