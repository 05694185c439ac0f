#pragma once
// The network engines of the player pool: every engine lent to or borrowed
// from a peer, with the peer it works with.  A snapshot taken on refresh.
#include <QAbstractItemModel>

#include <vector>

#include "engine/pool/playermng.h"

class NetEngineTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit NetEngineTableModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Takes a new copy of the pool's net engines.
    void refresh();

private:
    std::vector<quorvel::PlayerMng::NetEngineRow> rows;
};
