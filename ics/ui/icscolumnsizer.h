#pragma once
// Sizes a table's columns to their contents a slice at a time, after the
// text waiting to be read: sizing a 5,000-row list's ten columns at once
// held the GUI thread, and every board line read after the list, for tens
// of milliseconds. The widths are those QTableView::resizeColumnToContents
// gives: the delegate's width of up to 1,000 rows from the first shown one,
// the grid line, at least the header's own width.
#include <QObject>
#include <QTimer>
#include <QVector>

#include <functional>

class QTableView;

class IcsColumnSizer : public QObject {
    Q_OBJECT
public:
    static constexpr int rowsConsidered = 1000;
    // One slice's work, so a board line arriving meanwhile waits no longer.
    static constexpr qint64 sliceNs = 1000000;

    // inputWaiting says whether work that goes first (text waiting to be
    // read) is waiting; no slice runs while it is.
    IcsColumnSizer(QTableView* view, int columns, std::function<bool()> inputWaiting, QObject* parent = nullptr);

    // Sizes the columns anew (again from the start when already under way).
    void request();
    bool pending() const;

signals:
    void sized();

private:
    void slice();

    QTableView* view;
    int columns;
    std::function<bool()> inputWaiting;
    QTimer timer;
    bool started = false;
    int nextRow = 0;
    int endRow = 0;
    QVector<int> widths;
};
