#include "ics/remote/remotebasewidget.h"

#include <QMutexLocker>

#include <cstdlib>

#include "game/mng/analysisgamemng.h"
#include "game/mng/gamelogs.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "uikit/settings/settings.h"

QMutex RemoteBaseWidget::logGameMutex;

RemoteBaseWidget::RemoteBaseWidget(QWidget* parent) : BasicWidget(parent, 0, Qt::white), listenerId(std::rand()) {}

RemoteBaseWidget::~RemoteBaseWidget()
{
    gameMng.gameCallback.removeHapendedEvent(listenerId);
    tourMng.gameCallback.removeHapendedEvent(listenerId);
}

void RemoteBaseWidget::callback_add()
{
    if (gameMng.gameCallback.hasHapendedEvent(listenerId)) return;
    gameMng.gameCallback.addHapendedEvent(listenerId, gameEventListener);
    tourMng.gameCallback.addHapendedEvent(listenerId, gameEventListener);
}

void RemoteBaseWidget::callback_remove()
{
    gameMng.gameCallback.remove(listenerId);
    tourMng.gameCallback.remove(listenerId);
}

std::string RemoteBaseWidget::logGame(const quorvel::Game* game, const QString& /*source*/, std::string* error)
{
    if (error) error->clear();
    const Settings* settings = Settings::instance;
    if (!game || !settings || !settings->log_game_mode || settings->log_game_path.isEmpty()) return {};
    const std::string pgn =
        game->toPgn(quorvel::Notation::san, quorvel::moveFormat_ucci, quorvel::commentComputerInfoType, -1, false);
    QMutexLocker lock(&logGameMutex);
    // Whole or not at all, and a failure is told: the user's game would
    // otherwise be missing from the log without a word.
    std::string reason;
    if (!quorvel::gamelogs::appendWhole(settings->log_game_path.toStdString(), pgn, reason) && error) {
        *error = reason.empty() ? std::string("not written") : reason;
    }
    return pgn;
}
