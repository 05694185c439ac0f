// qvg-bench tree-expand --file F [--to 20] [--cpu N]
// The file expander growing a tree from the start position with the games
// of a PGN file, beside pgn-extract reading the same file.
#include <chrono>
#include <iostream>
#include <string>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>

#include "analysistree/files/dpathread.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "bench/treebench.h"

namespace {

// Returns 2 for options that do not read and 1 when the record cannot be added. A missing or
// failing pgn-extract does not fail the run: its figures then carry a marker and the code stays 0.
int runTreeExpand(const std::vector<std::string>& args)
{
    std::string file;
    int to = 20, cpu = 0;
    qvgbench::Options options("tree-expand");
    options.text("--file", file).number("--to", 1, 1000, to).number("--cpu", 0, 256, cpu);
    if (!options.read(args)) return 2;
    if (!qvgbench::readableFile(file)) return options.refuse("no readable --file");
    qvgbench::TreeBenchFolder setup(std::string(), true);

    dpa::treeMng.init();
    auto* record = new dpa::TreeRecord;
    record->name = "bench";
    record->depth = 10;
    record->variant = quorvel::ChessVariant::standard;
    if (!dpa::treeMng.add(record)) return 1;
    dpa::treeMng.activeByRow(0, true);
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    tree->kickStart();
    // A tree needs two ticks to come up, and both are spent before t0 so that none of it counts as
    // expansion.
    tree->tickWork();
    tree->tickWork();

    auto t0 = std::chrono::steady_clock::now();
    int games = 0;
    {
        DPAThread job(QStringList{QString::fromStdString(file)}, 0, to);
        job.paraRecord.cpu = cpu;
        job.start();
        job.wait();
        // gameCount is read once wait() has returned and while the job object still exists.
        games = job.gameCount;
    }
    // Read after the block has destroyed the job, so the time covers its construction, run and
    // teardown.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    qvgbench::report("games", games);
    qvgbench::report("tree_nodes", tree->nodeList.size());
    qvgbench::report("tree_wall_ms", ms);
    // 5000 games in 2500 ms give 2000 per second; a time of zero reports 0 instead of dividing by
    // it.
    qvgbench::report("games_per_second", ms > 0 ? games * 1000.0 / ms : 0);

    // pgn-extract lives in /usr/games, often outside PATH; run without a
    // shell so the path goes as one argument.
    QString pgnExtract;
    // The loop does not stop at the first hit, so /usr/bin wins when both are executable.
    for (const char* exe : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
        if (access(exe, X_OK) == 0) pgnExtract = QString::fromLatin1(exe);
    bool extracted = false;
    t0 = std::chrono::steady_clock::now();
    if (!pgnExtract.isEmpty()) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(pgnExtract, {"-s", "-o", "/dev/null", QString::fromStdString(file)});
        // The wait has no time limit. It returns false if the program never started; a crash and a
        // non-zero exit code are told apart from success by the other two tests.
        extracted = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    const double pgnMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!extracted) std::cerr << "tree-expand: pgn-extract is missing or failed" << std::endl;
    qvgbench::report("pgn_extract_ms", extracted ? pgnMs : -1);
    // The game count is the expander's own, so both rates share one numerator.
    qvgbench::report("pgn_extract_games_per_second", extracted && pgnMs > 0 ? games * 1000.0 / pgnMs : 0);
    dpa::treeMng.shutdown();
    dpa::treeMng.stopAndDestroyActiveTree();
    return 0;
}

// Constructing this object during static initialisation ties the command name to its function.
const qvgbench::Register regTreeExpand("tree-expand", "--file F [--to 20] [--cpu N]: the tree file expander on a PGN file",
                                       runTreeExpand);

}  // namespace
