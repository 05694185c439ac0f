#pragma once
// The Lc0 move statistics of one engine: a row per candidate move, the move
// then one column per statistics field, read from an evaluation record its
// owner keeps (and resets the model after changing).
#include <mutex>

#include "engine/player/compplayer.h"
#include "uikit/models/myabstracttablemodel.h"

class LcTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit LcTableModel(QObject* parent = nullptr);

    // The owner's record and the mutex it writes the record under; both
    // outlive the model or are cleared first.
    void setRecord(std::mutex* mutex, const quorvel::EvalRecord* record);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::mutex* recordMutex = nullptr;
    const quorvel::EvalRecord* record = nullptr;
};
