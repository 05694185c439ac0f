/*
 * Holds the members of a combination as table rows and maps the current type to the one pair of
 * fields that the From and To columns show. Both data() and setData() go through bound(), so a
 * type switch changes which fields are seen while the others keep their values. Changes to the
 * list reset the whole model, except matchRecordList_move(), which leaves the reset to its caller.
 * Edits and drops emit signalDataChanged; the other calls leave saving to the widget.
 */
#include "setup/mix/mixenginetablemodel.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QPoint>
#include <QStringList>

#include <set>

using quorvel::MixConfig;
using quorvel::MixType;

namespace {
// Despite the name, the content under this format is a binary QDataStream, so writer and reader
// must agree on the field order.
const char* const mimeType = "text/string";
// Tells this table's own records from those of the engine lists.
const char* const ownRecordsFormat = "application/x-quorvel-mix-members";
}

MixEngineTableModel::MixEngineTableModel(QObject* parent)
    : MyAbstractTableModel(parent)
{
}

// Relies on the range types having the lowest values of MixType. A type without ranges placed
// before rangeByPieceTotal would get range columns while bound() returns null for it.
bool MixEngineTableModel::hasRanges() const
{
    return static_cast<int>(type) <= static_cast<int>(MixType::rangeByPieceTotal);
}

// Points into the record passed in, so the result lives no longer than that record. With
// rangeByMoveOrder and from false it is the address of moveNumberTo. Types without ranges give
// null, which callers must check.
int32_t* MixEngineTableModel::bound(MixConfig& member, bool from) const
{
    switch (type) {
    case MixType::rangeByScores: return from ? &member.scoreFrom : &member.scoreTo;
    case MixType::rangeByMoveOrder: return from ? &member.moveNumberFrom : &member.moveNumberTo;
    case MixType::rangeByPieceTotal: return from ? &member.pieceTotalFrom : &member.pieceTotalTo;
    default: return nullptr;
    }
}

void MixEngineTableModel::setType(MixType type_)
{
    // A full reset is needed because the column count can switch between 4 and 1.
    beginResetModel();
    type = type_;
    endResetModel();
}

// For callers that have already changed members directly or moved records: attached views read the
// rows again and drop their selection.
void MixEngineTableModel::reset()
{
    beginResetModel();
    endResetModel();
}

// Takes over just the name of each config and keeps no pointer to it. Null entries are skipped,
// and a name already in the list is added again as a further row.
void MixEngineTableModel::addEngineList(const std::vector<quorvel::Config*>& configs)
{
    beginResetModel();
    for (const quorvel::Config* config : configs) {
        if (!config) continue;
        MixConfig member;
        member.name = config->name;
        members.push_back(member);
    }
    endResetModel();
}

// Erases the first record of that name only, so duplicates need one call each. An unknown name
// causes no reset.
void MixEngineTableModel::remove(const std::string& name)
{
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (it->name == name) {
            beginResetModel();
            members.erase(it);
            endResetModel();
            return;
        }
    }
}

// Expects rows in ascending order. Moving up runs first to last and moving down last to first, so
// no move disturbs a row still waiting. Rows 1 and 2 of A B C moved up give B A C, then B C A.
bool MixEngineTableModel::moveSelectedMatchRecords(QList<QModelIndex> rows, bool up)
{
    bool moved = false;
    if (up) {
        for (const QModelIndex& index : rows) moved |= matchRecordList_move(index.row(), index.row() - 1);
    } else {
        for (int i = rows.size() - 1; i >= 0; --i) {
            moved |= matchRecordList_move(rows[i].row(), rows[i].row() + 1);
        }
    }
    return moved;
}

// Inserts a copy at the new place, then erases the old record. Moving 0 to 2 in A B C D inserts at
// 3, giving A B C A D, and erasing 0 leaves B C A D. Moving 2 to 0 gives C A B C D, and the old
// record now sits at 3. A target past the end means last place. Views are not told.
bool MixEngineTableModel::matchRecordList_move(int from, int to)
{
    const int count = static_cast<int>(members.size());
    if (from == to || from < 0 || to < 0 || from >= count) return false;
    const MixConfig copy = members[static_cast<size_t>(from)];
    const int position = to > from ? to + 1 : to;
    if (position >= count) {
        members.push_back(copy);
    } else {
        members.insert(members.begin() + position, copy);
    }
    members.erase(members.begin() + (to < from ? from + 1 : from));
    return true;
}

int MixEngineTableModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(members.size());
}

int MixEngineTableModel::columnCount(const QModelIndex&) const
{
    // The fourth column stays empty. As the last one it takes the stretch that the widget switches
    // on, so From and To keep their widths.
    return hasRanges() ? 4 : 1;
}

QVariant MixEngineTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    if (section == 0) return tr("Name");
    if (hasRanges() && section == 1) return tr("From");
    if (hasRanges() && section == 2) return tr("To");
    return QVariant();
}

Qt::ItemFlags MixEngineTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    if (hasRanges() && (index.column() == 1 || index.column() == 2)) result |= Qt::ItemIsEditable;
    return result;
}

QVariant MixEngineTableModel::data(const QModelIndex& index, int role) const
{
    // The row check covers an index that was made before the list became shorter.
    if (!index.isValid() || index.row() >= static_cast<int>(members.size())) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    if (index.column() != 0 && !hasRanges()) return QVariant();
    // A copy, because bound() needs a non-const record and this method is const.
    MixConfig member = members[static_cast<size_t>(index.row())];
    if (index.column() == 0) return QString::fromStdString(member.name);
    if (index.column() == 1 || index.column() == 2) {
        const int32_t* value = bound(member, index.column() == 1);
        // An unset bound shows as an empty cell instead of its marker number.
        if (!value || *value == quorvel::mixRangeUnset) return QVariant();
        return *value;
    }
    return QVariant();
}

bool MixEngineTableModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.row() >= static_cast<int>(members.size()) || index.column() == 0) return false;
    bool set = false;
    if (index.column() == 1 || index.column() == 2) {
        // Here bound() gets the stored record itself, so the write lands in members. Without a
        // range type the pointer is null and no signal goes out.
        if (int32_t* target = bound(members[static_cast<size_t>(index.row())], index.column() == 1)) {
            *target = value.toInt();
            set = true;
        }
    }
    if (set) emit signalDataChanged();
    return true;
}

QStringList MixEngineTableModel::mimeTypes() const
{
    return QStringList() << mimeType;
}

Qt::DropActions MixEngineTableModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QMimeData* MixEngineTableModel::mimeData(const QModelIndexList& indexes) const
{
    auto* mime = new QMimeData();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    std::set<int> rows;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.row() >= static_cast<int>(members.size())) continue;
        // A selected row arrives as one index per cell, so the set lets each row through once.
        if (!rows.insert(index.row()).second) continue;
        // The point is filler: the reader skips over it, but it has to be there to keep the
        // layout.
        stream << QString::fromStdString(members[static_cast<size_t>(index.row())].name) << QPoint(0, 0);
    }
    mime->setData(mimeType, bytes);
    mime->setData(ownRecordsFormat, QByteArray("1"));
    return mime;
}

// Appends the dropped engines at the end, whatever row they were dropped on. Only names travel, so
// new members start with the default ranges of MixConfig, and duplicates are accepted.
bool MixEngineTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&)
{
    if (!data || !data->hasFormat(mimeType)) return false;
    if (action == Qt::IgnoreAction) return true;
    QByteArray bytes = data->data(mimeType);
    // Two layouts arrive: this table's own (name, point), marked by a second
    // format, and the engine lists' (full name, point, name, Elo).
    const bool own = data->hasFormat(ownRecordsFormat);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    std::vector<QString> names;
    while (!stream.atEnd()) {
        QString first, name;
        QPoint point;
        qint32 elo = 0;
        stream >> first >> point;
        // The Elo is not used but must be read, or the next record would start at the wrong byte.
        if (!own) stream >> name >> elo;
        // A cut-off record ends the reading; the complete ones before it are still added.
        if (stream.status() != QDataStream::Ok) break;
        names.push_back(own ? first : name);
    }
    if (!names.empty()) {
        beginResetModel();
        for (const QString& name : names) {
            MixConfig member;
            member.name = name.toStdString();
            members.push_back(member);
        }
        endResetModel();
    }
    emit signalDataChanged();
    return true;
}
