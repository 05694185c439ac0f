// What is drawn over the pieces after each step: last-move marks, checks and
// threats, the arrows other parts ask for, legal-move highlights, the drag
// of a piece, board pictures and move texts.
#include <QCursor>
#include <QDrag>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

using quorvel::BoardCore;
using quorvel::Hist;
using quorvel::MoveFull;
using quorvel::Side;

namespace {

// Side::none also gives white; black comes back only for white.
Side other(Side side) { return side == Side::white ? Side::black : Side::white; }

// A null board or a negative square gives false before the board is asked, so callers can pass -1
// for "no square".
bool validSquare(const BoardCore* b, int square)
{
    return b && square >= 0 && b->isPositionValid(square);
}

// A random id for an arrow; never negative.
int randomArrowId() { return rand() & 0x3fffffff; }

}  // namespace

// Meant to run after a step. The last-move, check and threat marks are drawn anew, then the hover,
// cursor and selection marks of the former position go, even when there is no showBoard and the
// first call returns at once.
void SceneBasic::showHelpers()
{
    showLastMoveMarks();
    boardG->hoverAtPos(-1);
    boardG->clearMarks(markTypeCursor);
    boardG->clearMarks(markTypeSelection);
}

// Check and threats are both found from one list of generated moves. A move that hits a king gives
// the check mark; a move that hits another enemy piece counts as a threat when the attacker is the
// cheaper piece or the target cannot be legally recaptured.
void SceneBasic::showLastMoveMarks()
{
    if (!showBoard) return;
    boardG->clearArrows_exceptUserArrow();
    boardG->clearBubbles();
    boardG->removeNumberTags();

    const int ply = quorvel::plyCount(showBoard);
    if (ply == 0) {
        boardG->clearMarks(markTypeMove);
    } else {
        // The move comes from showBoard, but its evaluation symbol is read from board at the same
        // index. If board is missing or shorter, the default record stays and no tag is drawn.
        Hist last = showBoard->getHistAt(ply - 1);
        boardG->setMark_move(last.move);
        Hist record;
        if (board && quorvel::plyCount(board) >= ply) record = board->getHistAt(ply - 1);
        if (record.mes != quorvel::MoveEvaluationSymbol::none)
            boardG->showNumberTag(last.move.dest,
                                  QString::fromStdString(quorvel::moveEvaluationSymbol2String(record.mes)));
    }

    const Settings* s = Settings::instance;
    const bool threatPieces = s && s->threat_pieces;
    const bool threatMoves = s && s->threat_moves;
    const bool threats = threatPieces || threatMoves;

    // The opponent's moves are always needed, since they show whether the side to move is in
    // check. The side to move's own moves are added only when threats are displayed, and the loop
    // below needs both in the same list.
    const Side toMove = showBoard->side;
    std::vector<MoveFull> moves;
    showBoard->gen(moves, other(toMove));
    if (threats) showBoard->gen(moves, toMove);

    int kingSquare[2] = {-1, -1};   // by side: black 0, white 1
    QList<int> threatened;
    QList<MoveFull> threatMoveList;
    std::unique_ptr<BoardCore> scratch;

    // Only moves that land on an enemy piece pass the first two tests; quiet moves and bad target
    // squares are skipped.
    for (const MoveFull& m : moves) {
        if (m.dest < 0 || m.dest >= static_cast<int>(showBoard->pieces.size())) continue;
        const quorvel::Piece target = quorvel::pieceAt(showBoard, m.dest);
        if (target.isEmpty() || target.side == m.piece.side || target.side == Side::none) continue;
        // A hit on a king is a check and never enters the threatened list. It still gets an arrow
        // when the king belongs to the side to move.
        if (target.type == quorvel::KING) {
            kingSquare[target.side == Side::white ? 1 : 0] = m.dest;
            if (target.side == toMove) threatMoveList.append(m);
            continue;
        }
        if (!threats) continue;
        bool isThreat = false;
        // A cheaper attacker is a threat even if the target is defended, so the costly trial on a
        // board copy is left out.
        if (showBoard->isValueSmaller(m.piece.type, target.type)) {
            isThreat = true;
        } else {
            // The capture is tried on a copy, so showBoard is never altered. The copy is made
            // once, when first needed, and refreshed for each later trial.
            if (!scratch) scratch.reset(quorvel::Game::cloneBoardFrom(nullptr, showBoard));
            else scratch->clone(showBoard);
            scratch->_make(m);
            // A capture that leaves the attacker's own king in check could not be played, so it is
            // no threat.
            if (!scratch->_isIncheck(m.piece.side)) {
                std::vector<MoveFull> replies;
                scratch->_gen(replies, target.side);
                bool recapture = false;
                // One legal reply onto the same square is enough to call the piece defended. A
                // queen hitting a defended pawn is thus no threat, while a rook hitting an
                // undefended knight is one.
                for (const MoveFull& r : replies) {
                    if (r.dest != m.dest) continue;
                    scratch->_make(r);
                    // Legality has to be read while the reply is still on the board, before it is
                    // taken back.
                    const bool legal = !scratch->_isIncheck(target.side);
                    scratch->_takeBack();
                    if (legal) {
                        recapture = true;
                        break;
                    }
                }
                isThreat = !recapture;
            }
            scratch->_takeBack();
        }
        if (isThreat) {
            // Two attackers of one piece give one marked square but two arrows. Pieces of both
            // sides are marked, yet arrows are kept only for attacks on the side to move.
            if (!threatened.contains(m.dest)) threatened.append(m.dest);
            if (target.side == toMove) threatMoveList.append(m);
        }
    }

    // One square carries the check mark; black's is taken first if both entries are set.
    if (kingSquare[0] < 0 && kingSquare[1] < 0)
        boardG->clearMarks(markTypeCheck);
    else
        boardG->setMark(kingSquare[0] >= 0 ? kingSquare[0] : kingSquare[1], markTypeCheck);

    if (threatened.isEmpty())
        boardG->clearMarks(markTypeThreat);
    else
        boardG->setMarks(threatened, markTypeThreat);

    // threatMoves can be true only when the settings exist, so s is not null here.
    if (threatMoves) {
        for (const MoveFull& m : threatMoveList)
            boardG->showArrow(randomArrowId(), m.from, m.dest, s->threat_moveColor, 0, true, arrowTypeThreat);
    }
}

void SceneBasic::addUserMask()
{
    if (!game || !validSquare(showBoard, userFromPos)) return;
    boardG->setMarks(QList<int>{userFromPos}, markTypeUser, UiLib::colorWithAlpha(userMaskColor), Qt::black);
}

// The end square is remembered, so repeated calls for the same square draw nothing. The id is made
// once and reused while it stays non-negative, so a changed target does not use a new arrow id.
void SceneBasic::showUserArrow(int toPos)
{
    if (toPos == userToPos || !validSquare(showBoard, userFromPos)) return;
    userToPos = toPos;
    if (userArrowId < 0) userArrowId = randomArrowId();
    boardG->showArrow(userArrowId, userFromPos, toPos, userArrowColor, 0, true, arrowTypeUser);
}

// Squares are not checked here, unlike for user and temporary arrows, and each call uses a fresh
// id.
void SceneBasic::showMoveArrow(int from, int to, unsigned colour)
{
    boardG->showArrow(randomArrowId(), from, to, colour, 0, true, arrowTypeMove);
}

// With ms of zero or less no timer starts, and the arrow stays until something else clears it,
// such as the next showLastMoveMarks.
void SceneBasic::showTempArrow(int from, int to, unsigned colour, int ms)
{
    if (from == to || !validSquare(showBoard, from) || !validSquare(showBoard, to)) return;
    const int id = randomArrowId();
    boardG->showArrow(id, from, to, colour, 0, true, arrowTypeTemporary);
    if (ms > 0) {
        // The timer is bound to this scene, so it does not fire after the scene is gone. It clears
        // by id and leaves other arrows alone.
        QTimer::singleShot(ms, this, [this, id]() {
            if (boardG) boardG->clearArrows(id);
        });
    }
}

// Gives the target squares of the legal moves from pos, asked for the side to move. The list is
// empty for a bad or empty square, and also while isShowBehind() holds unless always is set.
QList<int> SceneBasic::genHighlights(int pos, bool always)
{
    QList<int> list;
    if (!validSquare(showBoard, pos)) return list;
    if (quorvel::pieceAt(showBoard, pos).isEmpty()) return list;
    if (!always && isShowBehind()) return list;
    std::vector<MoveFull> moves;
    showBoard->genLegal(moves, showBoard->side, pos, -1, 0);
    for (const MoveFull& m : moves) list.append(m.dest);
    return list;
}

// The cursor is mapped from the screen to the last view and then to the scene, with fractions cut
// off: 12.9 becomes 12. Without a view the result is (0, 0).
QPoint SceneBasic::getMousePointOnScene() const
{
    const QList<QGraphicsView*> list = views();
    if (list.isEmpty()) return QPoint();
    QGraphicsView* view = list.last();
    const QPointF p = view->mapToScene(view->mapFromGlobal(QCursor::pos()));
    return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

int SceneBasic::getMouseChessPos() const
{
    return boardG->pointToPos(getMousePointOnScene());
}

// Running animations are stopped first, because exec() does not return until the drag has ended.
void SceneBasic::startDragging(int pieceType, Side side)
{
    if (!workingCheck()) return;
    emit signalAnimationStop();
    auto* drag = new QDrag(this);
    drag->setMimeData(new QMimeData);
    const quorvel::ChessVariant variant = board ? board->variant : boardG->getChessVariant();
    QPixmap pixmap = PieceG::_createPiecePixmap(variant, quorvel::Piece(pieceType, side), boardG->getCellWidth(),
                                                boardG->getPurpose());
    const QList<QGraphicsView*> list = views();
    if (!list.isEmpty() && !pixmap.isNull()) {
        QGraphicsView* view = list.last();
        // The piece is measured as the view shows it, zoom included, and enlarged by a fifth. A
        // piece 50 wide on a screen of ratio 2 gives w = 60 and a pixmap of 120 pixels, which
        // still counts as 60 wide.
        const QRect mapped = view->mapFromScene(QRectF(0, 0, pixmap.width(), pixmap.height())).boundingRect();
        const int w = static_cast<int>(mapped.width() * 1.2);
        const int h = static_cast<int>(mapped.height() * 1.2);
        // Drawn in the screen's own pixels, so the piece stays sharp and its size on a scaled screen.
        const qreal ratio = view->devicePixelRatioF();
        if (w > 0 && h > 0) {
            pixmap = pixmap.scaled(QSize(w, h) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(ratio);
        }
    }
    drag->setPixmap(pixmap);
    // The hot spot is in logical units, so the pixel size is divided by the ratio first; otherwise
    // the piece would hang off the cursor on a scaled screen.
    const QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatioF();
    drag->setHotSpot(QPoint(int(logical.width() / 2), int(logical.height() / 2)));
    drag->exec(Qt::MoveAction);
}

void SceneBasic::dropPiece(PieceG* piece, int from, int to)
{
    boardG->hoverAtPos(-1);
    if (piece && to >= 0) tryMove(piece, from, to);
}

// The caller owns the returned pixmap and must delete it. The transparent fill is needed because a
// new pixmap starts with undefined content.
QPixmap* SceneBasic::getBoardPimap(int)
{
    const QRect rect = boardG->getItemRect();
    auto* pixmap = new QPixmap(rect.width() + 1, rect.height() + 1);
    pixmap->fill(Qt::transparent);
    QPainter painter(pixmap);
    render(&painter, QRectF(pixmap->rect()), QRectF(boardG->mapRectToScene(QRectF(rect))), Qt::KeepAspectRatio);
    return pixmap;
}

// showBoard tells which ply is current, while the text comes from board's record. The counters are
// set up before the record is copied, since the move number is taken from that copy.
QString SceneBasic::currentMoveString(bool withNumber) const
{
    const int ply = quorvel::plyCount(showBoard);
    if (ply < 1 || quorvel::plyCount(board) < ply) return QString();
    board->setupPlyCounters();
    return moveString(board->getHistAt(ply - 1), withNumber);
}

// Plies count from 1, so ply 1 reads record 0; a ply outside the history gives an empty string.
QString SceneBasic::moveString(int ply, bool withNumber) const
{
    if (ply < 1 || ply > quorvel::plyCount(board)) return QString();
    board->setupPlyCounters();
    return moveString(board->getHistAt(ply - 1), withNumber);
}

QString SceneBasic::moveString(const Hist& hist, bool withNumber) const
{
    if (!board) return QString();
    const int notation = Settings::instance ? Settings::instance->notation : 0;
    const QString text = QString::fromStdString(
        board->toString(hist, static_cast<quorvel::Notation>(notation), quorvel::moveFormat));
    if (!withNumber || hist.plyCounter < 0) return text;
    // A plyCounter of 4 gives "3." and, for a black move, 5 gives "3. ..."; a negative counter
    // leaves the number out.
    QString prefix = QString("%1.").arg(hist.plyCounter / 2 + 1);
    if (hist.move.piece.side == Side::black) prefix += " ...";
    return prefix + " " + text;
}

// The rook starts three squares beyond the king's start on the higher side or four on the lower,
// and lands midway along the king's path. A king going from 60 to 62 moves the rook from 63 to 61;
// going to 58 moves it from 56 to 59.
QPair<int, int> SceneBasic::castlingRookMove(int kingFrom, int kingTo) const
{
    const int rookFrom = kingTo > kingFrom ? kingFrom + 3 : kingFrom - 4;
    return qMakePair(rookFrom, (kingFrom + kingTo) / 2);
}
