#include "bench/childrun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace qvgbench {

bool runChildJob(const QString& childJob, long long run, QMap<QString, QString>& values)
{
    QTemporaryDir folder;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", folder.path());
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/proc/self/exe"), {childJob, folder.path() + "/config/"});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        std::fprintf(stderr, "%s: run %lld did not end\n", childJob.toLocal8Bit().constData(), run);
        return false;
    }
    for (const QString& line : QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n')) {
        const QStringList kv = line.split(": ");
        if (kv.size() == 2) values.insert(kv[0], kv[1]);
    }
    return true;
}

}  // namespace qvgbench
