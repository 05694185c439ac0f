/*
 * Wraps Qt's model reset and change notices, so that code outside the model can trigger them by
 * call or by signal.
 */
#include "uikit/models/myabstracttablemodel.h"

MyAbstractTableModel::MyAbstractTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    connect(this, &MyAbstractTableModel::signalRefresh, this,
            static_cast<void (MyAbstractTableModel::*)()>(&MyAbstractTableModel::refresh));
}

void MyAbstractTableModel::refresh()
{
    // The empty reset makes attached views read everything again and drop their selection and
    // current index.
    beginResetModel();
    endResetModel();
}

void MyAbstractTableModel::refresh(int fromRow, int toRow)
{
    const int lastColumn = columnCount() - 1;
    // Without columns, or with the rows reversed, there is no valid index pair to report.
    if (lastColumn < 0 || fromRow > toRow) return;
    emit dataChanged(index(fromRow, 0), index(toRow, lastColumn));
}

void MyAbstractTableModel::doBeginResetModel()
{
    beginResetModel();
}

void MyAbstractTableModel::doEndResetModel()
{
    endResetModel();
}
