#pragma once
// The results journal: finished results (saved test runs) kept as rows of
// one table in a small SQLite file of the configuration folder.
#include <QList>
#include <QString>

#include "gamedb/dbcore.h"

enum JournalType : int { JournalNone = 0, JournalTestSuite = 1, JournalUnused = 2 };

QString journalType2String(JournalType type);
JournalType string2ResultType(const QString& text);

struct JournalRecord {
    QString id, type, date, brief, content;
};

class JournalDb : public kelbo::DbCore {
public:
    // path empty: "qvgjournal.db3" of the configuration folder.
    explicit JournalDb(const QString& path = QString());
    ~JournalDb() override;

    // Opens (or reopens) the file; true when the connection is open.
    bool doOpenDb();
    // "ID: n\nDate: d" of the new row, or empty when nothing was stored.
    QString save(JournalType type, const QString& brief, const QString& content);
    // Owned by the caller.
    QList<JournalRecord*> loadAll(JournalType type);
    QString load(int id);
    void removeWithIdString(const QString& id);

    QString journalPath;
};
