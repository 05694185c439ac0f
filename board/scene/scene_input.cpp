// Scene: moves by mouse, drag and keys, and the position editor's commands.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <utility>

#include "app/dialogs/windowservices.h"
#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "board/scene/scene.h"
#include "board/scene/sound.h"
#include "board/widgets/jeiqipieceselectdialog.h"
#include "core/base/enums.h"
#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/board/lockedreads.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "uikit/lib/stringlib.h"

using namespace quorvel;

namespace {

// Turns mouse, wheel, drag and keyboard input into moves, user arrows and position edits. A left
// press runs startDragging, which settles the whole gesture before it returns; click moves and the
// keyboard cursor both end in tryMove, which checks the move on showBoard and passes it to the
// variation or to the human player. The right button draws arrows and masks through state shared
// by the press, move and release handlers. In editing mode pieces are changed directly on
// showBoard under its lock, and most edits finish through editingCompleteAModification, which
// redraws and signals the change.
bool lastRank(int square)
{
    // Squares run row by row from 0 to 63, so this is 0 to 7 and 56 to 63. Both ends count,
    // whichever side is moving.
    return square < 8 || square > 55;
}

}  // namespace

// Rounds the scene point to whole pixels before the lookup. The result need not be a square of the
// board, so callers test it before using it as an index.
int Scene::squareAt(const QPointF& p) const
{
    return boardG->pointToPos(QPoint(qRound(p.x()), qRound(p.y())));
}

// Editing is tested first because it must work even when the scene is not working. Types 3 and 7
// refuse input, 9 and 10 take it on any board, and the rest take it on the main board alone.
bool Scene::touchAllowed() const
{
    if (editing) return true;
    if (!isWorking()) return false;
    if (gameType == 3 || gameType == 7) return false;
    if (gameType == 9 || gameType == 10) return true;
    return boardG->getPurpose() == boardPurposeMain;
}

bool Scene::canHumanPickupPiece() const
{
    return touchAllowed();
}

// Tells from piece type and target rank alone whether a promotion piece must be supplied. It does
// not test legality; callers pass promotion 2 to isLegalMove for that.
bool Scene::isChessFamilyPromotion(int, int dest, int pieceType) const
{
    return showBoard && isChessFamily(showBoard->variant) && pieceType == 6 && lastRank(dest);
}

void Scene::playErrorSound()
{
    Sound::playSound(Sound::error);
}

// Key and ply count must both match. A position that occurred at ply 10 and again at ply 14 has
// the same key, but the earlier one does not count as the game's end.
bool Scene::showBoardAtGameEnd()
{
    Game* g = game.load();
    if (!g || !showBoard) return false;
    const BoardCore* own = g->getBoard();
    return own && keyAndPlies(own) == keyAndPlies(showBoard);
}

void Scene::detectUserArrowAndMaskColors()
{
    const Settings* s = Settings::instance;
    if (!s) return;
    // Asks the system for the keys held right now, not those of the last event delivered. Ctrl
    // wins over Shift, and Shift over Alt, when several are held.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    if (mods & Qt::ControlModifier) {
        userArrowColor = s->user_arrow_color_ctrl;
        userMaskColor = s->user_mask_color_ctrl;
    } else if (mods & Qt::ShiftModifier) {
        userArrowColor = s->user_arrow_color_shift;
        userMaskColor = s->user_mask_color_shift;
    } else if (mods & Qt::AltModifier) {
        userArrowColor = s->user_arrow_color_alt;
        userMaskColor = s->user_mask_color_alt;
    } else {
        userArrowColor = s->user_arrow_color_default;
        userMaskColor = s->user_mask_color_default;
    }
}

void Scene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A new press drops any unfinished arrow, whichever button it was.
    userArrowDrawing = false;
    userArrowId = -1;
    userFromPos = -1;
    if (event->button() == Qt::LeftButton) {
        if (touchAllowed()) {
            boardG->clearMarks(markTypeUser);
            boardG->clearArrows(arrowTypeUser);
            startDragging(event);
        }
        return;
    }
    if (event->button() == Qt::RightButton && Settings::instance && Settings::instance->user_mask_mode && showBoard) {
        const int pos = squareAt(event->scenePos());
        if (!showBoard->isPositionValid(pos)) return;
        detectUserArrowAndMaskColors();
        userArrowDrawing = true;
        userToPos = -1;
        userArrowId = -1;
        // From here on mouseMoveEvent previews an arrow from this square and mouseReleaseEvent
        // completes it.
        userFromPos = pos;
    }
}

// Either shows the legal targets of the piece under the pointer, or, while something else is going
// on, drops them and updates the arrow being drawn.
void Scene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const bool maskMode = Settings::instance && Settings::instance->user_mask_mode;
    if (!animation_isRunning() && !editing && !userArrowDrawing && !draggingPiece && isWorking() && touchAllowed()) {
        const int pos = squareAt(event->scenePos());
        // Targets are worked out again only when the pointer enters another square, not for every
        // pixel it moves.
        if (pos != hoverPos) {
            const QList<int> targets = genHighlights(pos, variationMode);
            if (Settings::instance && Settings::instance->move_show_legals) boardG->setHighlights(targets);
            hoverPos = pos;
        }
    } else {
        // Forgetting the square makes the next free hover compute its targets afresh, even over
        // the same square.
        hoverPos = -1;
        boardG->clearHighlights();
        if (maskMode && userArrowDrawing && userFromPos >= 0 && showBoard) {
            const int pos = squareAt(event->scenePos());
            // Over a spot that is no square the last preview stays as it is.
            if (showBoard->isPositionValid(pos)) showUserArrow(pos);
        }
    }
    boardG->displayArrowNumbers(hoverPos);
    QGraphicsScene::mouseMoveEvent(event);
}

// Finishes the right-button gesture: releasing on the start square adds a mask, releasing
// elsewhere toggles an arrow.
void Scene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const bool maskMode = Settings::instance && Settings::instance->user_mask_mode;
    if (maskMode && userArrowDrawing && userFromPos >= 0) {
        const int target = squareAt(event->scenePos());
        // The modifiers are read again, so the keys held at release decide the final colour.
        detectUserArrowAndMaskColors();
        // The preview must go before checkToRemoveArrow looks for an existing arrow between the
        // two squares, or it could be found in its place.
        if (userArrowId >= 0) boardG->clearArrows(userArrowId);
        if (target != userFromPos) {
            if (!boardG->checkToRemoveArrow(userFromPos, target, arrowTypeUser)) {
                userToPos = -1;
                showUserArrow(target);
            }
        } else {
            addUserMask();
        }
    }
    // The state is reset even when no arrow was drawn, so a later move event cannot continue an
    // old gesture.
    userArrowDrawing = false;
    userFromPos = userToPos = userArrowId = -1;
}

void Scene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
}

void Scene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    const int delta = event->delta();
    // Small turns of 30 or less are ignored, and after an accepted one further events do nothing
    // until wheelCooldown is below zero again. This keeps one spin from racing through the game.
    if (std::abs(delta) > 30 && wheelCooldown < 0) {
        wheelCooldown = 4;
        // Turning the wheel towards the user steps back, turning it away steps forward.
        if (delta <= 0) {
            if (canGoBack()) goPrev();
        } else if (canGoNext()) {
            goNext();
        }
    }
    event->accept();
}

// Accepts two kinds of drag: files from outside, and the scene's own piece while draggingPiece is
// set.
void Scene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls()) event->acceptProposedAction();
    if (draggingPiece) event->accept();
}

void Scene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    if (draggingPiece) {
        boardG->hoverAtPos(squareAt(event->scenePos()));
        event->accept();
        return;
    }
    event->setAccepted(event->mimeData() && event->mimeData()->hasUrls());
}

void Scene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls()) {
        if (WindowServices::instance) WindowServices::instance->dropUrls(event->mimeData()->urls());
    }
    // Just accepts the drop. The move itself is made in startDragging once the drag has returned.
    if (draggingPiece) event->accept();
}

void Scene::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accessibility_action(accessSelect);
        break;
    case Qt::Key_Left:
        accessibility_action(accessLeft);
        break;
    case Qt::Key_Up:
        accessibility_action(accessUp);
        break;
    case Qt::Key_Right:
        accessibility_action(accessRight);
        break;
    case Qt::Key_Down:
        accessibility_action(accessDown);
        break;
    default:
        break;
    }
    QGraphicsScene::keyPressEvent(event);
}

// Tries three readings of a left press in turn: a move from the selected square to the clicked
// one, a drag of the clicked piece, and a click on an empty square that a single move reaches.
void Scene::startDragging(QGraphicsSceneMouseEvent* event)
{
    if (!showBoard) return;
    const int clicked = squareAt(event->scenePos());
    PieceG* clickedPiece = showBoard->isPositionValid(clicked) ? boardG->pieceAt(clicked) : nullptr;

    // Click-to-move from the selected square.
    const int selected = boardG->getSelectedPos();
    if (selected >= 0 && showBoard->isPositionValid(selected) && showBoard->isPositionValid(clicked)) {
        const Piece onClicked = showBoard->pieces[size_t(clicked)];
        // A click on another piece of the side to move is not a move target; it falls through so
        // that this piece can be picked up instead.
        const bool ownPieceThere = !onClicked.isEmpty() && onClicked.side == showBoard->side;
        PieceG* moving = boardG->pieceAt(selected);
        if (!ownPieceThere && moving && moving->isValid()) {
            const Piece p = moving->getPiece();
            if (showBoard->canLocatePiece(p.type, p.side, clicked)) {
                // Promotion 2 serves only to ask whether the pawn may go there; tryMove settles
                // the actual piece.
                const int promotion = isChessFamilyPromotion(selected, clicked, p.type) ? 2 : 0;
                if (showBoard->isLegalMove(selected, clicked, promotion)) {
                    tryMove(moving, selected, clicked);
                    return;
                }
            }
        }
    }

    if (clickedPiece && clickedPiece->isValid()) {
        // Outside editing a piece without any target cannot be picked up at all.
        if (!editing && genHighlights(clicked, variationMode).isEmpty()) return;
        emit signalAnimationStop();
        boardG->hoverAtPos(-1);
        boardG->clearMarks(markTypeCursor);
        boardG->clearMarks(markTypeSelection);
        boardG->clearMarks(markTypeMove);
        boardG->clearHighlights();
        // Must be set before the drag starts, since dragEnterEvent, dragMoveEvent and dropEvent
        // recognise the scene's own drag by it.
        draggingPiece = clickedPiece;
        clickedPiece->hide();
        const Piece piece = clickedPiece->getPiece();
        SceneBasic::startDragging(piece.type, piece.side);
        // The drag is over at this point, and this is the square it ended on. The pointer is
        // copied and cleared next, so that later events no longer see a drag.
        const int target = getMouseChessPos();
        PieceG* dragged = draggingPiece;
        draggingPiece = nullptr;

        if (editing) {
            bool accepted = false;
            // The piece's own square is excluded: the code below empties the start square and
            // would delete a piece put down where it came from.
            if (showBoard->isPositionValid(target) && target != clicked
                && showBoard->canLocatePiece(piece.type, piece.side, target)) {
                withBoardLocked(showBoard, [target, &piece](BoardCore& b) {
                    b.pieces[size_t(target)] = Piece(piece.type, piece.side, 0);
                });
                accepted = true;
            }
            if (!accepted && showBoard->isPositionValid(target)) {
                // Back on its own square, or not allowed there: nothing changes.
                if (dragged) dragged->show();
                return;
            }
            // Reached after a copy was placed on the target or after a drop off the board. In the
            // second case nothing was placed, so dragging a piece off the board deletes it.
            withBoardLocked(showBoard, [clicked](BoardCore& b) {
                b.pieces[size_t(clicked)] = Piece::emptyPiece;
                b._setFenComplete();
            });
            boardG->removePieceAt(clicked);
            editingCompleteAModification();
            return;
        }
        if (target < 0) {
            // Dropped off the board: the piece goes back where it was.
            if (dragged) dragged->show();
            boardG->hoverAtPos(-1);
            return;
        }
        dropPiece(dragged, clicked, target);
        return;
    }

    // An empty square that exactly one move of a human side reaches.
    Game* g = game.load();
    if (!g || !showBoard->isPositionValid(clicked)) return;
    Player* toMove = g->getPlayer(showBoard->side);
    if (!toMove || toMove->getType() != PlayerType::human) return;
    std::vector<MoveFull> moves;
    showBoard->genLegalOnly(moves, showBoard->side);
    const MoveFull* only = nullptr;
    int count = 0;
    for (const MoveFull& m : moves) {
        // Entries are counted, not pieces: two moves to this square, even by the same piece, leave
        // the choice open and the click does nothing.
        if (m.dest != clicked) continue;
        ++count;
        only = &m;
    }
    if (count == 1 && only) tryMove(boardG->pieceAt(only->from), only->from, clicked);
}

// Checks a from-to pair against showBoard, adds castling and promotion details, then carries the
// move out or plays the error sound. The piece item may be null, in which case just the move is
// made.
void Scene::tryMove(PieceG* piece, int from, int dest)
{
    // A drag hides the piece item, so it is shown again before any of the early returns.
    if (piece) piece->show();
    Move move(from, dest, 0);
    if (!showBoard || !showBoard->isPositionValid(from) || !showBoard->isPositionValid(dest)) return;
    const Piece moving = showBoard->pieces[size_t(from)];
    // An empty square or a piece of the side not to move ends here silently, without the error
    // sound.
    if (moving.isEmpty() || moving.side != showBoard->side) return;

    int landing = dest;
    if (showBoard->variant == ChessVariant::standard && (from == 60 || from == 4)
        && (dest == 0 || dest == 7 || dest == 56 || dest == 63) && dest / 8 == from / 8 && moving.type == 1) {
        const Piece target = showBoard->pieces[size_t(dest)];
        // Dropping the king on its own rook means castling, and landing is where the king ends up:
        // 60 to 63 gives 62, 60 to 56 gives 58.
        if (target.type == 3 && target.side == moving.side) landing = dest > from ? from + 2 : from - 2;
        // The standard board takes castling only as the king's own move.
        if (landing != dest && !showBoard->isLegalMove(from, dest, 0) && showBoard->isLegalMove(from, landing, 0)) {
            move.dest = landing;
        }
    }

    bool legal = false;
    bool attempted = false;
    // Coming back to the start square is no attempt, so it makes no error sound.
    if (landing != from && landing >= 0 && from >= 0) {
        attempted = true;
        bool choosing = true;
        // Asking for a legal promotion first keeps the dialog from opening for a pawn move that is
        // refused anyway.
        if (moving.type == 6 && isChessFamily(showBoard->variant) && lastRank(landing)
            && showBoard->isLegalMove(from, move.dest, 2)) {
            if (Settings::instance && Settings::instance->engine_autoQueenPromotion) {
                move.promotion = 2;
            } else {
                JeiqiPieceSelectDialog dialog(game.load(), &move, WindowServices::parentWidget());
                // The dialog writes its choice into move through the pointer. Cancelling, or
                // leaving it at 0, counts as no legal move.
                if (dialog.exec() != QDialog::Accepted || move.promotion == 0) choosing = false;
            }
        }
        // Checks the final move again, now with the corrected castling square and the chosen
        // promotion piece.
        if (choosing && showBoard->isLegalMove(move.from, move.dest, move.promotion)) {
            legal = true;
            // The item goes to landing, not to dest, so a king dropped on the rook at 63 is shown
            // on 62.
            if (piece) piece->setPos(boardG->posToPoint(landing));
        }
    }

    // The selection set here is what the next click in startDragging, or the next select key,
    // takes as its start square.
    if (landing == from) boardG->setMark_selection(from);
    else boardG->clearMarks(markTypeSelection);

    if (legal) {
        // A variation move stays in the variation and is not sent to the game's player.
        if (variationMode) {
            variation_make(move);
        } else {
            Game* g = game.load();
            Player* toMove = g ? g->playerToMove() : nullptr;
            // The game ends a local game lost when a move does not fit its
            // position: only a show board standing at the game's last
            // position may send one.
            if (toMove && showBoardAtGameEnd()) {
                toMove->humanMove(move, -1, -1);
            } else {
                legal = false;
                // The item was already placed on its new square above, so the pieces are redrawn
                // to put it back.
                showPieces();
            }
        }
        hoverPos = -1;
        boardG->clearHighlights();
    }
    if (attempted && !legal) playErrorSound();
}

// Moves a keyboard cursor over the board and lets the select key first choose a piece, then its
// target. It does nothing unless accessibility is switched on.
void Scene::accessibility_action(AccessibilityAction action)
{
    const Settings* s = Settings::instance;
    if (!s || !s->accessibility_on || !board) return;
    int cursor = boardG->cursorPos;
    const bool valid = board->isPositionValid(cursor);
    boardG->clearMarks(markTypeCursor);

    if (action == accessSelect && valid) {
        const int selected = boardG->getSelectedPos();
        if (selected >= 0 && showBoard && showBoard->isPositionValid(selected)) {
            const Piece p = showBoard->pieces[size_t(selected)];
            const int promotion = isChessFamilyPromotion(selected, cursor, p.type) ? 2 : 0;
            // An illegal target is ignored quietly and the selection stays, so another target can
            // be tried.
            if (showBoard->isLegalMove(selected, cursor, promotion)) tryMove(boardG->pieceAt(selected), selected, cursor);
        } else {
            const Piece p = pieceAt(board, cursor);
            if (!p.isEmpty() && p.side == sideToMove(board)) {
                boardG->setMark_selection(cursor);
                if (s->accessibility_voice) {
                    QString name = QString::fromStdString(board->posToCoordinateString(cursor, quorvel::moveFormat));
                    if (name.size() >= 2) {
                        // A name like e4 becomes "e 4", so that speech reads the letter and the
                        // digit apart.
                        name.insert(1, QLatin1Char(' '));
                        Sound::speak(name + QCoreApplication::translate("Scene", " selected"));
                    }
                }
            }
        }
        boardG->setMark_cursor(cursor);
        return;
    }

    if (!valid) {
        // The first key press with no valid cursor just places it near the middle: 64 squares give
        // 32. This holds for the select key as well.
        cursor = int(board->pieces.size()) / 2;
    } else {
        const int columns = board->columnCount();
        switch (action) {
        case accessLeft:
            // At the edge the cursor stays put. Without this test, stepping left from 8 would land
            // on 7, at the far end of the neighbouring row.
            if (board->getColumn(cursor) != 0) --cursor;
            break;
        case accessUp:
            // With eight columns 12 goes to 4, and from 4 the cursor no longer moves.
            if (cursor - columns >= 0) cursor -= columns;
            break;
        case accessRight:
            if (board->getColumn(cursor) != columns - 1) ++cursor;
            break;
        case accessDown:
            if (board->isPositionValid(cursor + columns)) cursor += columns;
            break;
        default:
            break;
        }
    }
    if (s->accessibility_voice) {
        const Piece p = pieceAt(board, cursor);
        const Side side = p.isEmpty() ? Side::none : p.side;
        Sound::speak(parseForSpeech(langStringSquare, p.type, side, cursor, -1, 0, true));
    }
    boardG->cursorPos = cursor;
    boardG->setMark_cursor(cursor);
}

// Runs one numbered command of the position editor. The result tells whether the number is known,
// not whether anything changed: a missing board or a refused piece still gives true, while 4 gives
// false.
bool Scene::editingDuty(int duty, int pieceType, Side side, int pos)
{
    switch (duty) {
    case 0:
        editing = true;
        return true;
    case 1:
        if (!showBoard) return true;
        showBoard->newGame(getEmptyFen(showBoard->variant));
        editingCompleteAModification();
        return true;
    case 2:
        if (!showBoard) return true;
        showBoard->newGame(std::string());
        editingCompleteAModification();
        return true;
    case 3:
        // The piece type is limited to 1 to 7 and the side to black or white before anything is
        // written, and canLocatePiece must accept the square.
        if (!showBoard || pieceType < 1 || pieceType > 7 || (side != Side::black && side != Side::white)
            || !showBoard->canLocatePiece(pieceType, side, pos)) {
            return true;
        }
        withBoardLocked(showBoard, [pos, pieceType, side](BoardCore& b) {
            b.pieces[size_t(pos)] = Piece(pieceType, side, 0);
            b._setFenComplete();
        });
        editingCompleteAModification();
        return true;
    case 5:
        if (showBoard && (side == Side::black || side == Side::white)) {
            // No piece moves, so the change is signalled without redrawing the board.
            withBoardLocked(showBoard, [side](BoardCore& b) { b.side = side; });
            emit signalEditModified();
        }
        return true;
    case 6:
        if (!showBoard) return true;
        showBoard->flip(FlipMode::vertical);
        // Each side's castle rights and the en-passant square go with the
        // mirrored pieces.
        if (auto chess = dynamic_cast<ChessBoard*>(showBoard)) {
            withBoardLocked(chess, [](ChessBoard& b) {
                std::swap(b.castleRights[0], b.castleRights[1]);
                // XOR with 56 mirrors the rank and keeps the file: 20 becomes 44. Values of 0 or
                // less are left alone.
                if (b.enpassant > 0) b.enpassant ^= 56;
                // Castle rights and the en-passant square were changed directly, so the key has to
                // be computed again to match them.
                b.hashKey = b.initHashKey();
            });
        }
        editingCompleteAModification();
        return true;
    case 7:
        if (!showBoard) return true;
        showBoard->flipPieceColors();
        editingCompleteAModification();
        return true;
    default:
        return false;
    }
}

void Scene::editingDuty(const QString& fen)
{
    if (!showBoard) return;
    showBoard->newGame(fen.toStdString());
    editingCompleteAModification();
}

// Common end of most edits. A running animation is stopped before the pieces are redrawn from
// showBoard, and the signal goes out even if there was nothing to redraw.
void Scene::editingCompleteAModification()
{
    if (game.load() && showBoard) {
        animation_stop();
        showPieces();
    }
    emit signalEditModified();
}

void Scene::changeBoardSize()
{
    boardG->setupSizes();
    boardG->update();
}
