// gamedb-build: builds a game database from a PGN file and reports games per
// second (--compare also times pgn-extract reading the file, --compare-scid
// Debian's scid importing it, --compare-sqlite a bare loop inserting the
// rows the build stored).
// gamedb-append: appends finished games to a large database, one at a time.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "core/board/boardcore.h"
#include "engine/player/player.h"
#include "game/base/timecontroller.h"
#include "game/model/game.h"
#include "gamedb/addgame.h"
#include "gamedb/builder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Based on the steady clock, so setting the system time during a long build does not distort the
// result.
double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string findPgnExtract()
{
    // The first path that exists and may be executed wins; an empty string tells the caller that
    // the program is not installed.
    for (const char* exe : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
        if (access(exe, X_OK) == 0) return exe;
    return std::string();
}

// Games pgn-extract reads and the seconds it took; -1 seconds when absent.
double timePgnExtract(const std::string& path, long& games)
{
    // Set ahead of the early returns, so that the caller reads -1 as "no count" however this ends.
    games = -1;
    const std::string exe = findPgnExtract();
    if (exe.empty()) return -1;
    QProcess p;
    // Passes standard output through and still captures standard error, where the count is looked
    // for below.
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    const auto start = Clock::now();
    p.start(QString::fromStdString(exe), {"-o", "/dev/null", QString::fromStdString(path)});
    // False also when the program did not start. After the limit of 10 minutes it is killed, and
    // the second wait collects it before the QProcess goes out of scope.
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    const double seconds = since(start);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // "... N games matched out of N." (or "1 game") after a progress line.
    const QString marker = " matched out of ";
    // The last match is taken because progress text comes before the summary. For " matched out of
    // 1234." the scan stops at the full stop and toLong() gets "1234".
    const int at = err.lastIndexOf(marker);
    if (at >= 0) {
        int e = at + marker.size();
        while (e < err.size() && err[e].isDigit()) ++e;
        games = err.mid(at + marker.size(), e - at - marker.size()).toLong();
    }
    return seconds;
}

// One number from a query of the database; -1 when it fails.
long queryNumber(const QString& db, const QString& sql)
{
    // A name of its own keeps this connection apart from others open on the same database.
    const QString name = kelbo::DbCore::uniqueConnectionName("bench::" + db);
    long value = -1;
    {
        QSqlDatabase c = kelbo::DbCore::openDB(name, db, QString());
        QSqlQuery q(c);
        if (q.exec(sql) && q.next()) value = q.value(0).toLongLong();
        // Releases the statement, which would otherwise still be held by the connection when it is
        // closed.
        q = QSqlQuery();
        c.close();
    }
    // Outside the block because Qt wants no QSqlDatabase or QSqlQuery of a connection left when it
    // is removed.
    QSqlDatabase::removeDatabase(name);
    return value;
}

// An empty table gives 0 and a failed query -1, so callers can tell them apart. The table name
// goes into the SQL as it is and has to be a plain identifier.
long countRows(const QString& db, const QString& table)
{
    return queryNumber(db, "SELECT count(*) FROM " + table);
}

// Debian's scid importing the file into a new database of its own, timed
// inside its Tcl interpreter (the X server's start is not counted): games
// and seconds, -1 seconds when it is missing or fails.
double timeScid(const std::string& pgn, const QString& folder, long& games)
{
    games = -1;
    const char* exe = "/usr/games/tkscid";
    // tkscid needs an X display and xvfb-run supplies a virtual one, so the comparison is skipped
    // unless both are there.
    if (access(exe, X_OK) != 0 || access("/usr/bin/xvfb-run", X_OK) != 0) return -1;
    const QString script = folder + "/import.tcl";
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    // The script gets the PGN path as argument 0 and the base name without extension as argument
    // 1. The words "games: " and "seconds: " are a contract with the parser below, which cuts off
    // 7 and 9 characters.
    f.write("set t0 [clock microseconds]\n"
            "set base [sc_base create [lindex $argv 1]]\n"
            "sc_base import $base [lindex $argv 0]\n"
            "set t1 [clock microseconds]\n"
            "puts \"games: [sc_base numGames $base]\"\n"
            "puts \"seconds: [expr {($t1 - $t0) / 1e6}]\"\n"
            "sc_base close $base\n"
            "exit\n");
    f.close();
    const QString base = folder + "/scid";
    // Clears what an earlier import left, so that each call creates its base from nothing.
    for (const char* ext : {".si4", ".sg4", ".sn4"}) QFile::remove(base + ext);
    QProcess p;
    // The option -a lets xvfb-run look for a free display number, so a display already in use does
    // not stop it.
    p.start("/usr/bin/xvfb-run", {"-a", exe, script, QString::fromStdString(pgn), base});
    if (!p.waitForFinished(1800000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    double seconds = -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("games: ")) games = line.mid(7).toLong();
        else if (line.startsWith("seconds: ")) seconds = line.mid(9).toDouble();
    }
    for (const char* ext : {".si4", ".sg4", ".sn4"}) QFile::remove(base + ext);
    // An import of no games counts as failed too; the caller tests for a positive time before it
    // divides.
    return games > 0 ? seconds : -1;
}

// A value read back from a built database, to insert as it was.
struct LoopValue {
    // Holds SQLite's type code, which decides the field that counts: number for integers, real for
    // floats, bytes for text and blobs alike, none for null.
    int type = SQLITE_NULL;
    int64_t number = 0;
    double real = 0;
    std::string bytes;
};

// A row has as many values as insert has question marks, in the same order; the write loop binds
// by position and relies on that.
struct LoopTable {
    std::string insert;
    std::vector<std::vector<LoopValue>> rows;
};

// The rows of a table of a built database, with the insert that stores them
// again; rows are those of the where clause, in ID order.
bool readLoopTable(sqlite3* db, const std::string& table, const std::string& where, bool withId, LoopTable& out)
{
    // Builds the insert from the columns the query returns, so it follows the schema without a
    // list of names here. A table with the columns ID and Name gives INSERT INTO T ("ID","Name")
    // VALUES (?,?), or without the ID just "Name" and one mark. The rows are appended to out.
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT * FROM " + table + " " + where + " ORDER BY ID";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return false;
    const int n = sqlite3_column_count(s);
    std::string names, marks;
    std::vector<int> columns;
    for (int i = 0; i < n; ++i) {
        const std::string name = sqlite3_column_name(s, i);
        if (name == "ID" && !withId) continue;
        names += (names.empty() ? "" : ",") + ("\"" + name + "\"");
        marks += marks.empty() ? "?" : ",?";
        // Maps a place in the stored row to the column of the query; the two differ once ID has
        // been left out.
        columns.push_back(i);
    }
    out.insert = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::vector<LoopValue> row(columns.size());
        for (size_t c = 0; c < columns.size(); ++c) {
            LoopValue& v = row[c];
            // Asked for first, so that the value is then read as the type it is stored in and
            // SQLite converts nothing.
            v.type = sqlite3_column_type(s, columns[c]);
            if (v.type == SQLITE_INTEGER) v.number = sqlite3_column_int64(s, columns[c]);
            else if (v.type == SQLITE_FLOAT) v.real = sqlite3_column_double(s, columns[c]);
            else if (v.type != SQLITE_NULL) {
                // SQLite's pointer is good only until the next step, so the bytes are copied. The
                // length is asked for after the pointer and allows zero bytes inside a blob.
                const void* p = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, columns[c]))
                                                      : sqlite3_column_blob(s, columns[c]);
                v.bytes.assign(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s, columns[c])));
            }
        }
        out.rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return true;
}

// The writer's limit: the rows a build stored (names, games, comments) read
// back, then inserted into a fresh file of the same schema with the writer's
// pragmas, one prepared statement a table, bound and stepped a row at a time
// in one transaction.  The seconds from creating the file to closing it; -1
// when something failed.
double timeSqliteLoop(const QString& built, const QString& fresh)
{
    // Events, Sites, Players, Games and Comments, in that order. The rows that games refer to are
    // thus inserted before the games.
    std::vector<LoopTable> tables(5);
    // Also tells whether reading worked: it is emptied on a failure, and an empty list ends the
    // function before anything is written.
    QStringList fields;
    {
        const QString name = kelbo::DbCore::uniqueConnectionName("bench::loopread");
        {
            QSqlDatabase c = kelbo::DbCore::openDB(name, built, QString());
            sqlite3* h = kelbo::DbCore::getHandle(c);
            // Carried through the steps with &&, so after the first failure the remaining tables
            // are not read.
            bool ok = h != nullptr;
            // Rows of ID 1 come with the schema.
            ok = ok && readLoopTable(h, "Events", "WHERE ID > 1", true, tables[0]);
            ok = ok && readLoopTable(h, "Sites", "WHERE ID > 1", true, tables[1]);
            ok = ok && readLoopTable(h, "Players", "WHERE ID > 1", true, tables[2]);
            ok = ok && readLoopTable(h, "Games", "", true, tables[3]);
            // Comments get new IDs on insertion. The other four tables keep theirs, so references
            // from one row to another still fit.
            ok = ok && readLoopTable(h, "Comments", "", false, tables[4]);
            QSqlQuery q(c);
            if (ok && q.exec("PRAGMA table_info(Games)")) {
                while (q.next()) {
                    QString f = q.value(1).toString();
                    // Turns a column name back into the field name handed to createDb_KELBO():
                    // EventID becomes Event, while the plain ID stays as it is.
                    if (f.endsWith("ID") && f != "ID") f.chop(2);
                    fields << f;
                }
            }
            q = QSqlQuery();
            c.close();
            if (!ok) fields.clear();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (fields.isEmpty()) return -1;
    QFile::remove(fresh);
    // The rows are in memory and an older file is gone by now, so neither reading nor deleting is
    // counted.
    const auto start = Clock::now();
    bool ok = true;
    {
        QSqlDatabase created;
        ok = kelbo::Builder::createDb_KELBO(created, quorvel::ChessVariant::standard, fresh, QString(), fields, QString());
        // The name has to be fetched while created still refers to the connection. After that the
        // handle is closed and replaced by an empty one, so that nothing uses the connection when
        // it is removed.
        const QString name = created.connectionName();
        created.close();
        created = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    const QString name = kelbo::DbCore::uniqueConnectionName("bench::loopwrite");
    {
        QSqlDatabase c = kelbo::DbCore::openDB(name, fresh, QString());
        sqlite3* h = kelbo::DbCore::getHandle(c);
        ok = ok && h;
        auto exec = [h](const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
        // No rollback journal and no waiting for the disk, and a single transaction for all
        // tables, which saves a commit per row. A failure midway can't be rolled back, which is
        // fine for a file that is deleted below.
        ok = ok && exec("PRAGMA journal_mode=OFF") && exec("PRAGMA synchronous=OFF") && exec("BEGIN");
        for (const LoopTable& t : tables) {
            // Stays null when an earlier step failed; sqlite3_finalize() accepts that and does
            // nothing.
            sqlite3_stmt* s = nullptr;
            ok = ok && sqlite3_prepare_v2(h, t.insert.c_str(), -1, &s, nullptr) == SQLITE_OK;
            for (size_t r = 0; ok && r < t.rows.size(); ++r) {
                const std::vector<LoopValue>& row = t.rows[r];
                for (size_t i = 0; i < row.size(); ++i) {
                    const LoopValue& v = row[i];
                    // SQLite numbers its parameters from 1, the vector from 0.
                    const int p = static_cast<int>(i) + 1;
                    switch (v.type) {
                    case SQLITE_INTEGER: sqlite3_bind_int64(s, p, v.number); break;
                    case SQLITE_FLOAT: sqlite3_bind_double(s, p, v.real); break;
                    case SQLITE_TEXT:
                        // SQLITE_STATIC makes SQLite use the bytes where they are instead of
                        // copying them. That holds because tables is neither changed nor destroyed
                        // before the statements are finalized.
                        sqlite3_bind_text(s, p, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
                        break;
                    case SQLITE_BLOB:
                        sqlite3_bind_blob(s, p, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
                        break;
                    default: sqlite3_bind_null(s, p); break;
                    }
                }
                ok = sqlite3_step(s) == SQLITE_DONE;
                // Makes the statement ready for the next row. The old bindings survive a reset,
                // but the next row binds all of its places again, nulls included.
                sqlite3_reset(s);
            }
            sqlite3_finalize(s);
        }
        // Commit and close come before the clock is read, so writing out the last pages is part of
        // the time.
        ok = ok && exec("COMMIT");
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    const double seconds = since(start);
    QFile::remove(fresh);
    return ok ? seconds : -1;
}

// games and errors are the builder's own counters, while rows, plies and comments are read back
// from the finished file. A count of -1 there means that its query failed.
struct BuildRun {
    double seconds = 0, writerSeconds = 0;
    long rows = -1, plies = -1, comments = -1;
    int64_t games = 0, errors = 0;
    int threads = 0;
};

BuildRun buildOnce(const std::string& file, const std::string& out, int cpu)
{
    kelbo::Builder builder;
    builder.paraRecord.cpu = cpu;
    builder.paraRecord.inputPaths << QString::fromStdString(file);
    builder.paraRecord.outputPaths << QString::fromStdString(out);
    // The flag is raised before createDb_KELBO() wherever the benches call it directly.
    builder.isRunning = true;
    const auto start = Clock::now();
    builder.createDb_KELBO();
    BuildRun run;
    // Read before the queries below, which would otherwise count as building time.
    run.seconds = since(start);
    run.writerSeconds = builder.writerCpuSeconds();
    builder.isRunning = false;
    const QString db = QString::fromStdString(out);
    run.rows = countRows(db, "Games");
    // total() gives 0 for an empty table where sum() would give null.
    run.plies = queryNumber(db, "SELECT total(PlyCount) FROM Games");
    run.comments = countRows(db, "Comments");
    run.games = builder.gameCnt;
    run.errors = builder.errorCount();
    // The builder may have no pool, in which case 0 threads are reported.
    run.threads = builder.pool() ? static_cast<int>(builder.pool()->get_thread_count()) : 0;
    return run;
}

int build(const std::vector<std::string>& args)
{
    std::string file, out;
    int cpu = -1, runs = 1;
    bool compare = false, compareScid = false, compareSqlite = false;
    qvgbench::Options options("gamedb-build");
    options.text("--file", file).text("--out", out).number("--cpu", 1, 1024, cpu).flag("--compare", compare);
    options.flag("--compare-scid", compareScid).flag("--compare-sqlite", compareSqlite).number("--runs", 1, 100, runs);
    if (!options.read(args)) return 2;
    if (file.empty()) return options.refuse("--file is needed");
    if (!qvgbench::readableFile(file)) return options.refuse("not a readable file: " + file);
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::cerr << "Error: no scratch folder" << std::endl;
        return 1;
    }
    // Without --out the database goes into the scratch folder and is removed at the end; a file
    // named by the user is left in place.
    const bool ownOut = out.empty();
    if (ownOut) out = scratch.filePath("bench.kelbo.db3").toStdString();
    // Ours and the peers in turn, so that both meet the same load.
    std::vector<double> ours, scid, loop, writerShare;
    BuildRun last;
    long scidGames = -1;
    for (int r = 0; r < runs; ++r) {
        last = buildOnce(file, out, cpu);
        // Counts the rows found in the file, not the games the builder says it handled, so a game
        // that was not stored adds nothing to the speed.
        if (last.seconds > 0 && last.rows >= 0) ours.push_back(last.rows / last.seconds);
        if (last.seconds > 0) writerShare.push_back(last.writerSeconds / last.seconds);
        // The loop replays the rows of the build just made, so it needs a database with at least
        // one. Both rates divide the same row count, which makes them comparable.
        if (compareSqlite && last.rows > 0) {
            const double s = timeSqliteLoop(QString::fromStdString(out), scratch.filePath("loop.kelbo.db3"));
            if (s > 0) loop.push_back(last.rows / s);
        }
        if (compareScid) {
            const double s = timeScid(file, scratch.path(), scidGames);
            if (s > 0) scid.push_back(scidGames / s);
        }
    }
    // The counts and seconds come from the last run, whereas games_per_second is the median over
    // the runs.
    qvgbench::report("games", last.games);
    qvgbench::report("rows", last.rows);
    qvgbench::report("plies", last.plies);
    qvgbench::report("comments", last.comments);
    qvgbench::report("errors", last.errors);
    qvgbench::report("threads", last.threads);
    qvgbench::report("seconds", last.seconds);
    qvgbench::report("writer_cpu_seconds", last.writerSeconds);
    // Processor time of the writer over the time of the whole build: 3 seconds out of 4 give 0.75.
    // Close to 1 means that the writer is busy nearly all the time and more parsing threads would
    // help little.
    if (!writerShare.empty()) qvgbench::report("writer_share", qvgbench::median(writerShare));
    qvgbench::report("runs", runs);
    qvgbench::report("games_per_second", qvgbench::median(ours));
    if (runs > 1) {
        qvgbench::report("games_per_second_min", *std::min_element(ours.begin(), ours.end()));
        qvgbench::report("games_per_second_max", *std::max_element(ours.begin(), ours.end()));
    }
    if (compareScid) {
        qvgbench::report("scid_games", scidGames);
        if (scid.empty()) {
            qvgbench::report("scid_games_per_second", "n/a");
        } else {
            qvgbench::report("scid_games_per_second", qvgbench::median(scid));
            if (runs > 1) {
                qvgbench::report("scid_games_per_second_min", *std::min_element(scid.begin(), scid.end()));
                qvgbench::report("scid_games_per_second_max", *std::max_element(scid.begin(), scid.end()));
            }
            // Above 1 when our build is the faster one: 60000 games a second against 40000 give
            // 1.5. The next figure does the same with the best run of each side.
            qvgbench::report("ratio_to_scid", qvgbench::median(ours) / qvgbench::median(scid));
            qvgbench::report("best_ratio_to_scid", *std::max_element(ours.begin(), ours.end()) /
                                                       *std::max_element(scid.begin(), scid.end()));
        }
    }
    // Best of the runs: what the machine allows when nothing else gets in the way.
    auto best = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    if (compareSqlite) {
        if (loop.empty()) {
            qvgbench::report("sqlite_loop_games_per_second", "n/a");
        } else {
            qvgbench::report("sqlite_loop_games_per_second", qvgbench::median(loop));
            qvgbench::report("sqlite_loop_games_per_second_max", best(loop));
            qvgbench::report("ratio_to_sqlite_loop", qvgbench::median(ours) / qvgbench::median(loop));
            qvgbench::report("best_ratio_to_sqlite_loop", best(ours) / best(loop));
        }
    }
    // Timed once after the runs, not in turn with them like the other two peers.
    if (compare) {
        long peerGames = -1;
        const double peer = timePgnExtract(file, peerGames);
        qvgbench::report("pgn_extract_games", peerGames);
        qvgbench::report("pgn_extract_games_per_second", peer > 0 ? peerGames / peer : -1.0);
    }
    if (ownOut) QFile::remove(QString::fromStdString(out));
    return last.rows >= 0 ? 0 : 1;
}

// A database of at least `games` games: built from the PGN file, then its
// game rows copied until there are enough.
bool makeBigDatabase(const QString& db, const QString& pgn, long games)
{
    // The PGN file is parsed once and the rest is done by SQL. The copies repeat whole game rows
    // and so point to the same players, events and sites as the originals.
    kelbo::Builder builder;
    builder.paraRecord.inputPaths << pgn;
    builder.paraRecord.outputPaths << db;
    builder.isRunning = true;
    builder.createDb_KELBO();
    builder.isRunning = false;
    const QString name = kelbo::DbCore::uniqueConnectionName("bench::" + db);
    bool ok = false;
    {
        QSqlDatabase c = kelbo::DbCore::openDB(name, db, QString());
        QSqlQuery q(c);
        QStringList columns;
        q.exec("PRAGMA table_info(Games)");
        // ID is left out, so that SQLite gives the copies new numbers instead of refusing them as
        // duplicates.
        while (q.next())
            if (q.value(1).toString() != "ID") columns << q.value(1).toString();
        long have = 0;
        if (q.exec("SELECT count(*) FROM Games") && q.next()) have = q.value(0).toLongLong();
        ok = have > 0;
        // Doubles the table until the rest is smaller than what is there. From 300 rows to 1000 it
        // adds 300, then 400. A build that stored nothing never enters the loop, which could not
        // grow an empty table.
        while (ok && have < games) {
            const long add = std::min(have, games - have);
            ok = q.exec(QString("INSERT INTO Games (%1) SELECT %1 FROM Games ORDER BY ID LIMIT %2")
                            .arg(columns.join(","))
                            .arg(add));
            have += add;
        }
        // The copies bypassed the builder, so the stored count has to be brought in line with the
        // table.
        kelbo::Builder::saveToInfoTable(c, "GameCount", static_cast<int>(have));
        q = QSqlQuery();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

int append(const std::vector<std::string>& args)
{
    std::string db, pgn;
    long games = 1000000;
    int count = 100;
    qvgbench::Options options("gamedb-append");
    options.text("--db", db).number("--games", 1, 100000000, games).number("--count", 1, 1000000, count);
    if (!options.text("--file", pgn).read(args)) return 2;
    if (db.empty()) return options.refuse("--db is needed");
    // The PGN file is needed only to make a database, so an existing one is accepted without it.
    if (!QFile::exists(QString::fromStdString(db)) && !qvgbench::readableFile(pgn))
        return options.refuse("--file names the PGN games the database is made of when it does not exist yet");
    const QString dbPath = QString::fromStdString(db);
    // An existing database is used at the size it has, and --games then has no effect. The
    // appended games stay in it, so it grows with each run of the bench.
    if (!QFile::exists(dbPath)) {
        const auto start = Clock::now();
        if (!makeBigDatabase(dbPath, QString::fromStdString(pgn), games)) {
            std::cerr << "Error: cannot make the database from " << pgn << std::endl;
            return 1;
        }
        qvgbench::report("make_seconds", since(start));
    }

    // One finished game of 60 plies between two humans.
    quorvel::Human white("Bench White"), black("Bench Black");
    quorvel::TimeControllerRecord tc;
    tc.timeController.setup(quorvel::TimeControlMode::depth, 1, 0, 0, 0.5);
    // The game is given pointers to the two players, which are declared before it and therefore
    // outlive it.
    quorvel::Game game(quorvel::ChessVariant::standard, quorvel::GameType::tournament, 0, 1, &white, &black, tc, 0,
                       0, quorvel::GameConfig(), quorvel::GameCallback());
    quorvel::BoardCore* board = game.getBoard();
    board->newGame(std::string());
    quorvel::PgnRecord record;
    record.moves = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 "
                   "10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8 14. Ng3 g6 15. a4 c5 {a comment}";
    // Needs the board set up by newGame() above, as the moves are played on it from their SAN
    // text. The same game is then appended in all rounds.
    board->fromMoveList(record, quorvel::Notation::san, 0);
    board->result = quorvel::Result(quorvel::ResultType::draw, quorvel::ReasonType::noreason);

    std::vector<double> times;
    times.reserve(static_cast<size_t>(count));
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        kelbo::ParaRecord para;
        para.outputPaths << dbPath;
        // A new appender for each game, made before the clock starts. Nothing an appender keeps
        // can speed up the next one, so a time stands for one separate addition.
        kelbo::AddGame appender;
        const auto start = Clock::now();
        if (!appender.addGame(para, &game, "Bench", "Here")) ++failed;
        // Failed additions are timed as well; they are counted in failed and turn the exit status
        // to 1.
        times.push_back(since(start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    qvgbench::report("appended", count - failed);
    // With 100 sorted times this is index 50, the upper of the two middle ones. The option's lower
    // bound of 1 ensures that there is at least one time here and for back() below.
    qvgbench::report("append_ms_median", times[times.size() / 2]);
    qvgbench::report("append_ms_max", times.back());
    return failed ? 1 : 0;
}

// Makes build() known under this name during static initialisation; the text is its help line and
// should follow the options read in build().
const qvgbench::Register buildJob("gamedb-build",
                                  "--file F [--out D] [--cpu N] [--runs N] [--compare] [--compare-scid] "
                                  "[--compare-sqlite]: PGN to game database; --compare-scid times Debian's scid "
                                  "importing the file in turn with ours, --compare-sqlite a bare SQLite loop "
                                  "inserting the rows the build stored",
                                  build);
const qvgbench::Register appendJob("gamedb-append", "--db D [--games N] [--count K] [--file PGN]: appending single games",
                                   append);

}  // namespace
