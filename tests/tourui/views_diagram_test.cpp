// The tournament diagram's layouts: the round-robin circle and its lines,
// Swiss rows of four pairings, knockout orders and placement, painting.
#include <QImage>
#include <QPainter>

#include "tourui/diagram/graphwidget.h"
#include "tourviewsfixture.h"

using namespace quorvel;

namespace {

class ViewsDiagram : public tourviews::ViewsFixture {};

MatchRecordRow row(const std::string& white, const std::string& black, ResultType result, int round = 0)
{
    MatchRecordRow r;
    r.players[1] = white;
    r.players[0] = black;
    r.result.result = result;
    r.round = round;
    return r;
}

TEST_F(ViewsDiagram, RoundRobinCircleAndLines)
{
    GraphWidget graph;
    const std::vector<MatchRecordRow> rows = {
        row("P0", "P1", ResultType::win),      row("P1", "P0", ResultType::noresult),   // one of two: blue
        row("P0", "P2", ResultType::noresult),                                           // none: black
        row("P2", "P3", ResultType::draw),     row("P3", "P2", ResultType::loss),       // both: green
    };
    graph.setupData_roundrobin({"P0", "P1", "P2", "P3"}, rows);
    EXPECT_EQ(graph.size(), QSize(1060, 1060));
    ASSERT_EQ(graph.items.size(), 4u);
    EXPECT_LT(graph.items["P0"]->x, 0);
    EXPECT_FALSE(graph.items["P0"]->scoreLeft);
    EXPECT_TRUE(graph.items["P1"]->scoreLeft);
    EXPECT_TRUE(graph.items["P2"]->scoreLeft);
    EXPECT_FALSE(graph.items["P3"]->scoreLeft);
    for (const auto& entry : graph.items) EXPECT_TRUE(entry.second->winner);
    EXPECT_EQ(graph.items["P0"]->score, 2);
    EXPECT_EQ(graph.items["P2"]->score, 3);   // a draw and a win as Black
    ASSERT_EQ(graph.lines.size(), 3u);
    const GLine& p01 = graph.lines[0 + (1 << 16)];
    EXPECT_EQ(p01.games, 2);
    EXPECT_EQ(p01.unfinished, 1);
    EXPECT_EQ(graph.lines[0 + (2 << 16)].unfinished, 1);
    EXPECT_EQ(graph.lines[2 + (3 << 16)].unfinished, 0);
    // Participant 0 sits at the left, participant 1 at the bottom of the circle.
    EXPECT_LT(p01.first.x(), 530 - 100);
    EXPECT_GT(p01.second.y(), 530 + 100);
}

TEST_F(ViewsDiagram, SwissRowsOfFour)
{
    GraphWidget graph;
    std::vector<MatchRecordRow> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(row("W" + std::to_string(i), "B" + std::to_string(i), ResultType::win));
    // Colours swapped in the same round: one pairing, each a win.
    rows.push_back(row("X", "Y", ResultType::win));
    rows.push_back(row("Y", "X", ResultType::win));
    graph.setupData_swiss(rows);
    ASSERT_EQ(graph.rounds.size(), 1u);
    const GItemRound* round = graph.rounds.begin()->second;
    ASSERT_EQ(round->pairs.size(), 6u);
    EXPECT_EQ(round->pairs[0]->x, 120);
    EXPECT_EQ(round->pairs[1]->x, 390);
    EXPECT_EQ(round->pairs[2]->x, 660);
    EXPECT_EQ(round->pairs[3]->x, 930);
    EXPECT_EQ(round->pairs[4]->x, 120);
    EXPECT_EQ(round->pairs[4]->y, round->pairs[0]->y + 70);
    const GItemPair* xy = round->pairs[5];
    EXPECT_EQ(xy->first.score, 2);
    EXPECT_EQ(xy->second.score, 2);
    EXPECT_TRUE(xy->first.winner);
    EXPECT_TRUE(xy->second.winner);
    EXPECT_EQ(round->pairs[0]->first.name, "W0");   // the winner goes first

    graph.setupData_swiss({});
    EXPECT_EQ(graph.size(), QSize(1470, 800));
}

TEST_F(ViewsDiagram, KnockoutOrders)
{
    GraphWidget graph;
    const std::vector<MatchRecordRow> rows = {
        row("A", "B", ResultType::win, 0), row("C", "D", ResultType::loss, 0),   // semi-finals: A and D win
        row("E", "F", ResultType::win, 0),                                       // leads nowhere
        row("D", "A", ResultType::win, 1),                                       // final
    };
    graph.setupData_knockout(rows);
    ASSERT_EQ(graph.rounds.size(), 2u);
    const GItemRound* final = graph.rounds[1];
    ASSERT_EQ(final->pairs.size(), 1u);
    EXPECT_EQ(final->pairs[0]->order, 0);
    const GItemRound* semi = graph.rounds[0];
    ASSERT_EQ(semi->pairs.size(), 3u);
    // Ordered by which finalist they produced: D (first in the final) then A.
    EXPECT_EQ(semi->pairs[0]->first.name, "D");
    EXPECT_EQ(semi->pairs[0]->order, 0);
    EXPECT_EQ(semi->pairs[1]->first.name, "A");
    EXPECT_EQ(semi->pairs[1]->order, 1);
    EXPECT_EQ(semi->pairs[0]->next, 0);
    EXPECT_GE(final->pairs[0]->x, 0);
    EXPECT_EQ(final->pairs[0]->x, graph.xByCol(1));
}

TEST_F(ViewsDiagram, RebuildFromTheManagerAndPaint)
{
    GraphWidget graph;
    graph.slot_setupData();
    QImage image(graph.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    graph.render(&image);
    EXPECT_EQ(image.pixelColor(400, 400), QColor(Qt::white));   // no participants: white only

    tourMng.participantList = {"A", "B", "C"};
    add("A", "B", MatchRecord::completed, ResultType::win);
    add("B", "C");
    graph.slot_setupData();
    EXPECT_EQ(graph.items.size(), 3u);
    EXPECT_EQ(graph.lines.size(), 2u);
    graph.render(&image);

    tourMng.type = TourType::gauntlet;   // no diagram data; the old data stays
    graph.slot_setupData();
    EXPECT_EQ(graph.items.size(), 3u);
    EXPECT_TRUE(graph.rounds.empty());
}

}  // namespace
