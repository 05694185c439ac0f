/*
 * Builds a move tree from the games of a database and stores it in the Tree table. createTree
 * reopens the file on a connection of its own and reads the games; the main line of each is
 * entered by processAGameWithAThread_extractedBoard, which holds treeMutex while it touches the
 * nodes. saveTree then walks the roots in one transaction and writes a row per move with the IDs
 * of the games won, drawn and lost. Setting isRunning to false ends reading or saving early, and a
 * save that does not reach COMMIT is rolled back, so the earlier table stays.
 */
#include "gamedb/tree/dbtree.h"

#include <algorithm>
#include <utility>

#include <unistd.h>

#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/text/pgnreader.h"
#include "gamedb/tree/idblob.h"

namespace kelbo {

namespace {

constexpr const char* createTreeSql =
    "CREATE TABLE Tree (ID INTEGER PRIMARY KEY AUTOINCREMENT, EPD TEXT, Move TEXT, ECO TEXT, Win INTEGER, "
    "Draw INTEGER, Loss INTEGER, WinSet BLOB DEFAULT NULL, DrawSet BLOB DEFAULT NULL, LossSet BLOB DEFAULT NULL)";
constexpr const char* insertTreeSql =
    "INSERT INTO Tree (EPD, Win, Draw, Loss, Move, ECO, WinSet, DrawSet, LossSet) VALUES (:EPD, :Win, :Draw, "
    ":Loss, :Move, :ECO, :WinSet, :DrawSet, :LossSet)";

// Bytes a node costs with the IDs of a typical edge.
constexpr int64_t bytesPerNode = 96;

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The slots index DbTreeNode::ids and match the Win, Draw and Loss columns. A result that is
// neither a win nor a loss, an unknown one included, counts in slot 1.
int resultSlot(const std::string& result)
{
    switch (quorvel::string2ResultType(result)) {
    case quorvel::ResultType::win: return 0;
    case quorvel::ResultType::loss: return 2;
    default: return 1;
    }
}

}  // namespace

uint16_t DbTreeNode::moveCode(int from, int dest, int promotion)
{
    // Six bits each for from and dest, three for promotion: from 12 to 28 without promotion is 12
    // + 28 * 64 = 1804. save unpacks it with the same shifts.
    return static_cast<uint16_t>((from & 63) | (dest & 63) << 6 | (promotion & 7) << 12);
}

DbTree::DbTree() : nodeBudget(defaultNodeBudget()) {}

DbTree::~DbTree()
{
    isRunning = false;
    waitForPool();
    insertQuery = QSqlQuery();
    clearTree();
}

int64_t DbTree::defaultNodeBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // With 16 GiB the budget comes to 2^34 / 4 / 96, about 44.7 million nodes; if sysconf gives no
    // answer, 4 GiB is assumed.
    int64_t memory = pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : (int64_t(4) << 30);
    // A quarter of the machine for the tree, and never beyond the node indexes.
    return std::min<int64_t>(memory / 4 / bytesPerNode, int64_t(1) << 31);
}

void DbTree::clearTree()
{
    std::lock_guard<std::mutex> lock(treeMutex);
    roots.clear();
    blocks.clear();
    nodesUsed = 0;
    idBytes = 0;
    nodeCount = 0;
}

DbTreeNode& DbTree::node(uint32_t index)
{
    // The high bits pick the block, the low blockBits bits the place in it. Adding a block leaves
    // the existing nodes where they are.
    return blocks[index >> blockBits][index & ((1u << blockBits) - 1)];
}

uint32_t DbTree::newNode()
{
    if (nodesUsed == 0) nodesUsed = 1;   // index 0 stands for "none"
    if ((nodesUsed >> blockBits) >= blocks.size()) blocks.emplace_back(new DbTreeNode[size_t(1) << blockBits]);
    return nodesUsed++;
}

QString DbTree::readSql(QSqlDatabase& db) const
{
    QSet<QString> columns;
    QSqlQuery q(db);
    if (q.exec("PRAGMA table_info(Games)")) {
        while (q.next()) columns.insert(q.value(1).toString());
    }
    QStringList select{"ID"};
    for (const char* name : {"FEN", "Result", "PlyCount"}) {
        if (columns.contains(name)) select << name;
    }
    // Move codes are cut to the plies the tree uses (a code is at most two
    // bytes); a move text is read whole and its replay stops early.
    const int bytes = 2 * (paraRecord.plyDepth + 1);
    // For a depth of 20, bytes is 42, room for one ply more than the tree uses.
    switch (searchField) {
    case SearchField::moves2: select << QString("substr(Moves2, 1, %1) AS Moves2").arg(bytes); break;
    case SearchField::moves1: select << QString("substr(Moves1, 1, %1) AS Moves1").arg(bytes); break;
    default: select << "Moves"; break;
    }
    return "SELECT " + select.join(", ") + " FROM Games";
}

bool DbTree::createTree()
{
    startTime = getNow();
    lastFailure.clear();
    searchField = getMoveField(mDb, nullptr);
    if (static_cast<int>(searchField) <= 0) return false;

    clearTree();
    tooBigPly = 0;
    paraRecord.plyDepth = std::max(1, paraRecord.plyDepth);

    // The build works on a connection of its own, under a name no other
    // connection holds; it stays the job's connection afterwards.
    const QString path = mDb.databaseName();
    closeDb();
    mDb = openDB(uniqueConnectionName("tree"), path, dbKey);
    if (!mDb.isOpen()) {
        lastFailure = "Error: Can't drop Tree table. " + mDb.lastError().text();
        showMessage(lastFailure, MsgType::error);
        return false;
    }
    dbPath = path;

    const int depth = paraRecord.plyDepth;
    if (searchField == SearchField::moves) {
        moveParseFlags = quorvel::checkPositions | quorvel::discardComments;
        // The history holds the side lines of the text too: the depth counts the main line.
        checkToStop = [depth](const quorvel::BitboardBase*, const quorvel::BoardCore* board,
                              const quorvel::PgnRecord*) {
            // Cheap test first: the main line cannot be longer than the whole history. With depth
            // 20, 30 entries of which 12 are side lines leave 18 main-line plies, so the replay
            // goes on.
            if (static_cast<int64_t>(board->histList.size()) <= depth) return false;
            int64_t plies = 0;
            for (const quorvel::Hist& h : board->histList) plies += h.vr.level == 0;
            return plies > depth;
        };
    } else {
        moveParseFlags = 0;
        checkToStop = nullptr;
    }

    queryInfoTable();
    {
        std::unique_ptr<quorvel::BoardCore> start(quorvel::createBoard(chessVariant));
        start->newGame(std::string());
        // Worked out once, so a game without a FEN gets its root key without setting up board2.
        standardStartEpd = trimmed(start->getEPD(true, false, false));
    }

    createPool();
    const bool read = readKelboWithSqlString(readSql(mDb));
    // Read before query is replaced, which would lose its error.
    const QString readError = query.lastError().isValid() ? query.lastError().text() : mDb.lastError().text();
    query = QSqlQuery();   // the reading cursor lets go of the file before the writes

    bool saved = false;
    // Tested first because the worker that hits the node budget also clears isRunning, and that
    // would otherwise be reported as a read failure or an ordinary stop.
    if (tooBigPly > 0) {
        lastFailure = QString("Error: the tree is too big at ply %1, lower the ply depth").arg(tooBigPly);
        showMessage(lastFailure, MsgType::error);
        clearTree();
    } else if (!read) {
        lastFailure = "Error: Can't read the games. " + readError;
        showMessage(lastFailure, MsgType::error);
    } else if (!isRunning) {
        lastFailure = "Tree creation stopped; the earlier tree is kept";
        showMessage(lastFailure, MsgType::info);
    } else {
        saved = saveTree();
    }
    printStats(true);
    return saved;
}

int DbTree::processAGameWithAThread_extractedBoard(ThreadRecord* t, const quorvel::PgnRecord& record)
{
    const quorvel::BoardCore* board = t->board;
    const int n = static_cast<int>(board->histList.size());
    if (n == 0) return 0;
    const int slot = resultSlot(record.result);

    std::string epd;
    if (record.fen.empty()) {
        epd = standardStartEpd;
    } else {
        t->board2->newGame(record.fen);
        epd = trimmed(t->board2->getEPD(true, false, false));
    }
    // The main line only: a text's side lines are in the history too.
    thread_local std::vector<uint16_t> moves;
    moves.clear();
    for (const quorvel::Hist& h : board->histList) {
        if (static_cast<int>(moves.size()) >= paraRecord.plyDepth) break;
        if (h.vr.level != 0) continue;
        moves.push_back(DbTreeNode::moveCode(h.move.from, h.move.dest, h.move.promotion));
    }
    const int plies = static_cast<int>(moves.size());

    std::lock_guard<std::mutex> lock(treeMutex);
    if (tooBigPly > 0) return n;
    auto it = roots.find(epd);
    // Games that start from the same EPD share a root, which keeps the FEN of the first of them.
    // Root nodes are not counted in nodeCount.
    if (it == roots.end()) {
        Root root;
        root.node = newNode();
        root.fen = record.fen;
        it = roots.emplace(std::move(epd), std::move(root)).first;
    }
    uint32_t current = it->second.node;
    // Each ply steps to the child with its move, made if need be, and adds the game ID there. Two
    // games that share the first move and differ in the second make three nodes, the first holding
    // both IDs.
    for (int i = 0; i < plies; ++i) {
        uint32_t child = node(current).firstChild;
        while (child && node(child).move != moves[i]) child = node(child).nextSibling;
        if (!child) {
            if (nodeCount.load(std::memory_order_relaxed) >= nodeBudget) {
                // Counted from 1, so that 0 can mean the tree fits. The game stays half entered;
                // createTree discards the whole tree in this case.
                tooBigPly = i + 1;
                isRunning = false;
                return n;
            }
            child = newNode();
            DbTreeNode& made = node(child);
            made.move = moves[i];
            // New children go to the front of the list, so sibling order depends on the order of
            // arrival, and save sorts them.
            made.nextSibling = node(current).firstChild;
            node(current).firstChild = child;
            nodeCount.fetch_add(1, std::memory_order_relaxed);
        }
        IdList& ids = node(child).ids[slot];
        const uint64_t before = ids.heapBytes();
        ids.push(record.gameID);
        idBytes += static_cast<int64_t>(ids.heapBytes() - before);
        current = child;
    }
    return n;
}

bool DbTree::execInTransaction(const QString& sql, const QString& errorPrefix)
{
    QSqlQuery q(mDb);
    if (q.exec(sql)) return true;
    lastFailure = errorPrefix + q.lastError().text();
    showMessage(lastFailure, MsgType::error);
    return false;
}

void DbTree::rollBack()
{
    insertQuery = QSqlQuery();
    QSqlQuery(mDb).exec("ROLLBACK");
}

bool DbTree::saveTree()
{
    showMessage("Saving the tree...", MsgType::info);
    treeNodeCount = 0;
    // IMMEDIATE takes the write lock now, so a file locked by another writer fails here with
    // nothing to roll back.
    if (!execInTransaction("BEGIN IMMEDIATE", "Error: Can't drop Tree table. ")) return false;
    // SQLite undoes schema changes too: a later ROLLBACK brings the dropped table and its rows
    // back.
    if (!execInTransaction("DROP TABLE IF EXISTS Tree", "Error: Can't drop Tree table. ") ||
        !execInTransaction(createTreeSql, "Error: Can't create Tree table. ")) {
        rollBack();
        return false;
    }
    insertQuery = QSqlQuery(mDb);
    if (!insertQuery.prepare(insertTreeSql)) {
        lastFailure = "Error when saving the tree: " + insertQuery.lastError().text();
        showMessage(lastFailure, MsgType::error);
        rollBack();
        return false;
    }
    for (const auto& entry : roots) {
        if (!saveRoot(entry.second)) {
            // A failed insert has already set lastFailure; if it is empty, save returned because
            // of isRunning.
            if (!isRunning && lastFailure.isEmpty()) {
                lastFailure = "Tree creation stopped; the earlier tree is kept";
                showMessage(lastFailure, MsgType::info);
            }
            rollBack();
            return false;
        }
    }
    insertQuery = QSqlQuery();
    const bool indexed = treeNodeCount == 0 ||
                         (execInTransaction("DROP INDEX IF EXISTS idx_tree_epd", "Error when saving the tree: ") &&
                          execInTransaction("CREATE INDEX idx_tree_epd ON Tree(EPD)", "Error when saving the tree: "));
    // Replaced in the same transaction, so the stored count and the Tree rows change together.
    if (!indexed || !execInTransaction("DELETE FROM Info WHERE Name='TreeNodeCount'", "Error when saving the tree: ") ||
        !execInTransaction(QString("INSERT INTO Info (Name, Value) VALUES ('TreeNodeCount', '%1')").arg(treeNodeCount),
                           "Error when saving the tree: ")) {
        rollBack();
        return false;
    }
    // A stop that came after the last row still keeps the earlier tree.
    if (!isRunning) {
        lastFailure = "Tree creation stopped; the earlier tree is kept";
        showMessage(lastFailure, MsgType::info);
        rollBack();
        return false;
    }
    if (!execInTransaction("COMMIT", "Error when saving the tree: ")) {
        rollBack();
        return false;
    }
    showMessage("Finished saving the tree", MsgType::success);
    return true;
}

bool DbTree::saveRoot(const Root& root)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(chessVariant));
    board->newGame(root.fen);
    return save(root.node, trimmed(board->getEPD(true, false, false)), board.get());
}

// Writes a row for each child of parent, then descends into it. On entry board must stand at
// parent's position, whose EPD is epd, and after a true return it stands there again; after false
// it may be left deeper in the line. The recursion goes no deeper than the ply depth.
bool DbTree::save(uint32_t parent, const std::string& epd, quorvel::BoardCore* board)
{
    if (!isRunning) return false;
    // Siblings in the byte-wise order of their move texts.
    std::vector<std::pair<std::string, uint32_t>> children;
    for (uint32_t child = node(parent).firstChild; child; child = node(child).nextSibling) {
        const uint16_t code = node(child).move;
        const quorvel::Move move(code & 63, (code >> 6) & 63, (code >> 12) & 7);
        children.emplace_back(move.toCoordinateString(chessVariant, quorvel::moveFormat_ucci, false), child);
    }
    std::sort(children.begin(), children.end());

    const QString epdText = QString::fromStdString(epd);
    for (const auto& [moveText, index] : children) {
        if (!isRunning) return false;
        DbTreeNode& child = node(index);
        const uint16_t code = child.move;
        const bool made = board->_quickCheckMake(code & 63, (code >> 6) & 63, (code >> 12) & 7, false);
        // A node that games went on from carries the position's EPD and ECO.
        const bool inner = child.firstChild != 0;
        const std::string eco = inner ? board->getLastEcoString() : std::string();
        const std::string childEpd = inner ? trimmed(board->getEPD(true, false, false)) : std::string();

        uint32_t total = 0;
        for (IdList& ids : child.ids) {
            // Workers push IDs in the order they get to the tree, so the lists are put in order
            // here; total then counts distinct IDs per slot.
            ids.sortUnique();
            total += ids.size();
        }
        // The row is bound and written before descending, since the recursion binds the same
        // insertQuery.
        insertQuery.bindValue(":EPD", epdText);
        insertQuery.bindValue(":Move", QString::fromStdString(moveText));
        insertQuery.bindValue(":ECO", QString::fromStdString(eco));
        insertQuery.bindValue(":Win", child.ids[0].size());
        insertQuery.bindValue(":Draw", child.ids[1].size());
        insertQuery.bindValue(":Loss", child.ids[2].size());
        insertQuery.bindValue(":WinSet", idBlobValue(child.ids[0].data(), child.ids[0].size()));
        insertQuery.bindValue(":DrawSet", idBlobValue(child.ids[1].data(), child.ids[1].size()));
        insertQuery.bindValue(":LossSet", idBlobValue(child.ids[2].data(), child.ids[2].size()));
        if (!insertQuery.exec()) {
            lastFailure = "Error when saving the tree: " + insertQuery.lastError().text();
            showMessage(lastFailure, MsgType::error);
            return false;
        }
        ++treeNodeCount;
        // A line is followed only while two or more games share it: if one game is alone from ply
        // 9 on, ply 9 gets a row with its ID and ply 10 onwards none. The number of rows can thus
        // be lower than nodeCount.
        if (inner && total >= 2 && !save(index, childEpd, board)) return false;
        // A move that was not made must not be taken back, or the board would lose the parent's
        // own move.
        if (made) board->takeBack();
    }
    return true;
}

}  // namespace kelbo
