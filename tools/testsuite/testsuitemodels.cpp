/*
 * Feeds the two test-suite tables straight from testSuiteMng, keeping no copy of positions or
 * answers. Cell reads take dataMutex and check their row again under it, because run threads may
 * change the lists after a view obtained its index. In the position table, columns from 4 on stand
 * for engines, so column minus 4 is the engine index used in the record's result map. The engine
 * table adds one indirection, sortedRows, between the row shown and the engine index. Neither
 * table announces changes made by a run; views read them again after reset().
 */
#include "tools/testsuite/testsuitemodels.h"

#include <algorithm>
#include <mutex>
#include <string>

#include <QColor>

#include "tools/testsuite/testsuitemng.h"
#include "tools/testsuite/testsuitesortorder.h"
#include "uikit/settings/settings.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Without a Settings object, positions are treated as needing a best or avoid move.
bool needMovesSetting()
{
    return Settings::instance ? Settings::instance->testsuite_bestmoveMode : true;
}

}  // namespace

QModelIndex TestSuiteTableBase::index(int row, int column, const QModelIndex& parent) const
{
    // Refusing a valid parent keeps the table flat: no cell can have children.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex TestSuiteTableBase::parent(const QModelIndex&) const
{
    return QModelIndex();
}

// Nothing changes between the two calls. The pair makes attached views drop their indexes and ask
// again for row and column counts, so call it after testSuiteMng has changed.
void TestSuiteTableBase::reset()
{
    beginResetModel();
    endResetModel();
}

// ---- positions ----

TestSuiteDetailTableModel::TestSuiteDetailTableModel(QObject* parent) : TestSuiteTableBase(parent) {}

int TestSuiteDetailTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return testSuiteMng.recordCount();
}

int TestSuiteDetailTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    Lock lock(testSuiteMng.dataMutex);
    // Engine columns appear once there is a result: with two engines the table has 4 columns while
    // resultCnt is 0, and 6 afterwards.
    return 4 + (testSuiteMng.resultCnt != 0 ? static_cast<int>(testSuiteMng.engineNameVec.size()) : 0);
}

QVariant TestSuiteDetailTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
    case 0: return tr("Active");
    case 1: return tr("ID");
    case 2: return tr("FEN");
    case 3: return tr("BestMove");
    default: break;
    }
    Lock lock(testSuiteMng.dataMutex);
    // Column 4 is engine 0. A section beyond the engine list gets no title.
    const int e = section - 4;
    if (e >= 0 && e < static_cast<int>(testSuiteMng.engineNameVec.size()))
        return QString::fromStdString(testSuiteMng.engineNameVec[static_cast<size_t>(e)]);
    return QVariant();
}

QVariant TestSuiteDetailTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    Lock lock(testSuiteMng.dataMutex);
    // The index may be older than the list, which can have shrunk since.
    if (index.row() >= testSuiteMng.records.size()) return QVariant();
    const TestSuiteRecord* r = testSuiteMng.records.at(index.row());
    const int column = index.column();
    const int e = column - 4;

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case 0: return QVariant();
        case 1: return r->id;
        case 2: return r->fen;
        case 3: {
            QStringList parts = r->bestMoves;
            // Avoid moves follow the best moves with a mark, for example "Nf3, e4 (am)".
            for (const QString& m : r->avoidMoves) parts << m + " (am)";
            return parts.join(", ");
        }
        default: return r->getBriefString(e, testSuiteMng.lap);
        }
    case Qt::ToolTipRole:
        if (column >= 4)
            return tr("bestmove score/depth milliseconds nodes, hit: has some correct answers in the middle of search");
        return QVariant();
    case Qt::TextAlignmentRole:
        return column == 3 ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Tested first, so a position that cannot be used is tinted red across its whole row, even
        // where column 0 would show green for a running search.
        if (!r->isValid(needMovesSetting())) return QColor(255, 0, 0, 88);
        if (column == 0 && r->computing > 0) return QColor(Qt::darkGreen);
        return QVariant();
    case Qt::ForegroundRole:
        if (column == 3 && !r->avoidMoveList.isEmpty()) return QColor(Qt::blue);
        if (column >= 4) {
            // find() is used because operator[] would add an empty entry for an engine that has
            // not answered.
            auto it = r->engineResultMap.find(e);
            if (it == r->engineResultMap.end()) return QVariant();
            // The colour follows the last stored lap: green when solved, magenta when not solved
            // but correctCount is above zero, red otherwise.
            if (it->second.isLastCorrect()) return QColor(Qt::darkGreen);
            if (it->second.getLastCorrectCnt() != 0) return QColor(Qt::darkMagenta);
            return QColor(Qt::red);
        }
        return QVariant();
    case Qt::CheckStateRole:
        if (column == 0) return r->active ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags TestSuiteDetailTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() != 0) return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    // During a run (status 1) the check box is greyed out, matching the refusal in setData.
    if (testSuiteMng.status != 1) f |= Qt::ItemIsEnabled;
    return f;
}

bool TestSuiteDetailTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
    {
        Lock lock(testSuiteMng.dataMutex);
        // The check boxes are fixed while a run hands positions out.
        if (testSuiteMng.status == 1 || index.row() >= testSuiteMng.records.size()) return false;
        testSuiteMng.records.at(index.row())->active = value.toInt() == Qt::Checked;
    }
    // Sent after the block has released the lock, so directly connected slots do not run while
    // this call holds dataMutex.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit signalDataChanged();
    return true;
}


// ---- engines ----

int TestSuiteResultTableModel::sortColumn = 0;
Qt::SortOrder TestSuiteResultTableModel::sortOrder = Qt::AscendingOrder;

TestSuiteResultTableModel::TestSuiteResultTableModel(QObject* parent) : TestSuiteTableBase(parent) {}

int TestSuiteResultTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    Lock lock(testSuiteMng.dataMutex);
    return static_cast<int>(testSuiteMng.engineNameVec.size());
}

int TestSuiteResultTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TestSuiteResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
    case 0: return tr("Name");
    case 1: return tr("#Correct");
    case 2: return tr("#Fails");
    default: return QVariant();
    }
}

// Maps a shown row to its engine index. Before the first sort(), or for rows beyond the last
// sorted list, the row maps to itself.
int TestSuiteResultTableModel::rowToSortedRow(int row) const
{
    return row >= 0 && row < static_cast<int>(sortedRows.size()) ? sortedRows[static_cast<size_t>(row)] : row;
}

QVariant TestSuiteResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    Lock lock(testSuiteMng.dataMutex);
    const int e = rowToSortedRow(index.row());
    // sortedRows can still name an engine that has left the list since the last sort.
    if (e < 0 || e >= static_cast<int>(testSuiteMng.engineNameVec.size())) return QVariant();
    switch (index.column()) {
    case 0: return QString::fromStdString(testSuiteMng.engineNameVec[static_cast<size_t>(e)]);
    // Counts are worked out at each read, while the row order stays as the last sort() left it.
    case 1: return testSuiteMng.getCorrectCnt(e, needMovesSetting());
    case 2: return testSuiteMng.getFailedCnt(e, needMovesSetting());
    default: return QVariant();
    }
}

Qt::ItemFlags TestSuiteResultTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void TestSuiteResultTableModel::sort(int column, Qt::SortOrder order)
{
    // Qt passes column -1 for "no sorting"; the previous column and order are then kept.
    if (column < 0 || column > 2) return;
    sortColumn = column;
    sortOrder = order;
    sort();
}

void TestSuiteResultTableModel::sort()
{
    // Held over the whole gathering of keys, so names and counts belong together. rowCount() locks
    // again, which the recursive mutex allows.
    Lock lock(testSuiteMng.dataMutex);
    const int n = rowCount();
    // Counts read once: the comparison must see one fixed order.
    const bool needMoves = needMovesSetting();
    std::vector<TestSuiteSortKey> keys;
    for (int e = 0; e < n; ++e)
        keys.push_back({testSuiteMng.getCorrectCnt(e, needMoves), testSuiteMng.getFailedCnt(e, needMoves),
                        testSuiteMng.engineNameVec[static_cast<size_t>(e)]});
    // Engines with 3, 5 and 4 correct answers, sorted by that column descending, give {1, 2, 0}:
    // row 0 then shows engine 1. No signal is sent from here.
    sortedRows = testSuiteSortOrder(keys, sortColumn, sortOrder == Qt::AscendingOrder);
}

