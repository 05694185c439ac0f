#pragma once
// The PV-board dock: an engine's principal variation as a small navigable
// board, or two boards side by side (one per engine) when both players of
// the main game are engines. Fed by the engine evaluation panel.
#include "uikit/widgets/basicwidget.h"

class PvBoardViewWidget;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {
class BoardCore;
}

class PvWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit PvWidget(QWidget* parent = nullptr);

    bool isAutoDisplayPv() const;
    void setAutoDisplayPv(bool on);
    void showAutoDisplayPv(bool show);
    QSize sizeHint() const override;

    // Whether a line's root position has white to move.
    static bool isWhitesLine(const quorvel::BoardCore* board);

    // The form, by object name.

signals:
    // The board stays the sender's; connect directly and emit on the GUI
    // thread so the copy is made before the sender goes on.
    void signalShowBoard(void* board, bool two = false, int ply = -1);

private:
    struct Form {
        QHBoxLayout* horizontalLayout = nullptr;
        QVBoxLayout* verticalLayout = nullptr;
        PvBoardViewWidget* pvBoardViewWidget0 = nullptr;
        QLabel* nameLabel0 = nullptr;
        QVBoxLayout* verticalLayout_2 = nullptr;
        PvBoardViewWidget* pvBoardViewWidget1 = nullptr;
        QLabel* nameLabel1 = nullptr;
    } ui;

    void onShowBoard(void* board, bool two, int ply);
};
