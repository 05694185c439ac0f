#pragma once
// The rows of one position of a ZLV book for the browser's table. Each
// query runs on the model's own worker thread, on a connection of that
// thread, and hands its rows over whole; the table shows that copy. Edits
// are written on the GUI thread's own connection, one UPDATE per cell.
#include <cstdint>

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>

#include "gamedb/threadconnections.h"
#include "core/base/enums.h"
#include "core/base/msgtype.h"
#include "uikit/jobs/taskworker.h"

class ZlvTreeQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ZlvTreeQueryModel(const QString& path, const QString& key, QObject* parent);
    ~ZlvTreeQueryModel() override;

    // Points the model at a file; true when it opens.
    bool setupDb(const QString& path, const QString& key);
    void setEditMode(bool on);
    bool editMode() const { return editing; }
    // The variant of the rows' positions, for checking edited moves.
    void setVariant(quorvel::ChessVariant variant) { rowVariant = variant; }

    // Runs the statement on the worker; the rows replace the shown ones
    // when they arrive, and an older query's rows never do.
    void doQuery(const QString& text, const QVariantList& values);
    // The stored statement again.
    void refresh();
    // Whether a query is still on its way.
    bool isBusy() const;
    // Waits until no query is on its way (tests and shut-down).
    void waitForDone();

    QSqlRecord record(int row) const;
    QSqlRecord record() const { return columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // One UPDATE of the row's column; false with the reason in lastError().
    bool setInt(int id, const QString& column, int value);
    bool setString(int id, const QString& column, const QString& text);
    QString lastError() const { return errorText; }

signals:
    void signalCompletdeQuery();
    void signalMessage(const QString& text, MsgType type);

private:
    void takeRows(uint64_t generation, const QSqlRecord& header, const QVector<QSqlRecord>& fetched,
                 const QString& error);
    bool update(int id, const QString& column, const QVariant& value);
    // Why the cell's new text cannot stand, empty when it can; stored gets
    // the text to write: a position or move in the form the book is searched by.
    QString refusal(int row, const QString& column, const QString& text, QString& stored) const;
    bool openWriter();
    void closeWriter();

    QString dbPath;
    QString dbKey;
    bool editing = false;
    quorvel::ChessVariant rowVariant = quorvel::ChessVariant::standard;
    QString queryText;
    QVariantList queryValues;
    uint64_t generation = 0;
    int running = 0;
    QSqlRecord columns;
    QVector<QSqlRecord> rows;
    QSqlDatabase writer;
    QString errorText;
    // Declared before the worker: its thread leaves, closing its connection
    // itself, before the set goes.
    kelbo::ThreadConnections readers;
    TaskWorker worker;
};
