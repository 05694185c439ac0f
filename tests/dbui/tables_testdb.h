#pragma once
// Game databases made for the table and Main-tab tests, bounded waits on
// conditions, and the sqlite3 / sqlcipher shells as the peers that tell
// what a database holds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <fstream>
#include <functional>
#include <string>

#include "common/testdata.h"
#include "gamedb/builder.h"
#include "gamedb/dbcore.h"

namespace tablestest {

// Processes events until `done` holds; false when it did not within the
// bound, which is only a guard against a hang.
inline bool waitUntil(const std::function<bool()>& done, int boundMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ShellResult {
    QString out;
    QString err;
    int code = -1;
};

// The SQL text through a shell program (sqlite3 or sqlcipher); with a key
// the text is keyed first.
inline ShellResult shell(const std::string& program, const QString& path, const QString& sql,
                         const QString& key = QString())
{
    ShellResult r;
    QProcess p;
    p.start(QString::fromStdString(program), {"-batch", "-noheader", path});
    if (!p.waitForStarted(10000)) return r;
    QString text;
    if (!key.isEmpty()) text += "PRAGMA key = " + kelbo::DbCore::quotedKey(key) + ";\n";
    text += sql.trimmed();
    if (!text.endsWith(';')) text += ';';
    text += '\n';
    p.write(text.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.code = p.exitCode();
    return r;
}

inline QStringList shellLines(const std::string& program, const QString& path, const QString& sql,
                              const QString& key = QString())
{
    const ShellResult r = shell(program, path, sql, key);
    // "ok" is what the key pragma prints.
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    if (!key.isEmpty() && !lines.isEmpty() && lines.first() == "ok") lines.removeFirst();
    return lines;
}

// The standard joined games query of the file.
inline QString standardQuery(const QString& path, const QString& key = QString())
{
    kelbo::DbCore core;
    core.mDb = kelbo::DbCore::openDB(kelbo::DbCore::uniqueConnectionName("tablestest-q"), path, key);
    if (!core.mDb.isOpen()) return QString();
    core.extractGameTableInfo(core.mDb);
    return core.queryString;
}

// A game database of `games` games between `players` players at `events`
// events over 30 years, with tied and missing Elos, so that sorts have
// ties to break; moves as text.  Also a small table "Blobs" (a BLOB and a
// text column) and a table "Plain" without rowid.
inline bool makeGamesDb(const QString& path, int games, const QString& key = QString(), int players = 500,
                        int events = 50)
{
    bool ok = false;
    QString name;
    {
        QSqlDatabase db;
        const QStringList fields = {"ID",       "Event",    "Site",   "Date", "Round", "White",    "WhiteElo",
                                    "Black",    "BlackElo", "Result", "ECO",  "PlyCount", "FEN", "Moves"};
        if (!kelbo::Builder::createDb_KELBO(db, quorvel::ChessVariant::standard, path, key, fields, "tables"))
            return false;
        name = db.connectionName();
        QSqlQuery q(db);
        kelbo::DbCore::sendTransaction(db, true);
        q.prepare("INSERT INTO Players (ID, Name, Elo) VALUES (?, ?, ?)");
        for (int i = 2; i <= players + 1; ++i) {
            q.addBindValue(i);
            q.addBindValue(QString("Player %1").arg((i * 7919) % 100000, 5, 10, QChar('0')));
            q.addBindValue(1500 + (i % 40) * 25);
            q.exec();
        }
        q.prepare("INSERT INTO Events (Name) VALUES (?)");
        for (int i = 0; i < events; ++i) {
            q.addBindValue(QString("Event %1").arg(i));
            q.exec();
        }
        q.prepare("INSERT INTO Games (EventID, SiteID, Date, Round, WhiteID, WhiteElo, BlackID, BlackElo, Result, "
                  "ECO, PlyCount, FEN, Moves) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, 'C20', 4, NULL, ?)");
        static const char* const results[] = {"1-0", "0-1", "1/2-1/2", "*"};
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xffffff;
        };
        for (int g = 0; g < games; ++g) {
            const int white = 2 + int(next() % unsigned(players));
            const int black = 2 + int(next() % unsigned(players));
            q.addBindValue(2 + int(next() % unsigned(events)));
            q.addBindValue(QString("%1-%2-%3")
                               .arg(1990 + int(next() % 30))
                               .arg(1 + int(next() % 12), 2, 10, QChar('0'))
                               .arg(1 + int(next() % 28), 2, 10, QChar('0')));
            q.addBindValue(QString::number(1 + g % 9));
            q.addBindValue(white);
            q.addBindValue(g % 37 == 0 ? QVariant(QVariant::Int) : QVariant(1200 + int(next() % 80) * 10));
            q.addBindValue(black);
            q.addBindValue(1200 + int(next() % 80) * 10);
            q.addBindValue(QString(results[next() % 4]));
            q.addBindValue(QString("1. e4 e5 2. Nf3 Nc6 %1").arg(results[g % 4]));
            q.exec();
        }
        kelbo::Builder::writeInfoCounts(db, games, players + 1, events + 1, 1, 0);
        q.exec("CREATE TABLE Blobs (ID INTEGER PRIMARY KEY, Data BLOB, Note TEXT)");
        q.exec("INSERT INTO Blobs (Data, Note) VALUES (x'0102', 'one'), (x'0304', 'two')");
        q.exec("CREATE TABLE Plain (K TEXT PRIMARY KEY, V TEXT) WITHOUT ROWID");
        q.exec("INSERT INTO Plain VALUES ('a', '1'), ('b', '2')");
        ok = kelbo::DbCore::sendTransaction(db, false);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// PGN text of `games` short games; every game's White is prefix + its number.
inline std::string pgnGames(int games, const std::string& prefix)
{
    std::string text;
    for (int g = 1; g <= games; ++g) {
        text += "[Event \"E" + std::to_string(g % 5) + "\"]\n[Site \"S\"]\n[Date \"2020.01.0" + std::to_string(1 + g % 9) +
                "\"]\n[Round \"1\"]\n[White \"" + prefix + std::to_string(g) + "\"]\n[Black \"B" + std::to_string(g) +
                "\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n";
    }
    return text;
}

}  // namespace tablestest
