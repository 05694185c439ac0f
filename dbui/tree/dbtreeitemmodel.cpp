/*
 * Turns rows of table Tree into a lazily grown item tree for the views. A request passes from
 * fetchMore or expand through startLoad to runLoad, whose task replays the item's line on a board
 * of its own and queries the position reached; attach then links the new items on the GUI thread
 * and starts the next waiting load. The generation number ties a posted level to the tree it was
 * read for. Boards, start FEN and items are replaced only after stopLoad, because a running task
 * uses them.
 */
#include "dbui/tree/dbtreeitemmodel.h"

#include <QColor>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dbui/tree/dbtreeitem.h"
#include "uikit/jobs/guithread.h"
#include "uikit/settings/settings.h"

namespace {

// Columns 0 to 6, Move to WDL; data() returns no text for the last.
constexpr int treeColumnCount = 7;

QString trimmedEpd(const quorvel::BoardCore* board)
{
    return QString::fromStdString(board->getEPD(true, false, false)).trimmed();
}

// Makes the line of moves from the FEN; the result of the last make.
bool playLine(quorvel::BoardCore* board, const std::string& fen, const std::vector<quorvel::MoveFull>& line)
{
    // The line comes leaf first, as the walk up the parents collects it, so it is played in
    // reverse: for 1.e4 e5 it holds e5, e4. An empty line sets up the position yet returns false,
    // so false alone does not mean an illegal move.
    board->newGame(fen);
    bool made = false;
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        made = board->_quickCheckMake(it->from, it->dest, it->promotion, true);
        if (!made) break;
    }
    return made;
}

}  // namespace

DbTreeItemModel::DbTreeItemModel(QObject* parent) : QAbstractItemModel(parent) {}

DbTreeItemModel::~DbTreeItemModel()
{
    // The task uses the boards and this object, so it must have ended before anything is torn
    // down.
    stopLoad();
    closeConnection();
    delete rootItem;
    rootItem = nullptr;
}

void DbTreeItemModel::stopLoad()
{
    // The flag ends buildTree's row loop at its next check; the wait covers the row in hand.
    isRunning = false;
    loadTask.wait();
}

void DbTreeItemModel::closeConnection()
{
    loadTask.wait();
    if (!mDb.isValid()) return;
    // Closing goes through the same worker that opened the connection; the second wait makes the
    // call finish only when the connection is closed.
    loadTask.start([this] { kelbo::DbRead::closeDb(); });
    loadTask.wait();
}

void DbTreeItemModel::waitForLoad()
{
    // isRunning stays set, so the running load reads all its rows and its level is still attached
    // later.
    loadTask.wait();
    // Callers go on to change the table: nothing may read it after this, so
    // the waiting items are left to be expanded again.
    for (DbTreeItem* item : waitingLoads) item->flags &= ~DbTreeItem::loadedFlag;
    waitingLoads.clear();
}

void DbTreeItemModel::clearTreeItems()
{
    // These are bare pointers into the tree, so they go before the items do. Callers stop the load
    // first and wrap the call in a model reset.
    lineItems.clear();
    delete rootItem;
    rootItem = nullptr;
    // The stopped load's level, still on its way, is dropped by its generation.
    ++generation;
    loadPending = false;
    waitingLoads.clear();
}

bool DbTreeItemModel::setDb(kelbo::DbRead* source)
{
    // The old load, items and connection go before the new state is copied in, so no task reads
    // through a connection that is being replaced.
    stopLoad();
    beginResetModel();
    clearTreeItems();
    endResetModel();
    closeConnection();
    if (source) {
        source->cloneState(this);
        dbPath = source->mDb.databaseName();
        dbKey = source->dbKey;
        // Opened where the loads read it: no connection serves two threads.
        loadTask.start([this, path = dbPath, key = dbKey] {
            mDb = openDB(uniqueConnectionName("DbTreeItemModel"), path, key);
        });
    }
    board.reset(quorvel::createBoard(chessVariant));
    viewBoard.reset(quorvel::createBoard(chessVariant));
    // Chess960 databases are browsed by start position in the panel.
    if (chessVariant == quorvel::ChessVariant::chess960) {
        // There is no root at this point, so the views find zero rows.
        beginResetModel();
        endResetModel();
    } else {
        buildRoot(std::string());
    }
    return true;
}

void DbTreeItemModel::buildRoot(const std::string& fen)
{
    // Besides stopping an old load, this waits for the opening task that setDb started, so the
    // first level is read after it.
    stopLoad();
    if (!board) board.reset(quorvel::createBoard(chessVariant));
    if (!viewBoard) viewBoard.reset(quorvel::createBoard(chessVariant));
    beginResetModel();
    clearTreeItems();
    startFen = fen;
    viewBoard->newGame(fen);
    rootItem = new DbTreeItem(viewBoard.get(), quorvel::Hist(), QString(), 0, 0, 0, 0, 0, nullptr);
    endResetModel();
    // The root has no valid index, so canFetchMore never offers it; its load is started here, and
    // the flag set by hand.
    rootItem->flags |= DbTreeItem::loadedFlag;
    startLoad(rootItem);
}

bool DbTreeItemModel::expand(DbTreeItem* item)
{
    if (!item || (item->flags & DbTreeItem::loadedFlag)) return false;
    // Set on request, not on arrival, so a second expand while the load runs or waits does
    // nothing.
    item->flags |= DbTreeItem::loadedFlag;
    startLoad(item);
    return true;
}

void DbTreeItemModel::startLoad(DbTreeItem* item)
{
    if (loadPending) {
        waitingLoads.append(item);
        return;
    }
    runLoad(item);
}

void DbTreeItemModel::runLoad(DbTreeItem* item)
{
    const quint64 gen = generation;
    // The line is read here, on the GUI thread, where the items live.
    std::vector<quorvel::MoveFull> line;
    // The walk ends at the root, whose empty move fails hasMove().
    for (const DbTreeItem* it = item; it && it->hasMove(); it = it->parentItem) line.push_back(it->hist.move);
    // Must be set before the task starts, or buildTree would leave its loop without reading a row.
    isRunning = true;
    loadPending = true;
    loadTask.start([this, gen, item, line] {
        QList<DbTreeItem*> children;
        // The result is ignored because the root's empty line returns false although its board is
        // ready.
        playLine(board.get(), startFen, line);
        buildTree(item, board.get(), 1, children);
        isRunning = false;
        // Posted even when the query failed or found nothing; otherwise loadPending would stay set
        // and the waiting loads would never run.
        postToGui(this, [this, gen, item, children] { attach(gen, item, children); });
    });
}

bool DbTreeItemModel::buildTree(DbTreeItem* item, quorvel::BoardCore* onBoard, int depth,
                                QList<DbTreeItem*>& children)
{
    // At depth 1 the call for each child stops here with false, so the child stays unflagged and
    // keeps its expander. At depth 2 the children would be filled and flagged as loaded.
    if (depth < 1) return false;
    QSqlQuery q(mDb);
    q.prepare("SELECT ID, EPD, Move, ECO, Win, Draw, Loss FROM Tree WHERE EPD=?");
    q.addBindValue(trimmedEpd(onBoard));
    if (!q.exec()) return false;
    while (isRunning && q.next()) {
        const quorvel::Move move =
            onBoard->moveFromString_coordinate(q.value(2).toString().toStdString(), quorvel::moveFormat_ucci);
        // A move that cannot be read or made in this position is skipped, and needs no takeBack.
        if (!move.isValid() || !onBoard->_quickCheckMake(move.from, move.dest, move.promotion, true)) continue;
        // The last history entry is the move just made, which later replays and the move text use.
        // The parent pointer is only stored here, not followed.
        auto* child = new DbTreeItem(viewBoard.get(), onBoard->histList.back(), q.value(3).toString(),
                                     q.value(0).toInt(), q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(),
                                     DbTreeItem::rowFlag, item);
        children.append(child);
        // Not seen by any view yet: a deeper level may go straight in.
        if (isRunning && buildTree(child, onBoard, depth - 1, child->childItems)) {
            child->flags |= DbTreeItem::loadedFlag;
        }
        // Returns to the parent's position, from which the next row's move is read.
        onBoard->takeBack();
    }
    return true;
}

void DbTreeItemModel::attach(quint64 gen, DbTreeItem* item, QList<DbTreeItem*> children)
{
    assertGuiThread("DbTreeItemModel::attach");
    // This check comes before any use of item, which may have been deleted with its tree.
    if (gen != generation) {
        qDeleteAll(children);
        return;
    }
    // Views told of the rows below may expand items: those loads queue or run.
    loadPending = false;
    if (item == rootItem) {
        beginResetModel();
        rootItem->childItems = children;
        endResetModel();
    } else if (!children.isEmpty()) {
        // Announces rows 0 to size - 1 before the list is filled, as Qt requires; three children
        // give 0 to 2.
        beginInsertRows(indexOfItem(item), 0, children.size() - 1);
        item->childItems = children;
        endInsertRows();
    } else {
        // No rows: the expander goes.
        const QModelIndex at = indexOfItem(item);
        emit dataChanged(at, at);
    }
    emit levelLoaded();
    // loadPending is tested again because a view or a levelLoaded slot may have started a load in
    // the meantime.
    if (!loadPending && !waitingLoads.isEmpty()) runLoad(waitingLoads.takeFirst());
}

QModelIndex DbTreeItemModel::indexOfItem(DbTreeItem* item) const
{
    if (!item || item == rootItem) return QModelIndex();
    return createIndex(item->row(), 0, item);
}

DbTreeItem* DbTreeItemModel::itemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<DbTreeItem*>(index.internalPointer()) : nullptr;
}

bool DbTreeItemModel::prepareBoard(const DbTreeItem* item, quorvel::BoardCore* onBoard) const
{
    std::vector<quorvel::MoveFull> line;
    for (const DbTreeItem* it = item; it && it->hasMove(); it = it->parentItem) line.push_back(it->hist.move);
    return playLine(onBoard, startFen, line);
}

bool DbTreeItemModel::selectionChanged(quorvel::BoardCore* onBoard, const QModelIndex& index)
{
    // The new set is in place before any signal, so views that repaint read the new colours; the
    // union with the old set also repaints the items that left the line.
    const QSet<DbTreeItem*> old = lineItems;
    lineItems.clear();
    std::vector<quorvel::MoveFull> line;
    for (DbTreeItem* it = itemOf(index); it && it->hasMove(); it = it->parentItem) {
        lineItems.insert(it);
        line.push_back(it->hist.move);
    }
    for (DbTreeItem* item : old + lineItems) {
        const QModelIndex at = indexOfItem(item);
        if (at.isValid()) emit dataChanged(at, at.sibling(at.row(), treeColumnCount - 1), {Qt::ForegroundRole});
    }
    return onBoard ? playLine(onBoard, startFen, line) : false;
}

QModelIndex DbTreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    const DbTreeItem* parentItem = parent.isValid() ? itemOf(parent) : rootItem;
    if (!parentItem || row < 0 || column < 0 || column >= treeColumnCount || row >= parentItem->childItems.size())
        return QModelIndex();
    // Only column 0 has children, as in rowCount and hasChildren.
    if (parent.isValid() && parent.column() != 0) return QModelIndex();
    return createIndex(row, column, parentItem->childItems.at(row));
}

QModelIndex DbTreeItemModel::parent(const QModelIndex& index) const
{
    const DbTreeItem* item = itemOf(index);
    // Top-level items hang from rootItem, which views know only as the invalid index.
    if (!item || !item->parentItem || item->parentItem == rootItem) return QModelIndex();
    return createIndex(item->parentItem->row(), 0, item->parentItem);
}

int DbTreeItemModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0) return 0;
    const DbTreeItem* item = parent.isValid() ? itemOf(parent) : rootItem;
    return item ? item->childItems.size() : 0;
}

int DbTreeItemModel::columnCount(const QModelIndex&) const
{
    return treeColumnCount;
}

bool DbTreeItemModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0) return false;
    const DbTreeItem* item = parent.isValid() ? itemOf(parent) : rootItem;
    if (!item) return false;
    // An unloaded item claims children it may not have, so that the view offers an expander; an
    // empty level takes it away once loaded.
    return !item->childItems.isEmpty() || !(item->flags & DbTreeItem::loadedFlag);
}

bool DbTreeItemModel::canFetchMore(const QModelIndex& parent) const
{
    const DbTreeItem* item = itemOf(parent);
    return item && !(item->flags & DbTreeItem::loadedFlag);
}

void DbTreeItemModel::fetchMore(const QModelIndex& parent)
{
    expand(itemOf(parent));
}

QVariant DbTreeItemModel::data(const QModelIndex& index, int role) const
{
    const DbTreeItem* item = itemOf(index);
    if (role == Qt::ForegroundRole) {
        if (!item) return QColor(Qt::black);
        // The selected line wins over the row colours.
        if (lineItems.contains(const_cast<DbTreeItem*>(item))) return QColor(Qt::blue);
        return QColor((item->flags & DbTreeItem::rowFlag) ? Qt::black : Qt::darkGray);
    }
    if (!item || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    switch (index.column()) {
    case 0: {
        // The text is made with viewBoard, since a load may be moving pieces on the other board at
        // the same time.
        const int notation = Settings::instance ? Settings::instance->notation : 0;
        return QString::fromStdString(
            viewBoard->toString(item->hist, quorvel::Notation(notation), quorvel::moveFormat));
    }
    case 1: return item->eco;
    case 2: return item->win;
    case 3: return item->draw;
    case 4: return item->loss;
    case 5: return item->total();
    default: return QVariant();
    }
}

QVariant DbTreeItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    const QStringList names = {tr("Move"), tr("ECO"), tr("Win"), tr("Draw"), tr("Loss"), tr("Total"), tr("WDL"), ""};
    return section >= 0 && section < names.size() ? names.at(section) : QVariant();
}

Qt::ItemFlags DbTreeItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
