// db-tree: the position tree of a game database, built through an offscreen
// Tree tab (its panel is the tree job): games per second on all cores (or
// --cpu) and on one core, rows, nodes, the peak memory of the build and the
// GUI thread's latency meanwhile; then the rows of the start position and
// of four positions 2 to 8 plies deep on the most played line, the first
// page of the games of the row with the most games, and how soon a Stop
// leaves the build and the statistics idle.  --compare runs Debian's scid
// on the same games (PGN exported from the database): its import and the
// tree of the same positions, timed inside its Tcl interpreter.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/dbstats_bench.h"
#include "bench/latencyprobe.h"
#include "bench/options.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dbui/tables/dbtablemodel.h"
#include "dbui/tree/dbtreectrlwidget.h"
#include "dbui/tree/dbtreewidget.h"
#include "dbui/tree/treerowsmodel.h"
#include "gamedb/builder.h"
#include "gamedb/exporter.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

using TreeClock = std::chrono::steady_clock;

double treeMsSince(TreeClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TreeClock::now() - start).count();
}

// Runs the event loop until the condition holds, looking every 0.2 ms
// (QTest's own wait sleeps 10 ms between looks); false after the bound.
bool waitClose(const std::function<bool()>& condition, int boundMs)
{
    const auto end = TreeClock::now() + std::chrono::milliseconds(boundMs);
    while (!condition()) {
        if (TreeClock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        usleep(200);
    }
    return true;
}

// The peak resident memory of the process in MiB, and its reset (so a
// database built first does not count).
double peakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool buildDatabase(const std::string& pgn, const QString& db)
{
    kelbo::Builder builder;
    builder.paraRecord.cpu = 0;
    builder.paraRecord.inputPaths << QString::fromStdString(pgn);
    builder.paraRecord.outputPaths << db;
    builder.isRunning = true;
    builder.createDb_KELBO();
    builder.isRunning = false;
    return QFileInfo::exists(db) && builder.gameCnt > 0;
}

struct TreeBuild {
    bool ok = false;
    double seconds = 0, latencyP99 = 0;
    long long games = 0, nodes = 0;
};

// One build through the tab's panel, the GUI thread's latency sampled.
TreeBuild buildTree(DbTreeWidget& tab, int depth, int cpu)
{
    DbTreeCtrlWidget* panel = tab.panel();
    TreeBuild run;
    qvgbench::LatencyProbe probe;
    probe.start();
    const auto start = TreeClock::now();
    panel->startCreateTree(depth, cpu);
    run.ok = QTest::qWaitFor([panel] { return !panel->isTaskRunning() && panel->getMode() == 3; }, 3600000);
    run.seconds = treeMsSince(start) / 1000;
    probe.stop();
    run.latencyP99 = probe.p99();
    run.games = panel->processedGameCnt.load();
    run.nodes = panel->nodeCount.load();
    // The end of the build reaches the tab queued.
    QTest::qWait(50);
    return run;
}

// The start position and the positions 2, 4, 6 and 8 plies deep on the
// line of the most played moves that have rows, as FEN texts (fewer when
// the tree is shallow).
std::vector<std::string> mostPlayedLine(QSqlDatabase& db, quorvel::ChessVariant variant)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(variant));
    board->newGame(std::string());
    std::vector<std::string> fens;
    QSqlQuery q(db);
    q.prepare("SELECT Move FROM Tree WHERE EPD=? ORDER BY Win+Draw+Loss DESC, ID LIMIT 1");
    for (int ply = 0; ply <= 8; ply++) {
        q.addBindValue(QString::fromStdString(board->getEPD(true, false, false)).trimmed());
        if (!q.exec() || !q.next()) break;
        if (ply % 2 == 0) fens.push_back(board->getFen(true, 0, 1, false));
        const quorvel::Move m = board->moveFromString_coordinate(q.value(0).toString().toStdString(),
                                                                 quorvel::moveFormat_ucci);
        if (!board->checkMake(m.from, m.dest, m.promotion)) break;
    }
    return fens;
}

// Each position's rows shown in the flat table, `rounds` times; the median ms.
double queryMedianMs(DbTreeWidget& tab, const std::vector<std::string>& fens, int rounds)
{
    DbTreeCtrlWidget* panel = tab.panel();
    std::vector<double> times;
    for (int r = 0; r < rounds; r++) {
        for (const std::string& fen : fens) {
            const QString epd = QString::fromStdString(fen).section(' ', 0, 3);
            panel->rowsModel()->clear();
            // The GUI thread waits in its event loop, as it would in the window:
            // the queued answer wakes it, no polling interval counts. The time
            // is taken once the slot that filled the table (and sized its
            // columns) has returned.
            auto shows = [panel, epd] {
                return panel->rowsModel()->rowCount() > 0 && panel->rowsModel()->record(0).value("EPD").toString() == epd;
            };
            QEventLoop loop;
            TreeClock::time_point shownAt{};
            const QMetaObject::Connection reset =
                QObject::connect(panel->rowsModel(), &QAbstractItemModel::modelReset, &loop, [&] {
                    if (!shows()) return;
                    QMetaObject::invokeMethod(
                        &loop,
                        [&] {
                            shownAt = TreeClock::now();
                            loop.quit();
                        },
                        Qt::QueuedConnection);
                });
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            const auto start = TreeClock::now();
            panel->queryEPDString(QString::fromStdString(fen));
            if (shownAt == TreeClock::time_point{}) loop.exec();
            QObject::disconnect(reset);
            const bool shown = shownAt != TreeClock::time_point{} && waitClose([panel] { return !panel->isTaskRunning(); }, 10000);
            if (shown) times.push_back(std::chrono::duration<double, std::milli>(shownAt - start).count());
        }
    }
    return qvgbench::median(times);
}

// The games of the start position's most played row, to their first page.
double firstPageMs(DbTreeWidget& tab)
{
    DbTreeCtrlWidget* panel = tab.panel();
    auto* table = tab.findChild<QTableView*>("tableView");
    QAbstractItemModel* shown = panel->rowsProxy();
    const int total = panel->rowsModel()->record().indexOf("Total");
    const int move = panel->rowsModel()->record().indexOf("Move");
    int best = -1;
    for (int r = 0; r < shown->rowCount(); r++)
        if (best < 0 || shown->index(r, total).data().toInt() > shown->index(best, total).data().toInt()) best = r;
    if (best < 0) return -1;
    const int before = tab.listsShown();
    const auto start = TreeClock::now();
    table->selectionModel()->setCurrentIndex(shown->index(best, move), QItemSelectionModel::ClearAndSelect);
    DbTableModel* list = tab.gameList();
    const bool in =
        waitClose([&] { return tab.listsShown() > before && list->rowCount() > 0 && list->isRowLoaded(0); }, 120000);
    return in ? treeMsSince(start) : -1;
}

// A build stopped once it has read a tenth of the games: Stop to idle.
double stopMs(DbTreeWidget& tab, int depth, int cpu, long long games)
{
    DbTreeCtrlWidget* panel = tab.panel();
    panel->startCreateTree(depth, cpu);
    (void)QTest::qWaitFor([panel, games] { return panel->processedGameCnt.load() > games / 10 || !panel->isTaskRunning(); },
                    600000);
    const auto start = TreeClock::now();
    tab.couldCloseDown();
    const bool idle = waitClose([panel] { return !panel->isTaskRunning(); }, 60000);
    const double ms = treeMsSince(start);
    (void)QTest::qWaitFor([panel] { return panel->getMode() == 3; }, 10000);
    return idle ? ms : -1;
}

struct ScidFigures {
    double importGamesPerSecond = -1, treeMsMedian = -1;
    long games = -1;
};

// Debian's scid: imports the PGN, then the tree of each position (filter
// search of the board, then the tree statistics), 5 rounds, timed in Tcl.
ScidFigures runScid(const QString& pgn, const std::vector<std::string>& fens, const QString& folder)
{
    ScidFigures figures;
    const char* exe = "/usr/games/tkscid";
    if (access(exe, X_OK) != 0 || access("/usr/bin/xvfb-run", X_OK) != 0) return figures;
    const QString script = folder + "/tree.tcl";
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly)) return figures;
    QByteArray text = "set t0 [clock microseconds]\n"
                      "set base [sc_base create [lindex $argv 1]]\n"
                      "sc_base import $base [lindex $argv 0]\n"
                      "set t1 [clock microseconds]\n"
                      "puts \"games: [sc_base numGames $base]\"\n"
                      "puts \"import_seconds: [expr {($t1 - $t0) / 1e6}]\"\n"
                      "set fens {";
    for (const std::string& fen : fens) text += " {" + QByteArray::fromStdString(fen) + "}";
    text += "}\n"
            "for {set r 0} {$r < 5} {incr r} {\n"
            "  foreach fen $fens {\n"
            "    sc_game new\n"
            "    sc_game startBoard $fen\n"
            "    set t0 [clock microseconds]\n"
            "    sc_filter search $base tree board\n"
            "    sc_tree stats $base tree\n"
            "    puts \"tree_ms: [expr {([clock microseconds] - $t0) / 1e3}]\"\n"
            "  }\n"
            "}\n"
            "sc_base close $base\n"
            "exit\n";
    f.write(text);
    f.close();
    const QString base = folder + "/scid";
    QProcess p;
    p.start("/usr/bin/xvfb-run", {"-a", exe, script, pgn, base});
    if (!p.waitForFinished(3600000)) {
        p.kill();
        p.waitForFinished(5000);
        return figures;
    }
    double importSeconds = -1;
    std::vector<double> treeMs;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("games: ")) figures.games = line.mid(7).toLong();
        else if (line.startsWith("import_seconds: ")) importSeconds = line.mid(16).toDouble();
        else if (line.startsWith("tree_ms: ")) treeMs.push_back(line.mid(9).toDouble());
    }
    if (figures.games > 0 && importSeconds > 0) figures.importGamesPerSecond = figures.games / importSeconds;
    if (!treeMs.empty()) figures.treeMsMedian = qvgbench::median(treeMs);
    return figures;
}

int run(const std::vector<std::string>& args)
{
    std::string db, file;
    int depth = 5, cpu = 0;
    bool compare = false;
    qvgbench::Options options("db-tree");
    options.text("--db", db).text("--file", file).number("--depth", 1, 99, depth).number("--cpu", 0, 1024, cpu);
    if (!options.flag("--compare", compare).read(args)) return 2;
    if (db.empty()) return options.refuse("--db is needed");
    if (!file.empty() && !qvgbench::readableFile(file)) return options.refuse("not a readable file: " + file);
    const QString dbPath = QFileInfo(QString::fromStdString(db)).absoluteFilePath();
    if (!QFileInfo::exists(dbPath) && file.empty())
        return options.refuse("no database at " + db + " and no --file to build it from");

    qvgbench::OffscreenApp app;
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    Settings settings(scratch.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());

    if (!QFileInfo::exists(dbPath)) {
        const auto start = TreeClock::now();
        if (!buildDatabase(file, dbPath)) {
            std::cerr << "Error: cannot build " << db << " from " << file << std::endl;
            return 1;
        }
        qvgbench::report("make_seconds", treeMsSince(start) / 1000);
    }

    kelbo::DbRead main;
    main.openKELBO(dbPath, QString());
    if (!main.mDb.isOpen()) {
        std::cerr << "Error: cannot open " << db << std::endl;
        return 1;
    }
    main.queryInfoTable();
    qvgbench::report("games", main.gameCnt);
    DbTreeWidget tab;
    tab.resize(900, 700);
    tab.cloneDataFrom(&main);
    emit tab.signalAfterLoadingDb(true);

    // One core first, then all (or --cpu); the second build's memory counts.
    const TreeBuild one = buildTree(tab, depth, 1);
    resetPeakRss();
    const TreeBuild all = buildTree(tab, depth, cpu);
    if (!one.ok || !all.ok) {
        std::cerr << "Error: the tree build did not finish" << std::endl;
        return 1;
    }
    const double peak = peakRssMb();
    qvgbench::report("tree_depth", depth);
    qvgbench::report("tree_threads", tab.panel()->pool() ? tab.panel()->pool()->get_thread_count() : 0);
    qvgbench::report("tree_seconds", all.seconds);
    qvgbench::report("tree_games_per_second", static_cast<long long>(all.games / std::max(all.seconds, 1e-9)));
    qvgbench::report("tree_games_per_second_one_core", static_cast<long long>(one.games / std::max(one.seconds, 1e-9)));
    long long rows = -1;
    {
        QSqlQuery q(main.mDb);
        if (q.exec("SELECT count(*) FROM Tree") && q.next()) rows = q.value(0).toLongLong();
    }
    qvgbench::report("tree_rows", rows);
    qvgbench::report("tree_nodes", all.nodes);
    qvgbench::report("peak_rss_mb", peak);
    qvgbench::report("latency_ms_p99", std::max(one.latencyP99, all.latencyP99));

    const std::vector<std::string> fens = mostPlayedLine(main.mDb, main.chessVariant);
    qvgbench::report("tree_query_positions", fens.size());
    qvgbench::report("tree_query_ms_median", queryMedianMs(tab, fens, 10));
    tab.panel()->queryEPDString(QString::fromStdString(fens.front()));
    (void)QTest::qWaitFor([&tab] { return !tab.panel()->isTaskRunning() && tab.panel()->rowsModel()->rowCount() > 0; },
                    60000);
    qvgbench::report("game_list_first_page_ms", firstPageMs(tab));

    const double treeStop = stopMs(tab, depth, cpu, main.gameCnt);
    qvgbench::report("tree_stop_ms", treeStop);
    const qvgbench::DbStatsFigures stats = qvgbench::measureDbStats(dbPath);
    qvgbench::reportDbStats(stats);
    qvgbench::report("stop_ms", std::max(treeStop, stats.stopMs));

    if (compare) {
        QString pgn = QString::fromStdString(file);
        if (pgn.isEmpty()) {
            pgn = scratch.filePath("games.pgn");
            kelbo::Exporter exporter;
            exporter.openKELBO(dbPath, QString());
            exporter.isRunning = true;
            if (!exporter.exportToPGN(pgn, nullptr)) pgn.clear();
        }
        const ScidFigures scid = pgn.isEmpty() ? ScidFigures() : runScid(pgn, fens, scratch.path());
        qvgbench::report("scid_games", scid.games);
        if (scid.importGamesPerSecond > 0) {
            qvgbench::report("scid_import_games_per_second", static_cast<long long>(scid.importGamesPerSecond));
            qvgbench::report("scid_tree_ms_median", scid.treeMsMedian);
        } else {
            qvgbench::report("scid_import_games_per_second", "n/a");
            qvgbench::report("scid_tree_ms_median", "n/a");
        }
    }
    return 0;
}

const qvgbench::Register job("db-tree",
                             "--db D [--file F] [--depth 5] [--cpu N] [--compare]: the position tree of a game "
                             "database (built from F when D is missing) through an offscreen Tree tab; --compare "
                             "also times Debian's scid on the same games",
                             run);

}  // namespace
