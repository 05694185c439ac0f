/*
 * Gives each thread its own connection to one file, opened by its first acquire() and reused
 * together with a prepared statement. A Qt connection belongs to the thread that made it, so
 * setFile() closes only the caller's and raises the generation; other threads replace theirs at
 * their next acquire(). The entries live in Shared under its mutex, which leases keep alive and
 * exiting threads reach through weak pointers. Connections are opened and closed outside that
 * lock.
 */
#include "gamedb/threadconnections.h"

#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <QFileInfo>
#include <QUrl>

#include "gamedb/dbcore.h"

namespace kelbo {

// One thread's connection. The busy count changes under the mutex of Shared; the query and the
// connection are used without it, by the owning thread.
struct ThreadConnections::Entry {
    QSqlDatabase db;
    QString name;
    std::unique_ptr<QSqlQuery> select;
    uint64_t generation = 0;
    int busy = 0;       // leases of the owning thread now running
    bool prepared = false;

    // Only the owning thread, or the set's destructor once no lease runs.
    void close()
    {
        // The query and this copy of the connection have to go before removeDatabase(), which Qt
        // expects to find the connection unused. An empty name means none was opened.
        select.reset();
        db.close();
        db = QSqlDatabase();
        if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
        name.clear();
    }
};

struct ThreadConnections::Shared {
    std::mutex mutex;
    QString prefix;
    QString statement;
    QString path;
    QString key;
    uint64_t generation = 1;
    std::unordered_map<std::thread::id, std::unique_ptr<Entry>> entries;

    // The thread is ending: its connection goes with it.
    void dropThread(std::thread::id id)
    {
        std::unique_ptr<Entry> entry;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = entries.find(id);
            if (it == entries.end()) return;
            // Taken out of the map first, so that closing does not hold up other threads at the
            // lock.
            entry = std::move(it->second);
            entries.erase(it);
        }
        entry->close();
    }
};

namespace {

// Each thread remembers the sets it opened a connection of, to close those
// connections on its own way out.
struct ConnectionThreadExit {
    // Weak, so that a long-lived thread does not keep a destroyed set's state alive. The function
    // at the same index in drops knows the owner's real type.
    std::vector<std::weak_ptr<void>> owners;
    std::vector<void (*)(const std::shared_ptr<void>&, std::thread::id)> drops;
    ~ConnectionThreadExit()
    {
        const auto id = std::this_thread::get_id();
        for (size_t i = 0; i < owners.size(); ++i)
            if (auto owner = owners[i].lock()) drops[i](owner, id);
    }
};

thread_local ConnectionThreadExit connectionThreadExit;

}  // namespace

QString privateCacheUri(const QString& path)
{
    // Full encoding keeps special characters of a file name in the path: a?b.db becomes a%3Fb.db,
    // and the only real query is cache=private, which gives the connection a page cache of its
    // own.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("cache=private"));
    return url.toString(QUrl::FullyEncoded);
}

// ---- leases ----

ThreadConnections::Lease::Lease(std::shared_ptr<Shared> shared_, Entry* entry_)
    : shared(std::move(shared_)), entry(entry_)
{
}

ThreadConnections::Lease::Lease(Lease&& other) noexcept : shared(std::move(other.shared)), entry(other.entry)
{
    // Leaves the moved-from lease empty, so that busy goes down once, not twice.
    other.entry = nullptr;
}

ThreadConnections::Lease::~Lease()
{
    if (!entry || !shared) return;
    std::lock_guard<std::mutex> lock(shared->mutex);
    --entry->busy;
}

bool ThreadConnections::Lease::isOpen() const
{
    return entry && entry->db.isOpen();
}

QSqlDatabase& ThreadConnections::Lease::db()
{
    return entry->db;
}

QSqlQuery& ThreadConnections::Lease::statement()
{
    // A failed prepare leaves the flag false, so the next call tries again. The statement text is
    // set only by the constructor and needs no lock here.
    if (!entry->prepared) {
        entry->select.reset(new QSqlQuery(entry->db));
        entry->select->setForwardOnly(true);
        entry->prepared = entry->select->prepare(shared->statement);
    }
    return *entry->select;
}

// ---- the set ----

ThreadConnections::ThreadConnections(const QString& namePrefix, const QString& statement)
    : shared(std::make_shared<Shared>())
{
    shared->prefix = namePrefix;
    shared->statement = statement;
}

ThreadConnections::~ThreadConnections()
{
    std::unordered_map<std::thread::id, std::unique_ptr<Entry>> entries;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        entries.swap(shared->entries);
    }
    for (auto& e : entries) e.second->close();
}

void ThreadConnections::setFile(const QString& path, const QString& key)
{
    std::unique_ptr<Entry> own;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->path = path;
        shared->key = key;
        ++shared->generation;
        auto it = shared->entries.find(std::this_thread::get_id());
        // A connection under lease stays open with its old generation, and the first acquire()
        // after its last lease ends replaces it.
        if (it != shared->entries.end() && it->second->busy == 0) {
            own = std::move(it->second);
            shared->entries.erase(it);
        }
    }
    if (own) own->close();
}

// The entry goes whatever its busy count, so no lease of this thread may still be in use.
void ThreadConnections::closeThisThread()
{
    shared->dropThread(std::this_thread::get_id());
}

ThreadConnections::Lease ThreadConnections::acquire()
{
    const auto id = std::this_thread::get_id();
    std::unique_ptr<Entry> old;
    QString path, key, name;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        auto it = shared->entries.find(id);
        if (it != shared->entries.end()) {
            Entry* e = it->second.get();
            // A lease already running on this thread keeps its connection.
            if (e->generation == shared->generation || e->busy > 0) {
                // Nested leases share the entry: a second one makes busy 2, and even after
                // setFile() the outer lease's query stays valid.
                ++e->busy;
                return Lease(shared, e);
            }
            old = std::move(it->second);
            shared->entries.erase(it);
        }
        // Path, key and generation are copied under one lock so that they match. If setFile() runs
        // while the file is being opened, the entry carries the older generation and the next
        // acquire() opens the new file.
        path = shared->path;
        key = shared->key;
        generation = shared->generation;
        name = DbCore::uniqueConnectionName(shared->prefix + path);
    }
    if (old) old->close();

    auto fresh = std::make_unique<Entry>();
    fresh->name = name;
    fresh->generation = generation;
    // No file: an entry without a connection, so no thread tries again.
    if (!path.isEmpty()) fresh->db = DbCore::openDB(name, privateCacheUri(path), key);
    else fresh->name.clear();

    bool registered = false;
    auto& exit = connectionThreadExit;
    // Walks backwards so that erasing a dead set does not shift those still to be visited; both
    // vectors lose the same index.
    for (size_t i = exit.owners.size(); i-- > 0;) {
        auto owner = exit.owners[i].lock();
        if (owner == shared) registered = true;
        if (!owner) {
            exit.owners.erase(exit.owners.begin() + static_cast<std::ptrdiff_t>(i));
            exit.drops.erase(exit.drops.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // One registration for each set and thread is enough, as dropThread() looks the entry up by
    // thread id.
    if (!registered) {
        exit.owners.push_back(std::static_pointer_cast<void>(shared));
        exit.drops.push_back([](const std::shared_ptr<void>& owner, std::thread::id thread) {
            std::static_pointer_cast<Shared>(owner)->dropThread(thread);
        });
    }

    std::lock_guard<std::mutex> lock(shared->mutex);
    Entry* e = fresh.get();
    e->busy = 1;
    // The map owns the entry by pointer, so the lease's raw pointer holds when other threads add
    // or remove theirs.
    shared->entries[id] = std::move(fresh);
    return Lease(shared, e);
}

}  // namespace kelbo
