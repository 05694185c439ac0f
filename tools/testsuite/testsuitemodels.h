#pragma once
// The two tables of the test-suite window: one row per position (with its
// check box and one answer column per engine), and one row per engine with
// its solved and failed counts. Both read testSuiteMng under its lock.
#include <vector>

#include <QAbstractItemModel>

// A flat table: a valid index has no parent; the window resets it.
class TestSuiteTableBase : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    void reset();
};

class TestSuiteDetailTableModel : public TestSuiteTableBase {
    Q_OBJECT
public:
    explicit TestSuiteDetailTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Positions always show in list order.
    void sort(int, Qt::SortOrder) override {}
    void sort() {}

signals:
    void signalDataChanged();
};

class TestSuiteResultTableModel : public TestSuiteTableBase {
    Q_OBJECT
public:
    explicit TestSuiteResultTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;
    void sort();
    int rowToSortedRow(int row) const;

    // Shared by every instance.
    static int sortColumn;
    static Qt::SortOrder sortOrder;

private:
    std::vector<int> sortedRows;
};
