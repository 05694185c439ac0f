/*
 * Lays out a board tab and six docks in one widget and answers the panels' requests for the main
 * game, scene and PV board from them. Construction binds nothing: tabChanged() connects the tab's
 * scene to the docks, and can be called again after the game has changed. Scores go straight to
 * the eval dock, moves and reviews to the move list and the chart, and log records pass through
 * log(), which adds side and game id.
 */
#pragma once
// A stand-in main window for the panels: one board tab whose scene is the
// main one, and the docks bound to it as the tournament window binds them
// when its current tab changes.
#include <QHBoxLayout>
#include <QObject>
#include <QWidget>

#include <memory>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "game/model/game.h"
#include "panels/activegames/activegamewidget.h"
#include "panels/charts/chartwidget.h"
#include "panels/enginelog/enginelogwidget.h"
#include "panels/eval/evalwidget.h"
#include "panels/movelist/movelistwidget.h"
#include "panels/pvboards/pvwidget.h"
#include "uikit/events/customeventmng.h"

namespace paneltest {

class PanelWindow : public NullWindowServices {
public:
    PanelWindow()
    {
        // The layout sits on the widget, so whatever is added to it, nested columns included,
        // becomes the widget's child and is deleted with it; the raw pointers own nothing.
        auto layout = new QHBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        tab = new TabBoard;
        layout->addWidget(tab, 3);
        moveList = new MoveListWidget;
        evalDock = new EvalWidget(false);
        engineLog = new EngineLogWidget;
        chart = new ChartWidget(chartContentScore);
        pvBoard = new PvWidget;
        activeGames = new ActiveGameWidget;
        auto column = new QVBoxLayout;
        column->addWidget(moveList, 1);
        column->addWidget(evalDock, 2);
        column->addWidget(engineLog, 2);
        layout->addLayout(column, 4);
        auto side = new QVBoxLayout;
        side->addWidget(chart, 2);
        side->addWidget(pvBoard, 2);
        side->addWidget(activeGames, 3);
        layout->addLayout(side, 3);
        widget.resize(1800, 900);
    }
    ~PanelWindow() override
    {
        // Runs before the members go, so no signal sent while the children are being deleted
        // reaches a dock or log() through these connections.
        for (const auto& c : connections) QObject::disconnect(c);
    }

    QWidget* mainWidget() override { return &widget; }
    quorvel::Game* mainGame() override { return tab->scene()->getGame(); }
    SceneBasic* mainScene() override { return tab->scene(); }
    // Null as well while the window itself is not shown, since isVisible() needs visible parents
    // too.
    PvWidget* getPvBoard() override { return pvBoard->isVisible() ? pvBoard : nullptr; }
    PvWidget* showPvBoard() override
    {
        pvBoard->show();
        return pvBoard;
    }

    // What the window does when this tab becomes the main one.
    void tabChanged()
    {
        // Without this a second call would connect everything twice, and each record would be
        // logged twice.
        for (const auto& c : connections) QObject::disconnect(c);
        connections.clear();
        Scene* scene = tab->scene();
        scene->currentTab = true;
        evalDock->removePlayers();
        evalDock->clear();
        // These signatures are matched as text at run time, so a misspelt type still compiles but
        // leaves the dock without scores.
        connections.push_back(QObject::connect(scene, SIGNAL(signalEngineScore(int, quorvel::EngineScoreType, int)),
                                               evalDock, SLOT(onEval(int, quorvel::EngineScoreType, int))));
        // With engineLog as context, records emitted on another thread are queued to the dock's
        // own thread.
        connections.push_back(QObject::connect(scene, &Scene::signalLog, engineLog,
                                               [this](int, const quorvel::EngineLog& record) { log(record); }));
        connections.push_back(QObject::connect(scene, &Scene::signalNewGame, moveList,
                                               &MoveListWidget::signalSetupMoveList));
        connections.push_back(QObject::connect(scene, &SceneBasic::signalMoveReviewMade, moveList,
                                               &MoveListWidget::signalSetupMoveList));
        connections.push_back(QObject::connect(scene, &Scene::signalMoveMade, moveList,
                                               &MoveListWidget::signalSetupMoveList));
        connections.push_back(QObject::connect(scene, &Scene::signalMoveMade, chart, &ChartWidget::updateGraphWithDelay));
        connections.push_back(QObject::connect(scene, &SceneBasic::signalMoveReviewMade, chart,
                                               &ChartWidget::updateGraphWithDelay));
        engineLog->clear();
        // Comes after the connections, so that whatever it emits reaches the docks.
        scene->updateAfterConnecting();
        CustomEventMng::doEmitCustomEvent(CustomEventType::mainTabChanged, mainGame() ? mainGame()->getIdNumber() : -1);
    }

    QWidget widget;
    TabBoard* tab = nullptr;
    MoveListWidget* moveList = nullptr;
    EvalWidget* evalDock = nullptr;
    EngineLogWidget* engineLog = nullptr;
    ChartWidget* chart = nullptr;
    PvWidget* pvBoard = nullptr;
    ActiveGameWidget* activeGames = nullptr;

private:
    void log(const quorvel::EngineLog& record)
    {
        quorvel::Game* game = mainGame();
        if (!game) return;
        const quorvel::Player* white = game->getPlayer(quorvel::Side::white);
        // The side is told by name alone: a record under another name than White's, such as an
        // analyser's, counts as not White.
        const bool isWhite = white && white->getName() == record.name;
        emit engineLog->signalLog(record, isWhite, game->getIdNumber(), "");
    }

    // Holds just the connections made in tabChanged(), so other listeners on the same scene stay
    // connected when these are dropped.
    std::vector<QMetaObject::Connection> connections;
};

}  // namespace paneltest
