/*
 * Presents engine move statistics as a table, reading them on demand from a record that belongs to
 * someone else. Only pointers to the record and its mutex are stored, and each access to the
 * record's lists takes that mutex. Column 0 is the move itself; the later columns follow the
 * record's list of field names, shifted by one.
 */
#include "panels/stats/lctablemodel.h"

#include "uikit/lib/uilib.h"

LcTableModel::LcTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

void LcTableModel::setRecord(std::mutex* mutex, const quorvel::EvalRecord* rec)
{
    // Both pointers change inside the reset, so views forget the old record's rows. A null record
    // makes the model empty.
    beginResetModel();
    recordMutex = mutex;
    record = rec;
    endResetModel();
}

int LcTableModel::rowCount(const QModelIndex& parent) const
{
    // The record is tested before the mutex is dereferenced, so a cleared model never touches a
    // null mutex.
    if (parent.isValid() || !record) return 0;
    std::lock_guard<std::mutex> lock(*recordMutex);
    return static_cast<int>(record->lcStatsList.size());
}

int LcTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !record) return 0;
    std::lock_guard<std::mutex> lock(*recordMutex);
    return static_cast<int>(record->lc0FieldNames.size()) + 1;
}

QVariant LcTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !record) return QVariant();
    switch (role) {
    case Qt::TextAlignmentRole: return QVariant(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return index.row() % 2 == 1 ? QVariant(UiLib::tableAltenateRowColor) : QVariant();
    case Qt::DisplayRole: {
        // The row and the field name are copied under the lock, and the conversion to Qt strings
        // then works on the copies without holding up the writer.
        quorvel::LcStats row;
        std::string field;
        {
            std::lock_guard<std::mutex> lock(*recordMutex);
            // The record may have changed since the view asked for the row count, so the bounds
            // are checked again under the same lock as the read.
            if (index.row() < 0 || static_cast<size_t>(index.row()) >= record->lcStatsList.size()) return QVariant();
            row = record->lcStatsList[static_cast<size_t>(index.row())];
            const size_t c = static_cast<size_t>(index.column());
            if (c >= 1) {
                if (c - 1 >= record->lc0FieldNames.size()) return QVariant();
                // Column 3, for example, reads the field name at position 2.
                field = record->lc0FieldNames[c - 1];
            }
        }
        if (index.column() == 0) return QString::fromStdString(row.moveString);
        auto it = row.fields.find(field);
        // A move that lacks this field gets an empty cell; find is used so that the lookup adds
        // nothing to the map.
        return it == row.fields.end() ? QVariant() : QVariant(QString::fromStdString(it->second));
    }
    default: return QVariant();
    }
}

QVariant LcTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0) return QVariant();
    if (orientation == Qt::Vertical) return QStringLiteral("%1").arg(section + 1);
    if (section == 0) return tr("move");
    if (!record) return QVariant();
    std::lock_guard<std::mutex> lock(*recordMutex);
    const size_t c = static_cast<size_t>(section) - 1;
    return c < record->lc0FieldNames.size() ? QVariant(QString::fromStdString(record->lc0FieldNames[c])) : QVariant();
}
