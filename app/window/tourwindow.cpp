/*
 * Makes the window follow one board: the current tab, provided its scene is in view state 1 or 2.
 * A tab switch runs tabChanged(), which first unhooks the scenes of all tabs and then wires the
 * main one to the window, the dock panels and the title. The panels are shared by the tabs, so
 * without the unhooking a board in the background would go on writing into them. The constructor
 * prepares the tab handling before it opens the first tab.
 */
#include "app/window/tourwindow.h"

#include <QTabBar>

#include "app/window/mainwindowform.h"
#include "board/clock/clockbriefwidget.h"
#include "board/clock/clockwidget.h"
#include "board/scene/scene.h"
#include "board/view/graphicsview.h"
#include "board/view/tabboard.h"
#include "core/board/boardcore.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "panels/charts/chartwidget.h"
#include "panels/enginelog/enginelogwidget.h"
#include "panels/eval/evalwidget.h"
#include "panels/movelist/movelistwidget.h"
#include "panels/stats/statswidget.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"

TourWindow::TourWindow(QWidget* parent)
    : BaseWindow(parent)
{
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, [this](int) {
        tabChanged();
        const quorvel::Game* game = mainGame();
        if (game && game->getGameType() == quorvel::GameType::tournament) {
            CustomEventMng::doEmitCustomEvent(CustomEventType::tourSelectMainGame, 0);
        }
    });
    connect(ui->actionNewTab, &QAction::triggered, this,
            [this]() { _tabNew(quorvel::chessVariant, nullptr, true); });
    // Creates the menu entries that updateRecentTabActions() works on, so it has to come before
    // that call.
    setupTabs();

    _tabNew(quorvel::chessVariant, nullptr, true);
    updateRecentTabActions();
}

void TourWindow::initData()
{
    BaseWindow::initData();
    updateRecentTabActions();
}

// Null when there is no page, when the page has no scene or when the view state is neither 1 nor
// 2, so callers must test the result. The const overload shares this logic.
TabBoard* TourWindow::mainTabBoard()
{
    auto page = qobject_cast<TabBoard*>(ui->tabWidget->currentWidget());
    if (!page || !page->scene()) return nullptr;
    const int state = page->scene()->viewState;
    return state == 1 || state == 2 ? page : nullptr;
}

const TabBoard* TourWindow::mainTabBoard() const
{
    return const_cast<TourWindow*>(this)->mainTabBoard();
}

void TourWindow::tabChanged()
{
    TabBoard* main = mainTabBoard();
    if (!main || !main->scene()) return;
    // The current tab is unhooked as well, so running this twice on the same tab leaves one
    // connection of each kind, not two.
    for (int i = 0; i < ui->tabWidget->count(); i++) {
        tabDisconnect(qobject_cast<TabBoard*>(ui->tabWidget->widget(i)));
    }
    Scene* scene = main->scene();
    connect(scene, &Scene::signalMoveMade, this, &BaseWindow::onMoveMade);
    connect(scene, &SceneBasic::signalMoveReviewMade, this, &BaseWindow::updateToolbarButtons);
    // The sender of these two is the window and not a scene, so tabDisconnect() does not cut them.
    // Without the flag each tab switch would add another pair.
    if (!tournamentSignalsConnected) {
        // Window to window, once for the window's life: a start is never doubled.
        tournamentSignalsConnected = true;
        connect(this, &BaseWindow::signalStartTournament, this, &TourWindow::slot_startTournament);
        connect(this, &BaseWindow::signalPlayTournament, this, []() { tourMng.startTournament(false); });
    }

    // tabDisconnect() reads this flag later to decide whether the evaluation panel has to be
    // emptied.
    scene->connected = true;
    connectToDockWidgets();
    // Comes after the panels are connected, so that any signal the scene emits here reaches them.
    scene->updateAfterConnecting();
    if (const quorvel::Game* game = scene->getGame()) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::mainTabChanged, game->getIdNumber());
    }
    updateWindowTitle();
    updateToolbarButtons();
}

// A dock that is missing or holds another kind of widget is skipped. Each connection must have the
// dock's own widget as receiver or context object, because tabDisconnect() cuts them by the pair
// of scene and dock widget.
void TourWindow::connectToDockWidgets()
{
    TabBoard* main = mainTabBoard();
    Scene* scene = main ? main->scene() : nullptr;
    if (!scene) return;
    using namespace DockWidgetType;

    if (CustomDockWidget* dock = getDockWidget(engineInfo)) {
        if (auto eval = qobject_cast<EvalWidget*>(dock->widget())) {
            eval->removePlayers();
            eval->clear();
            connect(scene, &Scene::signalEngineScore, eval, &EvalWidget::onEval);
        }
    }
    if (CustomDockWidget* dock = getDockWidget(engineLog)) {
        if (auto log = qobject_cast<EngineLogWidget*>(dock->widget())) {
            log->clear();
            connect(scene, &Scene::signalLog, log, [this, log](int, const quorvel::EngineLog& record) {
                // The game is looked up for each record and not captured, since the scene may have
                // been given another game after the connection was made.
                const quorvel::Game* game = mainGame();
                if (!game) return;
                const quorvel::Player* white = game->getPlayer(quorvel::Side::white);
                const bool isWhite = white && white->getName() == record.name;
                emit log->signalLog(record, isWhite, game->getIdNumber(), "");
            });
        }
    }
    if (CustomDockWidget* dock = getDockWidget(moves)) {
        if (auto list = qobject_cast<MoveListWidget*>(dock->widget())) {
            connect(scene, &Scene::signalNewGame, list, &MoveListWidget::signalSetupMoveList);
            connect(scene, &SceneBasic::signalMoveReviewMade, list, &MoveListWidget::signalSetupMoveList);
            connect(scene, &Scene::signalMoveMade, list, &MoveListWidget::signalSetupMoveList);
        }
    }
    if (CustomDockWidget* dock = getDockWidget(stats)) {
        if (auto panel = qobject_cast<StatsWidget*>(dock->widget())) {
            connect(scene, &Scene::signalEngineScore, panel, &StatsWidget::onEval);
        }
    }
    if (CustomDockWidget* dock = getDockWidget(DockWidgetType::clock)) {
        if (auto brief = qobject_cast<ClockBriefWidget*>(dock->widget())) {
            // The lambda below emits on the clock widget, but its context is brief: that is the
            // dock's widget, and so the one tabDisconnect() looks for.
            ClockWidget* clockWidget = brief->getClockWidget();
            // The clock keeps this view until the next tab is wired or tabStore() resets it when
            // the page leaves the tabs.
            clockWidget->setGraphicsView(main->graphicsView());
            // As beside the board: a move ticks the clock at once, not on the next second.
            connect(scene, &Scene::signalMoveMade, brief, [clockWidget]() { emit clockWidget->signalTick(); });
        }
    }
    // Both ends belong to the range, so a chart type outside chartFirst to chartLast would get no
    // updates.
    for (int type = chartFirst; type <= chartLast; type++) {
        CustomDockWidget* dock = getDockWidget(type);
        auto chart = dock ? qobject_cast<ChartWidget*>(dock->widget()) : nullptr;
        if (!chart) continue;
        connect(scene, &Scene::signalNewGame, chart, &ChartWidget::updateGraphWithDelay);
        connect(scene, &Scene::signalMoveMade, chart, &ChartWidget::updateGraphWithDelay);
        connect(scene, &SceneBasic::signalMoveReviewMade, chart, &ChartWidget::updateGraphWithDelay);
    }
}

// The title stays "*" unless both sides have a player. Players A and B give "A - B", then the
// result in brackets once there is one, then the text of the variant.
void TourWindow::updateWindowTitle()
{
    QString title = QStringLiteral("*");
    const quorvel::Game* game = mainGame();
    const quorvel::Player* white = game ? game->getPlayer(quorvel::Side::white) : nullptr;
    const quorvel::Player* black = game ? game->getPlayer(quorvel::Side::black) : nullptr;
    if (white && black) {
        // The two-argument arg() fills both places in one pass, so a name that itself contains %2
        // is left as it is.
        title = QStringLiteral("%1 - %2").arg(QString::fromStdString(white->getDisplayName()),
                                              QString::fromStdString(black->getDisplayName()));
        const quorvel::BoardCore* board = game->getBoard();
        if (board && board->result.result != quorvel::ResultType::noresult) {
            title += QStringLiteral(" (%1)").arg(
                QString::fromStdString(quorvel::resultType2String(board->result.result, false)));
        }
        title += QString::fromStdString(quorvel::chessVariant2PartlyTitle(quorvel::chessVariant));
    }
    setWindowTitle(title);
}
