/*
 * Keeps a private copy of a JSON table and serves it to Qt views as a flat, read-only grid.
 * Replacing the data and sorting both happen inside a model reset, so attached views drop their
 * old indexes and read everything again.
 */
#include "panels/stats/jsontablemodel.h"

JsonTableModel::JsonTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

void JsonTableModel::setJsonData(const quorvel::ExtJsonTable& source)
{
    beginResetModel();
    table.name = source.name;
    table.header = source.header;
    table.rows = source.rows;
    endResetModel();
}

void JsonTableModel::sort(int column, bool ascending)
{
    beginResetModel();
    table.sort(column, ascending);
    endResetModel();
}

int JsonTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell is being asked for children; a flat table has none.
    return parent.isValid() ? 0 : static_cast<int>(table.rows.size());
}

int JsonTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(table.columnCnt());
}

QVariant JsonTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.column() < 0) return QVariant();
    const size_t r = static_cast<size_t>(index.row()), c = static_cast<size_t>(index.column());
    // Rows may differ in length, so a cell past the end of a short row is simply empty.
    if (r >= table.rows.size() || c >= table.rows[r].size()) return QVariant();
    const Json::Value& v = table.rows[r][c];
    // Integers are tried before doubles to keep large values exact; the unsigned test catches
    // those above the signed 64-bit range. Booleans, nulls, arrays and objects fall through to an
    // empty cell.
    if (v.isInt64()) return QVariant(static_cast<qint64>(v.asInt64()));
    if (v.isUInt64()) return QVariant(static_cast<quint64>(v.asUInt64()));
    if (v.isNumeric() && !v.isBool()) return QVariant(v.asDouble());
    if (v.isString()) return QString::fromStdString(v.asString());
    return QVariant();
}

QVariant JsonTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0) return QVariant();
    if (static_cast<size_t>(section) < table.header.size())
        return QString::fromStdString(table.header[static_cast<size_t>(section)]);
    // Columns without a header text get a letter by position: section 0 is A, section 2 is C.
    return QString(QChar('A' + section));
}
