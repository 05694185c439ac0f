#pragma once
// The keys of the database files this process has open, by canonical path.
//
// Under SQLite's shared cache every connection to a file shares one pager and
// its cipher.  A second connection's key would re-encrypt the file under that
// key on its next write, and applying even the same key again replaces the
// cipher while other threads read through it.  So the registry gives each file
// the key of the connection that set it first, applies it to later
// connections of the file (clones and workers that run no key statement of
// their own) only where their pager does not carry it yet, and refuses any
// other key.  Keys are applied under the registry's lock.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>

struct sqlite3;

namespace kelbo {

class KeyRegistry {
public:
    // What one connection has done with its file so far.
    enum class Use {
        fresh,  // no statement and no key yet
        keyed,  // the file's key is in force
        plain,  // ran statements without a key
    };

    // One connection to a file, as the driver holds it.
    struct Member {
        sqlite3* db = nullptr;
        QString path;      // canonical path of the file ("memory:" and a name for shared memory)
        QByteArray pager;  // SQLite's name of the file: shared-cache connections of one name share a pager
        bool sharedCache = false;
        Use use = Use::fresh;
    };

    enum class Verdict {
        accepted,        // the key is in force now
        otherKey,        // the file is open with another key
        openWithoutKey,  // other connections use the file without a key
        afterUse,        // this connection already ran statements without a key
        failed,          // SQLite did not take the key
    };

    static KeyRegistry& instance();

    // A connection opened: it gets the file's key when the file has one.
    void attach(Member& member);
    // Closes that connection (sqlite3_close_v2).  Under the lock, so that no
    // other connection counts on a pager that is going away.
    void close(Member& member);

    // The connection runs a key statement with `key`.
    Verdict offer(Member& member, const QByteArray& key);

    // A fresh connection is about to run its first statement: it gets the
    // file's key when the file has one by now, else it is a plain user.
    void firstUse(Member& member);

private:
    struct Entry {
        QByteArray key;
        bool keyed = false;
        int connections = 0;
        int plainUsers = 0;
        QHash<QByteArray, int> keyedPagers;  // keyed shared-cache connections by pager
    };

    // Puts the entry's key in force on the member; under the lock.
    bool giveKey(Entry& entry, Member& member);

    std::mutex mutex;
    QHash<QString, Entry> files;
};

}  // namespace kelbo
