#pragma once
// "Inclusive searching moves": every legal move of a position with a tick,
// and a small board that shows the move under the cursor. On the main
// game's position the ticked moves become the only ones the engine to move
// may search, for its next search; on a board given by the caller the ticked
// moves are only handed back.
#include <QList>
#include <QSet>

#include <memory>
#include <vector>

#include "app/dialogs/mydialog.h"
#include "core/base/move.h"
#include "core/board/lockedreads.h"

class EmbededBoardViewWidget;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quorvel {
class BoardCore;
}

class ExclusiveMoveDialog : public MyDialog {
    Q_OBJECT
public:
    // Without a board: the main game's position. `moves` (codes of
    // moveCode) are shown disabled; both may be null and stay the caller's.
    ExclusiveMoveDialog(quorvel::BoardCore* board, QSet<uint>* moves, QWidget* parent);
    ~ExclusiveMoveDialog() override;

    // The key of a move in the caller's set.
    static uint moveCode(const quorvel::MoveFull& move);

    // The ticked moves that can be ticked, in list order.
    std::vector<quorvel::MoveFull> getAcceptedMoveList();
    void accept() override;
    void languageChange() override;

private:
    // The widgets, by the object names tests find them with.
    struct Form {
        QLabel* label = nullptr;
        QListWidget* listWidget = nullptr;
        EmbededBoardViewWidget* boardViewWidget = nullptr;
        QPushButton* tickAllBtn = nullptr;
        QPushButton* clearBtn = nullptr;
        QLabel* guideLabel0 = nullptr;
        QLabel* guideLabel1 = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void fillList(const quorvel::BoardCore* board, const QSet<uint>* disabled);
    void showPreview(int row);
    void tickAll();
    void clearAll();
    // Main-game mode: whether the main game still stands where the list
    // was made.
    bool samePosition() const;

    bool mainGameMode = false;
    // The position the list was made of, in main-game mode (a copy: the
    // game may move on meanwhile).
    std::unique_ptr<quorvel::BoardCore> ownBoard;
    const quorvel::BoardCore* board = nullptr;
    int gameIdNumber = -1;
    quorvel::KeyAndPlies position;
    std::vector<quorvel::MoveFull> moveList;
    QList<QListWidgetItem*> items;
};
