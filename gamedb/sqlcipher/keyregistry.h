#pragma once
// The keys of the database files this process has open, by canonical path.
//
// Under SQLite's shared cache every connection to a file shares one pager, so
// a second connection's key would re-encrypt the file under that key on its
// next write.  The registry gives each file the key of the connection that
// set it first, hands that key to every later connection of the file (clones
// and workers that run no key statement of their own) and refuses any other.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>

namespace kelbo {

class KeyRegistry {
public:
    // What one connection has done with its file so far.
    enum class Use {
        fresh,  // no statement and no key yet
        keyed,  // the file's key is applied
        plain,  // ran statements without a key
    };

    enum class Verdict {
        apply,          // apply the offered key
        nothingToDo,    // the offered key is already in force (or empty on a plain file)
        otherKey,       // the file is open with another key
        openWithoutKey, // other connections use the file without a key
        afterUse,       // this connection already ran statements without a key
    };

    static KeyRegistry& instance();

    // A connection to `path` opened; returns the file's key (empty: none yet).
    QByteArray attach(const QString& path);
    // That connection closed.
    void detach(const QString& path, Use use);

    // A connection in state `use` offers `key` for its file.
    Verdict offer(const QString& path, Use use, const QByteArray& key);

    // A fresh connection is about to run its first statement: true and the
    // key when the file has one, else it counts as a plain user from now on.
    bool firstUse(const QString& path, QByteArray& key);

private:
    struct Entry {
        QByteArray key;
        bool keyed = false;
        int connections = 0;
        int plainUsers = 0;
    };

    std::mutex mutex;
    QHash<QString, Entry> files;
};

}  // namespace kelbo
