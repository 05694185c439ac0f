// Window layouts: the working layout and the five numbered ones, each a file
// of one length byte, the geometry and the window state.
#include <QFile>
#include <QMenu>
#include <QSaveFile>

#include "uikit/config/configpath.h"
#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "core/base/damagedfiles.h"
#include "core/report/report.h"

QString BaseWindow::layoutPath(int slot) const
{
    QString path = getConfigFilePath(LayoutFile);
    if (slot >= 0) {
        path.chop(4);
        path += QString::number(slot) + ".dat";
    }
    return path;
}

void BaseWindow::saveLayout(int slot)
{
    std::unique_lock<std::mutex> lock(layoutMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    _saveLayout(slot);
}

void BaseWindow::_saveLayout(int slot)
{
    // Written beside it and renamed over it: a full disk or a crash leaves
    // the layout the user had, never a cut one.
    QSaveFile file(layoutPath(slot));
    const QByteArray geometry = saveGeometry();
    const QByteArray state = saveState(1);
    const char length = static_cast<char>(geometry.size() & 0xff);
    if (!file.open(QIODevice::WriteOnly) || file.write(&length, 1) != 1 || file.write(geometry) != geometry.size() ||
        file.write(state) != state.size() || !file.commit()) {
        quorvel::report(quorvel::ReportKind::error, "Error: the layout could not be saved to " +
                                                        file.fileName().toStdString() + ": " +
                                                        file.errorString().toStdString() + ".");
        return;
    }

    if (slot < 0) return;
    for (const QAction* action : layoutActions) {
        if (action->property("idx").toInt() == slot) return;
    }
    ui->menuCustom->addAction(createCustomeAction(slot, true));
}

void BaseWindow::loadLayout(int slot)
{
    std::lock_guard<std::mutex> lock(layoutMutex);
    QFile file(layoutPath(slot));
    if (!file.open(QIODevice::ReadOnly)) return;

    bool restored = false;
    char length = 0;
    if (file.read(&length, 1) == 1) {
        const int n = static_cast<unsigned char>(length);
        const QByteArray geometry = file.read(n);
        if (geometry.size() == n) {
            const QByteArray state = file.readAll();
            restored = !state.isEmpty() && restoreGeometry(geometry) && restoreState(state, 1);
        }
    }
    file.close();
    // Kept aside, so the next start neither reads it nor tells again.
    if (!restored) {
        const std::string copy = quorvel::noteDamagedFile(file.fileName().toStdString(),
                                                          "The window keeps the layout it had.");
        if (!copy.empty()) file.remove();
    }

    // A restored state must not bring these back.
    ui->statusBar->hide();
    hidePanels();
}

void BaseWindow::removeLayout(int slot)
{
    if (slot < 0) return;
    QFile::remove(layoutPath(slot));
    for (int i = 0; i < layoutActions.size(); i++) {
        QAction* action = layoutActions.at(i);
        if (action->property("idx").toInt() != slot) continue;
        ui->menuCustom->removeAction(action);
        layoutActions.removeAt(i);
        delete action;
        break;
    }
}

QList<int> BaseWindow::availableLayoutList() const
{
    QList<int> list;
    for (const QAction* action : layoutActions) {
        const int idx = action->property("idx").toInt();
        if (idx >= 0) list << idx;
    }
    return list;
}
