/*
 * Shows journal records read from the file as a read-only table of five columns. The constructor
 * loads them through the JournalDb base into `records`, which owns them until delRow() or the
 * destructor deletes them. The file is not read again, so delRow() has to change the file and the
 * list together.
 */
#include "tools/journal/journaltablemodel.h"

JournalTableModel::JournalTableModel(QObject* parent, const QString& path)
    : MyAbstractTableModel(parent), JournalDb(path)
{
    records = loadAll(JournalTestSuite);
}

JournalTableModel::~JournalTableModel()
{
    qDeleteAll(records);
}

int JournalTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : records.size();
}

int JournalTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant JournalTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= records.size()) return QVariant();
    const JournalRecord* r = records.at(index.row());
    switch (index.column()) {
    case 0: return r->id;
    case 1: return r->type;
    case 2: return r->date;
    case 3: return r->brief;
    case 4: return r->content;
    default: return QVariant();
    }
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Rows are numbered from 1 for the reader: row 0 shows "1".
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    switch (section) {
    case 0: return tr("ID");
    case 1: return tr("Type");
    case 2: return tr("Date");
    case 3: return tr("Brief");
    case 4: return tr("Content");
    default: return QVariant();
    }
}

Qt::ItemFlags JournalTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

JournalRecord JournalTableModel::loadDataAtRow(int row) const
{
    if (row < 0 || row >= records.size()) return JournalRecord();
    return *records.at(row);
}

void JournalTableModel::delRow(int row)
{
    if (row < 0 || row >= records.size()) return;
    // The file comes first because the id is read from the record, which is deleted below.
    removeWithIdString(records.at(row)->id);
    // A reset makes views drop their indexes and selection, so callers must ask for the selected
    // row again afterwards.
    beginResetModel();
    delete records.takeAt(row);
    endResetModel();
}
