/*
 * Presents the shared user list as a flat table of one column, where a row number is simply a
 * position in netUserMng.users. No user data is copied here, so each answer reflects the list at
 * the moment of the call. The views learn of additions and removals only through refresh, which
 * has to follow such a change.
 */
#include "net/users/netusertablemodel.h"

#include <QColor>

#include "net/users/netuser.h"

NetUserTableModel::NetUserTableModel(QObject* parent) : QAbstractItemModel(parent)
{
}

QModelIndex NetUserTableModel::index(int row, int column, const QModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex NetUserTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int NetUserTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : netUserMng.users.size();
}

int NetUserTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant NetUserTableModel::data(const QModelIndex& index, int role) const
{
    // The row is tested against the live list, as an index made before a removal may now lie past
    // its end.
    if (!index.isValid() || index.column() != 0 || index.row() >= netUserMng.users.size()) return QVariant();
    const NetUser* user = netUserMng.users.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) return user->displayName;
    if (role == Qt::ForegroundRole && netUserMng.isMe(user)) return QColor(Qt::darkBlue);
    return QVariant();
}

QVariant NetUserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    return section == 0 ? QVariant(tr("Name")) : QVariant();
}

Qt::ItemFlags NetUserTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void NetUserTableModel::refresh()
{
    // An empty reset is enough, there being no copy to rebuild: views drop their indexes and read
    // the rows again.
    beginResetModel();
    endResetModel();
}
