// qvg-bench puzzles --input F --engine E --concurrency C --depth D --verify V
// Runs a puzzle job over the games of F with C engines E (puzzles that must
// stay unique up to depth V, searched from depth D), logs every search it
// starts, then replays those searches on C plain engine processes driven
// directly, one search after another: the job's own cost is what it takes
// beyond the replay.
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "tools/puzzle/puzzlegenerator.h"

namespace {

struct Search {
    std::string fen;
    int depth;
    int multiPv;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

// One engine process answering one search after another; false when it
// stops answering.
bool replayOn(const std::string& program, const std::vector<Search>& all, std::atomic<size_t>& next)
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
    for (size_t i; (i = next.fetch_add(1)) < all.size();) {
        const Search& s = all[i];
        std::string text;
        if (s.multiPv != multiPv) text += "setoption name MultiPV value " + std::to_string(s.multiPv) + "\n";
        multiPv = s.multiPv;
        text += "position fen " + s.fen + "\ngo depth " + std::to_string(s.depth) + "\n";
        engine.write(text.c_str());
        if (!waitFor("bestmove")) return false;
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
    std::vector<Search> searches;
    int games = 0, puzzles = 0;
    double seconds = 0, handoutP99 = 0, busy = 0;
    int64_t positions = 0, searchCount = 0;
    {
        PuzzleGenerator generator;
        generator.searchFunc = [&](const std::string& fen, int d, int mpv) {
            std::lock_guard<std::mutex> guard(logMutex);
            searches.push_back({fen, d, mpv});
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
        const auto start = std::chrono::steady_clock::now();
        if (!generator.start(param)) {
            return qvgbench::usageError("puzzles", "cannot start: " + generator.lastError().toStdString());
        }
        loop.exec();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        games = generator.handedOutCount();
        puzzles = generator.storedCount();
        positions = generator.positionCount();
        searchCount = generator.searchCount();
        handoutP99 = percentile(generator.handoutDelaysMs(), 0.99);
        busy = static_cast<double>(generator.busyMilliseconds()) / 1000.0;
    }
    quorvel::analyserMng.shutdown();

    std::atomic<size_t> next{0};
    const auto replayStart = std::chrono::steady_clock::now();
    std::vector<std::thread> drivers;
    std::atomic<bool> replayOk{true};
    for (int i = 0; i < concurrency; i++) {
        drivers.emplace_back([&] {
            if (!replayOn(program, searches, next)) replayOk = false;
        });
    }
    for (auto& t : drivers) t.join();
    const double replaySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - replayStart).count();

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
    return 0;
}

qvgbench::Register puzzlesJob("puzzles",
                              "--input F --engine E --concurrency C --depth D --verify V: puzzle job against a "
                              "direct replay of its searches",
                              runPuzzles);

}  // namespace
