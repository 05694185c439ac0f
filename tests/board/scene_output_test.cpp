// Scene: thinking arrows, book and tablebase bubbles and the status line.
#include "board/annotations/arrow.h"
#include "book/polyglot/bookpolyglot.h"
#include "common/testdata.h"
#include "engine/player/compplayer.h"
#include "scenetesthelper.h"

using namespace quorvel;
using namespace scenetest;

namespace {

// An engine that says what the test tells it.
class ScriptedPlayer : public CompPlayer {
public:
    ScriptedPlayer() : CompPlayer("scripted") {}
    bool isSafeToDeattach() const override { return true; }
    void prepareToDeattach() override {}
    // Wraps bare from and dest squares into an EngineScore and feeds it through addScore, so a
    // test can set up engine output without a running engine. The score carries the player's own
    // id, the same id the tests hand to showThinkingArrows.
    void line(int multiPv, const std::vector<std::pair<int, int>>& pv, int score = 30, int depth = 20)
    {
        EngineScore s;
        s.depth = depth;
        s.multiPv = multiPv;
        s.score = score;
        s.id = getIdNumber();
        for (auto [from, dest] : pv) {
            HistBasic h;
            // Black's replies get the same white piece of type 6 as White's moves; the arrow
            // checks read just the two squares.
            h.move = MoveFull(from, dest, 0, Piece(6, Side::white));
            s.pv.push_back(h);
        }
        addScore(s, false);
    }
};

// A scene whose game kind a test may set.
class ProbeScene : public Scene {
public:
    using Scene::Scene;
    void setKind(int type) { gameType = type; }
    // Sets the first and last ply of the analysed range, which the status text for kind 7 counts
    // against the ply shown.
    void setAnalysisRange(int from, int to)
    {
        analyseFromPly = from;
        analyseToPly = to;
    }
};

class SceneOutput : public SceneFixture {
protected:
    static std::vector<std::vector<int>> thinkingLines(BoardG* item, int id)
    {
        std::map<int, std::vector<int>> byLevel;
        std::vector<std::vector<int>> lines;
        std::vector<int> current;
        for (Arrow* a : item->arrows()) {
            if (a->type != arrowTypeThinking || a->id != id) continue;
            current.push_back(a->from * 100 + a->to);
        }
        lines.push_back(current);
        return lines;
    }
};

}  // namespace

// Feeds three five-move lines to a scripted engine and compares the arrows on the board with the
// moves at indexes 0, 2 and 4 of each line, then redraws under other settings.
TEST_F(SceneOutput, ThinkingArrowsTakeEveryOtherMoveOfEachLine)
{
    ClockAndBoard* view = makeView();
    view->scene()->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::normal, -1);
    BoardG* item = view->scene()->getBoardG();
    ScriptedPlayer engine;
    // Squares count from a8 = 0 along each rank down to h1 = 63, so 52 to 36 is e2e4 and 62 to 45
    // is g1f3. White's moves sit at the even indexes and Black's replies at the odd ones.
    const std::vector<std::pair<int, int>> pvs[3] = {
        {{52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}},
        {{51, 35}, {11, 27}, {50, 34}, {12, 20}, {57, 42}},
        {{62, 45}, {6, 21}, {54, 46}, {14, 22}, {61, 54}},
    };
    engine.line(1, {{48, 40}}, 10, 5);   // an older line of the same index: not drawn
    for (int i = 2; i >= 0; --i) engine.line(i + 1, pvs[i]);

    settings->arrow_thinking_mode = 3;
    view->scene()->showThinkingArrows(engine.getIdNumber(), &engine);
    // A multiset is needed because two lines share a move: 62 to 45 is third in the first line and
    // first in the last. Both arrows must be drawn, so key 6245 has to appear twice; a plain set
    // would hide a missing one.
    std::multiset<int> drawn;
    for (Arrow* a : item->arrows()) {
        if (a->type == arrowTypeThinking) drawn.insert(a->from * 100 + a->to);
    }
    std::multiset<int> expected;
    for (const auto& pv : pvs) {
        for (size_t i : {0u, 2u, 4u}) expected.insert(pv[i].first * 100 + pv[i].second);
    }
    EXPECT_EQ(drawn, expected);

    settings->arrow_thinking_oppSide = true;
    // The second call must replace the earlier arrows, not add to them: the total is still three
    // lines of three, where piling up would give 18.
    view->scene()->showThinkingArrows(engine.getIdNumber(), &engine);
    int count = 0;
    for (Arrow* a : item->arrows()) count += a->type == arrowTypeThinking;
    EXPECT_EQ(count, 9);

    // Mode 0 has to take away the nine arrows already on the board, not merely draw no new ones.
    settings->arrow_thinking_mode = 0;
    view->scene()->showThinkingArrows(engine.getIdNumber(), &engine);
    count = 0;
    for (Arrow* a : item->arrows()) count += a->type == arrowTypeThinking;
    EXPECT_EQ(count, 0);
}

TEST_F(SceneOutput, BookBubblesEqualTheBookBestHighlighted)
{
    const std::string path = "/usr/share/games/gnuchess/book.bin";
    if (!QFile::exists(QString::fromStdString(path))) GTEST_SKIP() << "gnuchess-book not installed";
    ClockAndBoard* view = makeView();
    Scene* scene = view->scene();
    scene->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::normal, -1);
    BookPolyglot book;
    book.loadData(path);
    std::vector<BookMove> moves;
    book.probe(scene->getGame()->getBoard(), moves, BookParam(), false, false);
    // With fewer moves the comparison of best and lesser moves below would say little.
    ASSERT_GT(moves.size(), 2u);
    // The probe result is stored on the game under this book first; the scene is then given just
    // the book to show.
    scene->getGame()->probeMap_set(&book, moves);
    scene->showBookProbe(&book);

    // The best value is found by a full scan, so the check doesn't rely on the order of the moves,
    // and moves that tie for best are all expected to be highlighted.
    int best = moves.front().hist.move.value;
    for (const BookMove& m : moves) best = std::max(best, m.hist.move.value);
    // Keyed by from * 100 + to, so e2e4 becomes 52 * 100 + 36 = 5236. Squares stay below 100, so
    // two different pairs can't share a key.
    std::map<int, std::pair<QString, bool>> shown;
    for (ArrowNumber* b : scene->getBoardG()->bubbles()) {
        if (b->id == book.bookId) shown[b->from * 100 + b->to] = {b->text, b->highlight};
    }
    // Equal sizes rule out extra bubbles; the lookups in the loop then show that no move lacks
    // one.
    ASSERT_EQ(shown.size(), moves.size());
    for (const BookMove& m : moves) {
        const auto it = shown.find(m.hist.move.from * 100 + m.hist.move.dest);
        ASSERT_NE(it, shown.end());
        EXPECT_EQ(it->second.first, QString::number(m.hist.move.value));
        EXPECT_EQ(it->second.second, m.hist.move.value == best);
        EXPECT_EQ(scene->getBoardG()->bubbles().front()->type, arrowTypeBook);
    }

    // The bubble flag off: the book's bubbles go.
    book.bubble = false;
    scene->showBookProbe(&book);
    for (ArrowNumber* b : scene->getBoardG()->bubbles()) EXPECT_NE(b->id, book.bookId);
}

TEST_F(SceneOutput, TablebaseBubbleTexts)
{
    struct Row {
        BookType kind;
        int value;
        const char* text;
    };
    // Values just short of a bound are shown as their distance from it. For egtb the bound is
    // 1000: 995 gives 1000 - 995 = 5, "C+5", and -990 gives "C-10". For online it is 30000: 29990
    // gives "M+10" and -29995 gives "M-5". The bound itself reads "W" or "L" for egtb, and 0 reads
    // "D" for both kinds.
    const std::vector<Row> rows = {
        {BookType::egtb, 1000, "W"},  {BookType::egtb, 995, "C+5"}, {BookType::egtb, 0, "D"},
        {BookType::egtb, -1000, "L"}, {BookType::egtb, -990, "C-10"}, {BookType::online, 29990, "M+10"},
        {BookType::online, -29995, "M-5"}, {BookType::online, 0, "D"},
    };
    ClockAndBoard* view = makeView();
    Scene* scene = view->scene();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        scene->createGame(ChessVariant::standard, SceneBasic::createFromFen, "4k3/8/8/3q4/8/8/4P3/4K3 w - - 0 1",
                          GameType::normal, -1);
        BookPolyglot book;
        // Changing the type is enough for the scene to treat this book as a tablebase; no file is
        // loaded.
        book.type = row.kind;
        BookMove m;
        m.hist.move = MoveFull(52, 44, 0, Piece(6, Side::white), row.value);
        scene->getGame()->probeMap_set(&book, {m});
        scene->showBookProbe(&book);
        const QList<ArrowNumber*> bubbles = scene->getBoardG()->bubbles();
        // Exactly one bubble also means that the previous row's bubble went with its game.
        ASSERT_EQ(bubbles.size(), 1);
        EXPECT_EQ(bubbles.front()->text.toStdString(), row.text);
        EXPECT_EQ(bubbles.front()->type, arrowTypeTablebase);
        // The colour follows the sign of the value alone, whatever the distance in the text.
        const unsigned colour = row.value > 0 ? settings->bubble_color_egtb_win
            : row.value == 0                  ? settings->bubble_color_egtb_draw
                                              : settings->bubble_color_egtb_lose;
        EXPECT_EQ(bubbles.front()->color, colour);
    }
    // Nine pieces besides the kings: opening bubbles with the plain value.
    scene->createGame(ChessVariant::standard, SceneBasic::createFromFen,
                      "4k3/pppp4/8/8/8/8/PPPPP3/4K3 w - - 0 1", GameType::normal, -1);
    BookPolyglot book;
    book.type = BookType::egtb;
    BookMove m;
    // The same kind and value gave "W" in the table above; with this many pieces the number is
    // shown as it is, and the bubble type is that of an opening book.
    m.hist.move = MoveFull(52, 44, 0, Piece(6, Side::white), 1000);
    scene->getGame()->probeMap_set(&book, {m});
    scene->showBookProbe(&book);
    ASSERT_EQ(scene->getBoardG()->bubbles().size(), 1);
    EXPECT_EQ(scene->getBoardG()->bubbles().front()->text, QString("1000"));
    EXPECT_EQ(scene->getBoardG()->bubbles().front()->type, arrowTypeBook);
}

TEST_F(SceneOutput, StatusTextTable)
{
    ProbeScene scene(boardPurposeEmbedded);
    scene.createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                     "[White \"New A\"]\n[Black \"New B\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 "
                     "6. Re1 b5 *\n",
                     GameType::unused2, -1);
    // Six full moves make 12 plies. The analysis texts below are worked out from this shown ply,
    // so it is checked first.
    ASSERT_EQ(plies(scene.getShowBoard()), 12);
    struct Row {
        int type;
        QString text;
    };
    // Plies 10 to 19 are ten in all, and ply 12 is the third of them: 12 - 10 + 1 = 3, hence "3 of
    // 10".
    scene.setAnalysisRange(10, 19);
    const std::vector<Row> rows = {
        {4, "VKA board"},  {6, "Computing board"}, {9, "Analysing on fly..."}, {7, "Analysing... 3 of 10"},
        {0, QString()},    {1, QString()},         {5, "Demo, win-draw-loss: 0-0-0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        scene.setKind(r.type);
        EXPECT_EQ(scene.specialString(), r.text);
    }
    // Ply 12 now lies before the start of the range, so there is no progress to report and the
    // text is empty.
    scene.setAnalysisRange(13, 19);
    scene.setKind(7);
    EXPECT_EQ(scene.specialString(), QString());
}
