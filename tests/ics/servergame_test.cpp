// Server games: a style-12 board makes a local game whose server side is a
// ServerPlayer; Stockfish plays the user's side against the mock server's
// opponent through echoes, a refused move, an out-of-step board, the end
// notice, an aborted game and a cut connection.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "common/faultengine.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/board/lockedreads.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "engine/pool/playermng.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "ics/core/icsmng.h"
#include "ics/telnet/qtelnet.h"
#include "ics/ui/icsctrlwidget.h"
#include "ics/ui/icstablemodels.h"
#include "mockserver.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/lib/memcombobox.h"

using icstest::MockServer;
using icstest::waitFor;
using namespace quorvel;

namespace {

class GamePanel : public IcsCtrlWidget {
public:
    using IcsBasicCtrlWidget::autoSeekCounter;
    using IcsBasicCtrlWidget::autoSeekPeriod;
    using IcsBasicCtrlWidget::challengeMode;
    using IcsBasicCtrlWidget::gameListing;
    using IcsBasicCtrlWidget::loginPhase;
    using IcsBasicCtrlWidget::playerListing;
    using IcsBasicCtrlWidget::requestUpdateInfo;
    using IcsBasicCtrlWidget::sessionActive;
    using IcsBasicCtrlWidget::timerId;
    void processLine(const QString& line) override
    {
        // The lines in the order they are handled, with the list state then.
        handled << QStringLiteral("%1%2").arg(gameListing ? "L " : "").arg(line.left(10));
        IcsCtrlWidget::processLine(line);
    }
    QStringList handled;
};

const char fixtureLine[] =
    "<12> rnbqkbnr pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 7 Tester Rival 1 2 "
    "12 39 39 119000 122000 1 P/e2-e4 (0:06) e4 0 0 0";

// The legal moves Stockfish counts in a position ("go perft 1").
QStringList stockfishLegalMoves(const QString& fen)
{
    QProcess engine;
    engine.start("/usr/games/stockfish", QStringList());
    if (!engine.waitForStarted(10000)) return {};
    engine.write(("position fen " + fen + "\ngo perft 1\n").toLatin1());
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains("Nodes searched") && clock.elapsed() < 20000) {
        engine.waitForReadyRead(500);
        out += engine.readAllStandardOutput();
    }
    engine.write("quit\n");
    if (!engine.waitForFinished(5000)) engine.kill();
    QStringList moves;
    for (const QByteArray& line : out.split('\n'))
        if (line.contains(": ") && !line.startsWith("Nodes")) moves << QString::fromLatin1(line.left(line.indexOf(':')));
    return moves;
}

class IcsServerGame : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        if (!configMng.get("Stockfish")) {
            auto* config = new Config();
            config->name = config->fullName = "Stockfish";
            config->protocol = Protocol::uci;
            config->command = "/usr/games/stockfish";
            config->detailsPending = false;
            configMng.insert(config, true);
        }
        settings->log_game_mode = true;
        settings->log_game_path = QString::fromStdString(dir.file("games.pgn"));
        icsMng.gameResult_clear();
        panel = std::make_unique<GamePanel>();
    }
    void TearDown() override
    {
        panel->logout();
        waitFor([] { return !telnet->isConnected(); }, 5000);
        gameMng.removeAllGames();
        panel.reset();
        SettingsFixture::TearDown();
    }
    template <class T>
    T* child(const char* name) const
    {
        return panel->findChild<T*>(QLatin1String(name));
    }
    QString chatText() const { return child<PlainTextLog>("chatPainTextEdit")->toPlainText(); }
    // Lines without a session: the panel as after a login as Tester.
    void offline()
    {
        icsMng.resetForLogin();
        icsMng.userHandle = "Tester";
        panel->sessionActive = true;
        panel->loginPhase = false;
    }
    Game* shownGame(int number)
    {
        QMutexLocker lock(&icsMng.showingMutex);
        auto it = icsMng.showingMap.constFind(number);
        return it == icsMng.showingMap.constEnd() ? nullptr : gameMng.getGameWithIdNumber(it->gameIdNumber);
    }
    void playAs(const char* player)
    {
        auto* box = child<QComboBox>("playerComboBox");
        box->setCurrentIndex(box->findText(player));
        ASSERT_EQ(box->currentText(), player);
    }
    void loginTo(const MockServer& server)
    {
        ASSERT_GT(server.port, 0);
        child<MemComboBox>("hostComboBox")->setEditText(server.address());
        panel->login();
        ASSERT_TRUE(waitFor([&] { return !panel->loginPhase; }, 15000));
    }
    int count(const QString& text, const QString& what) const { return text.count(what); }

    std::unique_ptr<GamePanel> panel;
};

TEST_F(IcsServerGame, ABoardLineReadAfterALongListIsHandledBeforeTheListIsParsed)
{
    offline();
    playAs("<Human>");
    QByteArray text;
    for (int i = 0; i < 5000; i++)
        text += QByteArray::number(i % 999 + 1) + " 1424 GuestAB" + QByteArray::number(i) + " 1500 Someone" +
                QByteArray::number(i) + " [ br  2  12]   2:05 -  1:57 (39-39) W: 11\n";
    text += "\n  5000 games displayed (of 5000).\n" + QByteArray(fixtureLine) + "\n";
    panel->gameListing = true;
    panel->hasText(text.constData(), text.size());
    // The board made its game as it was read; the list comes after.
    EXPECT_NE(shownGame(7), nullptr);
    EXPECT_TRUE(panel->listsPending());
    EXPECT_TRUE(icsMng.gameList.isEmpty());
    ASSERT_TRUE(icstest::landLists(*panel));
    EXPECT_EQ(icsMng.gameList.size(), 5000);
    EXPECT_EQ(icsMng.gameList.first().gameNumber, 1);
}

TEST_F(IcsServerGame, ABoardLineGoesBeforeTheListTextReadAheadOfItAndNothingElse)
{
    offline();
    playAs("<Human>");
    const QByteArray rows = "  3 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11\n"
                            "  4 1424 GuestCD 1500 Other [ br  2  12] 2:05 - 1:57 (39-39) W: 11\n";
    const QByteArray end = "\n  2 games displayed (of 2).\nfics% ";
    const QByteArray board = QByteArray(fixtureLine) + "\n";
    struct Case {
        const char* name;
        QByteArray text;
        const char* order;   // first 10 characters, "L " while the list arrives
    } cases[] = {
        {"behind a list and its prompt", rows + end + board,
         "L <12> rnbqk|L   3 1424 G|L   4 1424 G|L   2 games |fics% "},
        // The notice ends game 7 before its board line makes it again.
        {"behind a notice of its game", rows + "{Game 7 (Tester vs. Rival) Rival resigns} 1-0\n" + board + end,
         "L   3 1424 G|L   4 1424 G|L {Game 7 (T|L <12> rnbqk|L   2 games |fics% "},
        {"behind chat", rows + "Rival says: 3 2 1\n" + board + end,
         "L   3 1424 G|L   4 1424 G|L Rival says|L <12> rnbqk|L   2 games |fics% "},
    };
    for (const Case& c : cases) {
        gameMng.removeAllGames();
        icsMng.showing_clear(7);
        panel->handled.clear();
        panel->gameListing = true;
        // Every way the text can arrive: at once, or a read per byte.
        for (int cut : {int(c.text.size()), 1}) {
            if (cut == 1) {
                gameMng.removeAllGames();
                icsMng.showing_clear(7);
                panel->handled.clear();
                panel->gameListing = true;
            }
            for (int at = 0; at < c.text.size(); at += cut)
                panel->hasText(c.text.constData() + at, std::min(cut, int(c.text.size()) - at));
            ASSERT_TRUE(icstest::landLists(*panel)) << c.name;
            EXPECT_EQ(panel->handled.join('|').toStdString(), c.order) << c.name << ", cut " << cut;
            EXPECT_EQ(icsMng.gameList.size(), 2) << c.name;
            EXPECT_NE(shownGame(7), nullptr) << c.name;
        }
    }
}

TEST_F(IcsServerGame, ANewListRequestFindsTheLastListReadWhole)
{
    offline();
    panel->gameListing = true;
    const QByteArray text = "  3 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11\n"
                            "  2 games displayed (of 1).\n";
    panel->hasText(text.constData(), text.size());
    // The next request comes before the lines read were handled: they are
    // the last list's, and the new one is still awaited.
    panel->requestUpdateInfo();
    ASSERT_TRUE(icstest::landLists(*panel));
    EXPECT_EQ(icsMng.gameList.size(), 1);
    EXPECT_TRUE(panel->gameListing);
}

TEST_F(IcsServerGame, APlayersListLandsInTheOrderItsTableShowsWhenItIsSorted)
{
    offline();
    panel->playerListing = true;
    const QByteArray text = "1500.Carol   1803.Fred(U)   1702.Bob\n 3 players displayed (of 3).\n";
    panel->hasText(text.constData(), text.size());
    ASSERT_TRUE(panel->listsPending());
    // Sorted by name as it lands; the user sorts by rating meanwhile.
    child<QTableView>("playerTableView")->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    ASSERT_TRUE(icstest::landLists(*panel));
    QStringList names;
    for (const IcsPlayer& p : icsMng.playerList) names << p.name;
    EXPECT_EQ(names, (QStringList{"Fred", "Bob", "Carol"}));
}

TEST_F(IcsServerGame, TheFixtureLineMakesGameSevenWithAServerPlayerAndBothClocks)
{
    offline();
    playAs("<Human>");
    child<QCheckBox>("openGameCheckBox")->setChecked(true);
    ASSERT_TRUE(panel->processLine_board(fixtureLine));
    Game* game = shownGame(7);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->onlineMode, 2);
    const Player* white = game->getPlayer(Side::white);
    const Player* black = game->getPlayer(Side::black);
    ASSERT_TRUE(white && black);
    EXPECT_EQ(white->getName(), Human::humanName);
    EXPECT_EQ(black->getName(), "rm::Rival");
    EXPECT_EQ(black->getType(), PlayerType::remote);
    EXPECT_DOUBLE_EQ(game->gameTimeController.getTimeController(Side::white).time, 119.0);
    EXPECT_DOUBLE_EQ(game->gameTimeController.getTimeController(Side::black).time, 122.0);
    EXPECT_DOUBLE_EQ(game->gameTimeController.getTimeController(Side::black).increment, 12.0);
    const std::string fen = game->getBoard()->getFen(false, false);
    EXPECT_EQ(fen.substr(0, fen.find(" KQkq")), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b");
    EXPECT_EQ(icsMng.playingGameNumber, 7);
    EXPECT_TRUE(chatText().contains("game 7 ("));

    // A board of game 7 that is no position (two white kings) is not used,
    // and said so; one of a game not shown says nothing.
    QString twoKings = fixtureLine;
    twoKings.replace(" RNBQKBNR ", " RNBQKKNR ");
    EXPECT_FALSE(panel->processLine_board(twoKings));
    EXPECT_EQ(count(chatText(), "game 7: a board from the server that is no chess position was not used"), 1)
        << chatText().toStdString();
    EXPECT_EQ(plyCount(game->getBoard()), 0);
    twoKings.replace(" 7 Tester Rival ", " 8 Alpha Beta ");
    EXPECT_FALSE(panel->processLine_board(twoKings));
    EXPECT_FALSE(chatText().contains("game 8:"));

    // The same board again (pretty move "none") is in step: nothing changes.
    QString again = fixtureLine;
    again.replace("P/e2-e4 (0:06) e4", "none (0:00) none");
    EXPECT_TRUE(panel->processLine_board(again));
    EXPECT_EQ(shownGame(7), game);
    EXPECT_FALSE(chatText().contains("out of step"));

    // The end of someone else's game, which the server announces too, leaves
    // a running automatic seek's count alone.
    panel->challengeMode = 2;
    panel->autoSeekPeriod = 30;
    panel->autoSeekCounter = 5;
    panel->processLine("{Game 123 (Alpha vs. Beta) Beta resigns} 1-0");
    EXPECT_EQ(panel->autoSeekCounter, 5);
    EXPECT_EQ(icsMng.gameResult_count(), 0);

    // The user's own game counts in the results, and keeps its text for the
    // Result tab without a game log too; its seek goes out again soon.
    settings->log_game_path.clear();
    panel->processLine("{Game 7 (Tester vs. Rival) Rival resigns} 1-0");
    EXPECT_EQ(panel->autoSeekCounter, 27);
    ASSERT_EQ(icsMng.gameResult_count(), 1);
    EXPECT_EQ(icsMng.gameResult_at(0).result.reason, ReasonType::resign);
    EXPECT_TRUE(icsMng.gameResult_at(0).pgn.contains("[Black \"Rival\"]")) << icsMng.gameResult_at(0).pgn.toStdString();
    EXPECT_EQ(icsMng.gameResult_sumary(), "Total: 1, wins: 1 (100.0%), draws: 0 (0.0%), losses: 0 (0.0%)");
    gameMng.removeAllGames();
}

// A game log that cannot be written is said so; the result keeps its game.
TEST_F(IcsServerGame, AGameLogThatCannotBeWrittenIsSaidSo)
{
    offline();
    ASSERT_TRUE(panel->processLine_board(fixtureLine));
    settings->log_game_path = QString::fromStdString(dir.file("no-such-folder/games.pgn"));
    panel->processLine("{Game 7 (Tester vs. Rival) Rival resigns} 1-0");
    EXPECT_TRUE(chatText().contains("The game could not be written to the game log " + settings->log_game_path))
        << chatText().toStdString();
    ASSERT_EQ(icsMng.gameResult_count(), 1);
    EXPECT_TRUE(icsMng.gameResult_at(0).pgn.contains("[Result \"1-0\"]"));
    gameMng.removeAllGames();
}

// A server may hand the number of a game whose end it never announced to a
// new game: the old local game ends without a result and keeps its own
// players, the new one is a game of its own.
TEST_F(IcsServerGame, AReusedGameNumberEndsTheOldGameAndStartsANewOne)
{
    offline();
    ASSERT_TRUE(panel->processLine_board(fixtureLine));
    Game* old = shownGame(7);
    ASSERT_NE(old, nullptr);
    const int oldId = old->getIdNumber();
    const std::string oldFen = old->getBoard()->getFen(false, false);

    const char reused[] =
        "<12> rnbqkbnr pppp-ppp -------- ----p--- -------- -----N-- PPPPPPPP RNBQKB-R W 4 1 1 1 1 0 7 Alpha Beta 0 5 "
        "0 39 39 300000 300000 2 P/e7-e5 (0:01) e5 0 0 0";
    ASSERT_TRUE(panel->processLine_board(reused));
    Game* fresh = shownGame(7);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->getIdNumber(), oldId);
    EXPECT_EQ(fresh->getPlayer(Side::white)->getName(), "rm::Alpha");
    EXPECT_EQ(fresh->getPlayer(Side::black)->getName(), "rm::Beta");
    EXPECT_EQ(icsMng.playingGameNumber, -1);

    Game* ended = gameMng.getGameWithIdNumber(oldId);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->onlineMode, 0);
    EXPECT_EQ(ended->getState(), GameState::stopped);
    EXPECT_EQ(ended->getPlayer(Side::black)->getName(), "rm::Rival");
    EXPECT_EQ(ended->getBoard()->getFen(false, false), oldFen);
    EXPECT_TRUE(chatText().contains("Game 7 ended without a result")) << chatText().toStdString();
    EXPECT_FALSE(chatText().contains("out of step"));
    gameMng.removeAllGames();
}

TEST_F(IcsServerGame, HandlesNeverStartEnginesAndOthersGamesAreWatched)
{
    offline();
    // An opponent named like an engine configuration is still the server's side.
    QString line = fixtureLine;
    line.replace(" Rival ", " Stockfish ");
    ASSERT_TRUE(panel->processLine_board(line));
    Game* game = shownGame(7);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getPlayer(Side::black)->getType(), PlayerType::remote);
    EXPECT_EQ(game->getPlayer(Side::black)->getName(), "rm::Stockfish");

    // Relation 1, but neither side is the user: watched, both sides the server's.
    QString other = fixtureLine;
    other.replace(" 7 Tester Rival 1 ", " 9 Alpha Beta 1 ");
    ASSERT_TRUE(panel->processLine_board(other));
    Game* watched = shownGame(9);
    ASSERT_NE(watched, nullptr);
    EXPECT_EQ(watched->getPlayer(Side::white)->getType(), PlayerType::remote);
    EXPECT_EQ(watched->getPlayer(Side::black)->getType(), PlayerType::remote);
    {
        QMutexLocker lock(&icsMng.showingMutex);
        EXPECT_FALSE(icsMng.showingMap.value(9).playing);
    }
    EXPECT_EQ(icsMng.playingGameNumber, 7);

    // Faulty boards make no game.
    const char* faulty[] = {
        "<12> rnbqkbn pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 11 A B 0 2 12 39 "
        "39 119000 122000 1 P/e2-e4 (0:06) e4 0 0 0",
        "<12> rnbqkbnr pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR X 4 1 1 1 1 0 12 A B 0 2 12 39 "
        "39 119000 122000 1 P/e2-e4 (0:06) e4 0 0 0",
        "<12> rnbqkbnr pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 13 <b>x</b> B 0 2 "
        "12 39 39 119000 122000 1 P/e2-e4 (0:06) e4 0 0 0",
    };
    for (const char* f : faulty) panel->processLine_board(f);
    for (int n : {11, 12, 13}) EXPECT_EQ(shownGame(n), nullptr) << n;
    gameMng.removeAllGames();
}

// Each move the mock received was legal where the mock stood.
void expectLegalMoves(const MockServer& server, int atLeast)
{
    const QStringList log = server.log();
    int checked = 0;
    for (int i = 1; i < log.size(); i++) {
        if (!log[i].startsWith("# BEFORE ")) continue;
        // The move is logged as it arrives, before the position it is played in.
        const QString fen = log[i].mid(9);
        const QString move = log[i - 1].mid(2);
        const QString uci = QString(move).remove('=');
        EXPECT_TRUE(stockfishLegalMoves(fen).contains(uci)) << move.toStdString() << " in " << fen.toStdString();
        checked++;
    }
    EXPECT_GE(checked, atLeast);
}

// The moves the mock's last board line stood on, in coordinate form.
QString serverMoves(const MockServer& server)
{
    const QStringList moves = server.log().filter(QRegularExpression("^# MOVES"));
    return moves.isEmpty() ? QString("(none)") : moves.last().mid(8).trimmed();
}

// The moves of the game log's last game, in coordinate form, read by pgn-extract.
QString loggedMoves(const QString& path)
{
    QProcess extract;
    extract.start("/usr/games/pgn-extract", {"-Wuci", "--noresults", "-C", "-N", "-V", "-s", path});
    if (!extract.waitForFinished(20000)) return "(pgn-extract hangs)";
    const QStringList games = QString::fromLatin1(extract.readAllStandardOutput()).trimmed().split("\n\n");
    // A game without moves ends with its header.
    if (games.isEmpty() || games.last().startsWith('[')) return QString();
    const QString moves = games.last().simplified();
    return moves == "*" ? QString() : moves;
}

TEST_F(IcsServerGame, StockfishPlaysTheMocksOpponentThroughARefusalAndAnOutOfStepBoardToTheEnd)
{
    MockServer server(QString::fromStdString(dir.file("mock.log")),
                      {"--white-ms", "5000", "--black-ms", "5000", "--inc", "0", "--base", "0", "--illegal-at", "3",
                       "--step-at", "5", "--end-at", "8"});
    playAs("Stockfish");
    loginTo(server);
    panel->sendCmd("play 12");
    ASSERT_TRUE(waitFor([&] { return icsMng.gameResult_count() == 1; }, 90000))
        << chatText().toStdString() << server.commands().join(", ").toStdString();

    const QStringList commands = server.commands();
    const int refresh = commands.indexOf("refresh 7");
    ASSERT_GE(refresh, 0) << commands.join(", ").toStdString();
    // A new engine move follows the refresh.
    ASSERT_LT(refresh + 1, commands.size());
    EXPECT_TRUE(QRegularExpression("^[a-h][1-8][a-h][1-8]").match(commands.at(refresh + 1)).hasMatch());
    expectLegalMoves(server, 8);
    // Echoes change nothing: only the refresh and the server's take-back resynchronise.
    EXPECT_EQ(count(chatText(), "out of step"), 2) << chatText().toStdString();
    EXPECT_TRUE(chatText().contains("Illegal move"));

    const IcsGameResult r = icsMng.gameResult_at(0);
    EXPECT_EQ(r.result.result, ResultType::win);
    EXPECT_EQ(r.result.reason, ReasonType::resign);
    EXPECT_EQ(r.white, "Stockfish");
    EXPECT_EQ(r.black, "rm::Rival");
    EXPECT_EQ(icsMng.gameResult_sumary(), "Total: 1, wins: 1 (100.0%), draws: 0 (0.0%), losses: 0 (0.0%)");
    EXPECT_EQ(icsMng.seekingState, 0);

    // The game log holds a PGN that pgn-extract reads whole.
    QProcess extract;
    extract.start("/usr/games/pgn-extract", {"-s", settings->log_game_path});
    ASSERT_TRUE(extract.waitForFinished(20000));
    const QString out = QString::fromLatin1(extract.readAllStandardOutput());
    EXPECT_TRUE(out.contains("[White \"Stockfish\"]")) << out.toStdString();
    EXPECT_TRUE(out.contains("[Black \"Rival\"]"));
    EXPECT_TRUE(out.contains("1-0"));
    // The refused move and the take-back went back to positions of the game:
    // its moves from the start are all there.
    EXPECT_FALSE(out.contains("[FEN")) << out.toStdString();
    EXPECT_TRUE(out.contains("\n1. ")) << out.toStdString();
    EXPECT_EQ(loggedMoves(settings->log_game_path), serverMoves(server));
}

// With black, the server's side moves first; through a refused move and a
// take-back to the end the game log holds the moves the server's game
// stood on, the server's handle and the result.
TEST_F(IcsServerGame, StockfishPlaysBlackAndTheLogHoldsTheServersMoves)
{
    MockServer server(QString::fromStdString(dir.file("mock.log")),
                      {"--user-black", "--white-ms", "5000", "--black-ms", "5000", "--inc", "0", "--base", "0",
                       "--illegal-at", "2", "--step-at", "4", "--end-at", "6", "--end-text", "Rival resigns} 0-1"});
    playAs("Stockfish");
    loginTo(server);
    panel->sendCmd("play 12");
    ASSERT_TRUE(waitFor([&] { return icsMng.gameResult_count() == 1; }, 90000))
        << chatText().toStdString() << server.commands().join(", ").toStdString();
    expectLegalMoves(server, 6);
    const IcsGameResult r = icsMng.gameResult_at(0);
    EXPECT_EQ(r.white, "rm::Rival");
    EXPECT_EQ(r.black, "Stockfish");
    EXPECT_EQ(r.result.result, ResultType::loss);
    EXPECT_EQ(icsMng.gameResult_sumary(), "Total: 1, wins: 1 (100.0%), draws: 0 (0.0%), losses: 0 (0.0%)");

    QFile log(settings->log_game_path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString pgn = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(pgn.contains("[White \"Rival\"]")) << pgn.toStdString();
    EXPECT_TRUE(pgn.contains("[Black \"Stockfish\"]")) << pgn.toStdString();
    EXPECT_TRUE(pgn.contains("[Result \"0-1\"]")) << pgn.toStdString();
    EXPECT_FALSE(pgn.contains("[FEN")) << pgn.toStdString();
    const QString moves = serverMoves(server);
    // Eleven plies, less the two the server took back.
    EXPECT_EQ(moves.split(' ').size(), 10) << moves.toStdString();
    EXPECT_EQ(loggedMoves(settings->log_game_path), moves) << pgn.toStdString();
}

// An opponent whose handle is not ASCII (Latin-1 on the wire) is played as
// any other: the game is made, its tell is shown, and the log keeps the name.
TEST_F(IcsServerGame, AnOpponentWithANonAsciiHandleIsPlayedAndKeptByName)
{
    MockServer server(QString::fromStdString(dir.file("mock.log")),
                      {"--rival", "J\\xfcrgen", "--after-lists", "J\\xfcrgen tells you: gr\\xfc\\xdf dich", "--white-ms",
                       "5000", "--black-ms", "5000", "--inc", "0", "--end-at", "3"});
    const QString name = QString::fromUtf8("J\u00fcrgen");
    playAs("Stockfish");
    loginTo(server);
    panel->sendCmd("play 12");
    ASSERT_TRUE(waitFor([&] { return icsMng.gameResult_count() == 1; }, 60000))
        << chatText().toStdString() << server.commands().join(", ").toStdString();
    EXPECT_TRUE(chatText().contains(name + QString::fromUtf8(": gr\u00fc\u00df dich"))) << chatText().toStdString();
    EXPECT_FALSE(chatText().contains("not accept")) << chatText().toStdString();
    const IcsGameResult r = icsMng.gameResult_at(0);
    EXPECT_EQ(r.black, "rm::" + name);
    EXPECT_EQ(r.result.result, ResultType::win);

    QFile log(settings->log_game_path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString pgn = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(pgn.contains("[Black \"" + name + "\"]")) << pgn.toStdString();
    EXPECT_EQ(loggedMoves(settings->log_game_path), serverMoves(server)) << pgn.toStdString();
}

// A seek the filters take is answered by itself; the game it brings is
// played by the engine to the server's end, and the try shows succeeded.
TEST_F(IcsServerGame, AnAutomaticallyAnsweredSeekIsPlayedToTheEnd)
{
    MockServer server(QString::fromStdString(dir.file("mock.log")),
                      {"--after-lists", "Rival (1834) seeking 5 2 unrated blitz (\"play 12\" to respond)", "--white-ms",
                       "5000", "--black-ms", "5000", "--inc", "0", "--end-at", "3"});
    for (const char* box : {"acceptSeekCheckBox", "unratedCheckBox", "blitzCheckBox", "registerCheckBox"})
        child<QCheckBox>(box)->setChecked(true);
    playAs("Stockfish");
    loginTo(server);
    ASSERT_TRUE(waitFor([&] { return icsMng.gameResult_count() == 1; }, 60000))
        << chatText().toStdString() << server.commands().join(", ").toStdString();
    EXPECT_EQ(server.commands().filter("play ").size(), 1) << server.commands().join(", ").toStdString();
    EXPECT_TRUE(server.received("play 12"));
    EXPECT_EQ(icsMng.gameResult_at(0).black, "rm::Rival");
    EXPECT_EQ(icsMng.seekingState, 0);
    EXPECT_EQ(icsMng.playingGameNumber, -1);
    ASSERT_EQ(icsMng.seekingList.size(), 1);
    EXPECT_EQ(icsMng.seeking_at(0).tryState, 3);
    EXPECT_EQ(loggedMoves(settings->log_game_path), serverMoves(server));
}

TEST_F(IcsServerGame, APromotionGoesOutWithTheLowerCaseLetter)
{
    MockServer server(QString::fromStdString(dir.file("mock.log")),
                      {"--white-ms", "5000", "--black-ms", "5000", "--inc", "0", "--end-at", "1"});
    playAs("Stockfish");
    loginTo(server);
    panel->sendCmd("play 13");
    ASSERT_TRUE(waitFor([&] { return icsMng.gameResult_count() == 1; }, 60000)) << chatText().toStdString();
    EXPECT_TRUE(server.received("e7e8=q")) << server.commands().join(", ").toStdString();
}

// An engine that fails in the user's game ends it on this side: the server
// is told at once, and the server's notice of the resign or abort then logs
// the game with its true moves and counts its result, with a message of why.
TEST_F(IcsServerGame, AnEngineThatFailsInTheUsersGameResignsItOnTheServer)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish or python3 missing";
    struct Case {
        const char* mode;
        bool winboard;
        const char* command;   // what the server is sent
        int engineMoves;
        ResultType result;     // as the server then ends the game
        const char* resultTag;
    };
    const Case cases[] = {
        {"crash", false, "resign", 2, ResultType::loss, "0-1"},
        {"illegal", false, "resign", 2, ResultType::loss, "0-1"},
        {"exit0", false, "resign", 2, ResultType::loss, "0-1"},
        {"wbresign", true, "resign", 2, ResultType::loss, "0-1"},
        // Never ready: no move of the user's side is made, the game is aborted.
        {"noready", false, "abort", 0, ResultType::noresult, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        icsMng.gameResult_clear();
        qvgtest::FaultEngine engine(c.mode, 2);
        if (c.winboard) configMng.get(engine.name)->protocol = Protocol::wb;
        settings->log_game_path = QString::fromStdString(dir.file(std::string("games-") + c.mode + ".pgn"));
        MockServer server(QString::fromStdString(dir.file(std::string("mock-") + c.mode + ".log")),
                          {"--white-ms", "60000", "--black-ms", "60000", "--inc", "0"});
        panel = std::make_unique<GamePanel>();
        playAs(engine.name.c_str());
        loginTo(server);
        panel->sendCmd("play 12");
        // Two moves of the engine, then its fault: the server hears of it at once.
        ASSERT_TRUE(waitFor([&] { return server.received(c.command); }, 60000))
            << server.commands().join(", ").toStdString() << chatText().toStdString();
        EXPECT_EQ(server.commands().filter(QRegularExpression("^[a-h][1-8][a-h][1-8]")).size(), c.engineMoves)
            << server.commands().join(", ").toStdString();
        EXPECT_EQ(server.commands().filter(QRegularExpression("^(resign|abort)$")).size(), 1)
            << server.commands().join(", ").toStdString();

        ASSERT_TRUE(waitFor([&] { return icsMng.gameResult_count() == 1; }, 10000)) << chatText().toStdString();
        EXPECT_TRUE(waitFor([&] { return shownGame(7) == nullptr; }, 10000));
        const IcsGameResult r = icsMng.gameResult_at(0);
        EXPECT_EQ(r.result.result, c.result);
        EXPECT_EQ(r.white.toStdString(), engine.name);
        EXPECT_EQ(icsMng.seekingState, 0);
        const QString chat = chatText();
        EXPECT_TRUE(chat.contains(QString("game 7 ended here (%1").arg(engine.name.c_str()))) << chat.toStdString();
        EXPECT_TRUE(chat.contains(QString("\"%1\" sent to the server").arg(c.command))) << chat.toStdString();
        EXPECT_TRUE(chat.contains(QString("game 7 is over, result %1").arg(c.resultTag))) << chat.toStdString();

        // The game log holds the game as the server ended it.
        QFile log(settings->log_game_path);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString pgn = QString::fromUtf8(log.readAll());
        EXPECT_EQ(pgn.count("[Event "), 1) << pgn.toStdString();
        EXPECT_TRUE(pgn.contains(QString("[Result \"%1\"]").arg(c.resultTag))) << pgn.toStdString();
        EXPECT_TRUE(pgn.contains(QString("[White \"%1\"]").arg(engine.name.c_str()))) << pgn.toStdString();
        EXPECT_TRUE(pgn.contains("[Black \"Rival\"]")) << pgn.toStdString();
        EXPECT_EQ(loggedMoves(settings->log_game_path), serverMoves(server)) << pgn.toStdString();
        panel->logout();
        waitFor([] { return !telnet->isConnected(); }, 5000);
        gameMng.removeAllGames();
    }
}

TEST_F(IcsServerGame, AnAbortedGameHasNoResultAndCountsNothing)
{
    MockServer server(QString::fromStdString(dir.file("mock.log")),
                      {"--white-ms", "5000", "--black-ms", "5000", "--inc", "0", "--end-at", "2", "--end-text",
                       "Game aborted on move 2} *"});
    playAs("Stockfish");
    loginTo(server);
    panel->sendCmd("play 12");
    ASSERT_TRUE(waitFor([&] { return icsMng.gameResult_count() == 1; }, 60000)) << chatText().toStdString();
    const IcsGameResult r = icsMng.gameResult_at(0);
    EXPECT_EQ(r.result.result, ResultType::noresult);
    EXPECT_EQ(r.result.reason, ReasonType::abort);
    IcsResultTableViewModel model;
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "*");
    EXPECT_EQ(icsMng.gameResult_sumary(), "Total: 0, wins: 0 (0.0%), draws: 0 (0.0%), losses: 0 (0.0%)");
}

TEST_F(IcsServerGame, ACutConnectionEndsTheGameAndTheSession)
{
    MockServer server(QString::fromStdString(dir.file("mock.log")),
                      {"--white-ms", "5000", "--black-ms", "5000", "--inc", "0", "--cut-at", "2"});
    playAs("Stockfish");
    loginTo(server);
    panel->sendCmd("play 12");
    ASSERT_TRUE(waitFor([&] { return shownGame(7) != nullptr; }, 20000));
    Game* game = shownGame(7);
    const int idNumber = game->getIdNumber();
    ASSERT_TRUE(waitFor([&] { return chatText().contains("Connection to the server lost"); }, 60000));
    Game* after = gameMng.getGameWithIdNumber(idNumber);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->onlineMode, 0);
    // The game ends on the manager's next ticks ("ending", then "stopped"),
    // and may be let go after that.
    EXPECT_TRUE(waitFor(
        [&] {
            const Game* g = gameMng.getGameWithIdNumber(idNumber);
            return !g || g->getState() == GameState::stopped;
        },
        20000));
    EXPECT_EQ(panel->timerId, -1);
    EXPECT_FALSE(panel->sessionActive);
    EXPECT_EQ(shownGame(7), nullptr);
    // The moves played before the cut are in the game log, without a result.
    QProcess extract;
    extract.start("/usr/games/pgn-extract", {"-s", settings->log_game_path});
    ASSERT_TRUE(extract.waitForFinished(20000));
    const QString out = QString::fromLatin1(extract.readAllStandardOutput());
    EXPECT_TRUE(out.contains("[White \"Stockfish\"]")) << out.toStdString();
    EXPECT_TRUE(out.contains("\n1. ")) << out.toStdString();
    EXPECT_TRUE(out.contains("[Result \"*\"]")) << out.toStdString();
    EXPECT_EQ(loggedMoves(settings->log_game_path), serverMoves(server));
}

// Disconnecting, or connecting again, ends the games of the session: no
// server notice would end them, and the user's engine would wait for ever.
TEST_F(IcsServerGame, DisconnectingAndLoggingInAgainEndTheSessionsGames)
{
    for (bool again : {false, true}) {
        SCOPED_TRACE(again ? "login again" : "disconnect");
        MockServer server(QString::fromStdString(dir.file("mock.log")),
                          {"--white-ms", "5000", "--black-ms", "5000", "--inc", "0"});
        playAs("Stockfish");
        loginTo(server);
        panel->sendCmd("play 12");
        ASSERT_TRUE(waitFor([&] { return shownGame(7) != nullptr; }, 20000));
        const int idNumber = shownGame(7)->getIdNumber();
        if (again) {
            panel->logout();
            ASSERT_TRUE(waitFor([] { return !telnet->isConnected(); }, 5000));
            loginTo(server);
        } else {
            child<QToolButton>("connectBtn")->click();
        }
        EXPECT_TRUE(waitFor(
            [&] {
                const Game* g = gameMng.getGameWithIdNumber(idNumber);
                return !g || g->getState() == GameState::stopped;
            },
            20000));
        const Game* after = gameMng.getGameWithIdNumber(idNumber);
        if (after) {
            EXPECT_EQ(after->onlineMode, 0);
        }
        EXPECT_EQ(shownGame(7), nullptr);
        panel->logout();
        waitFor([] { return !telnet->isConnected(); }, 5000);
        gameMng.removeAllGames();
    }
}

// Style-12 lines of watched game 7 (Alpha vs. Beta), one after each of the
// moves given as the server's verbose text ("N/g1-f3").
QStringList watchedLines(const QStringList& verboseMoves)
{
    ChessBoard board(ChessVariant::standard);
    board.newGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    QStringList lines;
    int moveNumber = 1;
    for (const QString& verbose : verboseMoves) {
        // Castling comes as "o-o" or "o-o-o", the pretty text "O-O" or "O-O-O".
        const bool castling = verbose.startsWith("o-o");
        const QString kingRank = board.side == Side::white ? "1" : "8";
        const QString coordinate = castling ? "e" + kingRank + (verbose == "o-o" ? "g" : "c") + kingRank
                                            : verbose.mid(2).remove('-');
        const QString pretty = castling ? verbose.toUpper() : coordinate;
        const Move move = board.moveFromString_coordinate(coordinate.toStdString(), moveFormat);
        EXPECT_TRUE(board.checkMake(move.from, move.dest, move.promotion)) << verbose.toStdString();
        const QStringList fen = QString::fromStdString(board.getFen(false, false)).split(' ');
        QStringList ranks = fen.at(0).split('/');
        for (QString& rank : ranks)
            for (int n = 8; n >= 1; n--) rank.replace(QString::number(n), QString(n, '-'));
        const bool whiteToMove = fen.at(1) == "w";
        if (whiteToMove) moveNumber++;
        const int fromRank = coordinate.at(1).digitValue(), toRank = coordinate.at(3).digitValue();
        const int ep = verbose.startsWith('P') && qAbs(toRank - fromRank) == 2 ? coordinate.at(2).toLatin1() - 'a' : -1;
        const QString rights = fen.at(2);
        lines << QStringLiteral("<12> %1 %2 %3 %4 %5 %6 %7 %8 7 Alpha Beta 0 3 0 39 39 180000 180000 %9 %10 (0:01) %11 0 0 0")
                     .arg(ranks.join(' '), whiteToMove ? "W" : "B", QString::number(ep))
                     .arg(rights.contains('K')).arg(rights.contains('Q')).arg(rights.contains('k'))
                     .arg(rights.contains('q'))
                     .arg(fen.at(4))
                     .arg(moveNumber)
                     .arg(verbose, pretty);
    }
    return lines;
}

// The server rules its games: a position repeated three times or a mate on
// the local board ends nothing until the server's notice, which then ends
// the game and logs it.
TEST_F(IcsServerGame, TheServersNoticeEndsAGameThatRepeatsOrIsMatedOnTheBoard)
{
    offline();
    const QStringList shuffle{"N/g1-f3", "N/g8-f6", "N/f3-g1", "N/f6-g8", "N/g1-f3", "N/g8-f6", "N/f3-g1",
                              "N/f6-g8", "P/f2-f3", "P/e7-e5", "P/g2-g4", "Q/d8-h4"};
    const QStringList lines = watchedLines(shuffle);
    ASSERT_EQ(lines.size(), shuffle.size());
    const QString start = QStringLiteral(
        "<12> rnbqkbnr pppppppp -------- -------- -------- -------- PPPPPPPP RNBQKBNR W -1 1 1 1 1 0 7 Alpha Beta 0 3 0 "
        "39 39 180000 180000 1 none (0:00) none 0 0 0");
    ASSERT_TRUE(panel->processLine_board(start));
    Game* game = shownGame(7);
    ASSERT_NE(game, nullptr);
    const int idNumber = game->getIdNumber();
    for (const QString& line : lines) {
        ASSERT_TRUE(panel->processLine_board(line)) << line.toStdString();
        ASSERT_EQ(shownGame(7), game) << line.toStdString();
        EXPECT_EQ(game->onlineMode, 2) << line.toStdString();
        EXPECT_FALSE(game->isGameOver()) << line.toStdString();
    }
    EXPECT_EQ(plyCount(game->getBoard()), shuffle.size());
    EXPECT_FALSE(chatText().contains("out of step")) << chatText().toStdString();

    panel->processLine("{Game 7 (Alpha vs. Beta) Alpha checkmated} 0-1");
    // Watched: logged, but none of the user's results.
    EXPECT_EQ(icsMng.gameResult_count(), 0);
    EXPECT_EQ(icsMng.gameResult_sumary(), "Total: 0, wins: 0 (0.0%), draws: 0 (0.0%), losses: 0 (0.0%)");
    Game* ended = gameMng.getGameWithIdNumber(idNumber);
    ASSERT_NE(ended, nullptr);
    EXPECT_TRUE(ended->isGameOver());
    EXPECT_EQ(ended->onlineMode, 0);

    // The game log holds the twelve moves as played.
    QProcess extract;
    extract.start("/usr/games/pgn-extract", {"-s", "-Wlalg", settings->log_game_path});
    ASSERT_TRUE(extract.waitForFinished(20000));
    const QString out = QString::fromLatin1(extract.readAllStandardOutput()).simplified();
    EXPECT_TRUE(out.contains("1. g1f3 g8f6 2. f3g1 f6g8 3. g1f3 g8f6 4. f3g1 f6g8 5. f2f3 e7e5 6. g2g4 d8h4# 0-1"))
        << out.toStdString();
    gameMng.removeAllGames();
}

// En passant and castling on both wings, as the server writes them, are
// made on the local board without a resynchronisation.
TEST_F(IcsServerGame, EnPassantAndCastlingFromTheServerAreMadeOnTheLocalBoard)
{
    offline();
    const QStringList moves{"P/e2-e4", "N/g8-f6", "P/e4-e5", "P/d7-d5", "P/e5-d6", "P/c7-d6", "N/g1-f3", "N/b8-c6",
                            "B/f1-c4", "B/c8-e6", "o-o",     "Q/d8-d7", "P/d2-d4", "o-o-o"};
    const QStringList lines = watchedLines(moves);
    ASSERT_TRUE(panel->processLine_board(
        "<12> rnbqkbnr pppppppp -------- -------- -------- -------- PPPPPPPP RNBQKBNR W -1 1 1 1 1 0 7 Alpha Beta 0 3 0 "
        "39 39 180000 180000 1 none (0:00) none 0 0 0"));
    Game* game = shownGame(7);
    ASSERT_NE(game, nullptr);
    for (const QString& line : lines) ASSERT_TRUE(panel->processLine_board(line)) << line.toStdString();
    EXPECT_EQ(shownGame(7), game);
    EXPECT_FALSE(chatText().contains("out of step")) << chatText().toStdString();
    EXPECT_EQ(plyCount(game->getBoard()), moves.size());
    EXPECT_EQ(game->getBoard()->getFen(false, false), "2kr1b1r/pp1qpppp/2npbn2/8/2BP4/5N2/PPP2PPP/RNBQ1RK1 w - - 1 8");
    gameMng.removeAllGames();
}

// A watched board the user closes is unobserved; a move the server sent
// before it read that brings no board back. Once the server confirms, game
// 7 may be watched again, and another game of that number is shown at once.
TEST_F(IcsServerGame, AClosedWatchedBoardStaysClosedUntilTheServerConfirms)
{
    offline();
    QStringList sent;
    QObject::connect(panel.get(), &IcsBasicCtrlWidget::signalNeedSendCmd, [&](const QString& cmd) { sent << cmd; });
    const QStringList lines = watchedLines({"P/e2-e4", "P/e7-e5", "N/g1-f3"});
    ASSERT_TRUE(panel->processLine_board(lines.at(0)));
    Game* game = shownGame(7);
    ASSERT_NE(game, nullptr);
    panel->gameEventListener(game, GameEvent::returned, MoveFull());
    EXPECT_EQ(sent, QStringList{"unobserve 7"});
    EXPECT_EQ(shownGame(7), nullptr);

    EXPECT_TRUE(panel->processLine_board(lines.at(1)));
    EXPECT_EQ(shownGame(7), nullptr);
    // Another pair of players under that number is a game of its own.
    QString other = lines.at(1);
    other.replace(" 7 Alpha Beta ", " 7 Gamma Delta ");
    ASSERT_TRUE(panel->processLine_board(other));
    Game* otherGame = shownGame(7);
    ASSERT_NE(otherGame, nullptr);
    EXPECT_EQ(otherGame->getPlayer(Side::white)->getName(), "rm::Gamma");
    gameMng.removeAllGames();

    // Closed again, then confirmed: watching game 7 again shows it.
    offline();
    ASSERT_TRUE(panel->processLine_board(lines.at(0)));
    ASSERT_NE(shownGame(7), nullptr);
    panel->gameEventListener(shownGame(7), GameEvent::returned, MoveFull());
    panel->processLine("Removing game 7 from observation list.");
    ASSERT_TRUE(panel->processLine_board(lines.at(2)));
    Game* again = shownGame(7);
    ASSERT_NE(again, nullptr);

    // Unobserved from the console: the board's game ends, it gets no more moves.
    panel->processLine("Removing game 7 from observation list.");
    EXPECT_EQ(shownGame(7), nullptr);
    EXPECT_EQ(again->onlineMode, 0);
    EXPECT_EQ(again->getState(), GameState::stopped);
    gameMng.removeAllGames();
}

TEST(ServerPlayer, ThePoolMakesOneForAServerHandleOnly)
{
    Player* server = playerMng.createPlayer("rm::Rival");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->getType(), PlayerType::remote);
    EXPECT_EQ(server->getDisplayName(), "Rival");
    EXPECT_TRUE(server->kickStart());
    EXPECT_EQ(server->getState(), PlayerState::ready);
    delete server;
}

}  // namespace
