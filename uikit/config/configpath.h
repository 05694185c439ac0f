#pragma once
// The configuration folder and the names of the files kept in it.  Nothing
// else builds a configuration file name: everyone asks getConfigFilePath.
#include <QString>

// Separator appended after folders, in native form ("/" here).
constexpr char folderSeparator[] = "/";

// The configuration folder; after setupConfigPath it always ends with "/".
// "-configpath" may fill it before start-up settles it.
extern QString mainConfigPath;

enum ConfigFilePathPurpose : int {
    ConfigFolder = 0,          // the folder itself
    SettingsIni = 1,           // "QuorvelGUI.ini"
    LayoutFile = 2,            // "quorvellayout.dat"
    AutoSaveGame = 3,          // "quorvelautogame.pgn"
    MainJson = 4,              // "quorvelmain.json"
    EnginesJson = 5,           // "quorvelengines.json"
    TourJson = 6,              // "quorveltour.json"
    PlayingJson = 7,           // "quorvelplaying.json"
    DownloadListJson = 8,      // "quorveldllist.json"
    BotsJson = 9,              // "quorvelbots.json"
    SyzygyDownloadJson = 10,   // "quorvelsyzygydownload.json"
    JournalDatabase = 11,      // "qvgjournal.db3"
};

// Settles mainConfigPath from "-configpath", else the key "mainConfigPath"
// of the default settings store, else that store's own folder; creates the
// folder when missing.  Needs the application names and the INI default
// format set first.
QString setupConfigPath();

// mainConfigPath followed by the purpose's file name; the folder itself for
// ConfigFolder and for values outside the table.
QString getConfigFilePath(ConfigFilePathPurpose purpose);
