#pragma once
// Helpers of the position-tree tests: a game database built from PGN text
// by the real builder, a tree job that keeps its messages, and the table
// read back through the sqlite3 shell.
#include <functional>
#include <string>

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include "gamedb/gamedbtest.h"
#include "gamedb/tree/dbtree.h"

namespace treetest {

class TestTree : public kelbo::DbTree {
public:
    void showMessage(const QString& text, MsgType type) override
    {
        messages << text;
        if (type == MsgType::error) errors << text;
        if (onMessage) onMessage(text);
    }
    void printStats(bool finished) override
    {
        if (!finished && onProgress) onProgress();
        if (finished) ends++;
    }
    QStringList messages, errors;
    int ends = 0;
    std::function<void(const QString&)> onMessage;
    std::function<void()> onProgress;
};

// A game database of the PGN text, one worker (IDs in file order).
inline std::string makeDb(const qvgtest::TempDir& dir, const std::string& pgnText, const std::string& name = "t")
{
    const std::string pgn = dir.file(name + ".pgn");
    gamedbtest::writeFile(pgn, pgnText);
    const std::string db = dir.file(name + ".kelbo.db3");
    gamedbtest::TestBuilder b;
    gamedbtest::build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", 1);
    return db;
}

// Opens the database on the job and builds its tree.
inline bool buildTree(TestTree& tree, const QString& db, int depth, int cpu = 2)
{
    // A database without a move column opens too (openKELBO says false).
    tree.openKELBO(db, QString());
    if (!tree.mDb.isOpen()) return false;
    tree.paraRecord.plyDepth = depth;
    tree.paraRecord.cpu = cpu;
    tree.isRunning = true;
    const bool saved = tree.createTree();
    tree.isRunning = false;
    return saved;
}

inline QString shell(const std::string& sqlite3, const std::string& db, const QString& sql)
{
    return gamedbtest::sqlite3Shell(sqlite3, db, sql);
}

// Table Tree with its index and the Info row, as one checksum.
inline QByteArray treeChecksum(const std::string& sqlite3, const std::string& db)
{
    const QString text = shell(sqlite3, db,
                               "SELECT ID, EPD, Move, ECO, Win, Draw, Loss, hex(WinSet), hex(DrawSet), hex(LossSet) "
                               "FROM Tree ORDER BY ID; SELECT sql FROM sqlite_master WHERE tbl_name='Tree'; "
                               "SELECT Value FROM Info WHERE Name='TreeNodeCount'");
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace treetest
