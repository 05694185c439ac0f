// Scene: creating and attaching games, releasing them, saving, sounds,
// spoken moves and the status line.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdlib>

#include "uikit/config/configpath.h"
#include "board/scene/scene.h"
#include "common/testdata.h"
#include "core/base/enums.h"
#include "common/modalanswer.h"
#include "engine/player/player.h"
#include "engine/pool/playermng.h"
#include "game/tourmng/tourmng.h"
#include "scenetesthelper.h"
#include "uikit/lib/stringlib.h"

using namespace quorvel;
using namespace scenetest;

namespace {

// Drives a board's scene through real views and checks the game it holds, the files it writes and
// the sounds or speech it gives out. The usual path is makeView, then createGame or newGame,
// sometimes a drag, then checks on the game, its board, a saved file or a recorder. Games live in
// the shared managers gameMng and tourMng, so tests follow them by id after a view lets go.
// Results that may arrive later are polled with waitUntil, while a check that nothing happens
// follows a call directly or after a spin. The fixtures share the setup of SceneFixture, and
// SceneSaving also redirects the configuration folder.
class SceneBinding : public SceneFixture {};

// One row of the creation table: the arguments for createGame first, then what the new game must
// show. Rows are filled by position, so a new or moved field means changing each row in the same
// order.
struct CreateCase {
    const char* label;
    SceneBasic::CreateGameType how;
    std::string text;
    // This is the variant handed to createGame, while boardVariant is the one the board must end
    // up with. They differ in the "variant tag" row, where standard goes in and the tag in the
    // text turns the board into chess960.
    ChessVariant variant;
    std::string white, black;
    std::string startFen;   // empty: the variant's start position
    int plies;
    ResultType result;
    ReasonType reason;
    std::string comment;
    std::vector<std::pair<PGNTag, std::string>> extraTags;
    ChessVariant boardVariant;
};

}  // namespace

TEST_F(SceneBinding, CreateGameTable)
{
    // The "*" site and the empty round are there to be dropped: the expected tags are Event,
    // Termination and ECO. White, Black, Result and Variant are missing from that list too, being
    // checked through the players, the result and the board. The unusual Termination text must
    // come back as the comment of an extracomment reason.
    const std::string pgn =
        "[Event \"Club night\"]\n[Site \"*\"]\n[Round \"\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n"
        "[Result \"1-0\"]\n[Termination \"flag fell in the dark\"]\n[ECO \"C20\"]\n[Variant \"standard\"]\n\n"
        "1. e4 e5 2. Qh5 Nc6 1-0\n";
    // A name with the "rm::" prefix must not come back as given: the row expects the default human
    // name for White, while the plain "Bob" becomes "hm::Bob".
    const std::string remote = "[White \"rm::Far engine\"]\n[Black \"Bob\"]\n[Result \"*\"]\n\n1. d4 *\n";
    // The space in "chess 960" is deliberate, as this spelling has to be recognised as well.
    const std::string chess960Pgn = "[White \"A\"]\n[Black \"B\"]\n[Variant \"chess 960\"]\n[Result \"*\"]\n\n*\n";
    const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";

    qvgtest::TempDir files;
    const std::string path = files.file("game.pgn");
    {
        // The inner block closes the file before the scene opens it. Without it, text still held
        // in the buffer could be missing from the read.
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pgn.data(), qint64(pgn.size()));
    }

    const std::vector<CreateCase> cases = {
        {"file", SceneBasic::createFromPgnFile, path, ChessVariant::standard, "hm::Ann", "hm::Bob", "", 4, ResultType::win,
         ReasonType::extracomment, "flag fell in the dark",
         {{PGNTag::Event, "Club night"}, {PGNTag::Termination, "flag fell in the dark"}, {PGNTag::ECO, "C20"}},
         ChessVariant::standard},
        {"text", SceneBasic::createFromPgnText, pgn, ChessVariant::standard, "hm::Ann", "hm::Bob", "", 4, ResultType::win,
         ReasonType::extracomment, "flag fell in the dark",
         {{PGNTag::Event, "Club night"}, {PGNTag::Termination, "flag fell in the dark"}, {PGNTag::ECO, "C20"}},
         ChessVariant::standard},
        {"remote engine", SceneBasic::createFromPgnText, remote, ChessVariant::standard, Human::humanName, "hm::Bob", "",
         1, ResultType::noresult, ReasonType::noreason, "", {}, ChessVariant::standard},
        {"fen", SceneBasic::createFromFen, fen, ChessVariant::standard, Human::humanName, Human::humanName, fen, 0,
         ResultType::noresult, ReasonType::noreason, "", {}, ChessVariant::standard},
        {"empty Chess960 fen", SceneBasic::createFromFen, "", ChessVariant::chess960, Human::humanName,
         Human::humanName, getOriginFen(ChessVariant::chess960), 0, ResultType::noresult, ReasonType::noreason, "",
         {}, ChessVariant::chess960},
        {"variant tag", SceneBasic::createFromPgnText, chess960Pgn, ChessVariant::standard, "hm::A", "hm::B", "", 0,
         ResultType::noresult, ReasonType::noreason, "", {}, ChessVariant::chess960},
    };

    // One view serves all rows, so each createGame also replaces the game of the row before. The
    // viewCount of 1 checked in the loop shows that the new game is attached once.
    ClockAndBoard* view = makeView();
    Scene* scene = view->scene();
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.label);
        scene->createGame(c.variant, c.how, QString::fromStdString(c.text), GameType::normal, -1);
        Game* g = scene->getGame();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->getPlayer(Side::white)->getName(), c.white);
        EXPECT_EQ(g->getPlayer(Side::black)->getName(), c.black);
        BoardCore* b = g->getBoard();
        EXPECT_EQ(b->variant, c.boardVariant);
        EXPECT_EQ(plies(b), c.plies);
        // An empty startFen skips this check. Otherwise the last four characters are left out on
        // both sides, so for the "fen" row " 0 1" is cut and the placement, side, castling and en
        // passant fields are compared without the move counters. An expected FEN must therefore
        // end in two one-digit counters.
        if (!c.startFen.empty()) {
            EXPECT_EQ(b->getStartingFen().substr(0, c.startFen.size() - 4), c.startFen.substr(0, c.startFen.size() - 4));
        }
        const Result result = resultOf(b);
        EXPECT_EQ(result.result, c.result);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.comment, c.comment);
        // The tags are copied into plain pairs so that one comparison covers names, values, count
        // and order.
        std::vector<std::pair<PGNTag, std::string>> extras;
        for (const PGNTagValue& v : g->pgnTagValues) extras.emplace_back(v.tag, v.value);
        EXPECT_EQ(extras, c.extraTags);
        EXPECT_EQ(g->viewCount.load(), 1);
        EXPECT_EQ(g->getGameType(), GameType::normal);
    }

    // The same players again, in another variant: nobody is kept.
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText, QString::fromStdString(pgn),
                      GameType::normal, -1);
    scene->createGame(ChessVariant::chess960, SceneBasic::createWithSamePlayers, QString(), GameType::normal, -1);
    EXPECT_EQ(scene->getGame()->getPlayer(Side::white)->getName(), Human::humanName);
    EXPECT_EQ(scene->getGame()->getPlayer(Side::black)->getName(), Human::humanName);
    // Ann and Bob are loaded again because the step before has just replaced them with default
    // players. This time the variant stays the same, so the result shows what keeping the players
    // does to a human's name.
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText, QString::fromStdString(pgn),
                      GameType::normal, -1);
    scene->createGame(ChessVariant::standard, SceneBasic::createWithSamePlayers, QString(), GameType::normal, -1);
    // Humans take the manager's human name of their side (none set: the default).
    EXPECT_EQ(scene->getGame()->getPlayer(Side::white)->getName(), Human::humanName);
}

TEST_F(SceneBinding, NewGamesDrawIndexAndIdAgainWhileAnotherGameHoldsThem)
{
    // The numbers the scene draws next are held by a tournament game.
    std::srand(4711);
    // Seeding with a fixed number makes these two draws repeatable: the same seed later gives the
    // same two values in the same order.
    const int firstDraw = std::rand();
    const int secondDraw = std::rand();
    Game* held = tourMng.createMatch(ChessVariant::standard, GameType::tournament, secondDraw, firstDraw,
                                     Game::NewGameType::plain, Human::humanName, Human::humanName, std::string(), {},
                                     nullptr);
    ASSERT_NE(held, nullptr);

    ClockAndBoard* view = makeView();
    // The seed is set again after the view is built, so numbers drawn while building it cannot
    // shift the sequence. createGame then starts from the very values that the held game occupies
    // and has to draw further.
    std::srand(4711);
    view->scene()->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::normal, -1);
    Game* g = view->scene()->getGame();
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->getIdx(), held->getIdx());
    EXPECT_NE(g->getIdNumber(), held->getIdNumber());
    // Each game must still be found under its own index in its own manager, so the new game has
    // not taken the place of the held one.
    EXPECT_EQ(gameMng.getGameWithIdx(g->getIdx()), g);
    EXPECT_EQ(tourMng.getGameWithIdx(held->getIdx()), held);
    // No view holds the tournament game, so closing the views would not remove it. The test clears
    // it from the shared manager itself.
    tourMng.removeAllGames();
}

TEST_F(SceneBinding, ReleasedGamesKeepNoListenerAndPrivateGamesGoBack)
{
    ClockAndBoard* main = makeView();
    main->scene()->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::normal, -1);
    Game* shown = main->scene()->getGame();
    ASSERT_NE(shown, nullptr);
    // The scene's id is the key under which its listeners sit in the game's callback maps, which
    // is how the test tells the main board's listeners from the preview's.
    const int mainId = main->scene()->sceneIdNumber;

    // A preview attaches the same game, then lets it go: the game stays.
    ClockAndBoard* preview = makeView(boardPurposeActiveGame);
    preview->scene()->createWithGame(shown);
    const int previewId = preview->scene()->sceneIdNumber;
    // The count goes from 1 to 2 when the preview attaches and back to 1 when it lets go. The game
    // may leave gameMng only after the last view has gone.
    EXPECT_EQ(shown->viewCount.load(), 2);
    EXPECT_EQ(shown->getCallback().eventFuncs.count(previewId), 1u);
    preview->scene()->setupViewState(SceneBasic::viewStateNone);
    EXPECT_EQ(preview->scene()->getGame(), nullptr);
    EXPECT_EQ(shown->viewCount.load(), 1);
    for (auto* map : {&shown->getCallback().eventFuncs}) EXPECT_EQ(map->count(previewId), 0u);
    // Each kind of callback has a map of its own, so a listener left behind in one of them would
    // not show up in the others.
    EXPECT_EQ(shown->getCallback().logFuncs.count(previewId), 0u);
    EXPECT_EQ(shown->getCallback().scoreFuncs.count(previewId), 0u);
    EXPECT_EQ(shown->getCallback().resignFuncs.count(previewId), 0u);
    EXPECT_NE(gameMng.getGameWithIdNumber(shown->idNumber), nullptr);
    EXPECT_EQ(shown->getCallback().eventFuncs.count(mainId), 1u);

    // A board view's private game leaves gameMng with the view.
    const int before = gameMng.gameList_size();
    // This view is built directly, not through makeView, so that the test decides when it is
    // destroyed. Its constructor already makes a game, which is why the list grows by one without
    // a createGame call.
    auto embedded = std::make_unique<ClockAndBoard>(nullptr, boardPurposeEmbedded);
    Game* own = embedded->scene()->getGame();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getGameType(), GameType::unused2);
    // The id is copied while the game exists. After the view is reset the pointer may dangle, so
    // the wait looks the game up by number.
    const int ownId = own->idNumber;
    EXPECT_EQ(gameMng.gameList_size(), before + 1);
    embedded.reset();
    EXPECT_TRUE(waitUntil([&] { return gameMng.getGameWithIdNumber(ownId) == nullptr; }, 5000));

    // Closing the main board hands its normal game back.
    const int shownId = shown->idNumber;
    views.clear();
    EXPECT_TRUE(waitUntil([&] { return gameMng.getGameWithIdNumber(shownId) == nullptr; }, 5000));
}

TEST_F(SceneBinding, AGameWhosePlayersCannotStartLeavesTheSceneEmpty)
{
    ClockAndBoard* view = makeView();
    Scene* scene = view->scene();
    scene->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::normal, -1);
    Game* old = scene->getGame();
    ASSERT_NE(old, nullptr);
    const int oldId = old->idNumber;
    const int created = gameMng.getCreatedGameCount();

    // White starts, Black cannot: the white player must go back, nothing stays.
    int asked = 0;
    gameMng.playerFactory = [&asked](const std::string& name) -> Player* {
        return ++asked == 1 ? playerMng.createPlayer(name) : nullptr;
    };
    // The spy is attached after the first game was made, so a count of 0 speaks for the failed
    // attempt alone.
    QSignalSpy newGames(scene, &Scene::signalNewGame);
    // The answer has to be prepared before createGame, since the error is shown in a message box
    // during that call and would otherwise wait for a user.
    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"*\"]\n\n1. e4 *\n", GameType::normal, -1);
    gameMng.playerFactory = nullptr;

    // Exactly two requests: White was made, Black was refused, and neither was tried again.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(box->seen);
    EXPECT_TRUE(box->text.contains("could not be created")) << box->text.toStdString();
    EXPECT_EQ(scene->getGame(), nullptr);
    EXPECT_EQ(newGames.count(), 0);
    EXPECT_EQ(gameMng.getCreatedGameCount(), created);
    // The game it had is handed back, not left ticking.
    EXPECT_TRUE(waitUntil([&] { return gameMng.getGameWithIdNumber(oldId) == nullptr; }, 5000));
    // An empty list covers both leftovers at once: the old game has been handed back and no
    // half-made game stays registered.
    EXPECT_EQ(gameMng.gameList_size(), 0);

    // The next game is made as usual.
    scene->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::normal, -1);
    ASSERT_NE(scene->getGame(), nullptr);
    EXPECT_EQ(scene->getGame()->viewCount.load(), 1);
}

TEST_F(SceneBinding, MoveNotificationsOfAnotherGameChangeNothing)
{
    ClockAndBoard* view = makeView();
    Scene* scene = view->scene();
    scene->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::normal, -1);
    const int id = scene->getGame()->idNumber;
    // Piece type 6 is the pawn, and 52 to 36 is e2 to e4, a legal first move. The wrong game id is
    // thus the one reason for the scene to ignore it, and the board must stay at 0 plies with no
    // sound.
    scene->onMoveMade(id + 1, MoveFull(52, 36, 0, Piece(6, Side::white)));
    spin(50);
    EXPECT_EQ(plies(scene->getShowBoard()), 0);
    EXPECT_TRUE(sounds->empty());
}

namespace {

// Points the global configuration path at the test's temporary folder for the length of each test,
// so files placed under that path do not touch the user's own. The base setup runs first and the
// base teardown last, with the old path restored in between.
class SceneSaving : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedConfigPath = mainConfigPath;
        mainConfigPath = QString::fromStdString(dir.file("")) ;
        // The slash is added only if it is missing, so that a file name appended straight to the
        // path lands inside the folder.
        if (!mainConfigPath.endsWith('/')) mainConfigPath += '/';
    }
    void TearDown() override
    {
        mainConfigPath = savedConfigPath;
        SceneFixture::TearDown();
    }
    // Gives empty bytes when the file cannot be opened. Polling code depends on this: a file that
    // does not exist yet simply does not contain the awaited text.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString savedConfigPath;
};

}  // namespace

TEST_F(SceneSaving, PgnOrEpdByTheEndOfThePath)
{
    ClockAndBoard* view = makeView();
    Scene* scene = view->scene();
    scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"*\"]\n\n1. e4 e5 *\n", GameType::normal, -1);
    qvgtest::TempDir out;
    // The folder has ".epd" inside its name, and a save into it needs it to exist already.
    QDir().mkpath(QString::fromStdString(out.file("a.epd.d")));
    struct Row {
        std::string name;
        bool epd;
    };
    // The format follows the end of the path, whatever the case: "G.EPD" gives EPD, while
    // "g.epd.pgn" gives PGN because ".epd" stands in the middle.
    for (const Row& row : {Row{"g.pgn", false}, Row{"G.EPD", true}, Row{"a.epd.d/g.epd", true}, Row{"g.epd.pgn", false}}) {
        SCOPED_TRACE(row.name);
        const QString path = QString::fromStdString(out.file(row.name));
        ASSERT_TRUE(scene->saveGame(path));
        const QByteArray text = readAll(path);
        if (row.epd) {
            EXPECT_FALSE(text.contains("[White"));
            // An EPD holds the current position and no tags. After 1. e4 e5 that is both pawns
            // advanced and White to move.
            EXPECT_TRUE(text.contains("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w")) << text.constData();
        } else {
            EXPECT_TRUE(text.contains("Ann\"]")) << text.constData();
            // The text that was read had "1. e4" with a space; the saved form is "1.e4", so the
            // moves were written anew and not copied.
            EXPECT_TRUE(text.contains("1.e4 e5")) << text.constData();
        }
    }
    // An empty path must be refused with false.
    EXPECT_FALSE(scene->saveGame(QString()));
}

// A game played here, saved, opened and saved again: the second file is the
// first byte for byte (scores of both sides, tags of the game), and the
// opened game holds every score from its mover's side as it was played.
TEST_F(SceneSaving, ASavedGameOpenedAndSavedAgainIsTheSame)
{
    struct Score {
        int value;
        bool mate;
    };
    struct Start {
        const char* fen;   // empty: the start position
        const char* moves;
    };
    // Plain and mate, positive and negative, for each side.
    const Score scores[] = {{31, false}, {-20, false}, {-150, false}, {27, false}, {3, true}, {-4, true}};
    // Both games have six plies, one for each score. The second starts with Black to move, so the
    // same values fall to the other side: 31 is now Black's. A wrong sign for one colour would
    // show here.
    const Start starts[] = {
        {"", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 *"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "1... e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 *"},
    };
    qvgtest::TempDir out;
    for (const Start& start : starts) {
        SCOPED_TRACE(start.fen);
        std::string text = "[White \"Engine One\"]\n[Black \"Engine Two\"]\n[Result \"*\"]\n";
        if (*start.fen) text += std::string("[FEN \"") + start.fen + "\"]\n[SetUp \"1\"]\n";
        text += std::string("\n") + start.moves + "\n";
        ClockAndBoard* view = makeView();
        Scene* scene = view->scene();
        scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText, QString::fromStdString(text),
                          GameType::normal, -1);
        Game* played = scene->getGame();
        ASSERT_NE(played, nullptr);
        // Played here: no tags of its own, its own clocks, engine lines on every move.
        played->pgnTagValues.clear();
        played->setPgnReadTags({});
        TimeController control;
        // All moves in 60 seconds with half a second added, which must appear in the file as
        // "60+0.5".
        control.setup(TimeControlMode::allmoves, 0, 60, 0.5, 0);
        played->gameTimeController.createFrom(control, Side::white);
        played->gameTimeController.createFrom(control, Side::black);
        {
            BoardCore* b = played->getBoard();
            // The history is changed under the board's mutex. The block ends before saveGame, so
            // the lock is free again if saving takes it on the same thread.
            std::lock_guard<std::mutex> guard(b->dataMutex);
            ASSERT_EQ(b->histList.size(), 6u);
            for (size_t i = 0; i < 6; ++i) {
                EngineScore line;
                line.score = scores[i].value;
                line.mating = scores[i].mate;
                // Depth and time grow with the ply, from 20 to 25 and from 1000 to 1005, so lines
                // that land on the wrong move are noticed.
                line.depth = 20 + static_cast<int>(i);
                line.time = 1000 + static_cast<int>(i);
                line.nodes = 50000;
                b->histList[i].engineScores = {line};
            }
            b->histList[2].comment = "a quiet move";
        }
        const QString a = QString::fromStdString(out.file("a.pgn")), b = QString::fromStdString(out.file("b.pgn")),
                      c = QString::fromStdString(out.file("c.pgn"));
        ASSERT_TRUE(scene->saveGame(a));
        const QByteArray first = readAll(a);
        EXPECT_TRUE(first.contains("[TimeControl \"60+0.5\"]")) << first.constData();

        scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnFile, a, GameType::normal, -1);
        Game* opened = scene->getGame();
        ASSERT_NE(opened, nullptr);
        // The tab's own clocks are not those the game was played with.
        TimeController other;
        // Different clocks are set on the opened game on purpose. If saving took them instead of
        // the time control read from the file, the second file would differ from the first.
        other.setup(TimeControlMode::standard, 40, 300, 1, 0);
        opened->gameTimeController.createFrom(other, Side::white);
        opened->gameTimeController.createFrom(other, Side::black);
        {
            BoardCore* ob = opened->getBoard();
            std::lock_guard<std::mutex> guard(ob->dataMutex);
            ASSERT_EQ(ob->histList.size(), 6u);
            for (size_t i = 0; i < 6; ++i) {
                ASSERT_EQ(ob->histList[i].engineScores.size(), 1u) << i;
                EXPECT_EQ(ob->histList[i].engineScores[0].score, scores[i].value) << "ply " << i;
                EXPECT_EQ(ob->histList[i].engineScores[0].mating, scores[i].mate) << "ply " << i;
                EXPECT_EQ(ob->histList[i].engineScores[0].depth, 20 + static_cast<int>(i));
            }
        }
        ASSERT_TRUE(scene->saveGame(b));
        // Compared as standard strings, so that a mismatch prints readable text.
        EXPECT_EQ(readAll(b).toStdString(), first.toStdString());

        // A third round without touching the clocks shows that the saved form stays stable on
        // further opening and saving.
        scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnFile, b, GameType::normal, -1);
        ASSERT_TRUE(scene->saveGame(c));
        EXPECT_EQ(readAll(c).toStdString(), first.toStdString());
    }
}

// Games read from a text, saved, opened from that file and saved again: the
// second file is the first byte for byte, and pgn-extract reads the same
// game (moves, comments, glyphs, tags in their order) from the first file as
// from the text it came from.
TEST_F(SceneSaving, AReadGameSavedTwiceKeepsWhatItWasGiven)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    // Four tags are shared here; every case adds White, Black and Result, which makes up the seven
    // standard ones.
    const char* const seven = "[Event \"E\"]\n[Site \"S\"]\n[Date \"2026.01.02\"]\n[Round \"3\"]\n";
    struct Case {
        const char* label;
        std::string text;
    };
    // The cases mix what a rewrite could easily change: both spellings of mate scores ("M+5" and
    // "-M7"), a score without the "s" after its time, numeric glyphs, a side line, a FEN placed
    // among other tags, the variant spelled "fischerandom", and names with UTF-8 letters and
    // escaped quotes.
    const Case cases[] = {
        {"engine comments of both kinds, mates both ways, unknown tags",
         std::string(seven) +
             "[White \"Stockfish-A\"]\n[Black \"Stockfish-B\"]\n[Result \"1-0\"]\n"
             "[GameStartTime \"2026-01-02T10:00:00.000 UTC\"]\n[GameEndTime \"2026-01-02T10:01:00.000 UTC\"]\n"
             "[GameDuration \"00:01:00\"]\n[TimeControl \"40/60+0.1\"]\n[PlyCount \"5\"]\n\n"
             "1. e4 {-0.44/8 0.002s} f6 {+0.20/10 0.010s} 2. d4 {M+5/9 12} g5 {-M7/11 0.002s} "
             "3. Qh5# {+M1/51 0.003s, White mates} 1-0\n"},
        {"clock comments, glyphs and symbols, a side line",
         std::string(seven) +
             "[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"1/2-1/2\"]\n[WhiteElo \"2100\"]\n[Annotator \"Me\"]\n\n"
             "1. e4 $1 {[%clk 0:05:00]} e5 {[%clk 0:04:59] a reply} 2. Nf3 $3 $14 Nc6 $6 "
             "3. Bb5 $146 a6 (3... Nf6 $5 {Berlin} 4. O-O) 1/2-1/2\n"},
        {"chess960",
         std::string(seven) +
             "[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n[Variant \"chess960\"]\n"
             "[FEN \"nbbrknrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRKNRQ w KQkq - 0 1\"]\n[SetUp \"1\"]\n\n"
             "1. d4 {+0.13/12 0.29s} d5 2. c3 Nb6 *\n"},
        {"an engine game of another program, its position among its tags",
         "[Event \"?\"]\n[Site \"?\"]\n[Date \"2016.07.28\"]\n[Round \"1\"]\n[White \"Maverick 1.5\"]\n"
         "[Black \"Stockfish 7\"]\n[Result \"*\"]\n"
         "[FEN \"nbbrknrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRKNRQ w KQkq - 0 1\"]\n[PlyCount \"4\"]\n[SetUp \"1\"]\n"
         "[TimeControl \"10+0.05\"]\n[Variant \"fischerandom\"]\n\n"
         "1. d4 {+0.13/12 0.29s} d5 {-0.17/15 0.30s} 2. c3 {+0.22/13 0.28s} Nb6 {-0.17/14 0.14s} *\n"},
        {"from a position, names beyond ASCII",
         std::string(seven) +
             "[White \"M\xc3\xbcller, J\xc3\xbcrgen\"]\n[Black \"\xc3\x85ngstr\xc3\xb6m \\\"The Rook\\\"\"]\n"
             "[Result \"*\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n[SetUp \"1\"]\n\n1. e4 {a plan} Kd7 *\n"},
    };
    qvgtest::TempDir out;
    // Runs pgn-extract on a file and returns its output, which puts differently laid out files
    // into one form. The previous result is deleted first, so a failed run gives empty text and
    // not the output of an earlier call. The time limit of 20 seconds keeps a hanging program from
    // blocking the test.
    auto canonical = [&](const std::string& path) {
        const std::string result = out.file("canonical.pgn");
        std::remove(result.c_str());
        const std::string cmd = "timeout 20 " + pgnExtract + " -s -o " + result + " " + path + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return readAll(QString::fromStdString(result)).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string input = out.file("input.pgn");
        {
            // pgn-extract needs the given text as a file, while the scene receives the same text
            // from memory.
            QFile f(QString::fromStdString(input));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text.data(), qint64(c.text.size()));
        }
        ClockAndBoard* view = makeView();
        Scene* scene = view->scene();
        scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText, QString::fromStdString(c.text),
                          GameType::normal, -1);
        const QString a = QString::fromStdString(out.file("a.pgn")), b = QString::fromStdString(out.file("b.pgn"));
        ASSERT_TRUE(scene->saveGame(a));
        const std::string first = readAll(a).toStdString();
        scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnFile, a, GameType::normal, -1);
        ASSERT_TRUE(scene->saveGame(b));
        EXPECT_EQ(readAll(b).toStdString(), first);

        const std::string given = canonical(input);
        // Without this check, two empty outputs would count as equal and the comparison below
        // would prove nothing.
        ASSERT_FALSE(given.empty());
        EXPECT_EQ(canonical(a.toStdString()), given) << first;
        // "hm::" marks human players inside the program and must not leak into saved names.
        EXPECT_EQ(first.find("hm::"), std::string::npos) << first;
        // The header is the one given, line for line.
        auto headerOf = [](const std::string& text) {
            std::string header;
            size_t pos = 0;
            while (pos < text.size() && text[pos] == '[') {
                const size_t end = text.find('\n', pos);
                header += text.substr(pos, end - pos + 1);
                pos = end + 1;
            }
            return header;
        };
        // The canonical comparison may hide changes in the layout of the header, so the saved tag
        // lines are also compared directly with those given, in their order.
        EXPECT_EQ(headerOf(first), headerOf(c.text));
    }
}

TEST_F(SceneSaving, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    ClockAndBoard* view = makeView();
    Scene* scene = view->scene();
    scene->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::normal, -1);
    qvgtest::TempDir out;
    const QString folder = QString::fromStdString(out.file("locked"));
    QDir().mkpath(folder);
    const QString path = folder + "/old.pgn";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old text");
    }
    // A folder named like the file cannot be written over.
    const QString blocked = folder + "/blocked.pgn";
    QDir().mkpath(blocked);
    EXPECT_FALSE(scene->saveGame(blocked));
    // The folder loses its write permission, not the file. Opening old.pgn for writing would still
    // work, but no new file can be created beside it or renamed over it, and the save must then
    // report false.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root is not bound by these permissions, so the save is tried only as an ordinary user.
    if (geteuid() != 0) {
        EXPECT_FALSE(scene->saveGame(path));
    }
    EXPECT_EQ(readAll(path), QByteArray("old text"));
    // Write permission is given back so that the temporary folder can be emptied and removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(SceneSaving, AutoSaveOnlyForNormalGamesOnAMainBoard)
{
    const QString autoPath = Scene::autoSaveGamePath();
    EXPECT_TRUE(autoPath.endsWith("quorvelautogame.pgn"));
    // A file left from earlier would make the checks for its absence fail, or let the final wait
    // succeed too soon.
    QFile::remove(autoPath);

    ClockAndBoard* other = makeView(boardPurposeMoveList);
    // The move gives this board something worth saving, so the absence of a file is due to the
    // kind of board. The pause afterwards leaves time for a save that comes late.
    drag(other, 52, 36);
    other->scene()->autoSaveGame();
    spin(100);
    EXPECT_FALSE(QFile::exists(autoPath));

    ClockAndBoard* tour = makeView();
    tour->scene()->createGame(ChessVariant::standard, SceneBasic::createFromFen, QString(), GameType::tournament, -1);
    tour->scene()->autoSaveGame();
    EXPECT_FALSE(QFile::exists(autoPath));
    // A tournament game stays with its manager when the board lets it go.
    Game* tourGame = tour->scene()->getGame();
    tour->scene()->setupViewState(SceneBasic::viewStateNone);
    EXPECT_NE(gameMng.getGameWithIdNumber(tourGame->idNumber), nullptr);
    // The scene has let the game go but it is still registered, so the test hands it back to
    // gameMng itself.
    gameMng.returnGame(tourGame);

    ClockAndBoard* main = makeView();
    newGame(main);
    drag(main, 52, 36);
    // Nothing calls autoSaveGame here: the move on a main board with a normal game must trigger
    // the save by itself, possibly a little later.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(autoPath); }, 3000));
    EXPECT_TRUE(readAll(autoPath).contains("1.e4"));
}

// A game that ends without a move (a flag, a crash, a resignation, the
// user's verdict) is saved with its result as well.
TEST_F(SceneSaving, AGameEndingWithoutAMoveIsAutoSavedWithItsResult)
{
    const QString autoPath = Scene::autoSaveGamePath();
    QFile::remove(autoPath);
    ClockAndBoard* main = makeView();
    newGame(main);
    drag(main, 52, 36);
    // Waiting for the save after the move comes first. The result that appears next must then come
    // from a second save, caused by the end of the game.
    ASSERT_TRUE(waitUntil([&] { return readAll(autoPath).contains("1.e4"); }, 3000));
    Game* g = main->scene()->getGame();
    ASSERT_NE(g, nullptr);
    // A loss is counted from White's side, so it is written as "0-1", just as a win in the
    // creation table stands for "1-0".
    ASSERT_TRUE(g->setGameOver(Result(ResultType::loss, ReasonType::resign)));
    EXPECT_TRUE(waitUntil([&] { return readAll(autoPath).contains("[Result \"0-1\"]"); }, 3000))
        << readAll(autoPath).toStdString();
    EXPECT_TRUE(readAll(autoPath).contains("1.e4"));
}

namespace {

class SceneSound : public SceneFixture {};

}  // namespace

TEST_F(SceneSound, SoundTableThroughTheRecorder)
{
    struct Row {
        const char* fen;
        int from, to;
        const char* sound;
    };
    // Squares count from a8 as 0 to h1 as 63, so 60 to 52 is e1 to e2. That rook capture opens the
    // e-file to the king on e8, and the check sound wins over the capture sound. In the third row
    // c1 takes c3 without check, which gives the capture sound.
    const std::vector<Row> rows = {
        {"4k3/8/8/8/8/8/4r3/4R1K1 w - - 0 1", 60, 52, "qrc:/check.wav"},   // capture with check
        {"4k3/8/8/8/8/8/3r4/4R1K1 w - - 0 1", 60, 59, "qrc:/move.wav"},
        {"4k3/8/8/8/8/2r5/8/2R3K1 w - - 0 1", 58, 42, "qrc:/cap.wav"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 56, 0, "qrc:/move.wav"},     // mate: "#", no "+"
    };
    ClockAndBoard* view = makeView();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fen);
        newGame(view, row.fen);
        // Cleared after the new game is set up, so the first entry recorded is the sound of the
        // move.
        sounds->clear();
        drag(view, row.from, row.to);
        ASSERT_TRUE(waitUntil([&] { return !sounds->empty(); }, 3000));
        EXPECT_EQ(sounds->front().toString().toStdString(), row.sound);
    }
    // Feedback switched off for humans: nothing.
    settings->sound_human = false;
    newGame(view);
    sounds->clear();
    drag(view, 52, 36);
    // Silence cannot be awaited as a condition, so the test lets some time pass and then looks.
    spin(200);
    EXPECT_TRUE(sounds->empty());
}

TEST_F(SceneSound, TheRealPlayerIsReleased)
{
    Sound::setSoundSink(nullptr);   // the media player again
    Sound::playSound(Sound::move);
    Sound::playSound(Sound::capture);
    EXPECT_TRUE(waitUntil([] { return MediaSoundSink::livePlayers() == 0; }, 5000));
}

TEST_F(SceneSound, SpokenMove)
{
    // With this value the move is spoken instead of played: the test expects text in the speech
    // recorder and an empty sound recorder.
    settings->sound_move = 2;
    ClockAndBoard* view = makeView();
    newGame(view);
    drag(view, 52, 36);
    ASSERT_TRUE(waitUntil([&] { return !speech->empty(); }, 3000));
    // Side and piece names are taken from stringLib and both texts are lowered, so the check
    // depends neither on their wording nor on capital letters.
    const QString expected = QString("%1 %2 e2 moves to e4")
                                 .arg(stringLib->side2String(Side::white), stringLib->pieceType2FullNames(ChessVariant::standard, 6))
                                 .toLower();
    EXPECT_EQ(speech->front().toLower(), expected);
    EXPECT_TRUE(sounds->empty());
}

TEST_F(SceneSound, ParseForSpeechTable)
{
    const QString white = stringLib->side2String(Side::white);
    const QString pawn = stringLib->pieceType2FullNames(ChessVariant::standard, 6);
    const QString rook = stringLib->pieceType2FullNames(ChessVariant::standard, 3);
    struct Row {
        QString pattern;
        int type;
        Side side;
        int from, to, promotion;
        bool keep;
        QString expected;
    };
    // Text in braces is optional. With promotion 3 the first row says "promotes to" and the rook's
    // name; with 0 the whole group goes. In the third row no side or piece is given, so "{%side
    // %piece at} %pos" shrinks to "e4". "{ Loud }" has no placeholder and is dropped too, while
    // "Loud" outside braces stays. An unknown "%whereto" is left as it is when keep is true and
    // becomes "#error" when it is false.
    const std::vector<Row> rows = {
        {"%side %piece %from moves to %to {promotes to %promote}", 6, Side::white, 8, 0, 3, false,
         QString("%1 %2 a7 moves to a8 promotes to %3").arg(white, pawn, rook)},
        {"%side %piece %from moves to %to {promotes to %promote}", 6, Side::white, 52, 36, 0, false,
         QString("%1 %2 e2 moves to e4").arg(white, pawn)},
        {"{%side %piece at} %pos", 0, Side::none, 36, -1, 0, true, "e4"},
        {"{%side %piece at} %pos", 6, Side::white, 36, -1, 0, true, QString("%1 %2 at e4").arg(white, pawn)},
        {"%side goes %whereto", 6, Side::white, 52, 36, 0, true, QString("%1 goes %whereto").arg(white)},
        {"%side goes %whereto", 6, Side::white, 52, 36, 0, false, QString("%1 goes #error").arg(white)},
        {"{ Loud }{%promote here} %TO", 6, Side::white, 52, 36, 0, false, "e4"},
        {"Loud {%promote here} %TO", 6, Side::white, 52, 36, 0, false, "loud e4"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pattern.toStdString());
        EXPECT_EQ(Scene::parseForSpeech(r.pattern, r.type, r.side, r.from, r.to, r.promotion, r.keep).toLower(),
                  r.expected.toLower());
    }
    // This has to run before the setting is stored: the default pattern applies until then, and
    // the stored one afterwards.
    EXPECT_EQ(Scene::pattern_get(langStringSquare), Scene::pattern_default(langStringSquare));
    settings->setLangString(langStringSquare, "%pos only");
    EXPECT_EQ(Scene::pattern_get(langStringSquare), QString("%pos only"));
}
