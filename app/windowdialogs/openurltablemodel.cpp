/*
 * Gives the table view a flat single column of rows without data. The row count is a snapshot
 * taken in the constructor and in resetAll, so a change of the list stays invisible to the view
 * until resetAll runs.
 */
#include "app/windowdialogs/openurltablemodel.h"

#include "app/windowdialogs/livegamemng.h"

OpenUrlTableModel::OpenUrlTableModel(LiveGameMng* mng, QObject* parent)
    : QAbstractItemModel(parent)
    , mng(mng)
    , rows(mng->count())
{
}

QModelIndex OpenUrlTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount()) return QModelIndex();
    return createIndex(row, column);
}

QModelIndex OpenUrlTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int OpenUrlTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows;
}

int OpenUrlTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant OpenUrlTableModel::data(const QModelIndex&, int) const
{
    return QVariant();
}

Qt::ItemFlags OpenUrlTableModel::flags(const QModelIndex& index) const
{
    // Enabled but not selectable, so a click selects no row.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void OpenUrlTableModel::resetAll()
{
    beginResetModel();
    // Changed between begin and end, so that the view discards its old indexes along with the old
    // count.
    rows = mng->count();
    endResetModel();
}
