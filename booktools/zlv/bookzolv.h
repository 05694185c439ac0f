#pragma once
// The ZLV book as a book source: games and tournaments probe it, ask it for
// opening lines and lists, the book panel shows and saves its rows, and
// finished games are added to it.
//
// Threads: the loader thread opens it while game threads and the interface
// probe it. Every thread works on a connection of its own
// (ThreadConnections); the item count is atomic.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "book/base/book.h"
#include "gamedb/threadconnections.h"
#include "gamedb/dbread.h"

// One row of the book as search gives it.
struct ZlvBookRecord {
    QString epd;
    QString move;
    QString comment;
    int32_t id = 0;
    int32_t active = 1;
    int32_t win = 0;
    int32_t draw = 0;
    int32_t loss = 0;
    int32_t score = 0;
    bool whiteToMove = true;
};

class BookZOLV : public QObject, public virtual quorvel::Book, public virtual kelbo::DbRead {
    Q_OBJECT
public:
    using Book::loadData;
    using Book::probe;
    using Book::save;
    using KeyLookup = std::function<QString(const QString& path)>;

    BookZOLV();
    ~BookZOLV() override;

    const char* className() const override { return "BookZOLV"; }
    bool isEmpty() const override;
    int64_t size() const override;
    std::vector<quorvel::FenMoves> generateOpenings(unsigned long count,
                                                    const quorvel::BookParam& param) const override;
    bool getOpeningLine(quorvel::ChessVariant variant, std::string& fen, std::vector<quorvel::Hist>& hists,
                        const quorvel::BookParam& param, int, bool) const override;
    quorvel::Move probe(const quorvel::BoardCore* board, std::vector<quorvel::BookMove>& moves,
                        const quorvel::BookParam& param, bool, bool randomMode) override;
    void loadData(const std::string& path) override;
    Book* convert(quorvel::BookType, int, int, bool, Progress) override { return nullptr; }
    bool add(quorvel::BoardCore* board) override;
    bool save(const quorvel::BookMove* move, quorvel::ChessVariant) override;

    // The rows of the board's position, best score first when sorted.
    std::vector<ZlvBookRecord> search(const quorvel::BoardCore* board, const quorvel::BookParam& param, bool sorted,
                                      bool activeOnly) const;

    // The row a random pick takes among count rows sorted best first: a
    // uniform draw among the first count * top100 / 100 when that is at
    // least one row, else the best.
    static size_t pickIndex(size_t count, int top100);

    // The key stored for a book's path; the start-up points it at the
    // settings' key store. Unset: books open without a key.
    static KeyLookup encryptKeyLookup;

private:
    std::vector<ZlvBookRecord> search(const std::string& epd, const quorvel::BookParam& param, bool sorted,
                                      bool activeOnly) const;

    std::atomic<int64_t> itemCount{0};
    // A damaged book is told once per load, not on every probe.
    mutable std::atomic<bool> readFailureReported{false};
    // The manager probes through a const book; the connections are its
    // per-thread cache.
    mutable kelbo::ThreadConnections connections;
};
