// testsuite: the test-suite window's run offscreen over an EPD file, and in
// the same run a plain driver of the same searches (C engine processes,
// "ucinewgame", one search per position, the best move against "bm").
// testsuite-load: loading many positions, the state text out and in, and
// the detail table's reset.
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "core/base/helpers.h"
#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "tools/testsuite/testsuitemng.h"
#include "tools/testsuite/testsuitemodels.h"
#include "tools/testsuite/testsuitewidget.h"
#include "uikit/settings/settings.h"

namespace {

using SuiteClock = std::chrono::steady_clock;

double suiteSecondsSince(SuiteClock::time_point start)
{
    return std::chrono::duration<double>(SuiteClock::now() - start).count();
}

// A name with a slash is returned as it stands, without a check that it exists. A bare name is
// looked for in the three folders in order, and an empty string means it was found in none; PATH
// is not consulted.
std::string suiteFindProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos) return name;
    for (const char* dir : {"/usr/games/", "/usr/bin/", "/usr/local/bin/"}) {
        const std::string path = dir + name;
        if (QFile::exists(QString::fromStdString(path))) return path;
    }
    return std::string();
}

// One UCI engine on pipes, for the plain driver.
class SuiteUci {
public:
    // Starts the process and goes through the UCI handshake. The option is sent only after
    // "uciok", and "readyok" confirms that the engine has dealt with it before the first search.
    // Any wait that runs out gives false, and the destructor then ends a process that is still
    // running.
    bool start(const std::string& program)
    {
        process.start(QString::fromStdString(program), QStringList());
        if (!process.waitForStarted(20000)) return false;
        send("uci");
        if (waitFor("uciok", 30000).empty()) return false;
        send("setoption name Threads value 1");
        send("isready");
        return !waitFor("readyok", 30000).empty();
    }
    ~SuiteUci()
    {
        if (process.state() == QProcess::NotRunning) return;
        send("quit");
        // The engine gets three seconds to leave by itself before it is killed. The second wait
        // collects a killed process, so that the QProcess is not destroyed while its child still
        // runs.
        if (!process.waitForFinished(3000)) process.kill();
        process.waitForFinished(3000);
    }
    void send(const std::string& line)
    {
        process.write((line + "\n").c_str());
        // Worker threads run no event loop that would write the buffered bytes, so they are pushed
        // out here.
        process.waitForBytesWritten(1000);
    }
    // Returns the first line that begins with prefix and drops the lines before it, such as the
    // search's "info" output. An empty string means that the time ran out or the engine ended.
    // Complete lines are read before either is tested, so an answer that came just before the
    // engine's exit is still found.
    std::string waitFor(const std::string& prefix, int timeoutMs)
    {
        const auto end = SuiteClock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            while (process.canReadLine()) {
                const std::string line = process.readLine().trimmed().toStdString();
                if (line.rfind(prefix, 0) == 0) return line;
            }
            if (SuiteClock::now() > end || process.state() == QProcess::NotRunning) return std::string();
            process.waitForReadyRead(100);
        }
    }

private:
    QProcess process;
};

struct SuitePosition {
    std::string fen;
    std::vector<std::string> best;   // coordinate texts
};

// The plain driver: solved positions and seconds for one engine.
std::pair<int, double> suiteScript(const std::string& program, const std::vector<SuitePosition>& positions,
                                   const std::string& go, int concurrency, int answerBoundMs)
{
    // Shared by the workers: next++ hands each index to one worker only, so a free engine takes
    // the next position and none is searched twice.
    std::atomic<size_t> next{0};
    std::atomic<int> solved{0};
    const auto start = SuiteClock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < concurrency; ++t) {
        threads.emplace_back([&] {
            // Created inside the thread, because a QProcess has to be used in the thread it
            // belongs to. Engine start and shutdown both fall within the measured seconds, as the
            // clock starts before the threads and is read after the joins.
            SuiteUci engine;
            // A worker whose engine does not start drops out and leaves the positions to the
            // others. If none starts, the result is zero solved.
            if (!engine.start(program)) return;
            for (size_t i; (i = next++) < positions.size();) {
                engine.send("ucinewgame");
                engine.send("position fen " + positions[i].fen);
                engine.send(go);
                const std::string best = engine.waitFor("bestmove", answerBoundMs);
                // An engine that stopped answering gets no more positions.
                if (best.empty()) return;
                // From "bestmove e2e4 ponder e7e5" word takes "bestmove" and move takes "e2e4";
                // the rest is ignored.
                std::istringstream words(best);
                std::string word, move;
                words >> word >> move;
                for (const auto& b : positions[i].best) solved += b == move;
            }
        });
    }
    for (auto& t : threads) t.join();
    return {solved.load(), suiteSecondsSince(start)};
}

// Makes the program known to the engine configurations under name, which is how the window's
// settings refer to it. A name already there counts as success and keeps the configuration it has.
bool suiteRegister(const std::string& name, const std::string& program)
{
    if (quorvel::configMng.get(name)) return true;
    auto config = new quorvel::Config;
    config->name = name;
    config->fullName = name;
    config->protocol = quorvel::Protocol::uci;
    config->command = program;
    config->detailsPending = false;
    return quorvel::configMng.insert(config, true);
}

// Runs the suite in the window first, copies its results and positions out, then gives the same
// positions and search limit to the plain driver. Returns 2 for refused options and 1 when the
// scratch folder or an engine's registration fails.
int runSuite(const std::vector<std::string>& args)
{
    std::string epd, engineList, treat = "new";
    long long nodes = 0, movetime = 0, depth = 0;
    int concurrency = 1, extraPly = 1000;
    qvgbench::Options options("testsuite");
    options.text("--epd", epd).text("--engines", engineList).number("--nodes", 1, 1000000000, nodes);
    options.number("--movetime", 1, 3600000, movetime).number("--depth", 1, 200, depth);
    options.number("--concurrency", 1, 256, concurrency).number("--extra-ply", 0, 1000, extraPly);
    if (!options.text("--treat", treat).read(args)) return 2;
    if (epd.empty() || !qvgbench::readableFile(epd)) return options.refuse("--epd needs a readable file");
    if (engineList.empty()) return options.refuse("--engines is needed");
    // Each range starts at 1, so a value above zero means the option was given. The sum counts
    // them: --nodes with --depth makes 2 and is refused, as is none at all.
    if ((nodes > 0) + (movetime > 0) + (depth > 0) != 1) return options.refuse("one of --nodes, --movetime, --depth");
    if (treat != "new" && treat != "clear") return options.refuse("--treat is new or clear");

    qvgbench::OffscreenApp app;
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    recoverMode = false;
    // The settings file lies in the scratch folder. settings is declared after scratch and so is
    // destroyed first, while the folder still exists.
    Settings settings(scratch.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());

    // names, programs and later solved run in parallel: index e means the same engine in each, in
    // the order of --engines.
    std::vector<std::string> names, programs;
    QStringList configNames;
    for (const auto& piece : quorvel::splitString(engineList, ',')) {
        const std::string program = suiteFindProgram(piece);
        if (program.empty()) return options.refuse("no such program: " + piece);
        // "/opt/foo" becomes "bench-foo". Without a slash rfind gives npos, and npos + 1 wraps to
        // 0, so the whole text is kept.
        const std::string name = "bench-" + piece.substr(piece.rfind('/') + 1);
        if (!suiteRegister(name, program)) return 1;
        names.push_back(name);
        programs.push_back(program);
        configNames << QString::fromStdString(name);
    }

    // A reference to the manager's own timer, so the setup below changes it in place. go says the
    // same limit in UCI words for the plain driver; the two must stay equal or the comparison
    // means nothing.
    quorvel::TimeControllerRecord& timer = testSuiteMng.timer;
    std::string go;
    if (nodes > 0) {
        timer.timeController.setup(quorvel::TimeControlMode::nodes, static_cast<int>(nodes), 0, 0, 0);
        go = "go nodes " + std::to_string(nodes);
    } else if (movetime > 0) {
        // The timer takes seconds and UCI takes milliseconds: 1500 becomes 1.5 here and "go
        // movetime 1500" below.
        timer.timeController.setup(quorvel::TimeControlMode::movetime, 0, movetime / 1000.0, 0, 0);
        go = "go movetime " + std::to_string(movetime);
    } else {
        timer.timeController.setup(quorvel::TimeControlMode::depth, static_cast<int>(depth), 0, 0, 0);
        go = "go depth " + std::to_string(depth);
    }
    // File, engines and limits reach the window through these settings and the manager, not
    // through its constructor, so they are filled in before it is built.
    settings.testsuite_path = QString::fromStdString(epd);
    settings.testsuite_engines = configNames;
    settings.testsuite_concurrency = concurrency;
    settings.testsuite_extraPly = extraPly;
    settings.testsuite_bestmoveMode = true;
    settings.testsuite_timer = QString::fromStdString(timer.saveToJsonString());

    double seconds = 0, idle = 0;
    QString failure;
    std::vector<int> solved;
    std::vector<SuitePosition> positions;
    {
        // The window lives only in this block and is gone before the plain driver starts its
        // engines. Whatever the report needs later is therefore copied out before the block ends.
        auto window = std::make_unique<TestSuiteWidget>(nullptr);
        // Found by object name: if the box is renamed in the window, findChild returns null here.
        // The choice has to be made before the click that starts the run.
        window->findChild<QComboBox*>("treatComboBox")
            ->setCurrentIndex(treat == "new" ? TestSuiteWidget::treatNewInstance : TestSuiteWidget::treatClearHash);
        window->show();
        const auto start = SuiteClock::now();
        window->on_controlBtn_clicked();
        {
            // The window's loop sleeps until an event comes, as in the
            // program: a polling wait would take processor time from the
            // engines.  The end of the run wakes it; the slow check only
            // catches an end that comes another way.
            QEventLoop loop;
            // Queued, so that a stop signalled before exec() is not lost: the quit is delivered
            // once the loop runs.
            QObject::connect(window.get(), &TestSuiteWidget::signalStopWorking, &loop, &QEventLoop::quit,
                             Qt::QueuedConnection);
            QTimer check;
            QObject::connect(&check, &QTimer::timeout, &loop, [&loop] {
                if (testSuiteMng.status != 1) loop.quit();
            });
            check.start(250);
            // A run that is already over, or never started, is not waited for.
            if (testSuiteMng.status == 1) loop.exec();
        }
        seconds = suiteSecondsSince(start);
        failure = window->engineFailure();
        // Held to the end of the block, over the records and the counts. It is declared after
        // window, so it is released before the window is destroyed.
        std::lock_guard<std::recursive_mutex> lock(testSuiteMng.dataMutex);
        long long busyMs = 0;
        for (const TestSuiteRecord* r : testSuiteMng.records) {
            for (const auto& entry : r->engineResultMap) busyMs += entry.second.getAllElapsed();
            SuitePosition p;
            // The record's text is taken as the four EPD fields; the two move counters make it a
            // full FEN for "position fen".
            p.fen = r->fen.toStdString() + " 0 1";
            // The moves are written in coordinate form because the plain driver compares them as
            // text with the engine's answer.
            for (const auto& m : r->bestMoveList)
                p.best.push_back(m.toCoordinateString(quorvel::ChessVariant::standard, quorvel::moveFormat, false));
            positions.push_back(p);
        }
        for (size_t e = 0; e < names.size(); ++e) solved.push_back(testSuiteMng.getCorrectCnt(static_cast<int>(e), true));
        // The share of engine time not spent on searches. With concurrency 4 over 10 seconds there
        // are 40000 ms to fill; 36000 ms of search leave 0.1. The lower bound of 1.0 avoids a
        // division by zero. The result can fall below zero, which the report cuts off.
        idle = 1.0 - busyMs / std::max(1.0, seconds * 1000.0 * concurrency);
    }

    if (!failure.isEmpty()) {
        // The script would meet the same engine: the figures of the run alone.
        qvgbench::report("engine_failure", failure.toStdString());
        for (size_t e = 0; e < names.size(); ++e) qvgbench::report("solved_" + names[e], solved[e]);
        qvgbench::report("seconds", seconds);
        return 0;
    }
    int solvedSum = 0, scriptSum = 0;
    double scriptSeconds = 0;
    // The engines run one after another, each with the full concurrency, and their seconds are
    // added up. An answer may take 30 seconds beyond the movetime, so 2000 ms gives a bound of
    // 32000; with nodes or depth it is ten minutes.
    for (size_t e = 0; e < names.size(); ++e) {
        const auto script = suiteScript(programs[e], positions, go, concurrency,
                                        movetime > 0 ? int(movetime) + 30000 : 600000);
        qvgbench::report("solved_" + names[e], solved[e]);
        qvgbench::report("script_solved_" + names[e], script.first);
        solvedSum += solved[e];
        scriptSum += script.first;
        scriptSeconds += script.second;
    }
    qvgbench::report("positions", positions.size());
    qvgbench::report("solved", solvedSum);
    qvgbench::report("script_solved", scriptSum);
    qvgbench::report("seconds", seconds);
    qvgbench::report("script_seconds", scriptSeconds);
    qvgbench::report("engine_idle_fraction", std::max(0.0, idle));
    return 0;
}

// Positions of random legal games, "bm" the move played from them.
QStringList suiteRandomPositions(int count)
{
    QStringList lines;
    // The fixed seed makes the same suite for the same count.
    std::mt19937 rng(2051);
    std::unique_ptr<quorvel::BoardCore> b(quorvel::createBoard(quorvel::ChessVariant::standard));
    while (lines.size() < count) {
        b->newGame("");
        // 10 to 69 plies, though mate, stalemate or a full list ends a game sooner.
        const int plies = 10 + static_cast<int>(rng() % 60);
        for (int ply = 0; ply < plies && lines.size() < count; ++ply) {
            std::vector<quorvel::MoveFull> moves;
            b->genLegalOnly(moves, b->side);
            if (moves.empty()) break;
            // The FEN must be read before the move is made, and the SAN after it, since that text
            // is built for the last move in the history.
            const std::string fen = b->getFen(false, false);
            const quorvel::MoveFull m = moves[rng() % moves.size()];
            b->make(m);
            b->createSanStringForLastMove(quorvel::moveFormat);
            const std::string san = b->getHistAt(static_cast<int>(b->histList.size()) - 1).moveString;
            // Takes plies 4, 9, 14 and so on: a game of 10 plies gives two lines, one of 69 gives
            // thirteen. Only the first four FEN fields are kept, as EPD has no move counters, and
            // the ids count up from g0.
            if (ply % 5 == 4)
                lines << QString("%1 bm %2; id \"g%3\";")
                             .arg(QString::fromStdString(fen).section(' ', 0, 3), QString::fromStdString(san))
                             .arg(lines.size());
        }
    }
    return lines;
}

// Times three steps apart from each other: loading the file, the state text out and in, and the
// table's reset. Making and writing the positions is not timed.
int runLoad(const std::vector<std::string>& args)
{
    int count = 100000;
    qvgbench::Options options("testsuite-load");
    if (!options.number("--positions", 1, 10000000, count).read(args)) return 2;
    qvgbench::OffscreenApp app;
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    recoverMode = false;
    Settings settings(scratch.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());

    const QString path = scratch.filePath("suite.epd");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return 1;
        // Declared after f and so destroyed first, which flushes the text before the file closes.
        // Both are finished before loadPath reads the file.
        QTextStream out(&f);
        for (const QString& line : suiteRandomPositions(count)) out << line << "\n";
    }

    auto start = SuiteClock::now();
    testSuiteMng.loadPath(quorvel::ChessVariant::standard, path);
    qvgbench::report("load_seconds", suiteSecondsSince(start));
    qvgbench::report("positions", testSuiteMng.recordCount());

    start = SuiteClock::now();
    const std::string text = quorvel::JsonSavable::jsonText(testSuiteMng.createJsonForSaving(), true);
    // A second, empty manager reads the text back, so state_positions counts what came through the
    // text and not the records already loaded.
    TestSuiteMng back;
    back.loadFromJsonString(text, false);
    qvgbench::report("state_seconds", suiteSecondsSince(start));
    qvgbench::report("state_positions", back.recordCount());

    QTableView view;
    TestSuiteDetailTableModel model;
    view.setModel(&model);
    view.resize(900, 600);
    view.show();
    // Lets the view finish its first showing, so that reset_ms does not include it.
    QCoreApplication::processEvents();
    start = SuiteClock::now();
    model.reset();
    // The view answers a reset partly through posted events; handling them here brings that work
    // into the measured time.
    QCoreApplication::processEvents();
    qvgbench::report("reset_ms", suiteSecondsSince(start) * 1000);
    return 0;
}

// The limits stand as alternatives because runSuite accepts exactly one. Left out, --concurrency
// is 1, --extra-ply 1000 and --treat new.
const qvgbench::Register regSuite(
    "testsuite",
    "--epd F --engines E[,E2] (--nodes N | --movetime MS | --depth D) --concurrency C [--extra-ply K] "
    "[--treat new|clear]: the window's run and a plain driver (solved, seconds, script_solved, script_seconds)",
    runSuite);
const qvgbench::Register regLoad("testsuite-load",
                                 "--positions N: load_seconds, state_seconds (state text out and in), reset_ms",
                                 runLoad);

}  // namespace
