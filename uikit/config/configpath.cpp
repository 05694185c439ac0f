/*
 * Settles the folder for configuration files and builds the full paths of the files in it.
 * setupConfigPath has to run first, because getConfigFilePath just puts mainConfigPath in front of
 * a name.
 */
#include "uikit/config/configpath.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

QString mainConfigPath;

namespace {

// The position of a name is the numeric value of its ConfigFilePathPurpose, so both must be
// changed together.
const char* const configFileNames[] = {
    "",
    "QuorvelGUI.ini",
    "quorvellayout.dat",
    "quorvelautogame.pgn",
    "quorvelmain.json",
    "quorvelengines.json",
    "quorveltour.json",
    "quorvelplaying.json",
    "quorveldllist.json",
    "quorvelbots.json",
    "quorvelsyzygydownload.json",
    "qvgjournal.db3",
};

constexpr int configFileCount = sizeof(configFileNames) / sizeof(configFileNames[0]);

}  // namespace

QString setupConfigPath()
{
    // A folder from the command line needs no settings store (the console
    // mode settles its folder without one).
    std::unique_ptr<QSettings> defaultStore;
    if (mainConfigPath.isEmpty()) {
        defaultStore = std::make_unique<QSettings>();
        mainConfigPath = defaultStore->value("mainConfigPath", mainConfigPath).toString();
    }

    if (mainConfigPath.isEmpty()) {
        // The store exists here: the path can only be empty now if it was empty above, where the
        // store was created.
        const QString folder = QFileInfo(defaultStore->fileName()).absolutePath();
        QDir().mkpath(folder);
        mainConfigPath = QDir::toNativeSeparators(folder) + folderSeparator;
    } else {
        QDir().mkpath(mainConfigPath);
        mainConfigPath = QDir::toNativeSeparators(QDir(mainConfigPath).path());
        // The root folder already ends with its separator.
        if (!mainConfigPath.endsWith(folderSeparator)) {
            mainConfigPath += folderSeparator;
        }
    }
    return mainConfigPath;
}

QString getConfigFilePath(ConfigFilePathPurpose purpose)
{
    const int index = static_cast<int>(purpose);
    // Zero and values outside the table give the folder itself, with its closing separator.
    if (index <= 0 || index >= configFileCount) {
        return mainConfigPath;
    }
    return mainConfigPath + QString::fromUtf8(configFileNames[index]);
}
