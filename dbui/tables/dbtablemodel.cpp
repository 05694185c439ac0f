#include "dbui/tables/dbtablemodel.h"

#include <QSqlDatabase>

// The worker comes with the paging; until then the model shows nothing.
class DbTableWorker {};

DbTableModel::DbTableModel(QObject* parent) : QAbstractTableModel(parent) {}

DbTableModel::~DbTableModel() = default;

void DbTableModel::setConnection(const QSqlDatabase& source, const QString& key)
{
    (void)source;
    (void)key;
    resetState();
}

void DbTableModel::closeConnection()
{
    resetState();
}

bool DbTableModel::hasConnection() const
{
    return false;
}

void DbTableModel::showIdQuery(const QString& selectSql, const QString& idColumn, qint64 rowCountHint)
{
    (void)idColumn;
    (void)rowCountHint;
    startSource(Kind::idQuery, selectSql, QString());
}

void DbTableModel::showIdList(const QString& selectSql, const QString& idColumn, const QVector<qint64>& ids)
{
    (void)idColumn;
    (void)ids;
    startSource(Kind::idList, selectSql, QString());
}

void DbTableModel::showTable(const QString& tableName)
{
    startSource(Kind::table, QString(), tableName);
}

void DbTableModel::showStatement(const QString& sql)
{
    startSource(Kind::statement, sql, QString());
}

void DbTableModel::clear()
{
    resetState();
}

void DbTableModel::stop() {}

bool DbTableModel::isBusy() const
{
    return false;
}

QSqlRecord DbTableModel::record(int row) const
{
    (void)row;
    return header;
}

bool DbTableModel::isRowLoaded(int row) const
{
    (void)row;
    return false;
}

void DbTableModel::fetchRow(int row) const
{
    (void)row;
}

qint64 DbTableModel::rowId(int row) const
{
    return row >= 0 && row < idVector.size() ? idVector[row] : -1;
}

void DbTableModel::setCacheLimit(int pages)
{
    maxPages = pages < 4 ? 4 : pages;
}

int DbTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows;
}

int DbTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : header.count();
}

QVariant DbTableModel::data(const QModelIndex& index, int role) const
{
    (void)index;
    (void)role;
    return QVariant();
}

QVariant DbTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DbTableModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index);
}

bool DbTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    (void)index;
    (void)value;
    (void)role;
    return false;
}

void DbTableModel::sort(int column, Qt::SortOrder order)
{
    (void)column;
    (void)order;
}

bool DbTableModel::canFetchMore(const QModelIndex& parent) const
{
    (void)parent;
    return false;
}

void DbTableModel::fetchMore(const QModelIndex& parent)
{
    (void)parent;
}

void DbTableModel::startSource(Kind kind, const QString& sourceText, const QString& tableName)
{
    resetState();
    sourceKind = kind;
    text = sourceText;
    table = tableName;
}

void DbTableModel::resetState()
{
    beginResetModel();
    sourceKind = Kind::none;
    text.clear();
    table.clear();
    header = QSqlRecord();
    rows = 0;
    idVector.clear();
    pages.clear();
    pendingPages.clear();
    endResetModel();
}
