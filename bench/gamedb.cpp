// gamedb-build: builds a game database from a PGN file and reports games per
// second (--compare also times pgn-extract reading the file).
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
#include <QVariant>

#include "bench/benchjob.h"
#include "core/board/boardcore.h"
#include "engine/player/player.h"
#include "game/base/timecontroller.h"
#include "game/model/game.h"
#include "gamedb/addgame.h"
#include "gamedb/builder.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string findPgnExtract()
{
    for (const char* exe : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
        if (access(exe, X_OK) == 0) return exe;
    return std::string();
}

// Games pgn-extract reads and the seconds it took; -1 seconds when absent.
double timePgnExtract(const std::string& path, long& games)
{
    games = -1;
    const std::string exe = findPgnExtract();
    if (exe.empty()) return -1;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    const auto start = Clock::now();
    p.start(QString::fromStdString(exe), {"-o", "/dev/null", QString::fromStdString(path)});
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    const double seconds = since(start);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // "... N games matched out of N." (or "1 game") after a progress line.
    const QString marker = " matched out of ";
    const int at = err.lastIndexOf(marker);
    if (at >= 0) {
        int e = at + marker.size();
        while (e < err.size() && err[e].isDigit()) ++e;
        games = err.mid(at + marker.size(), e - at - marker.size()).toLong();
    }
    return seconds;
}

long countRows(const QString& db, const QString& table)
{
    const QString name = kelbo::DbCore::uniqueConnectionName("bench::" + db);
    long rows = -1;
    {
        QSqlDatabase c = kelbo::DbCore::openDB(name, db, QString());
        QSqlQuery q(c);
        if (q.exec("SELECT count(*) FROM " + table) && q.next()) rows = q.value(0).toLongLong();
        q = QSqlQuery();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

int build(const std::vector<std::string>& args)
{
    std::string file, out;
    int cpu = -1;
    bool compare = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--file" && i + 1 < args.size()) file = args[++i];
        else if (args[i] == "--out" && i + 1 < args.size()) out = args[++i];
        else if (args[i] == "--cpu" && i + 1 < args.size()) cpu = std::atoi(args[++i].c_str());
        else if (args[i] == "--compare") compare = true;
    }
    if (file.empty()) {
        std::cerr << "usage: qvg-bench gamedb-build --file F [--out D] [--cpu N] [--compare]" << std::endl;
        return 2;
    }
    const bool ownOut = out.empty();
    if (ownOut) out = QDir::tempPath().toStdString() + "/qvg-bench-" + std::to_string(getpid()) + ".kelbo.db3";
    kelbo::Builder builder;
    builder.paraRecord.cpu = cpu;
    builder.paraRecord.inputPaths << QString::fromStdString(file);
    builder.paraRecord.outputPaths << QString::fromStdString(out);
    builder.isRunning = true;
    const auto start = Clock::now();
    builder.createDb_KELBO();
    const double seconds = since(start);
    builder.isRunning = false;
    const long rows = countRows(QString::fromStdString(out), "Games");
    qvgbench::report("games", builder.gameCnt);
    qvgbench::report("rows", rows);
    qvgbench::report("errors", builder.errorCount());
    qvgbench::report("threads", builder.pool() ? builder.pool()->get_thread_count() : 0);
    qvgbench::report("seconds", seconds);
    qvgbench::report("games_per_second", seconds > 0 ? rows / seconds : 0.0);
    if (compare) {
        long peerGames = -1;
        const double peer = timePgnExtract(file, peerGames);
        qvgbench::report("pgn_extract_games", peerGames);
        qvgbench::report("pgn_extract_games_per_second", peer > 0 ? peerGames / peer : -1.0);
    }
    if (ownOut) QFile::remove(QString::fromStdString(out));
    return rows >= 0 ? 0 : 1;
}

// A database of at least `games` games: built from the PGN file, then its
// game rows copied until there are enough.
bool makeBigDatabase(const QString& db, const QString& pgn, long games)
{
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
        while (q.next())
            if (q.value(1).toString() != "ID") columns << q.value(1).toString();
        long have = 0;
        if (q.exec("SELECT count(*) FROM Games") && q.next()) have = q.value(0).toLongLong();
        ok = have > 0;
        while (ok && have < games) {
            const long add = std::min(have, games - have);
            ok = q.exec(QString("INSERT INTO Games (%1) SELECT %1 FROM Games ORDER BY ID LIMIT %2")
                            .arg(columns.join(","))
                            .arg(add));
            have += add;
        }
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
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--db" && i + 1 < args.size()) db = args[++i];
        else if (args[i] == "--games" && i + 1 < args.size()) games = std::atol(args[++i].c_str());
        else if (args[i] == "--count" && i + 1 < args.size()) count = std::atoi(args[++i].c_str());
        else if (args[i] == "--file" && i + 1 < args.size()) pgn = args[++i];
    }
    if (db.empty() || count < 1 || (pgn.empty() && !QFile::exists(QString::fromStdString(db)))) {
        std::cerr << "usage: qvg-bench gamedb-append --db D [--games 1000000] [--count K] [--file PGN]\n"
                     "  --file names the PGN games the database is made of when D does not exist yet" << std::endl;
        return 2;
    }
    const QString dbPath = QString::fromStdString(db);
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
    quorvel::Game game(quorvel::ChessVariant::standard, quorvel::GameType::tournament, 0, 1, &white, &black, tc, 0,
                       0, quorvel::GameConfig(), quorvel::GameCallback());
    quorvel::BoardCore* board = game.getBoard();
    board->newGame(std::string());
    quorvel::PgnRecord record;
    record.moves = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 "
                   "10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8 14. Ng3 g6 15. a4 c5 {a comment}";
    board->fromMoveList(record, quorvel::Notation::san, 0);
    board->result = quorvel::Result(quorvel::ResultType::draw, quorvel::ReasonType::noreason);

    std::vector<double> times;
    times.reserve(static_cast<size_t>(count));
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        kelbo::ParaRecord para;
        para.outputPaths << dbPath;
        kelbo::AddGame appender;
        const auto start = Clock::now();
        if (!appender.addGame(para, &game, "Bench", "Here")) ++failed;
        times.push_back(since(start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    qvgbench::report("appended", count - failed);
    qvgbench::report("append_ms_median", times[times.size() / 2]);
    qvgbench::report("append_ms_max", times.back());
    return failed ? 1 : 0;
}

const qvgbench::Register buildJob("gamedb-build", "--file F [--out D] [--cpu N] [--compare]: PGN to game database",
                                  build);
const qvgbench::Register appendJob("gamedb-append", "--db D [--games N] [--count K]: appending single games",
                                   append);

}  // namespace
