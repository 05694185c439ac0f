// qvg-bench puzzles --input F --engine E --concurrency C --depth D --verify V
// Runs a puzzle job over the games of F with C engines E (puzzles that must
// stay unique up to depth V, searched from depth D), logs every search it
// starts, then replays those searches on C plain engine processes driven
// directly: the job's own cost is what it takes beyond the replay. Each
// replay process gets what one of the job's engines got, in its order:
// each position as the line played from its game's start, and the same
// clearings of the hash, so both do the same searches from the same hash.
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchjob.h"
#include "bench/childrun.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "tools/puzzle/puzzleanalyser.h"
#include "tools/puzzle/puzzlegenerator.h"

namespace {

struct Search {
    std::string position;  // the UCI "position" command
    int depth;
    int multiPv;
    bool hashCleared;  // just before it
};

// CPU seconds of this process.
double selfCpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// CPU seconds a running process has used, from /proc; 0 when it is gone.
double processCpuSeconds(long long pid)
{
    // Read without exceptions: the process may end while it is read.
    const std::string text = qvgbench::readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size()) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the name: state is field 3, utime and stime fields 14 and 15.
    double ticks = 0;
    for (int at = 3; at <= 15 && fields >> field; at++) {
        if (at >= 14) ticks += std::strtod(field.c_str(), nullptr);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The CPU seconds of this process's running children (the job's engines).
double childrenCpuSeconds()
{
    const std::string self = std::to_string(getpid());
    double total = 0;
    for (const QString& name : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const long long pid = name.toLongLong(&number);
        if (!number) continue;
        const std::string text = qvgbench::readSmallFile("/proc/" + name.toStdString() + "/stat");
        const size_t close = text.rfind(')');
        if (close == std::string::npos || close + 2 > text.size()) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state, parent;
        if (fields >> state >> parent && parent == self) total += processCpuSeconds(pid);
    }
    return total;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

// One engine process answering the searches of one of the job's engines
// after another, one search at a time; false when it stops answering.
bool replayOn(const std::string& program, const std::vector<std::vector<Search>>& streams,
              std::atomic<size_t>& next, std::atomic<double>& cpu)
{
    QProcess engine;
    engine.start(QString::fromStdString(program), QStringList());
    if (!engine.waitForStarted(10000)) return false;
    std::string pending;
    auto waitFor = [&](const std::string& prefix) {
        while (true) {
            const size_t end = pending.find('\n');
            if (end != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line.rfind(prefix, 0) == 0) return true;
                continue;
            }
            if (!engine.waitForReadyRead(60000)) return false;
            pending += engine.readAllStandardOutput().toStdString();
        }
    };
    engine.write("uci\n");
    if (!waitFor("uciok")) return false;
    engine.write("isready\n");
    if (!waitFor("readyok")) return false;
    int multiPv = -1;
    for (size_t i; (i = next.fetch_add(1)) < streams.size();) {
        for (const Search& s : streams[i]) {
            std::string text;
            if (s.hashCleared) text += "setoption name Clear Hash\n";
            if (s.multiPv != multiPv) text += "setoption name MultiPV value " + std::to_string(s.multiPv) + "\n";
            multiPv = s.multiPv;
            text += s.position + "\ngo depth " + std::to_string(s.depth) + "\n";
            engine.write(text.c_str());
            if (!waitFor("bestmove")) return false;
        }
    }
    const double used = processCpuSeconds(engine.processId());
    for (double seen = cpu.load(); !cpu.compare_exchange_weak(seen, seen + used);) {
    }
    engine.write("quit\n");
    if (!engine.waitForFinished(5000)) engine.kill();
    return true;
}

int runPuzzles(const std::vector<std::string>& args)
{
    std::string input, program;
    int concurrency = 1, depth = 8, verify = 10;
    qvgbench::Options options("puzzles");
    options.text("--input", input).text("--engine", program);
    options.number("--concurrency", 1, 1024, concurrency).number("--depth", 1, 99, depth);
    if (!options.number("--verify", 1, 99, verify).read(args)) return 2;
    if (input.empty() || !qvgbench::readableFile(input)) return options.refuse("--input names no readable file");
    if (program.empty() || !qvgbench::readableFile(program)) return options.refuse("--engine names no program");

    qvgbench::OffscreenApp app;
    QTemporaryDir scratch;
    auto config = new quorvel::Config;
    config->name = config->fullName = "qvg-bench-puzzle-engine";
    config->protocol = quorvel::Protocol::uci;
    config->command = program;
    config->detailsPending = false;
    quorvel::configMng.insert(config, true);

    std::mutex logMutex;
    // The searches of each of the job's engines, in the order they began.
    std::vector<std::vector<Search>> streams;
    std::map<const PuzzleAnalyser*, size_t> streamOf;
    int games = 0, puzzles = 0;
    double seconds = 0, handoutP99 = 0, busy = 0;
    double jobSelfStart = 0, jobSelf = 0, jobEngines = 0;
    int64_t positions = 0, searchCount = 0;
    {
        PuzzleGenerator generator;
        generator.searchFunc = [&](const PuzzleAnalyser& analyser, const std::string& position, int d, int mpv,
                                   bool hashCleared) {
            std::lock_guard<std::mutex> guard(logMutex);
            auto at = streamOf.find(&analyser);
            if (at == streamOf.end()) {
                at = streamOf.emplace(&analyser, streams.size()).first;
                streams.emplace_back();
            }
            streams[at->second].push_back({position, d, mpv, hashCleared});
        };
        PuzzleParam param;
        param.purpose = 2;
        param.pieceMax = 32;
        param.pieceMin = 3;
        param.depthMin = depth;
        param.depthMax = verify;
        param.sacrifice = false;
        param.skip1st = true;
        param.inputPath = QString::fromStdString(input);
        param.outputPath = QDir(scratch.path()).filePath("puzzles.epd");
        param.engineName = QString::fromStdString(config->name);
        param.concurrency = concurrency;
        // Waits asleep in the event loop: a loop polling for the end would
        // take a core from the engines.
        QEventLoop loop;
        QObject::connect(&generator, &PuzzleGenerator::signalFinished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        jobSelfStart = selfCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!generator.start(param)) {
            return qvgbench::usageError("puzzles", "cannot start: " + generator.lastError().toStdString());
        }
        loop.exec();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!generator.engineFailure().isEmpty()) {
            // The direct replay would meet the same engine: the figures of the run alone.
            qvgbench::report("engine_failure", generator.engineFailure().toStdString());
            qvgbench::report("games", generator.handedOutCount());
            qvgbench::report("puzzles", generator.storedCount());
            qvgbench::report("seconds", seconds);
            quorvel::analyserMng.shutdown();
            return 0;
        }
        games = generator.handedOutCount();
        puzzles = generator.storedCount();
        positions = generator.positionCount();
        searchCount = generator.searchCount();
        handoutP99 = percentile(generator.handoutDelaysMs(), 0.99);
        busy = static_cast<double>(generator.busyMilliseconds()) / 1000.0;
        jobSelf = selfCpuSeconds() - jobSelfStart;
        jobEngines = childrenCpuSeconds();
    }
    quorvel::analyserMng.shutdown();
    const double replaySelfStart = selfCpuSeconds();
    std::atomic<double> replayEngines{0};

    std::atomic<size_t> next{0};
    const auto replayStart = std::chrono::steady_clock::now();
    std::vector<std::thread> drivers;
    std::atomic<bool> replayOk{true};
    for (int i = 0; i < concurrency; i++) {
        drivers.emplace_back([&] {
            if (!replayOn(program, streams, next, replayEngines)) replayOk = false;
        });
    }
    for (auto& t : drivers) t.join();
    const double replaySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - replayStart).count();
    const double replaySelf = selfCpuSeconds() - replaySelfStart;

    qvgbench::report("games", games);
    qvgbench::report("positions", positions);
    qvgbench::report("searches", searchCount);
    qvgbench::report("puzzles", puzzles);
    qvgbench::report("concurrency", concurrency);
    qvgbench::report("seconds", seconds);
    qvgbench::report("searches_per_second", static_cast<double>(searchCount) / std::max(seconds, 1e-9));
    qvgbench::report("engine_busy_fraction", busy / std::max(seconds * concurrency, 1e-9));
    qvgbench::report("handout_ms_p99", handoutP99);
    qvgbench::report("replay_seconds", replaySeconds);
    qvgbench::report("replay_ok", replayOk ? "yes" : "no");
    // CPU seconds: what the load on a shared machine does not change much.
    qvgbench::report("engine_cpu_seconds", jobEngines);
    qvgbench::report("job_cpu_seconds", jobSelf);
    qvgbench::report("replay_engine_cpu_seconds", replayEngines.load());
    qvgbench::report("replay_driver_cpu_seconds", replaySelf);
    return 0;
}

qvgbench::Register puzzlesJob("puzzles",
                              "--input F --engine E --concurrency C --depth D --verify V: puzzle job against a "
                              "direct replay of its searches",
                              runPuzzles);

}  // namespace
