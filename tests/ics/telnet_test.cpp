// The telnet client against a server socket of the test on loopback: what
// it answers to each negotiation, the text it hands on, and what it sends;
// then against a real negotiating server (inetutils telnetd behind socat).
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "common/guiapp.h"
#include "common/testdata.h"
#include "ics/telnet/qtelnet.h"

namespace {

// A TelnetPair holds both ends of one connection on the test's thread, so bytes move only while a
// wait runs. Tests write raw bytes from the server end and compare the client's answers, the text
// it handed on and the bytes it sends. A "#" marks the end of each exchange in both directions, so
// the data under test must not hold one. Check up() before using the server end, which is null
// when no connection came. The last test puts a real telnetd in place of the server end.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// Kept as int so that they fit the list bytes() takes; there 255 becomes the single byte 0xff. In
// a telnet stream IAC opens a command, and a data byte 255 is written as two of them.
constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

// One client connected to one server socket of the test.
class TelnetPair {
public:
    TelnetPair()
    {
        qvgtest::ensureGuiApp();
        // Port 0 lets the system pick a free port, read back below with serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        client = std::make_unique<QTelnet>();
        // Connected before the client connects, so no early text is lost. The handler keeps a
        // pointer to this object, which must therefore stay where it is.
        QObject::connect(client.get(), &QTelnet::newData, [this](const char* data, int len) {
            text.append(data, len);
            emptyReads += len <= 0;
        });
        client->connectToHost("127.0.0.1", server.serverPort());
        // The server owns the socket it returns, so peer is not deleted here.
        if (server.waitForNewConnection(10000)) peer = server.nextPendingConnection();
        // up() tells the test whether the connection came
        static_cast<void>(QTest::qWaitFor([this] { return client->isConnected(); }, 10000));
    }

    bool up() const { return peer && client->isConnected(); }

    // Sends bytes to the client, then a marker it must hand on as text; the
    // client answers the marker with one of its own, so every answer it gave
    // to the bytes before comes back first. Returns those answers.
    QByteArray exchange(const QByteArray& toClient)
    {
        peer->write(toClient);
        peer->write("#");
        peer->flush();
        // Counted after the write but before a wait runs, so the new marker cannot be in text yet.
        // Earlier text may stay in place, as only one more marker is waited for.
        const int markers = text.count('#') + 1;
        // If the bytes leave the client inside an unfinished command, the marker is swallowed; the
        // words returned then match no expected answer.
        if (!QTest::qWaitFor([&] { return text.count('#') >= markers; }, 10000)) return "no text";
        client->sendData("#");
        QByteArray answer;
        const bool ended = QTest::qWaitFor(
            [&] {
                // An answer can arrive in several pieces, so they are gathered until the marker
                // ends them.
                answer += peer->readAll();
                return answer.endsWith('#');
            },
            10000);
        if (!ended) return "no answer: " + answer;
        answer.chop(1);
        // Takes the marker off again, so text holds just what the tested bytes gave; it keeps
        // growing over several calls.
        text.chop(1);
        return answer;
    }

    // What the client sends after the call, read up to the marker.
    template <typename Send>
    QByteArray sent(Send send)
    {
        send();
        // Written after the call's own bytes on the same connection, so it arrives behind them.
        client->write(char('#'));
        QByteArray out;
        const bool ended = QTest::qWaitFor(
            [&] {
                out += peer->readAll();
                return out.endsWith('#');
            },
            10000);
        if (!ended) return "no marker: " + out;
        out.chop(1);
        return out;
    }

    QTcpServer server;
    // Null until a connection is accepted; the reconnection test puts the second connection's
    // socket here.
    QTcpSocket* peer = nullptr;
    std::unique_ptr<QTelnet> client;
    QByteArray text;
    // Counts signals that carried no bytes. A read holding only negotiation must not raise one.
    int emptyReads = 0;
};

// Option 24 is the terminal type; 0 before the name marks a reply, as 1 marks the server's
// request. IAC SE closes it.
QByteArray terminalAnswer()
{
    return bytes({IAC, SB, 24, 0}) + QByteArray("QUORVELGUI-TERM") + bytes({IAC, SE});
}

// A repeated request must stay unanswered: two sides that confirm each other's confirmations would
// never stop. Refusals mirror the request, so WILL 3 gets DONT 3 and DO 3 gets WONT 3.
TEST(Telnet, AnswersEachNegotiationOnce)
{
    struct Case {
        const char* what;
        QByteArray in, answer;
    };
    const Case cases[] = {
        {"terminal type", bytes({IAC, DO, 24, IAC, SB, 24, 1, IAC, SE}), bytes({IAC, WILL, 24}) + terminalAnswer()},
        {"DO 24 twice", bytes({IAC, DO, 24, IAC, DO, 24}), bytes({IAC, WILL, 24})},
        {"unknown WILL", bytes({IAC, WILL, 3}), bytes({IAC, DONT, 3})},
        {"unknown DO", bytes({IAC, DO, 3}), bytes({IAC, WONT, 3})},
        {"binary, reconnection, end of record", bytes({IAC, WILL, 0, IAC, WILL, 2, IAC, WILL, 25}),
         bytes({IAC, DO, 0, IAC, DO, 2, IAC, DO, 25})},
        {"echo on, off", bytes({IAC, WILL, 1, IAC, WONT, 1}), bytes({IAC, DO, 1, IAC, DONT, 1})},
        {"window size twice: one WILL, no report", bytes({IAC, DO, 31, IAC, DO, 31}), bytes({IAC, WILL, 31})},
        {"DONT of an option never offered", bytes({IAC, DONT, 5}), bytes({IAC, WONT, 5})},
        {"IAC IAC inside a subnegotiation stays in it", bytes({IAC, SB, 24, 1, IAC, IAC, IAC, SE}), terminalAnswer()},
        {"other subnegotiations are ignored", bytes({IAC, SB, 24, 0, 'x', IAC, SE, IAC, SB, 5, 1, IAC, SE}), {}},
        {"other commands are ignored", bytes({IAC, 241, IAC, 249, IAC, 200}), {}},
    };
    for (const Case& c : cases) {
        // A new pair for each case, because the client remembers what it has agreed to and would
        // keep silent on an option used before.
        TelnetPair pair;
        ASSERT_TRUE(pair.up());
        // Compared as hex, so a failure prints readable bytes.
        EXPECT_EQ(pair.exchange(c.in).toHex(' '), c.answer.toHex(' ')) << c.what;
        EXPECT_EQ(pair.text, QByteArray()) << c.what;
        EXPECT_EQ(pair.emptyReads, 0) << c.what;
    }
}

TEST(Telnet, EchoNegotiationTellsWhoEchoes)
{
    TelnetPair pair;
    ASSERT_TRUE(pair.up());
    std::vector<bool> echoes;
    // Listens before the exchange. WILL 1 means the server echoes, so false; WONT 1 gives true; DO
    // 1 asks the client to echo, so true; DONT 1 gives false.
    QObject::connect(pair.client.get(), &QTelnet::echoLocal, [&](bool local) { echoes.push_back(local); });
    pair.exchange(bytes({IAC, WILL, 1, IAC, WONT, 1, IAC, DO, 1, IAC, DONT, 1}));
    EXPECT_EQ(echoes, (std::vector<bool>{false, true, true, false}));
}

TEST(Telnet, LineEndsBecomeOneNewline)
{
    struct Case {
        QByteArray in, text;
    };
    // The lengths 4 and 3 are given because a plain C string would end at its NUL. A doubled
    // break, CR CR or LF LF, also counts as one line end. The prompt in the last case has no line
    // end and must be handed on all the same.
    const Case cases[] = {
        {QByteArray("a\n\rb"), "a\nb"},
        {QByteArray("a\r\nb"), "a\nb"},
        {QByteArray("a\r\rb\n\nc"), "a\nb\nc"},
        {QByteArray("a\nb\rc"), "a\nb\nc"},             // lone line breaks end lines too
        {QByteArray("a\r\0b", 4), "a\nb"},              // CR NUL
        {QByteArray("a\0b", 3), "ab"},                  // NUL is never stored
        {QByteArray("a\r") + bytes({IAC, DO, 3}) + "b", "a\nb"},
        {QByteArray("x") + bytes({IAC, IAC}) + "y", QByteArray("x") + bytes({255}) + "y"},
        {QByteArray("fics% "), "fics% "},
    };
    for (const Case& c : cases) {
        TelnetPair pair;
        ASSERT_TRUE(pair.up());
        pair.exchange(c.in);
        EXPECT_EQ(pair.text.toHex(' '), c.text.toHex(' ')) << c.in.toHex(' ').constData();
    }
}

TEST(Telnet, CommandsAndLineEndsSplitOverReadsAreWhole)
{
    TelnetPair pair;
    ASSERT_TRUE(pair.up());
    // The CR and LF around the WILL command give two newlines, while the LF CR near the end gives
    // one although it is split over reads.
    const QByteArray stream = QByteArray("ab\r") + bytes({IAC, WILL, 3}) + QByteArray("\ncd") +
                              bytes({IAC, SB, 24, 1, IAC, SE}) + "\n\ref";
    QByteArray answers;
    for (char byte : stream) {
        pair.peer->write(&byte, 1);
        pair.peer->flush();
        // Lets the client read the byte before the next one is written, so commands and line ends
        // are cut at every place.
        QTest::qWait(5);
        answers += pair.peer->readAll();
    }
    // Sends nothing but the marker, which brings in answers still under way after the loop.
    answers += pair.exchange({});
    EXPECT_EQ(pair.text, "ab\n\ncd\nef");
    EXPECT_EQ(answers.toHex(' '), (bytes({IAC, DONT, 3}) + terminalAnswer()).toHex(' '));
}

TEST(Telnet, AnEndlessSubnegotiationIsDroppedAndTheSessionGoesOn)
{
    TelnetPair pair;
    ASSERT_TRUE(pair.up());
    // It begins like a terminal type request, yet it must get no answer, and none of the 5000
    // filler bytes may turn up as text.
    const QByteArray endless = bytes({IAC, SB, 24, 1}) + QByteArray(5000, 'z') + bytes({IAC, SE});
    EXPECT_EQ(pair.exchange(endless + "after"), QByteArray());
    EXPECT_EQ(pair.text, "after");
    // A proper request straight afterwards is answered, so nothing of the dropped one is left in
    // the client.
    EXPECT_EQ(pair.exchange(bytes({IAC, SB, 24, 1, IAC, SE})).toHex(' '), terminalAnswer().toHex(' '));
}

TEST(Telnet, OutgoingTextIsEscaped)
{
    TelnetPair pair;
    ASSERT_TRUE(pair.up());
    EXPECT_EQ(pair.sent([&] { pair.client->sendStringThenEnter("abc"); }), "abc\r\n");
    // An empty command still sends its line end.
    EXPECT_EQ(pair.sent([&] { pair.client->sendStringThenEnter(""); }), "\r\n");
    // LF goes out as CR LF, a lone CR as CR NUL, and 255 doubled, so the receiver cannot take it
    // for a command.
    EXPECT_EQ(pair.sent([&] { pair.client->sendData(QByteArray("a\nb\rc") + bytes({255})); }).toHex(' '),
              (QByteArray("a\r\nb\r") + bytes({0}) + "c" + bytes({255, 255})).toHex(' '));
    // The accented letter goes out as one Latin-1 byte, where UTF-8 would need two.
    EXPECT_EQ(pair.sent([&] { pair.client->sendStringThenEnter(QString::fromLatin1("caf\xe9")); }),
              QByteArray("caf\xe9\r\n"));
    // A command is one line: control characters go as blanks.
    const std::pair<QString, QByteArray> oneLine[] = {
        {"say hi\nquit", "say hi quit\r\n"},
        {"a\r\nb", "a  b\r\n"},
        {QString("t\tx") + QChar(0) + QChar(0x7f) + "y", "t x  y\r\n"},
    };
    // Each control character becomes a blank of its own, so CR LF leaves two. Without this "say
    // hi" followed by a line break and "quit" would reach the server as two commands.
    for (const auto& [text, wire] : oneLine)
        EXPECT_EQ(pair.sent([&] { pair.client->sendStringThenEnter(text); }).toHex(' '), wire.toHex(' '))
            << text.toStdString();
    // Binary mode: line breaks pass as they are, 255 is still doubled.
    pair.exchange(bytes({IAC, DO, 0}));
    // Must hold first, or the bytes below would be translated as in the checks above.
    ASSERT_TRUE(pair.client->testBinaryMode());
    EXPECT_EQ(pair.sent([&] { pair.client->sendData(QByteArray("a\nb\r") + bytes({255})); }).toHex(' '),
              (QByteArray("a\nb\r") + bytes({255, 255})).toHex(' '));
}

TEST(Telnet, ReconnectingStartsANewNegotiation)
{
    TelnetPair pair;
    ASSERT_TRUE(pair.up());
    EXPECT_EQ(pair.exchange(bytes({IAC, DO, 24})).toHex(' '), bytes({IAC, WILL, 24}).toHex(' '));
    pair.client->disconnectFromHost();
    // The old connection must be fully closed before the client is told to connect again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pair.client->isConnected(); }, 10000));
    pair.client->connectToHost("127.0.0.1", pair.server.serverPort());
    ASSERT_TRUE(pair.server.waitForNewConnection(10000));
    pair.peer = pair.server.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pair.client->isConnected(); }, 10000));
    // The first connection already agreed to option 24. Had the client kept that, it would take
    // this request for a repeat and stay silent.
    EXPECT_EQ(pair.exchange(bytes({IAC, DO, 24})).toHex(' '), bytes({IAC, WILL, 24}).toHex(' '));
}

// The read loop hands the thread back after a while and goes on later:
// nothing of a flood may be lost or reordered by that.
TEST(Telnet, AFloodIsHandedOnWholeAndInOrder)
{
    TelnetPair pair;
    ASSERT_TRUE(pair.up());
    QByteArray sent, expected;
    // The numbers make each line different, so a lost or swapped one shows. LF CR counts as one
    // line end, so about 2.5 million bytes sent become about 2.3 million expected.
    for (int i = 0; i < 200000; i++) {
        const QByteArray line = "line " + QByteArray::number(i);
        sent += line + "\n\r";
        expected += line + "\n";
    }
    pair.peer->write(sent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pair.text.size() >= expected.size(); }, 60000)) << pair.text.size();
    // A plain comparison, so a failure does not print both texts of over two million bytes.
    EXPECT_TRUE(pair.text == expected);
}

// inetutils telnetd negotiates for real; -E runs a script in place of login.
TEST(Telnet, ARealTelnetServersLoginTextArrivesClean)
{
    qvgtest::ensureGuiApp();
    // /usr/sbin is often not on a user's search path, so it is tried when the search finds
    // nothing.
    const std::string telnetd = qvgtest::findProgram("telnetd").empty() ? std::string("/usr/sbin/telnetd")
                                                                         : qvgtest::findProgram("telnetd");
    QVG_REQUIRE_PROGRAM("socat", socat);
    if (!QFile::exists(QString::fromStdString(telnetd))) GTEST_SKIP() << "inetutils-telnetd missing";
    qvgtest::TempDir dir;
    const std::string script = dir.file("login.sh");
    {
        // The file closes at the end of this block: its text must be on disk, and Linux does not
        // run a file still open for writing.
        QFile file(QString::fromStdString(script));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The sleep keeps the session open for a while, so the greeting can arrive before the
        // connection ends.
        file.write("#!/bin/sh\nprintf 'Welcome to the test server\\r\\nlogin: '\nread name\n"
                   "printf 'hello %s\\r\\n' \"$name\"\nsleep 5\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    quint16 port = 0;
    {
        // Finds a free port and gives it up at the end of the block, so that socat can listen on
        // it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QProcess server;
    // socat takes a single connection here and runs telnetd on it, so a trial connection just to
    // see whether it listens would use it up.
    server.start(QString::fromStdString(socat),
                 {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                  QStringLiteral("EXEC:%1 -h -E %2").arg(QString::fromStdString(telnetd), QString::fromStdString(script))});
    ASSERT_TRUE(server.waitForStarted(10000));
    QTelnet client;
    QByteArray text;
    QObject::connect(&client, &QTelnet::newData, [&](const char* data, int len) { text.append(data, len); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // socat may not listen yet when its process has started. A refused attempt brings the
            // client back to this state, and the next round tries again.
            if (client.state() == QAbstractSocket::UnconnectedState) client.connectToHost("127.0.0.1", port);
            return client.isConnected();
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return text.contains("login: "); }, 20000)) << text.constData();
    client.sendStringThenEnter("guest");
    EXPECT_TRUE(QTest::qWaitFor([&] { return text.contains("hello guest"); }, 20000)) << text.constData();
    // Command bytes start at 240 and this script prints plain ASCII, so a higher byte would be
    // negotiation that got into the text.
    for (char byte : text) EXPECT_LT(static_cast<unsigned char>(byte), 240) << text.toHex(' ').constData();
    EXPECT_FALSE(text.contains('\r'));
    client.disconnectFromHost();
    server.kill();
    // Waits for the killed process to end, so the QProcess is not destroyed while it still runs.
    server.waitForFinished(5000);
}

}  // namespace
