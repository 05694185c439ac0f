// The evaluation table: cell texts, trend arrows, colours, the rich PV cell,
// the PGN of a row and the exports.
#include <QStandardItemModel>

#include <memory>

#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "panels/eval/evaldelegate.h"
#include "panels/eval/evaltablemodel.h"
#include "panels/eval/evaltablerecord.h"
#include "panels/eval/evaltableview.h"

using quorvel::EngineScore;

namespace {

// The model is given the address of record. A test replaces the scores with lines() or changes a
// setting, and the next query through cell() sees it; no change signal has to be sent to the
// model.
class EvalTableTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        model = std::make_unique<EvalTableModel>(&record);
    }
    void TearDown() override
    {
        model.reset();
        SettingsFixture::TearDown();
    }

    // Newest first, as the engine record keeps them.
    void lines(const std::vector<EngineScore>& list)
    {
        // The lock is released on return, so callers must not already hold this mutex, and a query
        // made afterwards is not held up by it.
        std::lock_guard<std::mutex> lock(record.mutex);
        record.record.scoreList = quorvel::ScoreList(list);
    }
    // An invalid QVariant also converts to an empty string, so an empty result means either empty
    // text or no value.
    QString cell(int row, int column) const { return model->data(model->index(row, column), Qt::DisplayRole).toString(); }

    static EngineScore line(int depth, int score, int multiPv = 1)
    {
        EngineScore s;
        s.depth = depth;
        s.score = score;
        s.multiPv = multiPv;
        s.nodes = 1000;
        return s;
    }

    // e2e4 e7e5 and then moves from the start position.
    static EngineScore pvLine(const std::vector<quorvel::Move>& moves, quorvel::Side firstSide = quorvel::Side::white)
    {
        // Every move is tagged as a pawn, whatever piece really stands on the square; what varies
        // is the side. With white first, entries 0 and 2 are white and 1 and 3 black.
        EngineScore s = line(12, 30);
        s.fen = quorvel::getOriginFen(quorvel::ChessVariant::standard);
        quorvel::Side side = firstSide;
        for (const quorvel::Move& m : moves) {
            quorvel::HistBasic h;
            h.move = quorvel::MoveFull(m);
            h.move.piece = quorvel::Piece(quorvel::PAWN, side);
            s.pv.push_back(h);
            side = side == quorvel::Side::white ? quorvel::Side::black : quorvel::Side::white;
        }
        return s;
    }

    // Declared before the model that points to it, so it is also destroyed after it.
    EvalTableRecord record;
    std::unique_ptr<EvalTableModel> model;
};

TEST_F(EvalTableTest, DepthTimeAndNodesTexts)
{
    // The selective depth is added after a slash only when it is not 0. Depth 0 still prints as
    // "0", while -1 gives an empty cell.
    const struct {
        int depth, sel;
        const char* text;
    } depths[] = {{10, 0, "10"}, {10, 25, "10/25"}, {-1, 0, ""}, {0, 0, "0"}};
    for (const auto& c : depths) {
        EngineScore s;
        s.depth = c.depth;
        s.selDepth = c.sel;
        EXPECT_EQ(EvalTableModel::depthText(s), QString(c.text)) << c.depth << "/" << c.sel;
    }

    // Zero is empty, anything under 1000 shows as milliseconds, and above that fractions of a
    // second are cut, not rounded: 59999 is 00:59. Hours appear from 3600000 on and do not wrap at
    // a day, so 90000000 reads 25:00:00.
    const struct {
        int ms;
        const char* text;
    } times[] = {{0, ""},           {999, "999 ms"},        {1000, "00:01"},        {59999, "00:59"},
                 {61000, "01:01"},  {3599999, "59:59"},     {3600000, "1:00:00"},   {3661000, "1:01:01"},
                 {86399000, "23:59:59"}, {90000000, "25:00:00"}, {1, "1 ms"}};
    for (const auto& c : times) EXPECT_EQ(EvalTableModel::timeText(c.ms), QString(c.text)) << c.ms;

    // Plain mode shortens to K from 100000 and to M from 100000000; graphic mode writes the number
    // out up to and including 100000000. The division cuts off the rest, so 99999999 is 99999K and
    // not 100M.
    const struct {
        int64_t nodes;
        bool graphic;
        const char* text;
    } nodes[] = {{0, false, ""},
                 {99999, false, "99999"},
                 {100000, false, "100K"},
                 {100000, true, "100000"},
                 {123456789, false, "123M"},
                 {100000000, false, "100M"},
                 {100000000, true, "100000000"},
                 {100000001, true, "100M"},
                 {99999999, false, "99999K"},
                 {5000000000LL, false, "5000M"}};
    for (const auto& c : nodes) {
        EXPECT_EQ(EvalTableModel::nodesText(c.nodes, c.graphic), QString(c.text)) << c.nodes << " " << c.graphic;
    }
}

TEST_F(EvalTableTest, ScoreTextsAndWhiteView)
{
    // White's view turns the sign of a centipawn score when black moves first in the PV: 50
    // becomes -0.50, or -50 without the pawn unit. A mate score keeps its sign, as M-2 for black
    // shows, and a missing score gives an empty cell.
    const struct {
        int score;
        bool mate;
        bool unitPawn, whiteView;
        quorvel::Side side;
        const char* text;
    } cases[] = {
        {3, true, true, false, quorvel::Side::white, "M+3"},
        {-2, true, true, true, quorvel::Side::black, "M-2"},
        {50, false, true, true, quorvel::Side::black, "-0.50"},
        {50, false, false, true, quorvel::Side::black, "-50"},
        {50, false, true, false, quorvel::Side::black, "+0.50"},
        {35, false, true, true, quorvel::Side::white, "+0.35"},
        {-120, false, false, false, quorvel::Side::white, "-120"},
        {EngineScore::NoScore, false, true, false, quorvel::Side::white, ""},
    };
    for (const auto& c : cases) {
        settings->score_unit_pawn = c.unitPawn;
        settings->score_white_view = c.whiteView;
        EngineScore s = line(10, c.score);
        s.mating = c.mate;
        // The side comes from the PV's first mover.
        s.pv.resize(1);
        s.pv[0].move.piece = quorvel::Piece(quorvel::KING, c.side);
        lines({s});
        EXPECT_EQ(cell(0, EvalTableModel::scoreColumn), QString(c.text)) << c.score << " " << c.text;
    }
    // Without a PV the record's side counts.
    settings->score_unit_pawn = true;
    settings->score_white_view = true;
    record.side = quorvel::Side::black;
    // This line has an empty PV, so black comes from the record and 50 is turned to -0.50.
    lines({line(10, 50)});
    EXPECT_EQ(cell(0, EvalTableModel::scoreColumn), "-0.50");
}

TEST_F(EvalTableTest, TrendArrowsCompareOnlyLikeScores)
{
    // Whole centipawns keep the expected texts short.
    settings->score_unit_pawn = false;
    // 40 newer than 20: up; the older row has no arrow.
    lines({line(12, 40), line(11, 20)});
    EXPECT_EQ(cell(0, 2), "40 ⇧");
    EXPECT_EQ(cell(1, 2), "20");
    lines({line(12, 10), line(11, 20)});
    EXPECT_EQ(cell(0, 2), "10 ⇩");
    lines({line(12, 20), line(11, 20)});
    EXPECT_EQ(cell(0, 2), "20");
    // Other multipv lines are skipped.
    lines({line(12, 40, 1), line(12, 90, 2), line(11, 20, 1)});
    EXPECT_EQ(cell(0, 2), "40 ⇧");
    // This is the sole line with multipv 2, so it has no older line to be compared with.
    EXPECT_EQ(cell(1, 2), "90");
    // An unscored older line gives no arrow (its raw value would be huge).
    lines({line(12, 40), line(11, EngineScore::NoScore)});
    EXPECT_EQ(cell(0, 2), "40");
    // A mate against centipawns: no arrow.
    EngineScore mate = line(12, 3);
    mate.mating = true;
    lines({mate, line(11, 500)});
    EXPECT_EQ(cell(0, 2), "M+3");
    lines({line(12, 500), mate});
    EXPECT_EQ(cell(0, 2), "500");
    // Two mates compare.
    EngineScore mate2 = mate;
    mate2.score = 5;
    lines({mate, mate2});
    // The mate numbers themselves are compared: 3 after 5 is smaller, so the arrow points down.
    EXPECT_EQ(cell(0, 2), "M+3 ⇩");
}

TEST_F(EvalTableTest, RowCountColoursAndRoles)
{
    lines({line(3, 0), line(2, 10), line(1, 10)});
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 10);
    // A limit of zero or less counts as 1, so the newest line still shows.
    for (int count : {0, -5}) {
        settings->eval_count = count;
        EXPECT_EQ(model->rowCount(), 1) << count;
    }
    settings->eval_count = 2;
    EXPECT_EQ(model->rowCount(), 2);
    // The limit is raised far above the lines used below, so it cuts none of them off.
    settings->eval_count = 500;

    // Row 0 red for a first score of 0, only columns 0..8.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0xFF0000));
    EXPECT_EQ(model->data(model->index(0, 8), Qt::ForegroundRole).value<QColor>(), QColor(0xFF0000));
    EXPECT_FALSE(model->data(model->index(0, 9), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::ForegroundRole).isValid());
    // The newest line has no score, so the colour comes from the next one, whose 10 gives blue.
    // The dark theme uses a lighter blue for the same case.
    lines({line(3, EngineScore::NoScore), line(2, 10)});
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0x0000FF));
    settings->theme_gen_dark = true;
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0x8888FF));
    settings->theme_gen_dark = false;
    // Here the scored line is the fifth, behind four unscored ones, and row 0 stays uncoloured:
    // the search for a first score does not reach that far down.
    lines({line(5, EngineScore::NoScore), line(4, EngineScore::NoScore), line(3, EngineScore::NoScore),
           line(2, EngineScore::NoScore), line(1, 10)});
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::ForegroundRole).isValid());

    // These are Qt alignment flags added up: 128 centres vertically, plus 1 for left or 2 for
    // right. The PV is therefore left-aligned and the number column right-aligned.
    EXPECT_EQ(model->data(model->index(0, 9), Qt::TextAlignmentRole).toInt(), 129);
    EXPECT_EQ(model->data(model->index(0, 3), Qt::TextAlignmentRole).toInt(), 130);
    EXPECT_TRUE(model->data(model->index(0, 2), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->data(model->index(1, 2), Qt::FontRole).isValid());
    EXPECT_FALSE(model->data(model->index(0, 2), Qt::BackgroundRole).isValid());
    EXPECT_TRUE(model->data(model->index(1, 2), Qt::BackgroundRole).isValid());
    const QStringList headers = {"depth", "multipv", "score", "time", "nodes", "wdl", "tbhits", "nnue", "movesleft", "pv"};
    for (int c = 0; c < 10; c++) EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
    EXPECT_FALSE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // Outside the list: empty lines.
    EXPECT_TRUE(record.lineAt(99).empty());
    EXPECT_TRUE(record.lineAt(-1).empty());
}

TEST_F(EvalTableTest, PvCellAndStatisticsFields)
{
    // Squares count row by row from 0 at a8, so 52 to 36 is e2 to e4 and 12 to 28 is e7 to e5.
    EngineScore s = pvLine({{52, 36}, {12, 28}});
    s.id = 7;
    {
        // The inner block matters: lines() takes the same mutex, and a std::mutex must not be
        // locked twice by one thread, so this lock has to end before that call.
        std::lock_guard<std::mutex> lock(record.mutex);
        record.record.lc0FieldNames = {"N", "P", "Q"};
    }
    lines({s});
    EvalDelegate delegate(&record);
    // Plain: the model shows the text; the delegate nothing.
    EXPECT_FALSE(cell(0, 9).isEmpty());
    EXPECT_TRUE(delegate.htmlText(0).isEmpty());
    // Statistics of the line's own player: fields in the record's order,
    // missing names skipped, values escaped.
    s.lcStats.id = 7;
    s.lcStats.fields = {{"Q", "0.5"}, {"N", "<b>12</b>"}, {"X", "9"}};
    lines({s});
    // One of the two supplies the cell at a time: when the delegate has rich text, the model's
    // text is empty.
    EXPECT_TRUE(cell(0, 9).isEmpty());
    const QString html = delegate.htmlText(0);
    EXPECT_TRUE(html.endsWith("<br/><font color=\"#0000aa\">[N: &lt;b&gt;12&lt;/b&gt;, Q: 0.5]</font>")) << html.toStdString();
    // Statistics of another player do not count.
    s.lcStats.id = 8;
    lines({s});
    EXPECT_TRUE(delegate.htmlText(0).isEmpty());
    // None of the names present: no bracket.
    s.lcStats.id = 7;
    s.lcStats.fields = {{"X", "1"}};
    lines({s});
    EXPECT_FALSE(delegate.htmlText(0).contains("["));
    // The matching id is enough to make the delegate draw the cell, even when no field is left to
    // list.
    EXPECT_FALSE(delegate.htmlText(0).isEmpty());
}

TEST_F(EvalTableTest, PgnStopsAtTheFirstRefusedMove)
{
    EvalTableView view;
    // setModel takes no ownership; the local view is gone before the fixture destroys the model.
    view.setModel(model.get());
    // e4 e5, then an illegal move, then a legal-looking one.
    lines({pvLine({{52, 36}, {12, 28}, {0, 63}, {62, 45}})});
    // The third move, 0 to 63, is a8 to h1 and cannot be played. The PGN keeps the two moves
    // before it and drops the rest, so the g1 to f3 that follows must not turn up.
    const QString pgn = view.pgnOfRow(0);
    EXPECT_TRUE(pgn.contains("e4")) << pgn.toStdString();
    EXPECT_TRUE(pgn.contains("e5"));
    EXPECT_FALSE(pgn.contains("Nf3"));
    EXPECT_TRUE(view.pgnOfRow(5).isEmpty());
    EngineScore shallow = pvLine({{52, 36}});
    // Depth 0 alone empties the PGN, although the move itself could be played.
    shallow.depth = 0;
    lines({shallow});
    EXPECT_TRUE(view.pgnOfRow(0).isEmpty());
}

TEST_F(EvalTableTest, ExportsEscapeAndQuote)
{
    EvalTableView view;
    view.setModel(model.get());
    EngineScore s = pvLine({{52, 36}});
    s.wdlText = "300 500 200";
    // The FEN is replaced by text with angle brackets to show that the heading escapes it.
    s.fen = "<fen>";
    lines({s});
    EXPECT_EQ(view.cellAlign, "left");
    const QString html = view.table2Html();
    EXPECT_TRUE(html.contains("<p>FEN: &lt;fen&gt;</p>")) << html.toStdString();
    EXPECT_TRUE(html.contains("text-align:left;"));
    EXPECT_EQ(html.count("</table>"), 1);
    const QString csv = view.table2CSV();
    // The first CSV row repeats the column headers in the model's order and ends in CR LF.
    EXPECT_TRUE(csv.startsWith("depth,multipv,score,time,nodes,wdl,tbhits,nnue,movesleft,pv\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("300 500 200"));
    // No line with depth: no heading.
    lines({});
    EXPECT_TRUE(view.topHtmlBody().isEmpty());
}

}  // namespace
