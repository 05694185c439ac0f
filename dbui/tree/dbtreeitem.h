#pragma once
// One node of the tree panel's expanding view: the move from its parent's
// position (as the board recorded it) and its Tree row's counts.
#include <QList>
#include <QString>

#include "core/base/types.h"

namespace quorvel {
class BoardCore;
}

class DbTreeItem {
public:
    static constexpr signed char loadedFlag = 1;   // children loaded, or their load started
    static constexpr signed char rowFlag = 2;      // made from a row of table Tree

    DbTreeItem(quorvel::BoardCore* board, const quorvel::Hist& hist, const QString& eco, int id, int win, int draw,
               int loss, signed char flags, DbTreeItem* parent);
    ~DbTreeItem();
    DbTreeItem(const DbTreeItem&) = delete;
    DbTreeItem& operator=(const DbTreeItem&) = delete;

    // Whether the item's move is a real move (the root's is not).
    bool hasMove() const;
    int total() const { return win + draw + loss; }
    int row() const;

    quorvel::BoardCore* board;
    quorvel::Hist hist;
    QString eco;
    signed char flags;
    int id, win, draw, loss;
    QList<DbTreeItem*> childItems;
    DbTreeItem* parentItem;
};
