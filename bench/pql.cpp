// pql: a position search over a game database on the task pool, timed, and
// the same replay with a callback that tests nothing, for what the query
// costs. A missing --db is first made of --games random-move games.
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "gamedb/pql/pqlsearch.h"

namespace {

using Clock = std::chrono::steady_clock;

// A search job that counts the positions it replays. Built with bare set, it puts a constant
// answer in place of the query's test, so the two kinds of job differ only in what testing a
// position costs.
class BenchSearch : public kelbo::PqlSearch {
public:
    explicit BenchSearch(bool bare)
    {
        // Answers false for every position, so the callback itself never ends a replay early.
        if (bare) checkToStop = [](const quorvel::BitboardBase*, const quorvel::BoardCore*,
                                   const quorvel::PgnRecord*) { return false; };
    }
    void processAGameWithAThread(kelbo::ThreadRecord* t, const quorvel::PgnRecord& record,
                                 const std::vector<int8_t>& moves) override
    {
        // The base class replays the game first, since the count is taken from the moves then
        // standing in the board's histList: 40 moves made add 41 positions. It follows what was
        // really played, not the length of the stored game.
        kelbo::PqlSearch::processAGameWithAThread(t, record, moves);
        // One position before each move made, and the last one reached.
        t->posCnt += static_cast<int64_t>(t->board->histList.size()) + 1;
    }
    void showMessage(const QString& text, MsgType type) override
    {
        if (type == MsgType::error) std::cerr << text.toStdString() << std::endl;
    }
    int64_t positions()
    {
        // The lock covers the walk over the map, not the counters, which the replay raises without
        // it. The sum is therefore meant to be taken after searchPosition has returned.
        std::lock_guard<std::mutex> lock(threadRecordMutex);
        int64_t n = 0;
        for (auto& entry : threadRecordMap) n += entry.second->posCnt;
        return n;
    }
};

// Returns false after printing the statement that failed, so a chain of calls joined by && stops
// at the first failure.
bool exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    std::cerr << "qvg-bench pql: cannot run " << sql.toStdString() << std::endl;
    return false;
}

// Games of random moves (captures, pawn moves and promotions preferred) in
// the tables and columns a search reads, moves as two-byte codes.
bool makeDatabase(const std::string& path, int games)
{
    const QString name = kelbo::DbCore::uniqueConnectionName("bench-pql");
    bool ok;
    {
        // The inner block makes db and the queries on it go away before removeDatabase, which Qt
        // requires: a connection still held by an object counts as in use.
        QSqlDatabase db = kelbo::DbCore::openDB(name, QString::fromStdString(path), QString());
        // The empty event, site and player become row 1 of their tables, which every game then
        // refers to. BEGIN comes last so that all the inserts share one transaction; otherwise
        // SQLite would commit each game separately.
        ok = db.isOpen()
          && exec(db, "CREATE TABLE Info (Name TEXT UNIQUE NOT NULL, Value TEXT)")
          && exec(db, "INSERT INTO Info VALUES ('Type', 'KELBO'), ('Variant', 'standard'), ('GameCount', '"
                      + QString::number(games) + "')")
          && exec(db, "CREATE TABLE Events (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT UNIQUE)")
          && exec(db, "CREATE TABLE Sites (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT UNIQUE)")
          && exec(db, "CREATE TABLE Players (ID INTEGER PRIMARY KEY, Name TEXT UNIQUE, Elo INTEGER)")
          && exec(db, "INSERT INTO Events (Name) VALUES ('')") && exec(db, "INSERT INTO Sites (Name) VALUES ('')")
          && exec(db, "INSERT INTO Players (ID, Name) VALUES (1, '')")
          && exec(db, "CREATE TABLE Games (ID INTEGER PRIMARY KEY AUTOINCREMENT, EventID INTEGER, SiteID INTEGER, "
                      "WhiteID INTEGER, BlackID INTEGER, Result TEXT, PlyCount INTEGER, FEN TEXT, "
                      "Moves2 BLOB DEFAULT NULL)")
          && exec(db, "BEGIN");
        QSqlQuery insert(db);
        ok = ok && insert.prepare("INSERT INTO Games VALUES (NULL, 1, 1, 1, 1, '*', ?, NULL, ?)");
        // A fixed seed, so that the same number of games gives the same moves each time.
        std::mt19937 rng(2029);
        std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
        for (int g = 0; ok && g < games; g++) {
            b->newGame("");
            QByteArray codes;
            // From 40 to 159 plies, fewer when a side runs out of legal moves.
            const int plies = 40 + static_cast<int>(rng() % 120);
            for (int ply = 0; ply < plies; ply++) {
                std::vector<quorvel::MoveFull> moves;
                b->genLegalOnly(moves, b->side);
                if (moves.empty()) break;
                // Starts from an evenly drawn move, which later candidates may replace. Each
                // capture or pawn move does so one time in four, so with three of them the first
                // draw survives in about 42% of cases (0.75 cubed). A promotion to queen always
                // replaces it, and the last replacement wins.
                const quorvel::MoveFull* pick = &moves[rng() % moves.size()];
                for (const auto& m : moves) {
                    const bool capture = !b->pieces[static_cast<size_t>(m.dest)].isEmpty();
                    const bool pawn = b->pieces[static_cast<size_t>(m.from)].type == quorvel::PAWN;
                    if (m.promotion == quorvel::QUEEN || ((pawn || capture) && rng() % 4 == 0)) pick = &m;
                }
                quorvel::Hist hist;
                hist.move = *pick;
                // Encoded before make, while the piece still stands on its starting square. The
                // low byte is stored first: 0x1234 becomes 34 12.
                const uint16_t code = b->encode2Bytes(hist);
                codes.append(static_cast<char>(code & 0xFF)).append(static_cast<char>(code >> 8));
                b->make(*pick);
            }
            // The plies really made, which can be fewer than were drawn.
            insert.bindValue(0, static_cast<int>(b->histList.size()));
            insert.bindValue(1, codes);
            ok = insert.exec();
        }
        ok = ok && exec(db, "COMMIT");
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// CPU seconds of the whole process so far, every thread.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    // User and system time together; four threads busy for two seconds give about eight, so this
    // can exceed the wall time.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
    double seconds = 0;
    double cpu = 0;
    int64_t games = 0, positions = 0, found = 0;
};

// Each call uses a new job, so its counters start from zero. If the database does not open, the
// Run comes back all zeros, which the caller takes as nothing searched.
Run search(const std::string& path, const std::string& query, int cpu, bool bare)
{
    BenchSearch job(bare);
    job.paraRecord.cpu = cpu;
    Run run;
    if (!job.openDatabase(QString::fromStdString(path), QString())) return run;
    // Both clocks start after the database is open and are read before the results are collected,
    // so neither step is timed.
    auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    job.searchPosition(QString::fromStdString(query));
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpu = cpuSeconds() - cpuStart;
    run.games = job.processedGameCnt.load();
    run.positions = job.positions();
    run.found = static_cast<int64_t>(job.foundIds().size());
    return run;
}

int run(const std::vector<std::string>& args)
{
    std::string path, query;
    // Without --cpu the 0 is handed on to the search as it is.
    int cpu = 0, games = 100000;
    qvgbench::Options options("pql");
    options.text("--db", path).text("--query", query).number("--cpu", 1, 1024, cpu);
    if (!options.number("--games", 1, 100000000, games).read(args)) return 2;
    if (path.empty() || query.empty()) return options.refuse("--db and --query are needed");
    // --games matters only here; an existing database is searched with the games it has.
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        auto start = Clock::now();
        if (!makeDatabase(path, games)) return 1;
        qvgbench::report("made_games", games);
        qvgbench::report("made_seconds", std::chrono::duration<double>(Clock::now() - start).count());
    }

    // The bare replay first, so that both runs find the file in the page cache.
    const Run bare = search(path, query, cpu, true);
    const Run full = search(path, query, cpu, false);
    // Also keeps the divisions by seconds below from dividing by zero.
    if (full.games == 0 || bare.seconds <= 0 || full.seconds <= 0) {
        std::cerr << "qvg-bench pql: nothing searched" << std::endl;
        return 1;
    }
    // Rates are per position, so the runs still compare when one of them replays fewer positions.
    const double rate = full.positions / full.seconds, bareRate = bare.positions / bare.seconds;
    qvgbench::report("games", full.games);
    qvgbench::report("found", full.found);
    qvgbench::report("positions", full.positions);
    qvgbench::report("seconds", full.seconds);
    qvgbench::report("positions_per_second", static_cast<long long>(rate));
    qvgbench::report("games_per_second", static_cast<long long>(full.games / full.seconds));
    qvgbench::report("replay_positions", bare.positions);
    qvgbench::report("replay_positions_per_second", static_cast<long long>(bareRate));
    // The extra time per position over the bare replay: 3 million a second bare against 2 million
    // with the query gives 50. It is negative when the query run was the faster one, and the cast
    // drops the fraction.
    qvgbench::report("query_cost_percent", static_cast<long long>((bareRate / rate - 1) * 100));
    // The same from the CPU seconds of both runs, which a busy machine disturbs less.
    if (bare.cpu > 0 && full.cpu > 0)
        qvgbench::report("query_cost_percent_cpu",
                         static_cast<long long>(((bare.positions / bare.cpu) / (full.positions / full.cpu) - 1) * 100));
    return 0;
}

qvgbench::Register reg("pql", "--db D --query Q [--cpu N] [--games N]: position search and bare replay rates", run);

}  // namespace
