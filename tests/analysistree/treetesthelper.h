#pragma once
// A scratch configuration folder, the file hooks and small trees built by
// hand for the analysis-tree suites.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "game/tourmng/tourfilemng.h"

namespace qvgtree {

// Every test gets its own configuration folder.
class TreeFolder {
public:
    TreeFolder()
    {
        qvgtest::installFileHooks();
        quorvel::tourFileMng.folder = dir.path() + "/";
        quorvel::createFolder(dir.path() + "/vka");
    }
    std::string vka(const std::string& name) const { return dir.path() + "/vka/" + name; }
    qvgtest::TempDir dir;
};

inline std::unique_ptr<dpa::TreeRecord> makeRecord(int idx = 0, const std::string& fen = std::string())
{
    auto r = std::make_unique<dpa::TreeRecord>();
    r->idx = idx;
    r->name = "t" + std::to_string(idx);
    r->fen = fen;
    r->depth = 5;
    r->variant = quorvel::ChessVariant::standard;
    return r;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Loads the tree's file as the tick would: load, then verification.
inline void loadTree(dpa::Tree& tree)
{
    tree.kickStart();
    tree.tickWork();
    if (tree.state == 2) tree.tickWork();
}

// A test's projects go: the active tree leaves, its pending saves are
// written, the records are removed.
inline void endProjects(dpa::TreeMng& mng)
{
    mng.stopAndDestroyActiveTree();
    for (int i = 0; i < 200 && mng.pendingCount(); ++i) mng.tickWork();
    while (!mng.records.empty()) mng.removeByRow(0);
}

}  // namespace qvgtree
