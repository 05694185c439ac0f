// The Syzygy information dialog from the Tools menu, the configuration
// files dialog on event 38, and what the window stops before that dialog
// deletes configuration files.
#include <QAction>
#include <QSettings>
#include <QTimer>

#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "app/window/windowstart.h"
#include "prefs/files/settingfileeditdlg.h"
#include "prefs/syzygy/syzygyinfodlg.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

void MainWindow::setupConfigFilesAndSyzygyInfo()
{
    if (Form* f = ui) {
        // The window that opens it is here now.
        f->actionSyzygyInfo->setProperty("qvgNoTarget", false);
        f->actionSyzygyInfo->setEnabled(true);
        connect(f->actionSyzygyInfo, &QAction::triggered, this, [] {
            SyzygyInfoDlg dlg;
            prompts::runDialog(&dlg);
        });
    }
    if (CustomEventMng::instance) {
        connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, this, [this](CustomEvent event) {
            if (event.type != CustomEventType::showConfigFilesDialog) return;
            // After the emitter (the closing preferences dialog) is done.
            QTimer::singleShot(0, this, [] {
                SettingFileEditDlg dlg;
                prompts::runDialog(&dlg);
            });
        });
    }
}

void MainWindow::prepareExit(bool keepSettings)
{
    // Whatever follows, a close of the window saves no layout.
    closingStarted = true;
    waitForDataLoad();
    stopManagersAndEngines();
    if (keepSettings && Settings::instance) {
        Settings::instance->markCleanExit();
        Settings::instance->settings->sync();
    }
}
