#pragma once
// The flat table of the tree panel: the Tree rows of one position, as a
// copy read by the panel's task and handed to the GUI thread whole, so
// that no view reads a query that a later task reuses.
#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QVector>

class TreeRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // New rows (a reset); fields names the columns when rows is empty.
    void setRows(const QSqlRecord& fields, const QVector<QSqlRecord>& rows);
    void clear();
    // The texts the column "Move" shows (SAN), one per row; the rows keep
    // their coordinate moves.
    void setMoveTexts(const QVector<QString>& texts);
    // A copy of a row, empty outside the rows.
    QSqlRecord record(int row) const;
    QSqlRecord record() const { return fields; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QSqlRecord fields;
    QVector<QSqlRecord> rows;
    QVector<QString> moveTexts;
    int moveColumn = -1;
};
