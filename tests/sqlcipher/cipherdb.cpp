/*
 * Sets up driver connections for the tests, reads raw file bytes beside them, and runs a shell
 * program on the same files. A Connection registers the driver, then names, configures and
 * optionally opens itself in its constructor; its statement methods run through that one handle
 * and leave failure text in a shared error field, which a later success does not clear. The file
 * helpers bypass the driver, so a test can compare what lies on disk with what a connection
 * reports.
 */
#include "cipherdb.h"

#include "gamedb/sqlcipher/cipherdriver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace cipherdb {

QString uniqueName()
{
    // Atomic, so threads asking at the same time still get different names; addDatabase would
    // replace a connection whose name is already in use.
    static std::atomic<int> counter{0};
    return QStringLiteral("cipher-test-%1").arg(++counter);
}

Connection::Connection(const QString& path, const QString& options, bool open)
    : connectionName(uniqueName())
{
    kelbo::installCipherDriver();
    database = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), connectionName);
    database.setConnectOptions(options);
    database.setDatabaseName(path);
    if (open && !database.open())
        error = database.lastError().text();
}

Connection::~Connection()
{
    database.close();
    // The member must drop its reference first: removeDatabase warns that the connection is still
    // in use while a QSqlDatabase refers to it.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

bool Connection::setKey(const QString& key)
{
    QString quoted = key;
    // Turns it's into it''s, so the finished literal reads 'it''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return exec(QStringLiteral("PRAGMA key = '") + quoted + QLatin1Char('\''));
}

bool Connection::exec(const QString& sql)
{
    QSqlQuery query(database);
    if (query.exec(sql))
        return true;
    error = query.lastError().text();
    return false;
}

QVariant Connection::scalar(const QString& sql)
{
    QSqlQuery query(database);
    if (!query.exec(sql) || !query.next()) {
        // A statement that runs but yields no row also ends here, and error may then be empty.
        error = query.lastError().text();
        return QVariant();
    }
    return query.value(0);
}

QByteArray fileChecksum(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

QByteArray fileHead(const std::string& path, int bytes)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(bytes);
}

std::string runShell(const std::string& program, const std::string& path, const std::string& sql,
                     bool* ok)
{
    // The statements go through a file on standard input: the key never
    // appears on a command line.
    char scriptName[] = "/tmp/qvg-cipher-sql-XXXXXX";
    const int fd = mkstemp(scriptName);
    if (fd < 0) {
        *ok = false;
        return std::string();
    }
    const std::string script = sql + "\n";
    const bool written = write(fd, script.data(), script.size()) == ssize_t(script.size());
    close(fd);
    std::string output;
    *ok = false;
    if (written) {
        const std::string command = "timeout 60 '" + program + "' -batch '" + path + "' < '"
            + scriptName + "' 2>&1";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                output.append(buffer, n);
            // timeout exits with 124 when it has to stop the program, so a hang ends as ok ==
            // false.
            const int status = pclose(pipe);
            *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    unlink(scriptName);
    return output;
}

}  // namespace cipherdb

#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer: the atomics inside its own locks (the
// registry of named connections sits behind a QReadWriteLock) are invisible
// to it, so the wait objects they hand between threads look like races.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:QWaitCondition::wait\n"
           "race:QWaitCondition::QWaitCondition\n"
           "race:QReadWriteLock\n";
}
#endif
