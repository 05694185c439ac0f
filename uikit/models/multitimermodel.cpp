/*
 * Presents a time controller record as a read-only table of two columns, the row's label and its
 * time control as text. The record is read afresh on each call, and its mode decides both the row
 * count and the labels.
 */
#include "uikit/models/multitimermodel.h"

#include <QColor>

#include "game/base/timecontroller.h"

MultiTimerModel::MultiTimerModel(QObject* parent)
    : MyAbstractTableModel(parent)
{
}

int MultiTimerModel::rowCount(const QModelIndex&) const
{
    // Without a record the table is empty, so it can exist before one is assigned.
    if (!timeControllerRecord) return 0;
    return timeControllerRecord->multimode == quorvel::MultiType::multi ? 10 : 2;
}

int MultiTimerModel::columnCount(const QModelIndex&) const
{
    return 2;
}

Qt::ItemFlags MultiTimerModel::flags(const QModelIndex&) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant MultiTimerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !timeControllerRecord) return QVariant();
    const bool multi = timeControllerRecord->multimode == quorvel::MultiType::multi;
    if (role == Qt::BackgroundRole) {
        // Only the number column of multi mode is tinted; an empty value leaves the view's own
        // background.
        return multi && index.column() == 0 ? QVariant(QColor(0xff, 0xc8, 0xff)) : QVariant();
    }
    if (role != Qt::DisplayRole) return QVariant();
    const int row = index.row();
    if (index.column() == 0) {
        if (multi) return QString::number(row + 1);
        return row == 0 ? tr("W") : tr("B");
    }
    // The record may hold fewer controls than rows.
    const auto& controls = timeControllerRecord->timeControllers;
    if (row < 0 || row >= int(controls.size())) return QVariant();
    return QString::fromStdString(controls[size_t(row)].toString());
}
