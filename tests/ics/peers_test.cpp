// Real programs on the mock chess server, so the mock is known to speak the
// servers' own format: xboard (under xvfb-run) reads its style-12 boards, and
// inetutils' telnet client negotiates with it and logs in.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

#include "common/guiapp.h"
#include "common/testdata.h"
#include "mockserver.h"

using icstest::MockServer;
using icstest::waitFor;

namespace {

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

TEST(IcsPeers, XboardReadsTheMocksBoardLines)
{
    qvgtest::ensureGuiApp();
    QVG_REQUIRE_PROGRAM("xboard", xboard);
    QVG_REQUIRE_PROGRAM("xvfb-run", xvfbRun);
    qvgtest::TempDir dir;
    MockServer server(QString::fromStdString(dir.file("mock.log")), {});
    ASSERT_GT(server.port, 0);
    // xboard sends its logon file's lines when it connects: a guest login
    // and a game, whose first board the mock then sends.
    const QString logon = QString::fromStdString(dir.file("icsrc"));
    {
        QFile file(logon);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("guest\n\nplay 12\n");
    }
    const QString debug = QString::fromStdString(dir.file("xboard.debug"));
    const QString pidFile = QString::fromStdString(dir.file("xboard.pid"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XBOARD_PID", pidFile);
    env.insert("HOME", QString::fromStdString(dir.path()));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(QString::fromStdString(dir.path()));
    // xboard runs in the background of a shell that notes its process id,
    // so the test ends xboard itself and xvfb-run then ends its server.
    // Its keyboard stays the test's open pipe: at its end xboard logs out.
    run.start(QString::fromStdString(xvfbRun),
              {"-a", "sh", "-c", "exec 3<&0; \"$0\" \"$@\" <&3 & echo $! > \"$XBOARD_PID\"; wait $!",
               QString::fromStdString(xboard),
               "-ics", "-icshost", "127.0.0.1", "-icsport", QString::number(server.port), "-debug",
               "-nameOfDebugFile", debug, "-icslogon", logon});
    ASSERT_TRUE(run.waitForStarted(10000));
    const bool parsed = waitFor([&] { return fileText(debug).contains("Parsing board:"); }, 90000);
    const qint64 pid = fileText(pidFile).trimmed().toLongLong();
    if (pid > 0) ::kill(pid_t(pid), SIGTERM);
    if (!run.waitForFinished(20000)) {
        if (pid > 0) ::kill(pid_t(pid), SIGKILL);
        run.waitForFinished(10000);
    }
    ASSERT_TRUE(parsed) << fileText(debug).right(2000).toStdString();

    // The line xboard parsed is the mock's opening board of game 7.
    const QString text = fileText(debug);
    EXPECT_TRUE(text.contains("Parsing board: rnbqkbnr pppppppp -------- -------- -------- -------- PPPPPPPP "
                              "RNBQKBNR W -1 1 1 1 1 0 7 GuestMOCK Rival 1 2 12"))
        << text.right(2000).toStdString();
    EXPECT_TRUE(server.received("guest"));
    EXPECT_TRUE(server.received("play 12"));
}

TEST(IcsPeers, InetutilsTelnetNegotiatesWithTheMockAndLogsIn)
{
    qvgtest::ensureGuiApp();
    QVG_REQUIRE_PROGRAM("telnet", telnetClient);
    qvgtest::TempDir dir;
    MockServer server(QString::fromStdString(dir.file("mock.log")), {"--games", "3"});
    ASSERT_GT(server.port, 0);
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QString::fromStdString(telnetClient), {"127.0.0.1", QString::number(server.port)});
    ASSERT_TRUE(client.waitForStarted(10000));
    QByteArray out;
    auto until = [&](const char* text) {
        return waitFor(
            [&] {
                out += client.readAll();
                return out.contains(text);
            },
            20000);
    };
    EXPECT_TRUE(until("login: ")) << out.constData();
    client.write("guest\r\n");
    EXPECT_TRUE(until("Press return to enter the server as \"GuestMOCK\": ")) << out.constData();
    client.write("\r\n");
    EXPECT_TRUE(until("**** Starting FICS session as GuestMOCK ****")) << out.constData();
    client.write("games /s\r\n");
    EXPECT_TRUE(until("3 games displayed (of 3).")) << out.constData();
    client.write("quit\r\n");
    EXPECT_TRUE(until("Thank you for using the mock server.")) << out.constData();
    if (!client.waitForFinished(10000)) {
        client.kill();
        client.waitForFinished(5000);
    }
    // The real client took the mock's options and answered its terminal
    // question; its two DO NAWS got one WILL.
    const QStringList log = server.log();
    EXPECT_EQ(log.count("# WILL 24"), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log.count("# WILL 31"), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QRegularExpression("^# TTYPE \\S+$")).size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(server.commands().mid(0, 4), (QStringList{"guest", "", "games /s", "quit"}));
}

}  // namespace
