/*
 * Holds the game list as a flat, read-only table of six columns, filled from a JSON array.
 * updateData and sort change the records without notifying the views, so a caller runs updateData,
 * then sort, then reset, while clearAll does its own reset. The chosen column and order are
 * static, so all instances share them.
 */
#include "net/broadcast/broadcastgamemodel.h"

#include <QColor>
#include <QDateTime>

#include <algorithm>

#include "uikit/lib/uilib.h"

int BroadcastingGameTableModel::sortColumn = 0;
Qt::SortOrder BroadcastingGameTableModel::sortOrder = Qt::AscendingOrder;

namespace {

// A missing key or another JSON type gives an empty string. The item must be an object, because
// jsoncpp's lookup by key fails on arrays and plain values.
QString jsonText(const Json::Value& item, const char* key)
{
    return item[key].isString() ? QString::fromStdString(item[key].asString()) : QString();
}

// isInt also fails outside the int range, so 3000000000 comes out as 0, just like a missing key.
int jsonInt(const Json::Value& item, const char* key)
{
    return item[key].isInt() ? item[key].asInt() : 0;
}

bool recordLess(const BroadcastingGameRecord& a, const BroadcastingGameRecord& b, int column)
{
    switch (column) {
    case 0: return a.white.toLower() < b.white.toLower();
    case 1: return a.black.toLower() < b.black.toLower();
    case 2: return a.result < b.result;
    // Live state outranks length: ascending, a finished game of 80 comes before a live one of 10
    // because 0 < 1, and length decides only between games with equal live values.
    case 3: return a.live != b.live ? a.live < b.live : a.length < b.length;
    case 4: return a.owner.toLower() < b.owner.toLower();
    default: return a.created < b.created;
    }
}

}  // namespace

BroadcastingGameTableModel::BroadcastingGameTableModel(QObject* parent) : QAbstractItemModel(parent)
{
}

QModelIndex BroadcastingGameTableModel::index(int row, int column, const QModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex BroadcastingGameTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int BroadcastingGameTableModel::rowCount(const QModelIndex& parent) const
{
    // Only the root has rows; a valid parent reports none, which keeps the table flat.
    return parent.isValid() ? 0 : list.size();
}

int BroadcastingGameTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant BroadcastingGameTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list.size()) return QVariant();
    const BroadcastingGameRecord& r = list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case 0: return r.white;
        case 1: return r.black;
        case 2: return r.result == QLatin1String("1/2-1/2") ? UiLib::drawStringInUnicode : r.result;
        case 3: return r.live ? QVariant(tr("live")) : QVariant(r.length);
        case 4: return r.owner;
        // Seconds since the epoch, shown in UTC and not in local time; a record without the field
        // has 0 and shows 1970-01-01 00:00.
        case 5: return QDateTime::fromSecsSinceEpoch(r.created, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        default: return QVariant();
        }
    case Qt::TextAlignmentRole:
        return index.column() == 2 || index.column() == 3 ? int(Qt::AlignCenter)
                                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return r.live ? QVariant(QColor(Qt::darkGreen)) : QVariant();
    case Qt::ForegroundRole:
        // Live is tested before ownership, so an own live game is white on green, not dark blue.
        if (r.live) return QColor(Qt::white);
        if (r.uid == ownId) return QColor(Qt::darkBlue);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant BroadcastingGameTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    switch (section) {
    case 0: return tr("white");
    case 1: return tr("black");
    case 2: return tr("result");
    case 3: return tr("live/moves");
    case 4: return tr("owner");
    case 5: return tr("date");
    default: return QVariant();
    }
}

Qt::ItemFlags BroadcastingGameTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void BroadcastingGameTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column > 5) return;
    sortColumn = column;
    sortOrder = order;
    sort();
}

void BroadcastingGameTableModel::sort()
{
    const int column = sortColumn;
    const bool descending = sortOrder == Qt::DescendingOrder;
    // Descending swaps the arguments rather than negating the result, since a negated "less" would
    // call equal records less than each other, which std::stable_sort forbids. Equal records keep
    // their list order in both directions.
    std::stable_sort(list.begin(), list.end(), [column, descending](const auto& a, const auto& b) {
        return descending ? recordLess(b, a, column) : recordLess(a, b, column);
    });
}

void BroadcastingGameTableModel::clearAll()
{
    beginResetModel();
    list.clear();
    endResetModel();
}

void BroadcastingGameTableModel::updateData(const Json::Value& games)
{
    list.clear();
    // The old records are already gone here, so anything but an array leaves an empty list.
    if (!games.isArray()) return;
    for (const Json::Value& item : games) {
        if (!item.isObject()) continue;
        BroadcastingGameRecord r;
        r.white = jsonText(item, "white");
        r.black = jsonText(item, "black");
        r.owner = jsonText(item, "user");
        r.result = jsonText(item, "result");
        r.guid = jsonInt(item, "guid");
        r.uid = jsonInt(item, "uid");
        r.length = jsonInt(item, "length");
        r.live = jsonInt(item, "live");
        r.created = jsonInt(item, "created");
        list.append(r);
    }
}
