#pragma once
// The time-control table of the time-control editor: W and B rows, or ten
// numbered rows in multi mode.
#include "uikit/models/myabstracttablemodel.h"

namespace quorvel {
class TimeControllerRecord;
}

class MultiTimerModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit MultiTimerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The record edited; not owned.
    quorvel::TimeControllerRecord* timeControllerRecord = nullptr;
};
