#pragma once
// The reusable small board: one board scene with its own game, a row of
// navigation buttons, and a button that copies the game as PGN. It never
// plays: boards and move lines handed to it are copied into its own game
// for the user to step through. GUI thread only.
#include <QIcon>
#include <QList>
#include <QString>

#include <vector>

#include "app/dialogs/thewidgetdialog.h"
#include "board/item/boardtypes.h"
#include "core/base/enums.h"
#include "core/base/move.h"
#include "uikit/events/customeventmng.h"

class ClockAndBoard;
class EvalWidget;
class MoveList;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QSpacerItem;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class Scene;

namespace quorvel {
class BoardCore;
}

class BoardViewWidget : public TheWidgetDialog {
    Q_OBJECT
public:
    BoardViewWidget(QWidget* parent, BoardPurpose purpose, bool window);
    ~BoardViewWidget() override;

    Scene* scene() const;
    ClockAndBoard* clockAndBoard() const { return board; }
    BoardPurpose getPurpose() const { return purpose; }
    void setPurpose(BoardPurpose newPurpose);

    // Copies the board (position and history) into the view's game and
    // shows the ply; a negative ply shows the last position.
    void showBoard(const quorvel::BoardCore* source, int ply);
    void showBoard(const QString& fen, quorvel::ChessVariant variant);
    void showBoardWithSetup(const quorvel::BoardCore* source);
    // A position and a move line; the line stops at its first illegal move.
    void showLine(const QString& fen, const std::vector<quorvel::MoveFull>& moves, quorvel::ChessVariant variant);
    void showMove(int from, int dest, unsigned colour);
    void showMoves(const QList<quorvel::Move>& moves, unsigned colour);
    void clearMoveArrows();

    void hideAllBtns();
    void hideAutoCheckBox();
    void hidePlayBtn();
    void showAutoDisplayPv(bool show);
    bool isAutoDisplayPv() const;
    void setAutoDisplayPv(bool on);
    bool isAutoDisplayPvChecked() const;
    void showBoardIndex(int index);
    void setExactSize(const QSize& size);
    void updateCaptures();
    bool isAnalysing() const { return analysing; }
    MoveList* moveList() const { return moves; }
    EvalWidget* analysisPanel() const { return evalPanel; }

    QSize sizeHint() const override;
    void languageChange() override;

    // The form, by object name.

signals:
    void signalupdateToolbarButtons();
    void signalShow();
    void signalShowAt(int ply);
    void signalShowBoard(void* board, int ply = -1);

public slots:
    void on_analysisBtn_clicked(bool checked = false);
    void copyPgn();
    void updateToolbarButtons();
    virtual void onCustomEvent(CustomEvent event);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QCheckBox* autoCheckBox = nullptr;
        QCheckBox* movesCheckBox = nullptr;
        QLabel* indexLabel = nullptr;
        QToolButton* goFirstBtn = nullptr;
        QToolButton* goPrevBtn = nullptr;
        QToolButton* goNextBtn = nullptr;
        QToolButton* goLastBtn = nullptr;
        QToolButton* autoPlayBtn = nullptr;
        QLabel* moveInfoLabel = nullptr;
        QToolButton* analysisBtn = nullptr;
        QToolButton* copyBtn = nullptr;
        QSplitter* splitter = nullptr;
    } ui;

    void buildForm();
    void applyPurposeRules();
    void afterBoardChanged();

    QList<QWidget*> capturedPieces[2];
    QList<QLayout*> captureLayouts;
    bool analysing = false;
    QList<QIcon> analysisIcons;
    BoardPurpose purpose;
    const BoardPurpose builtPurpose;
    ClockAndBoard* board = nullptr;
    MoveList* moves = nullptr;
    EvalWidget* evalPanel = nullptr;
    QSpacerItem* leftSpacer = nullptr;
    QSpacerItem* rightSpacer = nullptr;
};
