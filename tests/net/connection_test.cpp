// The peer link's wire: our Connection against a raw socket whose bytes
// come from, and go to, the independent CBOR codec (python3-cbor2).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "net/peer/connection.h"
#include "net/peer/peermanager.h"
#include "netwait.h"

using nettest::waitFor;

namespace {

// A link between one of our connections and a raw socket the test writes.
struct WireLink {
    std::unique_ptr<QTcpServer> listener;
    std::unique_ptr<Server> server;
    // Both sockets are owned here through raw pointers; a test that deletes one itself must null
    // it, or the destructor would free it again.
    Connection* ours = nullptr;
    QTcpSocket* peer = nullptr;
    QByteArray fromOurs;
    std::unique_ptr<QSignalSpy> ready, messages;

    // Runs before the members go, so no socket outlives the spies, the byte buffer its handler
    // fills or the server that made it.
    ~WireLink()
    {
        delete ours;
        delete peer;
    }
    // Call it once both ends exist. Bytes that came before the handler was connected raise no new
    // signal, so the last line fetches them by hand.
    void watch()
    {
        ready = std::make_unique<QSignalSpy>(ours, &Connection::readyForUse);
        messages = std::make_unique<QSignalSpy>(ours, &Connection::newMessage);
        QObject::connect(peer, &QTcpSocket::readyRead, [this] { fromOurs += peer->readAll(); });
        fromOurs += peer->readAll();
    }
    // The flush hands the bytes to the system at once, so two writes with a spin between them can
    // be read as two pieces.
    void write(const QByteArray& bytes)
    {
        peer->write(bytes);
        peer->flush();
    }
    bool aborted(int ms = 5000)
    {
        return waitFor([this] { return ours->state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    QStringList texts() const
    {
        QStringList list;
        for (const auto& args : *messages) list << args.at(1).toString();
        return list;
    }
};

// Ours dials the test's socket and greets first.
std::unique_ptr<WireLink> dialOut(const QString& greeting)
{
    auto link = std::make_unique<WireLink>();
    link->listener = std::make_unique<QTcpServer>();
    link->listener->listen(QHostAddress::LocalHost, 0);
    link->ours = new Connection();
    link->ours->setGreetingMessage(greeting);
    link->ours->connectToHost(QHostAddress::LocalHost, link->listener->serverPort());
    waitFor([&] { return link->listener->hasPendingConnections(); });
    link->peer = link->listener->nextPendingConnection();
    // The listener is the parent of the sockets it accepts; cut loose, the peer is owned by the
    // link alone.
    link->peer->setParent(nullptr);
    link->watch();
    return link;
}

// The test's socket dials our server: ours reads the peer's greeting first.
std::unique_ptr<WireLink> dialIn(const QString& greeting)
{
    auto link = std::make_unique<WireLink>();
    link->server = std::make_unique<Server>(true);
    QObject::connect(link->server.get(), &Server::newConnection, [&link, greeting](Connection* c) {
        c->setParent(nullptr);
        // Set while the server reports the link, thus before the test can write the peer's
        // greeting, which ours answers with this one.
        c->setGreetingMessage(greeting);
        link->ours = c;
    });
    link->peer = new QTcpSocket();
    link->peer->connectToHost(QHostAddress::LocalHost, link->server->serverPort());
    waitFor([&] { return link->ours != nullptr; });
    if (link->ours) link->watch();
    return link;
}

// The bytes go to the cbor2 tool as hex and return as JSON, where map keys are strings, so type 0
// is looked up as "0", and the closing byte appears as the text BREAK.
QJsonArray decodeStream(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(nettest::cborTool(QStringLiteral("stream"), QString::fromLatin1(bytes.toHex()))
                                       .toUtf8())
        .array();
}

// 9f opens an array of unknown length, a1 is a map of one pair, 03 its key and 62 61 62 the
// two-byte text "ab". The array stays open after the greeting, and each later command is one more
// map in it.
const QByteArray greetingAb = QByteArray::fromHex("9fa103626162");

class NetWire : public ::testing::Test {
protected:
    void SetUp() override { qvgtest::ensureGuiApp(); }
    // The time-outs are static and shared by all links, so a test that shortens them must not
    // leave them so for the next.
    void TearDown() override { Connection::timeouts = Connection::Timeouts(); }
};

TEST_F(NetWire, GreetingPingPongBytesAndNames)
{
    auto link = dialOut(QStringLiteral("ab"));
    ASSERT_TRUE(link->peer);
    ASSERT_TRUE(waitFor([&] { return link->fromOurs.size() >= 6; }));
    EXPECT_EQ(link->fromOurs.toHex(), greetingAb.toHex());
    // The peer greets as ann:42 and pings: ours answers with the pong bytes.
    link->write(nettest::cbor2Encode(QStringLiteral("{3: 'ann:42'}")).prepend('\x9f'));
    ASSERT_TRUE(waitFor([&] { return link->ready->count() == 1; }));
    EXPECT_EQ(link->ours->getPureName(), QStringLiteral("ann:42"));
    EXPECT_EQ(link->ours->name(),
              QStringLiteral("ann:42@127.0.0.1:%1").arg(link->peer->localPort()));
    link->fromOurs.clear();
    // A ping is the map {1: null}, a1 01 f6, and a pong {2: null}, a1 02 f6.
    link->write(QByteArray::fromHex("a101f6"));
    ASSERT_TRUE(waitFor([&] { return link->fromOurs.size() >= 3; }));
    EXPECT_EQ(link->fromOurs.toHex(), QByteArray("a102f6"));
    link->fromOurs.clear();
    link->ours->sendPing();
    ASSERT_TRUE(waitFor([&] { return link->fromOurs.size() >= 3; }));
    EXPECT_EQ(link->fromOurs.toHex(), QByteArray("a101f6"));
    EXPECT_FALSE(link->ours->sendMessage(QString()));

    // What ours wrote, read back by cbor2, and the break its end writes.
    link->fromOurs.clear();
    ASSERT_TRUE(link->ours->sendMessage(QStringLiteral("héllo")));
    // Deleting the connection must still get the message out, followed by ff, which closes the
    // array opened by the greeting.
    delete link->ours;
    link->ours = nullptr;
    ASSERT_TRUE(waitFor([&] { return link->fromOurs.endsWith('\xff'); }));
    // The opening 9f was cleared along with the greeting, so one is put back for the decoder to
    // read the rest as an array.
    const QJsonArray items = decodeStream(QByteArray(1, '\x9f') + link->fromOurs);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toObject().value("0").toString(), QStringLiteral("héllo"));
    EXPECT_EQ(items.at(1).toString(), QStringLiteral("BREAK"));
}

TEST_F(NetWire, IncomingGreetsAfterThePeerAndReadsBothGreetingBytes)
{
    auto link = dialIn(QStringLiteral("ab"));
    ASSERT_TRUE(link->ours);
    link->write(greetingAb);
    ASSERT_TRUE(waitFor([&] { return link->ready->count() == 1 && link->fromOurs.size() >= 6; }));
    EXPECT_EQ(link->fromOurs.toHex(), greetingAb.toHex());
}

TEST_F(NetWire, ChunkedTextSegmentsAndSplitCommands)
{
    auto link = dialIn(QStringLiteral("me"));
    ASSERT_TRUE(link->ours);
    // A chunked text of two chunks (cbor2 encodes the chunks).
    const QByteArray chunked = QByteArray::fromHex("a1007f") + nettest::cbor2Encode("'hel'")
                               + nettest::cbor2Encode("'lo'") + QByteArray::fromHex("ff");
    const QByteArray one = nettest::cbor2Encode("{0: 'one'}");
    const QByteArray two = nettest::cbor2Encode("{0: 'two'}");
    const QByteArray split = nettest::cbor2Encode("{0: 'split message'}");
    link->write(greetingAb + chunked);
    ASSERT_TRUE(waitFor([&] { return link->messages->count() == 1; }));
    link->write(one + two);  // one segment, two commands
    ASSERT_TRUE(waitFor([&] { return link->messages->count() == 3; }));
    // Five bytes are the map head, the key, the text length and "sp", so the command is cut inside
    // its text and must give no message until the rest arrives.
    link->write(split.left(5));
    nettest::spin(100);
    EXPECT_EQ(link->messages->count(), 3);
    link->write(split.mid(5));
    ASSERT_TRUE(waitFor([&] { return link->messages->count() == 4; }));
    EXPECT_EQ(link->texts(), (QStringList{"hello", "one", "two", "split message"}));
    EXPECT_EQ(link->messages->at(0).at(0).toString(), link->ours->name());
}

TEST_F(NetWire, AStreamCutAtEveryByteOffsetReadsTheSame)
{
    const QByteArray stream = greetingAb + nettest::cbor2Encode("{0: 'first'}") + QByteArray::fromHex("a101f6")
                              + QByteArray::fromHex("a1007f") + nettest::cbor2Encode("'ch'")
                              + nettest::cbor2Encode("'unk'") + QByteArray::fromHex("ff")
                              + nettest::cbor2Encode("{7: 'ignored'}") + nettest::cbor2Encode("{0: 'last'}");
    // Runs from 1 to size - 1, so neither part is empty. With a cut of 3 the first write is 9f a1
    // 03, a greeting with its key but no text.
    for (int cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto link = dialIn(QStringLiteral("me"));
        ASSERT_TRUE(link->ours);
        link->write(stream.left(cut));
        // Without this pause both parts could arrive together and the cut would test nothing.
        nettest::spin(5);
        link->write(stream.mid(cut));
        ASSERT_TRUE(waitFor([&] { return link->messages->count() == 3; }));
        EXPECT_EQ(link->texts(), (QStringList{"first", "chunk", "last"}));
        EXPECT_EQ(link->ready->count(), 1);
        EXPECT_EQ(link->ours->state(), QAbstractSocket::ConnectedState);
    }
}

TEST_F(NetWire, TheBreakEndsTheLinkInOrder)
{
    auto link = dialIn(QStringLiteral("me"));
    ASSERT_TRUE(link->ours);
    QSignalSpy errors(link->ours, &QAbstractSocket::errorOccurred);
    link->write(greetingAb + nettest::cbor2Encode("{0: 'bye'}") + QByteArray::fromHex("ff"));
    ASSERT_TRUE(link->aborted());
    EXPECT_EQ(link->texts(), QStringList{"bye"});
    // An orderly close reaches the peer as the end of its stream, not a reset.
    EXPECT_TRUE(waitFor([&] { return link->peer->state() == QAbstractSocket::UnconnectedState; }));
    for (const auto& args : errors)
        EXPECT_NE(args.at(0).value<QAbstractSocket::SocketError>(), QAbstractSocket::NetworkError);
}

TEST_F(NetWire, MalformedStreamsAbortBeforeReady)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each row breaks a rule of the opening: an array of unknown length, then a map of exactly one
    // pair with the integer key 3 and a text as its value.
    const std::vector<Case> cases = {
        {"a map first", nettest::cbor2Encode("{3: 'ab'}")},
        {"type 0 first", QByteArray(1, '\x9f') + nettest::cbor2Encode("{0: 'ab'}")},
        {"indefinite map", QByteArray::fromHex("9fbf03626162ff")},
        {"text key", QByteArray(1, '\x9f') + nettest::cbor2Encode("{'3': 'ab'}")},
        {"type 4", QByteArray(1, '\x9f') + nettest::cbor2Encode("{4: 'ab'}")},
        {"type 4 then a key", QByteArray::fromHex("9fa10403626162")},
        {"array value", QByteArray(1, '\x9f') + nettest::cbor2Encode("{3: ['ab']}")},
        {"map of two", QByteArray(1, '\x9f') + nettest::cbor2Encode("{3: 'ab', 0: 'x'}")},
        {"not CBOR", QByteArray::fromHex("9ffc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto link = dialIn(QStringLiteral("me"));
        ASSERT_TRUE(link->ours);
        link->write(c.bytes);
        EXPECT_TRUE(link->aborted());
        EXPECT_EQ(link->ready->count(), 0);
    }
}

TEST_F(NetWire, AfterTheGreetingOtherTypesAreIgnoredAndBadOnesAbort)
{
    {
        auto link = dialIn(QStringLiteral("me"));
        ASSERT_TRUE(link->ours);
        // Types 7 and -3 are skipped along with their values; that "kept" comes through shows the
        // reader found the start of the next command.
        link->write(greetingAb + nettest::cbor2Encode("{7: 'x'}") + nettest::cbor2Encode("{-3: None}")
                    + nettest::cbor2Encode("{0: 'kept'}"));
        ASSERT_TRUE(waitFor([&] { return link->messages->count() == 1; }));
        EXPECT_EQ(link->ours->state(), QAbstractSocket::ConnectedState);
    }
    // Type 4 is refused even after the greeting, and type 0 takes nothing but a text: an array or
    // a number ends the link.
    for (const char* literal : {"{4: None}", "{0: ['x']}", "{0: 5}", "{3: 'again'}"}) {
        SCOPED_TRACE(literal);
        auto link = dialIn(QStringLiteral("me"));
        ASSERT_TRUE(link->ours);
        link->write(greetingAb + nettest::cbor2Encode(literal));
        if (QByteArray(literal) == "{3: 'again'}") {
            // A second greeting is a command of an unused type: ignored.
            nettest::spin(100);
            EXPECT_EQ(link->ours->state(), QAbstractSocket::ConnectedState);
        } else {
            EXPECT_TRUE(link->aborted());
        }
    }
}

TEST_F(NetWire, OversizedTextsAbortWithoutBeingRead)
{
    // A 2 MiB text: the link ends at its length, before the bytes arrive.
    auto link = dialIn(QStringLiteral("me"));
    ASSERT_TRUE(link->ours);
    // 7a announces a four-byte length, 00200000, which is 2097152 bytes, yet only 65536 follow.
    // The link must end on the announced length alone.
    link->write(greetingAb + QByteArray::fromHex("a1007a00200000") + QByteArray(64 * 1024, 'x'));
    EXPECT_TRUE(link->aborted());
    EXPECT_EQ(link->messages->count(), 0);

    // A chunked text growing past 1 MiB in small chunks.
    auto chunks = dialIn(QStringLiteral("me"));
    ASSERT_TRUE(chunks->ours);
    QByteArray stream = greetingAb + QByteArray::fromHex("a1007f");
    const QByteArray piece = QByteArray::fromHex("7903e8") + QByteArray(1000, 'y');  // 1000-byte chunks
    // 1100 chunks of 1000 bytes make 1100000, past 1048576; the 1049th chunk is the first to
    // cross. No single chunk is too long, so the sum must be what is checked.
    for (int i = 0; i < 1100; ++i) stream += piece;
    chunks->write(stream);
    EXPECT_TRUE(chunks->aborted());
    EXPECT_EQ(chunks->messages->count(), 0);

    // Just under the bound: one message, read over many segments.
    auto big = dialIn(QStringLiteral("me"));
    ASSERT_TRUE(big->ours);
    // The length below is written out by hand: 000ffff0 is 1048560, or 1048576 - 16. If
    // maxTextBytes changes, those bytes must change with it.
    const QByteArray text(Connection::maxTextBytes - 16, 'z');
    big->write(greetingAb + QByteArray::fromHex("a1007a") + QByteArray::fromHex("000ffff0") + text);
    ASSERT_TRUE(waitFor([&] { return big->messages->count() == 1; }, 20000));
    EXPECT_EQ(big->messages->at(0).at(1).toString().size(), text.size());
}

TEST_F(NetWire, SilentPeersAndStalledCommandsTimeOut)
{
    Connection::timeouts.pingIntervalMs = 50;
    Connection::timeouts.pongTimeoutMs = 300;
    {
        // Pongs keep the link; silence ends it after the pong time-out.
        auto link = dialIn(QStringLiteral("me"));
        ASSERT_TRUE(link->ours);
        link->write(greetingAb);
        // Connected after the handler in watch, and Qt calls handlers in order of connection, so
        // fromOurs already holds the ping when this one looks.
        QObject::connect(link->peer, &QTcpSocket::readyRead, [&] {
            if (link->fromOurs.contains(QByteArray::fromHex("a101f6"))) {
                link->fromOurs.clear();
                link->write(QByteArray::fromHex("a102f6"));
            }
        });
        nettest::spin(900);
        EXPECT_EQ(link->ours->state(), QAbstractSocket::ConnectedState);
        // This is QObject's disconnect, which drops the signal handlers and leaves the socket
        // connected; the pings then go unanswered.
        link->peer->disconnect();
        EXPECT_TRUE(link->aborted(5000));
    }
    Connection::timeouts.transferTimeoutMs = 300;
    {
        auto link = dialIn(QStringLiteral("me"));
        ASSERT_TRUE(link->ours);
        // Raised so that unanswered pings don't end the link first: the close awaited below has to
        // come from the stalled transfer.
        Connection::timeouts.pongTimeoutMs = 60000;
        // 6a promises ten bytes and "half" brings four, so the command never completes.
        link->write(greetingAb + QByteArray::fromHex("a1006a") + "half");
        EXPECT_TRUE(link->aborted(5000));
        EXPECT_EQ(link->messages->count(), 0);
    }
    // No greeting within the transfer time-out, whichever end dialled.
    struct Case {
        const char* what;
        bool dialledIn;
        QByteArray bytes;
    };
    const Case mute[] = {
        {"dialled in, says nothing", true, {}},
        {"dialled in, opens its array only", true, QByteArray::fromHex("9f")},
        {"dialled in, half a greeting", true, QByteArray::fromHex("9fa10362")},
        {"dialled out, says nothing", false, {}},
        {"dialled out, opens its array only", false, QByteArray::fromHex("9f")},
    };
    for (const Case& c : mute) {
        SCOPED_TRACE(c.what);
        auto link = c.dialledIn ? dialIn(QStringLiteral("me")) : dialOut(QStringLiteral("me"));
        ASSERT_TRUE(link->ours && link->peer);
        if (!c.bytes.isEmpty()) link->write(c.bytes);
        EXPECT_TRUE(link->aborted(5000));
        EXPECT_EQ(link->ready->count(), 0);
    }
    // Answering the peer's greeting starts no new wait: the link's own wait
    // is long, one started by the answer would be short.
    Connection::timeouts.pongTimeoutMs = 60000;
    Connection::timeouts.transferTimeoutMs = 60000;
    auto greeted = dialIn(QStringLiteral("me"));
    ASSERT_TRUE(greeted->ours);
    // Shortened after the link was made but before it answers. A wait started by the answer would
    // run out after 100 ms, well within the 600 ms spent below.
    Connection::timeouts.transferTimeoutMs = 100;
    greeted->write(greetingAb);
    ASSERT_TRUE(waitFor([&] { return greeted->ready->count() == 1; }));
    nettest::spin(600);
    EXPECT_EQ(greeted->ours->state(), QAbstractSocket::ConnectedState);
}

TEST_F(NetWire, DiscoveryDatagrams)
{
    // 82 is an array of two, 66 a six-byte text and 19 a two-byte number: c3cb is 50123. The next
    // line expects the same bytes from cbor2.
    EXPECT_EQ(PeerManager::encodeDatagram(QStringLiteral("ann:42"), 50123).toHex(), QByteArray("8266616e6e3a343219c3cb"));
    EXPECT_EQ(nettest::cbor2Encode("['ann:42', 50123]").toHex(), QByteArray("8266616e6e3a343219c3cb"));
    QString nick;
    int port = 0;
    ASSERT_TRUE(PeerManager::decodeDatagram(nettest::cbor2Encode("['bob:7', 4001]"), nick, port));
    EXPECT_EQ(nick, QStringLiteral("bob:7"));
    EXPECT_EQ(port, 4001);
    // A datagram must be a pair of text nick and integer port in range; the rows fail on an extra
    // item, a port as text, a map, a number as nick, a negative port, no port, and a port above
    // 65535.
    for (const char* literal : {"['bob:7', 4001, 1]", "['bob:7', '4001']", "{'bob:7': 4001}", "[7, 4001]",
                                "['bob:7', -1]", "['bob:7']", "['bob:7', 70000]"}) {
        SCOPED_TRACE(literal);
        EXPECT_FALSE(PeerManager::decodeDatagram(nettest::cbor2Encode(literal), nick, port));
    }
    EXPECT_FALSE(PeerManager::decodeDatagram(QByteArray::fromHex("82"), nick, port));
    // The IPv4-mapped IPv6 form of a loopback address must be judged like the IPv4 one, as a
    // dual-stack socket may report it so.
    EXPECT_TRUE(PeerManager::isPeerAddressAllowed(QHostAddress(QStringLiteral("::ffff:127.0.0.1"))));
    EXPECT_FALSE(PeerManager::isPeerAddressAllowed(QHostAddress(QStringLiteral("203.0.113.9"))));
}

}  // namespace
