/*
 * Serves the stored rows of one position to a table view. setRows replaces rows and column names
 * in one reset and drops the old move texts, so setMoveTexts has to follow it; data then lays
 * those texts over the "Move" column while record still returns the stored move.
 */
#include "dbui/tree/treerowsmodel.h"

#include <QSqlField>

void TreeRowsModel::setRows(const QSqlRecord& names, const QVector<QSqlRecord>& newRows)
{
    beginResetModel();
    fields = names;
    // Keeps the names only, so columns and headers remain when there are no rows.
    fields.clearValues();
    rows = newRows;
    moveTexts.clear();
    moveColumn = fields.indexOf(QStringLiteral("Move"));
    endResetModel();
}

void TreeRowsModel::setMoveTexts(const QVector<QString>& texts)
{
    moveTexts = texts;
    if (moveColumn >= 0 && !rows.isEmpty()) emit dataChanged(index(0, moveColumn), index(rows.size() - 1, moveColumn));
}

void TreeRowsModel::clear()
{
    setRows(fields, {});
}

QSqlRecord TreeRowsModel::record(int row) const
{
    return row >= 0 && row < rows.size() ? rows.at(row) : QSqlRecord();
}

int TreeRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int TreeRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fields.count();
}

QVariant TreeRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // The edit role still returns the WDL value, so a delegate can read what is hidden as text.
    const QSqlRecord& row = rows.at(index.row());
    // The bar column shows only its bar.
    if (role == Qt::DisplayRole && row.fieldName(index.column()) == QLatin1String("WDL")) return QVariant();
    // A missing or empty text falls back to the stored move.
    if (index.column() == moveColumn && index.row() < moveTexts.size() && !moveTexts.at(index.row()).isEmpty())
        return moveTexts.at(index.row());
    return row.value(index.column());
}

QVariant TreeRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < fields.count() ? fields.fieldName(section) : QVariant();
}
