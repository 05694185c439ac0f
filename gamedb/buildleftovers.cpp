#include "gamedb/buildleftovers.h"

#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fstream>
#include <sstream>
#include <string>

namespace kelbo {

namespace {

// When this process started, from the boot time and its start tick; the
// epoch when /proc cannot tell, so that nothing is taken for a leftover.
QDateTime processStarted()
{
    static const QDateTime started = [] {
        long long boot = 0;
        std::ifstream stat("/proc/stat");
        for (std::string line; std::getline(stat, line);) {
            if (line.rfind("btime ", 0) == 0) boot = std::atoll(line.c_str() + 6);
        }
        std::ifstream self("/proc/self/stat");
        std::string text((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (boot <= 0 || close == std::string::npos) return QDateTime::fromSecsSinceEpoch(0);
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        // After the name: the state is field 3, the start tick field 22.
        long long ticks = 0;
        for (int at = 3; at <= 22 && fields >> field; ++at) {
            if (at == 22) ticks = std::atoll(field.c_str());
        }
        const long perSecond = ::sysconf(_SC_CLK_TCK);
        return QDateTime::fromMSecsSinceEpoch(boot * 1000 + ticks * 1000 / (perSecond > 0 ? perSecond : 100));
    }();
    return started;
}

}  // namespace

int removeBuildLeftovers(const QString& target)
{
    const QFileInfo info(target);
    const QString name = QRegularExpression::escape(info.fileName());
    const QRegularExpression pattern(QStringLiteral("^(%1\\.[A-Za-z0-9]{6}\\.tmp|\\.%1\\.[A-Za-z0-9]{6}\\.building)$").arg(name));
    const QDateTime started = processStarted();
    int removed = 0;
    const QDir dir = info.absoluteDir();
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!pattern.match(file.fileName()).hasMatch()) continue;
        if (file.lastModified() >= started) continue;
        if (QFile::remove(file.absoluteFilePath())) ++removed;
    }
    return removed;
}

}  // namespace kelbo
