#pragma once
// One SQLite connection per thread to one database file, for files that
// several threads read at once (a book that game threads, the loader and
// the interface probe): a connection (and every query on it) is only ever
// used by the thread that opened it, so reads run side by side. Each
// connection has its own page cache: a file rebuilt under the same name is
// seen afresh by a new connection.
//
// A thread's connection closes when the thread ends, when the set is
// pointed at another file (at that thread's next use) and when the set is
// destroyed, which no thread may be using it through a lease by then.
#include <cstdint>
#include <memory>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace kelbo {

class ThreadConnections {
    struct Shared;
    struct Entry;

public:
    // The calling thread's connection for the length of one job.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease();

        bool isOpen() const;
        QSqlDatabase& db();
        // The set's statement, prepared once per connection.
        QSqlQuery& statement();

    private:
        friend class ThreadConnections;
        Lease(std::shared_ptr<Shared> shared, Entry* entry);
        std::shared_ptr<Shared> shared;
        Entry* entry = nullptr;
    };

    // statement: the one query every lease may run, prepared on first use.
    ThreadConnections(const QString& namePrefix, const QString& statement);
    ~ThreadConnections();
    ThreadConnections(const ThreadConnections&) = delete;
    ThreadConnections& operator=(const ThreadConnections&) = delete;

    // Closes the calling thread's connection; the others close at their
    // next use. Nothing opens until the first lease.
    void setFile(const QString& path, const QString& key);
    Lease acquire();
    // Closes the calling thread's connection now (a worker leaving).
    void closeThisThread();

private:
    std::shared_ptr<Shared> shared;
};

// The file as an SQLite URI with a private page cache, for DbCore::openDB
// (which asks for a shared cache otherwise).
QString privateCacheUri(const QString& path);

}  // namespace kelbo
