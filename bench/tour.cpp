// qvg-bench tour [--engine PATH] [--players N] [--games-per-pair N] [--games N]
//                [--concurrency N] [--time S] [--increment S] [--limit S] [--keep] [--trace N]
// Plays a round robin between instances of one UCI engine with the console's
// tournament manager and prints games played, wall time, time losses, the
// manager's delay between an engine's "bestmove" and the next "go" of that
// game (both taken where the engine driver reads and writes the lines), the
// program's own CPU per ply (its threads only: the engines are children) and
// its peak resident size, with malloc's own figures beside the resident ones
// (blocks in use against memory freed but kept). --games N plays N games
// between two players.
// --trace N prints every line of every game around the N slowest answers.
// Without --limit the run may last 900 s, or longer when its games need it.
#include <algorithm>
#include <charconv>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/entry/programhooks.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "core/base/helpers.h"
#include "core/report/report.h"
#include "game/tourmng/tourmng.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string engine = "/usr/games/stockfish";
    int players = 4;
    int gamesPerPair = 2;
    int concurrency = 4;
    double time = 1.0;
    double increment = 0.01;
    int limit = 0;   // seconds; 0: from the number of games and the time control
    bool keep = false;
    int trace = 0;   // slow answers whose surroundings are printed
};

bool parse(const std::vector<std::string>& args, Options& o)
{
    int games = 0;
    qvgbench::Options options("tour");
    options.text("--engine", o.engine).number("--players", 2, 64, o.players);
    options.number("--games-per-pair", 1, 10000, o.gamesPerPair).number("--games", 1, 100000, games);
    options.number("--concurrency", 1, 64, o.concurrency).real("--time", 0.001, 86400, o.time);
    options.real("--increment", 0, 3600, o.increment).number("--limit", 1, 100000, o.limit);
    options.flag("--keep", o.keep).number("--trace", 0, 100000, o.trace);
    if (!options.read(args)) return false;
    // --games: that many games between two players.
    if (options.given("--games")) {
        o.players = 2;
        o.gamesPerPair = games;
    }
    return true;
}

// Three times what the games' clocks allow, at least 900 s: a long run is
// not cut off before its last games.
int runLimit(const Options& o)
{
    if (o.limit > 0) return o.limit;
    const double games = 0.5 * o.players * (o.players - 1) * o.gamesPerPair;
    const double clockPerGame = 2 * (o.time + 100 * o.increment);
    return static_cast<int>(std::max(900.0, 3 * games * clockPerGame / o.concurrency));
}

std::string jsonText(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void writeFiles(const Options& o, const std::string& dir)
{
    std::ofstream engines(dir + "/engines.json");
    engines << "[\n";
    std::string players;
    for (int i = 1; i <= o.players; i++) {
        const std::string name = "engine" + std::to_string(i);
        engines << (i > 1 ? ",\n" : "") << R"( {"app": {"name": ")" << name
                << R"(", "protocol": "uci", "command": )" << jsonText(o.engine) << "}}";
        players += (i > 1 ? ", " : "") + jsonText(name);
    }
    engines << "\n]\n";

    std::ofstream tour(dir + "/tour.json");
    tour << "{\n"
         << R"( "base": {"concurrency": )" << o.concurrency << R"(, "event": "Bench", "site": "Here", "games per pair": )"
         << o.gamesPerPair << R"(, "swap pair sides": true, "type": "roundrobin", "resumable": false},)" << "\n"
         << R"( "engine configurations": {"path": )" << jsonText(dir + "/engines.json") << "},\n"
         << R"( "logs": {"mode": true, "pgn": {"mode": true, "path": )" << jsonText(dir + "/games.pgn")
         << R"(, "one file": true}, "engine": {"mode": false}},)" << "\n"
         << R"( "game adjudication": {"mode": false, "tablebase": false},)" << "\n"
         << R"( "overall options": {"base": {"mode": true, "threads": 1, "memory": 16}},)" << "\n"
         << R"( "players": [)" << players << "],\n"
         << R"( "time control": {"mode": "standard", "moves": 0, "time": )" << o.time << R"(, "increment": )"
         << o.increment << R"(, "margin": 0})" << "\n"
         << "}\n";
}

// CPU seconds of this process's own threads, and how often they slept or were
// put off or faulted a page in: a wake-up costs far more than the work of one
// engine line.
struct OwnCpu {
    double user = 0;
    double system = 0;
    long sleeps = 0;
    long preempted = 0;
    long pageFaults = 0;
    double total() const { return user + system; }
};

OwnCpu ownCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw, usage.ru_minflt + usage.ru_majflt};
}

// Resident size now, in kB.
long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What malloc holds, to tell a real growth (blocks in use) from memory freed
// but kept by the allocator in its arenas, in kB, and how many arenas it has.
struct HeapFigures {
    long inUseKb = 0;
    long keptFreeKb = 0;
    int arenas = 0;
};

HeapFigures heapFigures()
{
    const struct mallinfo2 info = mallinfo2();
    HeapFigures h;
    h.inUseKb = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
    h.keptFreeKb = static_cast<long>(info.fordblks / 1024);
    char* text = nullptr;
    size_t size = 0;
    if (FILE* out = open_memstream(&text, &size)) {
        malloc_info(0, out);
        std::fclose(out);
        for (const char* at = text; at && (at = std::strstr(at, "<heap nr=")); ++at) ++h.arenas;
        std::free(text);
    }
    return h;
}

// The delay from each "bestmove" an engine sends to the next "go" the game
// writes, per game.
class GoDelays {
public:
    // Called for every line of every engine: it must cost little, or the
    // program's own CPU it helps to measure would carry it.
    void onLine(const quorvel::Game* game, const quorvel::EngineLog& log)
    {
        if (tracing) {
            std::lock_guard<std::mutex> guard(mutex);
            trail.push_back({Clock::now(), game ? game->getIdNumber() : -1, ::gettid(),
                             std::to_string(static_cast<int>(log.logType)) + " " + log.name + ": " + log.line});
        }
        if (log.logType == quorvel::LogType::system && quorvel::startsWith(log.line, "Timeleft for")) {
            std::lock_guard<std::mutex> guard(mutex);
            timeLossLines.push_back(log.line);
            return;
        }
        const bool received = log.logType == quorvel::LogType::received;
        const bool bestmove = received && quorvel::startsWith(log.line, "bestmove");
        const bool info = received && quorvel::startsWith(log.line, "info ");
        const bool go = log.logType == quorvel::LogType::sent && quorvel::startsWith(log.line, "go");
        if (!bestmove && !go && !info) return;
        // By id number: a new game may take the address of an ended one.
        const int id = game ? game->getIdNumber() : -1;
        if (info) {
            // One memmem: std::string::find stops at every blank of the line.
            static constexpr char key[] = " time ";
            const char* text = log.line.data();
            const char* end = text + log.line.size();
            const void* at = ::memmem(text, log.line.size(), key, sizeof key - 1);
            if (!at) return;
            long long ms = 0;
            const char* from = static_cast<const char*>(at) + (sizeof key - 1);
            if (std::from_chars(from, end, ms).ec != std::errc()) return;
            // An engine's info lines and its bestmove are read by the same
            // thread, so the search time waits there without a lock.
            lastSearch.id = id;
            lastSearch.engine.assign(log.name);   // keeps its buffer
            lastSearch.ms = static_cast<double>(ms);
            return;
        }
        const auto now = Clock::now();
        std::lock_guard<std::mutex> guard(mutex);
        Watch& w = watches[id];
        if (bestmove) {
            ++bestmoves;
            w.bestmoveAt = now;
            w.hasBestmove = true;
            const bool hasEngineMs = lastSearch.id == id && lastSearch.engine == log.name;
            if (w.hasGo) {
                const double thought = std::chrono::duration<double, std::milli>(now - w.goAt).count();
                if (hasEngineMs) {
                    gaps.push_back(static_cast<float>(thought - lastSearch.ms));
                    if (tracing) slowSpans.push_back({thought - lastSearch.ms, w.goAt, now, id});
                }
                w.hasGo = false;
            }
            lastSearch.id = -2;
            return;
        }
        w.goAt = now;
        w.hasGo = true;
        if (!w.hasBestmove) return;
        const double ms = std::chrono::duration<double, std::milli>(now - w.bestmoveAt).count();
        delays.push_back(static_cast<float>(ms));
        if (tracing) slowSpans.push_back({ms, w.bestmoveAt, now, id});
        if (ms >= slowMs) slowAt.push_back(w.bestmoveAt);
        w.hasBestmove = false;
    }

    void onGameEnded()
    {
        std::lock_guard<std::mutex> guard(mutex);
        endedAt.push_back(Clock::now());
    }

    void onEvent(const std::string& text)
    {
        if (!tracing) return;
        std::lock_guard<std::mutex> guard(mutex);
        trail.push_back({Clock::now(), -1, ::gettid(), text});
    }

    // Every line of every game from 300 ms before to 50 ms after each of the
    // n slowest spans (a bestmove-to-go delay or a go-to-bestmove excess).
    void printSlowest(size_t n)
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::sort(slowSpans.begin(), slowSpans.end(),
                  [](const Span& a, const Span& b) { return a.ms > b.ms; });
        const Clock::time_point origin = trail.empty() ? Clock::now() : trail.front().at;
        auto ms = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - origin).count(); };
        for (size_t i = 0; i < std::min(n, slowSpans.size()); i++) {
            const Span& s = slowSpans[i];
            std::printf("---- slow %.1f ms, game %d, %.1f .. %.1f\n", s.ms, s.id, ms(s.from), ms(s.to));
            for (const Trace& t : trail) {
                if (t.at + std::chrono::milliseconds(300) < s.from || t.at > s.to + std::chrono::milliseconds(50)) continue;
                std::printf("%10.1f %c g%-11d t%-7d %s\n", ms(t.at), t.id == s.id ? '*' : ' ', t.id, t.tid,
                            t.text.substr(0, 110).c_str());
            }
        }
    }

    bool tracing = false;

    // Slow answers whose bestmove came within 500 ms after some game ended:
    // the end of a game (returning it, its engines quitting) held the others up.
    size_t slowNearGameEnd()
    {
        std::lock_guard<std::mutex> guard(mutex);
        size_t count = 0;
        for (const auto& t : slowAt) {
            for (const auto& e : endedAt) {
                if (t >= e && t - e < std::chrono::milliseconds(500)) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    size_t slowCount()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return slowAt.size();
    }

    static constexpr double slowMs = 20.0;

    std::vector<std::string> timeLosses()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return timeLossLines;
    }

    // From "go" to "bestmove" as the program saw it, less the engine's own
    // last reported search time: pipes, reader threads and scheduling.
    // The samples are handed over, not copied: a copy at the end would
    // count in the peak resident size.
    std::vector<float> takeSortedGaps()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::sort(gaps.begin(), gaps.end());
        return std::move(gaps);
    }

    long plies()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return bestmoves;
    }

    std::vector<float> takeSorted()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::sort(delays.begin(), delays.end());
        return std::move(delays);
    }

private:
    struct Trace {
        Clock::time_point at;
        int id;
        int tid;
        std::string text;
    };
    struct Span {
        double ms;
        Clock::time_point from, to;
        int id;
    };
    std::vector<Trace> trail;
    std::vector<Span> slowSpans;
    std::mutex mutex;
    // What is waited for in each game, by id number; entries are kept and
    // reused, so a line allocates nothing.
    struct Watch {
        Clock::time_point bestmoveAt, goAt;
        bool hasBestmove = false, hasGo = false;
    };
    // The last "info ... time" of the search read on this thread: its game's
    // id number (-2 for none), its engine and the time in ms.
    struct LastSearch {
        int id = -2;
        std::string engine;
        double ms = 0;
    };
    static thread_local LastSearch lastSearch;
    std::map<int, Watch> watches;
    // Milliseconds, one per ply: a float holds them to the microsecond and
    // keeps the samples of a long run small.
    std::vector<float> gaps;
    std::vector<float> delays;
    long bestmoves = 0;                          // one per ply played
    std::vector<std::string> timeLossLines;   // the clocks when a flag fell
    std::vector<Clock::time_point> slowAt;      // bestmove times of slow answers
    std::vector<Clock::time_point> endedAt;     // game ends
};

thread_local GoDelays::LastSearch GoDelays::lastSearch;

int runTour(const std::vector<std::string>& args)
{
    Options o;
    if (!parse(args, o)) return 2;
    if (!quorvel::isExecutable(o.engine)) {
        std::cerr << "tour: no engine at " << o.engine << "\n";
        return 1;
    }

    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "qvg-bench-tour-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "tour: cannot make a scratch folder\n";
        return 1;
    }
    const std::string dir = pattern;
    writeFiles(o, dir);

    installProgramHooks();
    // A bench run reads the libraries' messages on the terminal.
    quorvel::setReportSink(quorvel::printReport);

    GoDelays delays;
    delays.tracing = o.trace > 0;
    auto mng = std::make_unique<quorvel::TourMng>();
    {
        std::lock_guard<std::mutex> guard(mng->gameCallback.logMutex);
        mng->gameCallback.logFuncs[-7001] = [&delays](const quorvel::Game* game, const quorvel::EngineLog& log) {
            delays.onLine(game, log);
        };
    }

    // The resident size once a tenth of the games ended, against the end's:
    // what grows per game shows between the two.
    const int games = o.players * (o.players - 1) / 2 * o.gamesPerPair;
    std::atomic<int> ended{0};
    std::atomic<long> earlyResident{0};
    std::atomic<long> earlyHeapInUse{0};
    // The main thread sleeps until the tournament stops: a short polling
    // sleep would wake it often enough to count in the CPU per ply.
    std::mutex stoppedMutex;
    std::condition_variable stoppedCv;
    mng->tourEventFunc = [&](quorvel::TourEvent event, int value) {
        if (event == quorvel::TourEvent::matchEnded) {
            delays.onGameEnded();
            if (++ended == std::max(1, games / 10)) {
                earlyResident = residentKb();
                earlyHeapInUse = heapFigures().inUseKb;
            }
        }
        delays.onEvent("tour event " + std::to_string(static_cast<int>(event)) + " " + std::to_string(value));
        if (event == quorvel::TourEvent::tourStopped) {
            std::lock_guard<std::mutex> guard(stoppedMutex);
            stoppedCv.notify_all();
        }
    };

    const auto start = Clock::now();
    const OwnCpu cpuStart = ownCpu();
    if (!mng->start(dir + "/tour.json", false, true)) {
        std::cerr << "tour: the tournament did not start\n";
        return 1;
    }
    const auto deadline = start + std::chrono::seconds(runLimit(o));
    const auto finished = static_cast<int32_t>(quorvel::TourMng::TourState::finished);
    {
        std::unique_lock<std::mutex> lock(stoppedMutex);
        while (mng->tourState.load() != finished && Clock::now() < deadline) {
            stoppedCv.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::seconds(1)));
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const OwnCpu cpuEnd = ownCpu();
    const double cpu = cpuEnd.total() - cpuStart.total();
    const long endResident = residentKb();
    const HeapFigures endHeap = heapFigures();
    const bool complete = mng->tourState.load() == finished;
    mng->shutdownTour();

    int played = 0, timeLosses = 0, crashes = 0;
    {
        std::lock_guard<std::mutex> lock(mng->matchRecordMutex);
        for (const quorvel::MatchRecord* r : mng->matchRecordList) {
            if (!r || r->state != quorvel::MatchRecord::completed) continue;
            ++played;
            if (r->result.reason == quorvel::ReasonType::timeout) ++timeLosses;
            if (r->result.reason == quorvel::ReasonType::crash) ++crashes;
        }
    }

    const std::vector<float> d = delays.takeSorted();
    auto fixed3 = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%.3f", v);
        return std::string(buf);
    };
    qvgbench::report("engine", o.engine);
    qvgbench::report("time control", fixed3(o.time) + "+" + fixed3(o.increment));
    qvgbench::report("concurrency", o.concurrency);
    qvgbench::report("finished", complete ? "yes" : "no (time limit)");
    qvgbench::report("games played", played);
    qvgbench::report("wall time s", fixed3(wall));
    qvgbench::report("time losses", timeLosses);
    for (const std::string& line : delays.timeLosses()) qvgbench::report("time loss clocks", line);
    qvgbench::report("crashes", crashes);
    qvgbench::report("moves measured", d.size());
    qvgbench::report("bestmove to go median ms", d.empty() ? std::string("-") : fixed3(d[d.size() / 2]));
    qvgbench::report("bestmove to go p99 ms", d.empty() ? std::string("-") : fixed3(d[d.size() * 99 / 100]));
    qvgbench::report("bestmove to go max ms", d.empty() ? std::string("-") : fixed3(d.back()));
    qvgbench::report("bestmove to go over 20 ms", delays.slowCount());
    const long plies = delays.plies();
    qvgbench::report("plies", plies);
    qvgbench::report("own cpu s", fixed3(cpu));
    qvgbench::report("own cpu per ply ms", plies > 0 ? fixed3(cpu * 1000 / plies) : std::string("-"));
    qvgbench::report("own user cpu s", fixed3(cpuEnd.user - cpuStart.user));
    qvgbench::report("own system cpu s", fixed3(cpuEnd.system - cpuStart.system));
    if (plies > 0) {
        qvgbench::report("own sleeps per ply", fixed3(double(cpuEnd.sleeps - cpuStart.sleeps) / plies));
        qvgbench::report("own preemptions per ply", fixed3(double(cpuEnd.preempted - cpuStart.preempted) / plies));
        qvgbench::report("own page faults per ply", fixed3(double(cpuEnd.pageFaults - cpuStart.pageFaults) / plies));
    }
    qvgbench::report("resident after a tenth of the games kB", earlyResident.load());
    qvgbench::report("resident at the end kB", endResident);
    qvgbench::report("peak resident kB", peakResidentKb());
    qvgbench::report("heap in use after a tenth of the games kB", earlyHeapInUse.load());
    qvgbench::report("heap in use at the end kB", endHeap.inUseKb);
    qvgbench::report("heap freed but kept by malloc at the end kB", endHeap.keptFreeKb);
    qvgbench::report("malloc arenas at the end", endHeap.arenas);
    const std::vector<float> g = delays.takeSortedGaps();
    qvgbench::report("go to bestmove beyond the engine's reported time median ms",
                     g.empty() ? std::string("-") : fixed3(g[g.size() / 2]));
    qvgbench::report("go to bestmove beyond the engine's reported time max ms",
                     g.empty() ? std::string("-") : fixed3(g.back()));
    qvgbench::report("of them within 500 ms after a game ended", delays.slowNearGameEnd());
    delays.printSlowest(static_cast<size_t>(o.trace));
    if (o.keep) {
        qvgbench::report("files", dir);
    } else {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return complete ? 0 : 1;
}

qvgbench::Register reg("tour",
                       "round robin of one UCI engine at 1+0.01, concurrency 4: games, time losses, "
                       "bestmove-to-go delay",
                       runTour);

}  // namespace
