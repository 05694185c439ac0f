#pragma once
// The match-record table: exports its table and shows a record's brief with
// a picture of its last position as a tool tip.
#include <memory>

#include "panels/tableview/exporttableview.h"

namespace quorvel {
class BoardCore;
class MatchRecord;
}

class TourViewTableView : public ExportTableView {
    Q_OBJECT
public:
    explicit TourViewTableView(QWidget* parent = nullptr);
    ~TourViewTableView() override;

    // The tool tip's text of a record; the board is left at its last
    // position.
    QString toolTipText(const quorvel::MatchRecord& record, quorvel::BoardCore* board) const;

protected:
    bool event(QEvent* e) override;

private:
    std::unique_ptr<quorvel::BoardCore> toolTipBoard;
};
