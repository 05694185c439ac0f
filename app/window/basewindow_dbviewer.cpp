// The database window as a dialog of its own or in the Database dock, and
// the actions that open it, the database builder and the key manager.
#include <QAction>

#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "booktools/dialog/booktooldlg.h"
#include "dbui/keys/passmngdlg.h"
#include "dbui/main/dbbuilderdlg.h"
#include "dbui/window/dbviewer.h"
#include "game/tourmng/tourmng.h"
#include "tourui/dialogs/tourlogdlg.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"

void BaseWindow::connectDatabaseActions()
{
    Form& f = *ui;
    connect(f.actionDatabase, &QAction::triggered, this, [this]() { showDb(); });
    connect(f.actionCreateDatabase, &QAction::triggered, this,
            [this]() { dbBuilderDlg = DbBuilderDlg::showBuilder(this); });
    connect(f.actionCreateOpening, &QAction::triggered, this, [this]() { BookToolDlg::showBookTools(this); });
    connect(f.actionEncryptMng, &QAction::triggered, this, []() { PassMngDlg::runKeyManager(nullptr); });
    connect(f.actionViewTournamentDB, &QAction::triggered, this, [this]() {
        const quorvel::TourMng::LogSettings logs = tourMng.getLogSettings();
        if (logs.dbMode && !logs.dbPath.empty()) {
            emit signalShowDb(QString::fromStdString(logs.dbPath), true);
            return;
        }
        SetDbPathDlg dlg(nullptr);
        prompts::runDialog(&dlg);
    });
}

void BaseWindow::showDb(const QString& pathOrContent, bool listMode)
{
    const bool dialogMode = !Settings::instance || Settings::instance->db_dlgmode;
    if (dialogMode) {
        if (dbDockWidget) {
            // The viewer goes first: a new one must not meet its connections.
            delete dbViewer;
            removeDockWidget(dbDockWidget);
        }
        if (dbViewer) {
            dbViewer->reload(pathOrContent, listMode);
        } else {
            dbViewer = new DbViewer(pathOrContent, listMode, nullptr);
        }
        dbViewer->showDialog();
        return;
    }

    if (!dbDockWidget) {
        delete dbViewer;
        dbViewer = new DbViewer(pathOrContent, listMode, nullptr);
        dbDockWidget = createDockWidget(DockWidgetType::database, dbViewer, tr("Database"), ui->menuDocks,
                                        Qt::RightDockWidgetArea, false);
        if (evalDockWidget) tabifyDockWidget(evalDockWidget, dbDockWidget);
        dbDockWidget->toggleViewAction()->trigger();
        return;
    }
    // Only the plain action flips the dock; a file or a text is shown in it.
    if (pathOrContent.isEmpty()) {
        dbDockWidget->toggleViewAction()->trigger();
        return;
    }
    if (dbViewer) {
        dbViewer->reload(pathOrContent, listMode);
    } else {
        dbViewer = new DbViewer(pathOrContent, listMode, nullptr);
        dbDockWidget->setWidget(dbViewer);
    }
    dbDockWidget->show();
    dbDockWidget->raise();
}
