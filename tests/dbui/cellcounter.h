#pragma once
// Counts, column by column, the cells a table view reads from its model:
// the view reads a cell's data through its delegate, both to measure the
// cell (sizing a column to its contents) and to paint it.
#include <QHash>
#include <QModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>

#include <gtest/gtest.h>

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

// Checks that counter saw each shown column of view read `cells` deep (sized
// once to its contents, which sizing again leaves as they are) and the hidden
// ones and FEN and Moves not read; gives the number of shown columns.
template <typename Model>
int expectShownColumnsSizedOnce(QTableView& view, const Model& model, const CellCounter& counter, int cells)
{
    int shown = 0;
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString name = model.record().fieldName(column);
        SCOPED_TRACE(name.toStdString());
        if (view.isColumnHidden(column) || name == "FEN" || name == "Moves") {
            EXPECT_EQ(counter.cells(column), 0);
            continue;
        }
        ++shown;
        EXPECT_EQ(counter.cells(column), cells);
        const int width = view.columnWidth(column);
        view.resizeColumnToContents(column);
        EXPECT_EQ(view.columnWidth(column), width);
    }
    return shown;
}
