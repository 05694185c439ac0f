#include "net/panel/netenginetablemodel.h"

#include "engine/player/player.h"
#include "net/peer/client.h"

NetEngineTableModel::NetEngineTableModel(QObject* parent) : QAbstractItemModel(parent)
{
    rows = quorvel::playerMng.netEngineRows();
}

QModelIndex NetEngineTableModel::index(int row, int column, const QModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex NetEngineTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int NetEngineTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int NetEngineTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant NetEngineTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows.size()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const auto& row = rows[size_t(index.row())];
    if (index.column() == 0)
        return QStringLiteral("%1 (%2)").arg(
            QString::fromStdString(quorvel::RemotePlayer::getPureRemoteName(row.remoteName)),
            row.runsEngine ? tr("local") : tr("remote"));
    if (index.column() == 1)
        return QStringLiteral("%1 (%2)").arg(Client::nick2DisplayName(QString::fromStdString(row.user)),
                                             row.runsEngine ? tr("game creator") : tr("runner"));
    return QVariant();
}

QVariant NetEngineTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    if (section == 0) return tr("Engine");
    if (section == 1) return tr("With user");
    return QVariant();
}

Qt::ItemFlags NetEngineTableModel::flags(const QModelIndex&) const
{
    return Qt::ItemIsEnabled;
}

void NetEngineTableModel::refresh()
{
    beginResetModel();
    rows = quorvel::playerMng.netEngineRows();
    endResetModel();
}
