// Settles the configuration folder the way the program's start does, under
// the HOME / XDG_CONFIG_HOME the test gives it, and prints what it found.
//   qvg_config_helper [--store VALUE] [--cli PATH]
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>
#include <cstring>

#include "uikit/config/configpath.h"

int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName("QuorvelGUI");
    QCoreApplication::setApplicationName("QuorvelGUI");
    QSettings::setDefaultFormat(QSettings::IniFormat);

    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--store") == 0) {
            QSettings store;
            store.setValue("mainConfigPath", QString::fromUtf8(argv[i + 1]));
            store.sync();
        } else if (std::strcmp(argv[i], "--cli") == 0) {
            mainConfigPath = QString::fromUtf8(argv[i + 1]);
        }
    }

    const QString folder = setupConfigPath();
    auto line = [](const char* key, const QString& value) {
        std::printf("%s=%s\n", key, value.toUtf8().constData());
    };
    line("folder", folder);
    line("global", mainConfigPath);
    line("store", QSettings().fileName());
    for (int purpose : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1}) {
        const QByteArray key = "purpose" + QByteArray::number(purpose);
        line(key.constData(), getConfigFilePath(static_cast<ConfigFilePathPurpose>(purpose)));
    }
    return 0;
}
