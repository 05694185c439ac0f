// The peer client: one link per greeted nick, greetings the panel could
// have made, messages to one nick, and discovery that dials the announced
// peers but never this copy itself.
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "net/peer/client.h"
#include "net/peer/connection.h"
#include "net/peer/peermanager.h"
#include "netpeers.h"
#include "common/testdata.h"

using nettest::waitFor;

namespace {

class NetClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        port = nettest::freeUdpPort();
        settings = nettest::harnessSettings(dir, QStringLiteral("h"), 3, port);
        client = std::make_unique<Client>();
        joined = std::make_unique<QSignalSpy>(client.get(), &Client::newParticipant);
        left = std::make_unique<QSignalSpy>(client.get(), &Client::participantLeft);
    }
    void TearDown() override
    {
        for (Connection* c : dialled) delete c;
        client.reset();
        settings.reset();
    }
    // A link into the client that greets as nick.
    Connection* dial(const QString& nick)
    {
        auto c = new Connection();
        c->setGreetingMessage(nick);
        c->connectToHost(QHostAddress::LocalHost, quint16(client->serverPort()));
        dialled.push_back(c);
        return c;
    }
    bool closed(Connection* c, int ms = 5000)
    {
        return waitFor([c] { return c->state() == QAbstractSocket::UnconnectedState; }, ms);
    }

    qvgtest::TempDir dir;
    int port = 0;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Client> client;
    std::unique_ptr<QSignalSpy> joined, left;
    std::vector<Connection*> dialled;
};

TEST_F(NetClient, OneLinkPerNickAndOnlyWellFormedNicks)
{
    EXPECT_EQ(client->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    Connection* b = dial(QStringLiteral("b:1"));
    ASSERT_TRUE(waitFor([&] { return joined->count() == 1 && b->isReady(); }));
    Connection* a = dial(QStringLiteral("a:1"));
    ASSERT_TRUE(waitFor([&] { return joined->count() == 2 && a->isReady(); }));
    // A second b:1, a:1 again under a decorated greeting, a malformed nick
    // and this copy's own nick: each closed, none joins.
    for (const char* nick : {"b:1", "a:1@x", "nobody", "h:3", "e:vil", ":5"}) {
        SCOPED_TRACE(nick);
        Connection* extra = dial(QString::fromLatin1(nick));
        EXPECT_TRUE(closed(extra));
    }
    EXPECT_EQ(joined->count(), 2);
    EXPECT_EQ(left->count(), 0);
    EXPECT_EQ(b->state(), QAbstractSocket::ConnectedState);

    // A message to a:1 reaches a alone; one to everybody reaches both.
    QSignalSpy toA(a, &Connection::newMessage), toB(b, &Connection::newMessage);
    client->sendMessage(QStringLiteral("for a"), QStringLiteral("a:1"));
    client->sendMessage(QStringLiteral("for all"), QString());
    client->sendMessage(QString(), QString());
    ASSERT_TRUE(waitFor([&] { return toA.count() == 2 && toB.count() == 1; }));
    nettest::spin(100);
    EXPECT_EQ(toA.at(0).at(1).toString(), QStringLiteral("for a"));
    EXPECT_EQ(toB.count(), 1);
    EXPECT_EQ(toB.at(0).at(1).toString(), QStringLiteral("for all"));

    // b leaving ends its link alone: one "left", a stays.
    b->disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return left->count() == 1; }));
    EXPECT_EQ(left->at(0).at(0).toString(), QStringLiteral("b:1"));
    EXPECT_TRUE(client->hasNick(QStringLiteral("a:1")));
    EXPECT_FALSE(client->hasNick(QStringLiteral("b:1")));
    // b may come back.
    Connection* again = dial(QStringLiteral("b:1"));
    EXPECT_TRUE(waitFor([&] { return joined->count() == 3 && again->isReady(); }));
}

TEST_F(NetClient, DiscoveryDialsOthersButNeverItself)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    QUdpSocket sender;
    auto announce = [&](const QString& nick, int tcpPort) {
        sender.writeDatagram(PeerManager::encodeDatagram(nick, tcpPort), QHostAddress(QStringLiteral("127.255.255.255")),
                             quint16(port));
    };
    // Our own announcement, from a loopback sender with our port: nothing.
    announce(QStringLiteral("h:3"), client->serverPort());
    // A smaller nick dials us itself; a larger one is dialled.
    announce(QStringLiteral("a:9"), peer.serverPort());
    nettest::spin(500);
    EXPECT_FALSE(peer.hasPendingConnections());
    EXPECT_EQ(joined->count(), 0);
    announce(QStringLiteral("z:5"), peer.serverPort());
    ASSERT_TRUE(waitFor([&] { return peer.hasPendingConnections(); }));
    // While that link greets, more announcements open no second one.
    announce(QStringLiteral("z:5"), peer.serverPort());
    announce(QStringLiteral("z:5"), peer.serverPort());
    nettest::spin(500);
    peer.nextPendingConnection();
    EXPECT_FALSE(peer.hasPendingConnections());
    // Malformed announcements are skipped.
    sender.writeDatagram(QByteArray::fromHex("83617a0102"), QHostAddress(QStringLiteral("127.255.255.255")), quint16(port));
    announce(QStringLiteral("zz"), peer.serverPort());
    nettest::spin(300);
    EXPECT_FALSE(peer.hasPendingConnections());
}

// Two hundred peers greeting at once all join, each under its nick, and
// all leave when their links drop together.
TEST_F(NetClient, ManyPeersAtOnceJoinAndLeave)
{
    constexpr int count = 200;
    QProcess peers;
    peers.start(QStringLiteral("/usr/bin/python3"),
                {QString::fromStdString(qvgtest::sourceFile("tests/net/hostilepeer.py")),
                 QString::number(client->serverPort()), QStringLiteral("many"), QString::number(count)});
    ASSERT_TRUE(waitFor([&] { return peers.canReadLine() || peers.state() == QProcess::NotRunning; }, 60000));
    const QString greeted = QString::fromUtf8(peers.readLine()).trimmed();
    EXPECT_EQ(greeted, QStringLiteral("greeted: %1").arg(count)) << peers.readAllStandardError().toStdString();
    EXPECT_TRUE(waitFor([&] { return joined->count() == count; })) << joined->count();
    EXPECT_TRUE(client->hasNick(QStringLiteral("many0:0")));
    EXPECT_TRUE(client->hasNick(QStringLiteral("many199:199")));
    peers.write("bye\n");
    EXPECT_TRUE(waitFor([&] { return left->count() == count; }, 20000)) << left->count();
    EXPECT_FALSE(client->hasNick(QStringLiteral("many7:7")));
    peers.waitForFinished(10000);
}

TEST_F(NetClient, HostilePeerBytesEndTheirLinksAndAGoodPeerStillJoins)
{
    // The hostile peer (cbor2) sends malformed, oversized and out-of-order
    // streams, each on a link of its own; every one is ended.
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QString::fromStdString(qvgtest::sourceFile("tests/net/hostilepeer.py")),
                QString::number(client->serverPort())});
    ASSERT_TRUE(waitFor([&] { return peer.state() == QProcess::NotRunning; }, 240000));
    const QStringList lines = QString::fromUtf8(peer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 14) << peer.readAllStandardError().toStdString();
    for (const QString& line : lines) EXPECT_TRUE(line.endsWith(": closed")) << line.toStdString();
    // Those that greeted well joined and left again.
    EXPECT_TRUE(waitFor([&] { return left->count() == joined->count(); }));
    EXPECT_FALSE(client->hasNick(QStringLiteral("evil:9")));

    const int before = joined->count();
    Connection* good = dial(QStringLiteral("good:1"));
    EXPECT_TRUE(waitFor([&] { return joined->count() == before + 1 && good->isReady(); }));
}

// A flood of announcements from one address, each under a nick of its own,
// to a port that never greets: only a few links are dialled at a time, so
// the flood cannot take this copy's sockets; a peer that announces from
// another address is still dialled and joins.
TEST_F(NetClient, AnnouncementFloodDialsAFewLinksAtATime)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    for (int i = 0; i < 300; ++i) {
        sender.writeDatagram(PeerManager::encodeDatagram(QStringLiteral("z%1:%1").arg(i), silent.serverPort()),
                             QHostAddress(QStringLiteral("127.255.255.255")), quint16(port));
        if (i % 50 == 49) nettest::spin(50);
    }
    nettest::spin(500);
    int dialled = 0;
    for (Connection* c : client->findChildren<Connection*>()) dialled += !c->isReady();
    EXPECT_LE(dialled, PeerManager::maxDialsPerAddress);
    EXPECT_GE(dialled, 1);

    // A real peer elsewhere on the network announces itself: it is dialled.
    QTcpServer good;
    ASSERT_TRUE(good.listen(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    other.writeDatagram(PeerManager::encodeDatagram(QStringLiteral("y:1"), good.serverPort()),
                        QHostAddress(QStringLiteral("127.255.255.255")), quint16(port));
    EXPECT_TRUE(waitFor([&] { return good.hasPendingConnections(); }));
}

// Links from one address that connect and never greet: past the bound the
// next ones are closed at once, and a peer from another address still joins.
TEST_F(NetClient, LinksThatNeverGreetAreBoundedPerAddress)
{
    const int extra = 20;
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < Server::maxWaitingPerAddress + extra; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->bind(QHostAddress(QStringLiteral("127.0.0.2")));
        silent.back()->connectToHost(QHostAddress::LocalHost, quint16(client->serverPort()));
        ASSERT_TRUE(silent.back()->waitForConnected(5000));
        // The server takes them in as they come, not all at once.
        if (i % 16 == 15) nettest::spin(20);
    }
    auto closedCount = [&] {
        int n = 0;
        for (const auto& s : silent) n += s->state() == QAbstractSocket::UnconnectedState;
        return n;
    };
    EXPECT_TRUE(waitFor([&] { return closedCount() >= extra; }));
    nettest::spin(200);
    EXPECT_EQ(closedCount(), extra);

    auto good = std::make_unique<Connection>();
    good->setGreetingMessage(QStringLiteral("g:7"));
    good->bind(QHostAddress(QStringLiteral("127.0.0.3")));
    good->connectToHost(QHostAddress::LocalHost, quint16(client->serverPort()));
    EXPECT_TRUE(waitFor([&] { return good->isReady() && client->hasNick(QStringLiteral("g:7")); }));
}

}  // namespace
