#pragma once
// The Syzygy tables of the tablebase registry, one row per table: name,
// men, which of its WDL and DTZ files are present, size and checksum state.
// The rows are the registry's own records, read in place under its lock;
// sorting reorders the registry's list itself.
#include <QString>

#include <cstdint>

#include "uikit/models/myabstracttablemodel.h"

// File kind names by kind: 0 WDL, 1 DTM, 2 DTZ.
extern const QString nameTypes[3];

class EgtbFileTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit EgtbFileTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The view's own sort request does nothing: the dialog sorts through
    // sort(int, bool).
    using MyAbstractTableModel::sort;
    // Sorts the registry's records by the column (0 to 4; a higher column is
    // ignored) and keeps the column and direction for sort().
    void sort(int column, bool ascending);
    // Sorts again by the kept column and direction.
    void sort();

    // The texts of the Type and Checksum columns for a status word.
    static QString typeText(int32_t status);
    static QString checksumText(int32_t status);

    // Shared by every model of the run.
    static int sortColumn;
    static bool sortAscending;
};
