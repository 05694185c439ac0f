// Board widgets: the graphics view, the clock-and-board column and the tab page.
#include <QVBoxLayout>

#include "board/clock/clockwidget.h"
#include "board/view/tabboard.h"
#include "scenetesthelper.h"

using namespace quorvel;
using namespace scenetest;

namespace {

class BoardWidgets : public SceneFixture {
protected:
    // The column from top to bottom: 'v' the view, '0'/'1' the clock made
    // for that side index; the spacer is left out.
    static std::string column(ClockAndBoard* w)
    {
        std::string order;
        QVBoxLayout* l = w->columnLayout();
        for (int i = 0; i < l->count(); ++i) {
            QWidget* item = l->itemAt(i)->widget();
            // The spacer's layout item has no widget, so widget() returns null. Past this check
            // item is non-null, so a clock the board doesn't have, returned as null, can't match
            // it.
            if (!item) continue;
            if (item == w->graphicsView()) order += 'v';
            else if (item == w->clock(0)) order += '0';
            else if (item == w->clock(1)) order += '1';
        }
        return order;
    }
};

}  // namespace

TEST_F(BoardWidgets, ClockPositionsFlippedOrNot)
{
    struct Row {
        int position;
        const char* plain;
        const char* flipped;
        int topMargin;
    };
    // Position 2 is the one with two clocks, and there a flip swaps them around the view. A single
    // clock stays above or below the view when the board turns. Position 4 has the same column as
    // 1 but adds a top margin of 6, and 5 shows no clock.
    const std::vector<Row> rows = {
        {0, "0v", "0v", 0}, {1, "v1", "v1", 0}, {2, "0v1", "1v0", 0},
        {3, "0v", "0v", 0}, {4, "v1", "v1", 6}, {5, "v", "v", 0},
    };
    ClockAndBoard* w = makeView();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        settings->clock_position = row.position;
        // The previous row left the board flipped; each row has to start from the plain
        // orientation.
        if (w->scene()->getBoardG()->isFlipped()) w->scene()->flip();
        w->updateClockLayout();
        EXPECT_EQ(column(w), row.plain);
        EXPECT_EQ(w->columnLayout()->contentsMargins().top(), row.topMargin);
        w->scene()->flip();
        // The first layout was requested by a direct call. This one goes through the event, which
        // may take effect later, so the column is polled for up to two seconds.
        CustomEventMng::doEmitCustomEvent(CustomEventType::clockLayoutChanged, 0);
        ASSERT_TRUE(waitUntil([&] { return column(w) == row.flipped; }, 2000)) << column(w);
        // With two clocks each serves one side: index 0 is Black's and index 1 White's, which is
        // why the unflipped column reads "0v1".
        if (row.position == 2) {
            EXPECT_FALSE(w->clock(0)->whiteSide());
            EXPECT_FALSE(w->clock(1)->blackSide());
        } else if (row.position != 5) {
            // Just one of the two clocks exists here, which one depends on the position, and it
            // has to serve both sides.
            ClockWidget* only = w->clock(0) ? w->clock(0) : w->clock(1);
            EXPECT_TRUE(only->whiteSide() && only->blackSide());
        }
    }
    // A preview keeps its one clock, at most 60 pixels high.
    settings->clock_position = 5;
    ClockAndBoard* preview = makeView(boardPurposeActiveGame);
    EXPECT_EQ(column(preview), "0v");
    preview->resize(300, 360);
    // Lets the resize and layout events run before the height limit is read.
    spin(50);
    EXPECT_LE(preview->clock(0)->maximumHeight(), 60);
    // An embedded board has no clock, unlike the preview made under the same setting.
    EXPECT_EQ(column(makeView(boardPurposeEmbedded)), "v");
}

TEST_F(BoardWidgets, GraphicsViewSizeAndRefits)
{
    GraphicsView view(nullptr, boardPurposeMain);
    const QRectF r = view.getScene()->sceneRect();
    EXPECT_EQ(view.sizeHint(), QSize(qRound(r.width()), qRound(r.height())));
    // For a scene this small the hint falls back to 100 by 100 instead of following the rectangle.
    view.getScene()->setSceneRect(QRectF(0, 0, 0.5, 0.5));
    EXPECT_EQ(view.sizeHint(), QSize(100, 100));
    view.getScene()->setSceneRect(r);

    settings->board_autoResize = false;
    int fits = 0;
    QObject::connect(&view, &GraphicsView::signalSizeChanged, [&] { ++fits; });
    view.show();
    // Events are processed after each step so that the resizes reach the view one by one and are
    // not merged into a single one.
    for (int i = 0; i < 14; ++i) {
        view.resize(300 + 10 * i, 300 + 10 * i);
        QCoreApplication::processEvents();
    }
    // With automatic resizing off, the main view stops signalling after ten refits, although it
    // was resized 14 times.
    EXPECT_EQ(fits, 10);

    GraphicsView small(nullptr, boardPurposeEmbedded);
    int smallFits = 0;
    QObject::connect(&small, &GraphicsView::signalSizeChanged, [&] { ++smallFits; });
    small.show();
    for (int i = 0; i < 14; ++i) {
        small.resize(200 + 10 * i, 200 + 10 * i);
        QCoreApplication::processEvents();
    }
    // The embedded view goes on past ten under the same setting. The total is compared with the
    // view's own counter, since showing the widget can bring a resize of its own.
    EXPECT_EQ(smallFits, small.getResizeCount());
    EXPECT_GT(smallFits, 10);
}

TEST_F(BoardWidgets, TabPage)
{
    TabBoard tab;
    EXPECT_EQ(tab.gameIdNumber, -1);
    ASSERT_NE(tab.scene(), nullptr);
    EXPECT_EQ(tab.tabTitle(), QString("*"));
    EXPECT_EQ(tab.tabColor(), QColor(Qt::black));
    EXPECT_EQ(tab.findChild<QWidget*>("jeiqiBarWidget")->isVisible(), false);
    for (const char* name : {"topExpandingWidget", "leftExpandingWidget", "bottomExpandingWidget", "rightExpandingWidget"})
        EXPECT_TRUE(tab.findChild<QWidget*>(name)->isHidden()) << name;
    EXPECT_EQ(tab.findChild<ClockAndBoard*>("clockBoardWidget"), tab.clockAndBoard());

    struct Row {
        GameType type;
        QColor colour;
    };
    for (const Row& row : {Row{GameType::normal, Qt::black}, Row{GameType::tournament, Qt::blue},
                           Row{GameType::demoTournament, QColor(100, 0, 100)}}) {
        // Fetched before createGame puts another game in its place; afterwards the scene no longer
        // leads to the old one, which may still have to be returned.
        Game* before = tab.scene()->getGame();
        tab.scene()->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                                "[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 *\n", row.type, -1);
        // Games of other kinds stay with their manager: this test made them.
        if (before && before->getGameType() != GameType::normal) gameMng.returnGame(before);
        EXPECT_EQ(tab.tabColor(), row.colour);
    }

    EXPECT_TRUE(tab.tabTitle().contains("Ann"));
    tab.scene()->getGame()->onlineMode = 1;
    tab.scene()->getGame()->gameType = GameType::normal;
    // A normal game is black in the loop above; with onlineMode set the same type turns dark
    // green.
    EXPECT_EQ(tab.tabColor(), QColor(Qt::darkGreen));
    tab.scene()->getGame()->onlineMode = 0;
    tab.scene()->setupViewState(SceneBasic::viewStateNone);   // now a normal game: handed back
}
