// qvg-bench net-link [--peers N] [--lines N]: the local network's link over
// loopback.  A peer link floods engine-line commands (the JSON text a lent
// engine's line travels as) at the client, which reads the CBOR stream and
// parses every command (link_lines_per_s); a second QuorvelGUI lends its
// engines: a flood engine's N info lines on "go" through the lent engine
// (lines_per_s) and the same engine here (local_lines_per_s), and the
// "isready" round trip through its Stockfish and a local one
// (isready_ms_median, local_isready_ms_median); then a login with N peers
// linked is logged out (logout_ms, median of three), with the GUI thread's
// latency meanwhile (gui_latency_ms_p99).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <json/reader.h>
#include <json/writer.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchjob.h"
#include "bench/childrun.h"
#include "bench/latencyprobe.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "engine/analysers/analyser.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "net/peer/client.h"
#include "net/peer/connection.h"
#include "net/protocol/netcommands.h"
#include "net/users/netuser.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

const QString testsFolder = QStringLiteral(QVG_BENCH_MOCK_DIR);
const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

using qvgbench::spinUntil;

// The caller owns the connection. It is still being made on return, so callers run the event loop
// until the other side lists the nick.
Connection* dialPeer(const Client& client, const QString& nick)
{
    auto c = new Connection();
    c->setGreetingMessage(nick);
    c->connectToHost(QHostAddress::LocalHost, quint16(client.serverPort()));
    return c;
}

// An engine of the pool with the lines it printed counted, as a tool uses it.
class CountedEngine {
public:
    explicit CountedEngine(const std::string& name)
        : analyser(quorvel::Analyser::coach, name, [this](int, const quorvel::EngineLog& log) {
              // Lines sent to the engine are skipped, so the counters hold only what it answered.
              if (log.logType != quorvel::LogType::received) return;
              if (log.line.compare(0, 5, "info ") == 0) ++infoLines;
              else if (log.line.compare(0, 8, "bestmove") == 0) ++bestmoves;
              else if (log.line == "readyok") ++readyoks;
          })
    {
        analyser.kickStart(quorvel::ChessVariant::standard);
    }
    ~CountedEngine() { analyser.prepare2Delete(); }
    bool ready(int timeoutMs)
    {
        return spinUntil([&] { return analyser.becomeReady(); }, timeoutMs);
    }
    // Seconds from "go" to "bestmove", or a negative number.
    double flood(int timeoutMs)
    {
        // The count is compared with this snapshot and needs no reset; infoLines starts from zero
        // because the caller reads it after the run.
        const int before = bestmoves;
        infoLines = 0;
        QElapsedTimer clock;
        clock.start();
        if (!analyser.compute(startFen)) return -1;
        if (!spinUntil([&] { return bestmoves > before; }, timeoutMs)) return -1;
        return clock.nsecsElapsed() / 1e9;
    }
    // The median of n "isready" round trips in ms, or a negative number.
    double isready(int n)
    {
        quorvel::Engine* engine = analyser.getAnalysingEngine();
        if (!engine) return -1;
        std::vector<double> trips;
        for (int i = 0; i < n; ++i) {
            // Taken before the write, so even an immediate answer counts as new. The next trip
            // starts only after this one's "readyok"; a single trip over 5 s gives up the whole
            // series.
            const int before = readyoks;
            QElapsedTimer clock;
            clock.start();
            if (!engine->write(std::vector<std::string>{"isready"})) return -1;
            if (!spinUntil([&] { return readyoks > before; }, 5000)) return -1;
            trips.push_back(clock.nsecsElapsed() / 1e6);
        }
        return qvgbench::median(trips);
    }

    // Declared before analyser, whose callback writes them: they are constructed before it and
    // destroyed after it.
    std::atomic<int> infoLines{0}, bestmoves{0}, readyoks{0};

private:
    quorvel::Analyser analyser;
};

// Makes a UCI engine known to configMng under name, the same name a CountedEngine is then given to
// run it.
void insertEngine(const std::string& name, const std::string& command, const std::vector<std::string>& init)
{
    auto config = new quorvel::Config;
    config->name = config->fullName = name;
    config->protocol = quorvel::Protocol::uci;
    config->command = command;
    config->initStrings = init;
    config->detailsPending = false;
    quorvel::configMng.insert(config, true);
}

// The flood engine's table: lines info lines on any "go", then a best move.
bool writeFloodTable(const QString& path, int lines)
{
    std::ofstream out(path.toStdString());
    out << "position *\n";
    // The node count grows by one per line, so no two lines are alike: 100000 lines run from
    // 1000000 to 1099999.
    for (int i = 0; i < lines; ++i)
        out << "info depth 20 seldepth 31 multipv 1 score cp 35 nodes " << 1000000 + i
            << " nps 2000000 hashfull 100 tbhits 0 time 617 pv e2e4 e7e5 g1f3 b8c6\n";
    out << "bestmove e2e4\nend\n";
    return bool(out);
}

// A second QuorvelGUI, offscreen, that logs in by itself as lender:2 and has
// the flood engine and the engines folder's Stockfish to lend.
bool startLender(QProcess& lender, const QTemporaryDir& dir, int port, const QString& flood, const QString& table)
{
    // The link resolves to the running bench program, so the GUI is found beside its folder
    // whatever the working directory is.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString gui = QFileInfo(program).absolutePath() + "/../app/QuorvelGUI";
    if (!QFileInfo(gui).isExecutable()) return false;
    const QString config = dir.filePath(QStringLiteral("lender"));
    QDir().mkpath(config);
    std::ofstream ini((config + "/QuorvelGUI.ini").toStdString());
    // The port and the discovery address match the settings runNetLink makes, which is how the two
    // sides meet; the id differs from the bench's 1. The name comes back in the "rm:lender:"
    // prefix of the lent engines.
    ini << "[network]\nname=lender\nid=2\nauto=true\ndiscovery=127.255.255.255\ndiscoveryPort=" << port << "\n";
    // Flushes the settings to disk before the lender starts and reads them; the engine list below
    // is flushed as its temporary stream ends.
    ini.close();
    Json::Value app;
    app["name"] = "Flood";
    app["protocol"] = "uci";
    app["command"] = flood.toStdString();
    // The same script and table as LocalFlood gets, so the two flood rates differ by the way the
    // lines travel and not by the engine.
    app["initStrings"].append("table");
    app["initStrings"].append(table.toStdString());
    Json::Value engine;
    engine["app"] = app;
    Json::Value engines(Json::arrayValue);
    engines.append(engine);
    std::ofstream((config + "/quorvelengines.json").toStdString()) << engines;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    lender.setProcessEnvironment(env);
    lender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lender.setStandardOutputFile(QProcess::nullDevice());
    lender.start(gui, {QStringLiteral("-configpath"), config});
    // True means only that the process runs. Its login and its engines are waited for in
    // measureLentEngines().
    return lender.waitForStarted(10000);
}

void stopLender(QProcess& lender)
{
    if (lender.state() == QProcess::NotRunning) return;
    lender.terminate();
    // Asks first and kills only after 10 s without an exit, so this blocks for 15 s at the
    // longest.
    if (!lender.waitForFinished(10000)) {
        lender.kill();
        lender.waitForFinished(5000);
    }
}

// The lent engines against the same ones here; false when a step failed.
bool measureLentEngines(const QTemporaryDir& dir, int port, int lines)
{
    const QString flood = testsFolder + "/engine/fakeengine/fakeengine.sh";
    const QString table = dir.filePath(QStringLiteral("flood.txt"));
    QString stockfish = QStandardPaths::findExecutable(QStringLiteral("stockfish"));
    // A second look in /usr/games, for a PATH that leaves that folder out.
    if (stockfish.isEmpty()) stockfish = QStandardPaths::findExecutable(QStringLiteral("stockfish"), {"/usr/games"});
    if (stockfish.isEmpty() || !writeFloodTable(table, lines)) {
        std::cerr << "net-link: no Stockfish or no flood table\n";
        return false;
    }
    insertEngine("LocalFlood", flood.toStdString(), {"table", table.toStdString()});
    insertEngine("LocalStockfish", stockfish.toStdString(), {});

    QProcess lender;
    if (!startLender(lender, dir, port, flood, table)) {
        std::cerr << "net-link: the lending QuorvelGUI did not start\n";
        return false;
    }
    NetCommands commands;
    commands.login();
    std::string lentStockfish;
    // Run again and again until both lent engines are listed or a minute has passed. It also fills
    // lentStockfish: the name is matched by its first 19 characters, the length of
    // "rm:lender:Stockfish", so whatever follows them is accepted, and the full name is kept for
    // the measurement below.
    const bool announced = spinUntil([&] {
        for (const quorvel::Config* c : quorvel::configMng.configList(
                 quorvel::ChessVariant::standard, {quorvel::ConfigSelection::uci, quorvel::ConfigSelection::netEngine}))
            if (c && c->netEngine && c->name.compare(0, 19, "rm:lender:Stockfish") == 0) lentStockfish = c->name;
        return quorvel::configMng.get("rm:lender:Flood") && !lentStockfish.empty();
    }, 60000);
    // The two lambdas below hold this by reference and can only clear it, so one failed
    // measurement fails the whole step while the others still run.
    bool ok = announced;
    if (!announced) std::cerr << "net-link: the lender's engines were not announced\n";

    auto floodRate = [&](const std::string& name, const char* key) {
        CountedEngine engine(name);
        double seconds = engine.ready(60000) ? engine.flood(300000) : -1;
        // One missing line is enough to fail: 99999 of 100000 reports a rate of 0, not a slightly
        // lower one. A full run of 100000 lines in 0.5 s reports 200000.
        if (seconds <= 0 || engine.infoLines < lines) {
            std::cerr << "net-link: " << name << " gave " << engine.infoLines << " of " << lines << " lines\n";
            ok = false;
            seconds = -1;
        }
        qvgbench::report(key, seconds > 0 ? int(engine.infoLines / seconds) : 0);
    };
    auto isreadyTrip = [&](const std::string& name, const char* key) {
        CountedEngine engine(name);
        // An odd number of trips makes the median a trip that really happened, the 26th of the
        // sorted 51. A failure is reported as a negative time.
        const double ms = engine.ready(60000) ? engine.isready(51) : -1;
        if (ms < 0) {
            std::cerr << "net-link: " << name << " did not answer isready\n";
            ok = false;
        }
        qvgbench::report(key, ms);
    };
    // Each CountedEngine lives for one call only, so the engines are measured one after another.
    if (announced) {
        floodRate("LocalFlood", "local_lines_per_s");
        floodRate("rm:lender:Flood", "lines_per_s");
        isreadyTrip("LocalStockfish", "local_isready_ms_median");
        isreadyTrip(lentStockfish, "isready_ms_median");
    }
    // Reached when nothing was announced as well, so the logout rounds that follow do not start
    // with this login still open.
    commands.logout();
    stopLender(lender);
    return ok;
}

// Returns 2 for bad options, 1 when a step failed and 0 otherwise. The options are read before the
// application is made, so a usage error needs no platform plugin.
int runNetLink(const std::vector<std::string>& args)
{
    int peers = 10;
    int lines = 100000;
    qvgbench::Options options("net-link");
    options.number("--peers", 1, 100, peers).number("--lines", 100, 10000000, lines);
    if (!options.read(args)) return 2;

    qvgbench::OffscreenApp app;
    QTemporaryDir dir;
    QUdpSocket probe;
    // Port 0 lets the system choose a free UDP port. It is read before close(), which resets it,
    // and then released for the discovery of both programs.
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    Settings settings(dir.filePath(QStringLiteral("QuorvelGUI.ini")), std::make_unique<MemorySecretStore>());
    settings.network_name = QStringLiteral("bench");
    settings.network_id = 1;
    settings.network_discovery = QStringLiteral("127.255.255.255");
    settings.network_discoveryPort = probe.localPort();
    probe.close();

    qvgbench::LatencyProbe latency;
    // Runs through all three parts, so the reported percentile covers the flood and the lent
    // engines as well as the logouts.
    latency.start();

    // Link throughput: one peer floods engine lines.
    {
        // This client belongs to the block alone and is gone before measureLentEngines() logs in.
        Client client;
        int parsed = 0;
        QObject::connect(&client, &Client::newMessage, [&parsed](const QString&, const QString& message) {
            Json::Value json;
            Json::CharReaderBuilder builder;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            const std::string utf8 = message.toStdString();
            if (reader->parse(utf8.data(), utf8.data() + utf8.size(), &json, nullptr) && json["cmd"].asInt() == 10)
                ++parsed;
        });
        std::unique_ptr<Connection> peer(dialPeer(client, QStringLiteral("peer:2")));
        if (!spinUntil([&] { return client.hasNick(QStringLiteral("peer:2")); }, 10000)) {
            std::cerr << "net-link: the peer did not link\n";
            return 1;
        }
        const QString line = QStringLiteral(
            "{\n  \"cmd\" : 10,\n  \"eid\" : 123456789,\n  \"text\" : \"info depth 20 seldepth 31 multipv 1 "
            "score cp 35 nodes 1234567 nps 2000000 hashfull 100 tbhits 0 time 617 pv e2e4 e7e5 g1f3 b8c6\"\n}");
        // Started once the peer is linked, so connecting and greeting do not lower the rate.
        QElapsedTimer clock;
        clock.start();
        int written = 0;
        // Tops up the socket to about 1 MiB unsent, then gives the event loop up to 5 ms. Both
        // ends live in this thread, so without those turns nothing would be sent or parsed.
        while (parsed < lines) {
            // Keep the socket's queue short, as a peer does that reads its engine.
            while (written < lines && peer->bytesToWrite() < (1 << 20)) {
                peer->sendMessage(line);
                ++written;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // After two minutes the rate is taken from what did arrive: 60000 lines in 120 s
            // report 500, and "lines" shows the shortfall.
            if (clock.elapsed() > 120000) break;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        qvgbench::report("lines", parsed);
        qvgbench::report("link_lines_per_s", seconds > 0 ? int(parsed / seconds) : 0);
    }

    // Kept for the exit code instead of returning here, so a machine without Stockfish still gets
    // its logout times.
    const bool lent = measureLentEngines(dir, settings.network_discoveryPort, lines);

    // Logout with N peers linked.
    std::vector<double> logouts;
    for (int round = 0; round < 3; ++round) {
        NetCommands commands;
        // Must come before the dialling, which uses the client in netUserMng.
        commands.login();
        // The number after the colon is round + 2, so nicks do not repeat between rounds: peer0:2,
        // then peer0:3, then peer0:4.
        std::vector<std::unique_ptr<Connection>> links;
        for (int i = 0; i < peers; ++i)
            links.emplace_back(dialPeer(*netUserMng.client, QStringLiteral("peer%1:%2").arg(i).arg(round + 2)));
        // The list holds one entry besides the peers, which the message below takes off again:
        // with 10 peers, 11 entries mean all are linked.
        if (!spinUntil([&] { return netUserMng.users.size() == peers + 1; }, 20000)) {
            std::cerr << "net-link: only " << netUserMng.users.size() - 1 << " peers linked\n";
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        // Only the call itself is timed; what it leaves to the event loop falls into the wait
        // below.
        commands.logout();
        logouts.push_back(clock.nsecsElapsed() / 1e6);
        // The condition is never true, so this serves events for the full 100 ms: the closed links
        // settle before the next login, and the probe's timer gets its turn to record how long the
        // logout held it up.
        spinUntil([] { return false; }, 100);
    }
    latency.stop();
    qvgbench::report("peers", peers);
    qvgbench::report("logout_ms", qvgbench::median(logouts));
    qvgbench::report("gui_latency_ms_p99", latency.p99());
    return lent ? 0 : 1;
}

// Constructed before main() runs, which is how the job is in the list by the time main() looks up
// its name.
const qvgbench::Register job("net-link",
                             "[--peers N] [--lines N]: the local network's link over loopback, its line throughput "
                             "and a logout with N peers",
                             runNetLink);

}  // namespace
