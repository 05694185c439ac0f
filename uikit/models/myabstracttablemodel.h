#pragma once
// The base of the interface's table models: refresh slots that reset the
// model or report a run of rows as changed.
#include <QAbstractTableModel>

class MyAbstractTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MyAbstractTableModel(QObject* parent = nullptr);

signals:
    void signalRefresh();

public slots:
    void refresh();
    // Rows fromRow to toRow changed, over all columns.
    void refresh(int fromRow, int toRow);
    void doBeginResetModel();
    void doEndResetModel();
};
