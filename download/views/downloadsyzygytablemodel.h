#pragma once
// The Syzygy tables of the registry with their download state: a snapshot
// of the shown rows, copied under the registry's lock at every reset.
#include <QStringList>

#include <string>
#include <vector>

#include "uikit/models/myabstracttablemodel.h"

// Which men counts (3 to 7) are listed, how many tables each has, whether
// complete tables are listed, and the ranked 7-men tables.
extern bool showEgtb[5];
extern const int egtbCnt[5];
extern bool showDownloadedEgtbs;
extern const QStringList top7MenNames;

class DownloadSyzygyTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit DownloadSyzygyTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Copies the shown rows out of the registry and resets the view.
    void reload();
    int row2Idx(int row) const;
    int idx2row(int) const { return -1; }

    static QString statusText(int flags);

signals:
    void signalChangedChecBox();

private:
    struct Row {
        int index;
        std::string name;
        int flags;
    };
    std::vector<Row> rows;
    int registrySize = 0;
};
