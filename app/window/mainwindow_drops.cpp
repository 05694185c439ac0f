// Files and folders dropped on the main window: games, books, databases,
// piece sets, pictures and engines.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>

#include "app/dialogs/addenginedialog.h"
#include "app/window/mainwindow.h"
#include "app/windowdialogs/bookchoicedlg.h"
#include "board/pieces/pieceg.h"
#include "engine/detect/jsonmaker.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

namespace {

// Takes what is dropped on the window and acts on the first item it can use. The drag and drop
// handlers and dropUrls do no work themselves: they pass the URLs on through signalDropUrl, and
// slot_dropUrls takes such a list and sorts each item by kind, mostly by suffix. A recognized item
// ends the loop, so one drop leads to at most one dialog, opened file or changed setting.
const QSet<QString> pictureSuffixes = {"jpeg", "jpg", "jfif", "exif", "tiff", "gif", "bm",   "bmp", "png", "ppm",
                                       "pgm",  "pbm", "pnm",  "webp", "hdr",  "heif", "bpg", "cgm", "svg"};

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    emit signalDropUrl(event->mimeData()->urls());
}

void MainWindow::dropUrls(const QList<QUrl>& urls)
{
    emit signalDropUrl(urls);
}

void MainWindow::slot_dropUrls(const QList<QUrl>& urls)
{
    int examined = 0;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        // toLocalFile gives an empty path for a URL that is not a local file; that, or a path that
        // does not exist, ends the whole drop without a message.
        if (path.isEmpty() || !info.exists()) return;

        if (info.isDir()) {
            if (prompts::question(this, tr("You dropped a folder"),
                                  tr("Do you want to detect all engines in that folder, including sub folder?"))) {
                AddEngineDialog dialog(MainWindow::instance, nullptr, path, quorvel::Protocol::none, 0);
                prompts::runDialog(&dialog);
            }
            return;
        }
        if (!info.isFile()) continue;

        // Counts regular files only, so the warning at the end stays away for an empty list.
        ++examined;
        const QString suffix = info.suffix().toLower();
        const QString lowerPath = path.toLower();
        if (suffix == "pgn") {
            if (dropOpenGame) dropOpenGame(path);
            return;
        }
        if (suffix == "epd") {
            if (dropShowDb) dropShowDb(path);
            return;
        }
        // suffix() is only what follows the last dot: "a.zlv.db3" gives "db3", so the longer
        // ending is looked for in the path. This has to come before the plain db3 case, which
        // would take the file as well.
        if (suffix == "bin" || (suffix == "db3" && lowerPath.endsWith(".zlv.db3"))) {
            BookChoiceDlg dialog(path, this);
            if (prompts::runDialog(&dialog) == QDialog::Accepted && dialog.forViewing() && dropShowDb) dropShowDb(path);
            return;
        }
        if (suffix == "db3") {
            if (dropShowDb) dropShowDb(path);
            return;
        }
        // Must stay ahead of the picture test, whose list holds "svg" too: an svg that fails this
        // check becomes the background picture.
        if (suffix == "svg" && PieceGChess::isSvgFileAllInOne(path)) {
            if (Settings* settings = Settings::instance) {
                settings->piece_custom_svg_path = path;
                settings->piece_custom_svg_mode = true;
                settings->save();
            }
            // Sent after the settings are stored, so a listener that reads them finds the new
            // path.
            CustomEventMng::doEmitCustomEvent(CustomEventType::pieceStyleChanged, 0);
            return;
        }
        if (pictureSuffixes.contains(suffix)) {
            if (Settings* settings = Settings::instance) {
                settings->bgImgPath = path;
                settings->bgMat = 0;
                settings->save();
            }
            CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBgChanged, 0);
            return;
        }
        // Tried last, so a file with a suffix handled above is not considered as an engine.
        if (quorvel::JsonMaker::isRunable(path.toStdString())) {
            AddEngineDialog dialog(this, nullptr, path, quorvel::Protocol::none, 0);
            prompts::runDialog(&dialog);
            return;
        }
    }

    if (examined > 0) {
        prompts::warning(this, tr("Error"),
                         tr("Dropped file is not recognized. %1 accepts engines, images, svg, games (.pgn .epd), "
                            ".bin (Polyglot), .kelbo.db3 or .zlv.db3")
                             .arg(QCoreApplication::applicationName()));
    }
}
