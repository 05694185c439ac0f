// A small program the settings tests start, kill and read back: it builds the
// settings object on the INI file it is given and does one thing with it.
#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <memory>

#include "uikit/settings/settings.h"

namespace {

void report(const Settings& s)
{
    std::printf("recover=%d crash=%d list=%d\n", recoverMode ? 1 : 0, crashMode ? 1 : 0,
                static_cast<int>(s.startingTimeList.size()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s hang|report|recover|keychain-write|keychain-read INI\n", argv[0]);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString ini = QString::fromLocal8Bit(argv[2]);

    if (mode == "hang") {
        Settings s(ini, std::make_unique<MemorySecretStore>());
        report(s);
        // Waits to be killed; gives up by itself so it never outlives a test.
        QThread::sleep(30);
        return 3;
    }
    if (mode == "report" || mode == "recover") {
        recoverMode = mode == "recover";
        Settings s(ini, std::make_unique<MemorySecretStore>());
        report(s);
        return 0;
    }
    if (mode == "keychain-write") {
        Settings s(ini);
        s.ics_password = "server secret";
        s.db_builder_encryptPass = "builder;;;key";
        s.storeEncryptKey("/games/a;;;b.kelbo.db3", "db key 1");
        s.storeEncryptKey("/games/c.kelbo.db3", "db key 2");
        s.save();
        std::printf("problem=%s\n", qPrintable(s.secretStoreProblem()));
        return s.secretStoreProblem().isEmpty() ? 0 : 1;
    }
    if (mode == "keychain-read") {
        Settings s(ini);
        std::printf("password=%s\nbuilder=%s\nkey1=%s\nkey2=%s\nproblem=%s\n",
                    qPrintable(s.ics_password), qPrintable(s.db_builder_encryptPass),
                    qPrintable(s.getEncryptKey("/games/a;;;b.kelbo.db3")),
                    qPrintable(s.getEncryptKey("/games/c.kelbo.db3")),
                    qPrintable(s.secretStoreProblem()));
        // Leave the store as it was found.
        s.removeEncryptPath("/games/c.kelbo.db3");
        s.save();
        return 0;
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
