// qvg-bench perft-window --fen F --depth D --threads T [--chess960] [--rounds R]
// The perft window's job and output path offscreen: nodes, seconds, nps;
// beside it the same job with no window (core_nps), the same window run on
// one thread (speedup = nps over that) and Stockfish's "go perft" of the
// same position and depth (stockfish_nps). The window and the bare job take
// turns over R rounds (3 unless given), after a warm-up count, and the
// fastest run of each kind counts: the order of the runs, a cold start or
// another program's burst on the shared cores then favour neither side.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bench/benchjob.h"
#include "bench/childrun.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/perft.h"
#include "tools/perft/perftwidget.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Steady clock time, so a change of the system time during a run does not distort it.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ok starts as false, so a run that returns early counts as failed with no further step.
struct PerftRun {
    unsigned long long nodes = 0;
    double seconds = 0;
    double cpuSeconds = 0;   // of the whole process during the run
    bool ok = false;
};

// Adds up the time of all threads in this process: four threads busy for one second give about 4.
// A Stockfish child process is not included.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The fastest of several runs of one kind; a run that failed spoils them all.
struct Fastest {
    PerftRun best;
    bool any = false, failed = false;
    // Runs of 2.0 and 1.5 seconds leave the second as best. A failed run sets a mark that later
    // good runs do not clear, so ok() stays false from then on.
    void keep(const PerftRun& r)
    {
        if (!r.ok) failed = true;
        if (r.ok && (!any || r.seconds < best.seconds)) best = r;
        any = any || r.ok;
    }
    // Also false when no run was kept at all.
    bool ok() const { return any && !failed; }
};

// The window: fields set, Start pressed, until it is back at Start.
PerftRun windowRun(const QString& fen, bool chess960, int depth, int threads)
{
    PerftRun r;
    PerftWidget w;
    // The controls are found by object name, so a name changed in the window's form has to change
    // here too.
    w.findChild<QRadioButton*>(chess960 ? "chess960RadioButton" : "stdRadioButton")->setChecked(true);
    w.findChild<QLineEdit*>("fenLineEdit")->setText(fen);
    w.findChild<QSpinBox*>("coreSpinBox")->setValue(threads);
    // The same depth in both fields makes the window count one depth only.
    w.findChild<QSpinBox*>("depthFromSpinBox")->setValue(depth);
    w.findChild<QSpinBox*>("depthToSpinBox")->setValue(depth);
    auto out = w.findChild<QPlainTextEdit*>("plainTextEdit");
    const double cpu = processCpuSeconds();
    const auto start = Clock::now();
    w.findChild<QPushButton*>("runBtn")->click();
    // Waits until the window is neither running nor holding a job, for an hour at most; running
    // out of time leaves ok false.
    r.ok = qvgbench::waitUntil([&] { return !w.isRunning() && !w.hasJob(); }, 3600 * 1000);
    r.seconds = secondsSince(start);
    r.cpuSeconds = processCpuSeconds() - cpu;
    // Delivers output still waiting in the event queue, so the text is complete before it is read.
    // The clock was read above, so this does not count.
    QCoreApplication::sendPostedEvents();
    const QString text = out->toPlainText();
    // Takes what follows the first mark, up to the end of its line: "Total nodes: 4865609" gives
    // 4865609. Text without the mark gives 0.
    r.nodes = text.section("Total nodes: ", 1, 1).section('\n', 0, 0).toULongLong();
    return r;
}

// The same job with nothing listening.
PerftRun coreRun(const std::string& fen, bool chess960, int depth, int threads)
{
    // The callbacks below write to these locals. job is declared after them and so destroyed
    // before them.
    PerftRun r;
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    quorvel::Perft job(chess960 ? quorvel::ChessVariant::chess960 : quorvel::ChessVariant::standard, fen, depth, depth,
                       threads, [&](const std::string& text, int) {
                           const auto p = text.find("Total nodes: ");
                           // 13 is the length of "Total nodes: ", so the number starts there;
                           // stoull stops at the first character that is no digit.
                           if (p != std::string::npos) r.nodes = std::stoull(text.substr(p + 13));
                       });
    // Installed before kickStart, so even a very short job cannot end unnoticed. Only a completed
    // count is ok; any other end still wakes the waiting thread.
    job.setEndReport([&](quorvel::Perft::End how) {
        std::lock_guard<std::mutex> lock(m);
        r.ok = how == quorvel::Perft::End::completed;
        ended = true;
        cv.notify_all();
    });
    const double cpu = processCpuSeconds();
    const auto start = Clock::now();
    job.kickStart();
    std::unique_lock<std::mutex> lock(m);
    // The condition is tested before sleeping, so a job that ended before this line does not leave
    // the wait hanging.
    cv.wait(lock, [&] { return ended; });
    r.seconds = secondsSince(start);
    r.cpuSeconds = processCpuSeconds() - cpu;
    return r;
}

// A comparison value only: a missing program, a failed start or no answer gives a run that is not
// ok, and the job then prints 0 for it.
PerftRun stockfishRun(const std::string& fen, bool chess960, int depth)
{
    PerftRun r;
    QString program = QStandardPaths::findExecutable("stockfish");
    // Second try in a folder that is often not in PATH.
    if (program.isEmpty()) program = QStandardPaths::findExecutable("stockfish", {"/usr/games"});
    if (program.isEmpty()) return r;
    QProcess sf;
    sf.start(program, QStringList());
    if (!sf.waitForStarted(10000)) return r;
    QByteArray all;
    // Collects all output in one buffer and searches the whole of it, so a word that arrived
    // together with an earlier answer is found at once. Reads in slices of 100 ms to keep to the
    // time limit.
    auto readUntil = [&](const char* word, int ms) {
        const auto start = Clock::now();
        while (!all.contains(word) && secondsSince(start) * 1000 < ms) {
            sf.waitForReadyRead(100);
            all += sf.readAll();
        }
        return all.contains(word);
    };
    sf.write("uci\n");
    if (!readUntil("uciok", 10000)) return r;
    // Sent before the position, so that its castling rights are read by Chess960 rules.
    if (chess960) sf.write("setoption name UCI_Chess960 value true\n");
    sf.write(("position fen " + fen + "\nisready\n").c_str());
    // readyok confirms that the engine has taken in the position, so the clock below starts with
    // the count itself.
    if (!readUntil("readyok", 10000)) return r;
    const auto start = Clock::now();
    sf.write(("go perft " + std::to_string(depth) + "\n").c_str());
    r.ok = readUntil("Nodes searched", 3600 * 1000);
    r.seconds = secondsSince(start);
    readUntil("\n\n", 1000);
    const QString text = QString::fromUtf8(all);
    r.nodes = text.section("Nodes searched: ", 1, 1).section('\n', 0, 0).trimmed().toULongLong();
    sf.write("quit\n");
    // Gives the engine time to leave by itself; a QProcess destroyed while its program runs kills
    // it.
    sf.waitForFinished(5000);
    return r;
}

int runPerftWindow(const std::vector<std::string>& args)
{
    std::string fen;
    int depth = 5, threads = 1, rounds = 3;
    bool chess960 = false;
    // hardware_concurrency may give 0, which counts as one core. Eight cores allow up to 32
    // threads.
    const long long maxThreads = std::max(1u, std::thread::hardware_concurrency()) * 4LL;
    qvgbench::Options options("perft-window");
    options.text("--fen", fen).number("--depth", 1, 12, depth).number("--threads", 1, maxThreads, threads);
    options.number("--rounds", 1, 20, rounds);
    if (!options.flag("--chess960", chess960).read(args)) return 2;
    {
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(
            chess960 ? quorvel::ChessVariant::chess960 : quorvel::ChessVariant::standard));
        board->newGame(fen);
        if (!board->isValid()) return options.refuse("refused position: " + board->positionError());
        // The board's own FEN replaces the text given, so window, bare job and Stockfish all count
        // the same position, also when --fen was left out.
        fen = board->getFen(false, false);
    }
    qvgbench::OffscreenApp app;
    QTemporaryDir scratch;
    Settings settings(scratch.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());

    const QString windowFen = QString::fromStdString(fen);
    // Caches, the threads' stacks and the cores' clocks up before anything counts.
    coreRun(fen, chess960, std::max(1, depth - 1), threads);
    Fastest windows, cores, ones;
    // Three rounds run as window, core; core, window; window, core.
    for (int round = 0; round < rounds; round++) {
        if (round % 2 == 0) {
            windows.keep(windowRun(windowFen, chess960, depth, threads));
            cores.keep(coreRun(fen, chess960, depth, threads));
        } else {
            cores.keep(coreRun(fen, chess960, depth, threads));
            windows.keep(windowRun(windowFen, chess960, depth, threads));
        }
        if (threads > 1) ones.keep(windowRun(windowFen, chess960, depth, 1));
    }
    // With one thread the window run is already the one-thread run, so it is reused and speedup
    // comes out as 1.
    if (threads == 1) ones = windows;
    const PerftRun sf = stockfishRun(fen, chess960, depth);
    // Stockfish is not checked here, so the job succeeds without it.
    if (!windows.ok() || !cores.ok() || !ones.ok()) {
        std::cerr << "perft-window: a count did not end\n";
        return 1;
    }
    const PerftRun& window = windows.best;
    const PerftRun& core = cores.best;
    const PerftRun& one = ones.best;
    // The lower bound on the time prevents a division by zero: 4865609 nodes in 0.5 seconds give
    // 9731218.
    auto nps = [](const PerftRun& r) { return static_cast<unsigned long long>(r.nodes / std::max(r.seconds, 1e-9)); };
    qvgbench::report("fen", fen);
    qvgbench::report("depth", depth);
    qvgbench::report("threads", threads);
    qvgbench::report("rounds", rounds);
    qvgbench::report("nodes", window.nodes);
    qvgbench::report("seconds", window.seconds);
    qvgbench::report("cpu_seconds", window.cpuSeconds);
    qvgbench::report("nps", nps(window));
    qvgbench::report("core_nodes", core.nodes);
    qvgbench::report("core_seconds", core.seconds);
    qvgbench::report("core_cpu_seconds", core.cpuSeconds);
    qvgbench::report("core_nps", nps(core));
    qvgbench::report("nps_over_core", static_cast<double>(nps(window)) / std::max(1ULL, nps(core)));
    qvgbench::report("one_thread_seconds", one.seconds);
    qvgbench::report("one_thread_cpu_seconds", one.cpuSeconds);
    // Times can be compared directly because both runs count the same tree: 8 seconds on one
    // thread against 2 give 4.
    qvgbench::report("speedup", one.seconds / std::max(window.seconds, 1e-9));
    qvgbench::report("stockfish_nodes", sf.ok ? sf.nodes : 0);
    qvgbench::report("stockfish_nps", sf.ok ? nps(sf) : 0);
    return 0;
}

const qvgbench::Register perftWindowJob("perft-window",
                                        "--fen FEN --depth N --threads T [--chess960] [--rounds R]: the perft window's run",
                                        runPerftWindow);

}  // namespace
