/*
 * Serves a filtered copy of the Syzygy registry to a table view, with columns for name, men,
 * selection and status. reload copies the matching entries under a shared lock; data then reads
 * only that copy, so painting needs no lock. Ticking a box goes the other way: setData changes the
 * selected flag in the registry and calls reload to bring it back into the copy.
 */
#include "download/views/downloadsyzygytablemodel.h"

#include <QBrush>
#include <QColor>

#include <mutex>
#include <shared_mutex>

#include "book/syzygy/syzygytablebase.h"

// Indexed by men - 3: entry 0 stands for 3 men and entry 4, off by default, for 7.
bool showEgtb[5] = {true, true, true, true, false};
const int egtbCnt[5] = {5, 30, 110, 365, 1001};
bool showDownloadedEgtbs = false;

namespace {

constexpr int tbComplete = Tablebase::SyzygyWdlPresent | Tablebase::SyzygyDtzPresent;

bool tbIsComplete(int flags)
{
    // Compares with the full mask, since a bare bit test would pass with just one of the two
    // files.
    return (flags & tbComplete) == tbComplete;
}

int tbMen(const std::string& name)
{
    // The name holds one letter per piece plus the "v" between the sides: KQvK has 4 characters,
    // so 3 men.
    return int(name.size()) - 1;
}

}  // namespace

DownloadSyzygyTableModel::DownloadSyzygyTableModel(QObject* parent) : MyAbstractTableModel(parent)
{
    connect(this, &MyAbstractTableModel::signalRefresh, this, &DownloadSyzygyTableModel::reload);
    reload();
}

void DownloadSyzygyTableModel::reload()
{
    beginResetModel();
    rows.clear();
    {
        // Held for the copying only. It is released before endResetModel, which makes views query
        // the model again.
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        registrySize = int(Tablebase::syzygyAllVec.size());
        for (int i = 0; i < registrySize; i++) {
            const Tablebase::SyzygyInfo& info = Tablebase::syzygyAllVec[size_t(i)];
            const int men = tbMen(info.name);
            // The range test comes first because it guards the index: 2 men would read entry -1.
            if (men < 3 || men > 7 || !showEgtb[men - 3]) continue;
            if (!showDownloadedEgtbs && tbIsComplete(info.flags)) continue;
            // Keeps the registry index, as filtering makes row numbers differ from it.
            rows.push_back({i, info.name, info.flags});
        }
    }
    endResetModel();
}

int DownloadSyzygyTableModel::row2Idx(int row) const
{
    // A row out of range gives registrySize, one past the last valid index, so callers have to
    // check the result.
    return row >= 0 && row < int(rows.size()) ? rows[size_t(row)].index : registrySize;
}

int DownloadSyzygyTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int DownloadSyzygyTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QString DownloadSyzygyTableModel::statusText(int flags)
{
    const bool wdlActive = flags & Tablebase::SyzygyWdlDownloading;
    const bool dtzActive = flags & Tablebase::SyzygyDtzDownloading;
    // A running transfer wins over the files present: with rtbw there and rtbz in transfer the
    // text is "downloading rtbz", not "missing rtbz".
    if (wdlActive && dtzActive) return "downloading rtbw, rtbz";
    if (wdlActive) return "downloading rtbw";
    if (dtzActive) return "downloading rtbz";
    const bool wdl = flags & Tablebase::SyzygyWdlPresent;
    const bool dtz = flags & Tablebase::SyzygyDtzPresent;
    if (wdl && dtz) return "downloaded";
    if (wdl) return "missing rtbz";
    if (dtz) return "missing rtbw";
    return QString();
}

QVariant DownloadSyzygyTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows.size())) return QVariant();
    const Row& row = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0) return QString::fromStdString(row.name);
        if (index.column() == 1) return tbMen(row.name);
        if (index.column() == 3) return statusText(row.flags);
        return QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(int(Qt::AlignCenter)) : QVariant();
    case Qt::CheckStateRole:
        // A complete table gets no check box, as it has both files already.
        if (index.column() != 2 || tbIsComplete(row.flags)) return QVariant();
        return (row.flags & Tablebase::SyzygySelected) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        if (row.flags & (Tablebase::SyzygyWdlDownloading | Tablebase::SyzygyDtzDownloading))
            return QBrush(QColor(200, 250, 200));
        if (tbIsComplete(row.flags)) return QBrush(QColor(200, 220, 220));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DownloadSyzygyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    switch (section) {
    case 0:
        return tr("name");
    case 1:
        return tr("men");
    case 2:
        return tr("select");
    default:
        return QVariant();
    }
}

Qt::ItemFlags DownloadSyzygyTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == 2) return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

bool DownloadSyzygyTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 2 || index.row() >= int(rows.size())) return false;
    // A reference into rows, which reload clears, so reload must come after the last use of name.
    const std::string& name = rows[size_t(index.row())].name;
    if (value.toInt() == Qt::Checked)
        Tablebase::syzygyAllVec_addFlagWithName(name, Tablebase::SyzygySelected);
    else
        Tablebase::syzygyAllVec_clearFlagWithName(name, Tablebase::SyzygySelected);
    emit signalChangedChecBox();
    reload();
    return true;
}
