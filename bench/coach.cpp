// qvg-bench coach --pgn F [--engine PATH] [--movetime MS]
// The coach panel's run over all moves of the first game of F, offscreen,
// with the engine at a fixed move time: plies, seconds, the searches' share
// (from the search's start to its best move, per ply), and per ply the time
// beyond its searches (overhead_ms_*: hand-over of the lines, verdict,
// writing, book look-up, display and starting the next ply) and from the
// last verdict to this one (verdict_ms_*, goal 2 x move time + 100 ms).
#include <QHBoxLayout>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "bench/benchjob.h"
#include "bench/childrun.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "board/scene/scene.h"
#include "board/scene/sound.h"
#include "board/view/tabboard.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/analysers/analyser.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/model/game.h"
#include "tools/coach/coachanalyser.h"
#include "tools/coach/coachwidget.h"
#include "uikit/config/configpath.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

// Swallows every sound, so the run needs no audio output.
struct CoachQuietSound : SoundSink {
    void play(const QUrl&) override {}
};

// Stands in for the main window: a board and a coach panel side by side, with game and scene
// requests answered from the board's tab. The layout makes both children of widget, which deletes
// them, so the raw pointers must not be deleted by hand.
class CoachBenchWindow : public NullWindowServices {
public:
    CoachBenchWindow()
    {
        auto layout = new QHBoxLayout(&widget);
        tab = new TabBoard;
        layout->addWidget(tab, 2);
        panel = new CoachWidget(&widget);
        layout->addWidget(panel, 1);
        widget.resize(1200, 700);
    }
    QWidget* mainWidget() override { return &widget; }
    Game* mainGame() override { return tab->scene()->getGame(); }
    SceneBasic* mainScene() override { return tab->scene(); }

    QWidget widget;
    TabBoard* tab = nullptr;
    CoachWidget* panel = nullptr;
};

// Takes the nearest rank of a sorted copy, so the caller's order stays as it was. For 80 values
// and p = 0.99 the index is 0.99 * 79 + 0.5, cut to 78, the second largest. An empty list gives 0.
double coachPercentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Returns 2 for bad arguments, 1 when the coaching fails or times out or engines stay behind, and
// 0 otherwise. Teardown order matters: the window goes first, then the engines are awaited, and
// only then are the configuration and the event bus removed.
int runCoach(const std::vector<std::string>& args)
{
    std::string pgn, engine = "/usr/games/stockfish";
    long long movetime = 200;
    qvgbench::Options options("coach");
    options.text("--pgn", pgn).text("--engine", engine).number("--movetime", 10, 60000, movetime);
    if (!options.read(args)) return 2;
    if (pgn.empty() || !qvgbench::readableFile(pgn)) return qvgbench::usageError("coach", "no PGN file at " + pgn);
    if (!qvgbench::readableFile(engine)) return qvgbench::usageError("coach", "no engine at " + engine);

    qvgbench::OffscreenApp app;
    QTemporaryDir dir;
    auto settings = std::make_unique<Settings>(dir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    mainConfigPath = dir.path() + "/";
    auto bus = std::make_unique<CustomEventMng>();
    Sound::setSoundSink(std::make_unique<CoachQuietSound>());

    auto config = new Config;
    // The same name selects the engine in coach_engine below and removes the entry at the end, so
    // all three must agree.
    config->name = config->fullName = "bench-coach";
    config->protocol = Protocol::uci;
    config->command = engine;
    config->detailsPending = false;
    configMng.insert(config, true);
    settings->coach_engine = "bench-coach";
    settings->coach_mode = false;

    int status = 0;
    {
        auto window = std::make_unique<CoachBenchWindow>();
        // Set before the window is shown and the game is created, so code that asks for the window
        // services finds this one.
        WindowServices::instance = window.get();
        window->widget.show();
        Scene* scene = window->tab->scene();
        scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnFile, QString::fromStdString(pgn),
                          GameType::normal, -1);
        Game* game = scene->getGame();
        // A file without a usable game gives 0 plies here and is reported below, once the wait for
        // the engine is over.
        const int plies = game ? plyCount(game->getBoard()) : 0;
        CoachWidget* panel = window->panel;
        // The option is in milliseconds but this call gets seconds: 200 becomes 0.2.
        panel->coachTimeControl().timeController.setup(TimeControlMode::movetime, 0, double(movetime) / 1000.0, 0, 0);

        CoachAnalyser* analyser = nullptr;
        // coachInit is asked again on each turn until it returns 1 and the pool holds a coach
        // analyser; the event loop runs in between so that the engine can start.
        qvgbench::waitUntil([&] {
            if (panel->coachInit() != 1) return false;
            const auto list = analyserMng.getList(Analyser::AnalyserType::coach);
            analyser = list.empty() ? nullptr : qobject_cast<CoachAnalyser*>(list.front());
            return analyser != nullptr;
        }, 30000);
        if (plies == 0 || !analyser) {
            std::cerr << "coach: " << (plies == 0 ? "no game in the file" : "the engine did not start") << "\n";
            status = 1;
        } else {
            // Each search, from its start to its best move (engine thread).
            std::mutex searchMutex;
            double plySearchMs = 0, searchMsTotal = 0;
            // Adds up, since a ply can take more than one search. The lock is needed because the
            // signal handler below reads and clears the same sum. The lambda refers to local
            // variables, so it must be taken off the analyser before this block ends.
            analyser->completionFunc = [&](const Game*, const MoveFull&) {
                const double ms = msBetween(analyser->startTime, Clock::now());
                std::lock_guard<std::mutex> lock(searchMutex);
                plySearchMs += ms;
                searchMsTotal += ms;
            };
            std::vector<double> overhead, verdict;
            Clock::time_point last = Clock::now();
            const Clock::time_point start = last;
            QObject::connect(analyser, &CoachAnalyser::signalCoachUpdated, analyser, [&](bool done) {
                if (!done) return;
                const Clock::time_point now = Clock::now();
                double searched;
                {
                    std::lock_guard<std::mutex> lock(searchMutex);
                    // Takes the search time gathered since the last verdict and starts again from
                    // zero, so that each ply is charged with its own searches.
                    searched = plySearchMs;
                    plySearchMs = 0;
                }
                verdict.push_back(msBetween(last, now));
                // With 430 ms since the last verdict and 405 ms of searching, the overhead is 25
                // ms. It is held at zero should the searches add up to more than the interval.
                overhead.push_back(std::max(0.0, msBetween(last, now) - searched));
                last = now;
            });
            panel->reCoach(true);
            // Allows three move times plus two seconds a ply, at most one hour: 80 plies at 200 ms
            // get 80 * 2600 = 208,000 ms. The cap also keeps the value within int.
            const bool ended = qvgbench::waitUntil([&] { return !panel->isAllMovesOn(); },
                                                   int(std::min<long long>(plies * (3 * movetime + 2000), 3600000)));
            const double seconds = msBetween(start, Clock::now()) / 1000.0;
            // A run that timed out still reports its figures below, but the job fails.
            if (!ended) status = 1;
            const QString failure = panel->engineMessage();
            if (!failure.isEmpty()) qvgbench::report("engine_failure", failure.toStdString());
            qvgbench::report("plies", plies);
            qvgbench::report("plies_coached", verdict.size());
            qvgbench::report("seconds", seconds);
            {
                std::lock_guard<std::mutex> lock(searchMutex);
                qvgbench::report("search_seconds", searchMsTotal / 1000.0);
            }
            qvgbench::report("overhead_ms_p50", coachPercentile(overhead, 0.5));
            qvgbench::report("overhead_ms_p99", coachPercentile(overhead, 0.99));
            qvgbench::report("verdict_ms_p99", coachPercentile(verdict, 0.99));
            // Only printed next to the measured value, 500 for a move time of 200; missing the
            // goal does not change the exit status.
            qvgbench::report("verdict_ms_goal", 2 * movetime + 100);
            // A failed engine's analyser is gone from the pool, and deleted.
            for (Analyser* a : analyserMng.getList(Analyser::AnalyserType::coach)) {
                // The pointer is only compared until it is found in the pool, so an analyser
                // already deleted is never touched.
                if (a == analyser) analyser->completionFunc = nullptr;
            }
        }
        scene->deleteGame();
        // Cleared before the window is destroyed, so the global pointer never refers to a dead
        // object.
        WindowServices::instance = nullptr;
        window.reset();   // the panel gives its analyser back
    }
    // Events must keep turning here so that the closing engines can be noticed as ended. Those
    // still there after 15 seconds make an otherwise good run return 1.
    const bool quit = qvgbench::waitUntil([] { return qvgbench::childProcesses("stockfish") == 0; }, 15000);
    qvgbench::report("engine_processes_left", qvgbench::childProcesses("stockfish"));
    configMng.remove("bench-coach");
    bus.reset();
    return status != 0 ? status : (quit ? 0 : 1);
}

const qvgbench::Register coachJob("coach",
                                  "--pgn F [--engine PATH] [--movetime MS]: the coach's run over all moves of the "
                                  "first game of F",
                                  runCoach);

}  // namespace
