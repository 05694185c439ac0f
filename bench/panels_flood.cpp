// qvg-bench panels-flood [--seconds N] [--engine PATH] [--step-ms MS]
//   Every game panel bound to a main board (move list, evaluation tables,
//   engine log, statistics, charts of every kind, PV boards, book moves,
//   active games, an image viewer) while Stockfish analyses on the fly at
//   MultiPV 5 and the user steps a move back and forth every MS ms:
//   evaluation-table refreshes and statistics-dock rebuilds per second per
//   score kind (the most in any one-second window), chart paints, move-list
//   refreshes and the lateness of a 10 ms timer on the GUI thread.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "bench/childrun.h"
#include "board/scene/scene.h"
#include "board/scene/sound.h"
#include "board/view/tabboard.h"
#include "engine/config/config.h"
#include "engine/config/option.h"
#include "engine/configs/configmng.h"
#include "game/model/game.h"
#include "panels/activegames/activegamewidget.h"
#include "panels/bookmoves/bookmovewidget.h"
#include "panels/charts/basicchartwidget.h"
#include "panels/charts/chartwidget.h"
#include "panels/enginelog/enginelogwidget.h"
#include "panels/eval/evaltablewidget.h"
#include "panels/eval/evalwidget.h"
#include "panels/imageviewer/imgviewerwidget.h"
#include "panels/movelist/movelistwidget.h"
#include "panels/pvboards/pvwidget.h"
#include "panels/stats/statswidget.h"
#include "uikit/config/configpath.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

using namespace quorvel;
using qvgbench::childProcesses;
using qvgbench::waitUntil;

// Both goals are only printed beside the measured values; missing one does not change the exit
// code.
constexpr int refreshGoalPerSecond = 100;   // one refresh per 10 ms and kind
constexpr double latencyGoalMs = 50;
// Indexed by the integer value of EngineScoreType, like the per-kind counter arrays below, so the
// order here has to follow the enum.
const char* const kindNames[] = {"new_line", "special", "lc0_stats", "text_line", "json"};

// This sink and the next drop what they are given, so stepping through moves for the whole run
// makes no noise.
struct QuietSound : SoundSink {
    void play(const QUrl&) override {}
};
struct QuietSpeech : SpeechSink {
    void speak(const QString&) override {}
};

// Sorts its own copy and picks the nearest rank. A ten-second run gives about 1000 latency
// samples, where p 0.99 means 0.99 * 999 + 0.5, cut to index 989. An empty list gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    long long paints = 0;
    // Passes each event on to the base class, which does not consume it, so the watched widget
    // still paints. Only paint events sent to the watched widget itself are counted, not those of
    // its children.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The main window as the panels see it: one board tab and every dock,
// bound to the tab's scene as the main window binds them.
class FloodWindow : public NullWindowServices {
public:
    // Puts the board on the left and all panels in one vertical splitter on the right, with
    // stretch 3 to 4. All of them are in the window together, so none is left out of the load for
    // being in a closed dock. Nothing is connected yet: bind does that once the scene has a game.
    FloodWindow()
    {
        auto layout = new QHBoxLayout(&widget);
        tab = new TabBoard;
        layout->addWidget(tab, 3);
        auto column = new QSplitter(Qt::Vertical);
        moveList = new MoveListWidget;
        eval = new EvalWidget(false);
        log = new EngineLogWidget;
        stats = new StatsWidget;
        charts = new ChartWidget(chartContentAll);
        pv = new PvWidget;
        books = new BookMoveWidget;
        active = new ActiveGameWidget;
        viewer = new ImgViewerWidget(0, nullptr);
        for (QWidget* panel : std::initializer_list<QWidget*>{moveList, eval, log, stats, charts, pv, books, active,
                                                               viewer}) {
            column->addWidget(panel);
        }
        layout->addWidget(column, 4);
        widget.resize(1600, 1400);
    }

    // These overrides answer the panels' questions about the main window once
    // WindowServices::instance points here. The game is asked from the scene on each call, not
    // stored, so a game replaced later is seen at once. There is one PV panel and it is already in
    // the column, so showing it and getting it are the same.
    QWidget* mainWidget() override { return &widget; }
    Game* mainGame() override { return tab->scene()->getGame(); }
    SceneBasic* mainScene() override { return tab->scene(); }
    PvWidget* getPvBoard() override { return pv; }
    PvWidget* showPvBoard() override { return pv; }

    // Call this after the scene has its game: the closing steps use that game. Each call adds the
    // connections again, so it is meant to run once per window.
    void bind()
    {
        Scene* scene = tab->scene();
        scene->currentTab = true;
        eval->removePlayers();
        eval->clear();
        // These two connections are matched by text at run time. The argument types have to be
        // spelled as in the signal and slot declarations, namespace included; a mismatch still
        // compiles and only leaves the slot uncalled.
        QObject::connect(scene, SIGNAL(signalEngineScore(int, quorvel::EngineScoreType, int)), eval,
                         SLOT(onEval(int, quorvel::EngineScoreType, int)));
        QObject::connect(scene, SIGNAL(signalEngineScore(int, quorvel::EngineScoreType, int)), stats,
                         SLOT(onEval(int, quorvel::EngineScoreType, int)));
        // The log needs to know whose line it is, so the record's name is compared with White's
        // name. Without a white player the line counts as not White's, and without a game it is
        // dropped. Naming log as the context ends the connection when the log is destroyed.
        QObject::connect(scene, &Scene::signalLog, log, [this](int, const EngineLog& record) {
            Game* game = mainGame();
            if (!game) return;
            const Player* white = game->getPlayer(Side::white);
            emit log->signalLog(record, white && white->getName() == record.name, game->getIdNumber(), "");
        });
        // Signal to signal: the scene's notice is passed on as the move list's own signal.
        // runPanelsFlood counts refreshes on that signal, so the three sources below land in one
        // counter.
        QObject::connect(scene, &Scene::signalNewGame, moveList, &MoveListWidget::signalSetupMoveList);
        QObject::connect(scene, &SceneBasic::signalMoveReviewMade, moveList, &MoveListWidget::signalSetupMoveList);
        QObject::connect(scene, &Scene::signalMoveMade, moveList, &MoveListWidget::signalSetupMoveList);
        QObject::connect(scene, &SceneBasic::signalMoveReviewMade, charts, &ChartWidget::updateGraphWithDelay);
        QObject::connect(scene, &Scene::signalMoveMade, charts, &ChartWidget::updateGraphWithDelay);
        // Runs after the connections, so whatever it emits reaches the panels.
        scene->updateAfterConnecting();
        // Tells listeners on the event bus which game is in front. The bus object has to exist by
        // now; runPanelsFlood creates it before the window.
        if (Game* game = mainGame()) CustomEventMng::doEmitCustomEvent(CustomEventType::mainTabChanged, game->getIdNumber());
    }

    // The root of the widget tree. Adding the board and the splitter to its layout, and the panels
    // to the splitter, makes them its descendants, so the raw pointers below are not deleted by
    // hand and dangle once this widget is gone.
    QWidget widget;
    TabBoard* tab = nullptr;
    MoveListWidget* moveList = nullptr;
    EvalWidget* eval = nullptr;
    EngineLogWidget* log = nullptr;
    StatsWidget* stats = nullptr;
    ChartWidget* charts = nullptr;
    PvWidget* pv = nullptr;
    BookMoveWidget* books = nullptr;
    ActiveGameWidget* active = nullptr;
    ImgViewerWidget* viewer = nullptr;
};

// Twenty plies of an open game, so the charts and the move list have rows.
const char* const gamePgn =
    "[White \"hm::Human\"]\n[Black \"hm::Human\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O "
    "9. h3 Nb8 10. d4 Nbd7 *\n";

// Sets up a private environment, starts an analysis in a full window, lets it run for the given
// time under three timers (sampling, stepping, latency) and prints what they gathered. A failed
// start still goes through the whole teardown, so the engine and the window are closed on both
// paths.
int runPanelsFlood(const std::vector<std::string>& args)
{
    long long seconds = 10, stepMs = 1000;
    std::string engine = "/usr/games/stockfish";
    qvgbench::Options options("panels-flood");
    options.number("--seconds", 1, 3600, seconds).number("--step-ms", 50, 60000, stepMs).text("--engine", engine);
    if (!options.read(args)) return 2;
    // Checked before any Qt object exists, so a wrong path ends as a usage error and not as an
    // analysis that never starts.
    if (!qvgbench::readableFile(engine)) return qvgbench::usageError("panels-flood", "no engine at " + engine);

    qvgbench::OffscreenApp app;
    // Settings and configuration files go into a folder that is removed at the end, and secrets
    // stay in memory, so the user's own setup is neither read nor changed.
    QTemporaryDir dir;
    auto settings = std::make_unique<Settings>(dir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    mainConfigPath = dir.path() + "/";
    auto bus = std::make_unique<CustomEventMng>();
    Sound::setSoundSink(std::make_unique<QuietSound>());
    Sound::setSpeechSink(std::make_unique<QuietSpeech>());

    Config config;
    // This name links the engine to the analysis: analysis_analysers below lists the same text,
    // and the entry is removed by it at the end.
    config.name = config.fullName = "bench-panels-sf";
    config.protocol = Protocol::uci;
    config.command = engine;
    config.detailsPending = false;
    Option multipv(OptionType::spin, "MultiPV");
    multipv.setDefaultValue(1, 1, 500);
    // Five lines per depth, against a default of 1, multiply the score signals each search step
    // produces.
    multipv.setValue(5);
    Option wdl(OptionType::check, "UCI_ShowWDL");
    wdl.setDefaultValue(false);
    // Makes Stockfish add win, draw and loss figures to its info lines, so there is more to parse
    // and show.
    wdl.checkValue = true;
    config.optionList = {multipv, wdl};
    configMng.insert(&config, false);

    Settings& s = *settings;
    s.analysis_analysers = QStringList{"bench-panels-sf"};
    s.chart_onePanel = true;
    s.chart_oneBox = false;
    // Switches on all six charts, so each has something to paint.
    for (int i = 0; i < 6; i++) s.chart_active[i] = true;

    int status = 0;
    {
        auto window = std::make_unique<FloodWindow>();
        // Set before the window is shown, because the panels reach the main window through this
        // pointer.
        WindowServices::instance = window.get();
        window->widget.show();
        window->pv->setAutoDisplayPv(true);
        Scene* scene = window->tab->scene();
        // The game has to come before bind, which reads it through mainGame.
        scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText, gamePgn, GameType::normal, -1);
        window->bind();

        PaintCounter chartPaints;
        for (const auto& pair : window->charts->charts()) pair.second->installEventFilter(&chartPaints);
        long long moveListRefreshes = 0, infoLines = 0;
        // Atomic because its handler is connected directly and so runs in whichever thread emits
        // the signal. The plain counters beside it are changed in handlers that run with the GUI
        // objects.
        std::atomic<long long> scoreSignals{0};
        QObject::connect(window->moveList, &MoveListWidget::signalSetupMoveList, [&] { ++moveListRefreshes; });
        QObject::connect(scene, &Scene::signalEngineScore, scene, [&](int, EngineScoreType, int) { ++scoreSignals; },
                         Qt::DirectConnection);
        std::array<long long, 5> statsSignals{};
        std::array<long long, 5> statsSignalsMax{};
        // Counts the same signal as it arrives at the statistics panel, split by kind. A kind
        // outside 0 to 4 has no slot in the array and is left out.
        QObject::connect(scene, &Scene::signalEngineScore, window->stats, [&](int, EngineScoreType type, int) {
            if (int(type) >= 0 && int(type) < 5) ++statsSignals[size_t(type)];
        });
        QObject::connect(scene, &Scene::signalLog, scene, [&](int, const EngineLog& record) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test: "info depth 20" counts, a line with "info" further on does not.
            if (record.line.rfind("info", 0) == 0) ++infoLines;
        });

        scene->analyseOnTheFly();
        Game* g = scene->getGame();
        // The game's type shows whether the analysis began. If not, only status is set, so the
        // cleanup after this branch still runs.
        if (!g || g->getGameType() != GameType::onTheFlyAnalysis) {
            std::cerr << "panels-flood: the analysis did not start\n";
            status = 1;
        } else {
            // Per table and kind: the refreshes counted at the last sample.
            std::map<const EvalTableWidget*, std::array<int, 5>> last;
            // Holds the most any single table did in one window; the tables are not added
            // together.
            std::array<int, 5> perSecondMax{};
            std::array<long long, 5> statsLast{};
            std::array<int, 5> statsRebuildsLast{};
            std::array<int, 5> statsRebuildsMax{};
            QTimer sample;
            // Once a second this turns running totals into counts per window and keeps the
            // highest. A table at 140 at the last sample and 205 now did 65 refreshes. A table
            // that appeared since then starts from zeros in the map, so all its refreshes fall
            // into its first window.
            QObject::connect(&sample, &QTimer::timeout, [&] {
                for (int i = 0; i < window->eval->findChild<QSplitter*>("splitter")->count(); i++) {
                    auto table = qobject_cast<EvalTableWidget*>(window->eval->findChild<QSplitter*>("splitter")->widget(i));
                    if (!table) continue;
                    auto& before = last[table];
                    for (size_t k = 0; k < 5; k++) {
                        perSecondMax[k] = std::max(perSecondMax[k], table->refreshesByType[k] - before[k]);
                        before[k] = table->refreshesByType[k];
                    }
                }
                // The same for the statistics panel, with signals and rebuilds kept apart: the
                // first shows the load that arrived, the second the work done for it.
                for (size_t k = 0; k < 5; k++) {
                    statsSignalsMax[k] = std::max(statsSignalsMax[k], statsSignals[k] - statsLast[k]);
                    statsLast[k] = statsSignals[k];
                    const int rebuilds = window->stats->rebuildsByType[k];
                    statsRebuildsMax[k] = std::max(statsRebuildsMax[k], rebuilds - statsRebuildsLast[k]);
                    statsRebuildsLast[k] = rebuilds;
                }
            });

            // Alternating back and forward keeps the game within one move of where it stood,
            // however long the run is.
            bool back = true;
            QTimer step;
            QObject::connect(&step, &QTimer::timeout, [&] {
                if (back) {
                    scene->goPrev();
                } else {
                    scene->goNext();
                }
                back = !back;
            });

            // tick restarts at every probe, so each sample is the gap to the previous probe less
            // the 10 ms due. A gap of 63 ms gives 53, and one long block is not carried over into
            // later samples.
            std::vector<double> lateness;
            QElapsedTimer tick;
            QTimer probe;
            probe.setTimerType(Qt::PreciseTimer);
            QObject::connect(&probe, &QTimer::timeout, [&] {
                lateness.push_back(std::max(0.0, double(tick.nsecsElapsed()) / 1e6 - 10.0));
                tick.restart();
            });

            // The first second (engine start, first tables) is not counted.
            waitUntil([] { return false; }, 1000);
            // From here the totals so far are stored as starting points, so what happened during
            // the warm-up is subtracted from the figures built on them.
            const long long paintsBefore = chartPaints.paints;
            for (int i = 0; i < window->eval->findChild<QSplitter*>("splitter")->count(); i++) {
                if (auto table = qobject_cast<EvalTableWidget*>(window->eval->findChild<QSplitter*>("splitter")->widget(i)))
                    last[table] = table->refreshesByType;
            }
            statsLast = statsSignals;
            statsRebuildsLast = window->stats->rebuildsByType;
            const std::array<int, 5> statsRebuildsBefore = window->stats->rebuildsByType;
            // Follows the first table only, or 0 when there is none yet.
            const int refreshesBefore = window->eval->tables.isEmpty() ? 0 : window->eval->tables.first()->refreshCount;
            sample.start(1000);
            step.start(int(stepMs));
            // Started right before the probe, so the first sample does not include the setup
            // above.
            tick.start();
            probe.start(10);

            QElapsedTimer run;
            run.start();
            // A real event loop, as the program runs one: polling in a loop would keep
            // the GUI thread busy and take the cores the engine needs.
            QEventLoop loop;
            // The largest value, 3600 seconds, is 3,600,000 ms and fits an int.
            QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
            loop.exec();
            // The real duration, which can exceed the requested one when the GUI thread is busy;
            // the paint rate is divided by this.
            const double elapsed = double(run.elapsed()) / 1000.0;
            // With the timers stopped, the numbers no longer change while they are printed.
            probe.stop();
            step.stop();
            sample.stop();
            const int refreshes =
                (window->eval->tables.isEmpty() ? 0 : window->eval->tables.first()->refreshCount) - refreshesBefore;

            qvgbench::report("seconds", elapsed);
            qvgbench::report("info_lines", infoLines);
            qvgbench::report("score_signals", scoreSignals.load());
            qvgbench::report("tables", window->eval->tables.size());
            qvgbench::report("table_refreshes", refreshes);
            int most = 0;
            for (size_t k = 0; k < 5; k++) {
                qvgbench::report(std::string("refreshes_per_second_max_") + kindNames[k], perSecondMax[k]);
                most = std::max(most, perSecondMax[k]);
            }
            // The statistics dock rebuilds on text lines and JSON tables.
            long long statsRebuilds = 0;
            for (size_t k : {size_t(EngineScoreType::textLine), size_t(EngineScoreType::json)}) {
                qvgbench::report(std::string("stats_rebuilds_per_second_max_") + kindNames[k], statsRebuildsMax[k]);
                // Subtracts the count from before the run, so this is the total for the measured
                // time, while the array above holds the busiest second.
                statsRebuilds += window->stats->rebuildsByType[k] - statsRebuildsBefore[k];
                // The overall maximum therefore covers evaluation tables and statistics rebuilds
                // alike, and is the figure to hold against the goal printed below.
                most = std::max(most, statsRebuildsMax[k]);
            }
            qvgbench::report("stats_rebuilds", statsRebuilds);
            qvgbench::report("refreshes_per_second_max", most);
            qvgbench::report("refreshes_per_second_goal", refreshGoalPerSecond);
            long long statsMost = 0;
            // The busiest second of arriving signals over all kinds. Set against the rebuild
            // maximum, it shows how far the panel merges signals.
            for (long long v : statsSignalsMax) statsMost = std::max(statsMost, v);
            qvgbench::report("stats_signals_per_second_max", statsMost);
            qvgbench::report("chart_paints", chartPaints.paints - paintsBefore);
            qvgbench::report("chart_paints_per_second", double(chartPaints.paints - paintsBefore) / elapsed);
            qvgbench::report("movelist_refreshes", moveListRefreshes);
            qvgbench::report("latency_ms_median", percentile(lateness, 0.5));
            qvgbench::report("latency_ms_p99", percentile(lateness, 0.99));
            qvgbench::report("latency_ms_max",
                             lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()));
            qvgbench::report("latency_ms_goal", latencyGoalMs);
        }
        // Stops the search and removes the game while the scene and its panels still exist.
        scene->analyseGameStop();
        scene->deleteGame();
        // The panels ask for the main game while they go; the tab may be gone first.
        WindowServices::instance = nullptr;
        // Destroyed here and not at the end of the block: the counters its handlers refer to were
        // declared later, so at the closing brace they would go first.
        window.reset();
    }
    // The engine needs a moment to exit after the stop, so it gets up to 15 seconds. An engine
    // still running after that makes the job fail even if the measurement succeeded.
    const bool ended = waitUntil([] { return childProcesses("stockfish") == 0; }, 15000);
    qvgbench::report("engine_processes_left", childProcesses("stockfish"));
    // configMng outlives this function, so the bench entry is taken out again.
    configMng.remove(config.name);
    Sound::setSoundSink(std::make_unique<QuietSound>());
    bus.reset();
    // A failed start takes precedence; otherwise the exit code tells whether the engine ended.
    return status != 0 ? status : (ended ? 0 : 1);
}

const qvgbench::Register job("panels-flood",
                             "[--seconds N] [--engine PATH] [--step-ms MS]: every game panel while Stockfish analyses "
                             "at MultiPV 5",
                             runPanelsFlood);

}  // namespace
