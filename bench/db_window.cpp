// db-window: the database window offscreen over a large game database.
// A missing --db is made first: gamedb-append's big database (games copied
// from --file, or from random games when none is given), then spread over
// 50,000 players, 5,000 events and 30 years so that sorts have work. Then:
// the first page from the open, the last page after Ctrl+End, three header
// sorts beside the sqlcipher shell's same ORDER BY, six found IDs shown,
// page-down every 16 ms over 20,000 rows, a PQL search on all cores and a
// sorted statement in the SQL tab, all while a probe measures how late the
// GUI thread answers; the memory grown after scrolling all rows; and a
// 100,000-game PGN opened into memory, in the session's window and alone in
// a new one, beside gamedb-build of the same file, each in games a second,
// in the process's CPU seconds and in the GUI thread's longest stall.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include "app/dialogs/nullwindowservices.h"
#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/latencyprobe.h"
#include "bench/options.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dbui/main/dbmainwidget.h"
#include "dbui/query/sqlpqlwidget.h"
#include "dbui/query/sqlquerywidget.h"
#include "dbui/tables/dbtablemodel.h"
#include "dbui/window/dbviewer.h"
#include "dbui/window/dbwidget.h"
#include "gamedb/builder.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the event loop until the condition holds, checking it every
// millisecond and after every event; false after the bound.
bool runUntil(const std::function<bool()>& condition, int boundMs)
{
    if (condition()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (condition()) loop.quit();
    });
    poll.start(1);
    // A timer of this call's own: a single-shot one stays registered until
    // it fires, and the thousands left by the page-by-page scroll made every
    // timer of the window's thread slower for the steps after it.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    loop.exec();
    return condition();
}

// User and system time of all the process's threads.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double rssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Random legal games, as PGN text with players and events of their own.
bool writeRandomPgn(const QString& path, int games, unsigned seed)
{
    std::ofstream out(path.toStdString());
    if (!out) return false;
    std::mt19937 rng(seed);
    std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
    const char* results[] = {"1-0", "0-1", "1/2-1/2"};
    for (int g = 1; g <= games; g++) {
        b->newGame("");
        const int plies = 20 + static_cast<int>(rng() % 100);
        for (int ply = 0; ply < plies; ply++) {
            std::vector<quorvel::MoveFull> moves;
            b->genLegalOnly(moves, b->side);
            if (moves.empty()) break;
            b->make(moves[rng() % moves.size()]);
        }
        quorvel::PgnRecord record;
        const std::string n = std::to_string(g);
        record.tags = {{"Event", "Bench event " + std::to_string(g % 97)}, {"Site", "Bench"},
                       {"Date", std::to_string(1990 + g % 30) + ".01.01"}, {"Round", n},
                       {"White", "White " + std::to_string(g % 1013)}, {"Black", "Black " + std::to_string(g % 1019)},
                       {"WhiteElo", std::to_string(1500 + g % 1200)}, {"BlackElo", std::to_string(1500 + g % 1100)},
                       {"Result", results[g % 3]}};
        out << b->toPgn(&record) << "\n\n";
    }
    return static_cast<bool>(out);
}

bool execAll(QSqlDatabase& db, const QStringList& statements)
{
    QSqlQuery q(db);
    for (const QString& sql : statements) {
        if (!q.exec(sql)) {
            std::cerr << "qvg-bench db-window: " << q.lastError().text().toStdString() << " in " << sql.toStdString()
                      << std::endl;
            return false;
        }
    }
    return true;
}

// The copied rows get players, events, dates and ratings of their own.
bool spreadRows(const QString& path)
{
    const QString name = kelbo::DbCore::uniqueConnectionName("bench-db-window");
    bool ok = false;
    {
        QSqlDatabase db = kelbo::DbCore::openDB(name, path, QString());
        ok = db.isOpen() &&
             execAll(db, {"BEGIN",
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                          "INSERT OR IGNORE INTO Players (ID, Name, Elo) "
                          "SELECT 1000000 + i, printf('Bench Player %05d', i), 1000 + (i * 37) % 1800 FROM n",
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                          "INSERT OR IGNORE INTO Events (ID, Name) SELECT 1000000 + i, printf('Bench Event %04d', i) "
                          "FROM n",
                          "UPDATE Games SET WhiteID = 1000001 + (ID * 7919) % 50000, "
                          "BlackID = 1000001 + (ID * 104729 + 17) % 50000, EventID = 1000001 + (ID * 31) % 5000, "
                          "Date = printf('%04d.%02d.%02d', 1990 + (ID * 13) % 30, 1 + (ID * 7) % 12, "
                          "1 + (ID * 11) % 28), WhiteElo = 1000 + (ID * 7919) % 1800, "
                          "BlackElo = 1000 + (ID * 6997) % 1800",
                          "COMMIT"});
        if (ok) {
            QSqlQuery q(db);
            for (const char* table : {"Players", "Events"}) {
                if (q.exec(QString("SELECT count(*) FROM %1").arg(table)) && q.next()) {
                    kelbo::Builder::saveToInfoTable(db, table == QLatin1String("Players") ? "PlayerCount" : "EventCount",
                                                    q.value(0).toInt());
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// gamedb-append's big database, its own output kept off the report.
bool makeDatabase(const std::string& db, long games, const std::string& source)
{
    for (const qvgbench::Job& job : qvgbench::jobs()) {
        if (job.name != "gamedb-append") continue;
        std::ostringstream quiet;
        std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
        const int code = job.run({"--db", db, "--games", std::to_string(games), "--count", "1", "--file", source});
        std::cout.rdbuf(old);
        return code == 0 && spreadRows(QString::fromStdString(db));
    }
    return false;
}

std::string findShell()
{
    for (const char* exe : {"/usr/bin/sqlcipher", "/usr/local/bin/sqlcipher"})
        if (access(exe, X_OK) == 0) return exe;
    return std::string();
}

// The shell's wall time for one statement; -1 when it is missing or fails.
double shellMs(const std::string& shell, const QString& db, const QString& sql)
{
    if (shell.empty()) return -1;
    QProcess p;
    const auto start = Clock::now();
    p.start(QString::fromStdString(shell), {"-batch", db, sql});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    return msSince(start);
}

class BenchServices : public NullWindowServices {
public:
    BenchServices() { instance = this; }
    ~BenchServices() override { instance = nullptr; }
};

QTableView* mainTable(DbViewer& viewer)
{
    return viewer.dbWidget()->mainTab()->findChild<QTableView*>("tableView");
}

DbTableModel* mainModel(DbViewer& viewer)
{
    return viewer.dbWidget()->mainTab()->tableModel();
}

bool firstPageIn(DbViewer& viewer)
{
    DbTableModel* model = mainModel(viewer);
    return model && model->rowCount() > 0 && model->isRowLoaded(0) && !viewer.dbWidget()->mainTab()->isRunning;
}

int columnOf(DbTableModel* model, const QString& name)
{
    const QSqlRecord header = model->record();
    for (int i = 0; i < header.count(); i++)
        if (header.fieldName(i) == name) return i;
    return -1;
}

int run(const std::vector<std::string>& args)
{
    std::string db, source;
    long games = 1000000;
    int pgnGames = 100000;
    qvgbench::Options options("db-window");
    options.text("--db", db).number("--games", 1000, 100000000, games).text("--file", source);
    if (!options.number("--pgn-games", 100, 10000000, pgnGames).read(args)) return 2;
    if (db.empty()) return options.refuse("--db is needed");
    if (!source.empty() && !qvgbench::readableFile(source)) return options.refuse("not a readable file: " + source);

    qvgbench::OffscreenApp app;
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    Settings settings(scratch.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    BenchServices services;

    const QString dbPath = QFileInfo(QString::fromStdString(db)).absoluteFilePath();
    if (!QFileInfo::exists(dbPath)) {
        const auto start = Clock::now();
        if (source.empty()) {
            source = scratch.filePath("source.pgn").toStdString();
            if (!writeRandomPgn(QString::fromStdString(source), 2000, 2031)) return 1;
        }
        if (!makeDatabase(dbPath.toStdString(), games, source)) {
            std::cerr << "Error: cannot make " << db << std::endl;
            return 1;
        }
        qvgbench::report("make_seconds", msSince(start) / 1000);
    }

    qvgbench::LatencyProbe probe;
    probe.start();
    auto viewer = std::make_unique<DbViewer>(dbPath, true, nullptr);
    viewer->resize(1400, 900);
    viewer->show();
    // The first open warms the file cache, as the shell's runs find it warm.
    if (!runUntil([&]() { return firstPageIn(*viewer); }, 600000)) {
        std::cerr << "Error: the database did not open" << std::endl;
        return 1;
    }

    bool reopened = false;
    QObject::connect(viewer->dbWidget()->mainTab(), &DbMainWidget::signalAfterLoadingDb, viewer.get(),
                     [&reopened](bool) { reopened = true; });
    auto start = Clock::now();
    viewer->loadDb();
    runUntil([&]() { return reopened && firstPageIn(*viewer); }, 600000);
    const double firstPage = msSince(start);
    QTableView* view = mainTable(*viewer);
    DbTableModel* model = mainModel(*viewer);
    qvgbench::report("rows", model->rowCount());
    qvgbench::report("first_page_ms", firstPage);

    // Ctrl+End once the first page shows.
    view->setFocus();
    start = Clock::now();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    runUntil([&]() { return model->rowCount() > 0 && model->isRowLoaded(model->rowCount() - 1); }, 600000);
    qvgbench::report("last_page_ms", msSince(start));

    // Page-down every 16 ms over 20,000 rows from the top.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    {
        QTimer pager;
        QObject::connect(&pager, &QTimer::timeout, [view]() { QTest::keyClick(view, Qt::Key_PageDown); });
        start = Clock::now();
        pager.start(16);
        runUntil([&]() { return view->currentIndex().row() >= std::min(20000, model->rowCount() - 1); }, 600000);
        pager.stop();
        qvgbench::report("page_down_seconds", msSince(start) / 1000);
    }

    // Three header sorts beside the shell's same ORDER BY.
    const std::string shell = findShell();
    const QString query = viewer->dbWidget()->mainTab()->queryString;
    for (const QString column : {"WhiteElo", "White", "Date"}) {
        const int section = columnOf(model, column);
        if (section < 0) continue;
        // What the last step still had queued is delivered before this sort.
        runUntil([]() { return false; }, 300);
        bool reset = false, done = false;
        const auto c1 = QObject::connect(model, &QAbstractItemModel::modelReset, [&reset]() { reset = true; });
        // Only this sort's answers count: a signal left from the sort before
        // names another column.
        const auto c2 = QObject::connect(model, &DbTableModel::sortDone, [&done, section](int column, Qt::SortOrder) {
            if (column == section) done = true;
        });
        start = Clock::now();
        view->sortByColumn(section, Qt::AscendingOrder);
        runUntil([&]() { return reset && model->isRowLoaded(0); }, 600000);
        const double shown = msSince(start);
        runUntil([&]() { return done; }, 600000);
        const double whole = msSince(start);
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        probe.pause();
        const double peer = shellMs(shell, dbPath, "SELECT * FROM (" + query + ") ORDER BY " + column + " LIMIT 256");
        probe.resume();
        const std::string key = column.toStdString();
        qvgbench::report("sort_ms_" + key, shown);
        qvgbench::report("sort_all_ms_" + key, whole);
        qvgbench::report("shell_sort_ms_" + key, peer);
        if (peer > 0) qvgbench::report("sort_ratio_" + key, shown / peer);
    }

    // Six found IDs shown as the PQL tab shows them.
    {
        DbTableModel found;
        found.setConnection(viewer->dbWidget()->mainTab()->mDb, viewer->dbWidget()->mainTab()->dbKey);
        const qint64 n = model->rowCount();
        const QVector<qint64> six = {1, n / 5, n / 3, n / 2, n * 3 / 4, n};
        bool shownSix = false;
        QObject::connect(&found, &DbTableModel::firstPageShown, [&shownSix]() { shownSix = true; });
        start = Clock::now();
        found.showIdList(query, "GID", six);
        runUntil([&]() { return shownSix; }, 60000);
        qvgbench::report("pql_show_ms", msSince(start));
    }

    // A PQL search on all cores.
    {
        SqlPQLWidget* pql = viewer->dbWidget()->pqlTab();
        auto edit = pql->findChild<QTextEdit*>("pqlTextEdit");
        auto runBtn = pql->findChild<QPushButton*>("execPQLBtn");
        if (edit && runBtn) {
            edit->setPlainText("q = 3");
            start = Clock::now();
            runBtn->click();
            runUntil([&]() { return pql->isRunning.load(); }, 10000);
            runUntil([&]() { return !pql->isRunning.load(); }, 3600000);
            qvgbench::report("pql_search_seconds", msSince(start) / 1000);
            qvgbench::report("pql_found", pql->getRecordNumber());
        }
    }

    // A sorted statement in the SQL tab.
    {
        SqlQueryWidget* sql = viewer->dbWidget()->sqlQueryTab();
        auto edit = sql->findChild<QPlainTextEdit*>("sqlTextEdit");
        auto runBtn = sql->findChild<QPushButton*>("execSqlBtn");
        if (edit && runBtn) {
            edit->setPlainText("SELECT * FROM Games ORDER BY Date");
            start = Clock::now();
            runBtn->click();
            runUntil([&]() { return sql->resultModel() && sql->resultModel()->rowCount() > 0; }, 3600000);
            qvgbench::report("sql_order_by_date_ms", msSince(start));
        }
    }
    probe.stop();
    qvgbench::report("latency_ms_p99", probe.p99());
    qvgbench::report("latency_ms_max", probe.max());

    // Every row scrolled through once, a page at a time.
    const double rssBefore = rssMb();
    for (int row = 0; row < model->rowCount(); row += DbTableModel::pageSize) {
        view->scrollTo(model->index(row, 0));
        model->fetchRow(row);
        runUntil([&]() { return model->isRowLoaded(row); }, 60000);
    }
    qvgbench::report("rss_growth_mb", rssMb() - rssBefore);

    // A PGN file built into memory by the window, beside gamedb-build.
    const QString pgn = scratch.filePath("open.pgn");
    if (writeRandomPgn(pgn, pgnGames, 2032)) {
        // Opened in the window of the session: the million rows, their sorted
        // statement and the PQL result are let go while the file is read.
        auto openPgn = [&](const std::string& key) {
            bool opened = false;
            const auto c = QObject::connect(viewer->dbWidget(), &DbWidget::signalEnableSaveAsBtn,
                                            [&opened](bool on) { opened = opened || on; });
            const auto from = Clock::now();
            const double cpu = cpuSeconds();
            // The GUI thread's longest stall in the open, the reload's own call
            // included, as a 1 ms timer sees it.
            qvgbench::LatencyProbe gaps(1);
            gaps.startWhole();
            viewer->reload(pgn, true);
            runUntil([&]() { return opened; }, 3600000);
            const double seconds = msSince(from) / 1000;
            gaps.stop();
            qvgbench::report(key + "_gui_max_gap_ms", gaps.maxGap());
            qvgbench::report(key + "_cpu_seconds", cpuSeconds() - cpu);
            QObject::disconnect(c);
            const int count = viewer->dbWidget()->mainTab()->gameCnt;
            qvgbench::report(key + "_writer_cpu_seconds", viewer->dbWidget()->mainTab()->writerCpuSeconds());
            qvgbench::report(key + "_games_per_second", count / seconds);
            return std::make_pair(count, seconds);
        };
        const auto [afterSession, afterSessionSeconds] = openPgn("open_pgn_after_session");
        // The open alone: a new window, the last one closed and its workers
        // joined, showing a one-game text until the file is opened in it.
        viewer.reset();
        viewer = std::make_unique<DbViewer>(QStringLiteral("[Event \"?\"]\n\n1. e4 *\n"), false, nullptr);
        viewer->show();
        runUntil([&]() { return firstPageIn(*viewer); }, 60000);
        const auto [loaded, seconds] = openPgn("open_pgn");
        qvgbench::report("open_pgn_games", loaded);
        viewer.reset();

        kelbo::Builder builder;
        builder.paraRecord.inputPaths << pgn;
        builder.paraRecord.outputPaths << scratch.filePath("build.kelbo.db3");
        builder.isRunning = true;
        start = Clock::now();
        double cpu = cpuSeconds();
        builder.createDb_KELBO();
        const double buildSeconds = msSince(start) / 1000;
        qvgbench::report("build_pgn_cpu_seconds", cpuSeconds() - cpu);
        qvgbench::report("build_pgn_writer_cpu_seconds", builder.writerCpuSeconds());
        builder.isRunning = false;
        qvgbench::report("build_pgn_games_per_second", builder.gameCnt / buildSeconds);
        if (builder.gameCnt > 0) {
            const double buildRate = builder.gameCnt / buildSeconds;
            qvgbench::report("open_to_build_ratio", (loaded / seconds) / buildRate);
            qvgbench::report("open_after_session_to_build_ratio", (afterSession / afterSessionSeconds) / buildRate);
        }

        // The build the window runs (moves as text, into memory), alone.
        kelbo::Builder same;
        same.paraRecord.optionFlag = kelbo::opt_moves;
        same.paraRecord.inputPaths << pgn;
        same.paraRecord.outputPaths << QStringLiteral("file::memory:");
        same.isRunning = true;
        start = Clock::now();
        cpu = cpuSeconds();
        same.createDb_KELBO();
        const double sameSeconds = msSince(start) / 1000;
        qvgbench::report("build_text_moves_in_memory_cpu_seconds", cpuSeconds() - cpu);
        qvgbench::report("build_text_moves_in_memory_writer_cpu_seconds", same.writerCpuSeconds());
        same.isRunning = false;
        same.closeDb();
        qvgbench::report("build_text_moves_in_memory_games_per_second", same.gameCnt / sameSeconds);
        if (same.gameCnt > 0)
            qvgbench::report("open_to_same_build_ratio", (loaded / seconds) / (same.gameCnt / sameSeconds));
    }
    return 0;
}

const qvgbench::Register job("db-window",
                             "--db D [--games N] [--file PGN] [--pgn-games N]: the database window over a large "
                             "database (made when missing): pages, sorts against the sqlcipher shell, GUI latency, "
                             "memory, opening a PGN file",
                             run);

}  // namespace
