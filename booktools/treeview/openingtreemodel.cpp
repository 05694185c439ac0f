/*
 * Turns an opening book into a lazily grown item tree. setOpening builds the first plies from the
 * start position, and expand later adds more below a node by replaying its line on the shared
 * board. Each index carries its TreeItem in the internal pointer, and the root item is never
 * shown: an invalid index stands for it. selectionChanged keeps the set of items on the chosen
 * line, which data paints blue.
 */
#include "booktools/treeview/openingtreemodel.h"

#include <QBrush>
#include <QColor>

#include "book/base/book.h"
#include "booktools/treeview/treeitem.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/base/bookrecords.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"

OpeningTreeModel::OpeningTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

OpeningTreeModel::~OpeningTreeModel() = default;

void OpeningTreeModel::setOpening(quorvel::Book* newBook)
{
    beginResetModel();
    // Passing the book already held rebuilds the tree without deleting the book.
    if (book.get() != newBook) book.reset(newBook);
    // The set holds bare item pointers, so it is emptied before the items go.
    selectedLine.clear();
    root.reset();
    // Without a book, or with an empty one, root stays null and the model reports no rows.
    if (book && book->size() > 0) {
        board.reset(quorvel::Game::createBoard(book->variant));
        board->newGame(std::string());
        root = std::make_unique<TreeItem>(board.get(), quorvel::Hist(), 0, 0, nullptr);
        buildTree(root.get(), board.get(), growPlies);
        root->setGrown();
    }
    endResetModel();
}

// Adds the book's playable moves under item, depth first, and leaves the board as it was. True
// means the book had moves here; false means none, or no plies left. With growPlies 3 the calls
// get 3, 2, 1 and then 0, so third-ply items stay ungrown until expand reaches them.
bool OpeningTreeModel::buildTree(TreeItem* item, quorvel::BoardCore* onBoard, int plies)
{
    if (plies <= 0 || !item || !onBoard || !book) return false;
    std::vector<quorvel::BookMove> moves;
    book->probe(onBoard, moves, gameMng.bookMng.getBookParam(), false, false);
    for (const quorvel::BookMove& bookMove : moves) {
        const quorvel::MoveFull& m = bookMove.hist.move;
        // A book move that cannot be played here skips only itself.
        if (!onBoard->checkMake(m.from, m.dest, m.promotion)) continue;
        // Takes the board's record of the move just made, not the book's; the weight delegate
        // later looks up the entry by that record's hashKey.
        auto child = new TreeItem(onBoard, quorvel::lastRecord(onBoard), static_cast<unsigned>(bookMove.weight),
                                  TreeItem::bookMoveBit, item);
        item->addChild(child);
        if (buildTree(child, onBoard, plies - 1)) child->setGrown();
        // Undoes the move so the next sibling starts from the same position.
        onBoard->takeBack();
    }
    return !moves.empty();
}

bool OpeningTreeModel::expand(const QModelIndex& index)
{
    TreeItem* item = itemOf(index);
    if (!item || item->isGrown() || !board) return false;
    // Set before the lookup, so a node without book moves is not looked up again each time it is
    // opened.
    item->setGrown();

    std::vector<quorvel::MoveFull> line;
    // Climbs from the node towards the root, inserting at the front to get the moves in playing
    // order.
    for (const TreeItem* at = item; at && at->hasMove(); at = at->parent()) line.insert(line.begin(), at->hist().move);
    board->newGame(std::string());
    for (const quorvel::MoveFull& m : line)
        if (!board->checkMake(m.from, m.dest, m.promotion)) break;

    // Grown aside, then inserted as rows, so views see a normal insert.
    TreeItem grown(board.get(), item->hist(), item->weight(), 0, nullptr);
    buildTree(&grown, board.get(), growPlies);
    const int count = grown.childCount();
    if (count > 0) {
        // An ungrown node has no children yet, so the new rows start at 0: five children are
        // announced as rows 0 to 4. Their own subtrees are already in place beneath them.
        beginInsertRows(index, 0, count - 1);
        for (int row = 0; row < count; ++row) item->addChild(grown.child(row));
        // The items now hang under item, so the temporary must give them up before it is
        // destroyed.
        grown.releaseChildren();
        endInsertRows();
    } else {
        // The expander goes: the node has no children after all.
        emit dataChanged(index, index);
    }
    return true;
}

std::vector<quorvel::MoveFull> OpeningTreeModel::selectionChanged(const QModelIndex& index)
{
    const QSet<const TreeItem*> before = selectedLine;
    selectedLine.clear();
    std::vector<quorvel::MoveFull> line;
    for (const TreeItem* at = itemOf(index); at && at->hasMove(); at = at->parent()) {
        selectedLine.insert(at);
        line.insert(line.begin(), at->hist().move);
    }
    // Repaints the rows whose colour changed.
    for (const TreeItem* item : before + selectedLine) {
        // Items on both lines keep their colour. Moving from line a, b, c to a, b, d repaints only
        // c and d.
        if (before.contains(item) == selectedLine.contains(item)) continue;
        const QModelIndex at = createIndex(item->row(), 0, const_cast<TreeItem*>(item));
        emit dataChanged(at, at, {Qt::ForegroundRole});
    }
    return line;
}

TreeItem* OpeningTreeModel::itemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TreeItem*>(index.internalPointer()) : nullptr;
}

// For questions about children, an invalid index means the top level.
TreeItem* OpeningTreeModel::itemOrRoot(const QModelIndex& index) const
{
    return index.isValid() ? itemOf(index) : root.get();
}

int OpeningTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

int OpeningTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!book || parent.column() > 0) return 0;
    const TreeItem* item = itemOrRoot(parent);
    return item ? item->childCount() : 0;
}

bool OpeningTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!book || parent.column() > 0) return false;
    const TreeItem* item = itemOrRoot(parent);
    // Can be true while rowCount is still 0, so an ungrown node shows an expander, and opening it
    // triggers the growth.
    return item && item->mayHaveChildren();
}

QModelIndex OpeningTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!book || column != 0 || parent.column() > 0) return QModelIndex();
    const TreeItem* item = itemOrRoot(parent);
    TreeItem* child = item ? item->child(row) : nullptr;
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex OpeningTreeModel::parent(const QModelIndex& index) const
{
    const TreeItem* item = itemOf(index);
    TreeItem* up = item ? item->parent() : nullptr;
    // First moves hang under the hidden root, so views must see them as having no parent.
    if (!up || up == root.get()) return QModelIndex();
    return createIndex(up->row(), 0, up);
}

Qt::ItemFlags OpeningTreeModel::flags(const QModelIndex& index) const
{
    const TreeItem* item = itemOf(index);
    if (!item) return Qt::NoItemFlags;
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    // Only book moves accept a weight edit.
    if (item->isBookMove()) f |= Qt::ItemIsEditable;
    return f;
}

QVariant OpeningTreeModel::data(const QModelIndex& index, int role) const
{
    const TreeItem* item = itemOf(index);
    if (!item) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->data();
    case Qt::ForegroundRole:
        return QBrush(selectedLine.contains(item) ? QColor(Qt::blue) : QColor(Qt::black));
    default:
        return QVariant();
    }
}

bool OpeningTreeModel::setData(const QModelIndex& index, const QVariant&, int)
{
    if (index.isValid()) emit dataChanged(index, index);
    return true;
}
