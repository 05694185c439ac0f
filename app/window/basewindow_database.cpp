// "Save To Database": the main game into the database the settings name.
#include "app/window/basewindow.h"
#include "app/window/databasesaver.h"
#include "game/model/game.h"
#include "uikit/lib/prompts.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"

bool BaseWindow::save2Database()
{
    const quorvel::Game* game = mainGame();
    if (!game || !Settings::instance) return true;
    Settings& settings = *Settings::instance;
    if (settings.db_pathSaving.isEmpty()) {
        // No database yet: the user names one here (a new file is made), and
        // it becomes the setting.
        const QString path =
            prompts::saveFile(this, tr("Save To Database"), fileDialogStart(QString()),
                              tr("All Known Files (*db3);;KELBO (*.kelbo.db3);;SQLite (*.db3);;All files (*.*)"),
                              prompts::Existing::take);
        if (path.isEmpty()) return true;
        rememberFileDialogChoice(path);
        settings.db_pathSaving = path;
        settings.save();
    }
    if (!databaseSaver) {
        databaseSaver = new DatabaseSaver(this);
        connect(databaseSaver, &DatabaseSaver::saved, this, &BaseWindow::showDatabaseSaved);
    }
    databaseSaver->save(*game, settings.db_pathSaving, settings.db_optionPgn, settings.db_event, settings.db_site,
                        settings.getEncryptKey(settings.db_pathSaving));
    return true;
}

void BaseWindow::showDatabaseSaved(bool stored, const QString& path, const QString& message)
{
    // Not modal: the window goes on while the answer is read.
    prompts::notice(this, QString(), stored ? tr("The game is stored in the database %1").arg(path) : message,
                    stored ? prompts::Sign::information : prompts::Sign::warning, QStringLiteral("databaseSavedBox"));
}
