// qvg-bench tree-eval --depth 10 [--engines N] [--leaves 2000] [--ply 3]
// A tree grown from the start with all but `leaves` of its leaves scored is
// evaluated by N Stockfish engines (1 thread, 16 MB) under manual expansion;
// a Python script then plays the same "position"/"go" lines on N plain
// Stockfish processes.  Busy fraction: the sum over searches of (bestmove
// read - go written) over engines x (last bestmove - first go).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

struct SearchLog {
    std::mutex mutex;
    std::map<int, EvalClock::time_point> goAt;       // by engine index
    std::vector<std::pair<EvalClock::time_point, EvalClock::time_point>> searches;
    std::vector<std::string> lines;                  // "position ..." and "go ..." in order
    std::string pendingPosition;
};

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
    dpa::Tree::setLogFunction([&log](int index, const quorvel::EngineLog& line) {
        const auto now = EvalClock::now();
        std::lock_guard<std::mutex> guard(log.mutex);
        if (line.logType == quorvel::LogType::sent) {
            if (line.line.rfind("position", 0) == 0) log.pendingPosition = line.line;
            if (line.line.rfind("go", 0) == 0) {
                log.goAt[index] = now;
                log.lines.push_back(log.pendingPosition);
                log.lines.push_back(line.line);
            }
        } else if (line.logType == quorvel::LogType::received && line.line.rfind("bestmove", 0) == 0) {
            auto it = log.goAt.find(index);
            if (it != log.goAt.end()) {
                log.searches.emplace_back(it->second, now);
                log.goAt.erase(it);
            }
        }
    });

    const auto t0 = EvalClock::now();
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
    tree.stop();
    dpa::Tree::setLogFunction(nullptr);
    const auto handout = tree.takeHandoutStats();

    double busy = 0;
    EvalClock::time_point first = EvalClock::time_point::max(), last = EvalClock::time_point::min();
    size_t evaluations;
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> guard(log.mutex);
        for (const auto& s : log.searches) {
            busy += std::chrono::duration<double, std::milli>(s.second - s.first).count();
            first = std::min(first, s.first);
            last = std::max(last, s.second);
        }
        evaluations = log.searches.size();
        lines = log.lines;
    }
    const double span = evaluations ? std::chrono::duration<double, std::milli>(last - first).count() : 0;
    qvgbench::report("tree_nodes", tree.nodeList.size());
    qvgbench::report("evaluations", evaluations);
    qvgbench::report("engines", engines);
    qvgbench::report("tree_wall_ms", treeWallMs);
    qvgbench::report("busy_fraction", span > 0 ? busy / (engines * span) : 0);
    // Start (engines starting, first hand-out) and end (the last result to the
    // tree leaving evaluation) of the wall time.
    qvgbench::report("first_go_ms", evaluations ? std::chrono::duration<double, std::milli>(first - t0).count() : 0);
    qvgbench::report("finish_ms", evaluations ? std::chrono::duration<double, std::milli>(ended - last).count() : 0);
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
        out << "import subprocess,sys,threading,time\n"
               "lines=open(sys.argv[1]).read().split('\\n')\n"
               "jobs=[(lines[i],lines[i+1]) for i in range(0,len(lines)-1,2)]\n"
               "n=int(sys.argv[2]); lock=threading.Lock(); spans=[]\n"
               "def worker():\n"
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
               "        for l in p.stdout:\n"
               "            if l.startswith('bestmove'): break\n"
               "        with lock: spans.append((t,time.time()))\n"
               "    w('quit\\n'); p.wait()\n"
               "start=time.time(); ts=[threading.Thread(target=worker) for _ in range(n)]\n"
               "[t.start() for t in ts]; [t.join() for t in ts]; wall=time.time()-start\n"
               "busy=sum(b-a for a,b in spans); f=min(a for a,b in spans); l=max(b for a,b in spans)\n"
               "print('script_wall_ms: %.1f' % (wall*1000)); print('script_busy_fraction: %.4f' % (busy/(n*(l-f))))\n"
               "print('script_first_go_ms: %.1f' % ((f-start)*1000))\n";
    }
    std::string out;
    if (FILE* p = popen(("python3 " + script + " " + linesPath + " " + std::to_string(engines)).c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof(buf), p)) out += buf;
        pclose(p);
    }
    std::printf("%s", out.c_str());
    const size_t at = out.find("script_wall_ms: ");
    if (at != std::string::npos && evaluations) {
        const double scriptMs = std::stod(out.substr(at + 16));
        qvgbench::report("overhead_ms_per_eval", (treeWallMs - scriptMs) * engines / evaluations);
    }
    quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::analysisTree);
    return 0;
}

const qvgbench::Register regTreeEval("tree-eval",
                                     "--depth 10 [--engines N] [--leaves 2000] [--ply 3]: a tree evaluated by Stockfish",
                                     runTreeEval);

}  // namespace
