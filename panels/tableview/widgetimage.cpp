/*
 * Asks for a file name, grabs the widget as a pixmap and writes it, keeping the chosen folder for
 * the next call when there are settings.
 */
#include "panels/tableview/widgetimage.h"

#include <QFileInfo>
#include <QPixmap>
#include <QSettings>
#include <QWidget>

#include "uikit/lib/prompts.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"

void saveWidgetImage(QWidget* widget)
{
    if (!widget) return;
    QSettings* settings = Settings::instance ? Settings::instance->settings : nullptr;
    const QString folder = settings ? settings->value("path/img").toString() : QString();
    const QString path = prompts::saveFile(widget, QObject::tr("Save PNG image"), fileDialogStart(folder),
                                           QObject::tr("PNG (*.png);;All Files (*.*)"));
    if (path.isEmpty()) return;
    rememberFileDialogChoice(path);
    if (settings) settings->setValue("path/img", QFileInfo(path).absolutePath());
    // Grabbed after the dialog has returned, so the picture shows the widget as it is at that
    // moment.
    const QPixmap pixmap = widget->grab();
    // The format is fixed, so the file is PNG whatever its extension.
    if (!pixmap.save(path, "PNG")) {
        prompts::critical(widget, QObject::tr("Error"), QObject::tr("Failed to save file"));
    }
}
