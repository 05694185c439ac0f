/*
 * Reads a list of files one after another and adds their positions to the tree pinned at
 * construction. start launches a worker that executes run, which picks a reader by file ending.
 * Games are replayed on the pool's threads and meet in expandByBoard under gameMutex, while books
 * are walked on the worker by the tree's own expansion. A stop travels through stopRequested and
 * the base class's isRunning flag; done, under doneMutex, tells the owner that the job has ended.
 * Afterwards a tree that changed size is finished off and saved.
 */
#include "analysistree/files/dpathread.h"

#include <chrono>
#include <cstring>

#include <QSqlError>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "book/polyglot/bookpolyglot.h"
#include "booktools/zlv/bookzolv.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "game/mng/analysisgamemng.h"

DPAThread::DPAThread(const QStringList& paths_, int minPly_, int maxPly_)
    : paths(paths_), minPly(minPly_), maxPly(maxPly_), tree(dpa::treeMng.pinActiveTree())
{
}

// The worker uses the tree until it ends, so the order is stop, join, unpin.
DPAThread::~DPAThread()
{
    stop();
    if (worker.joinable()) worker.join();
    dpa::TreeMng::unpin(tree);
}

void DPAThread::start()
{
    if (isRunning()) return;
    // A thread that has ended stays joinable, and assigning to a joinable std::thread terminates
    // the program.
    if (worker.joinable()) worker.join();
    {
        std::lock_guard<std::mutex> guard(doneMutex);
        // Set before the thread exists, so isRunning() is true as soon as start returns.
        done = false;
    }
    worker = std::thread([this] {
        run();
        // done follows the signal, so a slot run directly on this thread still sees the job as
        // running and must not wait for it.
        emit finished();
        {
            std::lock_guard<std::mutex> guard(doneMutex);
            done = true;
        }
        doneCv.notify_all();
    });
}

bool DPAThread::wait(unsigned long ms)
{
    {
        std::unique_lock<std::mutex> lock(doneMutex);
        auto ended = [this] { return done; };
        // done starts as true, so a wait before any start returns at once. ULONG_MAX means no time
        // limit.
        if (ms == ULONG_MAX) doneCv.wait(lock, ended);
        else if (!doneCv.wait_for(lock, std::chrono::milliseconds(ms), ended)) return false;
    }
    if (worker.joinable()) worker.join();
    return true;
}

bool DPAThread::isRunning() const
{
    std::lock_guard<std::mutex> guard(doneMutex);
    return !done;
}

void DPAThread::stop()
{
    // Both flags are needed: run sets isRunning again from stopRequested, which would lose a stop
    // kept in isRunning alone.
    stopRequested = true;
    kelbo::Core::isRunning = false;
}

// Needs a tree, and treeMutex must not already be held by the caller.
size_t DPAThread::treeSize() const
{
    std::lock_guard<std::mutex> guard(tree->treeMutex);
    return tree->nodeList.size();
}

void DPAThread::run()
{
    if (!tree) return;
    chessVariant = tree->record->variant;
    // A stop may come before the job starts or between two files.
    kelbo::Core::isRunning = !stopRequested;
    gameCount = moveCount = linkCount = 0;
    // The size before the first file; comparing with it at the end tells whether there is anything
    // to save.
    const size_t n0 = treeSize();
    for (const QString& path : paths) {
        if (!kelbo::Core::isRunning) break;
        fileName = QString::fromStdString(quorvel::getFileNameAndExt(path.toStdString()));
        const QString lower = path.toLower();
        // Endings are compared in lower case. A ".zlv.db3" name also ends in ".db3", so its test
        // has to come before the general database case: "Book.ZLV.DB3" goes to buildWithZOLV.
        if (lower.endsWith(".pgn") || lower.endsWith(".db3")) {
            createPool();
            startTime = getNow();
            kelbo::Core::isRunning = !stopRequested;
            if (lower.endsWith(".pgn")) buildWithPGN(path);
            else if (lower.endsWith(".zlv.db3")) buildWithZOLV(path);
            else buildWithDb(path, QString());
        } else if (lower.endsWith(".bin")) {
            buildWithPolyglot(path);
        }
    }
    if (treeSize() != n0) {
        {
            // The lock covers after_expand alone and is released before the manager is called.
            std::lock_guard<std::mutex> guard(tree->treeMutex);
            tree->after_expand(false);
        }
        // Another tree may have become active meanwhile, and then the shown count is left alone;
        // saving happens either way.
        if (dpa::treeMng.isActiveTree(tree)) dpa::treeMng.updateNodeCount();
        dpa::treeMng.save();
    }
    kelbo::Core::isRunning = false;
}

void DPAThread::buildWithPGN(const QString& path)
{
    processFile_Pgn(path);
    // Replays may still be under way when the file is read through. Waiting keeps them from
    // reporting under the next file's name.
    waitForPool();
}

void DPAThread::processPGNGameWithAThread(kelbo::ThreadRecord* t, const kelbo::PgnTags& tags, char* moveText)
{
    t->initForBoards(chessVariant);
    const char* fen = "";
    for (const auto& tag : tags) {
        // A game tagged with another variant is dropped; one without the tag is replayed as the
        // tree's variant. With several FEN tags the last wins.
        if (std::strcmp(tag.first, "Variant") == 0 && quorvel::string2ChessVariant(tag.second) != chessVariant) return;
        if (std::strcmp(tag.first, "FEN") == 0) fen = tag.second;
    }
    t->board->newGame(fen);
    quorvel::PgnRecord record;
    record.movesPtr = moveText;
    t->board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat, 17);
    expandByBoard(t->board);
}

void DPAThread::buildWithDb(const QString& path, const QString& key)
{
    if (!openKELBO(path, key)) {
        const QString error = mDb.lastError().text();
        if (!error.isEmpty()) emit reportString(error);
        closeDb();
        return;
    }
    // Settled before any game is handed out, since the pool's threads pick their decoder by it.
    moveField = kelbo::DbRead::getMoveField(mDb, nullptr);
    if (moveField == kelbo::SearchField::none) {
        emit reportString(QStringLiteral("Error: missing move field (Moves or Moves1 or Moves2)"));
        closeDb();
        return;
    }
    checkToStop = nullptr;
    readKelboWithSqlString(QStringLiteral("SELECT * FROM Games"));
    waitForPool();
    closeDb();
}

void DPAThread::processAGameWithAThread(kelbo::ThreadRecord* t, const quorvel::PgnRecord& game,
                                        const std::vector<int8_t>& moves)
{
    t->initForBoards(chessVariant);
    quorvel::BoardCore* board = t->board;
    board->newGame(game.fen);
    // Moves is replayed as SAN text, the other fields from the bytes in moves.
    switch (moveField) {
    case kelbo::SearchField::moves: board->fromMoveList(game, quorvel::Notation::san, quorvel::moveFormat, 1); break;
    case kelbo::SearchField::moves1: board->fromMoveList(game, moves, 129); break;
    default: board->fromMoveList(game, moves, 1); break;
    }
    expandByBoard(board);
}

void DPAThread::expandByBoard(quorvel::BoardCore* board)
{
    // Replays run in parallel, but the counters, the growth of the tree and the report go one game
    // at a time. A game that arrives after a stop is dropped here.
    std::lock_guard<std::mutex> guard(gameMutex);
    if (!tree || !kelbo::Core::isRunning) return;
    ++gameCount;
    moveCount += static_cast<int>(board->histList.size());
    linkCount += tree->expandByBoard(board, minPly, maxPly, false);
    emit report(fileName, gameCount, moveCount, linkCount);
}

void DPAThread::buildWithZOLV(const QString& path)
{
    if (!tree || !kelbo::Core::isRunning) return;
    BookZOLV book;
    book.loadData(path.toStdString());
    if (book.size() <= 0 || !kelbo::Core::isRunning) return;
    quorvel::BookParam param = gameMng.bookMng.getBookParam();
    param.maxply = maxPly;
    param.top100 = 100;
    const size_t n = treeSize();
    probes = used = 0;
    // The tree asks for the moves of each position through the callback. Progress goes out at
    // probes 0, 4096, 8192 and so on, and the pointer to isRunning lets a stop reach the expansion
    // while it works.
    tree->expand(minPly, maxPly,
                 std::function<std::vector<quorvel::BookMove>(const quorvel::BoardCore*)>(
                     [&](const quorvel::BoardCore* board) {
                         if (probes % 4096 == 0) emit report(fileName, 0, 0, static_cast<int>(tree->nodeList.size()));
                         ++probes;
                         std::vector<quorvel::BookMove> moves;
                         book.probe(board, moves, param, false, false);
                         used += static_cast<int64_t>(moves.size());
                         return moves;
                     }),
                 false, &this->kelbo::Core::isRunning);
    // "hits" shows the number of positions asked for, "used" the moves the book returned for them.
    emit reportString(QStringLiteral("ZLV (Zolv Book Standard) book, items: %1, hits: %2, used %3, new nodes: %4")
                          .arg(book.size())
                          .arg(probes)
                          .arg(used)
                          .arg(static_cast<qlonglong>(treeSize() - n)));
}

void DPAThread::buildWithPolyglot(const QString& path)
{
    if (!tree || !kelbo::Core::isRunning) return;
    quorvel::BookPolyglot book;
    book.loadData(path.toStdString());
    if (book.size() <= 0) return;
    const size_t n = treeSize();
    probes = used = 0;
    // Same scheme as for ZLV, but the book is searched by position key, so no board is needed.
    tree->expand(minPly, maxPly,
                 std::function<std::vector<quorvel::BookPolyglotItem>(uint64_t)>([&](uint64_t key) {
                     if (probes % 4096 == 0) emit report(fileName, 0, 0, static_cast<int>(tree->nodeList.size()));
                     ++probes;
                     auto items = book.search(key);
                     used += static_cast<int64_t>(items.size());
                     return items;
                 }),
                 false, &this->kelbo::Core::isRunning);
    emit reportString(QStringLiteral("Polyglot book, items: %1, hits: %2, used %3, new nodes: %4")
                          .arg(book.size())
                          .arg(probes)
                          .arg(used)
                          .arg(static_cast<qlonglong>(treeSize() - n)));
}
