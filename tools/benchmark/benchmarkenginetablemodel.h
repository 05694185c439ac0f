#pragma once
// The configured engines (no human) with their benchmark command line and
// their program, for the benchmark and perft windows. The rows point into
// the configuration list, which owns them.
#include <vector>

#include "uikit/models/myabstracttablemodel.h"

namespace quorvel {
class Config;
}

class BenchmarkEngineTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nameColumn = 0, parametersColumn = 1, cmdColumn = 2 };

    explicit BenchmarkEngineTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void sortTable(int column, Qt::SortOrder order);
    // Again with the last column and order.
    void sortTable();

    // The configuration of a row; null outside the table.
    quorvel::Config* configAt(int row) const;

    // The benchmark parameters an engine of that family gets by default.
    static const char* defaultParameters(int engineFamily);

public slots:
    void doubleClicked(const QModelIndex&) {}

private:
    std::vector<quorvel::Config*> configs;
};
