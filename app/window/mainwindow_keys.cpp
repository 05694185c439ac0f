// The key prompt for encrypted books and databases the main window opens.
#include "app/dialogs/passdlg.h"
#include "app/window/mainwindow.h"
#include "core/base/helpers.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

// True means key holds a key to use. False covers both a file that needs none and a cancelled
// prompt, with key empty and store false. A key found in Settings skips the prompt and leaves
// store false.
bool MainWindow::getPathEncryptKey(const QString& path, QString& key, bool& store)
{
    key.clear();
    store = false;
    if (!path.toLower().endsWith(".db3") || quorvel::isSqlite3File(path.toStdString())) return false;
    if (Settings::instance) key = Settings::instance->getEncryptKey(path);
    if (!key.isEmpty()) return true;
    PassDlg dlg(MainWindow::instance);
    if (prompts::runDialog(&dlg) != QDialog::Accepted) return false;
    key = dlg.getPass();
    store = dlg.shouldSavePass();
    return true;
}
