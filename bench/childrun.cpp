/*
 * Runs bench jobs in a second process of the same executable, counts this process's children
 * through /proc, and waits for conditions while Qt events keep flowing. A child job gets its own
 * temporary home, and its standard output is parsed only after it has ended. The two public waits
 * share one loop and differ only in how long a turn and the pause after it may last. It relies on
 * Linux's /proc.
 */
#include "bench/childrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

namespace qvgbench {

bool runChildJob(const QString& childJob, long long run, QMap<QString, QString>& values)
{
    // Declared before the child, so the folder is removed only after the process object is gone.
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
        // Only lines with exactly one ": " count; "a: b: c" gives three parts and is skipped. A
        // repeated key keeps its last value.
        if (kv.size() == 2) values.insert(kv[0], kv[1]);
    }
    return true;
}

int childProcesses(const std::string& program)
{
    int count = 0;
    const std::string me = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* e = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        FILE* f = std::fopen(("/proc/" + std::string(e->d_name) + "/stat").c_str(), "r");
        if (!f) continue;
        char buf[512] = {0};
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        const std::string text(buf, n);
        // A process name may itself hold spaces or brackets, so it runs from the first "(" to the
        // last ")". In "51 (stockfish) S 42 7", close + 2 is the S, the next space ends it, and
        // the parent is 42.
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string name = text.substr(open + 1, close - open - 1);
        const size_t ppidAt = text.find(' ', close + 2);
        if (ppidAt == std::string::npos) continue;
        const std::string ppid = text.substr(ppidAt + 1, text.find(' ', ppidAt + 1) - ppidAt - 1);
        if (ppid == me && name.find(program) != std::string::npos) ++count;
    }
    closedir(proc);
    return count;
}

std::string readSmallFile(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal may interrupt the read before any data came; that is no end of file, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

namespace {

bool turnUntil(const std::function<bool()>& pred, int boundMs, int sliceMs, int sleepUs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds without turning
    // the loop. The bound is checked only between turns, so a slow event handler can overrun it.
    while (!pred()) {
        if (clock.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
        QThread::usleep(static_cast<unsigned long>(sleepUs));
    }
    return true;
}

}  // namespace

bool waitUntil(const std::function<bool()>& pred, int boundMs)
{
    return turnUntil(pred, boundMs, 20, 2000);
}

bool spinUntil(const std::function<bool()>& pred, int boundMs)
{
    // Not a busy loop: on one core the engines and peers must run.
    return turnUntil(pred, boundMs, 5, 50);
}

}  // namespace qvgbench
