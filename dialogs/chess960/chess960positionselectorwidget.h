#pragma once
// Picks one of the 960 Chess960 start positions from a sortable table, by
// its number or at random, and shows it on a small preview board.
#include <QString>

#include "core/board/chessboard960.h"
#include "uikit/widgets/basicwidget.h"

class Chess960PositionTableModel;
class EmbededBoardViewWidget;
class QCheckBox;
class QItemSelection;
class QLabel;
class QSpinBox;
class QSplitter;
class QTableView;

class Chess960PositionSelectorWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit Chess960PositionSelectorWidget(QWidget* parent = nullptr);
    ~Chess960PositionSelectorWidget() override;

    // Stores the number box in "lastSid", saves the settings and answers
    // the chosen FEN (empty while none was chosen).
    QString selectedFenString();
    void selectPosIdx(int i);
    void updateUI();
    void sortAndResizeResultTable();
    void languageChange() override;

    Chess960PositionTableModel* model() const { return tableModel; }

signals:
    void signalDataChanged();

private:
    struct Form {
        QSplitter* splitter = nullptr;
        QTableView* tableView = nullptr;
        QLabel* label = nullptr;
        QSpinBox* idxSpinBox = nullptr;
        QCheckBox* randomCheckBox = nullptr;
        EmbededBoardViewWidget* boardViewWidget = nullptr;
    } ui;

    void buildForm();
    void selectionChanged(const QItemSelection& selected);
    void pickRandom();

    quorvel::ChessBoard960 previewBoard;
    QString chosenFen;
    Chess960PositionTableModel* tableModel = nullptr;
};
