#pragma once
// The download list: the built-in copy merged with the local one in the
// configuration folder, items kept per purpose in display order.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "download/core/downloaditem.h"

using DownloadLists = QMap<int, QList<DownloadItem*>>;

class DownloadMng : public QObject {
public:
    DownloadMng();
    ~DownloadMng() override;

    static DownloadMng* instance;

    void reload();
    static void loadJson(const QString& path, QStringList& urls, DownloadLists& lists);
    // Parses a list text; false (lists untouched) when it is no download list.
    static bool parseList(const QByteArray& text, QStringList& urls, DownloadLists& lists, QString& error);
    static void merge(DownloadLists& lists, const DownloadLists& other);
    static void merge(QStringList& urls, const QStringList& other);
    bool saveFileList();
    void sort(DownloadPurpose purpose, int column, bool ascending);

    // Takes a fetched list: it must parse as a download list; the items'
    // state stays as it is here. False (nothing changed) otherwise.
    bool replaceWithFetched(const QByteArray& body, QString& error);

    static QString saveFolder(DownloadPurpose purpose);
    static QString folderKey(DownloadPurpose purpose);
    static const char* sectionName(DownloadPurpose purpose);

    QString path;
    DownloadLists lists;
    QStringList urls;
    // The built-in list; tests point it at a file of their own.
    static QString builtInPath;

private:
    // Items of earlier reloads: open views may still refer to them.
    QList<DownloadItem*> retired;
};
