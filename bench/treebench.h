#pragma once
// The analysis-tree benches' scratch configuration folder (removed at the
// end) with the program's file hooks, and a Qt core application.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>

#include "app/entry/programhooks.h"
#include "game/tourmng/tourfilemng.h"

namespace qvgbench {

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
