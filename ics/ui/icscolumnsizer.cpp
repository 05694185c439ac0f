/*
 * Measures a table's cell widths in short timer-driven slices on the GUI thread and applies them
 * together at the end. A request only arms a zero timer; a slice gives way to waiting input, or
 * goes on from the row where the last one stopped and re-arms the timer. The row window and the
 * widths so far are kept between slices, so the header changes only after the last row is
 * measured.
 */
#include "ics/ui/icscolumnsizer.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

IcsColumnSizer::IcsColumnSizer(QTableView* view, int columns, std::function<bool()> inputWaiting, QObject* parent)
    : QObject(parent), view(view), columns(columns), inputWaiting(std::move(inputWaiting))
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &IcsColumnSizer::slice);
}

void IcsColumnSizer::request()
{
    // Makes the next slice choose a new row window and zero the widths, dropping a half-done pass.
    started = false;
    timer.start(0);
}

bool IcsColumnSizer::pending() const
{
    return timer.isActive();
}

void IcsColumnSizer::slice()
{
    QAbstractItemModel* model = view->model();
    if (!model) return;
    // Work that goes first is waiting: look again in a millisecond.
    if (inputWaiting && inputWaiting()) {
        timer.start(1);
        return;
    }
    const int rows = model->rowCount();
    if (!started) {
        // The rows resizeColumnToContents looks at: from the first shown
        // one down, then up, 1,000 in all.
        const int first = std::max(0, view->rowAt(0));
        endRow = std::min(rows, first + rowsConsidered);
        // With 3,000 rows and row 2,500 on top, the window is 2,000 to 2,999; with 400 rows the
        // start is clamped to 0.
        nextRow = std::max(0, endRow - rowsConsidered);
        widths.fill(0, columns);
        started = true;
    }
    // The model may have lost rows since the window was chosen.
    endRow = std::min(endRow, rows);
    QElapsedTimer clock;
    clock.start();
    while (nextRow < endRow && clock.nsecsElapsed() < sliceNs) {
        for (int c = 0; c < columns; c++) {
            if (view->isColumnHidden(c)) continue;
            widths[c] = std::max(widths[c], view->sizeHintForIndex(model->index(nextRow, c)).width());
        }
        nextRow++;
    }
    if (nextRow < endRow) {
        timer.start(0);
        return;
    }
    QHeaderView* header = view->horizontalHeader();
    const int grid = view->showGrid() ? 1 : 0;
    for (int c = 0; c < columns; c++) {
        if (view->isColumnHidden(c)) continue;
        header->resizeSection(c, std::max(widths[c] + grid, header->sectionSizeHint(c)));
    }
    // Every row is one line of text: one row's height fits them all.
    if (rows > 0) {
        view->resizeRowToContents(0);
        view->verticalHeader()->setDefaultSectionSize(view->rowHeight(0));
    }
    started = false;
    emit sized();
}
