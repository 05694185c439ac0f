#include "app/window/basewindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

#include "app/window/mainwindowform.h"
#include "app/window/startupdata.h"
#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "board/view/clockandboard.h"
#include "board/view/graphicsview.h"
#include "board/view/tabboard.h"
#include "panels/eval/evalwidget.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/material/material.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/customdockwidget.h"

qreal screenPixelRatio = 1.0;

namespace {

// Paints the window background.
Material windowBackgroundMaterial;

}  // namespace

BaseWindow::BaseWindow(QWidget* parent)
    : QMainWindow(parent)
{
    qApp->installTranslator(&translator);

    buildForm();
    languageChange();
    setupDockingStyle();
    hidePanels();

    if (!QGuiApplication::screens().isEmpty()) {
        screenPixelRatio = QGuiApplication::screens().first()->devicePixelRatio();
    }
    playIcon = IconLookup::icon(QStringLiteral(":/play@2x.png"));
    playingIcon = IconLookup::icon(QStringLiteral(":/playing@2x.png"));


    detectAllLanguages();
    createActions();
    connectCloseActions();
    connectTourEditingActions();
    createHotKeys();
    createMenus();
    createDockWidgets();
    createToolbars();
    loadCurrentLanguage();
    connectGameCommands();

    ui->statusBar->hide();
    setupForNewChessType();
    ui->colorMenu->menuAction()->setVisible(false);
    recentFile_update();

    Settings* settings = Settings::instance;
    if (settings) {
        if (windowBackgroundMaterial.cachedPath.isEmpty()) {
            windowBackgroundMaterial.setup(settings->bgMat, settings->bgImgPath, settings->bgColor);
        }
        if (settings->theme_gen_dark) setThemeDark();
        // A first start gets the default look.
        if (settings->count == 0) setTheme(themeTalkchess);
    }

    if (!recoverMode) {
        setupDockingStyle();
        loadLayout(-1);
    }
    coarseTimerId = startTimer(100, Qt::CoarseTimer);
}

BaseWindow::~BaseWindow()
{
    if (coarseTimerId >= 0) killTimer(coarseTimerId);
    // The loader fills managers that outlive the window: let it finish.
    dataLoad.wait();
    qDeleteAll(layoutActions);
    qDeleteAll(themeActions);
    for (const LanguageRecord& record : languageMap) delete record.action;
    delete ui;
}

// ---- main board accessors ----

SceneBasic* BaseWindow::mainScene()
{
    TabBoard* page = mainTabBoard();
    return page ? page->scene() : nullptr;
}

const SceneBasic* BaseWindow::mainScene() const
{
    const TabBoard* page = mainTabBoard();
    return page ? page->scene() : nullptr;
}

quorvel::Game* BaseWindow::mainGame()
{
    SceneBasic* scene = mainScene();
    return scene ? scene->getGame() : nullptr;
}

const quorvel::Game* BaseWindow::mainGame() const
{
    const SceneBasic* scene = mainScene();
    return scene ? scene->getGame() : nullptr;
}

quorvel::BoardCore* BaseWindow::mainShowBoard()
{
    SceneBasic* scene = mainScene();
    return scene ? scene->getShowBoard() : nullptr;
}

quorvel::BoardCore* BaseWindow::cloneMainBoard() const
{
    const SceneBasic* scene = mainScene();
    return scene ? scene->cloneMainBoard() : nullptr;
}

// ---- ticks ----

void BaseWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != coarseTimerId) {
        QMainWindow::timerEvent(event);
        return;
    }
    tickCount++;
    if (tickCount % 5 == 0) {
        timerEvent_0_5();
        if (tickCount % 10 == 0) timerEvent_1_0();
    }
}

// ---- start-up data ----

void BaseWindow::initData()
{
    updateToolbarButtons();
    setupDockingStyle();
    const bool firstLayout = isFirstLayout();
    if (!recoverMode) loadLayout(-1);
    if (firstLayout) giveTheBoardRoom();
    keepDockSizes();
    updateShowingClock(false);
    reloadData(StartupData::loadBooks | StartupData::loadSyzygy);
    recoverMode = false;
}

bool BaseWindow::isFirstLayout() const
{
    return recoverMode || !QFile::exists(layoutPath(-1));
}

void BaseWindow::keepDockSizes()
{
    // Until a state is restored or a separator dragged, Qt sizes the dock
    // areas by their panels' size hints, so a panel that grows (more engine
    // lines, a status line) squeezes the board. The state as it stands now
    // holds the sizes from here on.
    restoreState(saveState(1), 1);
}

void BaseWindow::giveTheBoardRoom()
{
    const TabBoard* page = mainTabBoard();
    const GraphicsView* view = page ? page->graphicsView() : nullptr;
    const SceneBasic* scene = mainScene();
    const BoardG* board = scene ? scene->getBoardG() : nullptr;
    if (!view || !board || !evalDockWidget || !evalDockWidget->isVisible() ||
        dockWidgetArea(evalDockWidget) != Qt::BottomDockWidgetArea) {
        return;
    }
    // The squares fill the view but for the frame around them and the two
    // pixels the view keeps on each side of what it fits.
    const QRectF drawn = view->sceneRect();
    const double squares = 8.0 * board->getCellWidth();
    if (drawn.height() <= 0 || squares <= 0) return;
    int wanted = static_cast<int>(std::ceil(ClockAndBoard::roomyBoardEdge * drawn.height() / squares)) + 4;
    // A game opens in a tab of its own by default: the tab bar then shows
    // above the board.
    if (const QTabBar* tabs = ui->tabWidget->tabBar(); tabs->isHidden()) wanted += tabs->sizeHint().height();
    const int lack = wanted - view->height();
    if (lack <= 0) return;
    // The dock as tall as its tables will need once a game runs.
    const auto tables = qobject_cast<const EvalWidget*>(evalDockWidget->widget());
    const int least = evalDockWidget->minimumSizeHint().height() +
                      (tables ? tables->leastHeightInPlay() - tables->minimumSizeHint().height() : 0);
    resizeDocks({evalDockWidget}, {std::max(least, evalDockWidget->height() - lack)}, Qt::Vertical);
}

void BaseWindow::reloadData(int flags)
{
    if (loadingFlags) {
        // A tablebase folder changed while loading: load again afterwards.
        pendingLoadFlags |= flags;
        return;
    }
    loadingFlags = flags;
    dataLoad.start([flags] { StartupData::load(flags); },
                   [this] { postToGui(this, [this] { dataLoadFinished(); }); });
}

void BaseWindow::waitForDataLoad()
{
    pendingLoadFlags = 0;
    dataLoad.wait();
}

void BaseWindow::dataLoadFinished()
{
    const int flags = loadingFlags;
    if (!flags) return;
    if (flags & StartupData::loadBooks) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
    }
    if (flags & StartupData::loadSyzygy) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::tablebasesLoaded, 0);
    }
    dataLoad.wait();
    loadingFlags = 0;
    emit signalDataLoaded(flags);
    reopenAutoSavedGame();

    if (pendingLoadFlags) {
        const int next = pendingLoadFlags;
        pendingLoadFlags = 0;
        reloadData(next);
    }
}

// ---- always on top, variants, background ----

bool BaseWindow::isALwaysOnTop() const
{
    return windowFlags() & Qt::WindowStaysOnTopHint;
}

void BaseWindow::setALwaysOnTop(bool on)
{
    Qt::WindowFlags flags = windowFlags();
    if (on) {
        flags |= Qt::WindowStaysOnTopHint;
    } else {
        flags &= ~(Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    }
    setWindowFlags(flags);
    show();
    ui->actionAlwaysOnTop->setChecked(isALwaysOnTop());
}

void BaseWindow::setupForNewChessType()
{
    const int variant = static_cast<int>(quorvel::chessVariant);
    ui->actionXiangqi->setChecked(variant == 0);
    ui->actionJeiqi->setChecked(variant == 1);
    ui->actionChess->setChecked(variant == 2);
    ui->actionChess960->setChecked(variant == 3);
    ui->actionNoCastling->setChecked(variant == 4);
}

void BaseWindow::hidePanels()
{
    ui->actionNoCastling->setVisible(false);
    ui->actionXiangqi->setVisible(false);
    ui->actionJeiqi->setVisible(false);
    // Shown once a window is there to open.
    const QVariant noTarget = ui->actionPuzzleGenerator->property("qvgNoTarget");
    ui->actionPuzzleGenerator->setVisible(noTarget.isValid() && !noTarget.toBool());
}

void BaseWindow::loadBackgroundImage()
{
    update();
}

void BaseWindow::paintEvent(QPaintEvent* event)
{
    if (windowBackgroundMaterial.isSetup()) {
        QPainter painter(this);
        const bool tile = Settings::instance && Settings::instance->bgImageTile;
        windowBackgroundMaterial.paint(&painter, size(), tile);
    }
    QMainWindow::paintEvent(event);
}

void BaseWindow::showEvent(QShowEvent* event)
{
    // A first start on a screen smaller than the window: all of its usable
    // area, as a program started maximised would have, frame and all.
    const QRect room = UiLib::usableRoom(this);
    const bool fill = !shownOnce && isFirstLayout() && !room.isEmpty() &&
                      (width() > room.width() || height() > room.height());
    shownOnce = true;
    UiLib::fitOnScreen(this);
    if (fill) {
        resize(room.size());
        move(screen()->availableGeometry().topLeft());
    }
    QMainWindow::showEvent(event);
}

void BaseWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        languageChange();
        retranslateCustomEntries();
        updateWindowTitle();
    } else if (event->type() == QEvent::LocaleChange) {
        systemLocaleChanged();
    } else if (event->type() == QEvent::WindowStateChange) {
        windowNotMinimized = !(windowState() & Qt::WindowMinimized);
        CustomEventMng::doEmitCustomEvent(CustomEventType::windowStateChanged, 0);
    }
    QMainWindow::changeEvent(event);
}

void BaseWindow::onMoveMade(int, const quorvel::MoveFull&)
{
    updateToolbarButtons();
}

void BaseWindow::putOnClipboard(const QString& text)
{
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}
