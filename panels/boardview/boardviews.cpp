/*
 * Turns mouse presses on two kinds of widget into requests to the rest of the program. A press or
 * double click on a preview sends out the index of the game its scene shows, as a custom event. A
 * piece label draws its piece in the variant of the scene's board; a left press on it starts a
 * drag in that scene and then reports the square under the mouse.
 */
#include "panels/boardview/boardviews.h"

#include <QMouseEvent>

#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "board/scene/scene.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"

void PreviewBoardViewWidget::requestOpenTabToView()
{
    Scene* s = scene();
    const quorvel::Game* game = s ? s->getGame() : nullptr;
    // A preview without a scene or game, or whose game has a negative index, ignores the click.
    if (!game || game->getIdx() < 0) return;
    CustomEventMng::doEmitCustomEvent(CustomEventType::showGameInTab, game->getIdx());
}

void PreviewBoardViewWidget::mousePressEvent(QMouseEvent*)
{
    requestOpenTabToView();
}

void PreviewBoardViewWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    requestOpenTabToView();
}

PieceImgLabel::PieceImgLabel(Scene* boardScene, int type, quorvel::Side pieceSide)
    : QLabel(nullptr), scene(boardScene), pieceType(type), side(pieceSide)
{
    quorvel::Piece piece;
    piece.type = type;
    piece.side = pieceSide;
    const quorvel::BoardCore* board = scene ? scene->getShowBoard() : nullptr;
    const quorvel::ChessVariant variant = board ? board->variant : quorvel::ChessVariant::standard;
    const int size = scene ? scene->getBoardG()->getCellWidth() : 720;
    const QPixmap picture = PieceG::_createPiecePixmap(variant, piece, size, boardPurposeEditor);
    setPixmap(picture.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setStyleSheet("background-color:transparent;border:0px");
}

void PieceImgLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !scene) return;
    scene->startDragging(pieceType, side);
    const int square = scene->getMouseChessPos();
    // Squares 0 to 89 are reported; -1 or 90 emits nothing.
    if (square >= 0 && square <= 89) emit signalAddNewPiece(pieceType, side, square);
}
