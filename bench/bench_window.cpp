// qvg-bench bench-window --command "stockfish bench" [--protocol uci|wb] [--seconds S]
// The benchmark window's run of a command line offscreen: every line shown
// (lines against direct_lines), seconds from Run to the last line in the
// view, and how late the GUI thread answered meanwhile (gui_latency_ms_p99);
// beside it the same command run directly, its output read whole
// (direct_seconds); finished_seconds and lines_at_finish when the window
// saw the program end, and the processor time of the run (cpu_seconds, of
// the GUI thread alone gui_cpu_seconds), which a loaded machine does not
// stretch as it does the wall clock.  With --seconds the program (one that
// may never end, "/usr/bin/yes") runs that long and is stopped with Stop:
// the growth of this process's resident memory meanwhile (rss_growth_mb),
// how long Stop took to end it (stop_seconds) and the children left.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <ctime>

#include <unistd.h>

#include "bench/benchjob.h"
#include "bench/childrun.h"
#include "bench/latencyprobe.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/toolengines/benchmarkengine.h"
#include "tools/benchmark/benchmarkwidget.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of this process or of the calling thread: what the run
// cost, whatever else the cores were busy with.
double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The window runs the program for the seconds given, then Stop ends it; in
// the caller's application, with its settings and scratch folder.
int runForSeconds(const std::string& program, const std::string& commandLine, quorvel::Protocol protocol,
                  int seconds, const QTemporaryDir& scratch)
{
    auto config = new quorvel::Config;
    config->name = config->fullName = "Bench";
    config->command = program;
    config->protocol = protocol;
    config->detailsPending = false;
    config->workingFolder = scratch.path().toStdString();
    quorvel::configMng.setJsonPath(scratch.filePath("engines.json").toStdString());
    quorvel::configMng.insert(config, true);

    double before = 0, peak = 0, stopSeconds = 0;
    int viewBlocks = 0;
    bool stopped = false;
    {
        BenchmarkWidget w;
        w.resize(900, 700);
        w.show();
        w.findChild<QTableView*>("tableView")->selectRow(0);
        w.findChild<QLineEdit*>("lineEdit")->setText(QString::fromStdString(commandLine));
        w.setupUI();
        QCoreApplication::processEvents();
        before = residentMb();
        peak = before;
        auto run = w.findChild<QPushButton*>("runBtn");
        run->click();
        const auto start = Clock::now();
        qvgbench::waitUntil([&] {
            peak = std::max(peak, residentMb());
            return secondsSince(start) >= seconds || !w.isRunning();
        }, seconds * 1000 + 1000);
        const auto stopAt = Clock::now();
        if (w.isRunning()) run->click();
        stopped = qvgbench::waitUntil([&] {
            peak = std::max(peak, residentMb());
            return w.parkedCount() == 0 && qvgbench::childProcesses(std::string()) == 0;
        }, 10000);
        stopSeconds = secondsSince(stopAt);
        viewBlocks = w.findChild<QPlainTextEdit*>("plainTextEdit")->document()->blockCount();
    }
    quorvel::configMng.clear();
    qvgbench::report("command", commandLine);
    qvgbench::report("seconds", seconds);
    qvgbench::report("rss_before_mb", before);
    qvgbench::report("rss_growth_mb", peak - before);
    qvgbench::report("view_blocks", viewBlocks);
    qvgbench::report("stop_seconds", stopSeconds);
    qvgbench::report("processes_left", qvgbench::childProcesses(std::string()));
    return stopped ? 0 : 1;
}

int runBenchWindow(const std::vector<std::string>& args)
{
    std::string command, protocolName = "uci";
    long long runSeconds = 0;
    qvgbench::Options options("bench-window");
    if (!options.text("--command", command).text("--protocol", protocolName).number("--seconds", 1, 3600, runSeconds)
             .read(args))
        return 2;
    auto words = quorvel::BenchmarkEngine::splitCommandLine(command);
    if (words.empty()) return options.refuse("--command wants a command line");
    // The window runs a program by its path (a configuration's command).
    QString program = QStandardPaths::findExecutable(QString::fromStdString(words[0]));
    if (program.isEmpty()) program = QStandardPaths::findExecutable(QString::fromStdString(words[0]), {"/usr/games"});
    if (program.isEmpty()) return options.refuse("no program " + words[0]);
    words[0] = program.toStdString();
    std::string commandLine = "\"" + words[0] + "\"";
    for (size_t i = 1; i < words.size(); i++) commandLine += " \"" + words[i] + "\"";
    const auto protocol = protocolName == "wb" ? quorvel::Protocol::wb : quorvel::Protocol::uci;

    qvgbench::OffscreenApp app;
    QTemporaryDir scratch;
    Settings settings(scratch.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());

    if (runSeconds > 0) return runForSeconds(words[0], commandLine, protocol, int(runSeconds), scratch);

    // Direct: the program's output read whole, both streams.
    QStringList arguments;
    for (size_t i = 1; i < words.size(); i++) arguments << QString::fromStdString(words[i]);
    QProcess direct;
    direct.setProcessChannelMode(QProcess::MergedChannels);
    auto start = Clock::now();
    direct.start(QString::fromStdString(words[0]), arguments);
    if (!direct.waitForFinished(3600 * 1000)) {
        std::cerr << "bench-window: " << command << " did not run\n";
        return 1;
    }
    const double directSeconds = secondsSince(start);
    QString directText = QString::fromUtf8(direct.readAll());
    if (directText.endsWith('\n')) directText.chop(1);
    const int directLines = directText.isEmpty() ? 0 : directText.count('\n') + 1;

    auto config = new quorvel::Config;
    config->name = config->fullName = "Bench";
    config->command = words[0];
    config->protocol = protocol;
    config->detailsPending = false;
    config->workingFolder = scratch.path().toStdString();
    quorvel::configMng.setJsonPath(scratch.filePath("engines.json").toStdString());
    quorvel::configMng.insert(config, true);

    int shown = 0;
    double seconds = 0, finishedSeconds = 0, cpuUsed = 0, guiCpuUsed = 0;
    int linesAtFinish = 0;
    qvgbench::LatencyProbe probe;
    {
        BenchmarkWidget w;
        w.resize(900, 700);
        w.show();
        auto table = w.findChild<QTableView*>("tableView");
        table->selectRow(0);
        w.findChild<QLineEdit*>("lineEdit")->setText(QString::fromStdString(commandLine));
        w.setupUI();
        auto out = w.findChild<QPlainTextEdit*>("plainTextEdit");
        probe.start();
        const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), guiCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        start = Clock::now();
        w.findChild<QPushButton*>("runBtn")->click();
        // A text block of the view holds several lines, between line
        // separators; blocks only come after the last, so each is counted once.
        QTextBlock counted;
        int lines = 0;
        auto lineCount = [&] {
            const QTextDocument* doc = out->document();
            if (doc->isEmpty()) return 0;
            for (QTextBlock b = counted.isValid() ? counted.next() : doc->begin(); b.isValid(); b = b.next()) {
                lines += b.text().count(QChar::LineSeparator) + 1;
                counted = b;
            }
            return lines;
        };
        bool ended = qvgbench::waitUntil([&] { return !w.isRunning(); }, 3600 * 1000);
        finishedSeconds = secondsSince(start);
        linesAtFinish = lineCount();
        // The last lines may still be on their way when the finish is seen.
        ended = ended && qvgbench::waitUntil([&] { return lineCount() >= directLines; }, 10000);
        seconds = secondsSince(start);
        cpuUsed = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
        guiCpuUsed = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - guiCpu;
        probe.stop();
        QCoreApplication::sendPostedEvents();
        shown = lineCount();
        if (!ended) std::cerr << "bench-window: the run did not end with every line shown\n";
    }
    quorvel::configMng.clear();

    qvgbench::report("command", command);
    qvgbench::report("lines", shown);
    qvgbench::report("direct_lines", directLines);
    qvgbench::report("seconds", seconds);
    qvgbench::report("direct_seconds", directSeconds);
    qvgbench::report("finished_seconds", finishedSeconds);
    qvgbench::report("lines_at_finish", linesAtFinish);
    qvgbench::report("cpu_seconds", cpuUsed);
    qvgbench::report("gui_cpu_seconds", guiCpuUsed);
    qvgbench::report("gui_latency_ms_p99", probe.p99());
    qvgbench::report("gui_latency_ms_max", probe.max());
    return 0;
}

const qvgbench::Register benchWindowJob("bench-window",
                                        "--command \"PROGRAM ARGS\" [--protocol uci|wb] [--seconds S]: the benchmark "
                                        "window's run",
                                        runBenchWindow);

}  // namespace
