#pragma once
// One node of a book's move tree: the move that leads to it, its weight and
// its children, grown lazily.
#include <QString>

#include <cstdint>
#include <vector>

#include "core/base/types.h"

namespace quorvel {
class BoardCore;
}

class TreeItem {
public:
    static constexpr signed char grownBit = 1;      // the children have been looked up
    static constexpr signed char bookMoveBit = 2;   // shows a weight, may be edited

    TreeItem(quorvel::BoardCore* board, const quorvel::Hist& hist, unsigned weight, signed char flags,
             TreeItem* parent);
    ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    TreeItem* child(int row) const;
    int childCount() const { return static_cast<int>(children.size()); }
    // Until it is grown a node may have children it has not looked up.
    bool mayHaveChildren() const { return !isGrown() || !children.empty(); }
    int columnCount() const { return 1; }
    TreeItem* parent() const { return parentItem; }
    // This node's row among its parent's children; 0 when not found.
    int row() const;
    void addChild(TreeItem* item);
    // Forgets the children without deleting them (they moved to another node).
    void releaseChildren() { children.clear(); }
    QString data() const;

    bool isGrown() const { return flags & grownBit; }
    void setGrown() { flags = static_cast<signed char>(flags | grownBit); }
    bool isBookMove() const { return flags & bookMoveBit; }
    bool hasMove() const;
    const quorvel::Hist& hist() const { return record; }
    unsigned weight() const { return weightValue; }
    void setWeight(unsigned value) { weightValue = value; }

private:
    quorvel::BoardCore* board;
    quorvel::Hist record;
    signed char flags;
    unsigned weightValue;
    std::vector<TreeItem*> children;
    TreeItem* parentItem;
};
