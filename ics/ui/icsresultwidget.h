#pragma once
// The "Result" tab: the session's finished games with the summary above
// them; a double-click shows a kept game on the small board beside.
#include <memory>

#include "uikit/widgets/basicwidget.h"

namespace quorvel {
class ChessBoard;
}

class EmbededBoardViewWidget;
class IcsResultTableViewModel;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;

class IcsResultWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit IcsResultWidget(QWidget* parent = nullptr);
    ~IcsResultWidget() override;

    void languageChange() override;

public slots:
    void updateResult();
    void sortAndResizeResultTable();
    void on_clearBtn_clicked();

private:
    struct Form {
        QPushButton* clearBtn = nullptr;
        QLabel* infoLabel = nullptr;
        QSplitter* splitter = nullptr;
        QTableView* tableView = nullptr;
        EmbededBoardViewWidget* boardViewWidget = nullptr;
    } ui;

    void buildForm();
    void showResultGame(int row);

    IcsResultTableViewModel* model = nullptr;
    std::unique_ptr<quorvel::ChessBoard> board;
};
