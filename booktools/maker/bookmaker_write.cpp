// The book maker's outputs: opening them, writing the tree into each kind
// and putting the finished book in place.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/maker/bookmaker.h"
#include "core/base/durablefile.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

namespace zolv {

// Runs before any input is read, because it also changes the settings that the reading uses. It
// resets what an earlier run left behind: the written flag, the cached move texts, which depend on
// the variant, and the queued Polyglot items.
bool BookMaker::createBookFile()
{
    polyglotWritten = false;
    moveTexts.clear();
    switch (outputType) {
    case pgnOutput:
    case epdOutput:
        textOutput.close();
        // Closing a stream that is not open sets its fail bit; clear() removes that before the new
        // open.
        textOutput.clear();
        textOutput.open(QFile::encodeName(buildPath).toStdString(), std::ios::out | std::ios::trunc);
        return textOutput.is_open();
    case polyglotOutput:
        // The random spread applies to PGN and EPD lines alone. Zeroing it here also lowers the
        // number of plies the PGN reader asks for.
        paraRecord.bookRandomPly = 0;
        polyglotItems.clear();
        // Nothing is opened yet: the items are collected in memory and toBook saves them to
        // buildPath.
        return true;
    case zlvOutput:
        paraRecord.bookRandomPly = 0;
        bookDb = createBookDb(buildPath, paraRecord.desc, paraRecord.encryptKey);
        return bookDb.isOpen() && rowInserter.prepare(getHandle(bookDb));
    default:
        return false;
    }
}

QSqlDatabase BookMaker::createBookDb(const QString& path, const QString& description, const QString& key)
{
    closeBookDb();
    connectionName = uniqueConnectionName("bookmaker");
    QSqlDatabase db = openDB(connectionName, path, key);
    // The caller tests isOpen() on the returned handle, so a failed open needs no separate error
    // value.
    if (!db.isOpen()) return db;
    QSqlQuery q(db);
    q.exec("DROP TABLE IF EXISTS Info");
    q.exec(createInfoTable);
    q.prepare("INSERT INTO Info (Name, Value) VALUES (:Name, :Value)");
    const std::pair<const char*, QString> rows[] = {
        {info::dataStructureVersion, info::dataStructureVersionValue},
        {info::version, info::versionValue},
        {info::license, info::licenseValue},
        {info::description, description},
    };
    for (const auto& row : rows) {
        q.bindValue(":Name", QString::fromLatin1(row.first));
        // A null QString would be bound as SQL NULL, so it is swapped for a string that is not
        // null.
        q.bindValue(":Value", row.second.isNull() ? QString("") : row.second);
        q.exec();
    }
    q.exec("DROP TABLE IF EXISTS Book");
    q.exec(createBookTable);
    q.exec(journalOff);
    // The file is a build file until it is complete and renamed over the
    // target (a failed run deletes it): no commit needs to wait for the
    // disk. Rows go in at the end of the table: a large cache keeps its
    // pages from being written out before the commit.
    q.exec("PRAGMA synchronous=OFF");
    // SQLite reads a negative cache_size as KiB, so this is 64 MiB; a positive value would count
    // pages.
    q.exec("PRAGMA cache_size=-65536");
    return db;
}

void BookMaker::finishInsert()
{
    rowInserter.finish();
}

// The order matters: the prepared inserts belong to the connection's handle and must end before it
// closes, and Qt wants no QSqlDatabase copy left when removeDatabase runs, hence the assignment of
// an empty one. An empty connectionName means there is nothing to close, so repeated calls do no
// harm.
void BookMaker::closeBookDb()
{
    finishInsert();
    if (connectionName.isEmpty()) return;
    bookDb.close();
    bookDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    connectionName.clear();
}

void BookMaker::toBook()
{
    int64_t start = getNow();
    const int64_t minCount = paraRecord.bookMinRepeat;
    const auto treeSize = static_cast<int64_t>(tree.size());
    if (outputType == zlvOutput || outputType == polyglotOutput) {
        polyglotScale = 1.0;
        if (outputType == polyglotOutput) {
            // A first pass finds the largest score, because Polyglot weights have 16 bits. With a
            // maximum of 131070 the scale becomes 0.5 and a score of 300 is stored as 150; at
            // 65535 or below the scores stay as they are.
            int64_t wMax = 0;
            for (const auto& entry : tree) {
                const BookNode& node = entry.second;
                if (node.total() < minCount) continue;
                const bool white = whiteToMove(node.epd);
                for (const MoveWDL& m : node.moves) wMax = std::max<int64_t>(wMax, scoreForPolyglot(m, white));
            }
            if (wMax > 65535) polyglotScale = 65535.0 / static_cast<double>(wMax);
        }
        int32_t sinceCommit = 0;
        for (const auto& entry : sortedNodes(tree)) {
            if (entry.second->total() < minCount) continue;
            if (outputType == zlvOutput) {
                // Nodes, not rows, are counted: 0x80000 is 524288 nodes per transaction. The first
                // node opens a transaction; at the limit the queued rows are flushed into the old
                // one before it is committed and the next is opened. The count then goes from 0 to
                // 1 at once, so the branch for 0 runs for the first node only.
                if (sinceCommit >= commitBatch) {
                    rowInserter.flush();
                    if (!sendTransaction(bookDb, false)) writeFailed = true;
                    sendTransaction(bookDb, true);
                    sinceCommit = 0;
                } else if (sinceCommit == 0) {
                    sendTransaction(bookDb, true);
                }
                ++sinceCommit;
            }
            add(entry.first, *entry.second);
        }
        if (outputType == zlvOutput) {
            // The queued rows must be in before inserted() is read, since updateInfoTable stores
            // that count as ItemCount.
            rowInserter.flush();
            storedItems = rowInserter.inserted();
            // A book short of rows is no book: the old one stays.
            if (rowInserter.failed()) writeFailed = true;
            updateInfoTable();
            // sinceCommit is still 0 when no node reached the minimum; then no transaction was
            // opened and there is none to commit.
            if (sinceCommit > 0 && !sendTransaction(bookDb, false)) writeFailed = true;
            finishInsert();
            // Building the index after the rows spares updating it with each insert.
            if (paraRecord.bookCreateIndex) QSqlQuery(bookDb).exec(createBookIndex);
        } else if (!polyglotItems.empty()) {
            quorvel::BookPolyglot book;
            book.type = quorvel::BookType::polyglot;
            book.path = QFile::encodeName(buildPath).toStdString();
            const QString target = paraRecord.outputPaths.value(0);
            // The data goes to the build file, but the book is named after the final target.
            book.name = quorvel::getFileName(QFile::encodeName(target).toStdString());
            book.variant = quorvel::chessVariant;
            book.bookId = std::rand();
            book.extendDataBuffer(static_cast<int>(polyglotItems.size()));
            for (const quorvel::BookPolyglotItem& item : polyglotItems)
                book.update(item.key, item.move, item.weight, 0, true, false);
            polyglotWritten = book.save();
            if (!polyglotWritten) writeFailed = true;
            polyglotItems.clear();
        }
    } else if (outputType == pgnOutput || outputType == epdOutput) {
        setupRandonSavingPly();
        quorvel::BoardCore* board = quorvel::createBoard(chessVariant);
        board->newGame(std::string());
        std::set<uint64_t> path;
        toBookPgnEpd(board, path);
        delete board;
    }

    if (outputType == pgnOutput || outputType == epdOutput) {
        textOutput.flush();
        if (!textOutput.good()) writeFailed = true;
        textOutput.close();
        // close() writes what is still buffered and can fail by itself, for instance on a full
        // disk, so the state is tested again after it.
        if (textOutput.fail()) writeFailed = true;
    }

    // The added 1 keeps ms above zero, which the speed calculation below divides by.
    auto elapsedMs = [&start] { return (getNow() - start) / 1000000 + 1; };
    int64_t ms = elapsedMs();
    std::cout << "Total tree nodes: " << treeSize << ", stored moves: " << storedItems.load()
              << ", elapsed: " << ms << " ms " << quorvel::secondToClockString(static_cast<int>(ms / 1000), ":")
              << std::endl;
    tree.clear();
    treeNodeCount = 0;
    ms = elapsedMs();
    std::cout << "Exported, #games: " << gameCount.load() << ", #nodes: " << treeSize
              << ", #items: " << storedItems.load() << ", elapsed: " << ms << " ms "
              << quorvel::secondToClockString(static_cast<int>(ms / 1000), ":")
              << ", speed: " << storedItems.load() * 1000 / ms << " nodes/s" << std::endl
              << std::endl;
}

// toBook has checked the node's total; here each move must reach the minimum alone. With a minimum
// of 3, a node whose moves were played 4, 2 and 2 times keeps just the first, and one with 2 and 2
// writes nothing. The sum is made in 64 bits so that large counts cannot overflow.
void BookMaker::add(uint64_t key, const BookNode& node)
{
    std::vector<MoveWDL> moves;
    for (const MoveWDL& m : node.moves) {
        if (int64_t(m.win) + m.draw + m.loss >= paraRecord.bookMinRepeat) moves.push_back(m);
    }
    if (moves.empty()) return;
    // Games reach a node in any order on many threads: a fixed order of
    // its moves makes equal books for any thread count.
    std::sort(moves.begin(), moves.end(), [](const MoveWDL& a, const MoveWDL& b) { return a.move < b.move; });
    if (outputType == polyglotOutput) add2Polyglot(key, moves, whiteToMove(node.epd));
    else if (outputType == zlvOutput) add2Db(node.epd, moves);
}

// Stops at the first row that fails. add() does not look at the result: toBook learns of a failed
// insert from rowInserter.failed() after its last flush.
bool BookMaker::add2Db(const std::string& epd, const std::vector<MoveWDL>& moves)
{
    if (!rowInserter.isPrepared()) return false;
    bool ok = true;
    for (const MoveWDL& m : moves) {
        // Each distinct move is turned into text once per run and then looked up by its packed
        // value.
        auto text = moveTexts.find(m.move);
        if (text == moveTexts.end()) text = moveTexts.emplace(m.move, m.toChessCoordinateString(chessVariant)).first;
        ok = rowInserter.add(epd, text->second, m.win, m.draw, m.loss);
        if (!ok) break;
    }
    // The rows in the file; the last few are still queued.
    storedItems = rowInserter.inserted();
    return ok;
}

// Serves both the scale pass in toBook and the weights in add2Polyglot, so the maximum found by
// the first also bounds the second.
int32_t BookMaker::scoreForPolyglot(const WinDrawLoss& counts, bool white) const
{
    return counts.rate(white, paraRecord.winScore, paraRecord.drawScore, paraRecord.lossScore);
}

// Appends the node's moves, best score first, to polyglotItems. The returned number is that of all
// items collected so far, not of those added for this key.
int BookMaker::add2Polyglot(uint64_t key, std::vector<MoveWDL>& moves, bool white)
{
    std::vector<std::pair<int32_t, MoveWDL>> rated;
    rated.reserve(moves.size());
    for (const MoveWDL& m : moves) rated.emplace_back(scoreForPolyglot(m, white), m);
    // The stable sort keeps full ties in the move order set by add(), so equal trees give equal
    // books.
    std::stable_sort(rated.begin(), rated.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second.win > b.second.win;
    });
    for (const auto& r : rated) {
        // A move without a positive score gets no entry.
        if (r.first <= 0) continue;
        quorvel::Move move;
        int castled = 0;
        r.second.moveFromInt(move, castled);
        int weight = static_cast<int>(r.first * polyglotScale);
        // Scaling cuts off fractions: a score of 1 at scale 0.25 would become 0, and Polyglot does
        // not play moves of weight 0. The minimum of 1 keeps it playable.
        if (weight <= 0) weight = 1;
        polyglotItems.emplace_back(key, move.from, move.dest, move.promotion, castled != 0, weight);
    }
    storedItems = static_cast<int64_t>(polyglotItems.size());
    return static_cast<int>(polyglotItems.size());
}

// Draws the length of the next line evenly around the maximum ply: with 20 and a spread of 4, 24
// minus 0 to 8 gives 16 to 24. The PGN reader takes in one ply more than the upper end.
void BookMaker::setupRandonSavingPly()
{
    lineLength = paraRecord.bookMaxPly;
    const int r = paraRecord.bookRandomPly;
    if (r > 0) lineLength += r - (std::rand() % (2 * r + 1));
}

// Walks the tree depth first by playing moves on one shared board. Each move made is taken back
// before the next, so the board leaves the call as it came in.
void BookMaker::toBookPgnEpd(quorvel::BoardCore* board, std::set<uint64_t>& path)
{
    const uint64_t key = board->key();
    const auto it = tree.find(key);
    if (it == tree.end() || it->second.total() < paraRecord.bookMinRepeat) return;
    // path holds the positions of the current line: a repeated one ends the walk there, or a cycle
    // in the tree would recurse without end. The key is erased on the way out, so another line may
    // still pass through the same position.
    if (path.count(key)) return;
    const int plies = static_cast<int>(board->histList.size());
    if (plies == lineLength) {
        savePgnEpd(board);
        return;
    }
    path.insert(key);
    std::vector<quorvel::MoveFull> moves;
    board->_gen(moves, board->side);
    const bool san = outputType == pgnOutput;
    int made = 0;
    for (const quorvel::MoveFull& m : moves) {
        if (!board->_quickCheckMake(m.from, m.dest, m.promotion, san)) continue;
        // Counts the moves that could be made, whether or not they lead into the tree, so 0 means
        // that the side to move has none.
        ++made;
        toBookPgnEpd(board, path);
        board->_takeBack();
    }
    // A game that ends early is kept if it is long enough: with a maximum of 20 and a spread of 4,
    // from 16 plies on. The lower bound of 1 keeps out a line without moves.
    if (made == 0 && plies >= std::max(1, paraRecord.bookMaxPly - paraRecord.bookRandomPly)) savePgnEpd(board);
    path.erase(key);
}

void BookMaker::savePgnEpd(quorvel::BoardCore* board)
{
    // Draws a new length for the lines that follow, even if this one is then dropped as a
    // duplicate.
    setupRandonSavingPly();
    if (outputType == epdOutput) {
        std::string epd = positionText(board);
        if (!writtenPositions.insert(epd).second) return;
        textOutput << epd << "\n";
        ++storedItems;
        return;
    }
    if (paraRecord.hasOption(kelbo::opt_bookNoDuplication)) {
        // Compares final positions, not move orders: of two lines that transpose into the same
        // position, the first is written.
        if (!writtenPositions.insert(positionText(board)).second) return;
    }
    textOutput << "\n[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"?\"]\n"
                  "[Black \"?\"]\n[Result \"*\"]\n";
    const std::string eco = board->getLastFullEcoString();
    const auto semicolon = eco.find(';');
    if (semicolon != std::string::npos) {
        textOutput << "[ECO \"" << eco.substr(0, semicolon) << "\"]\n[Opening \""
                   << eco.substr(semicolon + 1, eco.find(';', semicolon + 1) - semicolon - 1) << "\"]\n";
    }
    textOutput << "\n"
               << board->toMoveListString(quorvel::Notation::san, quorvel::moveFormat, 10, true,
                                          quorvel::CommentComputerInfoType::none, true, 1)
               << " *\n\n";
    ++storedItems;
}

void BookMaker::updateInfoTable()
{
    QSqlQuery q(bookDb);
    // The old rows go first, so that these names do not appear twice in the table.
    q.exec("DELETE FROM Info WHERE Name='Variant' OR Name='ItemCount'");
    q.prepare("INSERT INTO Info (Name, Value) VALUES (:Name, :Value)");
    const std::pair<const char*, QString> rows[] = {
        {info::variant, QString::fromStdString(quorvel::chessVariant2String(chessVariant))},
        {info::itemCount, QString::number(storedItems.load())},
        {info::type, info::typeValue},
    };
    for (const auto& row : rows) {
        q.bindValue(":Name", QString::fromLatin1(row.first));
        q.bindValue(":Value", row.second);
        q.exec();
    }
}

bool BookMaker::finishOutput(const QString& target)
{
    // The database has to let go of the build file before it is removed or renamed.
    closeBookDb();
    // Looked up before the replacement, since it decides both the wording of the errors and which
    // permissions the new book gets.
    const bool existed = QFileInfo::exists(target);
    const QString kept = existed ? QStringLiteral(" %1 was left as it was.").arg(target) : QString();
    if (writeFailed) {
        QFile::remove(buildPath);
        fail(QStringLiteral("Error: Writing the book failed.") + kept);
        return false;
    }
    if (outputType == polyglotOutput && !polyglotWritten) {
        QFile::remove(buildPath);
        fail(QStringLiteral("Error: No move reached the limits: no Polyglot book was written.") + kept);
        return false;
    }
    // The new book gets the old one's permissions, or the usual ones.
    const QFile::Permissions perms =
        existed ? QFile::permissions(target)
                : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // QTemporaryFile creates its file for the owner alone. The permissions are set before the
    // replacement, so the book does not appear at the target with the narrow ones.
    QFile::setPermissions(buildPath, perms);
    if (!quorvel::replaceFileDurably(QFile::encodeName(buildPath).toStdString(),
                                     QFile::encodeName(target).toStdString())) {
        QFile::remove(buildPath);
        fail(QStringLiteral("Error: Cannot replace %1.").arg(target) + kept);
        return false;
    }
    return true;
}

}  // namespace zolv
