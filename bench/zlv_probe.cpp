// zlv-probe: list-mode probes per second of a ZLV book on an indexed file,
// from one or more threads probing one book at once, beside the sqlite3
// shell running the same position lookups. The book is given, or made
// first by the book maker from a PGN file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "booktools/maker/bookmaker.h"
#include "booktools/zlv/bookzolv.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "gamedb/dbcore.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never steps back when the system time is changed, so differences stay
// meaningful.
double zlvSecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The positions of the book (up to limit) and whether it has its index.
bool zlvReadBook(const QString& path, std::vector<std::string>& positions, bool& indexed, size_t limit)
{
    // Qt keeps connections in a registry by name, and adding a name already in use would replace
    // the older connection.
    const QString name = kelbo::DbCore::uniqueConnectionName("zlv-probe");
    bool ok = false;
    {
        QSqlDatabase db = kelbo::DbCore::openDB(name, path, QString());
        QSqlQuery q(db);
        // The statement succeeds even without a match, so the index counts as present only if a
        // row follows.
        indexed = q.exec("SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'idx_book_epd'") && q.next();
        q.finish();
        // A position can fill several rows, one per move, and grouping returns it once. A book
        // without rows still counts as read, which is why the caller also tests for an empty list.
        if (q.exec(QString("SELECT EPD FROM Book GROUP BY EPD LIMIT %1").arg(limit))) {
            ok = true;
            while (q.next()) positions.push_back(q.value(0).toString().toStdString());
        }
        q.finish();
        db.close();
    }
    // The inner block exists for this call: the database and query objects must be gone before the
    // connection is removed, or Qt warns that it is still in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Writes into the file it is given, so the caller passes a copy. The index name is the one
// zlvReadBook looks for.
bool zlvAddIndex(const QString& path)
{
    const QString name = kelbo::DbCore::uniqueConnectionName("zlv-probe-index");
    bool ok = false;
    {
        QSqlDatabase db = kelbo::DbCore::openDB(name, path, QString());
        QSqlQuery q(db);
        // The statement fails if the index already exists, so this is called only after
        // zlvReadBook found none.
        ok = q.exec("CREATE INDEX idx_book_epd ON Book (EPD)");
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The shell's rate on the same lookups, one statement per probe.
double zlvShellRate(const std::string& shell, const QString& path, const std::vector<std::string>& positions,
                    long queries, const QString& scriptPath)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly)) return 0;
    for (long i = 0; i < queries; ++i) {
        // The positions are reused in a circle: with 4096 of them, query 4096 looks up position 0
        // again. The probing threads pick their boards in the same way.
        QString epd = QString::fromStdString(positions[static_cast<size_t>(i) % positions.size()]);
        // Inside an SQL string literal a single quote is written as two.
        epd.replace("'", "''");
        script.write(("SELECT * FROM Book WHERE EPD = '" + epd + "';\n").toUtf8());
    }
    // Closing flushes the buffered script to disk before the shell opens it.
    script.close();
    QProcess p;
    p.setStandardInputFile(scriptPath);
    // The rows are discarded, so no time goes into passing them back to this process.
    p.setStandardOutputFile(QProcess::nullDevice());
    // The time includes starting the shell and opening the book, which weighs more the fewer
    // queries there are.
    const auto t0 = Clock::now();
    p.start(QString::fromStdString(shell), {"-batch", path});
    // A shell that cannot be started, runs beyond ten minutes or exits with an error gives 0,
    // which the caller takes as failure.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return 0;
    return queries / zlvSecondsSince(t0);
}

// An indexed ZLV book of the PGN file's games up to depth plies.
bool zlvMakeBook(const std::string& pgn, const QString& output, int depth)
{
    zolv::BookMaker maker;
    maker.paraRecord.inputPaths = QStringList{QString::fromStdString(pgn)};
    maker.paraRecord.outputPaths = QStringList{output};
    maker.paraRecord.bookMaxPly = depth;
    maker.paraRecord.bookMinRepeat = 1;
    maker.paraRecord.bookRandomPly = 0;
    maker.paraRecord.minGameLength = 1;
    maker.paraRecord.bookCreateIndex = true;
    maker.outputType = zolv::BookMaker::zlvOutput;
    maker.isRunning = true;
    return maker.createBook();
}

int zlvProbeRun(const std::vector<std::string>& args)
{
    std::string file, pgn;
    long probes = 100000;
    int threads = 1;
    int depth = 20;
    bool compare = false;
    qvgbench::Options options("zlv-probe");
    if (!options.text("--book", file)
             .text("--pgn", pgn)
             .number("--depth", 1, 1000, depth)
             .number("--probes", 1, 1000000000LL, probes)
             .number("--threads", 1, 256, threads)
             .flag("--compare", compare)
             .read(args))
        return 2;
    // Holds the made book, the indexed copy and the lookup script, and is deleted with its
    // contents on return. Being declared before the book object, it is destroyed after it.
    QTemporaryDir scratch;
    // Equal emptiness means that both options were given or neither was; exactly one is required.
    if (file.empty() == pgn.empty()) return options.refuse("give either --book or --pgn");
    if (!pgn.empty()) {
        if (!qvgbench::readableFile(pgn)) return options.refuse("not a readable file: " + pgn);
        file = scratch.filePath("made.zlv.db3").toStdString();
        const auto t0 = Clock::now();
        if (!zlvMakeBook(pgn, QString::fromStdString(file), depth)) return options.refuse("no book made from " + pgn);
        qvgbench::report("make_seconds", zlvSecondsSince(t0));
    }
    if (!qvgbench::readableFile(file)) return options.refuse("not a readable file: " + file);

    QString path = QString::fromStdString(file);
    std::vector<std::string> positions;
    bool indexed = false;
    if (!zlvReadBook(path, positions, indexed, 4096) || positions.empty())
        return options.refuse("not a ZLV book with rows: " + file);
    // Probes are measured on an indexed book: a copy gets the index.
    if (!indexed) {
        // Only the copy is changed; the book the user named stays as it was.
        const QString copy = scratch.filePath("indexed.zlv.db3");
        if (!QFile::copy(path, copy) || !zlvAddIndex(copy)) return options.refuse("cannot index a copy of " + file);
        // From here on both the probes and the sqlite3 shell work on the indexed copy.
        path = copy;
    }
    qvgbench::report("book", pgn.empty() ? file : "made from " + pgn);
    qvgbench::report("index_added", indexed ? 0 : 1);
    qvgbench::report("positions", positions.size());

    BookZOLV book;
    auto t0 = Clock::now();
    book.loadData(path.toStdString());
    qvgbench::report("load_ms", zlvSecondsSince(t0) * 1000);
    qvgbench::report("items", book.size());

    // Built ahead of the timed part, so that setting up positions does not count as probing.
    std::vector<std::unique_ptr<quorvel::BoardCore>> boards;
    for (const auto& epd : positions) {
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(book.variant));
        // An EPD holds the first four fields of a FEN. Adding " 0 1" supplies the halfmove clock
        // and the move number.
        board->newGame(epd + " 0 1");
        boards.push_back(std::move(board));
    }

    const quorvel::BookParam param(10000, 100, 1, 0, -1);
    std::atomic<long> listed{0};
    std::vector<std::thread> workers;
    t0 = Clock::now();
    for (int t = 0; t < threads; ++t) {
        // The thread number is copied because the loop goes on changing its variable while the
        // workers run.
        workers.emplace_back([&, t] {
            std::vector<quorvel::BookMove> moves;
            long found = 0;
            // The threads share the probes by stride. With 10 probes and 4 threads, thread 0 takes
            // 0, 4 and 8, thread 1 takes 1, 5 and 9, and the others two each, so none is lost or
            // done twice.
            for (long i = t; i < probes; i += threads) {
                book.probe(boards[static_cast<size_t>(i) % boards.size()].get(), moves, param, true, false);
                found += static_cast<long>(moves.size());
            }
            // Each worker counts in a local and adds to the shared total once, which keeps the
            // atomic out of the timed inner loop.
            listed += found;
        });
    }
    // All workers must have ended before the time and the total are read. The time thus runs until
    // the slowest thread is done and includes starting the threads.
    for (auto& w : workers) w.join();
    const double seconds = zlvSecondsSince(t0);
    qvgbench::report("threads", threads);
    qvgbench::report("probes", probes);
    qvgbench::report("probes_per_second", static_cast<long>(probes / seconds));
    qvgbench::report("moves_per_probe", static_cast<double>(listed.load()) / probes);

    if (compare) {
        const std::string shell = "sqlite3";
        // Capped to bound the script's size. The two rates stay comparable because each is divided
        // by its own count.
        const long queries = std::min<long>(probes, 200000);
        const double rate = zlvShellRate(shell, path, positions, queries, scratch.filePath("lookups.sql"));
        if (rate <= 0) return options.refuse("the sqlite3 shell did not run the lookups");
        qvgbench::report("sqlite3_queries", queries);
        qvgbench::report("sqlite3_queries_per_second", static_cast<long>(rate));
    }
    return 0;
}

qvgbench::Register reg("zlv-probe",
                       "--book B (a .zlv.db3) | --pgn F [--depth D] [--probes N] [--threads T] [--compare]: list-mode "
                       "probes per second of one book (or one the maker makes from F) from T threads, beside the "
                       "sqlite3 shell's rate on the same lookups",
                       zlvProbeRun);

}  // namespace
