// qvg-bench scene-flood [--seconds N] [--engine PATH]
//   A main-board scene under on-the-fly analysis by Stockfish (MultiPV 5),
//   three thinking moves per line, bubbles and the evaluation bar, repainted
//   60 times a second: engine output handled, frames, and the lateness of a
//   10 ms timer on the GUI thread; signals still queued when it stops.
// qvg-bench scene-play [--engine PATH] [--movetime MS] [--plies N]
//   A human plays by synthetic mouse presses against Stockfish in a fresh
//   configuration folder: moves per side, refused attempts, the result,
//   clock changes and engine processes left.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "uikit/config/configpath.h"
#include "app/dialogs/windowservices.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "bench/childrun.h"
#include "board/item/boardg.h"
#include "board/scene/metatypes.h"
#include "board/scene/scene.h"
#include "board/scene/sound.h"
#include "board/view/clockandboard.h"
#include "board/view/graphicsview.h"
#include "core/board/boardcore.h"
#include "engine/config/config.h"
#include "engine/config/option.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/resources/resourceinit.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

using namespace quorvel;
using qvgbench::childProcesses;
using qvgbench::waitUntil;

// Two jobs drive a Scene in a ClockAndBoard on the shared ground of SceneBench, which owns the
// application, settings, event bus and engine configurations. The flood job starts an analysis,
// counts its signals where they are emitted and again where they are delivered, and samples two
// timers while the event loop turns. The play job sends mouse events to the board's viewport and
// waits for the game's ply count to grow. At the end of a full run, both destroy the view, wait
// for the engine processes to end and then remove the engine configurations.
struct QuietSound : SoundSink {
    int played = 0;
    int errors = 0;
    void play(const QUrl& url) override
    {
        ++played;
        errors += url.toString() == QLatin1String("qrc:/error.wav");
    }
};

struct QuietSpeech : SpeechSink {
    void speak(const QString&) override {}
};

// The application, settings, bus and sinks every scene job needs.
struct SceneBench {
    SceneBench()
    {
        // The last argument 0 keeps a platform already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
        qvgInitResources();
        registerSceneMetaTypes();
        settings = std::make_unique<Settings>(dir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
        mainConfigPath = dir.path() + "/";
        bus = std::make_unique<CustomEventMng>();
        auto s = std::make_unique<QuietSound>();
        // The sink passes to Sound, so this plain pointer is what the play job reads the error
        // count through; it holds until the destructor installs another sink.
        sound = s.get();
        Sound::setSoundSink(std::move(s));
        Sound::setSpeechSink(std::make_unique<QuietSpeech>());
    }
    ~SceneBench()
    {
        Sound::setSoundSink(std::make_unique<QuietSound>());
        // Ends the bus before the other members; settings and application follow in reverse order
        // of declaration.
        bus.reset();
    }
    void addEngine(const std::string& name, const std::string& path, int multiPv)
    {
        auto c = std::make_unique<Config>();
        c->name = c->fullName = name;
        c->protocol = Protocol::uci;
        c->command = path;
        c->detailsPending = false;
        if (multiPv > 1) {
            Option o(OptionType::spin, "MultiPV");
            o.setDefaultValue(1, 1, 500);
            o.setValue(multiPv);
            c->optionList.push_back(o);
        }
        // configMng gets a plain pointer while configs keeps the ownership. Moving the unique_ptr
        // does not move the Config, so the pointer stays valid until the bench goes, and
        // removeEngines() has to run before that.
        configMng.insert(c.get(), false);
        configs.push_back(std::move(c));
    }
    void removeEngines()
    {
        for (const auto& c : configs) configMng.remove(c->name);
    }

    // Static, because QApplication refers to argc and argv for as long as it lives.
    static inline int argc = 1;
    static inline char name[] = "qvg-bench";
    static inline char* argv[] = {name, nullptr};
    // Declared first, so it is destroyed last, after the settings and the folder.
    std::unique_ptr<QApplication> app;
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<CustomEventMng> bus;
    QuietSound* sound = nullptr;
    std::vector<std::unique_ptr<Config>> configs;
};

// Rounds to the nearest rank in a sorted copy, so the caller's order stays: with 1000 values and p
// = 0.99 the index is 0.99 * 999 + 0.5 = 989.51, cut to 989. Empty input gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

int runSceneFlood(const std::vector<std::string>& args)
{
    long long seconds = 10;
    std::string engine = "/usr/games/stockfish";
    qvgbench::Options options("scene-flood");
    if (!options.number("--seconds", 1, 3600, seconds).text("--engine", engine).read(args)) return 2;
    if (!qvgbench::readableFile(engine)) return qvgbench::usageError("scene-flood", "no engine at " + engine);

    SceneBench bench;
    bench.addEngine("bench-flood-sf", engine, 5);
    Settings& s = *bench.settings;
    s.analysis_analysers = QStringList{"bench-flood-sf"};
    s.arrow_thinking_mode = 3;
    s.bubble_showMoveStats = true;
    s.score_indicator_mode = 2;

    auto view = std::make_unique<ClockAndBoard>(nullptr, boardPurposeMain);
    view->resize(800, 860);
    view->show();
    Scene* scene = view->scene();
    scene->currentTab = true;
    scene->createGame(ChessVariant::standard, SceneBasic::createFromFen,
                      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", GameType::normal, -1);

    // Atomic because direct connections run in the emitting thread; delivered is a plain number
    // changed in the scene's own thread.
    std::atomic<long long> emitted{0};
    std::atomic<long long> infoLines{0};
    long long delivered = 0;
    QObject::connect(scene, &Scene::signalEngineScore, scene, [&](int, EngineScoreType, int) { ++emitted; },
                     Qt::DirectConnection);
    // The default connection queues a call coming from another thread, so this one counts when the
    // event loop gets to it: 5000 emitted and 4990 delivered means 10 still waiting.
    QObject::connect(scene, &Scene::signalEngineScore, scene, [&](int, EngineScoreType, int) { ++delivered; });
    QObject::connect(scene, &Scene::signalLog, scene,
                     [&](int, const EngineLog& log) {
                         if (log.line.rfind("info", 0) == 0) ++infoLines;
                     },
                     Qt::DirectConnection);

    scene->analyseOnTheFly();
    if (scene->getGame()->getGameType() != GameType::onTheFlyAnalysis) {
        std::cerr << "scene-flood: the analysis did not start\n";
        return 1;
    }

    long long frames = 0;
    QTimer paint;
    QObject::connect(&paint, &QTimer::timeout, [&] {
        // repaint() paints at once, while update() calls could merge, so each tick is one full
        // frame.
        view->graphicsView()->viewport()->repaint();
        ++frames;
    });
    paint.start(16);

    std::vector<double> lateness;
    QElapsedTimer tick;
    tick.start();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The gap since the last tick minus the interval: 13.2 ms gives 3.2, and an early tick at
        // 9.6 ms gives 0, not -0.4.
        lateness.push_back(std::max(0.0, double(tick.nsecsElapsed()) / 1e6 - 10.0));
        tick.restart();
    });
    probe.start(10);

    QElapsedTimer run;
    run.start();
    while (run.elapsed() < seconds * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The loop may run past the requested time, so the frame rate uses the time really taken.
    const double elapsed = double(run.elapsed()) / 1000.0;
    paint.stop();
    probe.stop();
    scene->analyseGameStop();
    const long long queued = emitted.load() - delivered;

    qvgbench::report("seconds", elapsed);
    qvgbench::report("info_lines", infoLines.load());
    qvgbench::report("score_signals", emitted.load());
    qvgbench::report("arrow_redraws", delivered);
    qvgbench::report("fps", double(frames) / elapsed);
    qvgbench::report("latency_ms_median", percentile(lateness, 0.5));
    qvgbench::report("latency_ms_p99", percentile(lateness, 0.99));
    // max_element() on an empty vector gives end(), which must not be read.
    qvgbench::report("latency_ms_max", lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()));
    qvgbench::report("queued_at_end", queued);

    view.reset();
    waitUntil([] { return childProcesses("stockfish") == 0; }, 10000);
    bench.removeEngines();
    return 0;
}

int runScenePlay(const std::vector<std::string>& args)
{
    std::string engine = "/usr/games/stockfish";
    long long movetime = 100, maxPlies = 120;
    qvgbench::Options options("scene-play");
    options.text("--engine", engine).number("--movetime", 10, 60000, movetime).number("--plies", 2, 2000, maxPlies);
    if (!options.read(args)) return 2;
    if (!qvgbench::readableFile(engine)) return qvgbench::usageError("scene-play", "no engine at " + engine);

    SceneBench bench;
    bench.addEngine("bench-play-sf", engine, 1);
    const TimeControllerRecord saved = gameMng.timeControllerRecord;
    gameMng.timeControllerRecord = TimeControllerRecord();
    gameMng.timeControllerRecord.timeController.setup(TimeControlMode::movetime, 0, double(movetime) / 1000.0, 0, 0);

    auto view = std::make_unique<ClockAndBoard>(nullptr, boardPurposeMain);
    view->resize(640, 700);
    view->show();
    Scene* scene = view->scene();
    scene->currentTab = true;
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"hm::Human\"]\n[Black \"bench-play-sf\"]\n\n*\n", GameType::normal, -1);
    Game* g = scene->getGame();
    if (!g || !waitUntil([&] { return g->getState() == GameState::pausing; }, 20000)) {
        std::cerr << "scene-play: the engine did not get ready\n";
        return 1;
    }

    auto plies = [](const BoardCore* b) {
        // The lock covers histList against a change from another thread; the size is returned as a
        // copy.
        std::lock_guard<std::mutex> guard(b->dataMutex);
        return int(b->histList.size());
    };
    auto point = [&](int square) {
        return view->graphicsView()->mapFromScene(scene->getBoardG()->posToPoint(square));
    };
    QWidget* port = view->graphicsView()->viewport();
    long long humanMoves = 0, engineMoves = 0, clockChanges = 0;
    double lastWhite = g->getTimeLeft(Side::white), lastBlack = g->getTimeLeft(Side::black);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double w = g->getTimeLeft(Side::white), b = g->getTimeLeft(Side::black);
        // Each comparison adds 0 or 1, so a sample counts at most two changes however far the
        // clocks moved.
        clockChanges += (w != lastWhite) + (b != lastBlack);
        lastWhite = w;
        lastBlack = b;
    });
    sampler.start(100);

    unsigned seed = 12345;
    // Checked once per round of two plies, so an odd limit can be passed by one: with 3, a game at
    // 2 plies still plays on to 4.
    while (g->getBoard()->result.isNone() && plies(g->getBoard()) < maxPlies) {
        const int before = plies(g->getBoard());
        // The move is chosen on the shown board, so that board has to have caught up with the
        // game's first.
        if (!waitUntil([&] { return plies(scene->getShowBoard()) == before; }, 10000)) break;
        BoardCore* show = scene->getShowBoard();
        std::vector<MoveFull> legal;
        show->genLegalOnly(legal, show->side);
        legal.erase(std::remove_if(legal.begin(), legal.end(), [](const MoveFull& m) { return m.promotion > 2; }),
                    legal.end());
        // The remainder below would divide by zero.
        if (legal.empty()) break;
        // A fixed seed and unsigned arithmetic modulo 2^32 give the same numbers in each run; the
        // shift drops the low bits, which repeat soonest. In the first round the seed becomes
        // 3554416254, shifted 13884438, and with 20 legal moves the index is 18.
        seed = seed * 1103515245u + 12345u;
        const MoveFull m = legal[(seed >> 8) % legal.size()];
        QCursor::setPos(port->mapToGlobal(point(m.dest)));
        QMouseEvent press(QEvent::MouseButtonPress, point(m.from), port->mapToGlobal(point(m.from)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Handled in full before sendEvent() returns, so the release finds the press done.
        QApplication::sendEvent(port, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point(m.dest), port->mapToGlobal(point(m.dest)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(port, &release);
        // A move that is not accepted within 5 s ends the game loop uncounted.
        if (!waitUntil([&] { return plies(g->getBoard()) > before || !g->getBoard()->result.isNone(); }, 5000)) break;
        ++humanMoves;
        // The human's move can end the game, and then there is no reply to wait for.
        if (!g->getBoard()->result.isNone()) break;
        if (!waitUntil([&] { return plies(g->getBoard()) > before + 1 || !g->getBoard()->result.isNone(); },
                       30000)) {
            break;
        }
        // The wait also ends on a result without a new ply, so the reply is counted by plies: from
        // before = 4, the human makes 5 and the engine 6.
        if (plies(g->getBoard()) > before + 1) ++engineMoves;
    }
    sampler.stop();
    // Copied out before the view goes, since the game is reached through its scene; the sampler,
    // which reads the game too, is stopped first.
    const std::string result = resultType2String(g->getBoard()->result.result, false);
    view.reset();
    waitUntil([] { return childProcesses("stockfish") == 0; }, 10000);

    qvgbench::report("human_moves", humanMoves);
    qvgbench::report("engine_moves", engineMoves);
    qvgbench::report("refused", bench.sound->errors);
    qvgbench::report("result", result);
    qvgbench::report("clock_changes", clockChanges);
    qvgbench::report("engine_processes_left", childProcesses("stockfish"));
    gameMng.timeControllerRecord = saved;
    bench.removeEngines();
    return 0;
}

const qvgbench::Register flood("scene-flood", "[--seconds N] [--engine PATH]: a main board under on-the-fly "
                                              "analysis (MultiPV 5), repainted 60 times a second",
                               runSceneFlood);
const qvgbench::Register play("scene-play", "[--engine PATH] [--movetime MS] [--plies N]: a human plays by mouse "
                                            "against Stockfish",
                              runScenePlay);

}  // namespace
