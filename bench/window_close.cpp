// window-close: the windowed program offscreen with two Stockfish-against-
// Stockfish games in two tabs, closed through the window; each run in a
// process of its own.  Medians of the time from the close request to the end
// of the event loop and to the last engine process gone.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/window/mainwindow.h"
#include "app/window/windowstart.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "bench/childrun.h"
#include "board/scene/scene.h"
#include "engine/configs/configmng.h"
#include "game/model/game.h"
#include "uikit/config/configpath.h"
#include "uikit/resources/resourceinit.h"

namespace {

// One constant feeds the config's name and full name as well as both player tags of the PGN text,
// so the two places cannot drift apart.
const char* const engineName = "bench-close-sf";

// The processes whose parent is this one, read from /proc.
int childProcessCount()
{
    const pid_t self = ::getpid();
    int count = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toInt(&number);
        if (!number) continue;
        std::ifstream stat(("/proc/" + entry + "/stat").toStdString());
        std::string line;
        // A process can end between the folder listing and the opening of its stat file; the read
        // then fails and the entry is passed over.
        if (!std::getline(stat, line)) continue;
        // The fields after the command name, which is in parentheses.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        // The last parenthesis is taken because a command name may itself hold spaces or a closing
        // parenthesis. From "812 (a) b) S 640 ..." the rest is " S 640 ...", which gives state S
        // and parent 640.
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        // A zombie has already ended and only waits to be reaped. Counted, it would keep the wait
        // in runChild going until its time limit.
        if (ppid == self && state != "Z") count++;
    }
    return count;
}

// The search path comes first, then /usr/games, which may not be on it. An empty result means no
// engine was found, and both callers test for that.
QString stockfishPath()
{
    QString path = QStandardPaths::findExecutable("stockfish");
    if (path.isEmpty()) path = QStandardPaths::findExecutable("stockfish", {"/usr/games"});
    return path;
}

// One run in this process: prints both times.
int runChild(const std::vector<std::string>& args)
{
    std::string folder;
    qvgbench::Options options("window-close-child");
    if (!options.word(folder).read(args)) return 2;
    if (folder.empty()) return options.refuse("a configuration folder is needed");
    const QString stockfish = stockfishPath();
    // The exit codes tell the failures apart: 2 for bad options, 3 for no engine, and 4 below when
    // the program ended before the close was requested.
    if (stockfish.isEmpty()) return 3;
    qvgInitResources();
    mainConfigPath = QString::fromStdString(folder);

    // The clock stays invalid until the close request starts it, which is how the code after the
    // event loop knows whether a close took place.
    QElapsedTimer clock;
    qint64 loopEnd = -1;
    WindowStartObserver observer;
    // The callback runs inside runWindowedProgram, so the clock, loopEnd and the engine path it
    // takes by reference are still alive in this frame.
    observer.startupDone = [&]() {
        MainWindow* window = MainWindow::instance;
        auto config = new quorvel::Config();
        config->name = config->fullName = engineName;
        config->protocol = quorvel::Protocol::uci;
        config->command = stockfish.toStdString();
        config->detailsPending = false;
        quorvel::configMng.insert(config, true);

        // A single arg call replaces both %1 marks, so the same engine name stands for White and
        // Black. The text holds no moves, and "*" is the PGN result of an unfinished game.
        const QString pgn = QStringLiteral("[White \"%1\"]\n[Black \"%1\"]\n\n*\n").arg(engineName);
        for (int i = 0; i < 2; i++) {
            Scene* scene = window->_tabNew(quorvel::ChessVariant::standard, nullptr, true);
            // A tab that could not be made is passed over. If too few engines start as a result,
            // the timer below still closes the window once its limit is reached.
            if (!scene) continue;
            scene->createGame(quorvel::ChessVariant::standard, SceneBasic::createFromPgnText, pgn,
                              quorvel::GameType::normal, -1);
            if (quorvel::Game* game = scene->getGame()) game->kickStart();
        }
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&]() { loopEnd = clock.elapsed(); });

        // Close once the engines play, or after a bound.
        auto wait = new QTimer(window);
        // The timer's callback outlives this function, so it shares ownership of the elapsed timer
        // instead of referring to a local.
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        // The window, the timer and the shared pointer are captured by value because they are
        // locals of startupDone, which has returned by the first tick. The clock is taken by
        // reference as it belongs to runChild.
        QObject::connect(wait, &QTimer::timeout, window, [&, wait, waited, window]() {
            // Polled every 50 ms: the wait goes on while fewer than two children live and 20 s
            // have not passed. After that the close happens even without engines.
            if (childProcessCount() < 2 && waited->elapsed() < 20000) return;
            // Without the stop, ticks would go on during the 500 ms delay, and each would schedule
            // another close that restarts the clock.
            wait->stop();
            QTimer::singleShot(500, window, [&, window]() {
                // Started right before the close, so neither the program's start nor the wait for
                // the engines enters the times.
                clock.start();
                window->close();
            });
        });
        wait->start(50);
    };
    // Qt keeps referring to argc and argv for the application object's whole life, so they are
    // variables of this frame, which outlasts the call.
    static char name[] = "qvg-bench";
    char* argv[] = {name, nullptr};
    int argc = 1;
    const int result = runWindowedProgram(argc, argv, &observer);
    if (!clock.isValid()) return 4;
    while (childProcessCount() > 0 && clock.elapsed() < 30000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Stays at -1 if the application never announced that it was about to quit.
    std::printf("loop_end_ms: %lld\n", (long long)loopEnd);
    // The loop above sleeps 5 ms between looks at /proc, so this time can be late by about that
    // much plus one scan.
    std::printf("engines_gone_ms: %lld\n", (long long)clock.elapsed());
    // Above zero when the 30 s limit ended the wait with children still alive.
    std::printf("engines_left: %d\n", childProcessCount());
    std::fflush(stdout);
    return result;
}

int run(const std::vector<std::string>& args)
{
    long long runs = 5;
    qvgbench::Options options("window-close");
    if (!options.number("--runs", 1, 100, runs).read(args)) return 2;
    // Tested before any run, so a missing engine gives one clear message here and no child is
    // started for nothing.
    if (stockfishPath().isEmpty()) {
        std::fprintf(stderr, "window-close: stockfish not found\n");
        return 1;
    }
    static char name[] = "qvg-bench";
    char* argv[] = {name, nullptr};
    int argc = 1;
    QCoreApplication app(argc, argv);
    std::vector<double> loopEnd, enginesGone;
    int left = 0;
    for (long long i = 0; i < runs; i++) {
        QMap<QString, QString> values;
        // The first failing child ends the whole job, and no medians of the runs before it are
        // reported.
        if (!qvgbench::runChildJob(QStringLiteral("window-close-child"), i + 1, values)) return 1;
        if (values.contains("loop_end_ms")) loopEnd.push_back(values["loop_end_ms"].toDouble());
        if (values.contains("engines_gone_ms")) enginesGone.push_back(values["engines_gone_ms"].toDouble());
        // A missing key gives an empty string, which converts to 0. The count is summed over the
        // runs, unlike the times, which become medians.
        left += values.value("engines_left").toInt();
    }
    // Each time is added only if its key was printed, so a vector shorter than the number of runs
    // shows that some child left it out.
    if (loopEnd.size() != size_t(runs) || enginesGone.size() != size_t(runs)) {
        std::fprintf(stderr, "window-close: a run reported no times\n");
        return 1;
    }
    qvgbench::report("runs", runs);
    qvgbench::report("close_to_loop_end_ms", qvgbench::median(loopEnd));
    qvgbench::report("close_to_engines_gone_ms", qvgbench::median(enginesGone));
    qvgbench::report("engines_left", left);
    return 0;
}

const qvgbench::Register job("window-close",
                             "[--runs N]: medians of N offscreen closes with two Stockfish games (5): "
                             "close_to_loop_end_ms, close_to_engines_gone_ms",
                             run);
// The name has to match the one run passes to runChildJob, as the child process is chosen by it.
const qvgbench::Register child("window-close-child", "FOLDER: one run of window-close (internal)", runChild);

}  // namespace
