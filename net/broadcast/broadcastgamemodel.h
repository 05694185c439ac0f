#pragma once
// The broadcast server's list of published games.
#include <QAbstractItemModel>
#include <QList>

#include <json/value.h>

struct BroadcastingGameRecord {
    QString white, black, owner, result;
    int guid = 0;
    int uid = 0;
    int length = 0;
    int live = 0;
    int created = 0;
};

class BroadcastingGameTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit BroadcastingGameTableModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void clearAll();
    // Replaces the records, in list order; the caller resets the model.
    void updateData(const Json::Value& list);
    // Sorts again by the remembered column and order.
    void sort();
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    const QList<BroadcastingGameRecord>& records() const { return list; }
    // The own id, for the colour of the own games.
    int ownId = 0;

    static int sortColumn;
    static Qt::SortOrder sortOrder;

private:
    QList<BroadcastingGameRecord> list;
};
