#pragma once
// The tree panel's expanding view of table Tree: the children of an item
// are the Tree rows of the position its line reaches, loaded one level at
// a time from the standard start position.
//
// A load runs on the model's own thread and connection (opened and closed
// on that thread, which every load shares): it reads the rows
// into new items that no view sees, then hands them to the GUI thread,
// where they are attached inside beginInsertRows/endInsertRows (the first
// level inside a model reset).  Views therefore only ever read items of
// the GUI thread.  An item not loaded yet has children (an expander) but
// no rows until its load has been attached; fetchMore starts that load.
// One load runs at a time: an item expanded meanwhile waits its turn, since
// stopping the running load would leave its item marked loaded with rows
// missing.  Only a reset stops a load.
#include <QAbstractItemModel>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <string>

#include "gamedb/dbread.h"
#include "uikit/jobs/taskworker.h"

class DbTreeItem;

namespace quorvel {
class BoardCore;
}

class DbTreeItemModel : public QAbstractItemModel, public virtual kelbo::DbRead {
    Q_OBJECT
public:
    explicit DbTreeItemModel(QObject* parent = nullptr);
    ~DbTreeItemModel() override;

    // Takes the source's state, opens the source's database on the loads'
    // thread and shows its first level (nothing for a Chess960 database).
    // Always true.
    bool setDb(kelbo::DbRead* source);
    // Starts again from the position of the FEN (empty: the start position).
    void buildRoot(const std::string& fen);
    // Starts loading the children of an item, after the running load; false
    // when it is null or already loaded (or loading or waiting to).
    bool expand(DbTreeItem* item);
    // Marks the line of the selected item and sets board to its position;
    // whether the last move could be made.
    bool selectionChanged(quorvel::BoardCore* board, const QModelIndex& index);
    // Sets board to the item's position; whether the last move could be made.
    bool prepareBoard(const DbTreeItem* item, quorvel::BoardCore* board) const;
    // Waits for the running load's reads to end and drops the loads waiting
    // their turn (their items may be expanded again): no read follows.
    void waitForLoad();

    DbTreeItem* itemOf(const QModelIndex& index) const;
    DbTreeItem* root() const { return rootItem; }
    // Whether a requested level is not attached yet (running or waiting).
    bool isLoading() const { return loadPending || !waitingLoads.isEmpty(); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // A level was attached (the root level after a reset).
    void levelLoaded();

private:
    void stopLoad();
    // Closes the connection on the loads' thread (none afterwards).
    void closeConnection();
    void startLoad(DbTreeItem* item);
    void runLoad(DbTreeItem* item);
    // Reads the Tree rows of the board's position into new children of
    // item, depth levels deep; false when the query failed.
    bool buildTree(DbTreeItem* item, quorvel::BoardCore* board, int depth, QList<DbTreeItem*>& children);
    void attach(quint64 gen, DbTreeItem* item, QList<DbTreeItem*> children);
    QModelIndex indexOfItem(DbTreeItem* item) const;
    void clearTreeItems();

    TaskWorker loadTask;
    // The task's board; the items and the texts use viewBoard.
    std::unique_ptr<quorvel::BoardCore> board;
    std::unique_ptr<quorvel::BoardCore> viewBoard;
    DbTreeItem* rootItem = nullptr;
    std::string startFen;
    QSet<DbTreeItem*> lineItems;
    quint64 generation = 0;
    // A load was started and its level is not attached yet (GUI thread).
    bool loadPending = false;
    QList<DbTreeItem*> waitingLoads;
};
