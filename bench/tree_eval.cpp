// qvg-bench tree-eval --depth 10 [--engines N] [--leaves 2000] [--ply 3]
// A tree grown from the start with all but `leaves` of its leaves scored is
// evaluated by N Stockfish engines (1 thread, 16 MB) under manual expansion;
// a Python script then plays the same "position"/"go" lines on N plain
// Stockfish processes.  Busy fraction: the sum over searches of (bestmove
// read - go written) over engines x (last bestmove - first go).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <QCoreApplication>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "bench/treebench.h"
#include "core/base/helpers.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"

namespace {

using EvalClock = std::chrono::steady_clock;

// One search: the engine, "go" written and "bestmove" read, in ms from the
// start of the run.
struct Search {
    int engine;
    double go, best;
    // The engine's own count and time in its last "info" line.
    double nodes = 0, engineMs = 0;
};

// The number after word in an "info" line, 0 without it.
double infoNumber(const std::string& line, const char* word)
{
    const size_t at = line.find(word);
    return at == std::string::npos ? 0 : std::atof(line.c_str() + at + std::strlen(word));
}

struct SearchLog {
    std::mutex mutex;
    std::map<int, EvalClock::time_point> goAt;       // by engine index
    std::map<int, std::string> lastInfo;             // by engine index
    std::vector<Search> searches;
    std::vector<std::string> lines;                  // "position ..." and "go ..." in order
    std::string pendingPosition;
};

// Where a run's wall time goes.  With span the first "go" to the last
// "bestmove": engines x span = searching + gaps between an engine's
// searches + the wait for an engine's first "go" + the wait after its last
// "bestmove" for the others, so wall = start + span + finish splits into
// six parts, the middle four given per engine.
struct Phases {
    size_t searches = 0;
    double start = 0;          // the run's start to the first "go"
    double searching = 0;      // summed "go" to "bestmove", per engine
    double gaps = 0;           // an engine's "bestmove" to its next "go", per engine
    double stagger = 0;        // the first "go" to an engine's own first, per engine
    double tail = 0;           // an engine's last "bestmove" to the last of all, per engine
    double finish = 0;         // the last "bestmove" to the run's end
    double span = 0;
    double wall = 0;
    double nodes = 0, engineMs = 0;   // summed over the searches
};

Phases phasesOf(std::vector<Search> searches, int engines, double wall)
{
    Phases p;
    p.wall = wall;
    p.searches = searches.size();
    if (searches.empty() || engines <= 0) return p;
    std::sort(searches.begin(), searches.end(),
              [](const Search& a, const Search& b) { return a.engine != b.engine ? a.engine < b.engine : a.go < b.go; });
    double first = searches.front().go, last = searches.front().best;
    for (const Search& s : searches) {
        first = std::min(first, s.go);
        last = std::max(last, s.best);
    }
    int used = 0;
    for (size_t i = 0; i < searches.size(); ++i) {
        const Search& s = searches[i];
        p.searching += s.best - s.go;
        p.nodes += s.nodes;
        p.engineMs += s.engineMs;
        if (i == 0 || searches[i - 1].engine != s.engine) {
            ++used;
            p.stagger += s.go - first;
        } else {
            p.gaps += s.go - searches[i - 1].best;
        }
        if (i + 1 == searches.size() || searches[i + 1].engine != s.engine) p.tail += last - s.best;
    }
    // An engine that never searched waited the whole span.
    const double span = last - first;
    p.stagger += (engines - used) * span;
    p.start = first;
    p.span = span;
    p.finish = wall - last;
    p.searching /= engines;
    p.gaps /= engines;
    p.stagger /= engines;
    p.tail /= engines;
    return p;
}

void reportPhases(const std::string& prefix, const Phases& p, int engines)
{
    double busy = 0;
    if (p.span > 0) busy = p.searching / p.span;
    qvgbench::report(prefix + "busy_fraction", busy);
    qvgbench::report(prefix + "first_go_ms", p.start);
    qvgbench::report(prefix + "search_ms_mean", p.searches ? p.searching * engines / p.searches : 0);
    qvgbench::report(prefix + "gap_ms_mean", p.searches ? p.gaps * engines / p.searches : 0);
    qvgbench::report(prefix + "stagger_ms", p.stagger);
    qvgbench::report(prefix + "tail_ms", p.tail);
    qvgbench::report(prefix + "finish_ms", p.finish);
    // The engines' own figures: the work done and the speed it was done at.
    qvgbench::report(prefix + "engine_nodes_mean", p.searches ? p.nodes / p.searches : 0);
    // search_ms_mean less this: the way "go" and "bestmove" take through pipes and readers.
    qvgbench::report(prefix + "engine_ms_mean", p.searches ? p.engineMs / p.searches : 0);
    qvgbench::report(prefix + "engine_knps", p.engineMs > 0 ? p.nodes / p.engineMs : 0);
}

double processCpuMs()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

double percentile(std::vector<int64_t> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))]);
}

int runTreeEval(const std::vector<std::string>& args)
{
    int depth = 10, engines = std::min(8, std::max(1, quorvel::getNumberOfCores())), leaves = 2000, ply = 3;
    qvgbench::Options options("tree-eval");
    options.number("--depth", 1, 40, depth).number("--engines", 1, 8, engines).number("--leaves", 1, 1000000, leaves);
    if (!options.number("--ply", 1, 5, ply).read(args)) return 2;
    const std::string stockfish = "/usr/games/stockfish";
    if (!qvgbench::readableFile(stockfish)) return options.refuse("needs " + stockfish);
    qvgbench::TreeBenchFolder setup(std::string(), true);
    const std::string folder = setup.path;

    auto* config = new quorvel::Config;
    config->name = config->fullName = "bench-tree-sf";
    config->protocol = quorvel::Protocol::uci;
    config->command = stockfish;
    config->detailsPending = false;
    quorvel::Option hash(quorvel::OptionType::spin, "Hash");
    hash.setDefaultValue(16, 1, 1024);
    hash.setValue(16);
    quorvel::Option threads(quorvel::OptionType::spin, "Threads");
    threads.setDefaultValue(1, 1, 512);
    threads.setValue(1);
    config->optionList = {hash, threads};
    quorvel::configMng.insert(config, true);
    dpa::treeMng.setEngine("bench-tree-sf", engines);

    dpa::TreeRecord record;
    record.name = "bench";
    record.idx = 0;
    record.depth = depth;
    record.timerMode = 0;
    record.expandingMode = 0;
    record.variant = quorvel::ChessVariant::standard;
    dpa::Tree tree(&record);
    tree.kickStart();
    tree.tickWork();
    tree.tickWork();
    tree.expandToPly(ply);
    int open = 0;
    {
        std::lock_guard<std::mutex> guard(tree.treeMutex);
        for (dpa::Node* n : tree.nodeList) {
            if (!n->children.empty()) continue;
            if (open < leaves) {
                ++open;
                continue;
            }
            n->oScore = 0;
        }
        tree.updateNodeInfo(true);
    }

    SearchLog log;
    EvalClock::time_point t0 = EvalClock::now();
    dpa::Tree::setLogFunction([&log, &t0](int index, const quorvel::EngineLog& line) {
        const auto now = EvalClock::now();
        std::lock_guard<std::mutex> guard(log.mutex);
        if (line.logType == quorvel::LogType::sent) {
            if (line.line.rfind("position", 0) == 0) log.pendingPosition = line.line;
            if (line.line.rfind("go", 0) == 0) {
                log.goAt[index] = now;
                log.lines.push_back(log.pendingPosition);
                log.lines.push_back(line.line);
            }
        } else if (line.logType == quorvel::LogType::received && line.line.rfind("info", 0) == 0) {
            if (line.line.find(" nodes ") != std::string::npos) log.lastInfo[index] = line.line;
        } else if (line.logType == quorvel::LogType::received && line.line.rfind("bestmove", 0) == 0) {
            auto it = log.goAt.find(index);
            if (it != log.goAt.end()) {
                auto ms = [&t0](EvalClock::time_point t) { return std::chrono::duration<double, std::milli>(t - t0).count(); };
                const std::string& info = log.lastInfo[index];
                log.searches.push_back({index, ms(it->second), ms(now), infoNumber(info, " nodes "), infoNumber(info, " time ")});
                log.goAt.erase(it);
            }
        }
    });

    const double cpuBefore = processCpuMs();
    t0 = EvalClock::now();
    tree.flipResume();
    // Ticks 200 ms apart, as the project manager's timer; the end is seen
    // within 2 ms.
    auto nextTick = t0;
    while (tree.state == 6 && EvalClock::now() - t0 < std::chrono::minutes(20)) {
        if (EvalClock::now() >= nextTick) {
            tree.tickWork();
            nextTick += std::chrono::milliseconds(200);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto ended = EvalClock::now();
    const double treeWallMs = std::chrono::duration<double, std::milli>(ended - t0).count();
    const double treeCpuMs = processCpuMs() - cpuBefore;
    tree.stop();
    dpa::Tree::setLogFunction(nullptr);
    const auto handout = tree.takeHandoutStats();

    Phases own;
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> guard(log.mutex);
        own = phasesOf(log.searches, engines, treeWallMs);
        lines = log.lines;
    }
    const size_t evaluations = own.searches;
    qvgbench::report("tree_nodes", tree.nodeList.size());
    qvgbench::report("evaluations", evaluations);
    qvgbench::report("engines", engines);
    qvgbench::report("tree_wall_ms", treeWallMs);
    // The program's own processor time (the engines' not counted): what it
    // takes from the cores the engines search on.
    qvgbench::report("cpu_ms", treeCpuMs);
    // first_go_ms: engines starting and the first hand-out; finish_ms: the
    // last result to the tree leaving evaluation.
    reportPhases("", own, engines);
    qvgbench::report("handout_gap_ms_p99", percentile(handout.gapsUs, 0.99) / 1000.0);
    qvgbench::report("handout_queue_ms_p99", percentile(handout.queueUs, 0.99) / 1000.0);
    qvgbench::report("handout_lock_ms_p99", percentile(handout.lockUs, 0.99) / 1000.0);
    qvgbench::report("handout_compute_ms_p99", percentile(handout.computeUs, 0.99) / 1000.0);
    qvgbench::report("result_lock_us_p99", percentile(handout.resultLockUs, 0.99));
    qvgbench::report("engine_crashes", tree.engineCrashes);

    // The same lines on plain Stockfish processes, by a script.
    const std::string linesPath = folder + "/lines.txt";
    {
        std::ofstream out(linesPath);
        for (const auto& l : lines) out << l << "\n";
    }
    const std::string script = folder + "/replay.py";
    {
        std::ofstream out(script);
        out << "import resource,subprocess,sys,threading,time\n"
               "lines=open(sys.argv[1]).read().split('\\n')\n"
               "jobs=[(lines[i],lines[i+1]) for i in range(0,len(lines)-1,2)]\n"
               "n=int(sys.argv[2]); lock=threading.Lock(); spans=[]\n"
               "def worker(e):\n"
               "    p=subprocess.Popen(['" << stockfish << "'],stdin=subprocess.PIPE,stdout=subprocess.PIPE,text=True,bufsize=1)\n"
               "    w=p.stdin.write\n"
               "    w('uci\\nsetoption name Hash value 16\\nsetoption name Threads value 1\\nisready\\n')\n"
               "    for l in p.stdout:\n"
               "        if l.startswith('readyok'): break\n"
               "    while True:\n"
               "        with lock:\n"
               "            if not jobs: break\n"
               "            pos,go=jobs.pop(0)\n"
               "        t=time.time(); w(pos+'\\n'+go+'\\n')\n"
               "        info=''\n"
               "        for l in p.stdout:\n"
               "            if l.startswith('bestmove'): break\n"
               "            if ' nodes ' in l: info=l\n"
               "        b=time.time(); f=info.split()\n"
               "        num=lambda k: f[f.index(k)+1] if k in f else '0'\n"
               "        with lock: spans.append((e,t,b,num('nodes'),num('time')))\n"
               "    w('quit\\n'); p.wait()\n"
               "ru=lambda: (lambda r: (r.ru_utime+r.ru_stime)*1000)(resource.getrusage(resource.RUSAGE_SELF))\n"
               "cpu=ru(); start=time.time(); ts=[threading.Thread(target=worker,args=(i,)) for i in range(n)]\n"
               "[t.start() for t in ts]; [t.join() for t in ts]; wall=time.time()-start\n"
               "with open(sys.argv[3],'w') as f:\n"
               "    for e,a,b,k,m in spans: f.write('%d %.3f %.3f %s %s\\n' % (e,(a-start)*1000,(b-start)*1000,k,m))\n"
               "print('script_wall_ms: %.1f' % (wall*1000)); print('script_cpu_ms: %.1f' % (ru()-cpu))\n";
    }
    const std::string spansPath = folder + "/spans.txt";
    std::string out;
    if (FILE* p = popen(("python3 " + script + " " + linesPath + " " + std::to_string(engines) + " " + spansPath).c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof(buf), p)) out += buf;
        pclose(p);
    }
    std::printf("%s", out.c_str());
    const size_t at = out.find("script_wall_ms: ");
    if (at != std::string::npos && evaluations) {
        const double scriptMs = std::stod(out.substr(at + 16));
        std::vector<Search> spans;
        {
            std::ifstream in(spansPath);
            Search one;
            while (in >> one.engine >> one.go >> one.best >> one.nodes >> one.engineMs) spans.push_back(one);
        }
        const Phases plain = phasesOf(spans, engines, scriptMs);
        reportPhases("script_", plain, engines);
        const double perEval = static_cast<double>(engines) / evaluations;
        qvgbench::report("overhead_ms_per_eval", (treeWallMs - scriptMs) * perEval);
        // The same difference by phase; the six add up to it.
        qvgbench::report("overhead_start_ms_per_eval", (own.start - plain.start) * perEval);
        qvgbench::report("overhead_search_ms_per_eval", (own.searching - plain.searching) * perEval);
        qvgbench::report("overhead_gap_ms_per_eval", (own.gaps - plain.gaps) * perEval);
        qvgbench::report("overhead_stagger_ms_per_eval", (own.stagger - plain.stagger) * perEval);
        qvgbench::report("overhead_tail_ms_per_eval", (own.tail - plain.tail) * perEval);
        qvgbench::report("overhead_finish_ms_per_eval", (own.finish - plain.finish) * perEval);
    }
    quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::analysisTree);
    return 0;
}

const qvgbench::Register regTreeEval("tree-eval",
                                     "--depth 10 [--engines N] [--leaves 2000] [--ply 3]: a tree evaluated by Stockfish",
                                     runTreeEval);

}  // namespace
