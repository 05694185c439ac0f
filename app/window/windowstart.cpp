#include "app/window/windowstart.h"

#include <QApplication>
#include <QDataStream>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSettings>

#include <memory>

#include "uikit/config/configpath.h"
#include "analysistree/tree/treemng.h"
#include "app/entry/onlineadjudication.h"
#include "app/entry/programhooks.h"
#include "app/window/mainwindow.h"
#include "app/window/windowhooks.h"
#include "bot/core/libotmng.h"
#include "board/scene/metatypes.h"
#include "book/online/bookol.h"
#include "core/board/chessboard.h"
#include "download/core/downloadmng.h"
#include "engine/analysers/analyser.h"
#include "engine/driver/engine.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/country/countrymng.h"
#include "uikit/lib/stringlib.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// How long the end of the program waits for engines told to quit.
constexpr int engineEndWaitMs = 3000;

}  // namespace

// Every way out of the event loop ends here: engines stop while the
// application still exists, whatever closed the window.
void stopManagersAndEngines()
{
    dpa::treeMng.shutdown();
    quorvel::analyserMng.shutdown();
    tourMng.shutdownTour();
    gameMng.shutdown();
    quorvel::Engine::endAllChildren(engineEndWaitMs);
}

void setupApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("QuorvelGUI"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.58 beta\n(rc1)"));
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelGUI"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quorvelgui.org"));
}

void registerWindowMetaTypes()
{
    qRegisterMetaType<QList<int>>("QList<int>");
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
    qRegisterMetaType<QSet<int>>("QSet<int>");
    qRegisterMetaTypeStreamOperators<QSet<int>>("QSet<int>");
    qRegisterMetaType<QSet<uint>>("QSet<uint>");
    qRegisterMetaTypeStreamOperators<QSet<uint>>("QSet<uint>");
    registerSceneMetaTypes();
}

int runWindowedProgram(int argc, char** argv, const WindowStartObserver* observer)
{
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    registerWindowMetaTypes();

    QApplication app(argc, argv);
    setupApplicationNames();

    QIcon icon;
    for (const char* size : {"512", "256", "128", "32", "16"}) {
        icon.addFile(QStringLiteral(":/iconquorvel/qv%1@2x.png").arg(QLatin1String(size)));
    }
    QApplication::setWindowIcon(icon);
    app.setQuitOnLastWindowClosed(true);

    quorvel::ChessBoard::staticInit();

    installProgramHooks();
    installWindowHooks();

    QSettings::setDefaultFormat(QSettings::IniFormat);
    setupConfigPath();

    auto settings = std::make_unique<Settings>(getConfigFilePath(SettingsIni));
    // The download list lives as long as the settings, also in recover mode.
    DownloadMng downloadMng;

    countryMng.init();

    if (!recoverMode) {
        const std::string mainJson = getConfigFilePath(MainJson).toStdString();
        const std::string enginesJson = getConfigFilePath(EnginesJson).toStdString();
        const std::string tourJson = getConfigFilePath(TourJson).toStdString();
        std::string folder = mainConfigPath.toStdString();
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        quorvel::tourFileMng.folder = folder;
        quorvel::tourFileMng.limit = settings->recentPlaying;
        gameMng.loadCreateJsonFile(mainJson, enginesJson);
        tourMng.loadConfigJsonFile(tourJson);
        if (!cloudDbBook) cloudDbBook = new quorvel::BookOL(0);
        if (!explorerBook) explorerBook = new quorvel::BookOL(1);
        installOnlineAdjudication();
        tourMng.initData();
    } else {
        // A start without data stores no finished game either.
        quorvel::GameMng::append2DbFunc = nullptr;
    }

    UiLib::setupAppFontSize();
    if (!stringLib) stringLib = new StringLib();

    int result = 0;
    {
        MainWindow window;
        if (observer && observer->startupDone) {
            QObject::connect(&window, &MainWindow::signalStartupDone, &window, observer->startupDone);
        }
        window.show();
        if (observer && observer->windowShown) observer->windowShown();
        result = app.exec();
        // The loader fills the managers: it ends before they stop.
        window.waitForDataLoad();
        // The bots go offline first: their games end, their streams close.
        libotMng.shutdown();
        stopManagersAndEngines();
    }
    settings.reset();
    // Books on databases close them while Qt's database layer still exists;
    // the managers themselves end after the application.
    gameMng.bookMng.releaseAll();
    tourMng.bookMng.releaseAll();
    return result;
}
