/*
 * Stores and reads journal rows over one SQLite connection per object. Each operation first calls
 * doOpenDb, so the file is opened on first use and no separate open call is needed. Failures are
 * not reported apart: they come back as an empty string or list, the same as finding nothing.
 */
#include "tools/journal/journaldb.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "uikit/config/configpath.h"

namespace {

// Indexed by the value of JournalType. These texts are what the Type column holds, so changing one
// hides the rows already stored under it.
const char* const journalTypeNames[] = {"", "testsuite", "", ""};

}  // namespace

QString journalType2String(JournalType type)
{
    const int value = static_cast<int>(type);
    // A value outside the table falls back to the first entry instead of reading past the array.
    if (value < 0 || value >= 4) return QString::fromLatin1(journalTypeNames[0]);
    return QString::fromLatin1(journalTypeNames[value]);
}

// The reverse lookup: the first name that matches wins, and a text that matches none gives
// JournalNone.
JournalType string2ResultType(const QString& text)
{
    for (int i = 0; i < 4; ++i) {
        if (text == QLatin1String(journalTypeNames[i])) return static_cast<JournalType>(i);
    }
    return JournalNone;
}

JournalDb::JournalDb(const QString& path)
    : journalPath(path.isEmpty() ? getConfigFilePath(JournalDatabase) : path)
{
}

JournalDb::~JournalDb()
{
    closeDb();
}

bool JournalDb::doOpenDb()
{
    // journalPath is public and may change after opening; dbPath remembers which file is open, so
    // a new path leads to a reopen.
    if (mDb.isValid() && mDb.isOpen() && dbPath == journalPath) return true;
    closeDb();
    dbPath = journalPath;
    // A name of its own: the dialog's model and a save may hold connections
    // to the one file at the same time.
    mDb = kelbo::DbCore::openDB(uniqueConnectionName(journalPath), journalPath, QString());
    return mDb.isValid() && mDb.isOpen();
}

QString JournalDb::save(JournalType type, const QString& brief, const QString& content)
{
    // Content is tested first, so a refused save does not even open the file.
    if (content.isEmpty() || !doOpenDb()) return QString();
    QSqlQuery query(mDb);
    if (!query.exec("CREATE TABLE IF NOT EXISTS Journal (ID INTEGER PRIMARY KEY AUTOINCREMENT, Date TEXT, "
                    "Type TEXT, Brief TEXT, Content TEXT)"))
        return QString();

    // The library's SQLite has no RETURNING: the row's ID comes from the
    // connection once the insert has run.
    const QString date = QDateTime::currentDateTime().toString("dd.MM.yyyy hh:mm:ss");
    if (!query.prepare("INSERT INTO Journal (Date, Type, Brief, Content) VALUES (:date, :type, :brief, :content)"))
        return QString();
    query.bindValue(":date", date);
    query.bindValue(":type", journalType2String(type));
    query.bindValue(":brief", brief);
    query.bindValue(":content", content);
    if (!query.exec()) return QString();
    const QVariant id = query.lastInsertId();
    // The new ID is part of the returned text, so without one the result is empty although the
    // insert has run.
    if (!id.isValid() || id.toString().isEmpty()) return QString();
    return QString("ID: %1\nDate: %2").arg(id.toString(), date);
}

QList<JournalRecord*> JournalDb::loadAll(JournalType type)
{
    QList<JournalRecord*> list;
    if (!doOpenDb()) return list;
    QSqlQuery query(mDb);
    // The column order here is what the value() indexes below rely on: Type is 1 and Date is 2,
    // unlike in the table.
    if (!query.prepare("SELECT ID, Type, Date, Brief, Content FROM Journal WHERE Type = :type")) return list;
    query.bindValue(":type", journalType2String(type));
    if (!query.exec()) return list;
    while (query.next()) {
        auto record = new JournalRecord;
        record->id = query.value(0).toString();
        record->type = query.value(1).toString();
        record->date = query.value(2).toString();
        record->brief = query.value(3).toString();
        record->content = query.value(4).toString();
        list.append(record);
    }
    return list;
}

QString JournalDb::load(int id)
{
    if (!doOpenDb()) return QString();
    QSqlQuery query(mDb);
    if (!query.prepare("SELECT Content FROM Journal WHERE ID = :id")) return QString();
    query.bindValue(":id", id);
    // An unknown ID and a failed query both give an empty string.
    if (!query.exec() || !query.next()) return QString();
    return query.value(0).toString();
}

void JournalDb::removeWithIdString(const QString& id)
{
    if (!doOpenDb()) return;
    QSqlQuery query(mDb);
    if (!query.prepare("DELETE FROM Journal WHERE ID = :id")) return;
    // The ID is bound as text; SQLite converts it for the comparison with the INTEGER column, so
    // "12" finds row 12.
    query.bindValue(":id", id);
    query.exec();
}
