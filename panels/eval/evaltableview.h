#pragma once
// The evaluation table's view: position tooltips over rows, the PGN of the
// line under the pointer and the export hooks.
#include "panels/tableview/exporttableview.h"

namespace quorvel {
class BoardCore;
}

class EvalTableView : public ExportTableView {
    Q_OBJECT
public:
    explicit EvalTableView(QWidget* parent = nullptr);
    ~EvalTableView() override;

    QString getPGNForCurrentPointedRow() const;
    // The PGN of a row's line from its root; empty for a line without depth.
    QString pgnOfRow(int row) const;

    QString cell2Text(QAbstractItemModel* model, int row, int column, bool html) const override;
    QString topHtmlBody() const override;

    // A line under the header at least, a few by default: the table gives
    // way (fewer rows, a scroll bar) before the board beside it does.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    quorvel::BoardCore* tooltipBoard = nullptr;
};
