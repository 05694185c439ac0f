#pragma once
// The whole active tree as an outline: a row per node under each parent
// that lists it for the tree view.  A node has several parents, so an item
// of the model is a place on a displayed path (its parent item and row),
// made when its parent is expanded; each item keeps a copy of what it
// shows, taken under the tree's lock (a try-lock, tried again 100 ms later
// while the tree is busy).  data() and painting read only those copies.
#include <cstdint>
#include <memory>
#include <vector>

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTreeView>

class QTimer;

namespace dpa {
class Node;
class Tree;
}

class DPATreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Item {
        Item* parent = nullptr;
        int row = 0;
        uint64_t key = 0;
        unsigned childCount = 0;
        bool fetched = false;
        QString html;
        std::vector<std::unique_ptr<Item>> kids;
    };

    explicit DPATreeModel(QObject* parent = nullptr);
    ~DPATreeModel() override;

    // Takes the active tree's root; true.
    bool loadTree();
    // The shown rows' texts copied again (a tree that lost nodes or is no
    // longer active is loaded again); false while the tree is busy.
    bool refreshTexts();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Item* getItem(const QModelIndex& index) const;
    QString htmlText(const QModelIndex& index) const;
    // Whether the copies still belong to the active tree as it is.
    bool isCurrent() const;

    // The text of a node read under parent (the caller holds the lock).
    static QString nodeText(const dpa::Tree* tree, const dpa::Node* node, bool unitPawn);

private:
    bool fill(Item* item);
    void retryFetches();

    std::unique_ptr<Item> root;
    const dpa::Tree* tree = nullptr;
    uint64_t generation = 0;
    QTimer* retry = nullptr;
    std::vector<QPersistentModelIndex> waiting;
    bool rootWaiting = false;
};

class DPATreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class DPATreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

signals:
    void signalKeyEnter();
    void signalGoBack(bool toBegin);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
