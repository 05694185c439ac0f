#pragma once
// The position tree of a game database: every game's first plies merged
// into one tree of move sequences per start position, written into table
// Tree of the same file with its row count in Info ('TreeNodeCount').
//
// A build reads and merges first and only then replaces the table: DROP,
// CREATE, the rows, the index and the Info row go in one transaction that
// is committed at the end, so a stop, a failure or a tree over the node
// budget leaves the earlier table and its Info row as they were.
//
// Only plyDepth + 1 plies of a game are decoded.  Nodes are small records
// in blocks; a node's EPD and ECO texts are not kept but made again by the
// save's walk over the tree, where every row's position is on its board.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QSqlQuery>
#include <QString>

#include "gamedb/dbread.h"
#include "gamedb/tree/idlist.h"

namespace quorvel {
class BoardCore;
}

namespace kelbo {

// One edge of the tree: the move from the parent's position and the games
// that played it, by result (0 "1-0", 1 draws and any other text, 2 "0-1").
struct DbTreeNode {
    uint32_t firstChild = 0;    // node index, 0 for none
    uint32_t nextSibling = 0;   // node index, 0 for none
    uint16_t move = 0;          // from | dest << 6 | promotion << 12
    IdList ids[3];

    static uint16_t moveCode(int from, int dest, int promotion);
};

class DbTree : virtual public DbRead {
public:
    DbTree();
    ~DbTree() override;

    // Builds the tree of the open game database and saves it.  The caller
    // has opened the database, set plyDepth and cpu and raised isRunning;
    // runs on the caller's (background) thread.  True when the tree was saved.
    virtual bool createTree();
    // Writes the tree into table Tree and the Info row in one transaction;
    // false (rolled back) on a stop or an error.
    virtual bool saveTree();
    int processAGameWithAThread_extractedBoard(ThreadRecord* t, const quorvel::PgnRecord& record) override;

    // Frees the in-memory tree.
    void clearTree();
    // The node budget a build gets from this machine's memory.
    static int64_t defaultNodeBudget();

    // Number of non-root nodes of the current build.
    std::atomic<int64_t> nodeCount{0};
    // Rows written by the current save.
    int64_t treeNodeCount = 0;
    // Beyond this many nodes a build stops ("the tree is too big").
    int64_t nodeBudget;
    std::mutex treeMutex;
    QSqlQuery insertQuery;

protected:
    // The message of a build that ended without saving, or empty.
    QString lastFailure;

private:
    struct Root {
        uint32_t node = 0;
        std::string fen;   // the first start FEN seen with this EPD
    };

    DbTreeNode& node(uint32_t index);
    uint32_t newNode();
    QString readSql(QSqlDatabase& db) const;
    bool saveRoot(const Root& root);
    bool save(uint32_t parent, const std::string& epd, quorvel::BoardCore* board);
    bool execInTransaction(const QString& sql, const QString& errorPrefix);
    void rollBack();

    static constexpr uint32_t blockBits = 16;
    std::vector<std::unique_ptr<DbTreeNode[]>> blocks;
    uint32_t nodesUsed = 0;
    // Roots by the EPD text of their start position, in byte-wise order.
    std::map<std::string, Root> roots;
    std::string standardStartEpd;
    int64_t idBytes = 0;
    int32_t tooBigPly = 0;
};

}  // namespace kelbo
