#pragma once
// The cells of an evaluation table: one row per engine line, newest first.
#include "uikit/models/myabstracttablemodel.h"

#include "core/score/enginescore.h"

struct EvalTableRecord;

class EvalTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int {
        depthColumn = 0,
        multipvColumn,
        scoreColumn,
        timeColumn,
        nodesColumn,
        wdlColumn,
        tbhitsColumn,
        nnueColumn,
        movesleftColumn,
        pvColumn,
        columnTotal
    };

    explicit EvalTableModel(EvalTableRecord* record, QObject* parent = nullptr);

    EvalTableRecord* tableRecord;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The texts of the cells, shared with the exports.
    static QString depthText(const quorvel::EngineScore& line);
    static QString timeText(int ms);
    static QString nodesText(int64_t nodes, bool graphicNotation);
    // The score as the table shows it, side of the line's root from its PV.
    QString scoreText(const quorvel::EngineScore& line) const;
    // " ⇧" or " ⇩" against the next older line of the same multipv; empty
    // unless both lines carry a score of the same kind.
    QString trendArrow(int row, const quorvel::EngineScore& line) const;
    QString pvText(const quorvel::EngineScore& line) const;
    // Whether the delegate paints the PV cell of this line.
    bool delegatePaintsPv(const quorvel::EngineScore& line) const;
};
