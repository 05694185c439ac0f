#pragma once
// Counts, column by column, the cells a table view reads from its model:
// the view reads a cell's data through its delegate, both to measure the
// cell (sizing a column to its contents) and to paint it.
#include <QHash>
#include <QModelIndex>
#include <QStyledItemDelegate>

class QStyleOptionViewItem;

class CellCounter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int cells(int column) const { return counts.value(column); }
    void reset() { counts.clear(); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        ++counts[index.column()];
        QStyledItemDelegate::initStyleOption(option, index);
    }

private:
    mutable QHash<int, int> counts;
};
