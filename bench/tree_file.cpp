// qvg-bench tree-file [--ply 5] [--share 0.6]
// An analysis tree grown from the start by expandToPly, a seeded share of
// its nodes scored; saved, loaded into a fresh tree (through verification)
// and saved again in a child process of its own (so that its peak memory is
// the load's alone); beside Python's json.load and json.dump and jq on the
// same file.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treerecord.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "bench/treebench.h"
#include "core/base/helpers.h"

namespace {

using BenchClock = std::chrono::steady_clock;

double msSince(BenchClock::time_point t)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - t).count();
}

// The kernel gives VmHWM in kB, so 524288 reads as 512 MB. It is a high-water mark that does not
// fall when memory is freed, so the moment of the call decides what it covers. Without such a line
// the result is -1.
double treePeakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// Finds the first "key: " anywhere in the text, not only at a line's start, so a key must not be
// the tail of one printed earlier. For "verify_ms: 8" and a newline, the value starts at 11, the
// newline is at 12 and "8" is returned. A missing key gives an empty string; a last line without a
// newline is taken to its end.
std::string valueOf(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key + ": ");
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
}

// Parent and child build the same record, so that both reach the same file in the shared folder.
// The tree is given a bare pointer, so the caller keeps the record alive longer than the tree.
std::unique_ptr<dpa::TreeRecord> benchRecord()
{
    auto r = std::make_unique<dpa::TreeRecord>();
    r->idx = 0;
    r->name = "bench";
    r->depth = 10;
    r->variant = quorvel::ChessVariant::standard;
    return r;
}

// The child: load (to verification), verify, save.
int runLoad(const std::vector<std::string>& args)
{
    std::string folder;
    qvgbench::Options options("tree-file-load");
    if (!options.text("--folder", folder).read(args)) return 2;
    qvgbench::TreeBenchFolder setup(folder);
    auto record = benchRecord();
    dpa::Tree tree(record.get());
    tree.kickStart();
    auto t0 = BenchClock::now();
    tree.tickWork();
    const double loadMs = msSince(t0);
    // State 2 is a loaded tree waiting for verification. On any other state the child leaves
    // before reporting a figure, and the parent's valueOf finds no keys.
    if (tree.state != 2) {
        std::fprintf(stderr, "tree-file-load: the file did not load (state %d)\n", tree.state.load());
        return 1;
    }
    // Taken before verification and saving, which could raise the peak further.
    const double peak = treePeakRssMb();
    t0 = BenchClock::now();
    tree.tickWork();
    const double verifyMs = msSince(t0);
    t0 = BenchClock::now();
    const bool saved = tree.save();
    const double saveMs = msSince(t0);
    qvgbench::report("load_ms", loadMs);
    qvgbench::report("load_peak_rss_mb", peak);
    qvgbench::report("verify_ms", verifyMs);
    qvgbench::report("verify_errors", tree.errors.size());
    qvgbench::report("resave_ms", saveMs);
    qvgbench::report("resave_ok", saved ? 1 : 0);
    return 0;
}

int runTreeFile(const std::vector<std::string>& args)
{
    int ply = 5;
    double share = 0.6;
    qvgbench::Options options("tree-file");
    if (!options.number("--ply", 1, 6, ply).real("--share", 0, 1, share).read(args)) return 2;
    qvgbench::TreeBenchFolder setup;
    const std::string folder = setup.path;
    auto record = benchRecord();
    const std::string path = record->getDataPath();
    {
        // The block frees the grown tree before the child, Python and jq run; the record outside
        // it outlives the tree.
        dpa::Tree tree(record.get());
        tree.kickStart();
        tree.tickWork();
        tree.tickWork();
        auto t0 = BenchClock::now();
        tree.expandToPly(ply);
        qvgbench::report("grow_ms", msSince(t0));
        // Scoring sits between the two timings and counts in neither.
        qvgbench::scoreShare(tree, share);
        qvgbench::report("tree_nodes", tree.nodeList.size());
        t0 = BenchClock::now();
        if (!tree.save()) return 1;
        qvgbench::report("save_ms", msSince(t0));
        qvgbench::report("save_lock_ms", tree.lastSaveLockMs.load());
    }
    qvgbench::report("file_mb", static_cast<double>(quorvel::getFileSize(path)) / (1024.0 * 1024.0));

    // The link names the running binary itself, so the child is the same build whatever PATH or
    // the working directory says.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string child = qvgbench::commandOutput(self + " tree-file-load --folder " + folder);
    for (const char* key : {"load_ms", "load_peak_rss_mb", "verify_ms", "verify_errors", "resave_ms", "resave_ok"}) {
        qvgbench::report(key, valueOf(child, key));
    }

    // Python times itself, so the interpreter's start is left out, while its peak memory covers
    // both load and dump. The program stands in double quotes for the shell, so its own strings
    // must keep to single quotes. The dump goes beside the tree file with .py appended, leaving
    // the original for jq.
    const std::string py = qvgbench::commandOutput(
        "python3 -c \"import json,sys,time,resource\n"
        "t=time.time(); d=json.load(open(sys.argv[1])); a=time.time()\n"
        "json.dump(d, open(sys.argv[1]+'.py','w'), separators=(',',':')); b=time.time()\n"
        "print('py_load_ms: %.1f' % ((a-t)*1000)); print('py_dump_ms: %.1f' % ((b-a)*1000))\n"
        "print('py_peak_rss_mb: %.1f' % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss/1024.0))\" " +
        path);
    for (const char* key : {"py_load_ms", "py_dump_ms", "py_peak_rss_mb"}) qvgbench::report(key, valueOf(py, key));
    auto t0 = BenchClock::now();
    // Unlike Python's figures, this time is taken from outside and includes starting the process.
    const std::string jq = qvgbench::commandOutput("jq '.nodes|length' " + path);
    qvgbench::report("jq_ms", msSince(t0));
    qvgbench::report("jq_nodes", jq.substr(0, jq.find('\n')));
    return 0;
}

const qvgbench::Register regTreeFile("tree-file", "[--ply 5] [--share 0.6]: an analysis tree's file saved and loaded",
                                     runTreeFile);
// The parent starts this command by name on a command line, so the name here and the one in
// runTreeFile must change together.
const qvgbench::Register regTreeFileLoad("tree-file-load", "--folder F: (internal) the load half of tree-file",
                                         runLoad);

}  // namespace
