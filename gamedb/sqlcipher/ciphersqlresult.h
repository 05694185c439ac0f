#pragma once
// One statement of a CipherSqlDriver connection and its rows.
#include "gamedb/sqlcipher/keystatement.h"

#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <QVector>

struct sqlite3_stmt;

namespace kelbo {

class CipherSqlDriver;

class CipherSqlResult : public QSqlResult {
public:
    explicit CipherSqlResult(const CipherSqlDriver* driver);
    ~CipherSqlResult() override;

    // A QVariant of type "sqlite3_stmt*" holding the statement.
    QVariant handle() const override;

    // The connection closes: the statement goes, the result turns inactive.
    void releaseStatement();

protected:
    bool reset(const QString& query) override;
    bool savePrepare(const QString& query) override;
    bool prepare(const QString& query) override;
    bool exec() override;

    QVariant data(int field) override;
    bool isNull(int field) override;
    bool fetch(int row) override;
    bool fetchNext() override;
    bool fetchPrevious() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QVariant lastInsertId() const override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    using Row = QVector<QVariant>;

    void finalize();
    bool compile(const QString& query);
    bool bindValues();
    bool run();
    bool runKeyStatement();
    // The statement's next row; false at its end or on an error.
    bool nextRow(Row& row);
    void readRow(Row& row);
    const Row* currentRow() const;
    void forgetKey();

    // The driver, null once it is gone.
    CipherSqlDriver* owner() const;

    sqlite3_stmt* stmt = nullptr;
    QSqlRecord columns;

    KeyStatement pendingKey;  // a prepared key statement, run by exec()

    bool finished = true;     // the statement has no more rows
    bool haveLookahead = false;
    Row lookahead;            // the first row, read when the statement ran
    Row current;              // forward-only: the row at at()
    QVector<Row> rows;        // scrollable: every row read so far
    int rowsAffected = -1;
    QVariant insertId;
};

}  // namespace kelbo
