#pragma once
// The rows of one purpose of the download list, and the one-column list of
// network files of the network file dialog.
#include <QMap>
#include <QString>

#include "uikit/models/myabstracttablemodel.h"

class DownloadTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit DownloadTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int purpose = 1;
};

class DownloadNNUETableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit DownloadNNUETableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString defaultNet;
    QString currentNet;
    // Full path -> shown name; rows in key order.
    QMap<QString, QString> netFiles;
};
