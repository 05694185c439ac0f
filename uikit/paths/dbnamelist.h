#pragma once
// Short lists of recently used files (game databases, opening books), newest
// first, kept in the settings INI file.
#include <QList>
#include <QSet>
#include <QString>

class QSettings;

enum class DbPurpose : int {
    game = 0,   // key prefix "dbgame"
    book = 1,   // key prefix "book"
};

struct DbNameItem {
    QString name;     // display name, the file name when added by path
    QString path;     // identity of the entry
    QString text;
    int number = 0;
};

class DbNameList {
public:
    explicit DbNameList(DbPurpose purpose = DbPurpose::game, int maxCount = 5);

    void setup(DbPurpose purpose, int maxCount);

    // Read from / write to iniFile; nothing happens while it is null.
    void load();
    void save();
    QString key(int i) const;

    bool appendPath(const QString& path, bool toTop);
    bool append(const QString& name, const QString& path, bool toTop);
    bool append(const DbNameItem& item, bool toTop);
    void insert(int pos, const DbNameItem& item);
    void moveToTop(int index);
    void removeItemWithPath(const QString& path);

    // Stored form of one entry: "name;text;number;path". A field holding ";"
    // switches to an escaped form (";" as "\;", "\" as "\\") that only such
    // entries use, so ordinary values stay as older versions wrote them.
    static QString itemToText(const DbNameItem& item);
    // Parses both forms; fewer than four fields give an empty item.
    static DbNameItem textToItem(const QString& text);

    // The INI handle every list reads and writes. The settings object points
    // it at its own handle before setting up its lists and clears it when it
    // goes away.
    static QSettings* iniFile;

    QList<DbNameItem> items;   // index 0 is the most recent
    QSet<QString> paths;       // the paths of items
    int maxCount = 5;
    DbPurpose purpose = DbPurpose::game;
};
