/*
 * Puts the games of a PGN file into a database. If the target does not exist, the builder writes
 * it directly; otherwise the games are first built into a scratch file next to it, in the form the
 * target already uses, and then copied over with SQL while the scratch file is attached as t. The
 * copy is a single transaction that also updates the stored counts, so a step that fails leaves
 * the target's games as they were. Errors and notes travel in one GameStoreResult from the build
 * through to the caller.
 */
#include "download/core/gamestore.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "core/base/enums.h"
#include "gamedb/builder.h"
#include "gamedb/dbcore.h"

namespace {

// Works for the final file as well as for the scratch file. The options are copied and only their
// input and output paths replaced, so the caller's record stays as it is.
GameStoreResult buildNewDatabase(const QString& pgnPath, const QString& dbPath, const kelbo::ParaRecord& options,
                                 std::atomic<bool>* running)
{
    GameStoreResult result;
    kelbo::Builder builder;
    builder.paraRecord = options;
    builder.paraRecord.inputPaths = QStringList({pgnPath});
    builder.paraRecord.outputPaths = QStringList({dbPath});
    builder.isRunning = true;
    builder.createDb_KELBO();
    builder.isRunning = false;
    result.games = builder.gameCnt;
    QStringList notes;
    for (const QString& note : {builder.errorSummary(), builder.unkeptSummary()})
        if (!note.isEmpty()) notes << note;
    result.notes = notes.join(QStringLiteral(", "));
    // The checks run from the outside in: a stop by the user comes before a missing file, and that
    // before a missing game. A PGN file of zero bytes is no error and gives a database without
    // games.
    if (running && !*running) result.error = QStringLiteral("stopped");
    else if (!QFileInfo::exists(dbPath)) result.error = QStringLiteral("cannot create %1").arg(dbPath);
    else if (result.games == 0 && QFileInfo(pgnPath).size() > 0) {
        // A page in place of the games (a sign-in portal, a changed site)
        // is no export of none: it leaves no empty database behind.
        result.error = QStringLiteral("the answer holds no games");
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(dbPath + suffix);
    }
    return result;
}

QStringList gameColumns(QSqlQuery& q, const QString& schema)
{
    // Column 1 of table_info is the column's name. A failed query gives an empty list, and schema
    // goes into the text unquoted, so it must be a fixed name such as main or t.
    QStringList columns;
    if (!q.exec(QString("PRAGMA %1.table_info(Games)").arg(schema))) return columns;
    while (q.next()) columns << q.value(1).toString();
    return columns;
}

// The column's value in the main database for a row g of the scratch one:
// names are looked up again, other values copied.
QString mappedColumn(const QString& column)
{
    const QString quoted = kelbo::DbCore::quoteIdentifier(column);
    QString table;
    if (column == "EventID") table = "Events";
    else if (column == "SiteID") table = "Sites";
    else if (column == "WhiteID" || column == "BlackID") table = "Players";
    if (table.isEmpty()) return "g." + quoted;
    // IDs are numbered separately in each file, so the way leads over the name: if WhiteID 7 is a
    // player with ID 42 in the main database, the subquery gives 42. The names must therefore be
    // inserted before the games.
    return QString("(SELECT m.ID FROM main.%1 m WHERE m.Name = (SELECT s.Name FROM t.%1 s WHERE s.ID = g.%2))")
        .arg(table, quoted);
}

// What of its games' form a database keeps: the move fields (opt_moves,
// opt_moves1, opt_moves2) and the variant. Not read: moveFields -1.
struct StoredForm {
    // -1 and 0 differ: 0 means that the table was read and has none of the three move columns, and
    // the caller then clears the move flags; -1 leaves the caller's flags alone.
    int32_t moveFields = -1;
    QString variant;
};

StoredForm storedFormOf(const QString& dbPath, const QString& key)
{
    StoredForm form;
    const QString connection = kelbo::DbCore::uniqueConnectionName("gamestore::form::" + dbPath);
    {
        QSqlDatabase db = kelbo::DbCore::openDB(connection, dbPath, key);
        QSqlQuery q(db);
        if (db.isOpen() && q.exec("PRAGMA main.table_info(Games)")) {
            while (q.next()) {
                const QString column = q.value(1).toString();
                // The first column found turns "not read" into "read". A table with Moves and
                // Moves2 ends up as opt_moves | opt_moves2.
                if (form.moveFields < 0) form.moveFields = 0;
                if (column == "Moves") form.moveFields |= kelbo::opt_moves;
                else if (column == "Moves1") form.moveFields |= kelbo::opt_moves1;
                else if (column == "Moves2") form.moveFields |= kelbo::opt_moves2;
            }
            if (q.exec("SELECT Value FROM main.Info WHERE Name = 'Variant'") && q.next())
                form.variant = q.value(0).toString();
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return form;
}

}  // namespace

GameStoreResult storeGamesInDatabase(const QString& pgnPath, const QString& dbPath, const kelbo::ParaRecord& options,
                                     std::atomic<bool>* running)
{
    if (!QFileInfo::exists(dbPath)) return buildNewDatabase(pgnPath, dbPath, options, running);

    // The games are built as the user's file keeps its games, whatever the
    // form names: with the moves in its move fields (another field would be
    // dropped when they are appended) and for its variant.
    kelbo::ParaRecord buildOptions = options;
    const StoredForm form = storedFormOf(dbPath, options.encryptKey);
    if (form.moveFields >= 0) {
        constexpr int32_t allMoveFields = kelbo::opt_moves | kelbo::opt_moves1 | kelbo::opt_moves2;
        // Clears all three move flags before setting those of the file, so a flag the form chose
        // cannot survive beside them; the other options pass through.
        buildOptions.optionFlag = (buildOptions.optionFlag & ~allMoveFields) | form.moveFields;
    }
    if (!form.variant.isEmpty()) buildOptions.chessVariant = quorvel::string2ChessVariant(form.variant.toStdString());
    const QString scratch = dbPath + ".download.tmp";
    // Removes what an interrupted earlier run may have left, so that old games are not taken for
    // new ones.
    QFile::remove(scratch);
    GameStoreResult result = buildNewDatabase(pgnPath, scratch, buildOptions, running);
    if (!result.error.isEmpty()) {
        QFile::remove(scratch);
        return result;
    }
    const QString connection = kelbo::DbCore::uniqueConnectionName("gamestore::" + dbPath);
    {
        QSqlDatabase db = kelbo::DbCore::openDB(connection, dbPath, options.encryptKey);
        QSqlQuery q(db);
        // The error text is read before ROLLBACK, because running another statement on the same
        // query replaces its last error.
        auto failed = [&](const QString& what) {
            result.error = QString("%1: %2").arg(what, q.lastError().text());
            q.exec("ROLLBACK");
            return result;
        };
        // Single quotes in the path are doubled for the SQL literal: a folder named it's is
        // written as it''s.
        const QString attach = QString("ATTACH DATABASE '%1' AS t%2")
                                   .arg(QString(scratch).replace("'", "''"),
                                        options.encryptKey.isEmpty() ? QString() : QStringLiteral(" KEY ''"));
        if (!db.isOpen() || !q.exec(attach)) {
            result.error = QString("cannot open %1: %2").arg(dbPath, db.isOpen() ? q.lastError().text() : db.lastError().text());
        } else {
            const QStringList mine = gameColumns(q, "main");
            // Tags the builder took in as new columns of the scratch file
            // become columns of the user's file too, as they would have had
            // the games been built into it.
            const bool newTags = options.hasOption(kelbo::opt_acceptnewtags);
            const bool keepSite = options.hasOption(kelbo::opt_keepsite);
            QStringList added;
            QStringList columns;
            QStringList dropped;
            for (const QString& c : gameColumns(q, "t")) {
                // The ID is not copied but calculated with the offset below.
                if (c == "ID") continue;
                // SQLite ignores case in column names, so "eco" and "ECO" are one column; adding
                // the second as new would fail.
                if (mine.contains(c, Qt::CaseInsensitive)) columns << c;
                else if ((newTags || (keepSite && c == "Source")) && kelbo::DbCore::isSafeIdentifier(c)) added << c;
                else dropped << c;
            }
            if (!dropped.isEmpty())
                result.notes += (result.notes.isEmpty() ? QString() : QStringLiteral(", ")) +
                                QStringLiteral("fields the database lacks, not kept: ") + dropped.join(", ");
            columns << added;
            QStringList values;
            QStringList quoted;
            for (const QString& c : columns) {
                values << mappedColumn(c);
                quoted << kelbo::DbCore::quoteIdentifier(c);
            }
            int64_t offset = 0;
            // With 120 as the highest ID, game 1 of the scratch file becomes 121, and its
            // comments, whose GameID gets the same offset, still belong to it.
            if (q.exec("SELECT IFNULL(MAX(ID), 0) FROM main.Games") && q.next()) offset = q.value(0).toLongLong();
            // The new columns are added inside the transaction, since SQLite undoes ALTER TABLE on
            // ROLLBACK too. They must come before the INSERT that fills them.
            QStringList steps = {"BEGIN"};
            for (const QString& c : added)
                steps << QString("ALTER TABLE main.Games ADD COLUMN %1 TEXT").arg(kelbo::DbCore::quoteIdentifier(c));
            // The order matters: players, events and sites come first, as the subqueries of the
            // games look their IDs up. OR IGNORE skips a row that would break a uniqueness rule,
            // so the row already there keeps its values.
            steps << QStringList{
                "INSERT OR IGNORE INTO main.Players (Name, Elo) SELECT Name, Elo FROM t.Players",
                "INSERT OR IGNORE INTO main.Events (Name) SELECT Name FROM t.Events",
                "INSERT OR IGNORE INTO main.Sites (Name) SELECT Name FROM t.Sites",
                QString("INSERT INTO main.Games (ID, %1) SELECT g.ID + %2, %3 FROM t.Games g ORDER BY g.ID")
                    .arg(quoted.join(", "))
                    .arg(offset)
                    .arg(values.join(", ")),
                QString("INSERT INTO main.Comments (GameID, Ply, Comment) SELECT GameID + %1, Ply, Comment FROM "
                        "t.Comments")
                    .arg(offset),
            };
            bool ok = true;
            for (const QString& step : steps)
                if (!q.exec(step)) {
                    failed("cannot append the games");
                    ok = false;
                    break;
                }
            if (ok) {
                auto count = [&](const char* table) -> int64_t {
                    return q.exec(QString("SELECT COUNT(*) FROM main.%1").arg(table)) && q.next() ? q.value(0).toLongLong()
                                                                                            : 0;
                };
                // These are totals of the whole database, not of the games just added. They are
                // counted after the inserts and written before COMMIT, so counts and games take
                // effect together.
                const int64_t games = count("Games"), players = count("Players"), events = count("Events"),
                              sites = count("Sites"), comments = count("Comments");
                kelbo::Builder::writeInfoCounts(db, games, players, events, sites, comments);
                if (!q.exec("COMMIT")) failed("cannot append the games");
            }
            // Comes after COMMIT or ROLLBACK, as SQLite does not detach a database that an open
            // transaction is still reading.
            q.exec("DETACH DATABASE t");
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QFile::remove(scratch);
    // After any error the games built in the scratch file are not reported as stored; the notes
    // stay.
    if (!result.error.isEmpty()) result.games = 0;
    return result;
}
