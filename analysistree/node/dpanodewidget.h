#pragma once
// The "Node" tab: the active tree's current node and the table of its
// children; stepping in and back, previews, manual expansion, branch
// information and removal, and the tie to the main window's board (moves
// on the analysis board grow the tree; "Correlate" follows the main game).
#include <QWidget>

#include "analysistree/node/dpanodetablemodel.h"

class QLabel;

namespace quorvel {
class BoardCore;
}

// The "Correlate" switch: the tree follows the main board.  Not stored.
extern bool dpaCorrelateMode;

class DPANodeWidget : public QWidget {
    Q_OBJECT
public:
    explicit DPANodeWidget(QWidget* parent = nullptr);
    ~DPANodeWidget() override;

    void updateDisplayingData();
    void updateActiveProject() { updateUi(); }
    void modeMade(int changeKind, int gameId);
    void updateUi();
    void updateInfo();
    static QString getBriefInfoString(int score, const uint8_t wdl[3], bool hasWdl, unsigned children,
                                      uint32_t subnodes);
    void enterRow(int row, int column);
    void infoSelectedNode();
    void removeSelectedNode();
    void resizeTable();
    void languageChange();
    DPANodeTableModel* tableModel() const { return model; }

signals:
    void signalShowBoard(void* board);
    // Nodes went: every view over the tree resets before anything paints.
    void signalNodesRemoved();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form;
    void buildForm();
    void afterMove();
    void expandManually();
    const DPANodeTableModel::Row* selectedRow() const;
    int selectedDisplayRow() const;
    bool branchOf(uint64_t key, const QString& move, QString& text, bool& includesRoot, bool asking);

    quorvel::BoardCore* previewBoard = nullptr;
    DPANodeTableModel* model = nullptr;
    DPANodeTableDelegate* delegate = nullptr;
    Form* form = nullptr;
    // The current node's summary, copied with the table.
    QString info;
};
