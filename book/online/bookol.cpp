/*
 * Moves for a position are fetched from a web service without blocking the caller. A probe copies
 * the board, files a request in pendingMap under the position's key and emits signalQuery, which
 * brings doQuery onto the book's thread to send the HTTP request and start its timer. Either a
 * reply or the timer takes the request out of the map, and whichever does so answers it, so the
 * callback runs once. pendingMutex guards the map alone and is released before callbacks run. A
 * request must be filed before its signal is emitted, because replies and timers find it through
 * the map.
 */
#include "book/online/bookol.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "book/manager/bookfactories.h"
#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "game/base/gamecallback.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/settings.h"

namespace quorvel {

// This text identifies the kind of book and is stored in path; the address actually contacted
// comes from serviceAddress(), so a changed setting leaves path alone.
const char* const BookOL::cloudPath = "http://www.chessdb.cn";
const char* const BookOL::explorerPath = "https://explorer.lichess.ovh";

// serviceAddress() compares these by pointer, so callers must pass the constants themselves and
// not a copy of the text.
const char* const BookOL::cloudSiteKey = "onlineCloudSite";
const char* const BookOL::explorerSiteKey = "onlineExplorerSite";
const char* const BookOL::tablebaseSiteKey = "onlineTablebaseSite";

namespace {

// doQuery() recognises the service by how the query begins, so a changed prefix here must be
// changed there too. Whatever matches neither of the first two prefixes goes to the tablebase.
const char* const cloudQuery = "/cdb.php?action=queryall&board==%1";
const char* const explorerQuery = "/master?fen=%1";
const char* const tablebaseQuery = "/standard?fen=%1";

// Shared by all online books and counted from 1, so the 0 in a fresh Record marks one that was
// never sent.
std::atomic<unsigned long long> nextQueryId{1};

QThread* interfaceThread()
{
    auto app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

int countPieces(const BoardCore* board)
{
    int n = 0;
    for (const auto& p : board->pieces)
        if (!p.isEmpty()) ++n;
    return n;
}

// Of a numeric field only the text up to the first blank, and within that up
// to the first "(", is the number.
QString firstToken(const QString& value)
{
    // For example "12 (a)" gives "12" and "55(3)" gives "55"; text with neither a blank nor a
    // bracket comes back whole.
    QString t = value.section(QLatin1Char(' '), 0, 0);
    int bracket = t.indexOf(QLatin1Char('('));
    if (bracket >= 0) t.truncate(bracket);
    return t;
}

// The made move's history record as a book move of the probed position;
// false when the move does not belong to the side to move or is illegal.
bool makeBookMove(BoardCore* board, const Move& move, int promotion, BookMove& bm)
{
    if (move.from < 0 || move.dest < 0 || move.from == move.dest) return false;
    if (!board->isPositionValid(move.from) || !board->isPositionValid(move.dest)) return false;
    // Checked before the square is used as an index, since the move comes from text a server sent.
    if (static_cast<size_t>(move.from) >= board->pieces.size()) return false;
    const Piece& piece = board->pieces[static_cast<size_t>(move.from)];
    if (piece.isEmpty() || piece.side != board->side) return false;
    if (!board->checkMake(move.from, move.dest, promotion)) return false;
    // checkMake() has left its record at the end of histList, so it must be copied before
    // takeBack(). Afterwards the board stands at the probed position again, ready for the next
    // candidate.
    bm.hist = board->getHistAt(static_cast<int>(board->histList.size()) - 1);
    board->takeBack();
    return true;
}

}  // namespace

QNetworkAccessManager* BookOL::olmanager()
{
    // The QPointer turns null when the manager is destroyed, so a later call builds a new one
    // instead of returning a dangling pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        // Owned by the application, so it lives on the interface thread and
        // goes with it.
        auto app = QCoreApplication::instance();
        manager = new QNetworkAccessManager();
        if (app) {
            if (manager->thread() != app->thread()) manager->moveToThread(app->thread());
            // Qt allows a parent only within one thread, hence the test of the calling thread and
            // not just of the manager's.
            if (QThread::currentThread() == app->thread()) manager->setParent(app);
        }
    }
    return manager;
}

QString BookOL::serviceAddress(const char* key)
{
    QString def;
    if (key == cloudSiteKey) def = QString::fromLatin1(cloudPath);
    else if (key == explorerSiteKey) def = QString::fromLatin1(explorerPath);
    else if (key == tablebaseSiteKey) def = QStringLiteral("http://tablebase.lichess.ovh");
    auto s = Settings::instance;
    if (!s || !s->settings) return def;
    // The default applies only when the key is absent; a stored value is returned as it is, even
    // an empty one.
    return s->settings->value(QStringLiteral("book/") + QLatin1String(key), def).toString();
}

void BookOL::installFactory()
{
    BookFactorySlots::online = []() -> Book* { return new BookOL(0); };
}

BookOL::BookOL(int kind) : QObject(nullptr), Book(BookType::online)
{
    if (kind == 0) {
        name = "Chess Cloud Database";
        path = cloudPath;
    } else {
        name = "Lichess Masters Explorer";
        path = explorerPath;
    }
    variant = ChessVariant::standard;
    loadState = 1;
    mode = true;
    white = true;
    black = true;
    bubble = true;
    bookId = std::rand();

    // Queries, replies and time-outs belong on the interface thread, even for
    // a book built on a loader thread.
    if (auto t = interfaceThread()) {
        // Qt moves only objects without a parent, which is why the base is built with nullptr.
        if (thread() != t) moveToThread(t);
    }
    // The connection type is settled at each emit: a probe from a game's thread is queued to the
    // book's thread, while one made on that thread runs doQuery() directly.
    connect(this, &BookOL::signalQuery, this, &BookOL::doQuery);
}

BookOL::~BookOL()
{
    // Whoever still waits gets its one answer now.
    std::map<uint64_t, std::vector<Record>> left;
    {
        // Swapped out so that the callbacks run without the mutex; it is not recursive, and a
        // callback that asks pendingCount() would otherwise deadlock.
        QMutexLocker lock(&pendingMutex);
        left.swap(pendingMap);
    }
    for (auto& entry : left)
        for (auto& r : entry.second) answer(r, {});
}

bool BookOL::isChessdb() const
{
    return path == cloudPath;
}

bool BookOL::isValid() const
{
    return !name.empty() && !path.empty() && type == BookType::online;
}

bool BookOL::load(const Json::Value& obj)
{
    bool ok = Book::load(obj);
    // Set again after the base class has read the object, because probe() turns away boards whose
    // variant differs from the book's.
    variant = ChessVariant::standard;
    return ok;
}

int BookOL::pendingCount() const
{
    QMutexLocker lock(&pendingMutex);
    // Counts requests, not positions: two probes of the same position add two.
    int n = 0;
    for (const auto& entry : pendingMap) n += static_cast<int>(entry.second.size());
    return n;
}

void BookOL::probe(Game* game, bool, const BookParam& param, MoveAnswer fn)
{
    // Games probe on their own threads: the setting is read from its copy.
    // A hand-edited value may be anything: a tenth of a second to an hour.
    const double seconds = Settings::threadCopies().book_onlineTimeOut;
    // Seconds become milliseconds, so 2.5 gives 2500 and the upper limit 3,600,000 still fits an
    // int. NaN and infinities are caught first, as clamp() lets NaN through and converting it to
    // int is undefined.
    const int timeout = std::isfinite(seconds) ? static_cast<int>(std::clamp(seconds, 0.1, 3600.0) * 1000) : 100;

    BoardCore* board = game ? game->getBoard() : nullptr;
    if (!board) {
        if (fn) fn(Move::illegalMove);
        return;
    }
    game->probeMap_clear(this);

    // The game may be gone when the answer comes: reach it only through its
    // handle. The answer function a game passes is safe to call at any time.
    GameHandle handle = game->handle();
    Answer wrap = [handle, this, fn](Move move, const std::vector<BookMove>& moves) {
        // The list is stored in the game before fn runs, so fn can already rely on it.
        handle.withGame([&](Game* g) { g->probeMap_set(this, moves); });
        if (fn) fn(move);
    };
    StillCurrent still = [handle](uint64_t key) {
        // Stays false unless the game is reached, has a board and shows the same key, so in every
        // other case the request gets no move.
        bool same = false;
        handle.withGame([&](Game* g) {
            BoardCore* b = g->getBoard();
            if (!b) return;
            std::lock_guard<std::mutex> lock(b->dataMutex);
            same = b->key() == key;
        });
        return same;
    };
    probe(board, timeout, param, std::move(wrap), std::move(still));
}

void BookOL::probe(BoardCore* board, ListAnswer fn)
{
    uint64_t key = 0;
    if (board) {
        std::lock_guard<std::mutex> lock(board->dataMutex);
        // Read before the query goes out and handed back with the list, so the receiver can tell
        // which position the moves belong to. Without a board, fn gets key 0 and an empty list.
        key = board->key();
    }
    BookParam param;
    param.maxply = 10000;
    param.top100 = 100;
    param.winfactor = 1;
    param.drawfactor = 0;
    param.lossfactor = -1;
    Answer wrap;
    // Wrapped only when fn is set, because calling an empty std::function throws.
    if (fn) wrap = [fn, key](Move, const std::vector<BookMove>& moves) { fn(key, moves); };
    probe(board, 150, param, std::move(wrap), StillCurrent());
}

void BookOL::probe(BoardCore* board, int timeout, const BookParam& param, Answer fn)
{
    probe(board, timeout, param, std::move(fn), StillCurrent());
}

void BookOL::probe(BoardCore* board, int timeout, const BookParam& param, Answer fn, StillCurrent stillCurrent)
{
    // Holds fn by reference, so it may be used only until fn is moved into the record below.
    auto answerNow = [&fn]() {
        if (fn) fn(Move::illegalMove, {});
    };
    if (!board || board->variant != variant || !mode) {
        answerNow();
        return;
    }
    // A copy: the caller's board may be a live game's, changed meanwhile on
    // another thread, and the parsers make moves on it.
    std::shared_ptr<BoardCore> copy(cloneBoardFrom(board));
    if (!copy) {
        answerNow();
        return;
    }

    const int pieces = countPieces(copy.get());
    const int plies = static_cast<int>(copy->histList.size());
    // A maxply below 1 means no limit. With maxply 20, a position at ply 20 with 12 pieces is
    // answered at once with no move, but one with 7 pieces is still asked about, since endgames
    // are worth a query at any depth.
    if (param.maxply >= 1 && plies >= param.maxply && pieces >= 8) {
        answerNow();
        return;
    }

    const uint64_t key = copy->key();
    QString fen = QString::fromStdString(copy->getFen(false, false));

    QString query;
    if (path.find("chessdb") != std::string::npos) {
        query = QString::fromLatin1(cloudQuery).arg(fen);
    } else {
        fen.replace(QLatin1Char(' '), QLatin1Char('_'));
        // With 8 or more pieces, kings included, the explorer is asked; with 7 or fewer, the
        // tablebase.
        query = QString::fromLatin1(pieces >= 8 ? explorerQuery : tablebaseQuery).arg(fen);
    }

    Record record;
    record.callback = std::move(fn);
    record.top100 = param.top100;
    record.board = std::move(copy);
    record.stillCurrent = std::move(stillCurrent);
    record.queryId = nextQueryId.fetch_add(1);
    // Kept aside because the record is moved into the map before the signal needs its number.
    const auto queryId = record.queryId;
    {
        QMutexLocker lock(&pendingMutex);
        pendingMap[key].push_back(std::move(record));
    }
    emit signalQuery(query, key, timeout, queryId);
}

void BookOL::doQuery(QString url, unsigned long long key, int timeout, unsigned long long queryId)
{
    const char* site = url.startsWith(QLatin1String("/cdb.php")) ? cloudSiteKey
                       : url.startsWith(QLatin1String("/master")) ? explorerSiteKey
                                                                   : tablebaseSiteKey;
    // Trailing slashes are cut from the base because each query begins with one.
    QString base = serviceAddress(site);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);

    QNetworkRequest request(QUrl(base + url));
    QNetworkReply* reply = olmanager()->get(request);
    reply->setProperty("key", QVariant::fromValue<qulonglong>(key));
    reply->setProperty("queryId", QVariant::fromValue<qulonglong>(queryId));
    // Bound to this book: a reply of another book, or one finishing after
    // this book is gone, never reaches this handler.
    connect(reply, &QNetworkReply::finished, this, [this, reply, key]() { onReplyFinished(reply, key); });
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);

    QPointer<QNetworkReply> guard(reply);
    // Waits at least 200 ms, so the 150 of the list probe becomes 200. With this book as context
    // object, the timer does nothing once the book is gone.
    QTimer::singleShot(std::max(timeout, 200), this, [this, key, queryId, guard]() {
        onTimeout(key, queryId);
        // Nobody waits for this transfer any more.
        if (guard && guard->isRunning()) guard->abort();
    });
}

void BookOL::onReplyFinished(QNetworkReply* reply, uint64_t key)
{
    // Aborted by its own time-out: that request is answered already, and the
    // others of this key wait for their own replies.
    if (reply->error() == QNetworkReply::OperationCanceledError) return;

    std::vector<Record> records;
    {
        QMutexLocker lock(&pendingMutex);
        auto it = pendingMap.find(key);
        if (it == pendingMap.end()) return;   // every request of the key was answered
        // Takes every request for the key, whichever of them caused this reply. If three probes
        // wait for one position, the first reply serves all three and the later two find no entry
        // above.
        records.swap(it->second);
        pendingMap.erase(it);
    }

    // Requests whose position has changed get no move; the rest share one parse.
    std::vector<Record*> current;
    for (auto& r : records) {
        // Holds pointers into records, which must therefore not grow or shrink until the answers
        // are out.
        if (r.stillCurrent && !r.stillCurrent(key)) answer(r, {});
        else current.push_back(&r);
    }
    if (!current.empty()) {
        const QString text = QString::fromUtf8(reply->readAll());
        Record& first = *current.front();
        if (isChessdb()) parseReply_chessdb(first, text);
        else parseReply_lichess(first, text);
        // The parser has answered the first request and left the list in its moves; each of the
        // others picks its own move from that list by its own top100.
        for (size_t i = 1; i < current.size(); ++i) answer(*current[i], first.moves);
    }
    CustomEventMng::doEmitCustomEvent(CustomEventType::bookProbeResult, QString::fromStdString(name));
}

void BookOL::onTimeout(uint64_t key, uint64_t queryId)
{
    Record record;
    bool found = false;
    {
        QMutexLocker lock(&pendingMutex);
        auto it = pendingMap.find(key);
        if (it == pendingMap.end()) return;
        auto& list = it->second;
        auto r = std::find_if(list.begin(), list.end(), [queryId](const Record& x) { return x.queryId == queryId; });
        // The key may be found without the number: if request 5 was answered and request 9 for the
        // same position now waits, the timer of 5 must leave 9 alone.
        if (r != list.end()) {
            record = std::move(*r);
            list.erase(r);
            found = true;
        }
        // An emptied list is removed, so each key in the map has at least one request waiting.
        if (list.empty()) pendingMap.erase(it);
    }
    if (found) answer(record, {});
}

void BookOL::answer(Record& record, const std::vector<BookMove>& moves)
{
    // Filled even without a callback, since onReplyFinished() passes this list on to the other
    // requests.
    record.moves = moves;
    if (!record.callback) return;
    Move move = Move::illegalMove;
    const int n = static_cast<int>(moves.size());
    const int t = record.top100;
    if (n > 0) {
        int index = 0;
        // The first move is taken unless the top share covers at least two. Five moves with top100
        // at 50 give 250, a range of 2 and index 0 or 1; three moves at 60 give 180 and index 0.
        if (t != 0 && n >= 2 && n * t >= 200) {
            // Capped at n: a top100 above 100 must not pick past the list.
            const int range = std::min(n, n * t / 100);
            index = std::rand() % range;
        }
        move = moves[static_cast<size_t>(index)].hist.move;
    }
    auto callback = std::move(record.callback);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; a second
    // answer to this record then calls nothing.
    record.callback = nullptr;
    callback(move, moves);
}

void BookOL::parseReply_chessdb(Record& record, const QString& text)
{
    std::vector<BookMove> kept;
    BoardCore* board = record.board.get();
    if (board) {
        const uint64_t key = board->key();
        for (const QString& part : text.split(QLatin1Char('|'))) {
            BookMove bm;
            bm.bookId = bookId;
            bm.key = key;
            bm.flag = true;
            bm.weight = 0;
            bm.learn = 0;
            Move move = Move::illegalMove;
            int score = 0;
            bool abandoned = false;
            for (const QString& field : part.split(QLatin1Char(','))) {
                const QStringList kv = field.split(QLatin1Char(':'));
                // Fields that are not exactly one name and one value are skipped, which includes a
                // note with a colon in its text.
                if (kv.size() != 2) continue;
                const QString& k = kv.at(0);
                const QString& v = kv.at(1);
                if (k == QLatin1String("move")) {
                    move = board->moveFromString_coordinate(v.trimmed().toStdString(), moveFormat);
                } else if (k == QLatin1String("score")) {
                    bool ok = false;
                    score = firstToken(v).toInt(&ok);
                    // A move without a readable score is dropped whole, whereas an unreadable rank
                    // merely counts as 0.
                    if (!ok) {
                        abandoned = true;
                        break;
                    }
                } else if (k == QLatin1String("rank")) {
                    bm.weight = firstToken(v).toInt();
                } else if (k == QLatin1String("winrate")) {
                    // Kept in hundredths: "52.5" becomes 5250.
                    bm.learn = static_cast<int32_t>(firstToken(v).toDouble() * 100);
                } else if (k == QLatin1String("note")) {
                    bm.note = v.toStdString();
                }
            }
            if (abandoned) continue;
            // The reply writes a promotion as "e7e8q": the piece goes with it.
            if (!makeBookMove(board, move, move.promotion, bm)) continue;
            // Must follow makeBookMove(), which overwrites the whole of bm.hist.
            bm.hist.move.value = score;
            kept.push_back(std::move(bm));
        }
    }
    answer(record, kept);
}

void BookOL::parseReply_lichess(Record& record, const QString& text)
{
    std::vector<BookMove> kept;
    BoardCore* board = record.board.get();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (board && error.error == QJsonParseError::NoError && doc.isObject() &&
        doc.object().contains(QStringLiteral("moves"))) {
        const uint64_t key = board->key();
        const bool blackToMove = board->side == Side::black;
        for (const QJsonValue& value : doc.object().value(QStringLiteral("moves")).toArray()) {
            const QJsonObject obj = value.toObject();
            Move move = board->moveFromString_coordinate(obj.value(QStringLiteral("uci")).toString().toStdString(),
                                                         moveFormat);
            BookMove bm;
            if (!makeBookMove(board, move, move.promotion, bm)) continue;
            bm.bookId = bookId;
            bm.key = key;
            bm.flag = true;
            // The move's place among those kept, starting at 0, so the service's order survives
            // and rejected moves leave no gap.
            bm.weight = static_cast<int32_t>(kept.size());
            bm.learn = 0;
            bm.winCount = obj.value(QStringLiteral("white")).toInt();
            bm.drawCount = obj.value(QStringLiteral("draws")).toInt();
            bm.lossCount = obj.value(QStringLiteral("black")).toInt();
            // The service counts wins by colour, the book by the side to move.
            if (blackToMove) std::swap(bm.winCount, bm.lossCount);

            // Shorter wins score higher and longer losses less badly: with base 30000, 5 gives
            // 29995 and -4 gives -29996.
            auto distance = [](int d, int base) { return d == 0 ? 0 : d > 0 ? base - d : -base - d; };
            const QJsonValue dtm = obj.value(QStringLiteral("dtm"));
            const QJsonValue dtz = obj.value(QStringLiteral("dtz"));
            // The service's distances ignore the fifty-move rule; its category
            // does not: a cursed win or blessed loss is a draw in a game, and
            // read from its distance it would adjudicate one as won or lost.
            const QString category = obj.value(QStringLiteral("category")).toString();
            int& v = bm.hist.move.value;
            if (category == QLatin1String("cursed-win") || category == QLatin1String("blessed-loss") ||
                category == QLatin1String("draw")) {
                v = 0;
            } else if (!dtm.isUndefined() && !dtm.isNull()) {
                v = distance(dtm.toInt(), 30000);
            } else if (!dtz.isUndefined() && !dtz.isNull()) {
                // The lower base keeps these values apart from the mate distances above.
                v = distance(dtz.toInt(), 20000);
            } else {
                v = 2 * bm.winCount + bm.drawCount;
                int sum = bm.winCount + bm.drawCount + bm.lossCount;
                if (sum <= 0) sum = 1;
                // With 10 wins, 20 draws and 10 losses the value is 40 and learn is 2500, a win
                // share in hundredths of a percent. The product is taken in long long because
                // 300,000 wins times 10000 would overflow an int.
                bm.learn = static_cast<int32_t>(static_cast<long long>(bm.winCount) * 10000 / sum);
            }
            kept.push_back(std::move(bm));
        }
    }
    answer(record, kept);
}

void BookOL::test(const QString& text)
{
    // The record has no callback, so the parsed moves end up only in it and go with it; neither
    // the network nor pendingMap is touched.
    Record record;
    record.board.reset(createBoard(ChessVariant::standard));
    record.board->newGame(std::string());
    parseReply_lichess(record, text);
}

}  // namespace quorvel
