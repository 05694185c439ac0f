#pragma once
// The one thread and connection that writes a database being built: game
// rows, names, comments, columns, EPD rows and Info rows, in transactions
// of at most a batch of games.  Workers queue what they made; the queue is
// bounded, so a worker waits while the writer is behind.  Games are written
// in the order of the input whatever order the workers finish them in, and
// take their IDs and their names' IDs there, so that a build is the same
// with one worker or many.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "gamedb/threadrecord.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel {
class EarlyWriteback;
}

namespace kelbo {

struct PendingSource;

struct WriteValue {
    enum Kind : uint8_t { null = 0, integer, text, blob };
    Kind kind = null;
    int64_t number = 0;
    std::string bytes;      // UTF-8 text or binary data
};

// A comment waiting to be stored; its text lives in a row the writer holds.
struct PendingComment {
    int64_t gameId;
    int ply;
    int size;
    const char* text;
};

// A comment of a game: its ply and where its text lies in the game's buffer.
struct GameComment {
    int ply;
    size_t offset, size;
};

// A name of a game as the worker read it; an empty key is the name of ID 1.
struct GameName {
    std::string text;       // UTF-8, trimmed
    std::string key;        // lower-cased text
    int elo = 0;
    int column = -1;        // the ID column, -1 when the table has none
};

struct GameRow {
    enum NameSlot { event = 0, site, white, black };
    int64_t id = 0;                             // given by the writer
    int idColumn = -1;
    int64_t valueBytes = 0;                     // the values' size, as SQLite counts a row
    std::vector<WriteValue> values;             // by column index
    // The comments' UTF-8 texts one after another in one buffer, kept as the
    // row goes round: an engine game comments every move, and a string each
    // was an allocation each.
    std::vector<GameComment> comments;
    std::string commentText;
    GameName names[4];                          // by NameSlot

    void addComment(int ply, const char* text, size_t size)
    {
        comments.push_back({ply, commentText.size(), size});
        commentText.append(text, size);
    }

    // A column's value, the row widened to hold it.
    WriteValue& at(int column)
    {
        if (static_cast<size_t>(column) >= values.size()) values.resize(static_cast<size_t>(column) + 1);
        return values[static_cast<size_t>(column)];
    }
    // Nothing for column -1 (no such column).
    void setInt(int column, int64_t n)
    {
        if (column < 0) return;
        WriteValue& v = at(column);
        v.kind = WriteValue::integer;
        v.number = n;
    }
};

class DbWriter {
public:
    enum NameTable { events = 0, sites = 1, players = 2 };

    DbWriter();
    ~DbWriter();
    DbWriter(const DbWriter&) = delete;
    DbWriter& operator=(const DbWriter&) = delete;

    // Opens its own connection to path on its own thread. columns: the
    // Games columns in order (empty for an EPD database).
    void start(const QString& path, const QString& key, const QStringList& columns, int32_t commitBatchSize);
    // Waits until everything queued is written and the transaction committed.
    bool sync();
    // As sync, then closes the connection and ends the thread.
    bool finish();

    // The game at place order of the input (from 0 on, each place once, in
    // any order); skipGame for a place whose game is dropped, so that the
    // games after it need not wait for the next sync.
    void addGame(uint64_t order, std::shared_ptr<GameRow> row);
    void skipGame(uint64_t order, std::shared_ptr<GameRow> row);
    // A row to fill: one the writer has stored, its buffers kept, or a new one.
    // Rows go round between the workers and the writer instead of through
    // the heap, whose free lists another thread filled and a long session
    // may have broken into many sizes; a game is queued with no allocation.
    std::shared_ptr<GameRow> takeRow();
    void addColumn(const QString& column);
    void addEpdRecords(std::vector<EPDRecord>&& records);
    // Runs on the writer's thread with its connection, inside the open transaction.
    void run(std::function<bool(QSqlDatabase&)> task);

    bool failed() const { return failure.load(); }
    QString errorText() const;

    std::atomic<int64_t> storedGames{0};
    std::atomic<int64_t> storedComments{0};
    std::atomic<int64_t> storedEpd{0};
    std::atomic<int64_t> failedRows{0};
    // The CPU seconds of the writer's thread in its last run, known once
    // finished: beside the build's seconds, how near the one writer is to
    // being all of it.
    std::atomic<double> cpuSeconds{0};
    // Rows of Events, Sites and Players, the empty name's included.
    std::atomic<int64_t> nameCount[3] = {{1}, {1}, {1}};
    QStringList epdColumns{"EPD"};

    // Workers outrun the writer: a short queue keeps enough work for it and
    // holds them back before they fill memory with rows (each a page fault
    // or more) and take the cores the writer needs.
    size_t maxQueued = 256;

private:
    // A queued operation: a task, or else the game at a place of the input
    // (its row null when it was dropped).
    struct Op {
        std::function<void()> task;
        std::shared_ptr<GameRow> game;
        uint64_t order = 0;
    };
    struct Waiting {
        bool arrived = false;
        std::shared_ptr<GameRow> row;
    };

    // urgent: someone waits for it, the writer is woken at once.
    void push(std::function<void()> op, bool urgent = false);
    void enqueue(Op&& op, bool urgent);
    void loop(QString path, QString key);
    bool exec(const char* sql);
    bool prepareGameInsert();
    bool check(int rc, bool rowLevel);
    void fail(const QString& text);
    void beginIfNeeded();
    bool commit();
    // Writes the game at its place, and the waiting ones it lets go.
    void place(uint64_t order, std::shared_ptr<GameRow>&& row);
    // Writes every waiting game in order: no game of a place still open
    // comes any more (a stopped worker drops it unsaid).
    void releaseWaiting();
    void writeGame(std::shared_ptr<GameRow>&& row);
    int64_t nameId(NameTable table, const GameName& name);
    // Keeps a skipped game's row for takeRow, which empties it (stored rows
    // go back in bulk from flushPending).
    void recycle(const std::shared_ptr<GameRow>& row);
    // Its values and names cleared, their buffers kept (up to a size).
    static void empty(GameRow& row);
    void writeName(NameTable table, int64_t id, const std::string& name, int elo);
    // Stores the games and comments written since the last flush.
    bool flushPending();
    // More bytes than SQLite takes in a row.
    bool tooBig(const GameRow& row) const;

    std::thread thread;
    std::mutex mutex;
    std::condition_variable queueChanged;   // the writer waits for work
    std::condition_variable spaceFreed;     // producers wait for room
    int waitingProducers = 0;
    static constexpr size_t kWakeBatch = 64;
    int urgentOps = 0;      // queued operations someone waits for
    std::deque<Op> queue;
    bool stopping = false;
    bool running = false;

    QSqlDatabase db;
    QString connectionName;
    // The file's pages go to the disk while it is built; made and dropped
    // with the thread, none for a database in memory.
    std::unique_ptr<quorvel::EarlyWriteback> writeback;
    sqlite3* handle = nullptr;
    // Games and their comments (engine games bring one a move) go in by the
    // thousand, each table in one INSERT ... SELECT over a virtual table of
    // the pending rows, with no parameter bound a row.
    sqlite3_stmt* gameInsert = nullptr;
    sqlite3_stmt* commentInsert = nullptr;
    std::vector<const GameRow*> pendingGames;
    std::vector<PendingComment> pendingComments;
    std::vector<std::shared_ptr<GameRow>> heldRows;     // where their values live
    // What the virtual tables read, until the connection is closed.
    std::vector<std::unique_ptr<PendingSource>> sources;
    // Few enough that a batch's rows are still in the writer's cache when
    // SQLite reads them and when they go back (an engine game's comments
    // reach the comment bound first, after about a hundred games).
    static constexpr size_t kFlushGames = 128;
    static constexpr size_t kFlushComments = 16384;
    std::mutex spareMutex;
    std::vector<std::shared_ptr<GameRow>> spareRows;
    static constexpr size_t kMaxSpareRows = 1024;
    static constexpr size_t kMaxKeptBytes = 65536;
    sqlite3_stmt* nameInsert[3] = {nullptr, nullptr, nullptr};
    // Games that came before their turn, from place nextOrder on.
    std::deque<Waiting> waiting;
    uint64_t nextOrder = 0;
    int64_t lastGameId = 0;
    std::unordered_map<std::string, int64_t> nameIds[3];
    QStringList columns;
    int32_t batchSize = 262144;
    int32_t inTransaction = 0;      // games in the open transaction, -1: open without games
    std::atomic<bool> failure{false};
    mutable std::mutex errorMutex;
    QString error;
};

}  // namespace kelbo
