#pragma once
// The online book: moves from a cloud position database (kind 0) or from an
// opening explorer with a tablebase service (kind 1), asked over HTTP.
// Answers come later on the book's (the interface) thread, or as no move
// when the time-out runs out first.
#include <QMutex>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "book/base/book.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

class BookOL : public QObject, public Book {
    Q_OBJECT

public:
    using Answer = std::function<void(Move, const std::vector<BookMove>&)>;
    // Whether the position of key still stands where the request came from;
    // empty: it always does (a request about a board the caller copied).
    using StillCurrent = std::function<bool(uint64_t key)>;

    struct Record {
        Answer callback;                      // may be empty
        int32_t top100 = 0;
        std::vector<BookMove> moves;
        // The probed position, copied: parsers work on it, never on the
        // caller's board, which may be a live game's.
        std::shared_ptr<BoardCore> board;
        StillCurrent stillCurrent;
        uint64_t queryId = 0;
    };

    explicit BookOL(int kind);
    ~BookOL() override;

    static const char* const cloudPath;       // contains "chessdb"
    static const char* const explorerPath;

    // Settings keys (group "book") holding the services' base addresses,
    // scheme included, and their defaults.
    static const char* const cloudSiteKey;
    static const char* const explorerSiteKey;
    static const char* const tablebaseSiteKey;
    static QString serviceAddress(const char* key);

    // The one network manager of all online books, on the interface thread.
    static QNetworkAccessManager* olmanager();

    bool isEmpty() const override { return false; }
    int64_t size() const override { return 0; }
    bool getOpeningLine(ChessVariant, std::string&, std::vector<Hist>&, const BookParam&, int,
                        bool) const override
    {
        return false;
    }
    using Book::probe;
    void probe(Game* game, bool random, const BookParam& param, MoveAnswer fn) override;
    void probe(BoardCore* board, ListAnswer fn) override;
    // Sends the query for a copy of board; fn gets exactly one call.
    void probe(BoardCore* board, int timeout, const BookParam& param, Answer fn);
    bool load(const Json::Value& obj) override;
    void loadData(const std::string&) override {}
    bool isValid() const override;
    Book* convert(BookType, int, int, bool, Progress) override { return nullptr; }
    bool add(BoardCore*) override { return false; }

    bool isChessdb() const;

    // Fills the book manager's factory slot for online books (kind 0).
    static void installFactory();

    void parseReply_chessdb(Record& record, const QString& text);
    void parseReply_lichess(Record& record, const QString& text);
    void test(const QString& text);

    // Requests waiting for an answer (for tests and diagnostics).
    int pendingCount() const;

signals:
    void signalQuery(QString url, unsigned long long key, int timeout, unsigned long long queryId);

public slots:
    void doQuery(QString url, unsigned long long key, int timeout, unsigned long long queryId);

private:
    void probe(BoardCore* board, int timeout, const BookParam& param, Answer fn, StillCurrent stillCurrent);
    void onReplyFinished(QNetworkReply* reply, uint64_t key);
    void onTimeout(uint64_t key, uint64_t queryId);
    static void answer(Record& record, const std::vector<BookMove>& moves);

    // key -> the requests for that position, each answered once: by the
    // first usable reply for the key or by its own time-out.
    std::map<uint64_t, std::vector<Record>> pendingMap;
    mutable QMutex pendingMutex;
};

}  // namespace quorvel
