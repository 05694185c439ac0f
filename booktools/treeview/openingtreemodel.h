#pragma once
// The move tree of an opening book as a one-column item model: the book
// moves of the start position, under each the moves of the position it
// reaches, grown three plies at a time as nodes open.
#include <QAbstractItemModel>
#include <QSet>

#include <memory>
#include <vector>

#include "core/base/move.h"

namespace quorvel {
class BoardCore;
class Book;
}  // namespace quorvel

class TreeItem;

class OpeningTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int growPlies = 3;

    explicit OpeningTreeModel(QObject* parent = nullptr);
    ~OpeningTreeModel() override;

    // Takes the book (owned; null: none) and rebuilds the tree.
    void setOpening(quorvel::Book* book);
    quorvel::Book* opening() const { return book.get(); }

    bool buildTree(TreeItem* item, quorvel::BoardCore* board, int plies);
    // Grows a node never looked up; rows are inserted for its children.
    bool expand(const QModelIndex& index);
    // Marks the node's line and returns its moves from the start position.
    std::vector<quorvel::MoveFull> selectionChanged(const QModelIndex& index);
    TreeItem* itemOf(const QModelIndex& index) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Stores nothing (the weight delegate writes the weight); tells the
    // views the row changed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    TreeItem* itemOrRoot(const QModelIndex& index) const;

    std::unique_ptr<quorvel::Book> book;
    std::unique_ptr<quorvel::BoardCore> board;
    std::unique_ptr<TreeItem> root;
    QSet<const TreeItem*> selectedLine;
};
