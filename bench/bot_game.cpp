// qvg-bench bot-game [--plies 600] [--games 4] [--stream-mb 50]: bot games
// against the mock Bot API (tests/bot/mockbot) with an instant engine (a
// knight shuffle), all games at once. Keys: from the mock's write of a state
// to the engine's "go" (state_to_move_ms_p99, an upper bound of the state
// read to the move entering the game), from the engine's "bestmove" to the
// mock's receipt of the move (engine_to_post_ms_p99), both over every ply and
// over the last hundred (_late); the program's own CPU per ply
// (cpu_ms_per_ply) beside the same engine playing itself as many plies in
// one local game (local_cpu_ms_per_ply); 50 MB of states read on the
// stream of a game already started (stream_mb_per_s) beside curl reading the
// same stream (curl_mb_per_s).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "app/entry/filehooks.h"
#include "bench/options.h"
#include "bot/core/libotmng.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/gameids.h"
#include "uikit/config/configpath.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

const QString botMockDir = QStringLiteral(QVG_BENCH_MOCK_DIR) + "/bot/mockbot/";

// Waits in the event loop (the thread sleeps between events), looking every 5 ms.
bool spin(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The program's threads going to sleep (each a wake-up later): hand-overs between threads.
long sleeps()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

double p99(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.99))];
}

class Mock {
public:
    Mock()
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("/usr/bin/python3", {botMockDir + "mockbot.py"});
        if (!process.waitForStarted(10000)) return;
        spin([this] { return process.canReadLine() || process.state() != QProcess::Running; }, 20000);
        const QByteArray line = process.readLine();
        if (line.startsWith("port ")) port = line.mid(5).trimmed().toInt();
    }
    ~Mock()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    QString base() const { return QString("http://127.0.0.1:%1/").arg(port); }
    // One request on a connection of its own, written in one go with Nagle's
    // rule off: through Qt's manager the body followed the header behind an
    // unacknowledged segment and waited for the mock's delayed acknowledgement
    // (about 40 ms), which the stream's clock then counted.
    QJsonObject control(const QString& what, const QJsonObject& data = {})
    {
        const QByteArray body = QJsonDocument(data).toJson(QJsonDocument::Compact);
        QByteArray request = "POST /_mock/" + what.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QTcpSocket socket;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        QByteArray answer;
        bool closed = false;
        QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { closed = true; });
        spin([&] { return closed || whole(answer); }, 60000);
        const int split = answer.indexOf("\r\n\r\n");
        return split < 0 ? QJsonObject() : QJsonDocument::fromJson(answer.mid(split + 4)).object();
    }
    void event(const QJsonObject& line)
    {
        const QString text = QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) + "\n";
        control("event", {{"items", QJsonArray{QJsonObject{{"raw", text}}}}});
    }

    QProcess process;
    int port = 0;

private:
    // A reply with its header and as many body bytes as it announced.
    static bool whole(const QByteArray& answer)
    {
        const int split = answer.indexOf("\r\n\r\n");
        if (split < 0) return false;
        const QByteArray head = answer.left(split).toLower();
        const int at = head.indexOf("content-length:");
        if (at < 0) return false;
        const int end = head.indexOf("\r\n", at);
        const int length = head.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toInt();
        return answer.size() - split - 4 >= length;
    }
};

// White's knight out and back, Black's other knight: as the engine plays.
QStringList shuffleMoves(int plies, const QString& blackOut, const QString& blackBack)
{
    QStringList moves;
    for (int p = 0; p < plies; p++) {
        const int turn = p / 2;
        if (p % 2 == 0) moves << (turn % 2 == 0 ? "g1f3" : "f3g1");
        else moves << (turn % 2 == 0 ? blackOut : blackBack);
    }
    return moves;
}

QJsonObject gameFull(const QString& id, const QString& moves)
{
    return QJsonObject{{"type", "gameFull"},
                       {"id", id},
                       {"white", QJsonObject{{"id", "benchbot"}, {"name", "BenchBot"}, {"rating", 1500}}},
                       {"black", QJsonObject{{"id", "rival"}, {"name", "Rival"}, {"rating", 1500}}},
                       {"variant", QJsonObject{{"key", "standard"}}},
                       {"speed", "blitz"},
                       {"clock", QJsonObject{{"initial", 600000}, {"increment", 0}}},
                       {"initialFen", "startpos"},
                       {"state", QJsonObject{{"type", "gameState"}, {"moves", moves}, {"wtime", 600000},
                                             {"btime", 600000}, {"winc", 0}, {"binc", 0}, {"status", "started"}}}};
}

struct EngineLine {
    qint64 ns;
    int ply;
};

// "go"/"bestmove" lines of the engines' log by game key (the second move).
std::map<QString, std::map<QString, std::vector<EngineLine>>> readEngineLog(const QString& path)
{
    std::map<QString, std::map<QString, std::vector<EngineLine>>> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() != 4) continue;
        out[QString::fromLatin1(w[0])][QString::fromLatin1(w[2])].push_back({w[1].toLongLong(), w[3].toInt()});
    }
    return out;
}

int runBotGame(const std::vector<std::string>& args)
{
    int plies = 600, games = 4, streamMb = 50;
    qvgbench::Options options("bot-game");
    options.number("--plies", 20, 100000, plies).number("--games", 1, 4, games).number("--stream-mb", 1, 1000, streamMb);
    if (!options.read(args)) return 2;

    qvgbench::OffscreenApp app;
    installFileHooks();
    QTemporaryDir dir;
    mainConfigPath = dir.path() + "/";
    Settings settings(dir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    settings.lichess_bot_concurrency = games;
    settings.lichess_bot_notify = false;
    settings.lichess_bot_timeout = 0;
    settings.lichess_bot_logmode = false;
    settings.log_game_mode = false;
    Mock mock;
    if (mock.port <= 0) {
        std::cerr << "bot-game: the mock Bot API did not start\n";
        return 1;
    }
    settings.lichess_bot_base_url = mock.base();
    mock.control("account", {{"token", "tok-bench"},
                             {"account", QJsonObject{{"id", "benchbot"}, {"username", "BenchBot"}, {"title", "BOT"}}}});

    const QString engineLog = dir.filePath("engine.log");
    auto config = std::make_unique<quorvel::Config>();
    config->name = config->fullName = "shuffler";
    config->protocol = quorvel::Protocol::uci;
    config->command = "/usr/bin/python3";
    config->initStrings = {(botMockDir + "shuffleengine.py").toStdString(), "--log", engineLog.toStdString()};
    config->detailsPending = false;
    quorvel::configMng.insert(config.get(), false);

    libotMng.setJsonPath(getConfigFilePath(BotsJson).toStdString());
    LiBot* bot = libotMng.addEmptyLibot();
    bot->name = "BenchBot";
    bot->setToken("tok-bench");
    bot->engineName = "shuffler";
    bot->login();
    if (!spin([bot] { return bot->state == LibotState::ready; }, 30000)) {
        std::cerr << "bot-game: the bot did not log in\n";
        return 1;
    }

    // The games, all at once; each opponent shuffles a knight of its own.
    const QStringList outs{"g8f6", "b8c6", "g8h6", "b8a6"}, backs{"f6g8", "c6b8", "h6g8", "a6b8"};
    const double cpuBefore = cpuMs();
    const long sleepsBefore = sleeps();
    QElapsedTimer wall;
    wall.start();
    for (int g = 0; g < games; g++) {
        const QString id = QString("bench%1").arg(g);
        mock.control("game", {{"id", id}, {"auto", true}, {"trust", true}, {"timed", true}, {"botWhite", true},
                              {"plies", plies}, {"end", QJsonObject{{"status", "draw"}}},
                              {"cycle", QJsonArray{outs[g], backs[g]}},
                              {"items", QJsonArray{QJsonObject{{"json", gameFull(id, "")}}}}});
        mock.event({{"type", "gameStart"}, {"game", QJsonObject{{"id", id}}}});
    }
    // Each game ends by the mock's draw after its plies; nothing polls the mock meanwhile.
    const bool played = spin([&] { return bot->gameCnt >= games && bot->playingGameCnt() == 0; }, 600000);
    const double gamesCpu = cpuMs() - cpuBefore;
    const long gamesSleeps = sleeps() - sleepsBefore;
    std::cerr << "bot-game: games " << (played ? "played" : "not finished") << "\n";
    const double gamesWall = wall.elapsed() / 1000.0;
    const QJsonObject gameLog = mock.control("log")["games"].toObject();

    // Pairs: the state with p moves written -> the engine's go at ply p; the
    // engine's bestmove at ply p -> the mock's receipt of move p + 1.
    const auto engine = readEngineLog(engineLog);
    std::vector<double> stateToMove, stateLate, engineToPost, postLate;
    int movesPosted = 0;
    for (int g = 0; g < games; g++) {
        const QJsonObject one = gameLog[QString("bench%1").arg(g)].toObject();
        std::map<int, qint64> writes, posts;
        for (const auto& w : one["writes"].toArray()) writes[w.toArray()[0].toInt()] = qint64(w.toArray()[1].toDouble());
        for (const auto& w : one["posts"].toArray()) posts[w.toArray()[0].toInt()] = qint64(w.toArray()[1].toDouble());
        movesPosted += int(posts.size());
        auto go = engine.find("go");
        auto best = engine.find("bestmove");
        if (go != engine.end() && go->second.count(outs[g])) {
            for (const EngineLine& e : go->second.at(outs[g])) {
                auto w = writes.find(e.ply);
                if (w == writes.end() || e.ns < w->second) continue;
                const double ms = (e.ns - w->second) / 1e6;
                stateToMove.push_back(ms);
                if (e.ply > plies - 100) stateLate.push_back(ms);
            }
        }
        if (best != engine.end() && best->second.count(outs[g])) {
            for (const EngineLine& e : best->second.at(outs[g])) {
                auto p = posts.find(e.ply);
                if (p == posts.end() || p->second < e.ns) continue;
                const double ms = (p->second - e.ns) / 1e6;
                engineToPost.push_back(ms);
                if (e.ply > plies - 100) postLate.push_back(ms);
            }
        }
    }
    int totalPlies = 0;
    for (int g = 0; g < games; g++) totalPlies += gameLog[QString("bench%1").arg(g)].toObject()["moves"].toArray().size();

    // The same engine against itself, locally, as many plies (a configuration
    // without the log, whose lines would look like the first game's).
    auto local = std::make_unique<quorvel::Config>(*config);
    local->name = local->fullName = "shuffler-local";
    local->initStrings = {(botMockDir + "shuffleengine.py").toStdString()};
    quorvel::configMng.insert(local.get(), false);
    double localCpu = 0;
    long localSleeps = 0;
    int localPlies = 0;
    {
        quorvel::TimeControllerRecord timer;
        timer.timeController.setup(quorvel::TimeControlMode::depth, 1, 0, 0, 0);
        const double before = cpuMs();
        const long sleptBefore = sleeps();
        quorvel::Game* game = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::onlineBot,
                                                  quorvel::freeGameIndex(), quorvel::freeGameIdNumber(),
                                                  quorvel::Game::NewGameType::plain, "shuffler-local", "shuffler-local", "", {},
                                                  nullptr);
        if (game) {
            game->set(timer, 0, 0);
            game->kickStart();
            spin([&] { return quorvel::plyCount(game->getBoard()) >= plies; }, 600000);
            localPlies = quorvel::plyCount(game->getBoard());
            std::cerr << "bot-game: local game " << localPlies << " plies\n";
            localCpu = cpuMs() - before;
            localSleeps = sleeps() - sleptBefore;
            game->gameOver(quorvel::Result());
            game->setState(quorvel::GameState::stopped);
        }
    }

    // 50 MB of states on one game stream: the program, then curl.
    const QString fullMoves = shuffleMoves(plies - 1, "g8f6", "f6g8").join(' ');
    const QJsonObject state{{"type", "gameState"}, {"moves", fullMoves}, {"wtime", 600000}, {"btime", 600000},
                            {"winc", 0}, {"binc", 0}, {"status", "started"}};
    QJsonObject drawn = state;
    drawn["status"] = "draw";
    const qint64 bytes = qint64(streamMb) * 1000 * 1000;
    const QJsonArray floodItems{QJsonObject{{"flood", QJsonObject{{"json", state}, {"bytes", bytes}}}},
                                QJsonObject{{"json", drawn}}, QJsonObject{{"cut", true}}};
    auto open = [&](const QString& id, bool flooded) {
        QJsonArray items{QJsonObject{{"json", gameFull(id, fullMoves)}}};
        if (flooded) {
            for (const auto& item : floodItems) items.append(item);
        }
        mock.control("game", {{"id", id}, {"trust", true}, {"items", items}});
    };
    // The program's game starts first, its engine ready, and then the states
    // come: the clock counts the stream's reading, as curl's counts its own,
    // not the launch of the game's engine on the same core.
    open("flood1", false);
    const int gamesBefore = bot->gameCnt;
    mock.event({{"type", "gameStart"}, {"game", QJsonObject{{"id", "flood1"}}}});
    const bool started = spin([bot] {
        const LiBotGameRecord* r = bot->getGameRecord("flood1");
        const quorvel::Player* engine = r && r->game ? r->game->getPlayer(quorvel::Side::white) : nullptr;
        return engine && engine->getState() >= quorvel::PlayerState::ready;
    }, 60000);
    if (!started) std::cerr << "bot-game: the stream's game did not start\n";
    QElapsedTimer streamClock;
    streamClock.start();
    mock.control("game", {{"id", "flood1"}, {"items", floodItems}});
    // Read to the end: the draw after the flood ends the game.
    const bool streamed = spin([bot, gamesBefore] {
        const LiBotGameRecord* r = bot->getGameRecord("flood1");
        return bot->gameCnt > gamesBefore && (!r || r->ended);
    }, 600000);
    const double streamSeconds = streamClock.elapsed() / 1000.0;
    std::cerr << "bot-game: stream " << (streamed ? "read" : "not read") << "\n";

    open("flood2", true);
    QProcess curl;
    QElapsedTimer curlClock;
    curlClock.start();
    curl.setStandardOutputFile(QProcess::nullDevice());
    curl.start("curl", {"-sN", "-H", "Authorization: Bearer tok-bench", mock.base() + "api/bot/game/stream/flood2"});
    curl.waitForFinished(600000);
    const double curlSeconds = curlClock.elapsed() / 1000.0;

    bot->logout();
    libotMng.shutdown();
    gameMng.stopTicking();
    quorvel::configMng.remove("shuffler");
    quorvel::configMng.remove("shuffler-local");

    qvgbench::report("games", games);
    qvgbench::report("plies", plies);
    qvgbench::report("finished", played ? "yes" : "no");
    qvgbench::report("plies_played", totalPlies);
    qvgbench::report("moves_posted", movesPosted);
    qvgbench::report("wall_s", gamesWall);
    qvgbench::report("state_to_move_ms_p99", p99(stateToMove));
    qvgbench::report("state_to_move_ms_p99_late", p99(stateLate));
    qvgbench::report("state_to_move_ms_median", qvgbench::median(stateToMove));
    qvgbench::report("engine_to_post_ms_p99", p99(engineToPost));
    qvgbench::report("engine_to_post_ms_p99_late", p99(postLate));
    qvgbench::report("engine_to_post_ms_median", qvgbench::median(engineToPost));
    qvgbench::report("cpu_ms_per_ply", totalPlies ? gamesCpu / totalPlies : 0);
    qvgbench::report("sleeps_per_ply", totalPlies ? double(gamesSleeps) / totalPlies : 0);
    qvgbench::report("local_plies", localPlies);
    qvgbench::report("local_cpu_ms_per_ply", localPlies ? localCpu / localPlies : 0);
    qvgbench::report("local_sleeps_per_ply", localPlies ? double(localSleeps) / localPlies : 0);
    qvgbench::report("stream_mb", streamMb);
    qvgbench::report("stream_read", streamed ? "yes" : "no");
    qvgbench::report("stream_mb_per_s", streamSeconds > 0 ? bytes / 1e6 / streamSeconds : 0);
    qvgbench::report("curl_mb_per_s", curlSeconds > 0 ? bytes / 1e6 / curlSeconds : 0);
    return played && streamed ? 0 : 1;
}

const qvgbench::Register botGameRegister(
    "bot-game", "[--plies 600] [--games 4] [--stream-mb 50]: bot games against the mock Bot API, an instant engine",
    runBotGame);

}  // namespace
