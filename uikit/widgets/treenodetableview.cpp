/*
 * Turns key presses into row moves within the table or into signals that ask for a step through
 * the tree. Cases that return are finished here; those that break go on to Qt's own handler, after
 * any signal has been emitted. The letter keys re-enter keyPressEvent through playKey as arrows,
 * so arrowsWalkTree governs them too.
 */
#include "uikit/widgets/treenodetableview.h"

#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>

TreeNodeTableView::TreeNodeTableView(QWidget* parent) : QTableView(parent)
{
    // Tab and Shift+Tab reach keyPressEvent only with tab navigation on.
    setTabKeyNavigation(true);
}

int TreeNodeTableView::rowTotal() const
{
    // No model counts as zero rows, so the callers' row checks also keep goToRow from using a null
    // model.
    return model() ? model()->rowCount(QModelIndex()) : 0;
}

void TreeNodeTableView::goToRow(int row)
{
    if (selectionBehavior() == SelectRows) {
        selectRow(row);
        return;
    }
    // A table of cells keeps the column of its current cell (the first
    // shown one at first), whose cell becomes the one selected.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    for (int c = 0; column < 0 && c < model()->columnCount(); c++)
        if (!isColumnHidden(c)) column = c;
    // With every column hidden the search leaves -1, which is raised to column 0.
    setCurrentIndex(model()->index(row, std::max(column, 0)));
}

void TreeNodeTableView::playKey(int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1);
    keyPressEvent(&event);
}

void TreeNodeTableView::keyPressEvent(QKeyEvent* event)
{
    const bool selected = selectionModel() && selectionModel()->hasSelection();
    switch (event->key()) {
    case Qt::Key_A:
        playKey(Qt::Key_Left);
        return;
    case Qt::Key_D:
        playKey(Qt::Key_Right);
        return;
    case Qt::Key_W:
        playKey(Qt::Key_Up);
        return;
    case Qt::Key_S:
        playKey(Qt::Key_Down);
        return;
    case Qt::Key_Tab: {
        const int n = rowTotal();
        int row = 0;
        if (selected && currentIndex().isValid()) row = currentIndex().row() + 1;
        // Wraps at the end: with 3 rows and row 2 current, row becomes 3, then 0.
        if (row >= n) row = 0;
        if (n > 0) goToRow(row);
        return;
    }
    case Qt::Key_Backtab:
        emit signalGoBack(false);
        break;
    case Qt::Key_Left:
        if (arrowsWalkTree) emit signalGoBack(false);
        break;
    case Qt::Key_Home:
        emit signalGoBack(true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit signalKeyEnter();
        break;
    case Qt::Key_Right:
        if (arrowsWalkTree) emit signalKeyEnter();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!selected && rowTotal() > 0) goToRow(0);
        break;
    case Qt::Key_PageUp:
        // Goes to the first row whatever the view's height; returning keeps Qt's own paging from
        // running as well.
        if (rowTotal() > 0) goToRow(0);
        return;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        if (rowTotal() > 0) goToRow(rowTotal() - 1);
        return;
    default:
        break;
    }
    QAbstractItemView::keyPressEvent(event);
}
