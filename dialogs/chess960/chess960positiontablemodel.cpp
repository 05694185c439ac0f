/*
 * Supplies the start positions to a table view as five columns, of which the two share columns
 * have headings but no values. Sorting reorders rows itself, so a row index is valid only until
 * the next sortVec, and a position is identified by its number. The column numbers in before, data
 * and headerData have to agree.
 */
#include "dialogs/chess960/chess960positiontablemodel.h"

#include <algorithm>

namespace {

// Shared by every instance, as the comparator reads them.
int sortColumn = 0;
bool sortAscending = true;

// Descending order swaps the operands instead of negating the result, so equal rows give false
// both ways, as std::sort requires. With numbers 5 and 9 descending, before(5, 9) tests 9 < 5 and
// is false, while before(9, 5) is true.
bool before(const quorvel::Chess960Pos& a, const quorvel::Chess960Pos& b)
{
    const quorvel::Chess960Pos& x = sortAscending ? a : b;
    const quorvel::Chess960Pos& y = sortAscending ? b : a;
    switch (sortColumn) {
    case 0: return x.number < y.number;
    case 1: return x.identifier < y.identifier;
    case 4: return x.fen < y.fen;
    default: return false;   // the share columns hold nothing to compare
    }
}

}  // namespace

Chess960PositionTableModel::Chess960PositionTableModel(QObject* parent)
    : MyAbstractTableModel(parent), rows(quorvel::ChessBoard960::allPos())
{
}

int Chess960PositionTableModel::rowCount(const QModelIndex&) const
{
    return int(rows.size());
}

int Chess960PositionTableModel::columnCount(const QModelIndex&) const
{
    return 5;
}

QVariant Chess960PositionTableModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    if (row < 0 || row >= int(rows.size()) || column < 0) return QVariant();
    // Answered ahead of the display check below, which turns away the other roles.
    if (role == Qt::TextAlignmentRole) {
        if (column == 0) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == 2 || column == 3) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return QVariant();
    const auto& record = rows[size_t(row)];
    switch (column) {
    case 0: return record.number;
    case 1: return QString::fromStdString(record.identifier);
    case 4: return QString::fromStdString(record.fen);
    default: return QVariant();
    }
}

QVariant Chess960PositionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    switch (section) {
    case 0: return tr("SID");
    case 1: return tr("Opening");
    case 2: return tr("Win%");
    case 3: return tr("Draw%");
    case 4: return tr("FEN");
    default: return QVariant();
    }
}

// Only reorders the rows and tells no view; the callers do the model reset. The two statics must
// be set before the sort, as before takes no other arguments than the rows.
void Chess960PositionTableModel::sortVec(int column, bool ascending)
{
    sortColumn = column;
    sortAscending = ascending;
    std::sort(rows.begin(), rows.end(), before);
}
