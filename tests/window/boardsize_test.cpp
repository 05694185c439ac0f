// The board of a tab keeps its size while the docks around it grow, and
// never gets smaller than its least size: the docks give way first. On a
// small screen a first start takes the whole screen and keeps the squares
// 400 pixels with two engine tables.
#include <QFile>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTextBrowser>

#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "board/view/clockandboard.h"
#include "board/view/graphicsview.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/group/groupengine.h"
#include "engine/pool/playermng.h"
#include "panels/eval/evalwidget.h"
#include "uikit/lib/uilib.h"
#include "uikit/widgets/docktypes.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

class BoardSizeTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        open();
        window->show();
        QCoreApplication::processEvents();
    }

    GraphicsView* boardView() const
    {
        for (auto view : window->findChildren<GraphicsView*>()) {
            if (view->isVisible() && view->minimumHeight() == ClockAndBoard::minimumBoardEdge) return view;
        }
        return nullptr;
    }

    // The edge of the squares as the view draws them.
    static double squaresEdge(const GraphicsView* view)
    {
        return view->transform().m22() * 8 * view->getScene()->getBoardG()->getCellWidth();
    }
};

TEST_F(BoardSizeTest, DocksGiveWayAndTheBoardDoesNotJump)
{
    window->keepDockSizes();
    QCoreApplication::processEvents();
    GraphicsView* view = boardView();
    ASSERT_NE(view, nullptr);
    const QSize before = view->size();
    EXPECT_GE(std::min(before.width(), before.height()), ClockAndBoard::minimumBoardEdge);

    // An engine table gains its status line: the board stays where it was.
    for (auto status : window->evalDockWidget->findChildren<QTextBrowser*>("textBrowser")) status->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->size(), before);

    // A second engine table in the same dock: the dock keeps its size.
    QLayout* tables = window->evalDockWidget->widget()->layout();
    ASSERT_NE(tables, nullptr);
    tables->addWidget(new QTableView());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->size(), before);

    // The tournament docks come in beside: they give way before the board does.
    window->showTourDockWidget(true);
    if (auto result = window->getDockWidget(DockWidgetType::tournamentResult)) result->show();
    QCoreApplication::processEvents();
    EXPECT_GE(view->height(), ClockAndBoard::minimumBoardEdge);
    EXPECT_GE(view->width(), ClockAndBoard::minimumBoardEdge);
}

// 1358 x 732 is what a first start takes of a 1366 x 768 screen. A game in
// a tab of its own brings the tab bar; its two engines' tables stand side by
// side and show their status lines: the squares keep 400 pixels, the tables
// give way, and the dock was given the room the status lines take.
TEST_F(BoardSizeTest, AFirstLayoutAt1366x768KeepsThe400PixelSquaresInATwoEngineGame)
{
    window->resize(1358, 732);
    QCoreApplication::processEvents();
    window->giveTheBoardRoom();
    window->keepDockSizes();
    QCoreApplication::processEvents();
    ASSERT_NE(window->_tabNew(quorvel::chessVariant, nullptr, true), nullptr);
    QCoreApplication::processEvents();

    std::vector<std::string> names{"board-pair-a", "board-pair-b"};
    for (const auto& name : names) {
        auto config = std::make_unique<quorvel::Config>();
        config->name = config->fullName = name;
        config->protocol = quorvel::Protocol::uci;
        config->command = "/usr/games/stockfish";
        config->detailsPending = false;
        ASSERT_TRUE(quorvel::configMng.insert(config.release(), true)) << name;
    }
    auto group = dynamic_cast<quorvel::GroupEngine*>(quorvel::playerMng.createPlayer("board-pair", names));
    ASSERT_NE(group, nullptr);
    auto tables = window->evalDockWidget->findChild<EvalWidget*>();
    ASSERT_NE(tables, nullptr);
    const int dockHeight = window->evalDockWidget->height();
    tables->addEngine(nullptr, group, quorvel::Side::white);
    // Past the tables' second font pass.
    windowtest::waitFor([] { return false; }, 300);
    for (auto status : window->evalDockWidget->findChildren<QTextBrowser*>("textBrowser")) {
        status->setPlainText("hashfull: 53%, currmove: Nh3");
        status->show();
    }
    windowtest::waitFor([] { return false; }, 100);

    EXPECT_EQ(tables->findChild<QSplitter*>("splitter")->orientation(), Qt::Horizontal);
    EXPECT_LE(window->evalDockWidget->minimumSizeHint().height(), dockHeight);
    EXPECT_EQ(window->evalDockWidget->height(), dockHeight);
    for (auto status : window->evalDockWidget->findChildren<QTextBrowser*>("textBrowser")) {
        EXPECT_FALSE(status->verticalScrollBar()->isVisible()) << "a status line of one line scrolls";
    }
    GraphicsView* view = boardView();
    ASSERT_NE(view, nullptr);
    EXPECT_GE(squaresEdge(view), ClockAndBoard::roomyBoardEdge) << "view " << view->height();
    EXPECT_TRUE(window->rect().contains(window->evalDockWidget->geometry()));

    tables->removePlayers();
    quorvel::playerMng.returnPlayer(group);
    for (const auto& name : names) quorvel::configMng.remove(name);
}

// A first start on a screen smaller than the window in either direction
// takes the screen's whole usable area; a window that fits keeps its size;
// a kept layout is only fitted (the offscreen screen is 800 x 600).
class FirstSizeTest : public WindowFixture {};

TEST_F(FirstSizeTest, AFirstStartOnASmallScreenTakesItsUsableArea)
{
    struct Case {
        QSize before;
        bool layoutKept;
        bool fills;
    };
    for (const Case& c : {Case{{700, 590}, false, false}, Case{{1000, 590}, false, true},
                          Case{{700, 900}, false, true}, Case{{1000, 590}, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.before.width() << "x" << c.before.height() << " kept " << c.layoutKept);
        open();
        const QString layout = window->layoutPath(-1);
        QFile::remove(layout);
        if (c.layoutKept) {
            QFile file(layout);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        window->resize(c.before);
        window->show();
        QCoreApplication::processEvents();
        // With the frame now known.
        const QRect room = UiLib::usableRoom(window.get());
        if (c.fills) {
            EXPECT_EQ(window->size(), room.size());
        } else {
            EXPECT_EQ(window->size(), c.before.boundedTo(room.size()));
        }
        EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
        window->waitForDataLoad();
        window.reset();
    }
}

}  // namespace
