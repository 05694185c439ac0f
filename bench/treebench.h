#pragma once
// The analysis-tree benches' scratch configuration folder (removed at the
// end) with the program's file hooks, and a Qt core application.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>

#include <mutex>
#include <random>

#include "analysistree/tree/treebasic.h"

#include "app/entry/programhooks.h"
#include "game/tourmng/tourfilemng.h"

namespace qvgbench {

// A seeded share of the nodes scored as by an engine, then propagated.
inline void scoreShare(dpa::TreeBasic& tree, double share)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> pick(0, 1);
    std::uniform_int_distribution<int> score(-300, 300);
    std::lock_guard<std::mutex> guard(tree.treeMutex);
    for (dpa::Node* n : tree.nodeList) {
        if (pick(rng) >= share) continue;
        n->oScore = score(rng);
        n->depth = 10;
        n->elapsed = 250;
        n->nodes = 100000;
        n->oWdl[0] = 30;
        n->oWdl[1] = 50;
        n->oWdl[2] = 20;
    }
    tree.updateNodeInfo(true);
}

// Everything a shell command prints on its standard output.
inline std::string commandOutput(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

struct TreeBenchFolder {
    // An existing folder, or a fresh one below /tmp when empty.
    explicit TreeBenchFolder(std::string given = std::string(), bool withApp = false) : path(std::move(given))
    {
        if (path.empty()) {
            char pattern[] = "/tmp/qvg-treebench-XXXXXX";
            if (mkdtemp(pattern)) path = pattern;
            owned = true;
        }
        installProgramHooks();
        quorvel::tourFileMng.folder = path + "/";
        std::filesystem::create_directories(path + "/vka");
        if (withApp && !QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    }
    ~TreeBenchFolder()
    {
        std::error_code ec;
        if (owned) std::filesystem::remove_all(path, ec);
    }
    TreeBenchFolder(const TreeBenchFolder&) = delete;
    TreeBenchFolder& operator=(const TreeBenchFolder&) = delete;

    std::string path;
    bool owned = false;
    int argc = 1;
    char name[10] = "qvg-bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
};

}  // namespace qvgbench
