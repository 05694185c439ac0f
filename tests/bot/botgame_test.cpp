// Bot games against the mock's opponent with Stockfish as the bot's engine:
// legal moves, clocks, every ending, two games at once, moves out of step,
// draw offers and resignation on the tablebase probe's word,
// and logout in the middle of a game.
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include <dirent.h>
#include <unistd.h>

#include "botfixture.h"
#include "common/faultengine.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"

using namespace bottest;
using namespace quorvel;

namespace {

int stockfishChildren()
{
    int count = 0;
    const QString me = QString::number(getpid());
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* e = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        QFile stat(QString("/proc/%1/stat").arg(e->d_name));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLatin1(stat.readAll());
        const int close = text.lastIndexOf(')');
        const QString name = text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1);
        const QStringList rest = text.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[1] == me && name.contains("stockfish")) ++count;
    }
    closedir(proc);
    return count;
}

class BotGame : public BotFixture {
protected:
    void SetUp() override
    {
        BotFixture::SetUp();
        sf = qvgtest::findProgram("stockfish");
        if (sf.empty()) GTEST_SKIP() << "stockfish missing";
        startMock({"--stockfish", QString::fromStdString(sf)});
        if (HasFatalFailure()) return;
        settings->lichess_bot_concurrency = 2;
        settings->log_game_mode = true;
        settings->log_game_path = QString::fromStdString(dir.file("online.pgn"));
        // A configuration of its own per test: no pooled player of an
        // earlier test is handed out again.
        const std::string engine = std::string("sf-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        addEngine(engine, sf);
        bot = addBot("alpha", "tok-a", QString::fromStdString(engine));
        // Quick moves: depth 4 of the bot's own timer.
        bot->autoTimer = false;
        bot->timer.timeController.setup(TimeControlMode::depth, 4, 0, 0, 0);
        bot->login();
        ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000));
    }
    void TearDown() override
    {
        BotFixture::TearDown();
        EXPECT_TRUE(waitUntil([] { return stockfishChildren() == 0; }, 20000)) << "an engine was left running";
    }
    void start(const QString& id, bool botWhite, int plies, const QJsonObject& end, int wtime = 60000)
    {
        mock->game({{"id", id}, {"auto", true}, {"plies", plies}, {"end", end}, {"botWhite", botWhite},
                    {"items", QJsonArray{QJsonObject{
                                  {"json", gameFull(id, botWhite ? "alpha" : "bob", botWhite ? "bob" : "alpha", wtime)}}}}});
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
    }
    LiBotGameRecord* record(const QString& id) { return bot->getGameRecord(id); }
    bool ended(const QString& id)
    {
        LiBotGameRecord* r = record(id);
        return r && r->ended;
    }
    QStringList serverMoves(const QString& id)
    {
        return mock->control("log")["games"].toObject()[id].toObject()["moves"].toVariant().toStringList();
    }

    std::string sf;
    LiBot* bot = nullptr;
};

TEST_F(BotGame, TheEnginesMovesAreLegalAndEveryEndingGivesItsResult)
{
    struct Case {
        const char* id;
        bool botWhite;
        QJsonObject end;
        ResultType result;
        int botView;
    } cases[] = {
        {"gmate", true, {{"status", "mate"}, {"winner", "black"}}, ResultType::loss, 3},
        {"gstale", false, {{"status", "stalemate"}}, ResultType::draw, 2},
        {"gabort", true, {{"status", "aborted"}}, ResultType::noresult, 0},
        {"gtime", false, {{"status", "outoftime"}}, ResultType::draw, 2},
    };
    QList<int> results;
    QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&results](int r) { results << r; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ResultType local = ResultType::noresult;
        int plies = 0;
        const auto watch = QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&, id = QString(c.id)](int) {
            if (LiBotGameRecord* r = record(id)) {
                local = r->game->getBoard()->result.result;
                plies = plyCount(r->game->getBoard());
            }
        });
        const int before = results.size();
        start(c.id, c.botWhite, 8, c.end);
        ASSERT_TRUE(waitUntil([&] { return results.size() > before; }, 120000))
            << "the game did not end: " << lines.join(" | ").toStdString();
        EXPECT_GE(plies, 8);
        EXPECT_EQ(local, c.result);
        EXPECT_EQ(results.last(), c.botView);
        // The server closes the finished game's stream; its record goes.
        EXPECT_TRUE(waitUntil([&] { return !record(c.id); }, 20000));
        QObject::disconnect(watch);
    }
    EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty()) << "an illegal move was posted";

    // The game log holds the finished games; a PGN reader takes them.
    const std::string pgnExtract = qvgtest::findProgram("pgn-extract");
    if (!pgnExtract.empty()) {
        QProcess reader;
        reader.start(QString::fromStdString(pgnExtract), {"-o", "/dev/null", settings->log_game_path});
        ASSERT_TRUE(reader.waitForFinished(30000));
        EXPECT_TRUE(reader.readAllStandardError().contains("4 games matched out of 4."));
    }
    QFile log(settings->log_game_path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("[Result \"1/2-1/2\"]"));
    EXPECT_TRUE(text.contains("[Result \"0-1\"]"));
}

// Two games of one bot at once, the opponent's moves fed by the test: the
// mock's own opponent is mated within a few dozen plies, which would end
// the first game before the second had begun.
TEST_F(BotGame, AfterOneGameEndsTheOtherGoesOnAndANoticeEndsNothing)
{
    // No abort of an opponent slow to make a first move.
    settings->lichess_bot_timeout = 0;
    QStringList endedGames;
    QList<int> results;
    QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&](int result) {
        for (const QString& id : QStringList{"g1", "g2"}) {
            if (ended(id) && !endedGames.contains(id)) endedGames << id;
        }
        results << result;
    });
    auto open = [&](const QString& id) {
        mock->game({{"id", id}, {"items", QJsonArray{QJsonObject{{"json", gameFull(id, "alpha", "bob")}}}}});
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
    };
    auto state = [&](const QString& id, const QStringList& moves, const QString& status) {
        QJsonObject s{{"type", "gameState"}, {"moves", moves.join(" ")}, {"wtime", 60000}, {"btime", 60000},
                      {"winc", 0}, {"binc", 0}, {"status", status}};
        if (status == "resign") s["winner"] = "white";
        mock->game({{"id", id},
                    {"moves", QJsonArray::fromStringList(moves)},
                    {"items", QJsonArray{QJsonObject{{"json", s}}}}});
    };
    auto waitMoves = [&](const QString& id, int count) {
        return waitUntil([&] { return serverMoves(id).size() >= count; }, 60000);
    };
    // The bot is white in both: its engine opens each game.
    open("g1");
    ASSERT_TRUE(waitMoves("g1", 1)) << lines.join(" | ").toStdString();
    open("g2");
    ASSERT_TRUE(waitMoves("g2", 1)) << lines.join(" | ").toStdString();
    // The first game still gets its moves while the second runs.
    state("g1", serverMoves("g1") << "a7a6", "started");
    ASSERT_TRUE(waitMoves("g1", 3)) << "the first game stopped: " << lines.join(" | ").toStdString();

    mock->game({{"id", "g2"},
                {"items", QJsonArray{QJsonObject{{"json", QJsonObject{{"type", "opponentGone"}, {"gone", true}}}}}}});
    // The opponent of the first game resigns.
    state("g1", serverMoves("g1"), "resign");
    ASSERT_TRUE(waitUntil([&] { return !endedGames.isEmpty(); }, 60000)) << lines.join(" | ").toStdString();
    EXPECT_EQ(endedGames, QStringList{"g1"});
    EXPECT_TRUE(logged("Game notice opponentGone"));

    // The second game goes on and its end is acted on.
    state("g2", serverMoves("g2") << "a7a6", "started");
    ASSERT_TRUE(waitMoves("g2", 3)) << "the second game stopped with the first: " << lines.join(" | ").toStdString();
    state("g2", serverMoves("g2"), "draw");
    ASSERT_TRUE(waitUntil([&] { return endedGames.size() == 2; }, 60000)) << lines.join(" | ").toStdString();
    EXPECT_EQ(endedGames, (QStringList{"g1", "g2"}));
    EXPECT_EQ(serverMoves("g1").size(), 3);
    // The bot won the first (white wins) and drew the second.
    EXPECT_EQ(results, (QList<int>{1, 2}));
    EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());
}

TEST_F(BotGame, TheClockGoesToTheEngineLessTheMargin)
{
    bot->autoTimer = true;
    // The games keep a copy of the listener: what it fills outlives the test.
    struct Sent {
        std::mutex mutex;
        QStringList lines;
    };
    auto seen = std::make_shared<Sent>();
    bot->gameCallback.logFuncs[77] = [seen](const Game*, const EngineLog& log) {
        std::lock_guard<std::mutex> guard(seen->mutex);
        if (log.line.find("go ") != std::string::npos) seen->lines << QString::fromStdString(log.line);
    };
    int done = 0;
    QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&done](int) { done++; });
    start("gc", true, 4, {{"status", "resign"}, {"winner", "white"}}, 60000);
    ASSERT_TRUE(waitUntil([&] { return done == 1; }, 120000));
    std::lock_guard<std::mutex> guard(seen->mutex);
    const QStringList sent = seen->lines;
    ASSERT_FALSE(sent.isEmpty());
    // After the opponent's move the engine gets the server's 60000 less 2000.
    bool near = false;
    for (const QString& s : sent) {
        const int at = s.indexOf("wtime ");
        if (at >= 0 && std::abs(s.mid(at + 6).section(' ', 0, 0).toInt() - 58000) <= 1500) near = true;
    }
    EXPECT_TRUE(near) << sent.join(" | ").toStdString();
    bot->gameCallback.logFuncs.erase(77);
}

TEST_F(BotGame, MovesOutOfStepTakeTheServersPosition)
{
    // The opponent plays white; the server then reports two plies the
    // local game never saw, and later a list that does not replay.
    mock->game({{"id", "gs"}, {"items", QJsonArray{QJsonObject{{"json", gameFull("gs", "bob", "alpha")}}}}});
    mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "gs"}}}})});
    ASSERT_TRUE(waitUntil([&] { return record("gs") && record("gs")->game; }, 20000));
    auto state = [](const QString& moves) {
        return QJsonObject{{"json", QJsonObject{{"type", "gameState"}, {"moves", moves}, {"wtime", 60000},
                                                 {"btime", 60000}, {"winc", 0}, {"binc", 0}, {"status", "started"}}}};
    };
    mock->game({{"id", "gs"}, {"items", QJsonArray{state("e2e4 e7e5 g1f3")}}});
    ASSERT_TRUE(waitUntil([&] { return plyCount(record("gs")->game->getBoard()) >= 3; }, 30000));
    EXPECT_TRUE(logged("out of step"));
    const std::vector<Hist> h = historyCopy(record("gs")->game->getBoard());
    EXPECT_EQ(record("gs")->game->getBoard()->toString_coordinate(h[2].move), "g1f3");
    // The engine moves on its turn: black's reply is posted.
    ASSERT_TRUE(waitUntil([&] { return !mock->requests("/api/bot/game/gs/move/").isEmpty(); }, 60000));
    lines.clear();
    mock->game({{"id", "gs"}, {"items", QJsonArray{state("e2e4 e7e5 e1e3")}}});
    ASSERT_TRUE(waitUntil([&] { return logged("does not replay"); }, 20000));
    EXPECT_FALSE(ended("gs"));
}

TEST_F(BotGame, ARewrittenListIsComparedWholeAndABadTailLeavesTheBoardAsItWas)
{
    // The bot plays black; the opponent's plies come as the test writes them.
    mock->game({{"id", "rw"}, {"items", QJsonArray{QJsonObject{{"json", gameFull("rw", "bob", "alpha")}}}}});
    mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "rw"}}}})});
    ASSERT_TRUE(waitUntil([&] { return record("rw") && record("rw")->game; }, 20000));
    auto send = [&](const QString& moves) {
        mock->game({{"id", "rw"},
                     {"items", QJsonArray{QJsonObject{
                                   {"json", QJsonObject{{"type", "gameState"}, {"moves", moves}, {"wtime", 60000},
                                                        {"btime", 60000}, {"winc", 0}, {"binc", 0}, {"status", "started"}}}}}}});
    };
    auto localMove = [&](int ply) {
        const std::vector<Hist> h = historyCopy(record("rw")->game->getBoard());
        return ply < int(h.size()) ? record("rw")->game->getBoard()->toString_coordinate(h[size_t(ply)].move) : std::string();
    };
    auto outOfStepLines = [&] { return int(std::count_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("out of step"); })); };

    // Four plies at once, black's among them: the local game takes them.
    send("e2e4 e7e5 g1f3 b8c6");
    ASSERT_TRUE(waitUntil([&] { return plyCount(record("rw")->game->getBoard()) == 4; }, 30000));
    ASSERT_EQ(outOfStepLines(), 1);
    // The same plies after another first move: the list is compared from its
    // start, not from where it last agreed.
    send("e2e3 e7e5 g1f3 b8c6 h2h3");
    ASSERT_TRUE(waitUntil([&] { return outOfStepLines() == 2; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return plyCount(record("rw")->game->getBoard()) >= 5; }, 30000));
    EXPECT_EQ(localMove(0), "e2e3");
    EXPECT_EQ(localMove(4), "h2h3");

    // The engine answers (no reply gives check here); then a tail whose
    // third ply does not play is dropped whole, and the next list plays on
    // from the last good one, not from the two plies that did play.
    ASSERT_TRUE(waitUntil([&] { return plyCount(record("rw")->game->getBoard()) == 6; }, 60000));
    const std::string reply = localMove(5);
    const QString good = QString("e2e3 e7e5 g1f3 b8c6 h2h3 %1").arg(QString::fromStdString(reply));
    send(good);
    ASSERT_TRUE(waitUntil([&] { return record("rw")->synced && record("rw")->moves == good.toStdString(); }, 20000));
    lines.clear();
    send(good + " a2a3 a7a6 a1a8");
    ASSERT_TRUE(waitUntil([&] { return logged("does not replay"); }, 20000));
    send(good + " b2b3");
    ASSERT_TRUE(waitUntil([&] { return plyCount(record("rw")->game->getBoard()) >= 7; }, 30000));
    EXPECT_EQ(localMove(6), "b2b3");
    EXPECT_EQ(outOfStepLines(), 0);
    EXPECT_FALSE(ended("rw"));
}

TEST_F(BotGame, LogoutMidGameEndsItsGamesAndLeavesNoEngine)
{
    start("gl", true, 40, {{"status", "draw"}});
    ASSERT_TRUE(waitUntil([&] { return record("gl") && record("gl")->game && serverMoves("gl").size() >= 2; }, 60000));
    Game* game = record("gl")->game;
    const int id = game->getIdNumber();
    bot->logout();
    EXPECT_EQ(bot->playingGameCnt(), 0);
    EXPECT_TRUE(waitUntil([&] { return !gameMng.getGameWithIdNumber(id) || gameMng.getGameWithIdNumber(id)->getState() >= GameState::stopped; }, 20000));
    // Deleting a bot in its game logs it out first.
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000));
    start("gd", false, 40, {{"status", "draw"}});
    ASSERT_TRUE(waitUntil([&] { return record("gd") && record("gd")->game && serverMoves("gd").size() >= 2; }, 60000));
    libotMng.deleteLibotAt(0);
    EXPECT_TRUE(playingGameMap.value("tok-a").isEmpty());
}

}  // namespace

TEST_F(BotGame, TheTablebaseProbeDecidesTheDrawOfferAndTheResignation)
{
    settings->lichess_bot_concurrency = 8;
    settings->lichess_bot_timeout = 0;
    settings->lichess_bot_egtb_online_timeout_ms = 100;
    struct Case {
        const char* id;
        bool drawMode, drawEgtb, resignMode;
        int resignEgtb, mode;
        bool answers;
        ResultType answer;
        bool offer, resign;
    } cases[] = {
        {"tdraw", true, true, false, 0, 1, true, ResultType::draw, true, false},
        {"tnorule", false, false, true, 1, 1, true, ResultType::draw, false, false},
        {"tlost", false, false, true, 1, 2, true, ResultType::loss, false, true},
        {"tsilent", false, false, true, 1, 1, false, ResultType::noresult, false, false},
    };
    const LiBot::OnlineProbe kept = LiBot::onlineProbe;
    struct Seen {
        std::atomic<int> mode{0};
        std::atomic<bool> answers{true};
        std::atomic<int> answer{0};
    };
    auto seen = std::make_shared<Seen>();
    LiBot::onlineProbe = [seen](BoardCore*, int mode, int, std::function<void(Result)> done) {
        seen->mode = mode;
        if (!seen->answers) return;
        Result r;
        r.result = static_cast<ResultType>(seen->answer.load());
        done(r);
    };
    // White king and rook against the king: three pieces, the bot white.
    const QString fen = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        settings->lichess_bot_draw_mode = c.drawMode;
        settings->lichess_bot_draw_egtb = c.drawEgtb;
        settings->lichess_bot_resign_mode = c.resignMode;
        settings->lichess_bot_resign_egtb = c.resignEgtb;
        settings->lichess_bot_egtb_online_mode = c.mode;
        seen->mode = 0;
        seen->answers = c.answers;
        seen->answer = static_cast<int>(c.answer);
        QJsonObject full = gameFull(c.id, "alpha", "bob");
        full["initialFen"] = fen;
        mock->game({{"id", c.id}, {"fen", fen}, {"items", QJsonArray{QJsonObject{{"json", full}}}}});
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", c.id}}}})});
        const QString game = QString("/api/bot/game/%1/").arg(c.id);
        ASSERT_TRUE(waitUntil([&] { return !mock->requests(game + "move/").isEmpty(); }, 60000))
            << lines.join(" | ").toStdString();
        EXPECT_EQ(seen->mode.load(), c.mode);
        const QString path = mock->requests(game + "move/")[0].toObject()["path"].toString();
        EXPECT_EQ(path.contains("offeringDraw=true"), c.offer) << path.toStdString();
        if (c.offer) {
            EXPECT_TRUE(waitUntil([&] { return logged("Offering a draw to bob at #move 1"); }, 20000));
        }
        if (c.resign) {
            ASSERT_TRUE(waitUntil([&] { return !mock->requests(game + "resign").isEmpty(); }, 20000));
            // The move and the resignation leave in that order but on two
            // connections: the mock may see the resignation first.
            QStringList order;
            for (const QJsonValue v : mock->log()) {
                const QString p = v.toObject()["path"].toString();
                if (p.startsWith(game + "move/") || p.startsWith(game + "resign")) order << p.section('/', 5, 5);
            }
            order.sort();
            EXPECT_EQ(order, (QStringList{"move", "resign"}));
            EXPECT_TRUE(waitUntil([&] { return logged("Resigned to bob (adjudication)"); }, 20000))
                << lines.join(" | ").toStdString();
        } else {
            EXPECT_TRUE(mock->requests(game + "resign").isEmpty());
        }
        EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());
    }
    LiBot::onlineProbe = kept;
}

// The score rules with an instant engine that shuffles a knight at a fixed
// score against a mock opponent that shuffles its own: a draw is offered
// once, from ply 100 on; a lost score resigns after the move; the engine's
// answers, which come before the opponent's move is looked at again, never
// count as the local game being out of step.  With the chat on, each move is
// followed by a line with the engine's score and its PV as the engine sent it.
TEST_F(BotGame, TheEnginesScoresOfferADrawOnceAndResignAfterTheMove)
{
    settings->lichess_bot_concurrency = 8;
    struct Case {
        const char* id;
        int score;
        bool drawMode, resignMode;
        int plies;
        int offerAt;    // the bot's move (counted from 1) carrying the offer; 0 none
        int resignAfter;  // moves posted before the resignation; 0 none
        bool chat;
    } cases[] = {
        {"sdraw", 0, true, false, 130, 51, 0, false},
        {"swide", 30, true, false, 130, 0, 0, false},
        {"slost", -700, false, true, 30, 0, 4, false},
        {"soff", -700, false, false, 30, 0, 0, false},
        {"schat", 40, false, false, 12, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string engine = std::string("shuffle-") + c.id;
        auto config = std::make_unique<quorvel::Config>();
        config->name = config->fullName = engine;
        config->protocol = quorvel::Protocol::uci;
        config->command = qvgtest::findProgram("python3");
        config->initStrings = {qvgtest::sourceFile("tests/bot/mockbot/shuffleengine.py"), "--score",
                               std::to_string(c.score)};
        config->detailsPending = false;
        quorvel::configMng.insert(config.get(), false);
        engines.push_back(std::move(config));
        bot->engineName = QString::fromStdString(engine);
        settings->lichess_bot_draw_mode = c.drawMode;
        settings->lichess_bot_resign_mode = c.resignMode;
        bot->chatMode = libotMng.infoMode = libotMng.pvMode = c.chat;
        lines.clear();
        const QString id = c.id;
        mock->game({{"id", id}, {"auto", true}, {"plies", c.plies}, {"end", QJsonObject{{"status", "draw"}}},
                    {"botWhite", true}, {"cycle", QJsonArray{"g8f6", "f6g8"}},
                    {"items", QJsonArray{QJsonObject{{"json", gameFull(id, "alpha", "bob")}}}}});
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
        const QString game = QString("/api/bot/game/%1/").arg(id);
        ASSERT_TRUE(waitUntil([&] { return int(serverMoves(id).size()) >= c.plies; }, 120000))
            << serverMoves(id).size() << " plies: " << lines.join(" | ").toStdString();
        if (c.chat) {
            ASSERT_TRUE(waitUntil([&] { return mock->requests(game + "chat").size() >= c.plies / 2; }, 20000));
        }
        QStringList offers, movesPosted, chatTexts;
        int posted = 0, resignedAfter = 0;
        for (const QJsonValue v : mock->log()) {
            const QString p = v.toObject()["path"].toString();
            if (p.startsWith(game + "move/")) {
                posted++;
                movesPosted << p.mid(p.lastIndexOf('/') + 1).section('?', 0, 0);
                if (p.contains("offeringDraw=true")) offers << QString::number(posted);
            } else if (p.startsWith(game + "resign") && !resignedAfter) {
                resignedAfter = posted;
            } else if (p.startsWith(game + "chat")) {
                for (const QJsonValue field : v.toObject()["form"].toArray()) {
                    if (field.toArray()[0].toString() == "text") chatTexts << field.toArray()[1].toString();
                }
            }
        }
        if (c.chat) {
            QStringList expected;
            for (const QString& m : movesPosted) expected << "info: +0.4/1 0s 1 pv: " + m;
            EXPECT_EQ(chatTexts.mid(0, expected.size()).join(" | ").toStdString(), expected.join(" | ").toStdString());
        } else {
            EXPECT_TRUE(chatTexts.isEmpty());
        }
        EXPECT_EQ(offers, c.offerAt ? QStringList{QString::number(c.offerAt)} : QStringList{});
        // The move and the resignation leave in that order but on two
        // connections: the mock may see the resignation first.
        if (c.resignAfter) {
            EXPECT_GE(resignedAfter, c.resignAfter - 1);
            EXPECT_LE(resignedAfter, c.resignAfter);
        } else {
            EXPECT_EQ(resignedAfter, 0);
        }
        if (c.offerAt) {
            EXPECT_TRUE(logged(QString("Offering a draw to bob at #move %1").arg(c.offerAt)));
        }
        if (c.resignAfter) {
            EXPECT_TRUE(waitUntil([&] { return logged("Resigned to bob (adjudication)"); }, 20000));
        }
        EXPECT_FALSE(logged("out of step")) << lines.join(" | ").toStdString();
        EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !record(id) || ended(id); }, 30000));
    }
    bot->chatMode = libotMng.infoMode = libotMng.pvMode = false;
}

// The server's full state of a game that is already over (aborted by the
// opponent, or decided, before the bot's stream opened): the local game ends
// with the server's result and its engine never moves.
TEST_F(BotGame, AGameOverBeforeItsStreamOpenedEndsAtOnceWithItsResult)
{
    struct Case {
        const char* id;
        bool botWhite;
        const char* moves;
        const char* status;
        const char* winner;
        ResultType result;
        int botView;
    } cases[] = {
        {"oabort", true, "", "aborted", "", ResultType::noresult, 0},
        {"omate", true, "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7", "mate", "white", ResultType::win, 1},
        {"oresign", false, "e2e4", "resign", "white", ResultType::win, 3},
        // A status word of a newer server: its winner decides, and the log names it.
        {"onew", true, "e2e4 e7e5", "someNewEnd", "black", ResultType::loss, 3},
    };
    QList<int> results;
    ResultType local = ResultType::noresult;
    bool stopped = false;
    QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&](int r) { results << r; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = c.id;
        stopped = false;
        const auto watch = QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&, id](int) {
            if (LiBotGameRecord* r = record(id)) {
                local = r->game->getBoard()->result.result;
                stopped = r->ended && r->game->getState() == GameState::stopped;
            }
        });
        QJsonObject full = gameFull(id, c.botWhite ? "alpha" : "bob", c.botWhite ? "bob" : "alpha", 60000, c.moves);
        QJsonObject state = full["state"].toObject();
        state["status"] = c.status;
        if (*c.winner) state["winner"] = c.winner;
        full["state"] = state;
        // The server ends a finished game's stream after its one object.
        mock->game({{"id", id}, {"items", QJsonArray{QJsonObject{{"json", full}}, QJsonObject{{"last", true}}}}});
        const int before = results.size();
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
        ASSERT_TRUE(waitUntil([&] { return results.size() > before; }, 20000)) << lines.join(" | ").toStdString();
        EXPECT_EQ(results.last(), c.botView);
        EXPECT_EQ(local, c.result);
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(waitUntil([&] { return !record(id); }, 20000));
        EXPECT_TRUE(mock->requests("/api/bot/game/" + id + "/move/").isEmpty());
        EXPECT_EQ(logged("status \"someNewEnd\""), id == "onew");
        QObject::disconnect(watch);
    }
}

// A token revoked in the middle of a game: the first refused request logs
// the bot out with a red line, which ends its game without a result.
TEST_F(BotGame, ARevokedTokenLogsTheBotOutAndEndsItsGame)
{
    start("gr", true, 40, {{"status", "draw"}});
    ASSERT_TRUE(waitUntil([&] { return record("gr") && record("gr")->game && serverMoves("gr").size() >= 2; }, 60000));
    Game* game = record("gr")->game;
    const int idNumber = game->getIdNumber();
    mock->control("revoke", {{"token", "tok-a"}});
    ASSERT_TRUE(waitUntil([&] { return !bot->isLoggedIn(); }, 60000)) << lines.join(" | ").toStdString();
    EXPECT_TRUE(logged("the server refused the token (401) [red]"));
    EXPECT_EQ(lines.filter("401").size(), 1);
    EXPECT_FALSE(record("gr"));
    const Game* after = gameMng.getGameWithIdNumber(idNumber);
    EXPECT_TRUE(!after || (after->getState() >= GameState::stopped && after->getBoard()->result.isNone()));
}

// A game's stream that the server does not serve at first: a busy or
// slowed-down server is asked again and the game is played; a game it does
// not know leaves a red line and no record.
TEST_F(BotGame, AGameStreamRefusedAtFirstIsOpenedAgainWhenTheServerWasBusy)
{
    LiBot::rateLimitMs = 300;
    struct Case {
        const char* id;
        int status;
        bool played;
    } cases[] = {
        {"gbusy429", 429, true},
        {"gbusy503", 503, true},
        {"gnone404", 404, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = c.id;
        mock->reply("/api/bot/game/stream/" + id, c.status, "{\"error\":\"not now\"}");
        mock->game({{"id", id}, {"auto", true}, {"plies", 4}, {"botWhite", true}, {"end", QJsonObject{{"status", "draw"}}},
                    {"items", QJsonArray{QJsonObject{{"json", gameFull(id, "alpha", "bob")}}}}});
        lines.clear();
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
        if (c.played) {
            ASSERT_TRUE(waitUntil([&] { return serverMoves(id).size() >= 4; }, 60000)) << lines.join(" | ").toStdString();
            EXPECT_EQ(mock->requests("/api/bot/game/stream/" + id).size(), 2);
            EXPECT_TRUE(waitUntil([&] { return !record(id); }, 30000));
        } else {
            ASSERT_TRUE(waitUntil([&] { return logged("the stream of game " + id + " could not be opened"); }, 20000))
                << lines.join(" | ").toStdString();
            EXPECT_FALSE(record(id));
            EXPECT_EQ(mock->requests("/api/bot/game/stream/" + id).size(), 1);
        }
    }
    EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());
}

// A game stream as a slow proxy may pass it on: every byte its own write,
// lines ended by CRLF, keep-alives of CRLF alone, and no clocks at all (a
// game without a clock, or null clocks): the game is played all the same.
TEST_F(BotGame, AGameStreamCutAtEveryByteWithCrlfAndNoClocksIsPlayed)
{
    bot->autoTimer = true;
    auto bytes = [](const QJsonObject& obj) {
        QString text = line(obj);
        text.chop(1);
        QJsonArray items{QJsonObject{{"raw", "\r\n"}}};
        for (const QChar ch : text + "\r\n") items.append(QJsonObject{{"raw", QString(ch)}});
        items.append(QJsonObject{{"raw", "\r\n"}});
        return items;
    };
    QJsonObject full = gameFull("gbyte", "bob", "alpha");
    full["clock"] = QJsonValue::Null;
    QJsonObject state = full["state"].toObject();
    for (const char* clock : {"wtime", "btime", "winc", "binc"}) state[clock] = QJsonValue::Null;
    full["state"] = state;
    mock->game({{"id", "gbyte"}, {"items", bytes(full)}});
    QString start = line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "gbyte"}}}});
    start.chop(1);
    QStringList writes;
    for (const QChar ch : start + "\r\n") writes << QString(ch);
    mock->eventRaw(writes);
    ASSERT_TRUE(waitUntil([&] { return record("gbyte") && record("gbyte")->game; }, 30000)) << lines.join(" | ").toStdString();
    EXPECT_EQ(record("gbyte")->timeControl, "0+0");

    mock->game({{"id", "gbyte"}, {"moves", QJsonArray{"e2e4"}},
                {"items", bytes({{"type", "gameState"}, {"moves", "e2e4"}, {"status", "started"}, {"wtime", QJsonValue::Null}})}});
    ASSERT_TRUE(waitUntil([&] { return serverMoves("gbyte").size() == 2; }, 30000)) << lines.join(" | ").toStdString();
    EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());
    EXPECT_EQ(lines.filter("[red]").size(), 0) << lines.join(" | ").toStdString();
    EXPECT_FALSE(ended("gbyte"));
}

// The bot's engine fails in the middle of a game (it crashes, exits, plays a
// move it does not have) or cannot start: the bot says so in red and
// resigns the server's game once, and the local game ends with the
// server's result. An engine that only goes silent is left to the server's
// clock.
TEST_F(BotGame, AnEngineThatFailsResignsTheGameWithARedLine)
{
    settings->lichess_bot_concurrency = 8;
    struct Case {
        const char* mode;
        int after;
        bool botWhite;
    } cases[] = {
        {"crash", 2, true},
        {"exit7", 1, false},
        {"illegal", 2, true},
        {"exit", 0, false},
        {"none", 1, true},
        {"null", 1, false},
        {"closeout", 1, true},
        {"mute", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        qvgtest::FaultEngine fault(c.mode, c.after);
        bot->engineName = QString::fromStdString(fault.name);
        const QString id = QString("f") + c.mode;
        lines.clear();
        int result = -1;
        const auto watch = QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&result](int r) { result = r; });
        mock->game({{"id", id}, {"auto", true}, {"plies", 40}, {"botWhite", c.botWhite}, {"resignEnds", true},
                    {"items", QJsonArray{QJsonObject{{"json", gameFull(id, c.botWhite ? "alpha" : "bob",
                                                                         c.botWhite ? "bob" : "alpha")}}}}});
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
        ASSERT_TRUE(waitUntil([&] { return result >= 0; }, 60000)) << lines.join(" | ").toStdString();
        // The bot lost by its resignation.
        EXPECT_EQ(result, 3);
        EXPECT_TRUE(logged("stopped in the game " + id + ": resigning it [red]")) << lines.join(" | ").toStdString();
        EXPECT_EQ(mock->requests("/api/bot/game/" + id + "/resign").size(), 1);
        EXPECT_TRUE(waitUntil([&] { return !record(id); }, 20000));
        QObject::disconnect(watch);
    }
    EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());
}

// A Chess960 game from the server's position: the opponent's castling comes
// as the king taking its rook, and the local game castles with it.
TEST_F(BotGame, AChess960GameTakesTheOpponentsCastlingAsTheKingTakingItsRook)
{
    const QString fen = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
    QJsonObject full = gameFull("g960", "bob", "alpha", 60000, "", "chess960");
    full["initialFen"] = fen;
    mock->game({{"id", "g960"}, {"trust", true}, {"items", QJsonArray{QJsonObject{{"json", full}}}}});
    mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "g960"}}}})});
    ASSERT_TRUE(waitUntil([&] { return record("g960") && record("g960")->game; }, 20000));
    EXPECT_EQ(record("g960")->game->getBoard()->variant, ChessVariant::chess960);
    mock->game({{"id", "g960"},
                {"moves", QJsonArray{"e1h1"}},
                {"items", QJsonArray{QJsonObject{{"json", QJsonObject{{"type", "gameState"}, {"moves", "e1h1"}, {"wtime", 60000},
                                                                      {"btime", 60000}, {"winc", 0}, {"binc", 0},
                                                                      {"status", "started"}}}}}}});
    ASSERT_TRUE(waitUntil([&] { return !mock->requests("/api/bot/game/g960/move/").isEmpty(); }, 30000))
        << lines.join(" | ").toStdString();
    const std::string after = record("g960")->game->getBoard()->getFen(false, false);
    EXPECT_NE(after.find("5RK1"), std::string::npos) << after;
    EXPECT_FALSE(logged("out of step"));
    EXPECT_FALSE(logged("does not replay"));
}

// Games the server hands over in the middle (the stream opened late, or the
// game began from a position): the bot takes the server's moves, castling
// and under-promotion among them, plays on, and the game log keeps exactly
// the server's moves, the players' names and the result.
TEST_F(BotGame, AGameTakenUpMidwayIsPlayedOnAndLoggedAsTheServerHasIt)
{
    const std::string pgnExtract = qvgtest::findProgram("pgn-extract");
    if (pgnExtract.empty()) GTEST_SKIP() << "pgn-extract missing";
    struct Case {
        const char* id;
        bool botWhite;
        const char* variant;
        const char* fen;
        const char* moves;
        int plies;
        QJsonObject end;
        const char* result;
    } cases[] = {
        {"mwhite", true, "standard", "", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5", 14,
         {{"status", "resign"}, {"winner", "black"}}, "0-1"},
        {"mblack", false, "standard", "", "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3", 17,
         {{"status", "resign"}, {"winner", "black"}}, "0-1"},
        {"mpos", true, "fromPosition", "4k3/P7/8/8/8/8/6p1/4K3 b - - 0 1", "g2g1n", 7, {{"status", "draw"}}, "1/2-1/2"},
    };
    int done = 0;
    QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&done](int) { done++; });
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = c.id;
        const QStringList moves = QString(c.moves).split(' ');
        QJsonObject full = gameFull(id, c.botWhite ? "alpha" : "bob", c.botWhite ? "bob" : "alpha", 60000, c.moves, c.variant);
        if (*c.fen) full["initialFen"] = c.fen;
        QJsonObject data{{"id", id}, {"auto", true}, {"plies", c.plies}, {"end", c.end}, {"botWhite", c.botWhite},
                         {"moves", QJsonArray::fromStringList(moves)}, {"items", QJsonArray{QJsonObject{{"json", full}}}}};
        if (*c.fen) data["fen"] = c.fen;
        mock->game(data);
        const int before = done;
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
        ASSERT_TRUE(waitUntil([&] { return done > before; }, 120000)) << lines.join(" | ").toStdString();
        EXPECT_TRUE(waitUntil([&] { return !record(id); }, 20000));
        EXPECT_FALSE(logged("out of step")) << lines.join(" | ").toStdString();
        EXPECT_FALSE(logged("does not replay"));
        const QStringList server = serverMoves(id);
        EXPECT_GE(server.size(), c.plies);
        // The opponent's player is named with the rating the server gave.
        expected << QString("%1 | %2 | %3").arg(c.botWhite ? "bot" : "bob 1500", c.botWhite ? "bob 1500" : "bot",
                                                 server.join(' ') + " " + c.result);
    }
    EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());

    // The log read back by a PGN reader, its moves in coordinates.
    QProcess reader;
    reader.start(QString::fromStdString(pgnExtract), {"-Wuci", "--nochecks", "-s", settings->log_game_path});
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    QStringList found;
    QString white, black;
    for (const QString& l : text.split('\n')) {
        if (l.startsWith("[White ")) white = l.section('"', 1, 1);
        if (l.startsWith("[Black ")) black = l.section('"', 1, 1);
        if (!l.isEmpty() && !l.startsWith('[')) {
            auto who = [this](const QString& name) { return name == bot->engineName ? QString("bot") : name; };
            found << QString("%1 | %2 | %3").arg(who(white), who(black), l.trimmed().toLower());
        }
    }
    EXPECT_EQ(found.join('\n').toStdString(), expected.join('\n').toStdString()) << text.toStdString();
}

// A long game whose stream the way to the server cuts again and again: each
// cut is reopened and the game goes on, however many cuts the game sees in
// all; the bot's engine still answers the opponent's move after the last.
TEST_F(BotGame, AGameStreamCutMoreOftenThanItsReopensGoesOnAfterEachCut)
{
    mock->game({{"id", "gcut"}, {"items", QJsonArray{QJsonObject{{"json", gameFull("gcut", "bob", "alpha")}}}}});
    mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "gcut"}}}})});
    ASSERT_TRUE(waitUntil([&] { return record("gcut") && record("gcut")->game; }, 20000));
    QStringList moves;
    const QStringList white{"e2e4", "g1f3", "f1c4", "d2d3", "c2c3", "b1d2", "h2h3", "a2a3"};
    const int cuts = LiBot::gameStreamReopenMax + 3;
    for (int i = 0; i < cuts; i++) {
        SCOPED_TRACE(i);
        // The opponent moves, the bot answers, then the stream is cut.
        moves << white[i % white.size()];
        QJsonObject full = gameFull("gcut", "bob", "alpha", 60000, moves.join(' '));
        mock->game({{"id", "gcut"}, {"moves", QJsonArray::fromStringList(moves)},
                    {"items", QJsonArray{QJsonObject{{"json", full["state"].toObject()}}}}});
        ASSERT_TRUE(waitUntil([&] { return serverMoves("gcut").size() == moves.size() + 1; }, 60000))
            << lines.join(" | ").toStdString();
        moves = serverMoves("gcut");
        const int streams = mock->requests("/api/bot/game/stream/gcut").size();
        mock->game({{"id", "gcut"}, {"items", QJsonArray{QJsonObject{{"cut", true}}}}});
        ASSERT_TRUE(waitUntil([&] { return mock->requests("/api/bot/game/stream/gcut").size() > streams; }, 30000))
            << lines.join(" | ").toStdString();
        // The reopened stream begins with the game's full state.
        mock->game({{"id", "gcut"},
                    {"items", QJsonArray{QJsonObject{{"json", gameFull("gcut", "bob", "alpha", 60000, moves.join(' '))}}}}});
        ASSERT_TRUE(waitUntil([&] { return record("gcut") && record("gcut")->synced; }, 20000));
        ASSERT_FALSE(ended("gcut"));
    }
    EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());
    EXPECT_FALSE(logged("out of step"));
}

// The opponent talks (markup, non-ASCII), offers a draw and asks for a
// takeback: the log shows the words as written, the bot's reply leaves once
// in UTF-8 with the opponent's name in it, and the offers move nothing.
TEST_F(BotGame, TheOpponentsChatAndOffersMoveNothingAndTheReplyKeepsItsLetters)
{
    const QStringList keptStart = libotMng.chatStartMsgs, keptReply = libotMng.chatReplyMsgs, keptEnd = libotMng.chatEndMsgs;
    libotMng.chatStartMsgs = QStringList{QString::fromUtf8("Удачи, <RivalName>! ♞")};
    libotMng.chatReplyMsgs = QStringList{QString::fromUtf8("Merci <RivalName> & à bientôt 😀")};
    libotMng.chatEndMsgs = QStringList{"gg"};
    bot->chatMode = true;
    settings->lichess_bot_logmode = true;
    QJsonObject full = gameFull("gchat", "bob", "alpha");
    QJsonObject white = full["white"].toObject();
    white["name"] = QString::fromUtf8("Bob");
    full["white"] = white;
    mock->game({{"id", "gchat"}, {"items", QJsonArray{QJsonObject{{"json", full}}}}});
    mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "gchat"}}}})});
    ASSERT_TRUE(waitUntil([&] { return record("gchat") && record("gchat")->game; }, 20000));
    auto state = [](const QString& moves, const QJsonObject& extra) {
        QJsonObject s{{"type", "gameState"}, {"moves", moves}, {"wtime", 60000}, {"btime", 60000},
                      {"winc", 0}, {"binc", 0}, {"status", "started"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        return QJsonObject{{"json", s}};
    };
    const QString said = QString::fromUtf8("<b>hi</b> & привет 😀 <script>x</script>");
    mock->game({{"id", "gchat"}, {"moves", QJsonArray{"e2e4"}},
                {"items", QJsonArray{state("e2e4", {}),
                                     QJsonObject{{"json", QJsonObject{{"type", "chatLine"}, {"username", "Bob"},
                                                                      {"text", said}, {"room", "player"}}}}}}});
    ASSERT_TRUE(waitUntil([&] { return serverMoves("gchat").size() == 2; }, 60000)) << lines.join(" | ").toStdString();
    QStringList moves = serverMoves("gchat");
    ASSERT_TRUE(waitUntil([&] { return mock->requests("/api/bot/game/gchat/chat").size() >= 2; }, 20000));
    // The opponent offers a draw, then asks to take back, then talks again.
    mock->game({{"id", "gchat"},
                {"items", QJsonArray{state(moves.join(' '), {{"wdraw", true}}),
                                     state(moves.join(' '), {{"wtakeback", true}}),
                                     state(moves.join(' '), {}),
                                     QJsonObject{{"json", QJsonObject{{"type", "chatLine"}, {"username", "Bob"},
                                                                      {"text", "again"}, {"room", "player"}}}}}}});
    ASSERT_TRUE(waitUntil([&] { return logged("again @player"); }, 20000));
    EXPECT_TRUE(logged(QString::fromUtf8("<b>Bob:</b> &lt;b&gt;hi&lt;/b&gt; &amp; привет 😀 &lt;script&gt;x&lt;/script&gt; @player")))
        << lines.join(" | ").toStdString();
    EXPECT_EQ(serverMoves("gchat"), moves);
    EXPECT_EQ(plyCount(record("gchat")->game->getBoard()), 2);
    EXPECT_FALSE(logged("out of step"));

    QStringList texts;
    for (const QJsonValue v : mock->requests("/api/bot/game/gchat/chat")) {
        for (const QJsonValue field : v.toObject()["form"].toArray()) {
            if (field.toArray()[0].toString() == "text") texts << field.toArray()[1].toString();
        }
    }
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("Удачи, Bob! ♞"), QString::fromUtf8("Merci Bob & à bientôt 😀")}));

    // The network log holds the game's traffic, the token nowhere in any file.
    bot->logNetworkFlush();
    QFile log(bot->networkLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString traffic = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(traffic.contains("/api/bot/game/gchat/move/")) << traffic.toStdString();
    EXPECT_TRUE(traffic.contains(QString::fromUtf8("привет 😀"))) << traffic.toStdString();
    QDirIterator files(mainConfigPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int seen = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("tok-a")) << f.fileName().toStdString();
        seen++;
    }
    EXPECT_GE(seen, 2);
    settings->lichess_bot_logmode = false;
    bot->chatMode = false;
    libotMng.chatStartMsgs = keptStart;
    libotMng.chatReplyMsgs = keptReply;
    libotMng.chatEndMsgs = keptEnd;
}

// Three games start together (three challenges accepted before the first
// began) with room for two: the first two are played and the third alone
// is aborted, however the server's starts and full states interleave.
TEST_F(BotGame, GamesStartedTogetherPastTheLimitAbortOnlyTheOnesOver)
{
    settings->lichess_bot_concurrency = 2;
    const QStringList ids{"c1", "c2", "c3"};
    QStringList starts;
    for (const QString& id : ids) {
        mock->game({{"id", id}, {"auto", true}, {"plies", 6}, {"botWhite", true}, {"end", QJsonObject{{"status", "draw"}}},
                    {"items", QJsonArray{QJsonObject{{"json", gameFull(id, "alpha", "bob")}}}}});
        starts << line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}});
    }
    // The three starts in one write: the bot asks for the three streams at once.
    mock->eventRaw({starts.join("")});
    // Which one is over depends on which full state comes last.
    auto abortedOf = [&](const QString& id) { return mock->requests("/api/bot/game/" + id + "/abort").size(); };
    auto played = [&] {
        int n = 0;
        for (const QString& id : ids) n += serverMoves(id).size() >= 6 ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return played() == 2; }, 120000)) << lines.join(" | ").toStdString();
    int aborted = 0;
    for (const QString& id : ids) {
        aborted += abortedOf(id);
        if (abortedOf(id)) {
            EXPECT_TRUE(serverMoves(id).isEmpty()) << id.toStdString();
        }
    }
    EXPECT_EQ(aborted, 1) << lines.join(" | ").toStdString();
    EXPECT_EQ(lines.filter("Over the concurrency limit").size(), 1);
    EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());
}

// A game from a position: the server writes castling as the king taking its
// own rook there, in the full state and in later states alike; the local
// game castles and the bot plays on.
TEST_F(BotGame, AGameFromAPositionTakesCastlingWrittenAsTheKingTakingItsRook)
{
    settings->lichess_bot_concurrency = 8;
    const char* castling = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
    struct Case {
        const char* id;
        const char* fen;
        bool botWhite;
        const char* fullMoves;   // in the full state
        const char* laterMoves;  // in the next state; empty: none
        const char* rank;        // the castled side's rank in the FEN after
    } cases[] = {
        {"pcas1", castling, true, "e8h8", "", "r4rk1"},
        {"pcas2", castling, false, "e8g8", "e8g8 e1a1", "2KR3R"},
        // The opponent's under-promotion in a later state.
        {"ppro", "4k3/8/8/8/8/8/6p1/K7 b - - 0 1", true, "", "g2g1n", "K5n1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = c.id;
        const QString fen = c.fen;
        const QStringList fullMoves = QString(c.fullMoves).split(' ', Qt::SkipEmptyParts);
        lines.clear();
        QJsonObject full = gameFull(id, c.botWhite ? "alpha" : "bob", c.botWhite ? "bob" : "alpha", 60000, c.fullMoves,
                                    "fromPosition");
        full["initialFen"] = fen;
        mock->game({{"id", id}, {"trust", true}, {"moves", QJsonArray::fromStringList(fullMoves)},
                    {"items", QJsonArray{QJsonObject{{"json", full}}}}});
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
        ASSERT_TRUE(waitUntil([&] { return record(id) && record(id)->game; }, 20000)) << lines.join(" | ").toStdString();
        if (*c.laterMoves) {
            const QStringList later = QString(c.laterMoves).split(' ');
            mock->game({{"id", id}, {"moves", QJsonArray::fromStringList(later)},
                        {"items", QJsonArray{QJsonObject{{"json", QJsonObject{{"type", "gameState"}, {"moves", c.laterMoves},
                                                                              {"wtime", 60000}, {"btime", 60000}, {"winc", 0},
                                                                              {"binc", 0}, {"status", "started"}}}}}}});
        }
        const int plies = *c.laterMoves ? QString(c.laterMoves).split(' ').size() : fullMoves.size();
        ASSERT_TRUE(waitUntil([&] { return serverMoves(id).size() == plies + 1; }, 60000)) << lines.join(" | ").toStdString();
        const std::vector<Hist> h = historyCopy(record(id)->game->getBoard());
        ASSERT_GE(int(h.size()), plies);
        // The local game after the opponent's castling, before the bot's answer.
        std::unique_ptr<BoardCore> board(Game::createBoard(ChessVariant::standard));
        board->newGame(fen.toStdString());
        for (int i = 0; i < plies; i++) {
            ASSERT_TRUE(board->_quickCheckMake(h[size_t(i)].move.from, h[size_t(i)].move.dest, h[size_t(i)].move.promotion, false));
        }
        const std::string after = board->getFen(false, false);
        EXPECT_NE(after.find(c.rank), std::string::npos) << after;
        EXPECT_FALSE(logged("does not replay")) << lines.join(" | ").toStdString();
        EXPECT_FALSE(logged("out of step"));
        EXPECT_EQ(lines.filter("[red]").size(), 0) << lines.join(" | ").toStdString();
    }
}

// An opponent who never makes a move: the bot aborts the game once its time
// is up, whether the opponent has the first move or owes the answer to the
// bot's, and the game ends without a result with a line that says why.
TEST_F(BotGame, AnOpponentWhoNeverMovesHasTheGameAbortedWithoutAResult)
{
    settings->lichess_bot_timeout = 1;
    struct Case {
        const char* id;
        bool botWhite;
        int botMoves;
    } cases[] = {
        {"idle1", false, 0},
        {"idle2", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = c.id;
        lines.clear();
        int result = -1;
        const auto watch = QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&result](int r) { result = r; });
        mock->game({{"id", id}, {"abortEnds", true},
                    {"items", QJsonArray{QJsonObject{{"json", gameFull(id, c.botWhite ? "alpha" : "bob",
                                                                         c.botWhite ? "bob" : "alpha")}}}}});
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
        ASSERT_TRUE(waitUntil([&] { return result >= 0; }, 60000)) << lines.join(" | ").toStdString();
        EXPECT_EQ(result, 0);
        EXPECT_GE(mock->requests("/api/bot/game/" + id + "/abort").size(), 1);
        EXPECT_EQ(int(serverMoves(id).size()), c.botMoves);
        // The rival-idle timer or the check at a keep-alive, whichever is first.
        EXPECT_TRUE(logged("Timeout, aborted")) << lines.join(" | ").toStdString();
        EXPECT_TRUE(waitUntil([&] { return !record(id); }, 20000));
        EXPECT_TRUE(logged("Game finished")) << lines.join(" | ").toStdString();
        QObject::disconnect(watch);
    }
}

// The user sets the bot's timer while two of its games run: both games
// search with the new one from their next move, not only the first of them
// to hear from the server.
TEST_F(BotGame, ATimerChangedWhileTwoGamesRunReachesBoth)
{
    settings->lichess_bot_concurrency = 3;
    struct Sent {
        std::mutex mutex;
        std::map<const Game*, QStringList> lines;
    };
    auto seen = std::make_shared<Sent>();
    bot->gameCallback.logFuncs[78] = [seen](const Game* game, const EngineLog& log) {
        std::lock_guard<std::mutex> guard(seen->mutex);
        if (log.line.rfind("go ", 0) == 0) seen->lines[game] << QString::fromStdString(log.line);
    };
    auto lastGo = [&](const QString& id) {
        std::lock_guard<std::mutex> guard(seen->mutex);
        const QStringList& l = seen->lines[record(id)->game];
        return l.isEmpty() ? QString() : l.last();
    };
    auto open = [&](const QString& id) {
        mock->game({{"id", id}, {"items", QJsonArray{QJsonObject{{"json", gameFull(id, "alpha", "bob")}}}}});
        mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}})});
    };
    auto reply = [&](const QString& id, const QString& move) {
        const QStringList moves = serverMoves(id) << move;
        mock->game({{"id", id}, {"moves", QJsonArray::fromStringList(moves)},
                    {"items", QJsonArray{QJsonObject{{"json", QJsonObject{{"type", "gameState"}, {"moves", moves.join(' ')},
                                                                          {"wtime", 60000}, {"btime", 60000}, {"winc", 0},
                                                                          {"binc", 0}, {"status", "started"}}}}}}});
        return waitUntil([&] { return serverMoves(id).size() == moves.size() + 1; }, 60000);
    };
    open("t1");
    ASSERT_TRUE(waitUntil([&] { return serverMoves("t1").size() == 1; }, 60000)) << lines.join(" | ").toStdString();
    open("t2");
    ASSERT_TRUE(waitUntil([&] { return serverMoves("t2").size() == 1; }, 60000)) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lastGo("t1").contains("depth 4")) << lastGo("t1").toStdString();
    EXPECT_TRUE(lastGo("t2").contains("depth 4")) << lastGo("t2").toStdString();

    // As the timer button leaves it.
    bot->timer.timeController.setup(TimeControlMode::depth, 2, 0, 0, 0);
    bot->timerChanged = true;
    ASSERT_TRUE(reply("t1", "a7a6")) << lines.join(" | ").toStdString();
    ASSERT_TRUE(reply("t2", "a7a6")) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lastGo("t1").contains("depth 2")) << lastGo("t1").toStdString();
    EXPECT_TRUE(lastGo("t2").contains("depth 2")) << lastGo("t2").toStdString();
    // A game begun after the change has the new timer too.
    open("t3");
    ASSERT_TRUE(waitUntil([&] { return serverMoves("t3").size() == 1; }, 60000)) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lastGo("t3").contains("depth 2")) << lastGo("t3").toStdString();
    bot->gameCallback.logFuncs.erase(78);
}

// Four games at once at the limit, the bot white in two and black in two:
// each is played to its end with legal moves, and the game log holds each
// with the server's moves.
TEST_F(BotGame, FourGamesAtTheLimitAreEachPlayedToTheirEnd)
{
    settings->lichess_bot_concurrency = 4;
    const QStringList ids{"q1", "q2", "q3", "q4"};
    int done = 0;
    QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&done](int) { done++; });
    QStringList starts;
    for (int i = 0; i < ids.size(); i++) {
        const bool botWhite = i % 2 == 0;
        mock->game({{"id", ids[i]}, {"auto", true}, {"plies", 12 + 2 * i}, {"botWhite", botWhite},
                    {"end", QJsonObject{{"status", "draw"}}},
                    {"items", QJsonArray{QJsonObject{{"json", gameFull(ids[i], botWhite ? "alpha" : "bob",
                                                                         botWhite ? "bob" : "alpha")}}}}});
        starts << line({{"type", "gameStart"}, {"game", QJsonObject{{"id", ids[i]}}}});
    }
    mock->eventRaw({starts.join("")});
    ASSERT_TRUE(waitUntil([&] { return done == 4; }, 180000)) << lines.join(" | ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return bot->playingGameCnt() == 0; }, 20000));
    EXPECT_TRUE(mock->control("log")["illegal"].toArray().isEmpty());
    EXPECT_FALSE(logged("out of step"));
    EXPECT_FALSE(logged("concurrency"));

    const std::string pgnExtract = qvgtest::findProgram("pgn-extract");
    if (pgnExtract.empty()) return;
    QProcess reader;
    reader.start(QString::fromStdString(pgnExtract), {"-Wuci", "-s", settings->log_game_path});
    ASSERT_TRUE(reader.waitForFinished(30000));
    QStringList logged;
    for (const QString& l : QString::fromUtf8(reader.readAllStandardOutput()).split('\n')) {
        if (!l.isEmpty() && !l.startsWith('[')) logged << l.trimmed().toLower();
    }
    ASSERT_EQ(logged.size(), 4);
    for (const QString& id : ids) {
        EXPECT_TRUE(logged.contains(serverMoves(id).join(' ') + " 1/2-1/2")) << id.toStdString();
    }
}

// A game taken up midway with the bot to move and the clocks far apart: the
// engine's first search is told each side's own time, not white's for both.
TEST_F(BotGame, AGameTakenUpMidwayGivesTheEngineEachSidesOwnClock)
{
    bot->autoTimer = true;
    struct Sent {
        std::mutex mutex;
        QStringList lines;
    };
    auto seen = std::make_shared<Sent>();
    bot->gameCallback.logFuncs[79] = [seen](const Game*, const EngineLog& log) {
        std::lock_guard<std::mutex> guard(seen->mutex);
        if (log.line.rfind("go ", 0) == 0) seen->lines << QString::fromStdString(log.line);
    };
    QJsonObject full = gameFull("gclk", "bob", "alpha", 60000, "e2e4 e7e5 g1f3");
    QJsonObject state = full["state"].toObject();
    state["btime"] = 9000;
    full["state"] = state;
    mock->game({{"id", "gclk"}, {"moves", QJsonArray{"e2e4", "e7e5", "g1f3"}}, {"items", QJsonArray{QJsonObject{{"json", full}}}}});
    mock->eventRaw({line({{"type", "gameStart"}, {"game", QJsonObject{{"id", "gclk"}}}})});
    ASSERT_TRUE(waitUntil([&] { return serverMoves("gclk").size() == 4; }, 60000)) << lines.join(" | ").toStdString();
    std::lock_guard<std::mutex> guard(seen->mutex);
    ASSERT_FALSE(seen->lines.isEmpty());
    const QString go = seen->lines.first();
    auto clock = [&go](const QString& name) {
        const int at = go.indexOf(name + " ");
        return at < 0 ? -1 : go.mid(at + name.size() + 1).section(' ', 0, 0).toInt();
    };
    // Give or take the time the engine took to start.
    EXPECT_NEAR(clock("wtime"), 60000, 1500) << go.toStdString();
    EXPECT_NEAR(clock("btime"), 9000, 1500) << go.toStdString();
    bot->gameCallback.logFuncs.erase(79);

    // The game log names both clocks the game was taken up with.
    int done = 0;
    QObject::connect(bot, &LiBotBasic::signalUpdateResult, bot, [&done](int) { done++; });
    mock->game({{"id", "gclk"},
                {"items", QJsonArray{QJsonObject{{"json", QJsonObject{{"type", "gameState"}, {"moves", serverMoves("gclk").join(' ')},
                                                                      {"wtime", 60000}, {"btime", 9000}, {"winc", 2000},
                                                                      {"binc", 2000}, {"status", "resign"}, {"winner", "black"}}}}}}});
    ASSERT_TRUE(waitUntil([&] { return done == 1; }, 20000));
    QFile log(settings->log_game_path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("[TimeControl \"60+2;9+2\"]"));
}
