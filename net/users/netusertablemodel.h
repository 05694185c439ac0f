#pragma once
// The user table of the network panel, read straight from netUserMng's list
// on the GUI thread; the panel resets it whenever the list changes.
#include <QAbstractItemModel>

class NetUserTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit NetUserTableModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void refresh();
};
