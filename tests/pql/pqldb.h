/*
 * Writes small databases to disk, each through one scoped connection that is closed and
 * unregistered when the writer returns. A writer creates the Info table first, then its data
 * tables, and then inserts all rows with one prepared statement inside a transaction. The steps
 * are chained so that the first failure stops the rest and the writer returns false. IDs follow
 * the order of the input vectors, so a test can tell from a hit's ID which element it was.
 */
#pragma once
// Small game and EPD databases for the search tests, written through the
// program's own driver: the tables and columns a search reads.
#include <string>
#include <vector>

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "gamedb/dbcore.h"
#include "pqlpositions.h"

namespace pqltest {

// The values index the column names in makeGameDb, so the order here and there must stay the same.
enum class MoveColumn { moves, moves1, moves2, none };

// Owns one named connection for its lifetime. A query made on it has to be destroyed first, which
// holds when it is declared after the ScratchDb in the same scope.
class ScratchDb {
public:
    explicit ScratchDb(const std::string& path)
    {
        name = kelbo::DbCore::uniqueConnectionName("pqltest");
        db = kelbo::DbCore::openDB(name, QString::fromStdString(path), QString());
    }
    ~ScratchDb()
    {
        db.close();
        // removeDatabase() expects no handle to the connection to be left, so the member is
        // replaced by an empty one first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    bool ok() const { return db.isOpen(); }
    bool exec(const QString& sql)
    {
        QSqlQuery q(db);
        if (q.exec(sql)) return true;
        // Only the latest failure is kept, with its SQL, for a test to print.
        error = q.lastError().text() + " in " + sql;
        return false;
    }

    QSqlDatabase db;
    QString name;
    QString error;
};

// An empty variant or countName leaves its row out. The values are pasted into the SQL text as
// they are, so they must not contain a single quote.
inline bool makeInfo(ScratchDb& s, const QString& type, const QString& variant, const QString& countName, int count)
{
    bool ok = s.exec("CREATE TABLE Info (Name TEXT UNIQUE NOT NULL, Value TEXT)");
    ok = ok && s.exec("INSERT INTO Info VALUES ('Type', '" + type + "')");
    if (!variant.isEmpty()) ok = ok && s.exec("INSERT INTO Info VALUES ('Variant', '" + variant + "')");
    if (!countName.isEmpty())
        ok = ok && s.exec("INSERT INTO Info VALUES ('" + countName + "', '" + QString::number(count) + "')");
    return ok;
}

// A game database of the games (IDs 1, 2, ... in order) with one move column.
inline bool makeGameDb(const std::string& path, const std::vector<RandomGame>& games, MoveColumn column,
                       const QString& variant = "standard", const std::vector<std::string>& fens = {})
{
    ScratchDb s(path);
    if (!s.ok()) return false;
    const char* columnName[] = {"Moves TEXT", "Moves1 BLOB DEFAULT NULL", "Moves2 BLOB DEFAULT NULL", nullptr};
    QString create = "CREATE TABLE Games (ID INTEGER PRIMARY KEY AUTOINCREMENT, EventID INTEGER, SiteID INTEGER, "
                     "WhiteID INTEGER, BlackID INTEGER, Result TEXT, PlyCount INTEGER, FEN TEXT";
    // The null entry for none is never read, because this test comes before the lookup.
    if (column != MoveColumn::none) create += QString(", ") + columnName[static_cast<int>(column)];
    create += ")";
    bool ok = makeInfo(s, "KELBO", variant, "GameCount", static_cast<int>(games.size()))
           && s.exec("CREATE TABLE Events (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT UNIQUE)")
           && s.exec("CREATE TABLE Sites (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT UNIQUE)")
           && s.exec("CREATE TABLE Players (ID INTEGER PRIMARY KEY, Name TEXT UNIQUE, Elo INTEGER)")
           && s.exec("INSERT INTO Events (Name) VALUES ('')") && s.exec("INSERT INTO Sites (Name) VALUES ('')")
           && s.exec("INSERT INTO Players (ID, Name) VALUES (1, '')") && s.exec(create) && s.exec("BEGIN");
    if (!ok) return false;
    QSqlQuery insert(s.db);
    const bool withMoves = column != MoveColumn::none;
    // The NULL lets the table assign the ID, and the four 1s point to the single event, site and
    // player rows inserted above. The last placeholder exists only when there is a move column.
    insert.prepare(withMoves ? "INSERT INTO Games VALUES (NULL, 1, 1, 1, 1, '*', ?, ?, ?)"
                             : "INSERT INTO Games VALUES (NULL, 1, 1, 1, 1, '*', ?, ?)");
    for (size_t i = 0; i < games.size(); i++) {
        const auto& g = games[i];
        insert.bindValue(0, g.plies);
        // fens may be shorter than games; the games beyond its end get a NULL FEN.
        insert.bindValue(1, i < fens.size() ? QVariant(QString::fromStdString(fens[i])) : QVariant(QVariant::String));
        if (column == MoveColumn::moves) insert.bindValue(2, QString::fromStdString(g.moveText));
        const auto& codes = column == MoveColumn::moves1 ? g.moves1 : g.moves2;
        if (column == MoveColumn::moves1 || column == MoveColumn::moves2)
            insert.bindValue(2, QByteArray(reinterpret_cast<const char*>(codes.data()), static_cast<int>(codes.size())));
        if (!insert.exec()) return false;
    }
    return s.exec("COMMIT");
}

// An EPD database: EID and EPD text (the four fields) of each line.
inline bool makeEpdDb(const std::string& path, const std::vector<std::string>& epds)
{
    ScratchDb s(path);
    if (!s.ok()) return false;
    bool ok = makeInfo(s, "EPD", "standard", "EPDCount", static_cast<int>(epds.size()))
           && s.exec("CREATE TABLE EPD (EID INTEGER PRIMARY KEY AUTOINCREMENT, EPD TEXT, bm TEXT, id TEXT)")
           && s.exec("BEGIN");
    if (!ok) return false;
    QSqlQuery insert(s.db);
    insert.prepare("INSERT INTO EPD (EPD) VALUES (?)");
    for (const auto& e : epds) {
        // An empty string is stored as NULL but still takes an EID, so later lines keep their
        // numbers.
        insert.bindValue(0, e.empty() ? QVariant(QVariant::String) : QVariant(QString::fromStdString(e)));
        if (!insert.exec()) return false;
    }
    return s.exec("COMMIT");
}

}  // namespace pqltest
