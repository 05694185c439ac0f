#include "uikit/paths/filedialogstart.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The GUI thread's own: only it runs file dialogs.
QString lastFolder;

}  // namespace

QString fileDialogStart(const QString& remembered)
{
    // A relative path would be taken from the working folder.
    const QFileInfo info(remembered);
    if (!remembered.isEmpty() && info.isAbsolute()) {
        if (info.isDir()) return info.absoluteFilePath();
        if (info.absoluteDir().exists()) return info.absoluteFilePath();
    }
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return lastFolder;
    return QDir::homePath();
}

void rememberFileDialogChoice(const QString& path)
{
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.isAbsolute()) return;
    lastFolder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}
