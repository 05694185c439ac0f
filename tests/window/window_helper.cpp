// Starts the windowed program as the entry does and reports, once its
// start-up work is done, what the start-up installed and loaded; then quits.
//   qvg_window_helper -configpath FOLDER [-r] [-resize W H]
// Lines: "adjudication: 0|1", "dbhook: 0|1", "tourfolder: PATH" (empty when
// no data was loaded), "size: WxH", "damaged: shown|none modal|free TEXT"
// (the damaged-files box, its lines joined by " | "), then "done".
// With -resize the window takes that size and saves its layout first.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "uikit/config/configpath.h"
#include "app/window/mainwindow.h"
#include "app/window/windowstart.h"
#include "game/mng/gamemng.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/resources/resourceinit.h"
#include "uikit/settings/settings.h"

int main(int argc, char** argv)
{
    qvgInitResources();
    int width = 0, height = 0;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "-configpath" && i + 1 < argc) mainConfigPath = QString::fromLocal8Bit(argv[++i]);
        if (arg == "-r") recoverMode = true;
        if (arg == "-resize" && i + 2 < argc) {
            width = std::atoi(argv[++i]);
            height = std::atoi(argv[++i]);
        }
    }
    WindowStartObserver observer;
    observer.startupDone = [width, height]() {
        MainWindow* window = MainWindow::instance;
        std::printf("adjudication: %d\n", tourMng.gameCallback.adjudicateOnlineFunc ? 1 : 0);
        std::printf("dbhook: %d\n", quorvel::GameMng::append2DbFunc ? 1 : 0);
        std::printf("tourfolder: %s\n", quorvel::tourFileMng.folder.c_str());
        std::printf("size: %dx%d\n", window->width(), window->height());
        const auto* box = window->findChild<QMessageBox*>("damagedFilesBox");
        std::printf("damaged: %s %s %s\n", box && box->isVisible() ? "shown" : "none",
                    box && box->isModal() ? "modal" : "free",
                    box ? box->text().replace('\n', " | ").toLocal8Bit().constData() : "");
        if (width > 0) {
            window->resize(width, height);
            QTimer::singleShot(200, window, [window]() {
                window->saveLayout(-1);
                std::printf("done\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
            return;
        }
        std::printf("done\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    };
    char* args[] = {argv[0], nullptr};
    int count = 1;
    return runWindowedProgram(count, args, &observer);
}
