// The chart panels over a main game: dock contents, painting, coalesced
// repaints, the move marker, board tooltips and narrow widgets.
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include "chartrecorder.h"
#include "panelhost.h"
#include "panels/charts/basicchartwidget.h"
#include "panels/charts/chartwidget.h"

namespace {

using qvgtest::ChartRecorder;

// Installed as an event filter on a widget, it counts the paint events Qt delivers to that widget.
// A test sets paints back to zero itself before each stretch it measures.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the widget, which still paints while being counted; true
        // would swallow the paint.
        return false;
    }
};

class ChartPanelTest : public panelhost::PanelHostFixture {
protected:
    // Engine scores into every record of the main game's board.
    void scoreAll(int base)
    {
        // The game must exist by now, so startGame comes first. Scores already in a record are
        // replaced by a single new one.
        quorvel::BoardCore* board = game->getBoard();
        // Held until the loop is done, so that no other holder of this lock sees only part of the
        // records scored.
        std::lock_guard<std::mutex> lock(board->dataMutex);
        int i = 0;
        for (auto& hist : board->histList) {
            quorvel::EngineScore e;
            // Values rise with the record index, so the series are not flat: base -30 over six
            // records gives scores -30 to 20 and depths 10 to 15.
            e.score = base + 10 * i;
            e.depth = 10 + i;
            e.time = 100 * (i + 1);
            e.nodes = 1000 * (i + 1);
            // Win, draw and loss add up to 1000 and are the same in each record.
            e.win = 300;
            e.draw = 500;
            e.loss = 200;
            hist.engineScores = {e};
            ++i;
        }
    }
};

// One panel without one box stacks a chart per active kind; one box merges them into a single
// chart; without one panel the dock shows just the kind it was made for.
TEST_F(ChartPanelTest, DockContentsFollowTheSettings)
{
    settings->chart_active[1] = settings->chart_active[2] = true;
    settings->chart_onePanel = true;
    settings->chart_oneBox = false;
    {
        ChartWidget dock(chartContentAll);
        ASSERT_EQ(dock.charts().size(), 3);
        EXPECT_EQ(dock.charts()[0].first, nullptr);   // the score chart has no caption
        EXPECT_EQ(dock.charts()[1].first->text(), "Depth");
        EXPECT_EQ(dock.charts()[2].first->text(), "Elapse");
        EXPECT_FALSE(dock.charts()[0].second->showMoveLabels);
        EXPECT_FALSE(dock.charts()[1].second->showMoveLabels);
        EXPECT_TRUE(dock.charts()[2].second->showMoveLabels);   // only the lowest

        settings->chart_oneBox = true;
        // The changed setting takes effect through setup, which rebuilds the same dock: three
        // charts become one, now also the lowest, so it carries the move labels.
        dock.setup(chartContentAll);
        ASSERT_EQ(dock.charts().size(), 1);
        EXPECT_EQ(dock.charts()[0].second->getContent(), chartContentScore);
        EXPECT_TRUE(dock.charts()[0].second->showMoveLabels);
    }
    settings->chart_onePanel = false;
    ChartWidget own(chartContentElapse);
    ASSERT_EQ(own.charts().size(), 1);
    EXPECT_EQ(own.charts()[0].first, nullptr);
    EXPECT_EQ(own.charts()[0].second->getContent(), chartContentElapse);
    EXPECT_EQ(BasicChartWidget::chartContentNameList_long.at(5), "TbHits graph");
    BasicChartWidget coach(chartContentCoach);
    EXPECT_TRUE(coach.showMoveLabels);
}

TEST_F(ChartPanelTest, PaintsOnePackPerKindInOneBoxBarsFirst)
{
    startGame("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
    scoreAll(-30);
    settings->chart_onePanel = settings->chart_oneBox = true;
    settings->chart_active[3] = settings->chart_active[1] = true;
    // Three styles for three kinds: the packs are expected in the order of their style, bar, line,
    // dot, and not in that of their index here, which would put the score first.
    settings->chart_type[0] = chartStyleDot;
    settings->chart_type[1] = chartStyleBar;
    settings->chart_type[3] = chartStyleLine;
    BasicChartWidget chart(chartContentScore);
    chart.resize(400, 300);
    ChartRecorder rec(400, 300);
    chart.render(&rec);
    ASSERT_EQ(chart.packs().size(), 3u);
    EXPECT_EQ(chart.packs()[0]->content, chartContentDepth);   // bar
    EXPECT_EQ(chart.packs()[1]->content, chartContentNodes);   // line
    EXPECT_EQ(chart.packs()[2]->content, chartContentScore);   // dot
    // The margins are 44 on the left and 4 on the other sides: 400 - 44 - 4 = 352 wide and 300 - 4
    // - 4 = 292 high.
    EXPECT_EQ(chart.packs()[2]->rect, QRect(44, 4, 352, 292));
    // Only the score chart draws labels: the nodes scale would say "K".
    for (const auto& t : rec.engine.texts) EXPECT_FALSE(t.text.endsWith("K")) << t.text.toStdString();
    // Win/draw/loss bands were filled under the series.
    EXPECT_EQ(rec.engine.paths.size(), 6);

    // Without a main game only the background is painted.
    settings->chart_color_bg = 0xff102030u;
    // The same widget is rendered again, so this also checks that the packs of the first render
    // are dropped.
    endGame();
    ChartRecorder empty(400, 300);
    chart.render(&empty);
    EXPECT_TRUE(chart.packs().empty());
    EXPECT_TRUE(empty.engine.texts.isEmpty());
}

TEST_F(ChartPanelTest, MarkerFollowsTheShownMove)
{
    startGame("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6");
    scoreAll(10);
    settings->chart_wdl_type = 0;
    BasicChartWidget chart(chartContentScore);
    chart.resize(400, 300);
    // Renders into a fresh recorder on each call, since a recorder keeps what it was given before.
    // The marker is told from other lines by its dashed pen.
    auto markerX = [&]() {
        ChartRecorder rec(400, 300);
        chart.render(&rec);
        QList<qreal> xs;
        for (const auto& l : rec.engine.lines)
            if (l.pen.style() == Qt::DashLine) xs << l.line.x1();
        return xs;
    };
    // At the last move: move 4 of both sides.
    const double slot = 352.0 / 5;
    auto xs = markerX();
    // One dashed line per side. The assert also ends the test before xs[0] could index an empty
    // list.
    ASSERT_EQ(xs.size(), 2);
    {
        ChartRecorder rec(400, 300);
        chart.render(&rec);
        EXPECT_TRUE(rec.engine.paths.isEmpty());   // "wdl_type" 0: no bands
    }
    // Eight plies are four moves a side, laid out in five slots of 352 / 5 = 70.4 pixels, so move
    // 4 lies at 44 + 281.6 = 325.6.
    EXPECT_NEAR(xs[0], 44 + 4 * slot, 1);
    scene->showPly(3);   // back to move 2
    xs = markerX();
    ASSERT_EQ(xs.size(), 2);
    EXPECT_NEAR(xs[0], 44 + 2 * slot, 1);
}

TEST_F(ChartPanelTest, TenMoveEventsWithin50msPaintOnce)
{
    startGame("e2e4 e7e5");
    BasicChartWidget chart(chartContentScore);
    chart.resize(300, 200);
    chart.show();
    PaintCounter counter;
    chart.installEventFilter(&counter);
    ASSERT_TRUE(qvgtest::waitFor([&] { return counter.paints > 0; }, 5000));
    // Showing a widget can bring more than one paint. Late ones are let through before the counter
    // restarts, or they would be taken for an effect of the events.
    qvgtest::spin(100);
    counter.paints = 0;
    for (int i = 0; i < 10; ++i) CustomEventMng::doEmitCustomEvent(CustomEventType::moveMade, i);
    // Handles what is due now without waiting, so a repaint requested at once by an event would be
    // counted here.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);   // nothing before the delay
    ASSERT_TRUE(qvgtest::waitFor([&] { return counter.paints > 0; }, 5000));
    // The wait above ends at the first paint. Spinning on well past 50 ms gives a second one time
    // to arrive and break the count.
    qvgtest::spin(150);
    EXPECT_EQ(counter.paints, 1);
    // Events the chart does not name cause nothing.
    counter.paints = 0;
    CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
    qvgtest::spin(150);
    EXPECT_EQ(counter.paints, 0);
}

TEST_F(ChartPanelTest, TooltipOverA600PlyChart300PxWide)
{
    startGame();
    {
        // 600 plies on the board: knights to and fro.
        std::string moves;
        // Four plies bring both knights home, so the cycle can repeat: 150 * 4 = 600 plies, or 300
        // moves a side.
        for (int i = 0; i < 150; ++i) moves += "g1f3 g8f6 f3g1 f6g8 ";
        play(moves);
    }
    scoreAll(0);
    settings->chart_boardToolTipMode = true;
    BasicChartWidget chart(chartContentScore);
    chart.resize(300, 200);
    ChartRecorder rec(300, 200);
    chart.render(&rec);
    ASSERT_EQ(chart.packs().size(), 1u);
    const ChartDataPack& pack = *chart.packs()[0];
    EXPECT_EQ(pack.count, 300);
    EXPECT_EQ(pack.rect.width(), 252);
    // With 252 pixels for 300 moves a side, a pixel spans more than one move and some plies cannot
    // be hit. Offsets 0, 126 and 251 check the start, middle and end.
    EXPECT_EQ(BasicChartWidget::plyAt(pack, 44), 1);
    EXPECT_EQ(BasicChartWidget::plyAt(pack, 44 + 126), 301);
    EXPECT_EQ(BasicChartWidget::plyAt(pack, 44 + 251), 599);

    // x = 170 is 44 + 126, the middle of the chart. sendEvent delivers at once and returns whether
    // the event was handled.
    QHelpEvent inside(QEvent::ToolTip, QPoint(170, 100), chart.mapToGlobal(QPoint(170, 100)));
    EXPECT_TRUE(QCoreApplication::sendEvent(&chart, &inside));
    QHelpEvent margin(QEvent::ToolTip, QPoint(10, 100), chart.mapToGlobal(QPoint(10, 100)));
    QCoreApplication::sendEvent(&chart, &margin);   // over the margin: no board, no crash
}

TEST_F(ChartPanelTest, NarrowWidgetsKeepTheChartInside)
{
    // Side margins of 44 + 4 would leave these widths 40 pixels at most, and 30 and 44 less than
    // nothing.
    for (int w : {30, 44, 60, 88}) {
        const QRect r = BasicChartWidget::chartRect(w, 100, false);
        EXPECT_GE(r.left(), 0) << w;
        EXPECT_LE(r.left() + r.width(), w) << w;
    }
    EXPECT_EQ(BasicChartWidget::chartRect(89, 100, false), QRect(44, 4, 41, 92));
    // A true last argument keeps 20 pixels free at the bottom instead of 4: height 100 leaves 100
    // - 4 - 20 = 76. At height 40 the top margin goes too, leaving 40 - 20 = 20.
    EXPECT_EQ(BasicChartWidget::chartRect(200, 40, true), QRect(44, 0, 152, 20));
    EXPECT_EQ(BasicChartWidget::chartRect(200, 100, true), QRect(44, 4, 152, 76));

    startGame("e2e4 e7e5 g1f3");
    scoreAll(0);
    BasicChartWidget chart(chartContentScore);
    chart.resize(29, 100);
    ChartRecorder rec(29, 100);
    chart.render(&rec);
    EXPECT_TRUE(chart.packs().empty());   // under 30 pixels: background only
    chart.resize(50, 100);
    ChartRecorder narrow(50, 100);
    chart.render(&narrow);
    ASSERT_EQ(chart.packs().size(), 1u);
    // Dots may reach two pixels past the widget's right edge, no further.
    for (const auto& e : narrow.engine.ellipses) EXPECT_LE(e.right(), 50 + 2);
}

}  // namespace
