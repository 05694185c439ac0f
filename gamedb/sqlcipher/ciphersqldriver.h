#pragma once
// Qt SQL driver over SQLCipher: one SQLite connection per driver object.
#include "gamedb/sqlcipher/keyguard.h"
#include "gamedb/sqlcipher/keyregistry.h"
#include "gamedb/sqlcipher/keystatement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <QVector>

struct sqlite3;

namespace kelbo {

class CipherSqlResult;

class CipherSqlDriver : public QSqlDriver {
public:
    explicit CipherSqlDriver(QObject* parent = nullptr);
    ~CipherSqlDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password,
              const QString& host, int port, const QString& connectOptions) override;
    void close() override;
    QSqlResult* createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString& tableName) const override;
    QSqlIndex primaryIndex(const QString& tableName) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;

    // A QVariant of type "sqlite3*" holding the connection (null when closed).
    QVariant handle() const override;

    // For the results of this driver.
    sqlite3* connection() const { return db; }
    // Hands the file's key to this connection before its first statement.
    void beforeStatement() const;
    // Runs a key statement; false with `error` set when it is refused.
    bool runKeyStatement(const KeyStatement& statement, QSqlError& error);
    // Compiles the statements of the driver's users.
    KeyGuard& keyGuard() { return guard; }
    void attachResult(CipherSqlResult* result) const;
    void detachResult(CipherSqlResult* result) const;

private:
    bool execSimple(const char* sql, const QString& failure);
    // Rows of a statement of the driver's own (schema queries).
    QVector<QVector<QVariant>> rowsOf(const QString& sql) const;
    QVector<QVector<QVariant>> tableInfo(const QString& tableName) const;

    sqlite3* db = nullptr;
    // This connection in the key registry; its path is empty for private
    // memory and temporary databases, which no other connection can reach.
    mutable KeyRegistry::Member member;
    mutable QVector<CipherSqlResult*> results;
    KeyGuard guard;
};

// Qt's type of a column declared as `declaration` (SQLite's affinity rules).
QVariant::Type columnTypeOf(const QString& declaration);

}  // namespace kelbo
