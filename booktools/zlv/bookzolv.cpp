/*
 * Serves chess moves from an SQLite book: rows of Book pair a position's text with a move and its
 * win, draw and loss counts, and Info holds named values such as the item count. loadData points
 * the connections at a file and publishes itemCount, which lets probe answer. Lookups go through
 * the private search, which scores rows from their counts, and probe then tries the moves on a
 * copy of the board. add and save write back through the same connections.
 */
#include "booktools/zlv/bookzolv.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "booktools/zlv/zlvformat.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/lockedreads.h"
#include "core/report/report.h"

using quorvel::BoardCore;
using quorvel::BookMove;
using quorvel::BookParam;
using quorvel::Move;

BookZOLV::KeyLookup BookZOLV::encryptKeyLookup;

BookZOLV::BookZOLV() : Book(quorvel::BookType::zlv), QObject(nullptr), connections(QStringLiteral("zlvbook:"), QStringLiteral("SELECT * FROM Book WHERE EPD = ?"))
{
    variant = quorvel::ChessVariant::standard;
    mode = true;
    bubble = true;
    bookId = std::rand();
}

BookZOLV::~BookZOLV() = default;

bool BookZOLV::isEmpty() const
{
    return itemCount.load() == 0;
}

int64_t BookZOLV::size() const
{
    return itemCount.load();
}

// ---- loading ----

void BookZOLV::loadData(const std::string& newPath)
{
    path = newPath;
    const QString file = QString::fromStdString(newPath);
    dbPath = file;
    dbKey = encryptKeyLookup ? encryptKeyLookup(file) : QString();
    // Zeroed first: probe refuses while the count is 0, so game threads get no move from a
    // half-loaded book, and the early returns below leave it empty.
    itemCount = 0;
    loaded = false;
    if (newPath.empty() || quorvel::getFileSize(newPath) < 10) {
        connections.setFile(QString(), QString());
        return;
    }
    connections.setFile(file, dbKey);
    auto lease = connections.acquire();
    if (!lease.isOpen()) return;

    // Neither query runs under a wrong key: such a book is not loaded.
    bool readable = false;
    bool counted = false;
    int64_t count = 0;
    QString reason;
    {
        QSqlQuery q(lease.db());
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT * FROM Info"))) {
            readable = true;
            while (q.next()) {
                const QString name = q.value(0).toString();
                if (name == zolv::info::itemCount) {
                    bool ok = false;
                    // The text " 1200 " gives 1200; "abc" or "-5" leaves counted false, and the
                    // rows are counted below instead.
                    const qlonglong n = q.value(1).toString().trimmed().toLongLong(&ok);
                    if (ok && n >= 0) {
                        count = n;
                        counted = true;
                    }
                } else if (name == zolv::info::variant) {
                    variant = quorvel::string2ChessVariant(q.value(1).toString().toStdString());
                    chessVariant = variant;
                }
            }
        }
        // Saved before the next exec replaces it. A book without a readable Info table still loads
        // if its rows can be counted; the error is reported when both queries fail.
        reason = q.lastError().text();
        q.finish();
        if (!counted && q.exec(QStringLiteral("SELECT COUNT(*) FROM Book")) && q.next()) {
            readable = true;
            count = q.value(0).toLongLong();
        }
        if (!readable && reason.trimmed().isEmpty()) reason = q.lastError().text();
        q.finish();
    }
    if (!readable) {
        quorvel::report(quorvel::ReportKind::error,
                        "Error: cannot read the book " + newPath + ": " + reason.trimmed().toStdString());
        return;
    }
    // Reset before itemCount lets probes in again; done later, it could wipe the mark of a failure
    // already told.
    readFailureReported = false;
    itemCount = count;
    loaded = true;
}

// ---- searching and probing ----

std::vector<ZlvBookRecord> BookZOLV::search(const BoardCore* board, const BookParam& param, bool sorted,
                                            bool activeOnly) const
{
    if (!board) return {};
    std::string epd;
    quorvel::withBoardLocked(board, [&epd](const BoardCore& b) { epd = zolv::positionText(&b); });
    return search(epd, param, sorted, activeOnly);
}

// Expects the text that zolv::positionText makes, since the EPD column is compared as a whole.
// Gives an empty list both for an unknown position and for a failed read.
std::vector<ZlvBookRecord> BookZOLV::search(const std::string& epd, const BookParam& param, bool sorted,
                                            bool activeOnly) const
{
    std::vector<ZlvBookRecord> records;
    auto lease = connections.acquire();
    if (!lease.isOpen()) return records;
    QSqlQuery& q = lease.statement();
    q.bindValue(0, QString::fromStdString(epd));
    // A damaged file fails part way through the rows: no partial list is
    // taken for the position's moves.
    auto failed = [&]() {
        // The reason is read before finish(), which clears the error of an active query.
        const std::string reason = q.lastError().text().toStdString();
        q.finish();
        if (!readFailureReported.exchange(true))
            quorvel::report(quorvel::ReportKind::error, "Error: cannot read the book " + path + ": " + reason);
        return std::vector<ZlvBookRecord>();
    };
    if (!q.exec()) return failed();
    const QSqlRecord columns = q.record();
    const int cEpd = columns.indexOf("EPD"), cMove = columns.indexOf("Move"), cComment = columns.indexOf("Comment");
    const int cId = columns.indexOf("ID"), cActive = columns.indexOf("Active"), cWin = columns.indexOf("Win");
    const int cDraw = columns.indexOf("Draw"), cLoss = columns.indexOf("Loss");
    // A column the book lacks has index -1 and takes the default: without Active the value is 1,
    // without Win it is 0. A NULL in an existing column is read as 0.
    auto number = [&q](int column, int missing) { return column < 0 ? missing : q.value(column).toInt(); };
    auto text = [&q](int column) { return column < 0 ? QString() : q.value(column).toString(); };
    while (q.next()) {
        const int active = number(cActive, 1);
        if (activeOnly && !zolv::isActive(active)) continue;
        ZlvBookRecord r;
        r.epd = text(cEpd);
        r.move = text(cMove);
        r.comment = text(cComment);
        r.id = number(cId, 0);
        r.active = active;
        r.win = number(cWin, 0);
        r.draw = number(cDraw, 0);
        r.loss = number(cLoss, 0);
        r.whiteToMove = zolv::whiteToMove(r.epd.toStdString());
        zolv::WinDrawLoss wdl;
        wdl.win = r.win;
        wdl.draw = r.draw;
        wdl.loss = r.loss;
        r.score = wdl.rate(r.whiteToMove, param.winfactor, param.drawfactor, param.lossfactor);
        records.push_back(std::move(r));
    }
    // next() returns false at the end of the rows and on an error alike; this tells them apart.
    if (q.lastError().isValid()) return failed();
    q.finish();
    if (sorted) {
        std::stable_sort(records.begin(), records.end(),
                         [](const ZlvBookRecord& a, const ZlvBookRecord& b) { return a.score > b.score; });
    }
    return records;
}

// In random mode it draws one active row and leaves moves empty; otherwise it fills moves with the
// legal rows, best score first, and returns the best playable one. illegalMove means no answer,
// though moves may still be filled.
Move BookZOLV::probe(const BoardCore* board, std::vector<BookMove>& moves, const BookParam& param, bool,
                     bool randomMode)
{
    moves.clear();
    if (!board || !mode || itemCount.load() <= 0) return Move::illegalMove;
    uint64_t key = 0;
    int plies = 0;
    std::string epd;
    quorvel::withBoardLocked(board, [&](const BoardCore& b) {
        key = b.key();
        plies = static_cast<int>(b.histList.size());
        epd = zolv::positionText(&b);
    });
    // With maxply 20 the book answers at 19 history entries and is silent at 20; 0 or less sets no
    // limit.
    if (param.maxply >= 1 && plies >= param.maxply) return Move::illegalMove;

    const auto records = search(epd, param, true, randomMode);
    if (records.empty()) return Move::illegalMove;
    std::unique_ptr<BoardCore> copy(quorvel::createBoard(board));
    if (!copy) return Move::illegalMove;

    if (randomMode) {
        // records is not empty here. With 40 rows and top100 at 10 the draw is among the first 4.
        // A drawn move that is not legal ends the probe without a second draw.
        const auto& r = records[pickIndex(records.size(), param.top100)];
        const Move move = copy->moveFromString_coordinate(r.move.toStdString(), quorvel::moveFormat_ucci);
        return copy->checkMake(move.from, move.dest, move.promotion) ? move : Move::illegalMove;
    }

    // Every legal row is listed; only an active one scoring 0 or more is
    // answered for play.
    Move best = Move::illegalMove;
    for (const auto& r : records) {
        const Move move = copy->moveFromString_coordinate(r.move.toStdString(), quorvel::moveFormat_ucci);
        if (!copy->checkMake(move.from, move.dest, move.promotion)) continue;
        BookMove bm;
        bm.bookId = bookId;
        bm.index = r.id;
        bm.key = key;
        // A nonzero Active sets the flag, the same test save uses to see whether the flag has
        // changed; the answer below goes by zolv::isActive instead.
        bm.flag = r.active != 0;
        bm.note = r.comment.toStdString();
        // Taken between checkMake and takeBack, while the move is the last one on the copy.
        bm.hist = quorvel::lastRecord(copy.get());
        bm.hist.move.value = r.score;
        bm.weight = r.score;
        bm.learn = 0;
        bm.winCount = r.win;
        bm.drawCount = r.draw;
        bm.lossCount = r.loss;
        moves.push_back(std::move(bm));
        // Without this the next row would be tried one move further on. The continue above takes
        // nothing back, so it relies on checkMake leaving a refused move unmade.
        copy->takeBack();
        // Rows come best first, so the first that qualifies wins: with an inactive 55 and an
        // active 40, the 40 is answered. If all score below 0, the list is filled and no move is
        // answered.
        if (best.from < 0 && zolv::isActive(r.active) && r.score >= 0) best = move;
    }
    return best;
}

// ---- writing ----

bool BookZOLV::add(BoardCore* board)
{
    if (!board) return false;
    std::vector<quorvel::Hist> hist;
    std::string startFen;
    quorvel::ResultType result = quorvel::ResultType::noresult;
    quorvel::ChessVariant gameVariant = quorvel::ChessVariant::standard;
    quorvel::withBoardLocked(board, [&](const BoardCore& b) {
        // The game's own moves: the history also holds its side lines.
        for (const auto& h : b.histList)
            if (h.vr.level == 0) hist.push_back(h);
        startFen = b.startFen;
        result = b.result.result;
        gameVariant = b.variant;
    });
    if (!startFen.empty() || hist.empty() || result == quorvel::ResultType::noresult) return false;
    // One of the three counts becomes 1, and the moves of both sides get the same counts; search
    // allows for the side to move when it scores.
    zolv::WinDrawLoss counts;
    if (result == quorvel::ResultType::win) counts.win = 1;
    else if (result == quorvel::ResultType::draw) counts.draw = 1;
    else if (result == quorvel::ResultType::loss) counts.loss = 1;
    else return false;

    auto lease = connections.acquire();
    if (!lease.isOpen()) return false;
    QSqlDatabase& db = lease.db();
    int64_t inserted = 0;
    bool ok = db.transaction();
    {
        QSqlQuery find(db), update(db), insert(db), info(db);
        ok = ok && find.prepare(QStringLiteral("SELECT ID FROM Book WHERE EPD=? AND Move=?"))
             && update.prepare(QStringLiteral("UPDATE Book SET Win=Win+?, Draw=Draw+?, Loss=Loss+? WHERE ID=?"))
             && insert.prepare(QString::fromLatin1(zolv::insertBookRow))
             && info.prepare(QStringLiteral("INSERT OR REPLACE INTO Info (Name, Value) VALUES (?, ?)"));
        std::unique_ptr<BoardCore> replay(quorvel::createBoard(gameVariant));
        if (replay) replay->newGame(std::string());
        ok = ok && replay;
        for (size_t i = 0; ok && i < hist.size(); ++i) {
            // The row belongs to the position before the move, so the text is built first and the
            // move is made at the end of the loop.
            const QString epd = QString::fromStdString(zolv::positionText(replay.get()));
            const QString move = QString::fromStdString(zolv::moveText(hist[i].move, gameVariant));
            find.addBindValue(epd);
            find.addBindValue(move);
            ok = find.exec();
            const bool found = ok && find.next();
            const int id = found ? find.value(0).toInt() : 0;
            find.finish();
            if (!ok) break;
            // A drawn game turns an existing 3/1/2 into 3/2/2 or adds a row 0/1/0. A move repeated
            // from the same position within the game finds the row inserted earlier and counts
            // twice.
            if (found) {
                update.addBindValue(counts.win);
                update.addBindValue(counts.draw);
                update.addBindValue(counts.loss);
                update.addBindValue(id);
                ok = update.exec();
            } else {
                insert.bindValue(":EPD", epd);
                insert.bindValue(":Move", move);
                insert.bindValue(":Win", counts.win);
                insert.bindValue(":Draw", counts.draw);
                insert.bindValue(":Loss", counts.loss);
                ok = insert.exec();
                if (ok) ++inserted;
            }
            ok = ok && replay->checkMake(hist[i].move.from, hist[i].move.dest, hist[i].move.promotion);
        }
        // 1200 items and 15 new rows give 1215. The number goes into Info in the same transaction,
        // as text that loadData parses; itemCount follows after the commit, so a failure leaves
        // both unchanged.
        const int64_t total = itemCount.load() + inserted;
        if (ok) {
            info.addBindValue(QString::fromLatin1(zolv::info::itemCount));
            info.addBindValue(QString::number(total));
            ok = info.exec();
        }
        ok = ok && db.commit();
        if (ok) {
            itemCount = total;
            if (loaded) loadState = total > 0 ? 1 : 2;
        }
    }
    // The game goes in whole or not at all.
    if (!ok) {
        db.rollback();
        quorvel::report(quorvel::ReportKind::error, "Error: cannot add the game to the book " + path);
    }
    return false;
}

// Writes the row whose ID probe put into move->index. The position and move columns are not
// touched, and no row is added, so itemCount stays valid.
bool BookZOLV::save(const BookMove* move, quorvel::ChessVariant)
{
    if (!move) return false;
    auto lease = connections.acquire();
    if (!lease.isOpen()) return false;
    QSqlQuery q(lease.db());
    // The flag is read as Active != 0: a row whose flag the user left as it
    // was keeps its Active value (other values than 0 and 1 included).
    if (!q.prepare(QStringLiteral("UPDATE Book SET Active=CASE WHEN (Active IS NOT NULL AND Active<>0)=? THEN Active "
                                  "ELSE ? END, Win=?, Draw=?, Loss=?, Comment=? WHERE ID=?")))
        return false;
    // Bound twice, once for the comparison and once for ELSE; the binds follow the order of the
    // question marks. Active 5 stays 5 with the flag set and becomes 0 without it; 0 or NULL
    // becomes 1 with it.
    q.addBindValue(move->flag ? 1 : 0);
    q.addBindValue(move->flag ? 1 : 0);
    q.addBindValue(move->winCount);
    q.addBindValue(move->drawCount);
    q.addBindValue(move->lossCount);
    q.addBindValue(QString::fromStdString(move->note));
    q.addBindValue(move->index);
    // A row that is gone is no saved move.
    return q.exec() && q.numRowsAffected() > 0;
}
