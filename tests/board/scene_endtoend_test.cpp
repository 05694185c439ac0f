// A user at a board tab against Stockfish, by offscreen mouse, from the
// first move to the saved game; and the scene following an engine game.
#include <QDir>
#include <QFile>
#include <QProcess>

#include <dirent.h>
#include <unistd.h>

#include "uikit/config/configpath.h"
#include "board/annotations/arrow.h"
#include "board/item/boardg.h"
#include "board/texts/scoreindicator.h"
#include "board/texts/boardtext.h"
#include "board/view/tabboard.h"
#include "book/polyglot/bookpolyglot.h"
#include "common/testdata.h"
#include "engine/player/compplayer.h"
#include "scenetesthelper.h"

using namespace quorvel;
using namespace scenetest;

namespace {

// Child processes of this test that run the named program.
int childProcesses(const std::string& program)
{
    // Walks the numeric entries of /proc and reads the name and parent pid of each from its stat
    // file. Only direct children of this process count, so a grandchild is left out. If /proc
    // cannot be opened the result is 0.
    int count = 0;
    const std::string me = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* e = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        QFile stat(QString("/proc/%1/stat").arg(e->d_name));
        // A process may end between the directory listing and this open, so a stat file that has
        // gone is skipped rather than treated as an error.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLatin1(stat.readAll());
        // The name sits in parentheses and may itself hold spaces or ')', so the fields are split
        // only after the last ')'. For "812 (stockfish) S 77 ..." the rest becomes "S 77 ...",
        // where rest[0] is the state and rest[1] the parent pid, 77.
        const int close = text.lastIndexOf(')');
        const QString name = text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1);
        const QStringList rest = text.mid(close + 2).split(' ');
        // The name is matched as a substring, so a binary with a suffix after the program name
        // counts too. A child that has exited but has not been reaped still has a stat entry and
        // is still counted.
        if (rest.size() > 1 && rest[1].toStdString() == me && name.toStdString().find(program) != std::string::npos) {
            ++count;
        }
    }
    closedir(proc);
    return count;
}

// Fixture for whole-game tests. It swaps the global config path and time control for the length of
// one test and owns the tabs the test opens.
class SceneEndToEnd : public SceneFixture {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the globals saved here are put back
        // while the base fixture is still in place.
        SceneFixture::SetUp();
        savedConfigPath = mainConfigPath;
        mainConfigPath = QString::fromStdString(dir.file(""));
        if (!mainConfigPath.endsWith('/')) mainConfigPath += '/';
        savedTimeControl = gameMng.timeControllerRecord;
    }
    void TearDown() override
    {
        // The tabs go before the globals are restored, so closing a tab still runs under the
        // test's own config path and time control.
        tabs.clear();
        gameMng.timeControllerRecord = savedTimeControl;
        mainConfigPath = savedConfigPath;
        SceneFixture::TearDown();
    }
    TabBoard* makeTab()
    {
        // The fixture keeps ownership and the caller gets a plain pointer that is valid until
        // tabs.clear(). As the vector holds unique_ptrs, opening another tab does not move the
        // earlier ones.
        tabs.push_back(std::make_unique<TabBoard>());
        TabBoard* tab = tabs.back().get();
        tab->resize(700, 800);
        tab->show();
        // This has to be EXPECT: a fatal gtest assertion returns without a value and does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab));
        tab->scene()->currentTab = true;
        return tab;
    }
    static void clockFor(TimeControlMode mode, double seconds)
    {
        // Starting from a fresh record drops whatever an earlier call left, which matters where
        // one test sets two clocks in turn. Call it before createGame.
        gameMng.timeControllerRecord = TimeControllerRecord();
        gameMng.timeControllerRecord.timeController.setup(mode, 0, seconds, 0, 0.5);
    }
    // A legal move of the side to move: a book move when the book knows the
    // position, else the first legal one.
    static Move chooseMove(BoardCore* show, BookPolyglot* book)
    {
        // A null book, or one without the position, leaves the list empty, and the choice falls
        // through to the move generator.
        std::vector<BookMove> moves;
        if (book) book->probe(show, moves, BookParam(), false, false);
        if (!moves.empty()) return Move(moves.front().hist.move.from, moves.front().hist.move.dest, 0);
        std::vector<MoveFull> legal;
        show->genLegalOnly(legal, show->side);
        for (const MoveFull& m : legal) {
            // A promotion may need a piece chosen after the drop, so one is returned only when no
            // other move is legal. With no legal move at all the result is Move::illegalMove, and
            // the caller checks isValid() before dragging.
            if (m.promotion == 0) return m;
        }
        return legal.empty() ? Move::illegalMove : Move(legal.front());
    }
    ClockAndBoard* board(TabBoard* tab) { return tab->clockAndBoard(); }

    QString savedConfigPath;
    TimeControllerRecord savedTimeControl;
    std::vector<std::unique_ptr<TabBoard>> tabs;
};

}  // namespace

// Plays three full moves, then checks in turn the clocks, the drawn board, the auto-saved PGN and
// the end of the engine process.
TEST_F(SceneEndToEnd, HumanAgainstStockfishByMouse)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    EngineConfigs configs;
    configs.add("scene-e2e-sf", sf);
    settings->arrow_thinking_mode = 3;
    settings->clock_position = 0;
    settings->threat_moves = true;
    BookPolyglot book;
    const std::string bookPath = "/usr/share/games/gnuchess/book.bin";
    const bool haveBook = QFile::exists(QString::fromStdString(bookPath));
    if (haveBook) book.loadData(bookPath);

    clockFor(TimeControlMode::allmoves, 30);
    TabBoard* tab = makeTab();
    Scene* scene = tab->scene();
    // The Black tag repeats the name registered in configs, which is how the engine gets its seat.
    // The getType() check below confirms it.
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"hm::Human\"]\n[Black \"scene-e2e-sf\"]\n\n*\n", GameType::normal, -1);
    Game* g = scene->getGame();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->getPlayer(Side::black)->getType(), PlayerType::engine);
    // The game stays paused once the engine is ready. Nothing here calls flipPause() or
    // kickStart(): the first drag sets it going, and the state is checked to be playing after the
    // loop.
    ASSERT_TRUE(waitUntil([&] { return g->getState() == GameState::pausing; }, 20000)) << int(g->getState());
    EXPECT_GE(childProcesses("stockfish"), 1);

    int moveSignals = 0;
    // The comparison adds 1 for a real move and 0 for a signal with a negative from square. Three
    // human moves and three answers must therefore give exactly 6.
    QObject::connect(scene, &Scene::signalMoveMade, [&](int, const MoveFull& m) { moveSignals += m.from >= 0; });
    const double whiteTimeAtStart = g->getTimeLeft(Side::white);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Move m = chooseMove(scene->getShowBoard(), haveBook ? &book : nullptr);
        ASSERT_TRUE(m.isValid());
        spin(900);   // the human's clock runs
        drag(board(tab), m.from, m.dest);
        ASSERT_TRUE(waitUntil([&] { return plies(g->getBoard()) == 2 * i + 1; }, 3000));
        ASSERT_TRUE(waitUntil([&] { return plies(g->getBoard()) == 2 * i + 2; }, 30000)) << "Stockfish did not answer";
        // The scene shows its own board, which can lag behind the game's. It has to catch up
        // before the next round, because chooseMove() reads the shown board and the drag acts on
        // it. For i = 1 the three waits expect 3, 4 and 4 plies.
        ASSERT_TRUE(waitUntil([&] { return plies(scene->getShowBoard()) == 2 * i + 2; }, 5000));
    }
    EXPECT_EQ(moveSignals, 6);
    // The loop idles 900 ms before each human move, 2.7 s in all, so a drop of more than half a
    // second leaves a wide margin for a slow start of the clock.
    EXPECT_LT(g->getTimeLeft(Side::white), whiteTimeAtStart - 0.5);
    EXPECT_LT(g->getTimeLeft(Side::black), 30.0);
    EXPECT_EQ(g->getState(), GameState::playing);

    // The picture: clocks, last-move marks, the engine's arrows, book bubbles.
    auto* engine = dynamic_cast<CompPlayer*>(g->getPlayer(Side::black));
    ASSERT_NE(engine, nullptr);
    scene->showThinkingArrows(engine->getIdNumber(), engine);
    std::vector<BookMove> bookMoves;
    if (haveBook) book.probe(g->getBoard(), bookMoves, BookParam(), false, false);
    // Without a book, or once the game has left it, up to three legal moves with the values 10, 20
    // and 30 take the place of book moves, so there is still something to draw.
    if (bookMoves.empty()) {
        std::vector<MoveFull> legal;
        scene->getShowBoard()->genLegalOnly(legal, scene->getShowBoard()->side);
        for (size_t k = 0; k < legal.size() && k < 3; ++k) {
            BookMove bm;
            bm.hist.move = legal[k];
            bm.hist.move.value = int(10 * (k + 1));
            bookMoves.push_back(bm);
        }
    }
    // The moves are stored on the game first and shown second. Both calls take the same book
    // address, so the scene is asked for the entry just stored.
    g->probeMap_set(&book, bookMoves);
    scene->showBookProbe(&book);
    scene->showMoveArrow(52, 36, 0xaa0000ffu);
    spin(100);
    const QString picture = QDir::current().absoluteFilePath("scene-board-tab.png");
    // Only the saving is checked, not the pixels. The picture stays in the working directory for a
    // person to look at.
    ASSERT_TRUE(tab->grab().save(picture)) << picture.toStdString();
    std::cout << "board tab picture: " << picture.toStdString() << std::endl;

    // The auto-saved game reads cleanly.
    const QString autoPath = Scene::autoSaveGamePath();
    ASSERT_TRUE(QFile::exists(autoPath));
    QProcess check;
    check.start("/usr/games/pgn-extract", {"-r", autoPath});
    // If the checker cannot be started, this part is skipped and the test goes on. "rror" matches
    // both "Error" and "error" in its output.
    if (check.waitForStarted(5000)) {
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), 0);
        EXPECT_FALSE(check.readAllStandardError().contains("rror")) << autoPath.toStdString();
    }

    // The tab closes: the game goes back and Stockfish is gone.
    tabs.clear();
    // The engine process may take a while to end after its tab is destroyed, so the count is
    // polled instead of read once.
    EXPECT_TRUE(waitUntil([] { return childProcesses("stockfish") == 0; }, 15000));
}

TEST_F(SceneEndToEnd, TheEvaluationBarHoldsAfterAHumanMove)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    EngineConfigs configs;
    configs.add("scene-e2e-bar", sf);
    settings->score_indicator_mode = 2;
    clockFor(TimeControlMode::movetime, 0.2);
    TabBoard* tab = makeTab();
    Scene* scene = tab->scene();
    ASSERT_TRUE(scene->getBoardG()->isScoreIndicatorVisible());
    // Black has no queen: the engine's score stays far on White's side.
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"hm::Human\"]\n[Black \"scene-e2e-bar\"]\n"
                      "[FEN \"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n[SetUp \"1\"]\n\n*\n",
                      GameType::normal, -1);
    Game* g = scene->getGame();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitUntil([&] { return g->getState() == GameState::pausing; }, 20000)) << int(g->getState());
    const ScoreIndicator* bar = scene->getBoardG()->getScoreIndicator();
    // No search has run yet, so the bar starts at 0. The pointer belongs to the scene's board item
    // and must not be used after tabs.clear().
    EXPECT_EQ(bar->score, 0);

    // The bar as soon as each human move is shown, and after each answer.
    std::vector<int> atHumanMove;
    const struct {
        int from, dest;
    } humanMoves[] = {{52, 36}, {51, 35}};   // e2e4, d2d4
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const int ply = int(2 * i);
        drag(board(tab), humanMoves[i].from, humanMoves[i].dest);
        ASSERT_TRUE(waitUntil([&] { return plies(scene->getShowBoard()) == ply + 1; }, 3000));
        // Sampled as soon as the human move is on the shown board. The first sample precedes any
        // engine score, so only the second is checked below.
        atHumanMove.push_back(bar->score);
        ASSERT_TRUE(waitUntil([&] { return plies(scene->getShowBoard()) == ply + 2; }, 30000)) << "no answer";
        spin(100);
        // The engine plays Black and is a queen down, so from its own side the score is bad. A
        // large positive value shows that the bar counts from White's side.
        EXPECT_GT(bar->score, 500) << "after the engine's answer";
    }
    // The second human move came after a scored engine move: the bar kept it.
    ASSERT_GE(atHumanMove.size(), 2u);
    EXPECT_GT(atHumanMove[1], 500);
    tabs.clear();
    EXPECT_TRUE(waitUntil([] { return childProcesses("stockfish") == 0; }, 15000));
}

TEST_F(SceneEndToEnd, MateInOneByMouseAndATimeOut)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    EngineConfigs configs;
    configs.add("scene-e2e-sf2", sf);
    clockFor(TimeControlMode::allmoves, 60);
    {
        TabBoard* tab = makeTab();
        tab->scene()->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                                 "[White \"hm::Human\"]\n[Black \"scene-e2e-sf2\"]\n[FEN \"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\"]\n"
                                 "[SetUp \"1\"]\n\n*\n",
                                 GameType::normal, -1);
        Game* g = tab->scene()->getGame();
        ASSERT_TRUE(waitUntil([&] { return g->getState() == GameState::pausing; }, 20000));
        // Ra1-a8 is mate on the back rank: Black's own pawns on f7, g7 and h7 shut the king in on
        // g8.
        drag(board(tab), 56, 0);
        ASSERT_TRUE(waitUntil([&] { return resultOf(g->getBoard()).result != ResultType::noresult; }, 5000));
        EXPECT_EQ(resultType2String(resultOf(g->getBoard()).result, false), "1-0");
        EXPECT_EQ(resultOf(g->getBoard()).reason, ReasonType::mate);
        // The result text is drawn by the scene after the game board has its result, so it gets a
        // wait of its own.
        ASSERT_TRUE(waitUntil([&] { return tab->scene()->getBoardG()->getResultText()->getResultString() == "1-0"; },
                              3000));
    }
    tabs.clear();
    // A normal game never flags a human; a tournament game shown on a tab does.
    clockFor(TimeControlMode::allmoves, 2);
    {
        TabBoard* tab = makeTab();
        tab->scene()->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                                 "[White \"hm::Human\"]\n[Black \"scene-e2e-sf2\"]\n\n*\n", GameType::tournament, -1);
        Game* g = tab->scene()->getGame();
        // Unlike the normal games above, this one is started explicitly, and the drag waits until
        // it is playing.
        g->kickStart();
        ASSERT_TRUE(waitUntil([&] { return g->getState() == GameState::playing; }, 20000)) << int(g->getState());
        drag(board(tab), 52, 36);
        // At two plies, e2-e4 and the answer, White is to move again with what is left of its 2
        // seconds. The 15 second limit below is ample for the clock to run out.
        ASSERT_TRUE(waitUntil([&] { return plies(g->getBoard()) == 2; }, 15000));
        // The human never moves again.
        ASSERT_TRUE(waitUntil([&] { return resultOf(g->getBoard()).result != ResultType::noresult; }, 15000));
        EXPECT_EQ(resultType2String(resultOf(g->getBoard()).result, false), "0-1");
        EXPECT_EQ(resultOf(g->getBoard()).reason, ReasonType::timeout);
        EXPECT_TRUE(waitUntil([&] { return tab->scene()->getBoardG()->getResultText()->getResultString() == "0-1"; },
                              3000));
        // The scene lets go of the game before it is handed back to the manager. g is not used
        // after that.
        tab->scene()->setupViewState(SceneBasic::viewStateNone);
        gameMng.returnGame(g);
    }
    tabs.clear();
    EXPECT_TRUE(waitUntil([] { return childProcesses("stockfish") == 0; }, 15000));
}

TEST_F(SceneEndToEnd, FollowingAnEngineGame)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    EngineConfigs configs;
    configs.add("scene-follow-a", sf);
    configs.add("scene-follow-b", sf);
    clockFor(TimeControlMode::movetime, 0.2);
    TabBoard* tab = makeTab();
    Scene* scene = tab->scene();
    int moveSignalCount = 0;
    QObject::connect(scene, &Scene::signalMoveMade, [&](int, const MoveFull& m) { moveSignalCount += m.from >= 0; });
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"scene-follow-a\"]\n[Black \"scene-follow-b\"]\n\n*\n", GameType::normal, -1);
    Game* g = scene->getGame();
    ASSERT_TRUE(waitUntil([&] { return g->getState() == GameState::pausing; }, 20000));
    // flipPause() is a toggle, so the calls in this test must alternate: start here, pause,
    // resume, pause. One call more or less would reverse the rest.
    g->flipPause();
    ASSERT_TRUE(waitUntil([&] { return plies(g->getBoard()) >= 4; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return plies(scene->getShowBoard()) == plies(g->getBoard()); }, 5000));

    // Stepping back while the game stands still, so no move races the step.
    g->flipPause();
    // A move takes 0.2 s, so 400 ms lets one that was under way at the pause arrive before the ply
    // count is read.
    spin(400);
    const int at = plies(g->getBoard());
    ASSERT_TRUE(waitUntil([&] { return plies(scene->getShowBoard()) == at; }, 5000));
    scene->goPrev();
    EXPECT_FALSE(scene->followGame);
    ASSERT_TRUE(waitUntil([&] { return plies(scene->getShowBoard()) == at - 1; }, 3000));
    settle(board(tab));
    g->flipPause();
    // With at = 4 the view shows 3 plies while the game runs on to 6 or more. The view must still
    // show 3 afterwards, and the short spin gives a wrong update time to appear.
    ASSERT_TRUE(waitUntil([&] { return plies(g->getBoard()) >= at + 2; }, 30000));
    spin(300);
    EXPECT_EQ(plies(scene->getShowBoard()), at - 1);
    EXPECT_FALSE(scene->followGame);

    scene->goLast();
    EXPECT_TRUE(scene->followGame);
    const int later = plies(g->getBoard());
    // Two more plies after goLast() prove that the view follows new moves and did not merely jump
    // to the end once.
    ASSERT_TRUE(waitUntil([&] { return plies(g->getBoard()) >= later + 2; }, 30000));
    g->flipPause();
    spin(400);
    EXPECT_TRUE(waitUntil([&] { return plies(scene->getShowBoard()) == plies(g->getBoard()); }, 5000));
    // Each move is signalled once, including those made while the view was stepped back. goPrev()
    // and goLast() add nothing to the count.
    EXPECT_EQ(moveSignalCount, plies(g->getBoard()));
    tabs.clear();
    EXPECT_TRUE(waitUntil([] { return childProcesses("stockfish") == 0; }, 15000));
}

TEST_F(SceneEndToEnd, AnalysisOnTheFly)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    EngineConfigs configs;
    // MultiPV 3 makes the engine report three lines at once, which the arrow limits below depend
    // on.
    configs.add("scene-ana-sf", sf, Protocol::uci, {{"MultiPV", 3}});
    settings->analysis_analysers = QStringList{"scene-ana-sf"};
    settings->arrow_thinking_mode = 3;
    TabBoard* tab = makeTab();
    Scene* scene = tab->scene();
    scene->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::normal, -1);
    Game* g = scene->getGame();
    ASSERT_TRUE(waitUntil([&] { return g->getState() >= GameState::pausing; }, 5000));
    std::vector<bool> changes;
    QObject::connect(scene, &Scene::signalAnalyseChanged, [&](bool on) { changes.push_back(on); });

    scene->analyseOnTheFly();
    EXPECT_EQ(g->getGameType(), GameType::onTheFlyAnalysis);
    EXPECT_EQ(scene->specialString(), QString("Analysing on fly..."));
    auto thinking = [&] {
        int n = 0;
        for (Arrow* a : scene->getBoardG()->arrows()) n += a->type == arrowTypeThinking;
        return n;
    };
    // Only arrows of the thinking type are counted. For three lines, the limits of 6 and 9 come to
    // two or three arrows per line.
    ASSERT_TRUE(waitUntil([&] { return thinking() >= 6; }, 20000)) << thinking();
    EXPECT_LE(thinking(), 9);

    ASSERT_TRUE(scene->analyseGameStop());
    ASSERT_TRUE(waitUntil([&] { return changes.size() >= 2; }, 5000));
    // The exact comparison also catches a repeated signal: one start and one stop, in that order.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    // Analysis runs on the same Game object, so stopping has to bring back its former type and
    // clear the scene's status text.
    EXPECT_EQ(g->getGameType(), GameType::normal);
    EXPECT_EQ(scene->specialString(), QString());
    tabs.clear();
    EXPECT_TRUE(waitUntil([] { return childProcesses("stockfish") == 0; }, 15000));
}
