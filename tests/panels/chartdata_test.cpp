// Collecting chart values from a history and painting them.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "common/settingsfixture.h"
#include "panels/charts/chartdatapack.h"
#include "charthistory.h"
#include "chartrecorder.h"

namespace {

using qvgtest::ChartRecorder;
using qvgtest::scoredHistory;
using qvgtest::ScoreSpec;

// The tests follow one path as far as they need it. scoredHistory() builds moves, dataCollect()
// turns them into values per side and a scale, setRect() fits the step to the height, and drawing
// goes to a ChartRecorder whose stored shapes and texts are checked. White's series has key 0 and
// black's 1000.
class ChartDataTest : public qvgtest::SettingsFixture {};

TEST_F(ChartDataTest, ScoreScaleRoundsToHundredsAndWidensItsStep)
{
    // Sides alternate from white, so white has -40 and 20, black 130 and -10, and count is the two
    // moves per side. The limits round outwards: -40 goes down to -100 and 130 up to 200.
    auto history = scoredHistory({{-40}, {130}, {20}, {-10}});
    ChartDataPack pack(chartContentScore);
    pack.dataCollect(history, {});
    EXPECT_EQ(pack.count, 2);
    EXPECT_EQ(pack.minValue, -100);
    EXPECT_EQ(pack.maxValue, 200);
    EXPECT_EQ(pack.step, 100);
    ASSERT_EQ(pack.dataMap.size(), 2u);
    EXPECT_EQ(pack.dataMap.begin()->first, 0);            // white first
    EXPECT_EQ(pack.dataMap.rbegin()->first, 1000);        // black
    EXPECT_EQ(pack.dataMap.at(1000).values, (std::vector<qint64>{130, -10}));

    pack.setRect(QRect(44, 4, 300, 200));   // 0 and 100 lie 66 px apart
    EXPECT_EQ(pack.step, 100);
    pack.setRect(QRect(44, 4, 300, 40));    // 13 px: 100 becomes 500
    EXPECT_EQ(pack.step, 500);
    // Over 6 px a step of 500 covers 6 * 500 / 300 = 10 px, still less than the 13 px that was too
    // narrow above, so the step has to grow further.
    pack.setRect(QRect(44, 4, 300, 6));     // never more than nine widenings
    EXPECT_GT(pack.step, 500);
}

TEST_F(ChartDataTest, StepTableByRange)
{
    struct Case {
        ChartContent content;
        // The largest value of the content. It goes into the nodes field, while the depth is fixed
        // at 40, which is also the top of the depth case.
        qint64 top;
        qint64 step;
    } cases[] = {
        {chartContentDepth, 40, 10},          {chartContentNodes, 150, 50},
        {chartContentNodes, 1999, 100},       {chartContentNodes, 3999, 500},
        {chartContentNodes, 9999, 2000},      {chartContentNodes, 99999, 5000},
        {chartContentNodes, 999999, 10000},   {chartContentNodes, 9999999, 100000},
        {chartContentNodes, 99999999, 1000000}, {chartContentNodes, 100000000, 10000000},
    };
    for (const auto& c : cases) {
        auto history = scoredHistory({{10, 40, 100, c.top}, {10, 40, 100, c.top}});
        ChartDataPack pack(c.content);
        pack.dataCollect(history, {});
        // The scale starts at 0 even when the smallest value is 40 or 150.
        EXPECT_EQ(pack.minValue, 0);
        EXPECT_EQ(pack.step, c.step) << "content " << c.content << " top " << c.top;
    }
    settings->score_graph_type = 1;
    ChartDataPack wp(chartContentScore);
    wp.dataCollect(scoredHistory({{300}, {-300}}), {});
    // This graph type has its own step: 50 for scores from -300 to 300, where the first test got
    // 100 for a smaller range.
    EXPECT_EQ(wp.step, 50);
}

TEST_F(ChartDataTest, ValuesOfEveryKind)
{
    ScoreSpec s;
    s.score = 55;
    s.depth = 17;
    s.time = 2500;
    s.nodes = 5000000;
    s.nps = 0;   // the speed comes from nodes and time
    s.tbhits = -1;
    auto history = scoredHistory({s});
    // Indexed by ChartContent, so the order must follow the enum. The speed is 5000000 nodes in
    // 2500 ms, or 2000000 per second, and the -1 for tbhits counts as 0.
    const qint64 expected[] = {55, 17, 2500, 5000000, 2000000, 0};
    for (int c = 0; c <= chartContentTbhits; ++c) {
        ChartDataPack pack(static_cast<ChartContent>(c));
        pack.dataCollect(history, {});
        ASSERT_EQ(pack.dataMap.size(), 1u);
        EXPECT_EQ(pack.dataMap.begin()->second.values.front(), expected[c]) << "content " << c;
    }
    // A speed the engine sent wins.
    s.nps = 777;
    ChartDataPack speed(chartContentSpeed);
    speed.dataCollect(scoredHistory({s}), {});
    EXPECT_EQ(speed.dataMap.begin()->second.values.front(), 777);
}

TEST_F(ChartDataTest, MatesClampAndWhiteView)
{
    ScoreSpec mateWhite;
    mateWhite.score = 3;
    mateWhite.mate = true;
    ScoreSpec mateBlack;
    mateBlack.score = -5;
    mateBlack.mate = true;
    ScoreSpec big;
    big.score = 2500;
    auto history = scoredHistory({mateWhite, mateBlack, big, {-70}});
    ChartDataPack pack(chartContentScore);
    pack.dataCollect(history, {});
    // A mate becomes 1000 or -1000 by its sign, whatever its distance: 3 gives 1000 and -5 gives
    // -1000. The plain score 2500 is clamped to the same limit.
    EXPECT_EQ(pack.dataMap.at(0).values, (std::vector<qint64>{1000, 1000}));
    EXPECT_EQ(pack.dataMap.at(1000).values, (std::vector<qint64>{-1000, -70}));
    EXPECT_EQ(pack.minValue, -1000);
    EXPECT_EQ(pack.maxValue, 1000);
    // The label depends on the value alone, so a clamped score at the limit reads as a mate too.
    EXPECT_EQ(pack.valueLabel(1000), "M");
    EXPECT_EQ(pack.valueLabel(-1000), "-M");
    EXPECT_EQ(pack.valueLabel(150), "+1.50");

    settings->score_white_view = true;
    ChartDataPack white(chartContentScore);
    white.dataCollect(history, {});
    // White view turns the sign of black's values only: -1000 becomes 1000 and -70 becomes 70.
    EXPECT_EQ(white.dataMap.at(1000).values, (std::vector<qint64>{1000, 70}));

    // The labels at both ends of a full scale read M and -M.
    pack.showMoveLabels = true;
    pack.setRect(QRect(44, 4, 300, 300));
    ChartRecorder rec(400, 340);
    QPainter painter(&rec);
    pack.draw(&painter, history, 1);
    // The painter has to end before the device it paints on is destroyed; the recorded calls are
    // read after that.
    painter.end();
    EXPECT_TRUE(rec.engine.hasText("M")) << rec.engine.textList().join(",").toStdString();
    EXPECT_TRUE(rec.engine.hasText("-M"));
    EXPECT_TRUE(rec.engine.hasText("+0.00"));
}

TEST_F(ChartDataTest, MissingScoresKeepTheirPlace)
{
    ScoreSpec none;
    none.score = quorvel::EngineScore::NoScore;
    auto history = scoredHistory({{10}, {20}, none, {40}, {50}, {60}});
    // Index 2 is white's second move, so white has 10, a gap and 50, while black keeps 20, 40 and
    // 60.
    history[2].engineScores.clear();   // a move without engine scores
    ChartDataPack pack(chartContentScore);
    pack.dataCollect(history, {});
    const auto& white = pack.dataMap.at(0);
    ASSERT_EQ(white.values.size(), 3u);
    // A marker is stored instead of leaving the move out; otherwise 50 would slide into the second
    // place.
    EXPECT_EQ(white.values[1], ChartDataPack::noValue);
    EXPECT_EQ(white.playerId, 7);   // the last stored score's player

    pack.setRect(QRect(44, 4, 300, 200));
    ChartRecorder rec(400, 240);
    QPainter painter(&rec);
    pack.drawChart(&painter, 99);
    painter.end();
    // Five dots, and the white line jumps over the gap with one straight segment.
    EXPECT_EQ(rec.engine.ellipses.size(), 5);
    ASSERT_EQ(rec.engine.polylines.size(), 2);
    // White's 10 and 50; the gap adds no point of its own.
    EXPECT_EQ(rec.engine.polylines[0].points.size(), 2);
    EXPECT_EQ(rec.engine.polylines[1].points.size(), 3);
}

TEST_F(ChartDataTest, NoValuesGiveAnEmptyChart)
{
    ScoreSpec none;
    none.score = quorvel::EngineScore::NoScore;
    for (int c = 0; c <= chartContentCoach; ++c) {
        ChartDataPack pack(static_cast<ChartContent>(c));
        pack.dataCollect(scoredHistory({none, none, none}), {});
        EXPECT_EQ(pack.count, 0) << c;
        EXPECT_EQ(pack.minValue, 0);
        EXPECT_EQ(pack.maxValue, 0);
        pack.showMoveLabels = true;
        pack.setRect(QRect(44, 4, 300, 100));
        // Equal limits leave no range to divide by, so the bottom edge is used: 4 + 100 = 104.
        // QRect::bottom() would give 103.
        EXPECT_EQ(pack.valueToY(pack.rect, 500), 104);   // every value on the bottom edge
        ChartRecorder rec(400, 140);
        QPainter painter(&rec);
        // An empty history must still give the axis texts.
        pack.draw(&painter, {}, 1);
        painter.end();
        EXPECT_TRUE(rec.engine.hasText("0"));
        EXPECT_TRUE(rec.engine.hasText("move"));
        EXPECT_TRUE(rec.engine.hasText("score"));
        EXPECT_TRUE(rec.engine.ellipses.isEmpty());
    }
    ChartDataPack empty(chartContentScore);
    // Here there are no moves at all, while the loop above had moves without scores.
    empty.dataCollect({}, {});
    EXPECT_EQ(empty.count, 0);
}

TEST_F(ChartDataTest, NodeLabelsInMillions)
{
    auto history = scoredHistory({{10, 20, 100, 25000000}, {10, 20, 100, 12000000}});
    ChartDataPack pack(chartContentNodes);
    pack.dataCollect(history, {});
    pack.setRect(QRect(44, 4, 300, 300));
    ChartRecorder rec(400, 340);
    QPainter painter(&rec);
    pack.draw(&painter, history, 1);
    painter.end();
    const QStringList texts = rec.engine.textList();
    // M means million here; on a score scale the same letter marks a mate.
    EXPECT_TRUE(texts.contains("2M")) << texts.join(",").toStdString();
    EXPECT_TRUE(texts.contains("24M"));
    EXPECT_FALSE(texts.contains("0"));   // no move labels: the 0 label is left out
    EXPECT_EQ(pack.valueLabel(0), "0");
    EXPECT_EQ(pack.valueLabel(500), "0");   // quotient 0: no letter
}

TEST_F(ChartDataTest, CoachGapsAndColours)
{
    auto history = scoredHistory({{10}, {20}, {30}});
    history[0].coach.editMoveScore().score = -150;
    history[0].coach.editMoveScore().depth = 12;
    history[0].coach.editBestScore().score = 40;
    history[0].coach.editBestScore().depth = 12;
    history[1].coach.editMoveScore().score = 3000;
    history[1].coach.editMoveScore().depth = 12;
    history[1].coach.editBestScore().score = -400;
    history[1].coach.editBestScore().depth = 12;
    ChartDataPack pack(chartContentCoach);
    // Set after the pack is built but before dataCollect(), which puts the colour into the series.
    settings->chart_color_blunder_white = 0xff112233u;
    pack.dataCollect(history, {});
    // The value is the played move's score minus the best move's: -150 - 40 = -190, and 3000 + 400
    // = 3400 is clamped to 1000. White's second move has no coach scores and leaves a gap.
    EXPECT_EQ(pack.dataMap.at(0).values, (std::vector<qint64>{-190, ChartDataPack::noValue}));
    EXPECT_EQ(pack.dataMap.at(1000).values, (std::vector<qint64>{1000}));
    EXPECT_EQ(pack.dataMap.at(0).colour, 0xff112233u);
    EXPECT_EQ(pack.minValue, -200);
    EXPECT_EQ(pack.maxValue, 1000);

    struct Case {
        int mode;
        unsigned white, black;
    } cases[] = {{0, 0xffff0000u, 0xff0000ffu}, {1, 0xffffffffu, 0xff000000u}, {2, 0xff00aa00u, 0xffff0000u}};
    // Modes 0 and 1 use fixed colours. Mode 2 looks up the player's id in the map given to
    // dataCollect(); black's player is not in it and falls back to red, not to the blue of mode 0.
    for (const auto& c : cases) {
        settings->chart_color_mode = c.mode;
        ChartDataPack score(chartContentScore);
        score.dataCollect(history, {{7, 0xff00aa00u}});   // only white's player has a colour
        EXPECT_EQ(score.dataMap.at(0).colour, c.white) << c.mode;
        EXPECT_EQ(score.dataMap.at(1000).colour, c.black) << c.mode;
    }
}

TEST_F(ChartDataTest, WinningPercentageScale)
{
    settings->score_graph_type = 1;
    auto history = scoredHistory({{1000}, {-1000}, {0}});
    ChartDataPack pack(chartContentScore);
    pack.dataCollect(history, {});
    const QRect r(44, 0, 300, 100);
    // With the top at 0 and a height of 100, one pixel is one percent. A score of 0 means even
    // chances and lies in the middle.
    EXPECT_EQ(pack.valueToY(r, 0), 50);
    // Large scores only come close to the edges in this view, so the test sets bounds instead of
    // exact pixels.
    EXPECT_LT(pack.valueToY(r, 1000), 1 + 1);
    EXPECT_GT(pack.valueToY(r, -1000), 98);
    pack.setRect(r);
    ChartRecorder rec(400, 140);
    QPainter painter(&rec);
    pack.draw(&painter, history, 1);
    painter.end();
    EXPECT_TRUE(rec.engine.hasText("0.5"));
    EXPECT_TRUE(rec.engine.hasText("1"));
    // The axis shows chances from 0 to 1, so the mate label has no place on it.
    EXPECT_FALSE(rec.engine.hasText("M"));
}

// Draws a pack of the style into a recorder and an image.
struct StyleRun {
    ChartRecorder rec{400, 240};
    QImage image{400, 240, QImage::Format_ARGB32};
};

TEST_F(ChartDataTest, EveryStyleAndAreaRenders)
{
    std::vector<ScoreSpec> specs;
    // Twenty uneven but repeatable scores between -120 and 179, ten for each side.
    for (int i = 0; i < 20; ++i) specs.push_back({(i * 53) % 300 - 120});
    auto history = scoredHistory(specs);
    for (bool area : {false, true}) {
        for (int style = chartStyleLineDot; style <= chartStyleCurve; ++style) {
            settings->chart_area = area;
            // The entry at 0 belongs to the score content, the first of the enum.
            settings->chart_type[0] = style;
            ChartDataPack pack(chartContentScore);
            pack.dataCollect(history, {});
            pack.setRect(QRect(44, 4, 340, 200));
            // A new recorder for each round, so that the counts below start at zero.
            ChartRecorder rec(400, 240);
            QPainter painter(&rec);
            pack.draw(&painter, history, 4);
            painter.end();
            const auto& e = rec.engine;
            const bool dots = style == chartStyleLineDot || style == chartStyleDot || style == chartStyleCurveDot;
            EXPECT_EQ(e.ellipses.size(), dots ? 20 : 0) << style;
            // The current move's dots are 8 px wide, the others 4.
            if (dots) {
                int big = 0;
                for (const auto& el : e.ellipses) big += el.width() == 8 ? 1 : 0;
                EXPECT_EQ(big, 2) << style;
            }
            // Only rectangles with a solid brush count as bars; outlines are passed over.
            int bars = 0;
            for (const auto& r : e.rects)
                if (r.brush.style() == Qt::SolidPattern) ++bars;
            EXPECT_EQ(bars, style == chartStyleBar ? 20 : 0) << style;
            int longest = 0;
            for (const auto& p : e.polylines) longest = std::max(longest, static_cast<int>(p.points.size()));
            const bool curve = style == chartStyleCurve || style == chartStyleCurveDot;
            const bool lines = style == chartStyleLine || style == chartStyleLineDot;
            // A curve through a side's 10 values has 9 segments of 7 nodes, 63 points in one
            // polyline; straight lines have one point per value.
            EXPECT_EQ(longest, curve ? 7 * 9 : lines ? 10 : 0) << style;
            int fills = 0;
            for (const auto& p : e.polygons)
                if (p.brush.color().alpha() == 66) ++fills;
            // One filled area per side, and only for styles that draw a line the area can lie
            // under.
            EXPECT_EQ(fills, area && (curve || lines) ? 2 : 0) << style << " area " << area;
            // The dashed line of the current move, once per series.
            int dashed = 0;
            for (const auto& l : e.lines)
                if (l.pen.style() == Qt::DashLine) ++dashed;
            EXPECT_EQ(dashed, 2) << style;

            QImage image(400, 240, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter ip(&image);
            // The recorder only collects calls, so the same pack is drawn once more on an image to
            // prove that pixels come out.
            pack.draw(&ip, history, 4);
            ip.end();
            int red = 0;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 400; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The loose limits also accept blended edge pixels, while the white background
                    // fails on its green and blue.
                    if (c.red() > 200 && c.green() < 120 && c.blue() < 120) ++red;
                }
            EXPECT_GT(red, 10) << "white's series painted in red, style " << style;
        }
    }
}

TEST_F(ChartDataTest, CurveStyleWithFewPointsDrawsStraightLines)
{
    settings->chart_type[0] = chartStyleCurve;
    auto history = scoredHistory({{10}, {20}, {30}, {40}});
    ChartDataPack pack(chartContentScore);
    pack.dataCollect(history, {});
    pack.setRect(QRect(44, 4, 300, 200));
    ChartRecorder rec(400, 240);
    QPainter painter(&rec);
    pack.drawChart(&painter, 0);
    painter.end();
    ASSERT_EQ(rec.engine.polylines.size(), 2);
    // Four moves leave two per side, too few for a curve; a smoothed segment would have had 7
    // points.
    EXPECT_EQ(rec.engine.polylines[0].points.size(), 2);
}

TEST_F(ChartDataTest, WinDrawLossBands)
{
    std::vector<ScoreSpec> specs;
    for (int i = 0; i < 10; ++i) {
        ScoreSpec s{20};
        s.win = 300 + i;
        s.draw = 600;
        s.loss = 100;
        specs.push_back(s);
    }
    auto history = scoredHistory(specs);
    const unsigned win = 0xff88ccaau, draw = 0xff88ffffu, loss = 0xffaaaaaau;
    ChartDataPack pack(chartContentScore);
    pack.dataCollect(history, {});
    EXPECT_EQ(pack.wdlCount[0], 5);
    EXPECT_EQ(pack.wdlCount[1], 5);
    // Index 1 is the side of the even moves: its largest sum is at i = 8, 308 + 600 + 100 = 1008,
    // while the other side reaches 1009 at i = 9.
    EXPECT_EQ(pack.wdlMaxSum[1], 1008);
    pack.setRect(QRect(44, 4, 300, 200));
    {
        ChartRecorder rec(400, 240);
        QPainter painter(&rec);
        pack.drawWDL(&painter, history);
        painter.end();
        ASSERT_EQ(rec.engine.paths.size(), 6);   // three layers per side
        // Each side draws win, draw and loss in this order, and white comes first, so black's
        // layers start at index 3.
        EXPECT_EQ(rec.engine.paths[0].brush.color().rgba(), win);
        EXPECT_EQ(rec.engine.paths[1].brush.color().rgba(), draw);
        EXPECT_EQ(rec.engine.paths[2].brush.color().rgba(), loss);
        // White's bands in the upper half, black's in the lower.
        EXPECT_LE(rec.engine.paths[0].path.boundingRect().bottom(), 4 + 100);
        EXPECT_GE(rec.engine.paths[3].path.boundingRect().top(), 4 + 100);
    }
    settings->chart_wdl_type = 2;
    ChartDataPack bars(chartContentScore);
    bars.dataCollect(history, {});
    bars.setRect(QRect(44, 4, 300, 200));
    ChartRecorder rec(400, 240);
    QPainter painter(&rec);
    bars.drawWDL(&painter, history);
    painter.end();
    EXPECT_TRUE(rec.engine.paths.isEmpty());
    // This type draws upright strokes instead of filled paths: three for each of the 10 moves.
    EXPECT_EQ(rec.engine.lines.size(), 30);
    EXPECT_EQ(rec.engine.lines[0].pen.color().rgba(), win);
    EXPECT_EQ(rec.engine.lines[0].pen.widthF(), 4);

    // One side only: its band takes the whole rectangle.
    for (size_t i = 1; i < history.size(); i += 2) history[i].engineScores[0].win = 0, history[i].engineScores[0].draw = 0,
                                                                           history[i].engineScores[0].loss = 0;
    settings->chart_wdl_type = 1;
    ChartDataPack one(chartContentScore);
    one.dataCollect(history, {});
    one.setRect(QRect(44, 4, 300, 200));
    ChartRecorder rec1(400, 240);
    QPainter p1(&rec1);
    one.drawWDL(&p1, history);
    p1.end();
    // A side whose win, draw and loss are all 0 gets no layers.
    ASSERT_EQ(rec1.engine.paths.size(), 3);
    // The middle of the rectangle is at 104, so a loss layer that reaches below 150 shows that the
    // space is no longer halved.
    EXPECT_GT(rec1.engine.paths[2].path.boundingRect().bottom(), 150);
}

}  // namespace
