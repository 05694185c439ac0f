// The windowed program with a game of Stockfish against itself; once both
// engines run it prints their process ids ("engines: A B"), and the
// configuration files dialog (event 38) deletes the layout and the main
// JSON as a user would: the program then ends by its own exit function.
//   qvg_configfiles_helper -configpath FOLDER -engine PROGRAM
// Exit status 3: the engines did not start.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/window/mainwindow.h"
#include "app/window/windowstart.h"
#include "board/scene/scene.h"
#include "childprocesses.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "prefs/files/settingfileeditdlg.h"
#include "uikit/config/configpath.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/prompts.h"
#include "uikit/resources/resourceinit.h"

namespace {

// Ticks the two files and deletes them; says Yes to the question.
int answer(const prompts::Prompt& prompt)
{
    if (prompt.kind != prompts::Kind::dialog) return 1;
    auto dlg = qobject_cast<SettingFileEditDlg*>(prompt.dialog);
    if (!dlg) return QDialog::Rejected;
    dlg->findChild<QCheckBox*>("layoutFileCheckBox")->setChecked(true);
    dlg->findChild<QCheckBox*>("jsonGameMngCheckBox")->setChecked(true);
    dlg->findChild<QPushButton*>("delBtn")->click();
    return QDialog::Rejected;
}

}  // namespace

int main(int argc, char** argv)
{
    qvgInitResources();
    std::string engine;
    for (int i = 1; i + 1 < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "-configpath") mainConfigPath = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "-engine") engine = argv[++i];
    }
    WindowStartObserver observer;
    observer.startupDone = [engine]() {
        MainWindow* window = MainWindow::instance;
        auto config = new quorvel::Config();
        config->name = config->fullName = "helper-sf";
        config->protocol = quorvel::Protocol::uci;
        config->command = engine;
        config->detailsPending = false;
        quorvel::configMng.insert(config, true);
        Scene* scene = window->_tabNew(quorvel::ChessVariant::standard, nullptr, true);
        scene->createGame(quorvel::ChessVariant::standard, SceneBasic::createFromPgnText,
                          "[White \"helper-sf\"]\n[Black \"helper-sf\"]\n\n*\n", quorvel::GameType::normal, -1);

        auto poll = new QTimer(window);
        auto polls = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, window, [window, poll, polls]() {
            const std::vector<int> engines = windowtest::childProcesses();
            if (engines.size() < 2) {
                if (++*polls > 600) std::_Exit(3);
                return;
            }
            poll->stop();
            std::printf("engines:");
            for (int pid : engines) std::printf(" %d", pid);
            std::printf("\n");
            std::fflush(stdout);
            window->saveLayout(-1);
            gameMng.save();
            prompts::setHandler(answer);
            CustomEventMng::doEmitCustomEvent(CustomEventType::showConfigFilesDialog, 0);
        });
        poll->start(50);
    };
    char* args[] = {argv[0], nullptr};
    int count = 1;
    // Reached only when the dialog did not end the program.
    runWindowedProgram(count, args, &observer);
    return 4;
}
