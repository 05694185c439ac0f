// qvg-bench net-link [--peers N] [--lines N]: the local network's link in
// one process over loopback.  A peer link floods engine-line commands (the
// JSON text a lent engine's line travels as) at the client, which reads the
// CBOR stream and parses every command (link_lines_per_s); then a login
// with N peers linked is logged out (logout_ms, median of three), with the
// GUI thread's latency meanwhile (gui_latency_ms_p99).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <json/reader.h>

#include <memory>
#include <vector>

#include "bench/benchjob.h"
#include "bench/childrun.h"
#include "bench/latencyprobe.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "net/peer/client.h"
#include "net/peer/connection.h"
#include "net/protocol/netcommands.h"
#include "net/users/netuser.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

Connection* dialPeer(const Client& client, const QString& nick)
{
    auto c = new Connection();
    c->setGreetingMessage(nick);
    c->connectToHost(QHostAddress::LocalHost, quint16(client.serverPort()));
    return c;
}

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
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    Settings settings(dir.filePath(QStringLiteral("QuorvelGUI.ini")), std::make_unique<MemorySecretStore>());
    settings.network_name = QStringLiteral("bench");
    settings.network_id = 1;
    settings.network_discovery = QStringLiteral("127.255.255.255");
    settings.network_discoveryPort = probe.localPort();
    probe.close();

    qvgbench::LatencyProbe latency;
    latency.start();

    // Link throughput: one peer floods engine lines.
    {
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
        if (!qvgbench::spinUntil([&] { return client.hasNick(QStringLiteral("peer:2")); }, 10000)) {
            std::cerr << "net-link: the peer did not link\n";
            return 1;
        }
        const QString line = QStringLiteral(
            "{\n  \"cmd\" : 10,\n  \"eid\" : 123456789,\n  \"text\" : \"info depth 20 seldepth 31 multipv 1 "
            "score cp 35 nodes 1234567 nps 2000000 hashfull 100 tbhits 0 time 617 pv e2e4 e7e5 g1f3 b8c6\"\n}");
        QElapsedTimer clock;
        clock.start();
        int written = 0;
        while (parsed < lines) {
            // Keep the socket's queue short, as a peer does that reads its engine.
            while (written < lines && peer->bytesToWrite() < (1 << 20)) {
                peer->sendMessage(line);
                ++written;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (clock.elapsed() > 120000) break;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        qvgbench::report("lines", parsed);
        qvgbench::report("link_lines_per_s", seconds > 0 ? int(parsed / seconds) : 0);
    }

    // Logout with N peers linked.
    std::vector<double> logouts;
    for (int round = 0; round < 3; ++round) {
        NetCommands commands;
        commands.login();
        std::vector<std::unique_ptr<Connection>> links;
        for (int i = 0; i < peers; ++i)
            links.emplace_back(dialPeer(*netUserMng.client, QStringLiteral("peer%1:%2").arg(i).arg(round + 2)));
        if (!qvgbench::spinUntil([&] { return netUserMng.users.size() == peers + 1; }, 20000)) {
            std::cerr << "net-link: only " << netUserMng.users.size() - 1 << " peers linked\n";
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        commands.logout();
        logouts.push_back(clock.nsecsElapsed() / 1e6);
        qvgbench::spinUntil([] { return false; }, 100);
    }
    latency.stop();
    qvgbench::report("peers", peers);
    qvgbench::report("logout_ms", qvgbench::median(logouts));
    qvgbench::report("gui_latency_ms_p99", latency.p99());
    return 0;
}

const qvgbench::Register job("net-link",
                             "[--peers N] [--lines N]: the local network's link over loopback, its line throughput "
                             "and a logout with N peers",
                             runNetLink);

}  // namespace
