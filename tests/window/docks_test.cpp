// Docks: names, areas, visibility and tabification; showing all docks; the
// clock dock rule and its clock; the title-bar switch keeping every dock in place.
#include <QMap>

#include <QLabel>
#include <QRegularExpression>

#include "app/window/mainwindow.h"
#include "board/clock/clockbriefwidget.h"
#include "board/clock/clockside.h"
#include "board/clock/clockwidget.h"
#include "board/scene/scene.h"
#include "board/view/graphicsview.h"
#include "board/view/tabboard.h"
#include "game/base/timecontroller.h"
#include "game/model/game.h"
#include "panels/activegames/activegamewidget.h"
#include "panels/bookmoves/bookmovewidget.h"
#include "panels/charts/basicchartwidget.h"
#include "panels/charts/chartwidget.h"
#include "panels/enginelog/enginelogwidget.h"
#include "panels/eval/evalwidget.h"
#include "panels/imageviewer/imgviewerwidget.h"
#include "panels/movelist/movelistwidget.h"
#include "panels/pvboards/pvwidget.h"
#include "panels/stats/statswidget.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/docktypes.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// Checks the main window's docks: their table of titles, places and first visibility, the rules
// for showing and hiding them, and the panels inside them. Signal tests look for a connection by
// trying to remove it, so a probe that succeeds uses up what it found and a second one passes only
// after a new connection. The title-bar switch rebuilds panels, so pointers to them are fetched
// again after it. Waits on a condition that is always false just run the event loop for a while.
struct DockRow {
    // The dock's key in the window's map and the number in its object name: type 7 is
    // "DockWidget7".
    int type;
    const char* title;
    // Compared only for docks that stand alone. A tabified dock has to lie where its partner lies,
    // so dock 15 is held to the area of dock 2 and not to the value in its row.
    Qt::DockWidgetArea area;
    // Whether the dock is shown right after the window opens, before any command.
    bool visible;
    int tabifiedWith;   // -1: none
};

// One row for each dock: the test compares the number of rows with the size of the window's map,
// so a new dock needs a row here.
const DockRow dockRows[] = {
    {0, "Clock", Qt::RightDockWidgetArea, false, -1},
    {1, "PV board", Qt::BottomDockWidgetArea, false, -1},
    {2, "Moves", Qt::RightDockWidgetArea, true, -1},
    {3, "Strings, stats", Qt::RightDockWidgetArea, false, 30},
    {4, "Engine info", Qt::BottomDockWidgetArea, true, -1},
    {6, "Engine log", Qt::RightDockWidgetArea, false, 30},
    {7, "Tournament", Qt::LeftDockWidgetArea, false, -1},
    {8, "Tournament Result", Qt::BottomDockWidgetArea, false, 4},
    {10, "Local Network", Qt::BottomDockWidgetArea, false, 4},
    {11, "Internet Chess Server", Qt::BottomDockWidgetArea, false, 4},
    {12, "Lichess bots", Qt::BottomDockWidgetArea, false, 4},
    {13, "Books/Egtb", Qt::RightDockWidgetArea, false, 2},
    {14, "Voskar Chess Analysis", Qt::BottomDockWidgetArea, false, 4},
    {15, "Coach", Qt::BottomDockWidgetArea, false, 2},
    {17, "Playing games", Qt::RightDockWidgetArea, false, 30},
    {30, "Score graph", Qt::RightDockWidgetArea, true, -1},
    {40, "Image viewer 1", Qt::BottomDockWidgetArea, false, -1},
    {41, "Image viewer 2", Qt::BottomDockWidgetArea, false, 40},
    {42, "Image viewer 3", Qt::BottomDockWidgetArea, false, 40},
    {43, "Image viewer 4", Qt::BottomDockWidgetArea, false, 40},
    {44, "Image viewer 5", Qt::BottomDockWidgetArea, false, 40},
};

class DocksTest : public WindowFixture {
protected:
    bool tabifiedTogether(int a, int b)
    {
        return window->tabifiedDockWidgets(window->getDockWidget(a)).contains(window->getDockWidget(b));
    }
    QMap<int, Qt::DockWidgetArea> areas()
    {
        // Keyed by type and not by pointer, so that a picture taken before the title-bar switch
        // can be compared with one taken after it.
        QMap<int, Qt::DockWidgetArea> map;
        for (auto it = window->dockWidgetMap.cbegin(); it != window->dockWidgetMap.cend(); ++it) {
            map.insert(it.key(), window->dockWidgetArea(it.value()));
        }
        return map;
    }
};

TEST_F(DocksTest, TableOfDocks)
{
    open();
    QMap<int, bool> shown;
    // Recorded before showAllDocks() changes it. isHidden() is the dock's own state, while
    // isVisible() would be false for all of them as long as the window itself is not shown.
    for (auto dock : window->dockWidgetMap) shown.insert(dock->type, !dock->isHidden());
    // Only shown docks count as tabified.
    window->showAllDocks(true);
    EXPECT_EQ(window->dockWidgetMap.size(), int(sizeof(dockRows) / sizeof(dockRows[0])));
    for (const DockRow& row : dockRows) {
        SCOPED_TRACE(row.title);
        CustomDockWidget* dock = window->getDockWidget(row.type);
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->objectName(), QString("DockWidget%1").arg(row.type));
        EXPECT_EQ(dock->windowTitle(), QString(row.title));
        EXPECT_EQ(dock->type, row.type);
        EXPECT_EQ(shown.value(row.type), row.visible);
        if (row.tabifiedWith >= 0) {
            EXPECT_TRUE(tabifiedTogether(row.type, row.tabifiedWith));
            // A tabified dock lies where its partner does.
            EXPECT_EQ(window->dockWidgetArea(dock), window->dockWidgetArea(window->getDockWidget(row.tabifiedWith)));
        } else {
            EXPECT_EQ(window->dockWidgetArea(dock), row.area);
        }
    }
    // The two named members have to point to the same docks as the map entries 4 and 7.
    EXPECT_EQ(window->evalDockWidget, window->getDockWidget(4));
    EXPECT_EQ(window->tourDockWidget, window->getDockWidget(7));
    // A type that has no dock gives null; asking for it creates nothing.
    EXPECT_EQ(window->getDockWidget(18), nullptr);
    EXPECT_FALSE(window->getDockWidget(0)->toggleViewAction()->icon().isNull());
    EXPECT_FALSE(window->getDockWidget(7)->toggleViewAction()->icon().isNull());
}

// A dock turned on from its menu shows in front of the docks it shares
// its place with, not behind their tabs.
TEST_F(DocksTest, ADockTurnedOnFromItsMenuComesToTheFront)
{
    open();
    window->show();
    // Both share their place with the move list, dock 2, so either could end up behind its tab.
    for (int type : {int(DockWidgetType::bookEgtb), int(DockWidgetType::coach)}) {
        SCOPED_TRACE(type);
        CustomDockWidget* dock = window->getDockWidget(type);
        ASSERT_NE(dock, nullptr);
        // Switches a visible dock off first, so that the next trigger always turns it on.
        if (dock->isVisible()) dock->toggleViewAction()->trigger();
        dock->toggleViewAction()->trigger();
        ASSERT_TRUE(windowtest::waitFor([dock] { return dock->isVisible(); }, 5000));
        QCoreApplication::processEvents();
        // isVisible() is also true for a dock behind another tab; only the visible region tells
        // whether something of it can be seen.
        EXPECT_FALSE(dock->visibleRegion().isEmpty()) << "behind another tab";
    }
}

TEST_F(DocksTest, ShowAllKeepsTheClockHiddenUnlessItsPositionIsFive)
{
    open();
    window->showAllDocks(true);
    // Each dock is shown except type 0, the clock, which stays hidden at the default clock
    // position.
    for (auto dock : window->dockWidgetMap) EXPECT_EQ(dock->isHidden(), dock->type == 0) << dock->type;
    window->showAllDocks(false);
    for (auto dock : window->dockWidgetMap) EXPECT_TRUE(dock->isHidden()) << dock->type;

    // All docks are hidden at this point, so the clock can only come up through the call below.
    // Position 5 is the one that puts the clock into its dock.
    settings->clock_position = 5;
    window->showAllDocks(true);
    EXPECT_FALSE(window->getDockWidget(0)->isHidden());
}

TEST_F(DocksTest, ClockDockFollowsTheClockPosition)
{
    settings->clock_position = 5;
    open();
    window->updateShowingClock(true);
    EXPECT_FALSE(window->getDockWidget(0)->isHidden());
    // The menu entry comes and goes with the dock, so the dock cannot be turned on from the menu
    // while the clock has another position.
    EXPECT_TRUE(window->getDockWidget(0)->toggleViewAction()->isVisible());
    settings->clock_position = 2;
    window->updateShowingClock(false);
    EXPECT_TRUE(window->getDockWidget(0)->isHidden());
    EXPECT_FALSE(window->getDockWidget(0)->toggleViewAction()->isVisible());
}

TEST_F(DocksTest, FlipAllDocksHidesVisibleDocksThenShowsThem)
{
    open();
    window->show();
    part("actionFlipAllDocks")->trigger();
    for (auto dock : window->dockWidgetMap) EXPECT_TRUE(dock->isHidden()) << dock->type;
    part("actionFlipAllDocks")->trigger();
    // The move list is shown at the start, so it is among the docks that the second flip brings
    // back.
    EXPECT_FALSE(window->getDockWidget(2)->isHidden());
}

TEST_F(DocksTest, TitleBarSwitchKeepsEveryDockInPlace)
{
    open();
    window->resize(1200, 800);
    window->show();
    window->getDockWidget(1)->show();   // PV board, so that a hidden and a shown one both move
    windowtest::waitFor([] { return false; }, 50);
    // Areas and hidden flags are recorded before the switch, as both have to survive it in each
    // direction.
    const auto before = areas();
    QMap<int, bool> hidden;
    for (auto dock : window->dockWidgetMap) hidden.insert(dock->type, dock->isHidden());

    part("actionShowTitleBar")->trigger();  // off
    EXPECT_FALSE(settings->showTitleBar);
    windowtest::waitFor([] { return false; }, 100);
    EXPECT_EQ(areas(), before);
    for (auto dock : window->dockWidgetMap) {
        // In Qt a dock without a title bar widget of its own draws the normal title bar. With
        // title bars off each dock has a widget in its place, and switching them on again must
        // leave null.
        EXPECT_NE(dock->titleBarWidget(), nullptr) << dock->type;
        EXPECT_EQ(dock->isHidden(), hidden.value(dock->type)) << dock->type;
    }
    // Docks count as tabified only while they are shown, so all are shown for the two checks. The
    // recorded flags are put back afterwards, so that the second switch starts from the same state
    // as the first.
    window->showAllDocks(true);
    EXPECT_TRUE(tabifiedTogether(8, 4));
    EXPECT_TRUE(tabifiedTogether(13, 2));
    for (auto dock : window->dockWidgetMap) dock->setVisible(!hidden.value(dock->type));

    part("actionShowTitleBar")->trigger();  // on again
    windowtest::waitFor([] { return false; }, 100);
    for (auto dock : window->dockWidgetMap) EXPECT_EQ(dock->titleBarWidget(), nullptr) << dock->type;
    EXPECT_EQ(areas(), before);
}

TEST_F(DocksTest, DockingStyles)
{
    open();
    // For each style, the dock area that owns each corner of the window. In style 0 the top and
    // bottom areas run the full width; in style 1 the left and right areas run the full height.
    // Style 2 gives both left corners to the left area, and style 7 both right corners to the
    // right area.
    const struct {
        int style;
        Qt::DockWidgetArea tl, tr, bl, br;
    } rows[] = {
        {0, Qt::TopDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea},
        {1, Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea},
        {2, Qt::LeftDockWidgetArea, Qt::TopDockWidgetArea, Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea},
        {7, Qt::TopDockWidgetArea, Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea, Qt::RightDockWidgetArea},
    };
    for (const auto& r : rows) {
        settings->dockingStyle = r.style;
        // Reads the setting, so the style has to be written first.
        window->setupDockingStyle();
        EXPECT_EQ(window->corner(Qt::TopLeftCorner), r.tl) << r.style;
        EXPECT_EQ(window->corner(Qt::TopRightCorner), r.tr) << r.style;
        EXPECT_EQ(window->corner(Qt::BottomLeftCorner), r.bl) << r.style;
        EXPECT_EQ(window->corner(Qt::BottomRightCorner), r.br) << r.style;
    }
}

TEST_F(DocksTest, ChartDocksFollowTheChartSettings)
{
    settings->chart_onePanel = false;
    // Chart docks are numbered from 30 by kind, so entry 2 belongs to dock 32. Both settings are
    // made before open(), which builds the docks from them.
    settings->chart_active[2] = true;
    open();
    EXPECT_NE(window->getDockWidget(30), nullptr);
    EXPECT_NE(window->getDockWidget(32), nullptr);
    EXPECT_EQ(window->getDockWidget(31), nullptr);
    settings->chart_onePanel = true;
    // Applies the changed setting to a window already open: dock 32 goes and dock 30 stays as the
    // single panel.
    window->createChartDockWidgets();
    EXPECT_NE(window->getDockWidget(30), nullptr);
    EXPECT_EQ(window->getDockWidget(32), nullptr);
}

}  // namespace

namespace {

// True when the scene's score signal reaches the panel; the probe takes the
// connection away, so it answers once.
bool scoresReach(Scene* scene, EvalWidget* eval)
{
    return QObject::disconnect(scene, &Scene::signalEngineScore, eval, &EvalWidget::onEval);
}

}  // namespace

TEST_F(DocksTest, LandedDocksHoldTheirPanels)
{
    open();
    // qobject_cast gives null for a missing widget as well as for one of another class, so each of
    // these lines checks both.
    EXPECT_NE(qobject_cast<MoveListWidget*>(window->getDockWidget(2)->widget()), nullptr);
    EXPECT_NE(qobject_cast<EvalWidget*>(window->getDockWidget(4)->widget()), nullptr);
    EXPECT_NE(qobject_cast<EngineLogWidget*>(window->getDockWidget(6)->widget()), nullptr);
    EXPECT_NE(qobject_cast<PvWidget*>(window->getDockWidget(1)->widget()), nullptr);
    EXPECT_NE(qobject_cast<StatsWidget*>(window->getDockWidget(3)->widget()), nullptr);
    EXPECT_NE(qobject_cast<BookMoveWidget*>(window->getDockWidget(13)->widget()), nullptr);
    EXPECT_NE(qobject_cast<ActiveGameWidget*>(window->getDockWidget(17)->widget()), nullptr);
    for (int index = 0; index < 5; index++) {
        EXPECT_NE(qobject_cast<ImgViewerWidget*>(window->getDockWidget(40 + index)->widget()), nullptr) << index;
    }
    auto chart = qobject_cast<ChartWidget*>(window->getDockWidget(30)->widget());
    ASSERT_NE(chart, nullptr);
    ASSERT_FALSE(chart->charts().isEmpty());
    // Dock 30 has the score chart as its first.
    EXPECT_EQ(chart->charts().first().second->getContent(), chartContentScore);
}

TEST_F(DocksTest, ChartDocksHoldTheirOwnKindOrEveryKind)
{
    settings->chart_onePanel = false;
    settings->chart_active[2] = true;
    open();
    auto score = qobject_cast<ChartWidget*>(window->getDockWidget(30)->widget());
    auto elapse = qobject_cast<ChartWidget*>(window->getDockWidget(32)->widget());
    ASSERT_TRUE(score && elapse);
    // With separate panels a chart dock holds just its own kind.
    ASSERT_EQ(elapse->charts().size(), 1);
    EXPECT_EQ(elapse->charts().first().second->getContent(), chartContentElapse);

    // One panel: the remaining dock is set up again with every active kind.
    settings->chart_onePanel = true;
    // Without the shared box, each kind in the single panel gets a chart of its own.
    settings->chart_oneBox = false;
    window->createChartDockWidgets();
    auto all = qobject_cast<ChartWidget*>(window->getDockWidget(30)->widget());
    // The panel is the same object as before, set up again and not replaced. It now holds two
    // charts, the score and the elapsed time that was active as entry 2.
    ASSERT_EQ(all, score);
    ASSERT_EQ(all->charts().size(), 2);
    EXPECT_EQ(all->charts().at(1).second->getContent(), chartContentElapse);
    EXPECT_TRUE(all->charts().at(1).second->showMoveLabels);
}

TEST_F(DocksTest, ImageViewerDocksTakeTheirStoredDockFlag)
{
    // Flag entry 2 belongs to dock 42, as the viewers are numbered from 40. It is cleared before
    // open(), and dock 41 shows that its neighbour is not touched.
    settings->image_viewer_flags[2] &= ~ImgViewerWidget::dockableFlag;
    open();
    EXPECT_EQ(window->getDockWidget(42)->allowedAreas(), Qt::NoDockWidgetArea);
    EXPECT_EQ(window->getDockWidget(41)->allowedAreas(), Qt::AllDockWidgetAreas);
}

TEST_F(DocksTest, PvBoardServicesFollowItsDock)
{
    auto main = std::make_unique<MainWindow>();
    // Hides the fixture's member of the same name: this test builds a complete main window of its
    // own and does not call open().
    MainWindow* window = main.get();
    window->show();
    auto pv = qobject_cast<PvWidget*>(window->getDockWidget(1)->widget());
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(window->getPvBoard(), nullptr);   // hidden at first
    // The flip returns the panel when it has shown the dock and null when it has hidden it, so the
    // caller learns the new state from the result.
    EXPECT_EQ(window->flipShowPvBoardDockWidget(), pv);
    EXPECT_EQ(window->getPvBoard(), pv);
    EXPECT_EQ(window->flipShowPvBoardDockWidget(), nullptr);
    EXPECT_EQ(window->getPvBoard(), nullptr);
    EXPECT_EQ(window->showPvBoard(), pv);
    EXPECT_EQ(window->getPvBoard(), pv);
    // The qualified call runs the base class version even if the method is overridden; both must
    // give the same scene.
    EXPECT_EQ(window->mainScene(), window->TourWindow::mainScene());
    // Lets the loading of data end before the window is destroyed at the end of the test.
    window->waitForDataLoad();
}

TEST_F(DocksTest, EngineInfoReceivesTheMainScoresAfterTheTitleBarSwitch)
{
    open();
    // mainScene() returns a base type, and the score signal is declared in Scene.
    auto scene = dynamic_cast<Scene*>(window->mainScene());
    ASSERT_NE(scene, nullptr);
    window->tabChanged();
    auto eval = qobject_cast<EvalWidget*>(window->getDockWidget(4)->widget());
    ASSERT_NE(eval, nullptr);
    EXPECT_TRUE(scoresReach(scene, eval));

    // The probe above has removed the score connection, and tabChanged() is not called again. The
    // switch itself therefore has to connect the new panel.
    part("actionShowTitleBar")->trigger();
    windowtest::waitFor([] { return false; }, 50);
    auto rebuilt = qobject_cast<EvalWidget*>(window->getDockWidget(4)->widget());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(scoresReach(scene, rebuilt));
    // Connects a signal to a signal: a move made on the scene makes the move list send its own
    // set-up signal.
    EXPECT_TRUE(QObject::disconnect(scene, &Scene::signalMoveMade,
                                    qobject_cast<MoveListWidget*>(window->getDockWidget(2)->widget()),
                                    &MoveListWidget::signalSetupMoveList));
}

namespace {

// Whether the scene's move and review signals reach the chart dock; as the
// probe above, each answers once.
bool movesReachChart(Scene* scene, ChartWidget* chart)
{
    // Each result goes into a variable of its own, so that both connections are taken away even if
    // the first was missing. With the two calls joined by &&, the second could be left in place.
    const bool made = QObject::disconnect(scene, &Scene::signalMoveMade, chart, &ChartWidget::updateGraphWithDelay);
    const bool reviewed =
        QObject::disconnect(scene, &SceneBasic::signalMoveReviewMade, chart, &ChartWidget::updateGraphWithDelay);
    return made && reviewed;
}

bool scoresReachStats(Scene* scene, StatsWidget* stats)
{
    return QObject::disconnect(scene, &Scene::signalEngineScore, stats, &StatsWidget::onEval);
}

}  // namespace

TEST_F(DocksTest, StatsAndChartsFollowTheMainSceneAfterTheTitleBarSwitch)
{
    settings->chart_onePanel = false;
    // Adds dock 31, so that the loop covers a second chart dock beside the score graph.
    settings->chart_active[1] = true;
    open();
    auto scene = dynamic_cast<Scene*>(window->mainScene());
    ASSERT_NE(scene, nullptr);
    window->tabChanged();
    // Round 0 tests the connections made by tabChanged(), round 1 those made by the title-bar
    // switch at the end of round 0. The second switch also puts the setting back as it was.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        auto stats = qobject_cast<StatsWidget*>(window->getDockWidget(3)->widget());
        ASSERT_NE(stats, nullptr);
        EXPECT_TRUE(scoresReachStats(scene, stats));
        for (int type : {30, 31}) {
            auto chart = qobject_cast<ChartWidget*>(window->getDockWidget(type)->widget());
            ASSERT_NE(chart, nullptr) << type;
            EXPECT_TRUE(movesReachChart(scene, chart)) << type;
        }
        part("actionShowTitleBar")->trigger();
        windowtest::waitFor([] { return false; }, 50);
    }
}

TEST_F(DocksTest, AnOldSceneNoLongerReachesTheNewPanels)
{
    open();
    auto first = dynamic_cast<Scene*>(window->mainScene());
    ASSERT_NE(first, nullptr);
    // Connects the first scene to the panels. Without this, finding no connection from it later
    // would prove nothing.
    window->tabChanged();
    part("actionNewTab")->trigger();
    windowtest::waitFor([] { return false; }, 50);
    auto second = dynamic_cast<Scene*>(window->mainScene());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    auto stats = qobject_cast<StatsWidget*>(window->getDockWidget(3)->widget());
    auto chart = qobject_cast<ChartWidget*>(window->getDockWidget(30)->widget());
    // Nothing has probed the first scene before, so a false here means that the change of tab
    // removed its connections.
    EXPECT_FALSE(scoresReachStats(first, stats));
    EXPECT_FALSE(movesReachChart(first, chart));
    EXPECT_TRUE(scoresReachStats(second, stats));
    EXPECT_TRUE(movesReachChart(second, chart));
}

namespace {

// A clock's time as a person reads it, without its colour mark-up.
QString shownTime(const ClockSide* side)
{
    // Takes out everything between angle brackets, so a label with "00:59" inside a font tag reads
    // as plain "00:59". It works on a copy; the label keeps its text.
    return side->timeLabel()->text().remove(QRegularExpression("<[^>]*>"));
}

ClockWidget* dockClock(TourWindow& window)
{
    auto brief = qobject_cast<ClockBriefWidget*>(window.getDockWidget(0)->widget());
    // Null if the dock holds another kind of widget, so callers check the result before they use
    // it.
    return brief ? brief->getClockWidget() : nullptr;
}

}  // namespace

TEST_F(DocksTest, ClockDockShowsTheMainGamesClock)
{
    settings->clock_position = 5;
    open();
    window->tabChanged();
    ClockWidget* clock = dockClock(*window);
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(clock->whiteSide(), nullptr);
    ASSERT_NE(clock->blackSide(), nullptr);
    EXPECT_EQ(clock->graphicsView(), window->mainTabBoard()->graphicsView());

    quorvel::Game* game = window->mainGame();
    ASSERT_NE(game, nullptr);
    const quorvel::Player* white = game->getPlayer(quorvel::Side::white);
    ASSERT_NE(white, nullptr);
    // Five minutes a side, then times of their own, so the sides cannot be mixed up.
    quorvel::TimeController control;
    // 300 seconds for 40 moves.
    control.setup(quorvel::TimeControlMode::standard, 40, 300, 0, 0.5);
    game->gameTimeController.createFrom(control, quorvel::Side::white);
    game->gameTimeController.createFrom(control, quorvel::Side::black);
    // Has to follow createFrom(), which sets up both sides alike. 3725 seconds is 1:02:05 and 59
    // is 00:59, so White shows hours and Black does not.
    game->gameTimeController.updateTimeLeft(3725, 59);
    // White's clock may run while the dock reads it: either second is right.
    const int whiteBefore = int(game->getTimeLeft(quorvel::Side::white));
    // Setting the same view again makes the clock read the game's times at once, without waiting
    // for a tick. The readings before and after enclose that moment.
    clock->setGraphicsView(clock->graphicsView());
    const int whiteAfter = int(game->getTimeLeft(quorvel::Side::white));
    // It is not Black's move, so this time stands still and can be compared exactly.
    EXPECT_EQ(shownTime(clock->blackSide()), "00:59");
    const QString whiteShown = shownTime(clock->whiteSide());
    EXPECT_TRUE(whiteShown == UiLib::secondToClockString(whiteBefore, ":") ||
                whiteShown == UiLib::secondToClockString(whiteAfter, ":"))
        << whiteShown.toStdString();
    // Independent of the formatting helper used above: with hours, 3725 seconds has to begin with
    // 1:0.
    EXPECT_TRUE(whiteShown.startsWith("1:0")) << whiteShown.toStdString();
    EXPECT_FALSE(clock->whiteSide()->timeLabel()->isHidden());
    EXPECT_FALSE(clock->blackSide()->timeLabel()->isHidden());
    EXPECT_EQ(clock->whiteSide()->nameLabel()->text(), QString::fromStdString(white->getDisplayName()));

    // A new tab takes the clock along; the title-bar switch builds a new dock that follows too.
    part("actionNewTab")->trigger();
    windowtest::waitFor([] { return false; }, 50);
    EXPECT_EQ(clock->graphicsView(), window->mainTabBoard()->graphicsView());
    part("actionShowTitleBar")->trigger();
    windowtest::waitFor([] { return false; }, 50);
    // Fetched again, as the pointer from before belongs to the dock that was replaced.
    clock = dockClock(*window);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->graphicsView(), window->mainTabBoard()->graphicsView());

    // Closing the tab it shows leaves the clock without a view, not with a dead one.
    QGraphicsView* shown = clock->graphicsView();
    ASSERT_NE(shown, nullptr);
    part("actionCloseTab")->trigger();
    windowtest::waitFor([] { return false; }, 50);
    // The old view may be gone by now, so only its address is compared. The clock has moved on to
    // the tab that is left.
    EXPECT_NE(clock->graphicsView(), shown);
    ASSERT_NE(window->mainTabBoard(), nullptr);
    EXPECT_EQ(clock->graphicsView(), window->mainTabBoard()->graphicsView());
    // Closes the last tab, so there is no board to move on to and the clock's view has to become
    // null.
    part("actionCloseTab")->trigger();
    windowtest::waitFor([] { return false; }, 50);
    ASSERT_EQ(window->mainTabBoard(), nullptr);
    EXPECT_EQ(clock->graphicsView(), nullptr);
    clock->doTick();   // reads no scene that has gone
}
