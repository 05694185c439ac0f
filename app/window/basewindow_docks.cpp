// The docks around the board tabs.  A dock whose panel has not come to this
// program yet holds an empty widget, so layouts and menus stay whole.
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "analysistree/panel/dpawidget.h"
#include "bot/core/libotmng.h"
#include "bot/ui/libotwidget.h"
#include "net/panel/netwidget.h"
#include "board/clock/clockbriefwidget.h"
#include "panels/activegames/activegamewidget.h"
#include "panels/bookmoves/bookmovewidget.h"
#include "panels/charts/chartwidget.h"
#include "panels/enginelog/enginelogwidget.h"
#include "panels/eval/evalwidget.h"
#include "panels/imageviewer/imgviewerwidget.h"
#include "panels/movelist/movelistwidget.h"
#include "panels/pvboards/pvwidget.h"
#include "panels/stats/statswidget.h"
#include "tools/coach/coachwidget.h"
#include "ics/ui/icsctrlwidget.h"
#include "ics/ui/icswidget.h"
#include "tourui/results/tourresultwidget.h"
#include "tourui/views/tourviewwidget.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"

namespace {

// The long chart names of contents 0-5.
const char* const chartNames[] = {QT_TRANSLATE_NOOP("BaseWindow", "Score graph"),
                                  QT_TRANSLATE_NOOP("BaseWindow", "Depth graph"),
                                  QT_TRANSLATE_NOOP("BaseWindow", "Elapse graph"),
                                  QT_TRANSLATE_NOOP("BaseWindow", "Nodes graph"),
                                  QT_TRANSLATE_NOOP("BaseWindow", "Speed graph"),
                                  QT_TRANSLATE_NOOP("BaseWindow", "TbHits graph")};

// A null dock or resource leaves things as they are. The icon goes on the toggle action, so it
// shows wherever that action is listed, not on the dock itself.
void setToggleIcon(CustomDockWidget* dock, const char* resource)
{
    if (dock && resource) dock->toggleViewAction()->setIcon(IconLookup::icon(QString::fromLatin1(resource)));
}

}  // namespace

// The docks here are all made by this method, which also enters them in dockWidgetMap. The window
// owns the new dock and the dock owns the panel, so deleting the dock deletes both. A type must
// not be in the map already: insert would replace the entry and leave the old dock alive but
// unreachable.
CustomDockWidget* BaseWindow::createDockWidget(int type, QWidget* panel, const QString& title, QMenu* menu,
                                               Qt::DockWidgetArea area, bool visible)
{
    auto dock = new CustomDockWidget(type);
    // saveState and restoreState match docks by object name, so the name must be unique and the
    // same from run to run. Type 7 gives "DockWidget7"; changing a type's number detaches it from
    // stored layouts.
    dock->setObjectName(QStringLiteral("DockWidget%1").arg(type));
    dock->setWindowTitle(title);
    dock->setWidget(panel);
    addDockWidget(area, dock);
    // With a null menu the caller places the toggle action and sets dock->menu itself, for docks
    // whose entry belongs at a certain position rather than at the end.
    if (menu) {
        dock->menu = menu;
        menu->addAction(dock->toggleViewAction());
    }
    // Turned on from a menu it comes to the front of its tabs.
    connect(dock->toggleViewAction(), &QAction::triggered, dock, [dock](bool on) {
        // triggered comes from the user choosing the action, not from setVisible or show, so a
        // dock shown by code keeps its place among the tabs.
        if (on) dock->raise();
    });
    dock->setVisible(visible);
    dockWidgetMap.insert(type, dock);
    // An empty widget as title bar hides the normal one. The setting is read only here, at
    // creation, which is why a change of it needs the docks rebuilt.
    if (Settings::instance && !Settings::instance->showTitleBar) dock->setTitleBarWidget(new QWidget());
    return dock;
}

// Charts and image viewers are ranges of types and are handled before the switch. Viewers count
// from one for the user: imageViewerFirst + 0 is "Image viewer 1". An unknown type gets an empty
// title.
QString BaseWindow::dockTitle(int type) const
{
    using namespace DockWidgetType;
    // The offset indexes chartNames, which has six entries, so the chart range must not grow
    // without a name being added there.
    if (type >= chartFirst && type <= chartLast) return tr(chartNames[type - chartFirst]);
    if (type >= imageViewerFirst && type <= imageViewerLast) return tr("Image viewer %1").arg(type - imageViewerFirst + 1);
    switch (type) {
    case engineInfo: return tr("Engine info");
    case pvBoard: return tr("PV board");
    case tournament: return tr("Tournament");
    case tournamentResult: return tr("Tournament Result");
    case localNetwork: return tr("Local Network");
    // Written with its namespace because a plain clock could also mean the C library function of
    // that name.
    case DockWidgetType::clock: return tr("Clock");
    case stats: return tr("Strings, stats");
    case engineLog: return tr("Engine log");
    case playingGames: return tr("Playing games");
    case moves: return tr("Moves");
    case bookEgtb: return tr("Books/Egtb");
    case coach: return tr("Coach");
    case chessServer: return tr("Internet Chess Server");
    case lichessBots: return tr("Lichess bots");
    case analysisTree: return tr("Voskar Chess Analysis");
    default: return QString();
    }
}

// Builds the whole set and expects the map to be empty of these types. The order matters: the
// score dock comes first, since later bottom docks are tabbed onto it and the chart entries are
// placed before its menu item. The menus of ui must exist already.
void BaseWindow::createDockWidgets()
{
    using namespace DockWidgetType;
    Form& f = *ui;

    evalDockWidget = createDockWidget(engineInfo, new EvalWidget(false), dockTitle(engineInfo), f.menuDocks,
                                      Qt::BottomDockWidgetArea, true);
    createDockWidget(pvBoard, new PvWidget(), dockTitle(pvBoard), f.menuDocks, Qt::BottomDockWidgetArea, false);

    // Tournament and its result: their toggles go before "Recent Tournaments".
    auto tourView = new TourViewWidget();
    // Qt drops this connection when the view is deleted with its dock, so rebuilding the docks
    // does not make one resign arrive twice.
    connect(this, &BaseWindow::signalActionResign, tourView, &TourViewWidget::resignMainGame);
    tourDockWidget = createDockWidget(tournament, tourView, dockTitle(tournament), nullptr, Qt::LeftDockWidgetArea, false);
    setToggleIcon(tourDockWidget, ":/tourview.png");
    auto result = createDockWidget(tournamentResult, new TourResultWidget(nullptr, nullptr, nullptr, false),
                                   dockTitle(tournamentResult), nullptr,
                                   Qt::BottomDockWidgetArea, false);
    setToggleIcon(result, ":/result@2x.png");
    tabifyDockWidget(evalDockWidget, result);
    // Each item is inserted directly before the same action, so loop order is menu order:
    // tournament, result, then the separator added after the loop.
    for (CustomDockWidget* dock : {tourDockWidget, result}) {
        f.menuTournaments->insertAction(f.actionTourneyMng, dock->toggleViewAction());
        dock->menu = f.menuTournaments;
    }
    f.menuTournaments->insertSeparator(f.actionTourneyMng);

    auto net = createDockWidget(localNetwork, new NetWidget(), dockTitle(localNetwork), f.menuConnect,
                                Qt::BottomDockWidgetArea, false);
    setToggleIcon(net, ":/net@2x.png");
    tabifyDockWidget(evalDockWidget, net);
    auto clockDock = createDockWidget(DockWidgetType::clock, new ClockBriefWidget(), dockTitle(DockWidgetType::clock), f.menuDocks,
                                      Qt::RightDockWidgetArea, false);
    setToggleIcon(clockDock, ":/timer@2x.png");

    // The charts must exist before the loop below looks for an anchor, and before the stats, log
    // and playing games docks are tabbed onto it.
    createChartDockWidgets();
    CustomDockWidget* chartAnchor = nullptr;
    for (int type = chartFirst; type <= chartLast + 1; type++) {
        CustomDockWidget* dock = getDockWidget(type);
        // Types without a dock are skipped and the first dock found becomes the anchor. With
        // charts 0, 2 and 4 present, 2 and 4 become tabs of 0; in one-panel mode chart 0 stands
        // alone.
        if (!dock) continue;
        if (!chartAnchor) {
            chartAnchor = dock;
        } else {
            tabifyDockWidget(chartAnchor, dock);
        }
    }
    // Without an anchor the dock simply stays where createDockWidget put it. The anchor is
    // captured by reference, so this helper must not outlive the function.
    auto tabifyWithChart = [this, &chartAnchor](CustomDockWidget* dock) {
        if (chartAnchor) tabifyDockWidget(chartAnchor, dock);
    };

    tabifyWithChart(createDockWidget(stats, new StatsWidget(), dockTitle(stats), f.menuDocks,
                                     Qt::RightDockWidgetArea, false));
    tabifyWithChart(createDockWidget(engineLog, new EngineLogWidget(), dockTitle(engineLog), f.menuDocks,
                                     Qt::RightDockWidgetArea, false));

    auto active = createDockWidget(playingGames, new ActiveGameWidget(), dockTitle(playingGames), nullptr, Qt::RightDockWidgetArea,
                                   false);
    setToggleIcon(active, ":/active@2x.png");
    // Placed by hand, hence the null menu above: the entry and its separator go before the title
    // bar action instead of at the end of the menu.
    f.menuWindows->insertAction(f.actionShowTitleBar, active->toggleViewAction());
    f.menuWindows->insertSeparator(f.actionShowTitleBar);
    active->menu = f.menuWindows;
    tabifyWithChart(active);

    auto movesDock = createDockWidget(moves, new MoveListWidget(), dockTitle(moves), f.menuDocks, Qt::RightDockWidgetArea, true);
    // The moves dock is the visible one of this group; books and coach start hidden as tabs beside
    // it.
    tabifyDockWidget(movesDock, createDockWidget(bookEgtb, new BookMoveWidget(), dockTitle(bookEgtb), f.menuDocks,
                                                 Qt::RightDockWidgetArea, false));
    auto coachDock = createDockWidget(coach, new CoachWidget(), dockTitle(coach), f.menuAnalysis, Qt::BottomDockWidgetArea,
                                      false);
    setToggleIcon(coachDock, ":/coach.png");
    tabifyDockWidget(movesDock, coachDock);

    auto icsPanel = new IcsWidget();
    connect(this, &BaseWindow::signalActionDraw, icsPanel->control(), &IcsBasicCtrlWidget::onActionDraw);
    // The resign signal now has two receivers, this control and the tournament view connected
    // above, and both get each emission.
    connect(this, &BaseWindow::signalActionResign, icsPanel->control(), &IcsBasicCtrlWidget::onActionResign);
    auto ics = createDockWidget(chessServer, icsPanel, dockTitle(chessServer), f.menuConnect,
                                Qt::BottomDockWidgetArea, false);
    tabifyDockWidget(evalDockWidget, ics);
    auto bots = createDockWidget(lichessBots, new LibotWidget(), dockTitle(lichessBots), f.menuConnect,
                                 Qt::BottomDockWidgetArea, false);
    // The bot manager outlives the window.
    libotMng.notify = [window = QPointer<BaseWindow>(this)](const QString& text) {
        // The guarded pointer turns null when the window is destroyed, so a later text is dropped
        // instead of reaching a dead object. Building the docks again just replaces the callback.
        if (window) window->showDesktopNotification(text);
    };
    setToggleIcon(bots, ":/lichess.png");
    tabifyDockWidget(evalDockWidget, bots);
    auto tree = createDockWidget(analysisTree, new DPAWidget(), dockTitle(analysisTree), f.menuAnalysis,
                                 Qt::BottomDockWidgetArea, false);
    setToggleIcon(tree, ":/analyse_vka.png");
    tabifyDockWidget(evalDockWidget, tree);

    f.menuDocks->addSeparator();
    CustomDockWidget* firstViewer = nullptr;
    // Indexes 0 to 4 become the types from imageViewerFirst on. The first viewer is the anchor and
    // the other four are tabbed onto it, all hidden at the start.
    for (int index = 0; index < 5; index++) {
        CustomDockWidget* dock = createImageViewerDockWidget(index);
        if (!firstViewer) {
            firstViewer = dock;
        } else {
            tabifyDockWidget(firstViewer, dock);
        }
    }
}

// Brings the chart docks in line with the settings and may be called again at any time: a wanted
// dock that exists gets its content set anew, a missing one is made, an unwanted one is deleted.
// In one-panel mode just chart 0 stays and shows all contents. Otherwise chart i shows content i:
// with chart_active set for 1 and 4, docks 0, 1 and 4 exist.
void BaseWindow::createChartDockWidgets()
{
    const CustomDockWidget* info = getDockWidget(DockWidgetType::engineInfo);
    // Chart entries are inserted before the score dock's entry, so they stand above it in
    // ascending order. Without that dock they are appended.
    QAction* anchor = info ? info->toggleViewAction() : nullptr;
    Settings* settings = Settings::instance;
    // Without settings the charts fall back to one panel, so chart_active is not read through a
    // null pointer.
    const bool onePanel = !settings || settings->chart_onePanel;

    for (int i = 0; i < 6; i++) {
        // Chart 0 is wanted whatever chart_active[0] says, which leaves the tab group an anchor.
        const bool wanted = i == 0 || (!onePanel && settings && settings->chart_active[i]);
        const int type = DockWidgetType::chartFirst + i;
        const auto content = static_cast<ChartContent>(onePanel ? chartContentAll : i);
        CustomDockWidget* dock = getDockWidget(type);
        if (wanted && dock) {
            if (auto chart = qobject_cast<ChartWidget*>(dock->widget())) chart->setup(content);
        } else if (wanted) {
            // Only chart 0 starts visible. A dock made on a later call is not tabbed here; the
            // tabbing is done in createDockWidgets.
            dock = createDockWidget(type, new ChartWidget(content), dockTitle(type), nullptr, Qt::RightDockWidgetArea,
                                    i == 0);
            if (anchor) {
                ui->menuDocks->insertAction(anchor, dock->toggleViewAction());
            } else {
                ui->menuDocks->addAction(dock->toggleViewAction());
            }
            dock->menu = ui->menuDocks;
        } else if (!wanted && dock) {
            // The toggle action belongs to the dock and is deleted with it, so the menu entry goes
            // too.
            removeDockWidget(type);
        }
    }
}

// The index counts from zero and is added to imageViewerFirst, which gives both the map key and
// the title.
CustomDockWidget* BaseWindow::createImageViewerDockWidget(int index)
{
    auto viewer = new ImgViewerWidget(index, nullptr);
    CustomDockWidget* dock = createDockWidget(DockWidgetType::imageViewerFirst + index, viewer,
                                              dockTitle(DockWidgetType::imageViewerFirst + index), ui->menuDocks,
                                              Qt::BottomDockWidgetArea, false);
    // Its stored dock flags need the dock as parent.
    viewer->updateDockable();
    return dock;
}

// Gives null for a type with no dock, such as a chart that is switched off, so callers must check
// the result.
CustomDockWidget* BaseWindow::getDockWidget(int type)
{
    return dockWidgetMap.value(type, nullptr);
}

const CustomDockWidget* BaseWindow::getDockWidget(int type) const
{
    return dockWidgetMap.value(type, nullptr);
}

// The entry leaves the map before the dock is deleted, so a lookup during the deletion finds null
// rather than a dying dock. The shortcut members that point to it are cleared for the same reason.
// A type without a dock is ignored.
void BaseWindow::removeDockWidget(int type)
{
    CustomDockWidget* dock = dockWidgetMap.take(type);
    if (!dock) return;
    if (dock == evalDockWidget) evalDockWidget = nullptr;
    if (dock == tourDockWidget) tourDockWidget = nullptr;
    if (dock == dbDockWidget) dbDockWidget = nullptr;
    delete dock;
}

void BaseWindow::removeDockWidget(CustomDockWidget* dock)
{
    if (!dock) return;
    // The entry is found by the dock's own type, which has to be read while the dock still exists.
    dockWidgetMap.remove(dock->type);
    if (dock == evalDockWidget) evalDockWidget = nullptr;
    if (dock == tourDockWidget) tourDockWidget = nullptr;
    if (dock == dbDockWidget) dbDockWidget = nullptr;
    delete dock;
}

// Works on a copy of the pointers and empties the map first, so panel destructors that look up a
// dock get null. Pointers to docks or panels kept elsewhere are invalid after this.
void BaseWindow::removeAllDockWidgets()
{
    const QList<CustomDockWidget*> docks = dockWidgetMap.values();
    dockWidgetMap.clear();
    qDeleteAll(docks);
    evalDockWidget = tourDockWidget = dbDockWidget = nullptr;
}

// The title bar choice is applied only when a dock is made, so the docks are all thrown away and
// built again. Geometry and state must be saved before that, as the arrangement dies with the old
// docks.
void BaseWindow::updateShowingTitleBars()
{
    const QByteArray geometry = saveGeometry();
    // The number is a state version that restoreState must be given again, or it refuses the data.
    // The layout files use 1, so the two kinds do not mix.
    const QByteArray state = saveState(0);
    removeAllDockWidgets();
    createDockWidgets();
    connectToDockWidgets();
    // connectToDockWidgets alone leaves the new score panels unconnected.
    tabChanged();
    // The restore waits until the event loop has run with the new docks in place. The byte arrays
    // are captured by value, and the timer is dropped if the window goes first.
    QTimer::singleShot(10, this, [this, geometry, state]() {
        restoreGeometry(geometry);
        restoreState(state, 0);
    });
}

// Decides which dock area gets each corner of the window. Style 0 lets top and bottom span the
// full width, 1 gives left and right the full height, and 2 gives the left side full height with
// top and bottom reaching the right edge. Other values keep the initial ones: the right side has
// full height and top and bottom reach the left edge.
void BaseWindow::setupDockingStyle()
{
    const int style = Settings::instance ? Settings::instance->dockingStyle : 0;
    Qt::DockWidgetArea tl = Qt::TopDockWidgetArea, tr_ = Qt::RightDockWidgetArea, bl = Qt::BottomDockWidgetArea,
                       br = Qt::RightDockWidgetArea;
    switch (style) {
    case 0:
        tl = tr_ = Qt::TopDockWidgetArea;
        bl = br = Qt::BottomDockWidgetArea;
        break;
    case 1:
        tl = bl = Qt::LeftDockWidgetArea;
        tr_ = br = Qt::RightDockWidgetArea;
        break;
    case 2:
        tl = bl = Qt::LeftDockWidgetArea;
        tr_ = Qt::TopDockWidgetArea;
        br = Qt::BottomDockWidgetArea;
        break;
    default:
        break;
    }
    setCorner(Qt::TopLeftCorner, tl);
    setCorner(Qt::TopRightCorner, tr_);
    setCorner(Qt::BottomLeftCorner, bl);
    setCorner(Qt::BottomRightCorner, br);
}

void BaseWindow::showAllDocks(bool show)
{
    const int position = Settings::instance ? Settings::instance->clock_position : 0;
    // Iterates over a copy, so the loop stays valid if showing or hiding a dock changes the map.
    const QMap<int, CustomDockWidget*> docks = dockWidgetMap;
    for (auto it = docks.cbegin(); it != docks.cend(); ++it) {
        bool visible = show;
        // The clock dock is in use only with clock_position 5, so showing everything must not
        // bring it up for other positions. Hiding has no exception.
        if (show && it.key() == DockWidgetType::clock && position != 5) visible = false;
        it.value()->setVisible(visible);
    }
}

// For positions other than 5 the dock is hidden and its menu entry disappears. At 5 it is shown
// only when forced and the position has just changed: going from 2 to 5 shows it, while a second
// call at 5 leaves it as the user set it.
void BaseWindow::updateShowingClock(bool force)
{
    CustomDockWidget* dock = getDockWidget(DockWidgetType::clock);
    if (!dock) return;
    const int position = Settings::instance ? Settings::instance->clock_position : 0;
    if (position != 5) {
        dock->hide();
    } else if (force && position != lastClockPosition) {
        dock->show();
    }
    dock->toggleViewAction()->setVisible(position == 5);
    lastClockPosition = position;
}

void BaseWindow::showTourDockWidget(bool show)
{
    if (CustomDockWidget* dock = getDockWidget(DockWidgetType::tournament)) dock->setVisible(show);
}
