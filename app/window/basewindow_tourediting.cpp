// The tournament menu's match-list editor, backups and saved tournaments:
// each built on the stack over the window and run modally.
#include <QAction>

#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "tourui/editor/tourbkmngdlg.h"
#include "tourui/editor/toureditdlg.h"
#include "tourui/editor/tourneymngdlg.h"

void BaseWindow::connectTourEditingActions()
{
    Form& f = *ui;
    connect(f.actionEditTournament, &QAction::triggered, this, [this]() {
        TourEditDlg dlg(this);
        dlg.exec();
    });
    connect(f.actionTourneyMng, &QAction::triggered, this, [this]() {
        TourneyMngDlg dlg(this);
        dlg.exec();
    });
    connect(f.actionTournBkMng, &QAction::triggered, this, [this]() {
        TourBkMngDlg dlg(this);
        dlg.exec();
    });
}
