#pragma once
// A private D-Bus daemon standing for the system bus, with BlueZ mocked on
// it (python3-dbusmock's bluez5 template), so Qt's real BlueZ back end is
// what the tests drive. Qt keeps its first system-bus connection for the
// life of a process, so the bus starts once per process; CTest runs each
// case in a process of its own.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <memory>

#include "common/testdata.h"

namespace qvgtest {

class BluezBus {
public:
    static BluezBus& instance()
    {
        static BluezBus bus;
        return bus;
    }

    // False when dbus-daemon or the mock cannot run here.
    static bool available()
    {
        return !findProgram("dbus-daemon").empty() &&
               QProcess::execute("/usr/bin/python3", {"-c", "import dbusmock"}) == 0;
    }

    bool busUp() const { return daemon && daemon->state() == QProcess::Running; }

    // BlueZ on the bus, its method calls logged.
    bool startMock()
    {
        if (!busUp()) return false;
        mockLog = QDir::tempPath() + QStringLiteral("/qvg-bluez-%1.log").arg(QCoreApplication::applicationPid());
        QFile::remove(mockLog);
        mock = std::make_unique<QProcess>();
        mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mock->start(QString::fromStdString(sourceFile("tests/eboard/bluetoothd")), {"-l", mockLog});
        if (!mock->waitForStarted(10000)) return false;
        QDBusConnectionInterface* names = QDBusConnection::systemBus().interface();
        return names && QTest::qWaitFor([&] { return names->isServiceRegistered("org.bluez").value(); }, 20000);
    }

    // One command of tests/eboard/bluezmock.py.
    bool run(const QStringList& args, QString* output = nullptr)
    {
        QProcess script;
        script.start("/usr/bin/python3",
                     QStringList{QString::fromStdString(sourceFile("tests/eboard/bluezmock.py"))} + args);
        if (!script.waitForFinished(20000)) return false;
        if (output) *output = QString::fromUtf8(script.readAllStandardOutput()).trimmed();
        return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }

    // The mock's log of calls, one line each.
    QStringList calls() const
    {
        QFile file(mockLog);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    int callCount(const QString& method) const
    {
        int count = 0;
        for (const QString& line : calls()) {
            if (line.section(' ', 1, 1) == method) count++;
        }
        return count;
    }

    ~BluezBus()
    {
        for (QProcess* process : {mock.get(), daemon.get()}) {
            if (process && process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        if (!mockLog.isEmpty() && !qEnvironmentVariableIsSet("QVG_KEEP_BLUEZ_LOG")) QFile::remove(mockLog);
    }

private:
    BluezBus()
    {
        daemon = std::make_unique<QProcess>();
        daemon->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon->waitForStarted(10000)) return;
        QByteArray address;
        while (!address.contains('\n') && daemon->waitForReadyRead(10000)) address += daemon->readAllStandardOutput();
        address = address.trimmed();
        if (address.isEmpty()) {
            daemon->kill();
            return;
        }
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    }

    std::unique_ptr<QProcess> daemon, mock;
    QString mockLog;
};

}  // namespace qvgtest
