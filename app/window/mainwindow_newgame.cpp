// "New game": the menu action, event 5 and the clock's double click open the
// game setup dialog; the game it creates opens in a board tab of its own.
#include <QTabWidget>
#include <QTimer>

#include <memory>

#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "core/board/boardcore.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "setup/game/gamesetupdialog.h"
#include "uikit/events/customeventmng.h"

void MainWindow::setupNewGame()
{
    QAction* action = ui->actionSetupGame;
    connect(action, &QAction::triggered, this, [this]() { showSetupGameDialog(false, QString()); });
    if (CustomEventMng::instance) {
        connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, this, [this](CustomEvent event) {
            if (event.type != CustomEventType::showGameSetupDialog) return;
            const bool lock = event.value > 0;
            const QString text = event.text;
            QTimer::singleShot(10, this, [this, lock, text]() { showSetupGameDialog(lock, text); });
        });
    }
    updateToolbarButtons();
}

void MainWindow::showSetupGameDialog(bool lockMode, const QString& text)
{
    if (!lockMode) {
        const Scene* scene = qobject_cast<const Scene*>(mainScene());
        const quorvel::Game* game = scene ? scene->getGame() : nullptr;
        const quorvel::GameType type = game ? game->getGameType() : quorvel::GameType::normal;
        lockMode = !game || type == quorvel::GameType::tournament || type == quorvel::GameType::demoTournament
                   || !game->getBoard() || game->getBoard()->variant != quorvel::chessVariant;
    }

    GameSetupDialog dialog(lockMode, text, this);
    if (dialog.exec() != QDialog::Accepted) return;

    // The dialog's game goes to a tab of its own now; the tab-opening event
    // it emitted then finds that tab.
    quorvel::Game* game = dialog.createdGame();
    if (!game) return;
    const int idx = game->getIdx();
    const int idNumber = game->getIdNumber();
    quorvel::Game* alive = gameMng.getGameWithIdx(idx);
    if (alive != game || alive->getIdNumber() != idNumber) return;
    bool shown = false;
    for (int i = 0; i < ui->tabWidget->count() && !shown; i++) {
        auto page = qobject_cast<TabBoard*>(ui->tabWidget->widget(i));
        if (page && page->scene() && page->scene()->getGame() == game) {
            ui->tabWidget->setCurrentIndex(i);
            shown = true;
        }
    }
    if (!shown && !_tabNew(quorvel::chessVariant, game, true)) return;
    startWhenReady(idNumber);
}

void MainWindow::startWhenReady(int idNumber)
{
    // A normal game waits paused once both players are ready; OK in the
    // dialog was the user's start, so it is resumed then, once. Bounded:
    // a game whose engines never get ready is left to the user.
    auto timer = new QTimer(this);
    auto ticks = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, ticks, idNumber]() {
        quorvel::Game* game = gameMng.getGameWithIdNumber(idNumber);
        const quorvel::GameState state = game ? game->getState() : quorvel::GameState::ended;
        if (state == quorvel::GameState::pausing) {
            game->flipPause();
            updateToolbarButtons();
        }
        if (state >= quorvel::GameState::pausing || ++*ticks > 600) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(100);
}
