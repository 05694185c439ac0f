// Tools > Download opens the download dialog (also on event 40), Tools >
// Game Download the game downloader, one window of each at a time; event 22
// asks for an engine's network file when its default one is missing. The
// download items add engines and books through the installer set here.
#include <QAction>
#include <QFileInfo>
#include <QPointer>

#include "app/dialogs/addenginedialog.h"
#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "download/core/downloadinstaller.h"
#include "download/games/gamedownloadwidget.h"
#include "download/nnue/downloadnnnetdlg.h"
#include "download/views/downloaddlg.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "prefs/books/bookinstaller.h"
#include "uikit/lib/prompts.h"

namespace {

// Guarded pointers turn null once the window they name is deleted. The show methods then make a
// new one, and otherwise bring back the one that exists.
QPointer<DownloadDlg> openDownloadDlg;
QPointer<GameDownloadWidget> openGameDownloader;

// Lets the download code add engines and books through the DownloadInstaller interface without
// knowing the window or the two game managers.
class WindowDownloadInstaller : public DownloadInstaller {
public:
    explicit WindowDownloadInstaller(QWidget* window_) : window(window_) {}
    void addEngine(const QString& path, const QString& protocol, int elo) override
    {
        // Modal, so the call returns after the user has closed the dialog. If the window is gone
        // the guarded pointer gives a null parent.
        AddEngineDialog dialog(window, nullptr, path, quorvel::protocolFromString(protocol.toStdString()), elo);
        prompts::runDialog(&dialog);
    }
    // Offers the book to both managers and saves only those that took it. The result is true if at
    // least one did: accepted by gameMng and refused by tourMng still gives true.
    bool installBook(const QString& path) override
    {
        bool any = false;
        if (BookInstaller::installBook(quorvel::chessVariant, gameMng.bookMng, path)) {
            gameMng.save();
            any = true;
        }
        if (BookInstaller::installBook(quorvel::chessVariant, tourMng.bookMng, path)) {
            tourMng.save();
            any = true;
        }
        return any;
    }

private:
    QPointer<QWidget> window;
};

std::unique_ptr<WindowDownloadInstaller> windowInstaller;

}  // namespace

// The installer is owned by windowInstaller, while DownloadInstaller::instance is a plain pointer
// to it. Both last as long as the window.
void BaseWindow::connectDownloadActions()
{
    windowInstaller = std::make_unique<WindowDownloadInstaller>(this);
    DownloadInstaller::instance = windowInstaller.get();
    connect(this, &QObject::destroyed, []() {
        // The shared pointer is cleared before the object is freed, so it does not dangle in
        // between.
        DownloadInstaller::instance = nullptr;
        windowInstaller.reset();
    });
    connect(ui->actionDownload, &QAction::triggered, this, &BaseWindow::showDownloadDialog);
    connect(ui->actionGameDownload, &QAction::triggered, this, &BaseWindow::showGameDownloader);
    for (QAction* action : {ui->actionDownload, ui->actionGameDownload}) {
        setActionConnected(action);
        action->setEnabled(true);
    }
}

void BaseWindow::showDownloadDialog()
{
    if (!openDownloadDlg) openDownloadDlg = new DownloadDlg(this);
    openDownloadDlg->showDialog();
}

void BaseWindow::showGameDownloader()
{
    // No parent, so this is a window of its own, unlike the download dialog, which belongs to the
    // main window.
    if (!openGameDownloader) openGameDownloader = new GameDownloadWidget(nullptr);
    openGameDownloader->showDialog();
}

// Looks at the first option named evalfile and tests for its default file in the folder of the
// engine's command. With the command /engines/a/run and the default net.bin it looks for
// /engines/a/net.bin. The current value of the option plays no part. An unknown engine, or one
// without the option, is ignored.
void BaseWindow::checkDownloadEvalFile(const QString& engineName)
{
    quorvel::Config* config = quorvel::configMng.get(engineName.toStdString());
    if (!config) return;
    for (quorvel::Option& option : config->optionList) {
        if (option.lowerName != "evalfile") continue;
        const QString folder = QFileInfo(QString::fromStdString(config->command)).absolutePath();
        if (QFileInfo(folder + "/" + QString::fromStdString(option.defaultString)).isFile()) return;
        // The dialog gets a pointer to the option inside the config, which works because the loop
        // goes by reference.
        DownloadNNNetDlg dialog(config, &option, true, nullptr);
        prompts::runDialog(&dialog);
        return;
    }
}
