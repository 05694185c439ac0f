#pragma once
// The "Moves" dock: the move list over a row of navigation and display
// buttons that act on the main window's main board.
#include <QWidget>

#include "panels/movelist/movelist.h"

class QToolButton;

class MoveListWidget : public QWidget {
    Q_OBJECT
public:
    explicit MoveListWidget(QWidget* parent = nullptr);

signals:
    void signalSetupMoveList();
    void signalReqestUpdateToolbarButtons();

public slots:
    void on_goFirstBtn_clicked(bool);
    void on_goPrevBtn_clicked(bool);
    void on_goNextBtn_clicked(bool);
    void on_goLastBtn_clicked(bool);
    void on_autoNextBtn_clicked(bool);
    void on_moveCommentBtn_clicked(bool);
    void on_showCommentBtn_clicked(bool);
    void on_statsBtn_clicked(bool);
    void updateToolbarButtons();

private:
    struct Form {
        MoveList* moveList = nullptr;
        QToolButton* goFirstBtn = nullptr;
        QToolButton* goPrevBtn = nullptr;
        QToolButton* goNextBtn = nullptr;
        QToolButton* goLastBtn = nullptr;
        QToolButton* autoNextBtn = nullptr;
        QToolButton* moveCommentBtn = nullptr;
        QToolButton* showCommentBtn = nullptr;
        QToolButton* statsBtn = nullptr;
    } ui;
};
