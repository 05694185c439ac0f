/*
 * Supplies rows to two table views in different ways. The first model stores only a purpose and
 * looks up the matching list in DownloadMng on each call, so after a change of purpose or list the
 * view has to be told, as DownloadWidget does with refresh(). The second model serves its own
 * netFiles map.
 */
#include "download/views/downloadtablemodel.h"

#include <QBrush>
#include <QColor>

#include "download/core/downloadmng.h"

namespace {

// The order must match the column cases in data(). The last column, status, gets no text there
// because DownloadWidget puts a widget into each of its cells.
const char* const downloadHeaders[7] = {
    QT_TRANSLATE_NOOP("DownloadTableModel", "name"),    QT_TRANSLATE_NOOP("DownloadTableModel", "ver"),
    QT_TRANSLATE_NOOP("DownloadTableModel", "elo"),     QT_TRANSLATE_NOOP("DownloadTableModel", "size"),
    QT_TRANSLATE_NOOP("DownloadTableModel", "type"),    QT_TRANSLATE_NOOP("DownloadTableModel", "authors"),
    QT_TRANSLATE_NOOP("DownloadTableModel", "status"),
};

// Returns a pointer into the manager's map, not a copy, so use it at once and do not keep it
// across changes to the lists. It is null without a manager or without a list for this purpose,
// and constFind() adds no entry.
const QList<DownloadItem*>* downloadRows(int purpose)
{
    if (!DownloadMng::instance) return nullptr;
    auto it = DownloadMng::instance->lists.constFind(purpose);
    return it == DownloadMng::instance->lists.constEnd() ? nullptr : &it.value();
}

}  // namespace

DownloadTableModel::DownloadTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

int DownloadTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no children.
    if (parent.isValid()) return 0;
    const QList<DownloadItem*>* rows = downloadRows(purpose);
    return rows ? rows->size() : 0;
}

int DownloadTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant DownloadTableModel::data(const QModelIndex& index, int role) const
{
    const QList<DownloadItem*>* rows = downloadRows(purpose);
    // The list can have become shorter since the view got its index, hence the check against the
    // current size.
    if (!rows || index.row() < 0 || index.column() < 0 || index.row() >= rows->size()) return QVariant();
    const DownloadItem* item = rows->at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return item->name;
        case 1:
            return item->ver;
        case 2:
            return item->elo;
        case 3:
            // A size below 1 counts as unknown as a number, and the size text is shown in its
            // place.
            return item->size >= 1 ? QVariant(item->size) : QVariant(item->sizeString);
        case 4:
            return item->type;
        case 5:
            return item->author;
        default:
            return QVariant();
        }
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case 0:
        case 5:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case 1:
        case 3:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case 4:
            return int(Qt::AlignCenter);
        default:
            return QVariant();
        }
    }
    return QVariant();
}

QVariant DownloadTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Rows are numbered from 1: section 0 shows 1.
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < 7 ? tr(downloadHeaders[section]) : QVariant();
}

DownloadNNUETableModel::DownloadNNUETableModel(QObject* parent) : MyAbstractTableModel(parent) {}

int DownloadNNUETableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : netFiles.size();
}

int DownloadNNUETableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant DownloadNNUETableModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= netFiles.size() || index.column() != 0) return QVariant();
    // Steps from the first entry to the row, so the bounds check above must come first. The value
    // is the shown name, not the path.
    const QString name = (netFiles.constBegin() + index.row()).value();
    if (role == Qt::DisplayRole) return name;
    // The comparison uses the shown name, so defaultNet has to be given in that form for its row
    // to turn blue.
    if (role == Qt::ForegroundRole && name == defaultNet) return QBrush(QColor(Qt::darkBlue));
    return QVariant();
}

QVariant DownloadNNUETableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    return section == 0 ? tr("name") : QVariant();
}
