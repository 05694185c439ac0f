// The look pages against the real window: the clock dock follows the clock
// page, the charts page builds a depth chart dock, the moves page's
// highlight and mark style and the arrows page's threats redraw the board,
// the clock colours repaint the clocks.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGraphicsEllipseItem>
#include <QSpinBox>
#include <QTest>

#include <memory>

#include "app/window/mainwindow.h"
#include "board/annotations/arrow.h"
#include "board/clock/clockside.h"
#include "board/clock/clockwidget.h"
#include "board/item/boardg.h"
#include "board/marks/targethighlights.h"
#include "board/scene/scene.h"
#include "board/view/clockandboard.h"
#include "board/view/graphicsview.h"
#include "board/view/tabboard.h"
#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/testdata.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "panels/charts/chartwidget.h"
#include "prefs/pages/movemarkselectorwidget.h"
#include "prefs/pages/setuparrowwidget.h"
#include "prefs/pages/setupchartwidget.h"
#include "prefs/pages/setupclockmovewidget.h"
#include "prefs/pages/setupmovemarkwidget.h"
#include "prefs/pages/setupmovewidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/clickablelabel.h"
#include "uikit/widgets/docktypes.h"
#include "windowfixture.h"

namespace {

// Changes controls on single preference pages and polls the real main window until its boards,
// clocks or docks show the result. The pages are built with no parent and are never handed to the
// window, so the two meet through the global settings and the event bus that the fixture keeps
// alive. A test opens the window first, directly or through boardAfter, then builds a page, sets a
// control and waits. Waiting with a time limit is needed because repaints, fades and engine output
// arrive after the setter has returned.
class LookLiveTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The bus is one instance for the whole process. The fixture makes and owns one just when
        // none exists, otherwise its pointer stays null.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
    }
    void TearDown() override
    {
        // The data load has to end before the window it belongs to is destroyed. The pointer is
        // null when a test stopped before opening a window.
        if (main) main->waitForDataLoad();
        main.reset();
        WindowFixture::TearDown();
        // The bus is released last, after the window that follows it and after the base fixture's
        // own teardown.
        bus.reset();
    }
    // The real main window, which follows the bus.
    MainWindow& openMain()
    {
        main = std::make_unique<MainWindow>();
        main->show();
        main->waitForDataLoad();
        return *main;
    }
    // The main board after the moves of `pgn`, with its last-move mark drawn.
    BoardG* boardAfter(const QString& pgn)
    {
        // Returns null when the main scene is missing or is not a Scene, so callers assert on the
        // result before they use the board.
        openMain();
        EXPECT_TRUE(windowtest::waitFor([this] { return main->mainScene() != nullptr; }, 10000));
        auto* scene = dynamic_cast<Scene*>(main->mainScene());
        if (!scene) return nullptr;
        scene->updateGameWithPgn(pgn);
        BoardG* board = scene->getBoardG();
        // The outcome of this wait is not checked here; a test that depends on the mark asserts it
        // for itself.
        windowtest::waitFor([board] { return board->markGroup(markTypeMove) != nullptr; }, 5000);
        // The mark fades in.
        windowtest::waitFor([] { return false; }, 300);
        return board;
    }
    QImage boardPicture()
    {
        // Handles the pending events first, so that queued updates are already in the grabbed
        // picture. The picture is of the current tab's board.
        QCoreApplication::processEvents();
        return main->mainTabBoard()->graphicsView()->grab().toImage();
    }
    static void chooseColour(ClickableLabel* swatch, QColor colour)
    {
        // The answer is armed before the click, because the click is what brings up the colour
        // dialog that the callback fills in and accepts.
        qvgtest::whenShown<QColorDialog>([colour](QColorDialog* dialog) {
            dialog->setCurrentColor(colour);
            dialog->accept();
        });
        QTest::mouseClick(swatch, Qt::LeftButton);
    }

    // Members are destroyed in reverse order of declaration, so with the bus declared first the
    // window still goes before it if TearDown has not reset them.
    std::unique_ptr<CustomEventMng> bus;
    std::unique_ptr<MainWindow> main;
};

TEST_F(LookLiveTest, MoveHighlightOffRemovesTheLastMoveMarkOnEveryBoard)
{
    BoardG* first = boardAfter("1. e4 e5 *");
    ASSERT_NE(first, nullptr);
    // Kept to recognise the tab switch: the new tab is ready once mainScene() is neither null nor
    // this scene.
    SceneBasic* firstScene = main->mainScene();
    // A second board tab with a game of its own.
    windowtest::part(main, "actionNewTab")->trigger();
    ASSERT_TRUE(windowtest::waitFor([&] { return main->mainScene() && main->mainScene() != firstScene; }, 10000));
    auto* secondScene = dynamic_cast<Scene*>(main->mainScene());
    ASSERT_NE(secondScene, nullptr);
    secondScene->updateGameWithPgn("1. d4 *");
    BoardG* second = secondScene->getBoardG();
    ASSERT_TRUE(windowtest::waitFor([second] { return second->markGroup(markTypeMove) != nullptr; }, 5000));
    // The predicate never holds, so this is a plain pause of 300 ms that lets the second board's
    // mark finish fading in. Otherwise the fade alone could make the later picture differ.
    windowtest::waitFor([] { return false; }, 300);
    ASSERT_NE(first->markGroup(markTypeMove), nullptr);
    const QImage before = boardPicture();
    SetupMoveWidget page(nullptr);
    qvgtest::formChild<QCheckBox>(page, "moveCursorCheckBox")->setChecked(false);
    // The first board now sits in a background tab, so waiting for both groups to go shows that
    // the change reaches more than the visible board.
    EXPECT_TRUE(windowtest::waitFor([&] {
        return first->markGroup(markTypeMove) == nullptr && second->markGroup(markTypeMove) == nullptr;
    }, 5000));
    // The missing group shows the state of the item tree; the picture shows that the view was
    // really repainted.
    EXPECT_NE(boardPicture(), before);
    qvgtest::formChild<QCheckBox>(page, "moveCursorCheckBox")->setChecked(true);
    EXPECT_TRUE(windowtest::waitFor([&] {
        return first->markGroup(markTypeMove) != nullptr && second->markGroup(markTypeMove) != nullptr;
    }, 5000));
}

TEST_F(LookLiveTest, ACustomMarkStyleRedrawsTheLastMove)
{
    BoardG* board = boardAfter("1. d4 *");
    ASSERT_NE(board, nullptr);
    const QImage before = boardPicture();
    SetupMoveWidget page(nullptr);
    SetupMoveMarkWidget& marks = *qvgtest::formChild<SetupMoveMarkWidget>(page, "setupMoveMarkWidget");
    qvgtest::formChild<QComboBox>(marks, "themeComboBox")->setCurrentIndex(4);
    // Each selector has its own comboBox and spinBox, so the lookup goes through fromWidget first
    // to reach the right pair.
    qvgtest::formChild<QComboBox>(*qvgtest::formChild<MoveMarkSelectorWidget>(marks, "fromWidget"), "comboBox")->setCurrentIndex(0);
    qvgtest::formChild<QSpinBox>(*qvgtest::formChild<MoveMarkSelectorWidget>(marks, "fromWidget"), "spinBox")->setValue(60);
    // Holds once the first item of the mark group is an ellipse; the cast gives null for other
    // item types. A null or empty group, as may occur during a redraw, counts as not yet and the
    // polling goes on.
    auto circle = [board] {
        TargetHighlights* group = board->markGroup(markTypeMove);
        return group && !group->childItems().isEmpty() &&
               dynamic_cast<QGraphicsEllipseItem*>(group->childItems().first()) != nullptr;
    };
    EXPECT_TRUE(windowtest::waitFor(circle, 5000));
    EXPECT_NE(boardPicture(), before);
}

TEST_F(LookLiveTest, ThreatArrowsAppearAndGo)
{
    // The queen on d5 and the pawn on e6 attack each other, neither defended.
    BoardG* board = boardAfter("[FEN \"4k3/8/4p3/3Q4/8/8/8/4K3 w - - 0 1\"]\n\n1. Ke2 *");
    // The position comes with one move, Ke2, because boardAfter waits for a last-move mark.
    ASSERT_NE(board, nullptr);
    auto threats = [board] {
        int n = 0;
        // The comparison adds 1 for a threat arrow and 0 for other types.
        for (const Arrow* arrow : board->arrows()) n += arrow->type == arrowTypeThreat;
        return n;
    };
    // Starting from zero ties the arrows seen later to the check box.
    EXPECT_EQ(threats(), 0);
    SetupArrowWidget page(nullptr);
    qvgtest::formChild<QCheckBox>(page, "threatMoveCheckBox")->setChecked(true);
    EXPECT_TRUE(windowtest::waitFor([&] { return threats() > 0; }, 5000));
    qvgtest::formChild<QCheckBox>(page, "threatMoveCheckBox")->setChecked(false);
    EXPECT_TRUE(windowtest::waitFor([&] { return threats() == 0; }, 5000));
}

// Stockfish analyses the start position: three arrows of its own moves,
// then with "all sides" the replies too, then none.
TEST_F(LookLiveTest, StockfishThinkingArrowsFollowThePage)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    auto config = std::make_unique<quorvel::Config>();
    config->name = config->fullName = "look-live-sf";
    config->protocol = quorvel::Protocol::uci;
    config->command = sf;
    config->detailsPending = false;
    // The engine is registered by name before the analysers setting refers to that name, and both
    // are in place before the window opens.
    quorvel::configMng.insert(config.get(), false);
    settings->analysis_analysers = QStringList{"look-live-sf"};
    openMain();
    ASSERT_TRUE(windowtest::waitFor([this] { return main->mainScene() != nullptr; }, 10000));
    auto* scene = dynamic_cast<Scene*>(main->mainScene());
    ASSERT_NE(scene, nullptr);
    SetupArrowWidget page(nullptr);
    qvgtest::formChild<QSpinBox>(page, "thinkingArrowSpinBox")->setValue(3);
    BoardG* board = scene->getBoardG();
    // Black's pieces start on squares 0-15: only its replies leave from there.
    auto thinking = [board](int* fromBlack) {
        // Counts the thinking arrows and, through the pointer, those that start on Black's side.
        // The e7 pawn stands on 12 and is counted; the e2 pawn stands on 52 and is not.
        int n = 0;
        *fromBlack = 0;
        for (const Arrow* a : board->arrows()) {
            if (a->type != arrowTypeThinking) continue;
            ++n;
            *fromBlack += a->from >= 0 && a->from < 16;
        }
        return n;
    };
    int fromBlack = 0;
    scene->analyseOnTheFly();
    // The call to thinking() comes first in the condition because it fills fromBlack, which the
    // second half then reads.
    EXPECT_TRUE(windowtest::waitFor([&] { return thinking(&fromBlack) == 3 && fromBlack == 0; }, 30000))
        << thinking(&fromBlack) << " " << fromBlack;
    // The total stays at three; what changes is that some of the arrows now start from Black's
    // squares.
    qvgtest::formChild<QCheckBox>(page, "thinkingArrowOppSideCheckBox")->setChecked(true);
    EXPECT_TRUE(windowtest::waitFor([&] { return thinking(&fromBlack) == 3 && fromBlack > 0; }, 30000))
        << thinking(&fromBlack) << " " << fromBlack;
    qvgtest::formChild<QSpinBox>(page, "thinkingArrowSpinBox")->setValue(0);
    EXPECT_TRUE(windowtest::waitFor([&] { return thinking(&fromBlack) == 0; }, 30000));
    scene->analyseGameStop();
    // Gives the engine process time to end before its configuration is removed.
    windowtest::waitFor([] { return windowtest::childProcesses().empty(); }, 15000);
    quorvel::configMng.remove(config->name);
}

TEST_F(LookLiveTest, ClockColoursRepaintTheClocks)
{
    openMain();
    ASSERT_TRUE(windowtest::waitFor([this] { return main->mainTabBoard() != nullptr; }, 10000));
    ClockAndBoard* view = main->mainTabBoard()->clockAndBoard();
    ASSERT_NE(view, nullptr);
    SetupClockMoveWidget page(nullptr);
    const QColor normal = QColor::fromRgba(0xff123456u);
    const QColor highlight = QColor::fromRgba(0xff654321u);
    chooseColour(qvgtest::formChild<ClickableLabel>(page, "clockBgColorLabel"), normal);
    chooseColour(qvgtest::formChild<ClickableLabel>(page, "clockHighlightBgColorLabel"), highlight);
    // One clock side in either colour is enough, since the test does not fix which side is
    // highlighted. Absent clocks and sides are skipped.
    auto painted = [view, normal, highlight] {
        int found = 0;
        for (int i = 0; i < 2; ++i) {
            ClockWidget* clock = view->clock(i);
            if (!clock) continue;
            for (ClockSide* side : {clock->whiteSide(), clock->blackSide()}) {
                if (!side) continue;
                found += side->backgroundColor() == normal || side->backgroundColor() == highlight;
            }
        }
        return found > 0;
    };
    EXPECT_TRUE(windowtest::waitFor(painted, 5000));
}

TEST_F(LookLiveTest, ADockPanelShowsTheClockDockAndAboveBoardHidesIt)
{
    openMain();
    CustomDockWidget* dock = main->getDockWidget(DockWidgetType::clock);
    ASSERT_NE(dock, nullptr);
    // A short pause, so that a dock shown late during start-up would be caught by the next check.
    windowtest::waitFor([] { return false; }, 50);
    EXPECT_FALSE(dock->isVisible());
    SetupClockMoveWidget page(nullptr);
    qvgtest::formChild<QComboBox>(page, "clockComboBox")->setCurrentIndex(5);
    // The combo box index is stored unchanged as the clock position, and it is there as soon as
    // the setter returns.
    EXPECT_EQ(settings->clock_position, 5);
    EXPECT_TRUE(windowtest::waitFor([dock] { return dock->isVisible(); }, 5000));
    // The dock's menu action appears and disappears with the dock, so a hidden clock dock cannot
    // be switched on from there.
    EXPECT_TRUE(dock->toggleViewAction()->isVisible());
    qvgtest::formChild<QComboBox>(page, "clockComboBox")->setCurrentIndex(0);
    EXPECT_TRUE(windowtest::waitFor([dock] { return !dock->isVisible(); }, 5000));
    EXPECT_FALSE(dock->toggleViewAction()->isVisible());
}

TEST_F(LookLiveTest, ADepthChartDockAppearsOnEvent28)
{
    // Set before the window is built, so that the charts start out in separate docks.
    settings->chart_onePanel = false;
    openMain();
    // Null here means that the dock does not exist yet, unlike the clock dock, which exists but is
    // hidden.
    EXPECT_EQ(main->getDockWidget(DockWidgetType::chartFirst + 1), nullptr);
    SetupChartWidget page(nullptr);
    qvgtest::formChild<QCheckBox>(page, "depthGraphCheckBox")->setChecked(true);
    ASSERT_TRUE(windowtest::waitFor(
        [this] { return main->getDockWidget(DockWidgetType::chartFirst + 1) != nullptr; }, 5000));
    auto* chart = qobject_cast<ChartWidget*>(main->getDockWidget(DockWidgetType::chartFirst + 1)->widget());
    ASSERT_NE(chart, nullptr);
    qvgtest::formChild<QCheckBox>(page, "depthGraphCheckBox")->setChecked(false);
    // Unchecking takes the dock out of the window's lookup altogether, so null is awaited and not
    // mere invisibility.
    EXPECT_TRUE(windowtest::waitFor(
        [this] { return main->getDockWidget(DockWidgetType::chartFirst + 1) == nullptr; }, 5000));
}

}  // namespace
