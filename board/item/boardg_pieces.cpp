// The piece table of the board item and the pool of idle piece items.
#include <QMutexLocker>

#include "board/item/boardg.h"
#include "board/pieces/pieceg.h"
#include "board/pieces/piecesets.h"
#include "uikit/settings/settings.h"

namespace {

// Only chess pieces have items: other types would index past the sets.
bool drawable(const quorvel::Piece& piece)
{
    return piecesets::pieceIndex(piece) >= 0;
}

int poolIndex(const quorvel::Piece& piece)
{
    return piece.type + 10 * static_cast<int>(piece.side);
}

}  // namespace

void BoardG::setNewPiece(const quorvel::Piece& piece, int pos)
{
    QMutexLocker lock(&pieceMutex);
    if (pos < 0 || pos >= pieces.size()) return;
    PieceG* item = pieces[pos];
    if (item && item->getPiece() != piece) {
        returnPiece(item);
        item = nullptr;
    }
    const bool chess = quorvel::isChessFamily(variant);
    if (!piece.isEmpty() && !item && chess && drawable(piece)) {
        QVector<PieceG*>& pool = piecePool[poolIndex(piece)];
        if (!pool.isEmpty()) item = pool.takeLast();
    }
    const Settings* s = Settings::instance;
    const double scale = (s ? s->piece_scale : 100) / 100.0;
    if (item) {
        item->setParentItem(this);
        item->setPos(posToPoint(pos));
        item->setZValue(5);
        // Qt takes even an unchanged scale for a new look and drops the
        // item's pictures: every move would draw every piece again.
        if (item->scale() != scale) item->setScale(scale);
        item->show();
    } else if (chess && drawable(piece)) {
        item = new PieceGChess(piece, pos, purpose, variant, this);
        item->setZValue(5);
        item->setPos(posToPoint(pos));
        item->setScale(scale);
    }
    pieces[pos] = item;
}

void BoardG::removePieceAt(int pos)
{
    QMutexLocker lock(&pieceMutex);
    if (pos < 0 || pos >= pieces.size()) return;
    returnPiece(pieces[pos]);
    pieces[pos] = nullptr;
}

void BoardG::clearAllPieces()
{
    QMutexLocker lock(&pieceMutex);
    for (PieceG*& item : pieces) {
        returnPiece(item);
        item = nullptr;
    }
}

void BoardG::movePieceForAnimation(int from, int to)
{
    QMutexLocker lock(&pieceMutex);
    if (from < 0 || from == to || from >= pieces.size() || to < 0 || to >= pieces.size()) return;
    returnPiece(pieces[to]);
    pieces[to] = pieces[from];
    pieces[from] = nullptr;
}

// Idle items stay hidden children of the board, so whichever of the board
// and its scene goes first takes them along.
void BoardG::returnPiece(PieceG* item)
{
    if (!item) return;
    if (drawable(item->getPiece())) {
        item->hide();
        piecePool[poolIndex(item->getPiece())].append(item);
    } else {
        delete item;
    }
}

PieceG* BoardG::pieceAt(int pos) const
{
    if (pos < 0 || pos >= pieces.size()) return nullptr;
    return pieces[pos];
}

quorvel::Piece BoardG::pieceTypeAt(int pos) const
{
    const PieceG* item = pieceAt(pos);
    return item ? item->getPiece() : quorvel::Piece::emptyPiece;
}

void BoardG::clearPiecesForNewStyle()
{
    for (PieceG*& item : pieces) {
        delete item;
        item = nullptr;
    }
    for (QVector<PieceG*>& pool : piecePool) {
        qDeleteAll(pool);
        pool.clear();
    }
}

int BoardG::pooledCount(int type, quorvel::Side side) const
{
    const int index = type + 10 * static_cast<int>(side);
    if (index < 0 || index >= piecePool.size()) return 0;
    return piecePool[index].size();
}
