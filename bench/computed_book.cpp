// qvg-bench computed-book --method M --max-ply P --engine PROGRAM [--depth D] [--evaluations N]
// Grows an engine-computed book from the start position with a UCI engine
// program and prints its speed beside a plain loop over the same positions
// with the same engine (no tree, no window, no rescans), run in blocks
// between the run's evaluations: nodes, evaluations_per_second,
// bare_uci_per_second, cpu_us_per_evaluation and bare_cpu_us_per_evaluation
// (this process's CPU time), generation_ms, perft_ms (the board's own perft
// to the same ply), their CPU times generation_cpu_ms and perft_cpu_ms, and
// store_ms (one store of the tree). --evaluations stops the run after that
// many results (0: all).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "booktools/computing/bookcomputer.h"
#include "booktools/computing/computedtree.h"
#include "booktools/computing/resumefile.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/pool/playermng.h"
#include "engine/uci/uciengine.h"
#include "game/mng/analysisgamemng.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// User and system time of this process, all threads.
double cpuSeconds()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return use.ru_utime.tv_sec + use.ru_stime.tv_sec + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The same engine program driven over two pipes, nothing between.
class BareUci {
public:
    explicit BareUci(const std::string& program)
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (!spawned) {
            pid = -1;
            ::close(toChild[1]);
            ::close(fromChild[0]);
            return;
        }
        out = ::fdopen(toChild[1], "w");
        in = ::fdopen(fromChild[0], "r");
    }
    ~BareUci()
    {
        if (out) {
            say("quit");
            std::fclose(out);
        }
        if (in) std::fclose(in);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
    bool ok() const { return in && out; }
    void say(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), out);
        std::fflush(out);
    }
    // The handshake; false when the program does not answer it.
    bool start()
    {
        if (!ok()) return false;
        say("uci");
        if (!waitFor("uciok")) return false;
        say("isready");
        return waitFor("readyok");
    }
    // Reads until a line that starts with prefix; false at the end of output.
    bool waitFor(const std::string& prefix)
    {
        char* line = nullptr;
        size_t size = 0;
        bool found = false;
        while (::getline(&line, &size, in) >= 0) {
            if (std::string(line).rfind(prefix, 0) == 0) {
                found = true;
                break;
            }
        }
        std::free(line);
        return found;
    }

private:
    pid_t pid = -1;
    FILE* in = nullptr;
    FILE* out = nullptr;
};

// Records the position of every evaluation and, between two of them, every
// block positions, hands the last block to the plain loop: both see the same
// load on a busy machine, and the loop's time and CPU time are left out of
// the run's.
class BenchComputer : public BookComputer {
public:
    static constexpr size_t block = 200;

    BenchComputer(const std::string& program, int depth) : bare(program), goText("go depth " + std::to_string(depth))
    {
        bareReady = bare.start();
    }
    ~BenchComputer() override { shutdown(); }
    // Wall seconds since the first "go" and CPU seconds since cpuStart, the
    // plain loop's blocks left out (one under way is waited for).
    void runTimes(double cpuStart, double& seconds, double& cpu) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        seconds = secondsSince(first) - bareWall;
        cpu = cpuSeconds() - cpuStart - bareCpu;
    }
    std::string message() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return said;
    }
    // Returns when the run has ended or, with a target, has that many
    // results and no generation under way; woken by the run, not by polling,
    // which would take CPU time from the run.
    void waitForEnd(int64_t target)
    {
        endTarget = target;
        std::unique_lock<std::mutex> lock(endMutex);
        while (!atEnd()) endWake.wait_for(lock, std::chrono::milliseconds(50));
    }
    // The positions not given to the plain loop yet go now (the run over).
    void finishBare()
    {
        std::lock_guard<std::mutex> lock(mutex);
        runBare();
    }
    // The plain loop's evaluations, wall and CPU seconds so far.
    size_t bareCount() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bareDone;
    }
    double bareSeconds() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bareWall;
    }
    double bareCpuSeconds() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bareCpu;
    }

protected:
    void onGo() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (lines.empty()) first = Clock::now();
            if (lines.size() - bareDone >= block) runBare();
        }
        goEngine();
        // Recorded while the engine thinks, off the way from one result to
        // the next "go": the engine's own position command, which it keeps,
        // so that recording costs the run no copy of a board.
        std::string line;
        withEngine([&line](quorvel::Engine* engine) {
            if (auto uci = dynamic_cast<quorvel::UciEngine*>(engine)) {
                line = uci->getPositionString(quorvel::Move::illegalMove);
            }
        });
        std::lock_guard<std::mutex> lock(mutex);
        if (!line.empty() && lines.size() < 100000) lines.push_back(std::move(line));
    }
    void onMessage(const std::string& text, MsgType) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!text.empty()) said = text;
    }
    void onProgress() override
    {
        if (atEnd()) wakeEnd();
    }
    void onUpdateUI() override { wakeEnd(); }

private:
    bool atEnd() const
    {
        const int64_t target = endTarget.load();
        if (getState() != running) return true;
        return target > 0 && evaluated() >= target && (getHeader().method == 0 || !isGenerating());
    }
    void wakeEnd()
    {
        // Taken once, so that a waiter between its check and its wait is woken.
        std::lock_guard<std::mutex> lock(endMutex);
        endWake.notify_all();
    }

    // Lock held.
    void runBare()
    {
        if (!bareReady) return;
        const auto start = Clock::now();
        const double cpu = cpuSeconds();
        for (; bareDone < lines.size(); ++bareDone) {
            bare.say(lines[bareDone]);
            bare.say(goText);
            if (!bare.waitFor("bestmove")) {
                bareReady = false;
                break;
            }
        }
        bareWall += secondsSince(start);
        bareCpu += cpuSeconds() - cpu;
    }

    mutable std::mutex mutex;
    std::vector<std::string> lines;
    Clock::time_point first = Clock::now();
    std::string said;
    BareUci bare;
    const std::string goText;
    bool bareReady = false;
    size_t bareDone = 0;
    double bareWall = 0, bareCpu = 0;
    std::atomic<int64_t> endTarget{0};
    std::mutex endMutex;
    std::condition_variable endWake;
};

int runComputedBook(const std::vector<std::string>& args)
{
    int method = 1, maxPly = 3, depth = 1;
    long long evaluations = 0;
    std::string program;
    qvgbench::Options options("computed-book");
    options.number("--method", 0, 1, method).number("--max-ply", 1, 99, maxPly).text("--engine", program);
    options.number("--depth", 1, 99, depth).number("--evaluations", 0, 1000000000, evaluations);
    if (!options.read(args)) return 2;
    if (!qvgbench::readableFile(program)) return qvgbench::usageError("computed-book", "no engine program: " + program);

    const std::string name = "qvg-bench-computed-book";
    if (!quorvel::configMng.get(name)) {
        auto config = new quorvel::Config;
        config->name = name;
        config->fullName = name;
        config->protocol = quorvel::Protocol::uci;
        config->command = program;
        config->detailsPending = false;
        quorvel::configMng.insert(config, true);
    }
    char folder[] = "/tmp/qvg-bench-book-XXXXXX";
    if (!::mkdtemp(folder)) return qvgbench::usageError("computed-book", "no scratch folder");
    const std::string book = std::string(folder) + "/computed.bin";

    gameMng.startTicking();
    BenchComputer computer(program, depth);
    computer.bookPath = book;
    computer.engineName = name;
    computer.timeControl.setup(quorvel::TimeControlMode::depth, depth, 0, 0, 0);
    computer.prepareFresh(method, maxPly, -30000);
    const double cpuStart = cpuSeconds();
    if (!computer.processing()) return qvgbench::usageError("computed-book", computer.message());
    computer.waitForEnd(evaluations);
    const std::string said = computer.message();
    if (computer.getState() != BookComputer::running && said.rfind("Error: Engine ", 0) == 0) {
        // The plain loop would meet the same engine: the figures of the run alone.
        qvgbench::report("engine_failure", said.substr(7));
        qvgbench::report("evaluations", computer.evaluated());
        std::remove(book.c_str());
        std::remove(computer.getTmpDataPath().c_str());
        ::rmdir(folder);
        return 0;
    }
    double evalSeconds = 0, evalCpu = 0;
    computer.runTimes(cpuStart, evalSeconds, evalCpu);
    const int64_t evaluated = computer.evaluated();
    // A finished run has given its tree away: method 0 then evaluated every node.
    const int64_t nodes = computer.getState() == BookComputer::running ? computer.nodeCount() : evaluated;
    if (computer.getState() == BookComputer::running) computer.stopRun();   // stores the tree
    computer.finishBare();

    // The board's own perft to the same ply, for the generation.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    const auto perftStart = Clock::now();
    const double perftCpuStart = cpuSeconds();
    board->perft(maxPly, 0);
    const double perftSeconds = secondsSince(perftStart);
    const double perftCpu = cpuSeconds() - perftCpuStart;
    // A store of a tree of the run's size when the run ended without one.
    int64_t storeMs = computer.lastStoreMillis();
    if (storeMs == 0 && nodes > 0) {
        std::vector<BNodes> tree(static_cast<size_t>(nodes));
        computedbook::RunHeader header;
        header.method = static_cast<uint8_t>(method);
        header.maxPly = static_cast<uint8_t>(maxPly);
        const auto storeStart = Clock::now();
        computedbook::storeTree(book + ".tmp", header, tree);
        storeMs = static_cast<int64_t>(secondsSince(storeStart) * 1000);
    }

    const size_t bareCount = computer.bareCount();
    const double bare = bareCount / std::max(computer.bareSeconds(), 1e-9);
    const double bareCpu = computer.bareCpuSeconds();
    std::remove(book.c_str());
    std::remove((book + ".tmp").c_str());
    ::rmdir(folder);

    qvgbench::report("method", method);
    qvgbench::report("max_ply", maxPly);
    qvgbench::report("nodes", method == 1 ? computedbook::fullTreeNodes(maxPly) : nodes);
    qvgbench::report("evaluations", evaluated);
    qvgbench::report("evaluations_per_second", static_cast<int64_t>(evaluated / std::max(evalSeconds, 1e-9)));
    qvgbench::report("bare_uci_per_second", static_cast<int64_t>(bare));
    // This process's CPU time per evaluation (all its threads, the run from
    // its start to its end), beside the plain loop's.
    qvgbench::report("cpu_us_per_evaluation", static_cast<int64_t>(evalCpu * 1e6 / std::max<int64_t>(evaluated, 1)));
    qvgbench::report("bare_cpu_us_per_evaluation",
                     static_cast<int64_t>(bareCpu * 1e6 / std::max<size_t>(bareCount, 1)));
    qvgbench::report("generation_ms", computer.generationMillis());
    qvgbench::report("perft_ms", static_cast<int64_t>(perftSeconds * 1000));
    // CPU times, steadier on a busy machine: the generation thread's, and
    // the perft's (the only thread then at work).
    qvgbench::report("generation_cpu_ms", computer.generationCpuMillis());
    qvgbench::report("perft_cpu_ms", static_cast<int64_t>(perftCpu * 1000));
    qvgbench::report("store_ms", storeMs);
    return 0;
}

qvgbench::Register computedBookJob("computed-book",
                                   "--method M --max-ply P --engine PROGRAM [--depth D] [--evaluations N]: "
                                   "engine-computed book speed beside a plain UCI loop",
                                   runComputedBook);

}  // namespace
