#pragma once
// One SQLite connection per thread to one book file. Game threads, the
// loader thread and the interface probe one book at once; a connection (and
// every query on it) is only ever used by the thread that opened it, so
// reads run side by side. Each connection has its own page cache: a book
// rebuilt under the same name is seen afresh by a new connection.
//
// A thread's connection closes when the thread ends, when the set is
// pointed at another file (at that thread's next use) and when the set is
// destroyed, which no thread may be using it through a lease by then.
#include <cstdint>
#include <memory>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace zolv {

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
        // "SELECT * FROM Book WHERE EPD = ?", prepared once per connection.
        QSqlQuery& positionQuery();

    private:
        friend class ThreadConnections;
        Lease(std::shared_ptr<Shared> shared, Entry* entry);
        std::shared_ptr<Shared> shared;
        Entry* entry = nullptr;
    };

    explicit ThreadConnections(const QString& namePrefix);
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

// The file as an SQLite URI with a private page cache, for
// kelbo::DbCore::openDB (which asks for a shared cache otherwise).
QString privateCacheUri(const QString& path);

}  // namespace zolv
