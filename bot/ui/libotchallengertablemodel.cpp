/*
 * Shows the shared player list of libotMng as a table without keeping a copy, so a row number is
 * also the index into that list. Edits and moves change the list directly, save it and then tell
 * the view. Sorting reorders the shared list itself and uses no proxy, which is why callers can
 * pass view rows straight to it. The sort choice lives outside the class and is used by all its
 * instances.
 */
#include "bot/ui/libotchallengertablemodel.h"

#include <QColor>
#include <QTimer>

#include <algorithm>

#include "bot/core/libotmng.h"

namespace {

// Shared by every instance: the next opening sorts as the last one did.
int challengerSortColumn = 0;
Qt::SortOrder challengerSortOrder = Qt::AscendingOrder;

// Ignores case, so names that differ only in case count as equal here.
bool nameLess(const LibotChallengeRecord& a, const LibotChallengeRecord& b)
{
    return a.name.toLower() < b.name.toLower();
}

// Defines the ascending order of each column. Equal records give false both ways, as std::sort
// requires.
bool challengerLess(const LibotChallengeRecord& a, const LibotChallengeRecord& b, int column)
{
    switch (column) {
    case 0:
        // Selected players come first, then those online, then higher success counts, then the
        // name. A selected player who is offline stands above an unselected one who is online.
        if (a.selected != b.selected) return a.selected;
        if (a.online != b.online) return a.online;
        if (a.succCnt != b.succCnt) return a.succCnt > b.succCnt;
        return nameLess(a, b);
    case 1:
        return nameLess(a, b);
    case 2:
        return a.elo < b.elo;
    case 3:
        return a.hitCnt < b.hitCnt;
    case 4:
        return a.succCnt < b.succCnt;
    default:
        if (a.winCnt != b.winCnt) return a.winCnt < b.winCnt;
        if (a.drawCnt != b.drawCnt) return a.drawCnt < b.drawCnt;
        // Losses count in reverse: ascending, 3/1/2 comes before 3/1/0, so the better record is
        // the greater one.
        return a.lossCnt > b.lossCnt;
    }
}

}  // namespace

LibotChallengerTableModel::LibotChallengerTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

int LibotChallengerTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : libotMng.challengeList.size();
}

int LibotChallengerTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant LibotChallengerTableModel::data(const QModelIndex& index, int role) const
{
    // The list can shrink before the view is told, so the row is checked against its present size.
    if (!index.isValid() || index.row() >= libotMng.challengeList.size()) return QVariant();
    const LibotChallengeRecord& r = libotMng.challengeList.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case 1:
            return r.name;
        case 2:
            // An elo of 0 or less is shown as an empty cell.
            return r.elo > 0 ? QVariant(r.elo) : QVariant();
        case 3:
            return r.hitCnt;
        case 4:
            return r.succCnt;
        case 5:
            return QString("%1/%2/%3").arg(r.winCnt).arg(r.drawCnt).arg(r.lossCnt);
        default:
            return QVariant();
        }
    case Qt::CheckStateRole:
        // The other columns return no value, which keeps a check box from being drawn there.
        if (index.column() == 0) return r.selected ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::ForegroundRole:
        return QColor(r.online ? Qt::darkGreen : Qt::darkGray);
    case Qt::BackgroundRole:
        // Marks a record without a name in pale red.
        return r.name.isEmpty() ? QVariant(QColor(255, 200, 200)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

// Column 0 sets the selected flag and column 1 the name; the other columns are refused.
bool LibotChallengerTableModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    const int row = index.row();
    if (row < 0 || row >= libotMng.challengeList.size() || (index.column() != 0 && index.column() != 1)) return false;
    LibotChallengeRecord& r = libotMng.challengeList[row];
    if (index.column() == 1) {
        r.name = value.toString();
    } else {
        r.selected = value.toInt() == Qt::Checked;
    }
    // Saving can remove a record, so the size is compared around it, and the reference r must not
    // be used after the save.
    const int before = libotMng.challengeList.size();
    libotMng.challenge_save();
    if (libotMng.challengeList.size() != before) {
        // A repeated name left the list: the rows moved under the view.
        QTimer::singleShot(0, this, [this] { refresh(); });
    } else {
        emit dataChanged(index, index);
    }
    emit signalTableChanged();
    return true;
}

QVariant LibotChallengerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Rows are numbered from 1 for the user.
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
    case 0:
        return QStringLiteral("@");
    case 1:
        return tr("Name");
    case 2:
        return tr("Elo");
    case 3:
        return tr("Hit");
    case 4:
        return tr("Succ");
    case 5:
        return tr("WDL");
    default:
        return QVariant();
    }
}

Qt::ItemFlags LibotChallengerTableModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space between rows. Drops are accepted only there, so no
    // row can be dropped onto another.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    if (index.column() == 1) f |= Qt::ItemIsEditable;
    return f;
}

bool LibotChallengerTableModel::hasSelection() const
{
    return libotMng.challenge_hasSelection();
}

void LibotChallengerTableModel::addNewUsers(const QList<LibotChallengeRecord>& users)
{
    libotMng.challenge_addUsers(users);
    refresh();
    emit signalTableChanged();
}

// Moves one record by inserting a copy and removing the original. From [A,B,C,D], moving 1 to 2
// inserts at 3, giving [A,B,C,B,D], and removing index 1 leaves [A,C,B,D].
bool LibotChallengerTableModel::challengeList_move(int from, int to)
{
    QList<LibotChallengeRecord>& list = libotMng.challengeList;
    if (from == to || from < 0 || to < 0 || from >= list.size()) return false;
    // Copied by value, because the insertion may move the list's storage.
    const LibotChallengeRecord copy = list.at(from);
    const int at = to >= from ? to + 1 : to;
    if (at >= list.size()) {
        list.append(copy);
    } else {
        list.insert(at, copy);
    }
    // An insertion above the original has pushed it down by one.
    list.removeAt(to < from ? from + 1 : from);
    libotMng.challenge_save();
    refresh();
    return true;
}

void LibotChallengerTableModel::sortTable(int column, Qt::SortOrder order)
{
    // With fewer than two records it returns before the choice is stored, so the previous column
    // and order remain.
    if (column < 0 || column > 5 || libotMng.challengeList.size() < 2) return;
    challengerSortColumn = column;
    challengerSortOrder = order;
    sortTable();
}

void LibotChallengerTableModel::sortTable()
{
    const int column = challengerSortColumn;
    const bool descending = challengerSortOrder == Qt::DescendingOrder;
    std::sort(libotMng.challengeList.begin(), libotMng.challengeList.end(),
              [column, descending](const LibotChallengeRecord& a, const LibotChallengeRecord& b) {
                  // Descending swaps the arguments; negating the result would make equal records
                  // compare as less both ways.
                  return descending ? challengerLess(b, a, column) : challengerLess(a, b, column);
              });
    refresh();
}
