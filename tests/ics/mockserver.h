#pragma once
// The mock chess server of these tests (mockics/mockics.py) as a child
// process on 127.0.0.1, with the log of what it received.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <functional>
#include <string>

#include "common/testdata.h"

namespace icstest {

// Runs the event loop until pred holds or ms have passed.
inline bool waitFor(const std::function<bool()>& pred, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop, without pausing, until the panel's lists read
// whole are in their tables (they are parsed after the text waiting to be
// read), at most ms.
template <class Panel>
bool landLists(Panel& panel, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (panel.listsPending()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class MockServer {
public:
    MockServer(const QString& logPath, const QStringList& options) : logPath(logPath)
    {
        QFile::remove(logPath);
        QStringList args{QString::fromStdString(qvgtest::sourceFile("tests/ics/mockics/mockics.py")),
                         QStringLiteral("--log"), logPath};
        process.start(QStringLiteral("python3"), args + options);
        if (!process.waitForStarted(10000)) return;
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains('\n') && clock.elapsed() < 15000) {
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        if (out.startsWith("PORT ")) port = out.mid(5).trimmed().toInt();
    }
    ~MockServer()
    {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(5000);
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    // The lines the server received ("> " + a line) and its telnet notes ("# ...").
    QStringList log() const
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QStringList commands() const
    {
        QStringList out;
        for (const QString& line : log())
            if (line.startsWith(QLatin1String("> "))) out << line.mid(2);
        return out;
    }
    bool received(const QString& command) const { return commands().contains(command); }

    int port = 0;

private:
    QString logPath;
    QProcess process;
};

}  // namespace icstest
