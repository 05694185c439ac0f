// The action handlers, menus, tool bars, hot keys and the refresh of the
// game-related actions.
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QPixmap>
#include <QFile>
#include <QKeySequence>

#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "engine/driver/engine.h"
#include "game/model/game.h"
#include "tools/testsuite/testsuitewidget.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/customdockwidget.h"

namespace {

// Actions whose handlers come with windows not in this program yet: they stay
// disabled, whatever the refresh of the tool bars says.
bool hasNoTarget(const QAction* action)
{
    // An action that never got the property yields an invalid QVariant, which reads as false, so
    // an action counts as connected unless it was marked.
    return action->property("qvgNoTarget").toBool();
}

// The refresh enables through this helper so that a marked action stays disabled even when the
// game state would allow it. A plain setEnabled(true) would bring such an action to life.
void setEnabledIfConnected(QAction* action, bool on)
{
    action->setEnabled(on && !hasNoTarget(action));
}

// The caller owns the copy, so it can take moves back on it without touching the board of the game
// or the scene. A null board gives a null pointer.
std::unique_ptr<quorvel::BoardCore> cloneOf(const quorvel::BoardCore* board)
{
    return std::unique_ptr<quorvel::BoardCore>(board ? quorvel::Game::cloneBoardFrom(board) : nullptr);
}

}  // namespace

// Wires the actions to their handlers and sets their first state. It is meant to run once: a
// second run would connect the handlers again, and a click would then act twice.
void BaseWindow::createActions()
{
    Form& f = *ui;
    f.actionAbout->setIcon(QIcon(QStringLiteral(":/iconquorvel/qv128@2x.png")));

    connect(f.actionExit, &QAction::triggered, this, &QWidget::close);
    connect(f.actionCopyFEN, &QAction::triggered, this, &BaseWindow::copyFen);
    connect(f.actionCopyEPD, &QAction::triggered, this, &BaseWindow::copyEpdPosition);
    connect(f.actionCopyEPDGame, &QAction::triggered, this, &BaseWindow::copyEpdGame);
    connect(f.actionCopyUCIPosition, &QAction::triggered, this, &BaseWindow::copyUciPosition);
    connect(f.actionMoveNow, &QAction::triggered, this, &BaseWindow::moveNow);
    connect(f.actionCopyImage, &QAction::triggered, this, &BaseWindow::copyImage);
    connect(f.actionServerConnect, &QAction::triggered, this, &BaseWindow::flipConnect);
    connect(f.actionDraw, &QAction::triggered, this, &BaseWindow::signalActionDraw);
    connect(f.actionResign, &QAction::triggered, this, &BaseWindow::signalActionResign);

    connect(f.actionAlwaysOnTop, &QAction::triggered, this, [this]() { setALwaysOnTop(!isALwaysOnTop()); });

    connect(f.actionPlay, &QAction::triggered, this, [this]() {
        if (quorvel::Game* game = mainGame()) game->flipPause();
        updateToolbarButtons();
    });

    // The check mark mirrors the setting, not the action's own toggling, so the handler sets it
    // again after flipping the setting. setChecked does not emit triggered, so this cannot call
    // the handler again.
    f.actionShowTitleBar->setChecked(Settings::instance && Settings::instance->showTitleBar);
    connect(f.actionShowTitleBar, &QAction::triggered, this, [this]() {
        Settings* settings = Settings::instance;
        if (!settings) return;
        settings->showTitleBar = !settings->showTitleBar;
        settings->save();
        ui->actionShowTitleBar->setChecked(settings->showTitleBar);
        updateShowingTitleBars();
    });

    // One visible dock is enough to make this a "hide all": with one of four docks showing,
    // showAllDocks(false) is called. Only when none is visible are they all shown.
    connect(f.actionFlipAllDocks, &QAction::triggered, this, [this]() {
        bool anyVisible = false;
        for (QDockWidget* dock : findChildren<QDockWidget*>()) {
            if (dock->isVisible()) {
                anyVisible = true;
                break;
            }
        }
        showAllDocks(!anyVisible);
    });

    connect(f.actionAddNewVariation, &QAction::triggered, this, [this]() {
        if (SceneBasic* scene = mainScene()) scene->variation_edit(true);
    });
    connect(f.actionStopEditingNewVaration, &QAction::triggered, this, [this]() {
        if (SceneBasic* scene = mainScene()) scene->variation_edit(false);
    });

    connect(f.actionSave2Database, &QAction::triggered, this, &BaseWindow::save2Database);
    connectDatabaseActions();

    connect(f.actionServerCXQ, &QAction::triggered, this, [this]() {
        serverModeChangedHook();
        // The setting is written before the event goes out, so a listener that reads connectServer
        // while handling serverChanged finds the new value.
        if (Settings::instance) Settings::instance->connectServer = 0;
        CustomEventMng::doEmitCustomEvent(CustomEventType::serverChanged, 0);
    });
    connect(f.actionServerGameVH, &QAction::triggered, this, []() {
        if (Settings::instance) Settings::instance->connectServer = 1;
        CustomEventMng::doEmitCustomEvent(CustomEventType::serverChanged, 0);
    });

    // The test-suite window, one at a time.
    connect(f.actionTestSuite, &QAction::triggered, this, [this]() { TestSuiteWidget::openWindow(this); });
    // The result of openWindow is used without a check, so it has to return a window also when one
    // is already open.
    connect(f.actionTestJournal, &QAction::triggered, this,
            [this]() { TestSuiteWidget::openWindow(this)->openJournal(); });

    // Handlers that come with later windows; disabled until they are there.
    for (QAction* action :
         {f.actionAddGame2Book,
          f.actionSyzygyInfo, f.actionComputingBook, f.actionBenchmark, f.actionPerft, f.actionPuzzleGenerator,
          f.actionServerModeAnalyse, f.actionServerModePlayOneSide, f.actionServerModeIdle}) {
        // Disabling alone would not last, because the next refresh sets the enabled state again.
        // The property is what makes setEnabledIfConnected hold the action back.
        action->setProperty("qvgNoTarget", true);
        action->setEnabled(false);
    }
    // The game dialogs' actions: the main window connects them and lifts
    // this (installGameDialogHooks); a bare tab window leaves them off.
    for (QAction* action : {f.actionEdit, f.actionEditPGNTags, f.actionExclusiveMoves, f.actionRemoveMoveInfo,
                            f.actionAnalysis, f.actionAddGame2Db}) {
        action->setProperty("qvgNoTarget", true);
        action->setEnabled(false);
    }
    // This has to follow the loops above. They mark actionComputingBook as having no target, and
    // connectComputingBookAction lifts that mark and enables the action; in the reverse order the
    // loop would switch it off again.
    connectComputingBookAction();
    connectDownloadActions();
    f.actionAddGame2Book->setVisible(false);
    // The recent files go before it.
    f.actionDump->setVisible(false);

    // Slots run from 1 to 5, and only those whose layout file exists get an action.
    // createCustomeAction appends the action to layoutActions itself, which is why its result is
    // ignored here and the menu is filled from the list afterwards.
    for (int slot = 1; slot <= 5; slot++) {
        if (QFile::exists(layoutPath(slot))) createCustomeAction(slot, true);
    }
    for (QAction* action : layoutActions) f.menuCustom->addAction(action);
    if (Settings::instance) {
        for (int idx : Settings::instance->availableThemeList()) createCustomeAction(idx, false);
    }
    for (QAction* action : themeActions) f.menuCustom->addAction(action);
    createThemeActions();

    // The tool tips take their text from the shortcuts, so the shortcuts of these actions must be
    // set before this point.
    for (QAction* action : {f.actionGoFirst, f.actionGoLast, f.actionGoPrev, f.actionGoNext, f.actionRotate}) {
        addKeyboard2ToolTip(action);
    }
}

// Lifts the mark but does not enable the action. It stays disabled until the next refresh that
// covers it, or until the caller enables it directly, as connectComputingBookAction does.
void BaseWindow::setActionConnected(QAction* action)
{
    action->setProperty("qvgNoTarget", false);
}

void BaseWindow::createMenus()
{
    Form& f = *ui;
    for (QAction* action :
         {f.actionThemeTalkchess, f.actionThemeColor, f.actionThemeGreen, f.actionThemeOccean,
          f.actionThemeLightMarble, f.actionThemeNature, f.actionThemeRed, f.actionThemeStone, f.actionThemeMetallic,
          f.actionThemeGold, f.actionThemeOldMagazines, f.actionThemeOldPaper, f.actionThemeDark}) {
        f.menuTheme->addAction(action);
    }
    createLanguageMenu();
}

void BaseWindow::createToolbars()
{
    for (QToolBar* bar : {ui->inoutToolBar, ui->controlToolBar, ui->toolToolBar}) {
        // The toggle action belongs to the tool bar and follows its visibility, so the menu's
        // check mark stays right also when the bar is closed by other means.
        QAction* toggle = bar->toggleViewAction();
        toggle->setText(bar->windowTitle());
        ui->menuToolbars->addAction(toggle);
    }
}

void BaseWindow::createHotKeys()
{
    ui->actionReset->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_N));
    ui->actionNewTab->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_T));
    ui->actionCloseTab->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_W));
}

// Appends the shortcut on a second line, so a tool tip "Next" with Ctrl+N becomes "Next", then
// "Ctrl+N". It adds to the present text, so calling it twice for one action would show the
// shortcut twice. A null action or one without a shortcut is left alone.
void BaseWindow::addKeyboard2ToolTip(QAction* action)
{
    if (!action || action->shortcut().isEmpty()) return;
    action->setToolTip(action->toolTip() + "\n" + action->shortcut().toString(QKeySequence::PortableText));
}

QAction* BaseWindow::createCustomeAction(int idx, bool isLayout)
{
    const QString text = isLayout ? tr("Layout %1").arg(idx) : tr("Theme %1").arg(idx);
    auto action = new QAction(text, nullptr);
    action->setProperty("idx", idx);
    // The slot is read from the property when the action is triggered, not captured at creation,
    // so the number in "idx" at that moment decides what is loaded.
    connect(action, &QAction::triggered, this, [this, action, isLayout]() {
        const int slot = action->property("idx").toInt();
        if (isLayout) {
            loadLayout(slot);
            updateShowingClock(false);
            showDamagedFileNotes();
        } else {
            loadCustomTheme(slot);
        }
    });
    (isLayout ? layoutActions : themeActions) << action;
    return action;
}

// ---- the refresh of the game-related actions ----

void BaseWindow::updateToolbarButtons()
{
    // The refresh works in two steps: the game and the scene are first read into one snapshot,
    // then applyToolbarState sets the actions from that snapshot alone. Without a scene, the scene
    // fields keep what toolbarStateOf gave them.
    ToolbarState state = toolbarStateOf(mainGame());
    if (const SceneBasic* scene = mainScene()) {
        state.hasScene = true;
        state.canPlay = scene->canPlay();
        state.canGoBack = scene->canGoBack();
        state.canGoBackBasic = scene->canGoBackBasic();
        state.canGoNext = scene->canGoNext();
        state.autoPlayMode = scene->autoMode;
        state.variationMode = scene->variation_mode();
    }
    applyToolbarState(state);
}

// Goes from broad to narrow: first everything that needs a game is switched together, then single
// actions get stricter conditions. The later calls override the earlier ones, so the order
// matters.
void BaseWindow::applyToolbarState(const ToolbarState& s)
{
    Form& f = *ui;
    const bool game = s.hasGame;

    for (QAction* action : {f.actionSetupGame, f.actionSave, f.actionSave2Database, f.actionSaveAs, f.actionPlay,
                            f.actionCopyPGN, f.actionCopyEPD, f.actionCopyEPDGame, f.actionCopyImage,
                            f.actionSaveBoardImageAs, f.actionCopyFEN, f.actionCloseTab, f.actionAddGame2Db}) {
        setEnabledIfConnected(action, game);
    }
    // Covers whatever the control tool bar holds, including actions that need more than a game. It
    // must therefore stay ahead of the specific rules below, or it would enable those actions
    // again.
    for (QAction* action : f.controlToolBar->actions()) setEnabledIfConnected(action, game);

    setEnabledIfConnected(f.actionEditPGNTags, game && s.gameType != 1);
    f.actionAddGame2Book->setEnabled(false);
    f.actionAddGame2Book->setVisible(false);

    // Game types above 6 count as analysing: type 7 shows the stop action and hides the two that
    // start an analysis, while type 6 or no game does the opposite.
    const bool analysing = game && s.gameType > 6;
    setEnabledIfConnected(f.actionAnalysisOnTheFly, game && !analysing);
    setEnabledIfConnected(f.actionAnalysis, game && !analysing);
    f.actionAnalysisOnTheFly->setVisible(!analysing);
    f.actionAnalysis->setVisible(!analysing);
    f.actionAnalysisStop->setVisible(analysing);

    // Only auto play mode 2 swaps the two demo actions. Other non-zero modes show up just as the
    // check mark on actionAutoNext.
    const bool replayingDb = s.hasScene && s.autoPlayMode == 2;
    f.actionDemoDatabase->setVisible(!replayingDb);
    f.actionDemoDatabaseStop->setVisible(replayingDb);

    // Draw and resign are controlled by visibility, which the enabling above does not touch, so
    // they have to be hidden here before leaving.
    if (!game) {
        f.actionDraw->setVisible(false);
        f.actionResign->setVisible(false);
        return;
    }

    // Both stay hidden unless a case below grants them. In a server game one local side is enough:
    // human against remote shows both, remote against remote shows neither. Outside a server game
    // only type 1 with a human side offers resign, and draw is not offered.
    bool draw = false, resign = false;
    if (s.gameOver) {
        // both hidden
    } else if (s.serverGame) {
        const bool local = (s.white != ToolbarState::none && s.white != ToolbarState::remote) ||
                           (s.black != ToolbarState::none && s.black != ToolbarState::remote);
        draw = resign = local;
    } else if (s.gameType == 1) {
        resign = s.white == ToolbarState::human || s.black == ToolbarState::human;
    }
    f.actionDraw->setVisible(draw);
    f.actionResign->setVisible(resign);

    const bool playing = s.gameState == 5;
    // Replaces the earlier "there is a game" rule for this action with the scene's answer, so a
    // game alone does not enable it.
    setEnabledIfConnected(f.actionPlay, s.canPlay);
    f.actionPlay->setIcon(playing ? playingIcon : playIcon);
    f.actionPlay->setChecked(playing);

    setEnabledIfConnected(f.actionExclusiveMoves, s.gameType == 0);
    setEnabledIfConnected(f.actionSetupGame, s.gameType == 0);

    // On for types above 6. For type 0 it depends on the side to move, and only in state 5: with
    // an engine to move it is on, with a human it is off. If the game is not in state 5 or the
    // side to move is none, it stays off.
    bool moveNowOn = s.gameType > 6;
    if (s.gameType == 0 && playing && s.toMove != ToolbarState::none) moveNowOn = s.toMove != ToolbarState::human;
    setEnabledIfConnected(f.actionMoveNow, moveNowOn);

    // Taking back needs the last position on show: if the user has stepped back and canGoNext is
    // true, the action is off even though there are moves to take back.
    setEnabledIfConnected(f.actionTakeback, s.canGoBackBasic && !s.canGoNext &&
                                                (s.gameType == 0 || s.gameType == 4 || s.gameType == 9));

    setEnabledIfConnected(f.actionGoFirst, s.canGoBack);
    setEnabledIfConnected(f.actionGoPrev, s.canGoBack);
    setEnabledIfConnected(f.actionGoNext, s.canGoNext);
    setEnabledIfConnected(f.actionGoLast, s.canGoNext);
    // One direction is enough here, so the action is still enabled at the last position as long as
    // it is possible to go back.
    setEnabledIfConnected(f.actionAutoNext, s.canGoBack || s.canGoNext);
    f.actionAutoNext->setChecked(s.autoPlayMode != 0);

    f.actionAddNewVariation->setVisible(!s.variationMode);
    f.actionStopEditingNewVaration->setVisible(s.variationMode);
    setEnabledIfConnected(f.actionAddNewVariation, true);
}

// ---- copy handlers ----

void BaseWindow::copyFen()
{
    if (const quorvel::BoardCore* board = mainShowBoard()) {
        putOnClipboard(QString::fromStdString(board->getFen(false, false)));
    }
}

void BaseWindow::copyEpdPosition()
{
    // The shown board may stand earlier in the game than the game's own board, so both are needed:
    // the first gives the position, the second the move that followed it.
    const quorvel::BoardCore* show = mainShowBoard();
    const quorvel::Game* game = mainGame();
    if (!show) return;
    auto copy = cloneOf(show);
    // The length of the shown history serves as the index of the next move. With 10 moves behind
    // the shown position, getHistAt(10) asks for the move played from it. At the end of the game
    // the record must hold no valid move, which leads to the EPD without one.
    const int ply = static_cast<int>(copy->histList.size());
    std::string epd;
    // The move the game played from the shown position, when it went on.
    const quorvel::Hist record = game && game->getBoard() ? game->getBoard()->getHistAt(ply) : quorvel::Hist();
    if (record.move.isValid()) {
        epd = copy->getEPD(false, true, record, false);
    } else {
        epd = copy->getEPD(false, true, false);
    }
    putOnClipboard(QString::fromStdString(epd));
}

void BaseWindow::copyEpdGame()
{
    const quorvel::Game* game = mainGame();
    if (!game || !game->getBoard()) return;
    auto copy = cloneOf(game->getBoard());
    std::string text;
    // Walks from the last position back to the start and puts each line in front, so the text ends
    // up in playing order. The break comes after the line is written, so the starting position is
    // included: a game of 2 moves gives 3 lines.
    while (true) {
        text = copy->getEPD(false, true, false) + "\n" + text;
        if (copy->histList.empty()) break;
        copy->takeBack();
    }
    putOnClipboard(QString::fromStdString(text));
}

void BaseWindow::copyUciPosition()
{
    if (const quorvel::BoardCore* board = mainShowBoard()) {
        putOnClipboard(QString::fromStdString(board->getUciPositionString(quorvel::Move::illegalMove,
                                                                          quorvel::MoveFormat())));
    }
}

void BaseWindow::copyImage()
{
    SceneBasic* scene = mainScene();
    if (!scene) return;
    // The clipboard keeps a pointer to the picture: the last one stays alive.
    static std::unique_ptr<QPixmap> lastCopied;
    // The pointer is taken over here, so getBoardPimap must hand out a picture that nobody else
    // deletes. If it returns null, the clipboard and the last picture stay as they were.
    std::unique_ptr<QPixmap> picture(scene->getBoardPimap(3));
    if (!picture) return;
    QApplication::clipboard()->setPixmap(*picture);
    // The previous picture is freed only by this assignment, after the clipboard has received the
    // new one. Moving it earlier would destroy a picture the clipboard may still refer to.
    lastCopied = std::move(picture);
}

// For types above 6 the analyser is asked to move; if there is none, or for other types, the
// player to move is. The cast gives null for a missing player and for one that is not an engine,
// so in both cases nothing happens.
void BaseWindow::moveNow()
{
    quorvel::Game* game = mainGame();
    if (!game) return;
    quorvel::Player* player = nullptr;
    if (static_cast<int>(game->getGameType()) > 6 && game->getAnalyser()) {
        player = game->getAnalyser();
    } else {
        player = game->playerToMove();
    }
    if (auto engine = dynamic_cast<quorvel::Engine*>(player)) engine->moveNow();
}
