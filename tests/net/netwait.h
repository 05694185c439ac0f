#pragma once
// Bounded waits on the event loop for the local-network tests, and the
// independent CBOR codec (python3-cbor2) beside them.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QThread>

#include <functional>
#include <string>

#include "common/testdata.h"

namespace nettest {

// Runs the event loop until done() or the time is up; answers done().
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

inline void spin(int ms)
{
    waitFor([] { return false; }, ms);
}

// cborwire.py's answer to mode and argument.
inline QString cborTool(const QString& mode, const QString& argument)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromStdString(qvgtest::sourceFile("tests/net/cborwire.py")), mode, argument});
    if (!python.waitForFinished(20000)) return QString();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The CBOR of a Python literal, encoded by cbor2.
inline QByteArray cbor2Encode(const QString& literal)
{
    return QByteArray::fromHex(cborTool(QStringLiteral("enc"), literal).toLatin1());
}

}  // namespace nettest
