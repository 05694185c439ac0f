#pragma once
// Helpers of the driver tests: connections with unique names, files, peers.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <string>

namespace cipherdb {

// The options the game database jobs open with.
inline const char* const sharedOptions = "QSQLITE_OPEN_URI;QSQLITE_ENABLE_SHARED_CACHE";

// A connection of the driver under a name of its own, removed on destruction.
class Connection {
public:
    explicit Connection(const QString& path, const QString& options = sharedOptions,
                        bool open = true);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase& db() { return database; }
    const QString& name() const { return connectionName; }
    // Runs the key statement for `key`, quotes doubled; true when accepted.
    bool setKey(const QString& key);
    // Runs one statement; true on success.
    bool exec(const QString& sql);
    // The first column of the first row of `sql`, invalid when it fails.
    QVariant scalar(const QString& sql);
    QString lastError() const { return error; }

private:
    QString connectionName;
    QSqlDatabase database;
    QString error;
};

// A fresh connection name.
QString uniqueName();

QByteArray fileChecksum(const std::string& path);
QByteArray fileHead(const std::string& path, int bytes);

// Runs `sql` through a shell program (sqlcipher or sqlite3) on `path`;
// stdout is returned, `ok` tells whether it ran and exited with 0.
std::string runShell(const std::string& program, const std::string& path, const std::string& sql,
                     bool* ok);

}  // namespace cipherdb
