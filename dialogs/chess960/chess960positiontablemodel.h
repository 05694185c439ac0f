#pragma once
// All 960 Chess960 start positions as a read-only, sortable table: number,
// White's back rank, win and draw shares, FEN. The program carries no game
// statistic of these positions, so the two share columns stay empty.
#include <vector>

#include "core/board/chessboard960.h"
#include "uikit/models/myabstracttablemodel.h"

class Chess960PositionTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit Chess960PositionTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Sorts the rows; callers reset the model afterwards.
    void sortVec(int column, bool ascending);

    std::vector<quorvel::Chess960Pos> rows;
};
