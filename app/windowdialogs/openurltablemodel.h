#pragma once
// One empty row per listed address: the rows are covered by row widgets.
#include <QAbstractItemModel>

class LiveGameMng;

class OpenUrlTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit OpenUrlTableModel(LiveGameMng* mng, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The table refresh after the list changed: the row count is taken
    // here, so that the list may be read under its own lock later.
    void resetAll();

private:
    LiveGameMng* mng;
    int rows = 0;
};
