/*
 * Shows four promotion pieces as picture buttons and puts the clicked type into the caller's move.
 * The dialog keeps only a pointer to that move, which must outlive it. Closing without a click
 * leaves the move's promotion as it was.
 */
#include "board/widgets/jeiqipieceselectdialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"

JeiqiPieceSelectDialog::JeiqiPieceSelectDialog(quorvel::Game* game, quorvel::Move* move_, QWidget* parent)
    : QDialog(parent), move(move_)
{
    setObjectName("JeiqiPieceSelectDialog");
    resize(341, 69);
    setModal(true);
    setWindowTitle(QCoreApplication::translate("JeiqiPieceSelectDialog", "Promotion"));
    setWindowFlags(windowFlags() & ~Qt::WindowFullscreenButtonHint);
    horizontalLayout_2 = new QHBoxLayout(this);
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setSpacing(8);
    horizontalLayout_2->addLayout(horizontalLayout);

    const quorvel::BoardCore* board = game ? game->getBoard() : nullptr;
    // Without a board, or for a variant outside the chess family, the dialog stays without
    // buttons.
    if (!board || !quorvel::isChessFamily(board->variant)) return;
    const quorvel::Side side = board->side;
    for (int type : {quorvel::QUEEN, quorvel::ROOK, quorvel::BISHOP, quorvel::KNIGHT}) {
        // Drawn at the board's fixed cell width and then scaled to fit 48 pixels, which leaves a
        // one-pixel edge in the 50-pixel button.
        const QPixmap pixmap = PieceG::_createPiecePixmap(quorvel::ChessVariant::standard, quorvel::Piece(type, side),
                                                          BoardG::getFixedCellWidth(), boardPurposeMain)
                                   .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        auto* button = new QPushButton(this);
        button->setFlat(true);
        button->setIcon(QIcon(pixmap));
        button->setIconSize(QSize(48, 48));
        button->setFixedSize(50, 50);
        button->setStyleSheet("background-color:rgba(255, 255, 255, 0);");
        horizontalLayout->addWidget(button);
        buttonList.append(qMakePair(type, button));
        // type is captured by value, because the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, type]() {
            if (move) move->promotion = type;
            accept();
        });
    }
}

JeiqiPieceSelectDialog::~JeiqiPieceSelectDialog()
{
    // Deleting a child button also removes it from the dialog's children, so the base destructor
    // does not delete it again.
    for (const auto& pair : buttonList) delete pair.second;
    buttonList.clear();
}
