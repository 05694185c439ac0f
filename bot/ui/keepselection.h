#pragma once
// Both bot tables reset their model on every notice; the user's selected
// rows stay selected across the reset.
#include <QItemSelectionModel>
#include <QSet>
#include <QSignalBlocker>
#include <QTableView>

template <typename Reset>
void resetKeepingSelection(QTableView* view, Reset reset)
{
    QSet<int> rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.insert(i.row());
    reset();
    QSignalBlocker block(view->selectionModel());
    for (int r : rows) {
        if (r < view->model()->rowCount()) view->selectRow(r);
    }
}
