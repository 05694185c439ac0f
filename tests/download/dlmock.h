/*
 * Gives the download tests their servers and two blocking helpers. waitFor spins the event loop so
 * that replies, timers and signals arrive while a test waits; runProgram runs a tool to its end.
 * WebMock makes two certificates, adds one to those the process accepts, starts its Python server
 * and reads the ports from its first line; the URL helpers then build addresses from them.
 * HostileHttp starts likewise on a single port. Both destructors close the server's input first
 * and kill the process if it has not ended after five seconds.
 */
#pragma once
// The download tests' loopback servers: the HTTP/TLS mock of the window
// tests (one certificate trusted, one not) and pyftpdlib, each on 127.0.0.1
// and a random port, ended with the fixture.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "common/testdata.h"

namespace dltest {

// Spins the event loop until done() or the limit; true when done.
inline bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    // done() is asked before the clock, so a condition already true returns at once without
    // running the loop.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

inline bool runProgram(const QString& program, const QStringList& args, const QString& dir = QString())
{
    QProcess process;
    if (!dir.isEmpty()) process.setWorkingDirectory(dir);
    process.start(program, args);
    // A program that cannot be started also ends here, since waitForFinished then returns false.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class WebMock {
public:
    // Serves root over http, https (trusted) and https (untrusted).
    explicit WebMock(const QString& root)
    {
        const QString dir = QString::fromStdString(certs.path());
        for (const char* name : {"trusted", "other"}) {
            // The address is given as subjectAltName too, because TLS clients match an IP address
            // there.
            EXPECT_TRUE(runProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                               "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                               dir + "/" + name + ".key", "-out", dir + "/" + name + ".pem"}));
        }
        // other.pem is left out, so connections to the third port fail verification. The default
        // applies process-wide to connections made later.
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(QSslCertificate::fromPath(dir + "/trusted.pem"));
        QSslConfiguration::setDefaultConfiguration(conf);
        server.start("/usr/bin/python3", {QString::fromStdString(qvgtest::sourceFile("tests/window/web_mock_server.py")),
                                          root, dir + "/trusted.pem", dir + "/trusted.key", dir + "/other.pem",
                                          dir + "/other.key"});
        EXPECT_TRUE(server.waitForStarted(20000));
        QElapsedTimer timer;
        timer.start();
        // Output may arrive in pieces, so it is gathered until the first line is whole or 20
        // seconds pass.
        while (!log.contains('\n') && timer.elapsed() < 20000) {
            server.waitForReadyRead(200);
            log += QString::fromUtf8(server.readAllStandardOutput());
        }
        const QStringList ports = log.section('\n', 0, 0).split(' ');
        EXPECT_EQ(ports.size(), 4) << log.toStdString();
        // The line is a word and three numbers; the word is item 0, so the ports start at 1. On
        // another shape they stay 0.
        if (ports.size() == 4) {
            http = ports.at(1).toInt();
            https = ports.at(2).toInt();
            untrusted = ports.at(3).toInt();
        }
    }
    ~WebMock()
    {
        server.closeWriteChannel();
        if (!server.waitForFinished(5000)) server.kill();
        server.waitForFinished(5000);
    }
    QString base(int port, const QString& scheme = "http") const
    {
        return QString("%1://127.0.0.1:%2").arg(scheme).arg(port);
    }
    QString httpUrl(const QString& path) const { return base(http) + path; }
    QString httpsUrl(const QString& path) const { return base(https, "https") + path; }
    QString untrustedUrl(const QString& path) const { return base(untrusted, "https") + path; }
    // Every request line seen so far.
    QStringList requests()
    {
        // log keeps growing and is split anew on each call, so the result counts from the server's
        // start; compare sizes to see what was added.
        log += QString::fromUtf8(server.readAllStandardOutput());
        QStringList lines;
        for (const QString& line : log.split('\n'))
            if (line.startsWith("REQ ")) lines << line.mid(4);
        return lines;
    }

    int http = 0, https = 0, untrusted = 0;

private:
    qvgtest::TempDir certs;
    QProcess server;
    QString log;
};

// hostile_http.py over root: a redirect to a name-less address, an endless body.
class HostileHttp {
public:
    explicit HostileHttp(const QString& root)
    {
        server.start("/usr/bin/python3", {QString::fromStdString(qvgtest::sourceFile("tests/download/hostile_http.py")), root});
        EXPECT_TRUE(server.waitForStarted(20000));
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains('\n') && timer.elapsed() < 20000) {
            server.waitForReadyRead(200);
            out += server.readAllStandardOutput();
        }
        // "PORT 8123\n" gives 8123: five characters go and trimmed() drops the line end.
        if (out.startsWith("PORT ")) port = out.mid(5).trimmed().toInt();
        EXPECT_GT(port, 0) << out.constData();
    }
    ~HostileHttp()
    {
        server.closeWriteChannel();
        if (!server.waitForFinished(5000)) server.kill();
        server.waitForFinished(5000);
    }
    QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(port).arg(path); }

    int port = 0;

private:
    QProcess server;
};

}  // namespace dltest
