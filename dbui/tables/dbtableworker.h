#pragma once
// The thread of one DbTableModel: it owns its own connection to the
// model's database, runs every statement of the model and hands rows back
// to the model on the GUI thread.  Only the queue below is shared with the
// GUI thread (under its mutex), and the native handle that `stop`
// interrupts (under its own).
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "dbui/tables/dbtablemodel.h"
#include "uikit/jobs/jobthread.h"

class QSqlQuery;
struct sqlite3;

// One piece of work the model asks of its worker.
struct DbTableCommand {
    enum class Op { load, page, sort, more, edit, clear };
    Op op = Op::clear;
    quint64 gen = 0;
    quint64 epoch = 0;
    DbTableModel::Kind kind = DbTableModel::Kind::none;
    QString text;      // load: the select, table name or statement
    QString idColumn;  // load of an ID kind
    QVector<qint64> ids;
    qint64 hint = -1;
    int page = -1;
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    int row = -1;
    QVariant value;
    bool attachAllowed = false;   // load of a statement the user let ATTACH a file
};

class DbTableWorker {
public:
    using Op = DbTableCommand::Op;
    using Command = DbTableCommand;

    // `id` comes back in the model's onWorkerEnded once the thread is done.
    DbTableWorker(DbTableModel* model, const QString& path, const QString& key, quint64 id);
    // Stops what runs and waits for the thread (its connection closes).
    ~DbTableWorker();
    DbTableWorker(const DbTableWorker&) = delete;
    DbTableWorker& operator=(const DbTableWorker&) = delete;

    // GUI thread.
    void post(Command command);
    // Stops what runs and lets the thread end without waiting for it; the
    // model hears onWorkerEnded when it has.
    void finish();
    quint64 id() const { return number; }
    // Marks everything queued so far as stopped and interrupts the running
    // statement.
    void stop();
    bool isBusy() const { return busy.load(); }

private:
    struct Source;

    void loop();
    bool takeWork(Command& command, bool& listStep);
    void execute(const Command& command);
    bool stopped(const Command& command) const;
    static int progressCheck(void* self);

    void openConnection();
    void closeConnection();
    void setHandle(sqlite3* handle);

    void load(const Command& command);
    void loadIdSource(const Command& command);
    void loadStatement(const Command& command, const QString& sql);
    void startList(const QString& sql, bool sorting, int column, Qt::SortOrder order);
    void stepList();
    void finishList(bool interrupted, const QString& error);
    void servePage(const Command& command);
    bool servePageFromEnd(const Command& command);
    void sortIds(const Command& command);
    void sortStatement(const Command& command);
    void streamMore(const Command& command);
    void edit(const Command& command);
    void clearSource();
    // The source let go of, kept while the release gate is shut.
    void letSourceGo();
    void releaseParked();

    bool readPageRows(const QVector<qint64>& pageIds, QVector<QVector<QVariant>>& rows, QString& error,
                      bool& interrupted);
    bool fillIdTable(const QVector<qint64>& ids, QString& error, bool& interrupted);
    bool readStream(QSqlQuery& query, int count, QVector<QVector<QVariant>>& rows, bool& atEnd);
    QVector<QVariant> rowValues(const QSqlQuery& query) const;
    QString pageSql(const QVector<qint64>& pageIds) const;
    bool isInterrupted(const QSqlQuery& query) const;
    // Whether the name the file was opened by still leads to that file: a
    // change to one deleted or replaced meanwhile would be stored nowhere
    // the user looks.
    bool fileStillThere() const;
    QString fileGoneText() const;
    // Whether the (first) statement of sql would change the database.
    static bool writes(sqlite3* h, const QString& sql);

    DbTableModel* const model;
    const QString path;
    const QString key;
    const quint64 number;

    // Shared with the GUI thread.
    mutable std::mutex queueMutex;
    std::condition_variable wake;
    std::deque<Command> queue;      // first in, first out
    std::deque<Command> pageQueue;  // newest first
    bool quit = false;
    // The destructor's: what is parked goes now, the gate shut or not.
    bool releaseNow = false;
    std::atomic<quint64> stopEpoch{0};
    std::atomic<quint64> runningEpoch{0};
    std::atomic<bool> busy{false};
    std::mutex handleMutex;
    sqlite3* handle = nullptr;

    // The worker thread's own.
    QSqlDatabase db;
    QString connectionName;
    QString openError;
    // The opened file's name and identity (device, inode); empty name for a
    // database in memory.
    QString fileName;
    quint64 fileDevice = 0, fileInode = 0;
    std::unique_ptr<Source> source;
    std::vector<std::unique_ptr<Source>> parked;
    JobThread thread;
};
