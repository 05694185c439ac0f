#include "app/entry/dbhooks.h"

#include <QString>

#include "game/mng/gamemng.h"
#include "game/model/game.h"
#include "core/board/boardcore.h"
#include "gamedb/addgame.h"
#include "gamedb/pararecord.h"
#include "uikit/settings/settings.h"

void installDatabaseHooks()
{
    Settings::defaultDbImportOptions = kelbo::ParaRecord().toSettingsString();

    quorvel::GameMng::append2DbFunc = [](const std::string& path, const quorvel::Game* game,
                                         const std::string& event, const std::string& site,
                                         const quorvel::Result* result, std::string& error) {
        if (path.empty() || !game || !game->getBoard()) {
            error = "Error: no game or no database path";
            return false;
        }
        kelbo::ParaRecord para;
        para.chessVariant = game->getBoard()->variant;
        // Games end on engine threads: the settings are read from their copy.
        const Settings::ThreadCopies settings = Settings::threadCopies();
        para.setupFromSettingsString(settings.present ? settings.db_optionPgn
                                                      : kelbo::ParaRecord().toSettingsString());
        para.outputPaths << QString::fromStdString(path);
        // An encrypted database opens with the key stored for it, as the
        // database window opens it; a new file under a stored key is keyed.
        para.encryptKey = settings.encryptKeys.value(para.outputPaths.first());
        kelbo::AddGame appender;
        const bool stored =
            appender.addGame(para, game, QString::fromStdString(event), QString::fromStdString(site), result);
        if (!stored) error = appender.failureText();
        return stored;
    };
}
