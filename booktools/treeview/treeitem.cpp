/*
 * Builds the text a book tree shows for a move and keeps the links between nodes. A node points up
 * to its parent and owns the nodes below it; addChild sets both directions, and row() searches the
 * parent's list, so it stays right as siblings are added. The board is borrowed and may be null.
 */
#include "booktools/treeview/treeitem.h"

#include <algorithm>

#include "core/board/boardcore.h"
#include "uikit/settings/settings.h"

TreeItem::TreeItem(quorvel::BoardCore* board_, const quorvel::Hist& hist, unsigned weight, signed char flags_,
                   TreeItem* parent)
    : board(board_), record(hist), flags(flags_), weightValue(weight), parentItem(parent)
{
}

TreeItem::~TreeItem()
{
    // Deletes the whole subtree; children moved elsewhere must first be dropped with
    // releaseChildren, or they are deleted twice.
    for (TreeItem* item : children) delete item;
}

TreeItem* TreeItem::child(int row) const
{
    return row >= 0 && row < childCount() ? children[static_cast<size_t>(row)] : nullptr;
}

int TreeItem::row() const
{
    if (!parentItem) return 0;
    const auto& siblings = parentItem->children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

void TreeItem::addChild(TreeItem* item)
{
    if (!item) return;
    item->parentItem = this;
    children.push_back(item);
}

bool TreeItem::hasMove() const
{
    const quorvel::MoveFull& m = record.move;
    return m.from >= 0 && m.dest >= 0 && m.from != m.dest;
}

QString TreeItem::data() const
{
    // The root has no move to show, so its text is empty.
    if (!board || !hasMove()) return QString();
    const auto notation = quorvel::Notation(Settings::instance ? Settings::instance->notation : 0);
    QString text = QString::fromStdString(board->toString(record, notation, quorvel::moveFormat));
    if (isBookMove()) text += QStringLiteral(" / %1").arg(weightValue);
    const std::string eco = board->getEcoString(record.hashKey);
    if (!eco.empty()) text += QLatin1Char(' ') + QString::fromStdString(eco);
    return text;
}
