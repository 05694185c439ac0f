// prefs-open: the whole preferences dialog opened offscreen over the main
// window with its one board tab, on a fresh configuration folder: medians of
// building and showing it, of one filter keystroke and of a settings save.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <vector>

#include "app/window/mainwindow.h"
#include "app/window/windowstart.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "prefs/frame/setupdlg.h"
#include "uikit/config/configpath.h"
#include "uikit/resources/resourceinit.h"
#include "uikit/settings/settings.h"

namespace {

// Measures from inside the running program: run() hands runWindowedProgram() an observer whose
// startupDone callback builds, filters and destroys a SetupDlg and saves the settings, once per
// run, then queues the quit. The samples are collected in vectors captured by reference and are
// printed after runWindowedProgram() has returned.
double elapsedMs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

int run(const std::vector<std::string>& args)
{
    long long runs = 10;
    qvgbench::Options options("prefs-open");
    if (!options.number("--runs", 1, 1000, runs).read(args)) return 2;
    // Qt picks its platform when the application object is built, so this has to come before
    // runWindowedProgram().
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    qvgInitResources();
    mainConfigPath = folder.path() + "/";

    std::vector<double> open, filter, save;
    WindowStartObserver observer;
    observer.startupDone = [&]() {
        MainWindow* window = MainWindow::instance;
        // Without a main window no round runs, and the sample count checked below shows it.
        for (long long i = 0; i < runs && window; i++) {
            QElapsedTimer clock;
            clock.start();
            auto dlg = std::make_unique<SetupDlg>(window);
            dlg->show();
            // Part of the measured time, so the dialog's pending layout and paint events count as
            // opening it.
            QApplication::processEvents();
            open.push_back(elapsedMs(clock));

            // The first letter does not filter yet; the second does.
            QTest::keyClick(dlg->findChild<QLineEdit*>("filterLineEdit"), Qt::Key_T);
            clock.restart();
            QTest::keyClick(dlg->findChild<QLineEdit*>("filterLineEdit"), Qt::Key_O);
            filter.push_back(elapsedMs(clock));
            // Destroyed between two clock readings, so its teardown is in none of the figures.
            dlg.reset();

            clock.restart();
            Settings::instance->save();
            save.push_back(elapsedMs(clock));
        }
        // Queued, because quit() has no effect before the event loop runs.
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    };
    static char name[] = "qvg-bench";
    char* argv[] = {name, nullptr};
    int argc = 1;
    runWindowedProgram(argc, argv, &observer);
    if (open.size() != size_t(runs)) {
        std::fprintf(stderr, "prefs-open: the window did not start\n");
        return 1;
    }
    qvgbench::report("runs", runs);
    qvgbench::report("open_ms", qvgbench::median(open));
    qvgbench::report("filter_ms", qvgbench::median(filter));
    qvgbench::report("save_ms", qvgbench::median(save));
    return 0;
}

const qvgbench::Register job("prefs-open",
                             "[--runs N]: medians of N offscreen openings of the preferences over the main window "
                             "(10): open_ms, filter_ms, save_ms",
                             run);

}  // namespace
