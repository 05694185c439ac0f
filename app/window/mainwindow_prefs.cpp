// The preferences dialog, opened from the Settings action and on event 6.
#include <QAction>
#include <QTimer>

#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "app/window/startupdata.h"
#include "prefs/frame/setupdlg.h"
#include "uikit/events/customeventmng.h"

void MainWindow::setupPrefsDialog()
{
    if (Form* f = ui) {
        connect(f->actionSettings, &QAction::triggered, this, [this] { showSettingsDialog(0); });
    }
    if (CustomEventMng::instance) {
        connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, this, [this](CustomEvent event) {
            if (event.type != CustomEventType::showSettingsDialog) return;
            // The 10 ms delay lets the emitting call return before the dialog starts its own event
            // loop.
            QTimer::singleShot(10, this, [this] { showSettingsDialog(0); });
        });
    }
}

// The argument is unnamed and unused, so the 0 the callers pass has no effect. The dialog is modal
// and gone when this returns.
void MainWindow::showSettingsDialog(int)
{
    SetupDlg dlg(this);
    dlg.exec();
}

void MainWindow::reloadTablebases()
{
    reloadData(StartupData::loadSyzygy);
}
