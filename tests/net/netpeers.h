#pragma once
// Real peers for the local-network tests: copies of QuorvelGUI started
// offscreen, each with its own configuration folder and network settings,
// and this test process as one more peer (the harness) on the same
// discovery port, chosen free for each test.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUdpSocket>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/guiapp.h"
#include "common/testdata.h"
#include "net/peer/connection.h"
#include "net/users/netuser.h"
#include "netwait.h"
#include "uikit/settings/settings.h"

namespace nettest {

inline int freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

class PeerProcesses {
public:
    explicit PeerProcesses(int discoveryPort) : port(discoveryPort) {}
    ~PeerProcesses()
    {
        for (auto& p : processes) stop(*p);
    }

    // A QuorvelGUI that logs in by itself as name:id; engines, when given,
    // is the text of its engine list to start with.
    QProcess* start(const std::string& name, int id, const std::string& engines = std::string())
    {
        const std::string dir = tmp.file(name);
        QDir().mkpath(QString::fromStdString(dir));
        if (!engines.empty()) std::ofstream(dir + "/quorvelengines.json") << engines;
        std::ofstream ini(dir + "/QuorvelGUI.ini");
        ini << "[network]\nname=" << name << "\nid=" << id << "\nauto=true\ndiscovery=127.255.255.255\n"
            << "discoveryPort=" << port << "\n";
        ini.close();
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QString::fromStdString(qvgtest::builtFile("app/QuorvelGUI")),
                       {QStringLiteral("-configpath"), QString::fromStdString(dir)});
        process->waitForStarted(10000);
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    const int port;

private:
    qvgtest::TempDir tmp;
    std::vector<std::unique_ptr<QProcess>> processes;
};

// The harness's own settings: nick name:id on the test's discovery port.
inline std::unique_ptr<Settings> harnessSettings(const qvgtest::TempDir& dir, const QString& name, int id, int port)
{
    auto settings = std::make_unique<Settings>(QString::fromStdString(dir.file("QuorvelGUI.ini")),
                                               std::make_unique<MemorySecretStore>());
    settings->network_name = name;
    settings->network_id = id;
    settings->network_discovery = QStringLiteral("127.255.255.255");
    settings->network_discoveryPort = port;
    return settings;
}

// The child processes of a running program whose command line holds word.
inline int childCount(qint64 pid, const QString& word)
{
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-o"), QStringLiteral("args="), QStringLiteral("--ppid"),
                                    QString::number(pid)});
    ps.waitForFinished(5000);
    return QString::fromLocal8Bit(ps.readAllStandardOutput()).count(word);
}

}  // namespace nettest
