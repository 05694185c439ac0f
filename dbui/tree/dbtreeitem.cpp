/*
 * Links the nodes of the move tree: each owns its children and deletes them with itself, while the
 * parent pointer is only a way back up.
 */
#include "dbui/tree/dbtreeitem.h"

DbTreeItem::DbTreeItem(quorvel::BoardCore* board, const quorvel::Hist& hist, const QString& eco, int id, int win,
                       int draw, int loss, signed char flags, DbTreeItem* parent)
    : board(board), hist(hist), eco(eco), flags(flags), id(id), win(win), draw(draw), loss(loss), parentItem(parent)
{
}

DbTreeItem::~DbTreeItem()
{
    parentItem = nullptr;
    qDeleteAll(childItems);
}

bool DbTreeItem::hasMove() const
{
    const quorvel::MoveFull& m = hist.move;
    return m.from >= 0 && m.dest >= 0 && m.from != m.dest;
}

int DbTreeItem::row() const
{
    if (!parentItem) return 0;
    // Searches the siblings one by one; an item not attached yet also answers 0.
    const int at = parentItem->childItems.indexOf(const_cast<DbTreeItem*>(this));
    return at < 0 ? 0 : at;
}
