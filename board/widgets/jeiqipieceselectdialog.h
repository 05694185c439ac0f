#pragma once
// The promotion picker: one button per piece of the side to move; a click
// writes that piece type into the caller's move and accepts.
#include <QDialog>
#include <QList>
#include <QPair>

class QHBoxLayout;
class QPushButton;

namespace quorvel {
class Game;
struct Move;
}  // namespace quorvel

class JeiqiPieceSelectDialog : public QDialog {
    Q_OBJECT
public:
    JeiqiPieceSelectDialog(quorvel::Game* game, quorvel::Move* move, QWidget* parent = nullptr);
    ~JeiqiPieceSelectDialog() override;

    // (piece type, button), in the order shown.
    const QList<QPair<int, QPushButton*>>& buttons() const { return buttonList; }

private:
    QList<QPair<int, QPushButton*>> buttonList;
    quorvel::Move* move;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
};
