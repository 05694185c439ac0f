// The move list's HTML: running text and table layout, numbers, variations,
// comments (escaped, red words), symbols, results and the opening name.
#include <memory>

#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "panels/movelist/movelistbasic.h"

namespace {

using quorvel::BoardCore;

class MoveListTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        list = std::make_unique<MoveListBasic>();
        list->resize(300, 400);   // four columns in table layout
    }
    void TearDown() override
    {
        list.reset();
        SettingsFixture::TearDown();
    }

    // A board after the coordinate moves from the FEN (empty: the start).
    static std::unique_ptr<BoardCore> board(const std::vector<std::pair<int, int>>& moves, const std::string& fen = "")
    {
        std::unique_ptr<BoardCore> b(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
        b->newGame(fen);
        for (auto [from, dest] : moves) EXPECT_TRUE(b->checkMake(from, dest, 0)) << from << "-" << dest;
        return b;
    }

    // The moves part of the HTML, after the opening paragraph.
    QString moves(BoardCore* b, unsigned long ply)
    {
        list->setupMoveList(b, ply);
        QString html = list->renderHtml();
        const int end = html.indexOf("</p>");
        return end >= 0 ? html.mid(end + 4) : html;
    }

    std::unique_ptr<MoveListBasic> list;
};

// e2e4 e7e5 g1f3 as squares (a8 = 0).
const std::vector<std::pair<int, int>> e4e5Nf3 = {{52, 36}, {12, 28}, {62, 45}};

TEST_F(MoveListTest, RunningTextGolden)
{
    auto b = board(e4e5Nf3);
    EXPECT_EQ(moves(b.get(), 2).toStdString(),
              "<a class='m'>1.</a><a class='m' href='0'> e4 </a>\n "
              "<a class='cur' href='1'>&nbsp;e5&nbsp;</a>\n "
              "<a class='l'>2.</a><a class='l' href='2'> Nf3 </a>\n ");
}

TEST_F(MoveListTest, TableLayoutAndColumns)
{
    settings->move_list_onePerLineMode = true;
    auto b = board(e4e5Nf3);
    const QString html = moves(b.get(), 3);
    // 300 px: 2 x (300 / 140) = 4 cells a row; Black's move stands after a
    // blank cell; the row closes after record 3.
    EXPECT_EQ(html.toStdString(),
              "<table><tr><td><a class='m'>1.</a></td><td ><a class='m' href='0'> e4 </a>\n</td>"
              "<td>&nbsp;</td><td ><a class='m' href='1'> e5 </a>\n</td><tr><td><a class='m'>2.</a></td>"
              "<td ><a class='cur' href='2'>&nbsp;Nf3&nbsp;</a>\n</td></tr>\n</table>");
    // An empty history is an empty table.
    auto empty = board({});
    EXPECT_EQ(moves(empty.get(), 0), "<table></table>");
}

TEST_F(MoveListTest, OneColumnPutsBlackInTheThirdCell)
{
    settings->move_list_onePerLineMode = true;
    settings->notation = 6;   // reached only by setting the member
    auto b = board({{52, 36}, {12, 28}});
    const QString html = moves(b.get(), 0);
    EXPECT_TRUE(html.contains("<tr><td><a class='l'>1.</a></td><td ><a class='l' href='0'> e2e4 </a>\n</td></tr>\n"
                              "<td>&nbsp;</td><td>&nbsp;</td><td ><a class='l' href='1'> e7e5 </a>\n</td></tr>\n"))
        << html.toStdString();
}

TEST_F(MoveListTest, BlackFirstGameAndBlackVariationStart)
{
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    auto b = board({{12, 28}, {62, 45}}, fen);
    // Running text: no number before Black's first move.
    const QString html = moves(b.get(), 2);
    EXPECT_TRUE(html.startsWith("<a class='m' href='0'> e5 </a>\n <a class='m'>2.</a>")) << html.toStdString();
    settings->move_list_onePerLineMode = true;
    const QString table = moves(b.get(), 2);
    EXPECT_TRUE(table.startsWith("<table><td>&nbsp;</td><td ><a class='m' href='0'> e5 </a>\n</td><tr>")) << table.toStdString();

    // A variation that starts with a black move (standing after the move it
    // replaces): "1...&nbsp;" in its block, and the main line goes on
    // numbered after it.
    settings->move_list_onePerLineMode = false;
    auto v = board({{52, 36}, {12, 28}, {62, 45}});
    quorvel::Hist alt = v->getHistAt(1);
    alt.vr.level = 1;
    alt.vr.index = 1;
    alt.vr.flag = 1;
    v->histList.insert(v->histList.begin() + 2, alt);
    const QString var = moves(v.get(), 0);
    EXPECT_EQ(var.toStdString(),
              "<a class='l'>1.</a><a class='l' href='0'> e4 </a>\n <a class='l' href='1'> e5 </a>\n "
              "<div style='margin-left: 30px'><a class='vl'>1...&nbsp;</a><a class='vl' href='2'> e5 </a>\n "
              "</div><a class='l'>2.</a><a class='l' href='3'> Nf3 </a>\n ");
}

TEST_F(MoveListTest, CommentsAreEscapedAndBlundersRed)
{
    auto b = board(e4e5Nf3);
    b->histList[0].comment = "<b>x</b> a blunder & Blunder";
    b->histList[1].mes = quorvel::MoveEvaluationSymbol::mistake;
    b->gameComment = "lead <i>in</i>";
    const QString html = moves(b.get(), 0);
    EXPECT_TRUE(html.contains("&lt;b&gt;x&lt;/b&gt; a <span class='redword'>blunder</span> &amp; "
                              "<span class='redword'>Blunder</span>"))
        << html.toStdString();
    EXPECT_FALSE(html.contains("<b>x</b>"));
    EXPECT_TRUE(html.contains("<span class='comment'> {lead &lt;i&gt;in&lt;/i&gt;}</span><br/>\n"));
    EXPECT_TRUE(html.contains("<a class='l' href='1'> e5 <span class='evaluation'>?</span> \n </a>"));
    // Shown as text in the document.
    list->setupMoveList();
    EXPECT_TRUE(list->toPlainText().contains("<b>x</b>"));

    settings->move_list_commentMode = false;
    EXPECT_FALSE(moves(b.get(), 0).contains("blunder"));
}

TEST_F(MoveListTest, ACommentOpeningASideLineStandsBeforeItsFirstMove)
{
    // As read from a game's text, in both layouts; hidden with the comments.
    std::unique_ptr<BoardCore> b(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
    b->newGame("");
    ASSERT_TRUE(quorvel::Game::parsePGNString(
        *b, "[Event \"x\"]\n\n1. e4 {after e4} ({Or <this>} 1. d4 d5) 1... e5 *\n"));
    ASSERT_EQ(b->histList.size(), 4u);
    for (bool table : {false, true}) {
        SCOPED_TRACE(table ? "table" : "running text");
        settings->move_list_onePerLineMode = table;
        settings->move_list_commentMode = true;
        list->setupMoveList(b.get(), 0);
        const QString shown = list->toPlainText().simplified();
        EXPECT_TRUE(shown.contains("{after e4}")) << shown.toStdString();
        EXPECT_LT(shown.indexOf("{after e4}"), shown.indexOf("{Or <this>}")) << shown.toStdString();
        EXPECT_LT(shown.indexOf("{Or <this>}"), shown.indexOf("d4")) << shown.toStdString();
        settings->move_list_commentMode = false;
        list->setupMoveList(b.get(), 0);
        EXPECT_FALSE(list->toPlainText().contains("Or")) << list->toPlainText().toStdString();
    }
}

TEST_F(MoveListTest, ResultReasonAndOpeningName)
{
    auto b = board(e4e5Nf3);
    b->result = quorvel::Result(quorvel::ResultType::win, quorvel::ReasonType::extracomment, "<won>");
    list->setupMoveList(b.get(), 3);
    const QString html = list->renderHtml();
    EXPECT_TRUE(html.contains("<br/>1-0 <span class='comment'> {&lt;won&gt;}</span> \n")) << html.toStdString();
    // The opening paragraph comes first and ends with the result.
    if (html.startsWith("<p><span class='brief'>")) {
        EXPECT_TRUE(html.contains(", 1-0 &lt;won&gt;</span></p>")) << html.toStdString();
    }
    b->result = quorvel::Result(quorvel::ResultType::draw, quorvel::ReasonType::repetition);
    list->setupMoveList(b.get(), 3);
    EXPECT_TRUE(list->renderHtml().contains("<br/>1/2-1/2 <span class='comment'> {repetition}</span> \n"));

    list->headline = "Editing";
    EXPECT_TRUE(list->renderHtml().startsWith("<h3 style='color:red'>Editing</h3>"));
}

// The opening named above the moves is that of the position after the last
// move, so the move that decides a code shows it at once.
TEST_F(MoveListTest, OpeningNameFollowsTheLastMove)
{
    struct Case {
        const char* line;
        const char* brief;   // empty: no opening paragraph
    };
    const Case cases[] = {
        {"", ""},
        {"e2e4", "B00;King's pawn opening"},
        {"e2e4 e7e5", "C20;King's pawn game"},
        {"e2e4 e7e5 g1f3 b8c6 f1c4", "C50;King's pawn game"},
        {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5", "C50;Giuoco Piano"},
        {"d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7", "D53;QGD; 4.Bg5 Be7"},
        // A move that leaves the table keeps the last opening met.
        {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 h2h4 h7h5", "C50;Giuoco Piano"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> moves;
        for (const QString& m : QString(c.line).split(' ', Qt::SkipEmptyParts)) {
            auto square = [&m](int at) { return ('8' - m[at + 1].toLatin1()) * 8 + (m[at].toLatin1() - 'a'); };
            moves.push_back({square(0), square(2)});
        }
        auto b = board(moves);
        list->setupMoveList(b.get(), moves.size());
        const QString html = list->renderHtml();
        const QString brief = QStringLiteral("<p><span class='brief'>%1</span></p>").arg(c.brief);
        if (*c.brief) {
            EXPECT_TRUE(html.startsWith(brief)) << c.line << ": " << html.left(120).toStdString();
        } else {
            EXPECT_FALSE(html.contains("class='brief'")) << html.toStdString();
        }
    }
}

TEST_F(MoveListTest, StyleSheetFollowsTheSettings)
{
    const QString sheet = MoveListBasic::setupStyleSheet();
    EXPECT_TRUE(sheet.contains(".m { color: #ff000000; font-family: Arial;font-size:18px;;}")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(".comment { color:#ff008800;font-size:13px;}"));
    EXPECT_TRUE(sheet.contains(".brief { color: darkblue; font-family: Times; font-size:16px;}"));
    settings->move_list_fontSize = 2;   // at least 4
    settings->move_list_colorMain = 0x00123456;
    const QString small = MoveListBasic::setupStyleSheet();
    EXPECT_TRUE(small.contains(".m { color: #123456; font-family: Arial;font-size:6px;;}")) << small.toStdString();
    EXPECT_TRUE(small.contains(".comment { color:#ff008800;font-size:1px;}"));
}

TEST_F(MoveListTest, NoBoardShowsNothing)
{
    EXPECT_TRUE(list->renderHtml().isEmpty());
    list->setupMoveList();
    EXPECT_TRUE(list->toPlainText().isEmpty());
}

}  // namespace

namespace {

std::unique_ptr<BoardCore> readGame(const std::string& text)
{
    std::unique_ptr<BoardCore> b(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
    b->newGame("");
    quorvel::PgnRecord record;
    record.moves = text;
    EXPECT_TRUE(b->fromMoveList(record, quorvel::Notation::san, 0)) << text;
    return b;
}

}  // namespace

// A game read from its text shows its moves, comments, symbols and side
// lines (nested too) in the order the text has them.
TEST_F(MoveListTest, AReadGameShowsItsTextInOrder)
{
    auto b = readGame("{Start} 1. e4 {best by test} e5 $2 (1... c5 {Sicilian} 2. Nf3 (2. c3 $1 d5) 2... d6) "
                      "2. Nf3 $1 Nc6 (2... d6 {Philidor} 3. d4) 3. Bb5 {Spanish} a6 $5 *");
    list->setupMoveList(b.get(), 0);
    const QString text = list->toPlainText().simplified();
    EXPECT_TRUE(text.startsWith("C60;Ruy Lopez")) << text.toStdString();
    const QString shown = text.mid(text.indexOf("{Start}"));
    EXPECT_EQ(shown, "{Start} 1. e4 {best by test} e5 ? 1... c5 {Sicilian} 2. Nf3 2. c3 ! d5 2... d6 2. Nf3 ! Nc6 "
                     "2... d6 {Philidor} 3. d4 3. Bb5 {Spanish} a6 !?")
        << shown.toStdString();
}
