// window-start: the windowed program started offscreen on a fresh
// configuration folder, ten times, each in a process of its own; medians of
// the time from the entry to the window shown and to the end of the window's
// start-up work.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "uikit/config/configpath.h"
#include "app/window/windowstart.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "bench/childrun.h"
#include "uikit/resources/resourceinit.h"

namespace {

// One start in this process: prints both times, then quits.
int runChild(const std::vector<std::string>& args)
{
    QElapsedTimer clock;
    // Started before the options are read and the resources set up, so both printed times include
    // that work.
    clock.start();
    std::string folder;
    qvgbench::Options options("window-start-child");
    if (!options.word(folder).read(args)) return 2;
    if (folder.empty()) return options.refuse("a configuration folder is needed");
    qvgInitResources();
    // Set before the program starts, so that its start-up already finds the given folder.
    mainConfigPath = QString::fromStdString(folder);
    WindowStartObserver observer;
    // Not flushed here; the flush in startupDone pushes out both lines.
    observer.windowShown = [&clock]() { std::printf("window_shown_ms: %lld\n", (long long)clock.elapsed()); };
    observer.startupDone = [&clock]() {
        std::printf("startup_done_ms: %lld\n", (long long)clock.elapsed());
        std::fflush(stdout);
        // Qt ignores quit while no event loop is running. The zero timer fires only from within
        // the loop, so the request takes effect, and whatever called startupDone can return first.
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    };
    static char name[] = "qvg-bench";
    char* argv[] = {name, nullptr};
    int argc = 1;
    // The observer is passed by address and lives on this stack frame until the program returns.
    return runWindowedProgram(argc, argv, &observer);
}

int run(const std::vector<std::string>& args)
{
    long long runs = 10;
    qvgbench::Options options("window-start");
    if (!options.number("--runs", 1, 1000, runs).read(args)) return 2;
    static char name[] = "qvg-bench";
    char* argv[] = {name, nullptr};
    int argc = 1;
    QCoreApplication app(argc, argv);
    std::vector<double> shown, done;
    for (long long i = 0; i < runs; i++) {
        QMap<QString, QString> values;
        // Each pass starts with an empty map, so no value of an earlier run can stand in for a
        // missing one.
        if (!qvgbench::runChildJob(QStringLiteral("window-start-child"), i + 1, values)) return 1;
        if (values.contains("window_shown_ms")) shown.push_back(values["window_shown_ms"].toDouble());
        if (values.contains("startup_done_ms")) done.push_back(values["startup_done_ms"].toDouble());
    }
    // With 10 runs and only 9 "shown" times the job fails instead of giving a median over fewer
    // starts. As at least one run is asked for, the medians below never get an empty list.
    if (shown.size() != size_t(runs) || done.size() != size_t(runs)) {
        std::fprintf(stderr, "window-start: a run reported no times\n");
        return 1;
    }
    qvgbench::report("runs", runs);
    qvgbench::report("window_shown_ms", qvgbench::median(shown));
    qvgbench::report("startup_done_ms", qvgbench::median(done));
    return 0;
}

const qvgbench::Register job("window-start",
                             "[--runs N]: medians of N offscreen starts (10): window_shown_ms, startup_done_ms", run);
// Registered under the very name that run hands to runChildJob; renaming one without the other
// breaks the job.
const qvgbench::Register child("window-start-child", "FOLDER: one start of window-start (internal)", runChild);

}  // namespace
