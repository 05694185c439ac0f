/*
 * Maps a variant to its board class and copies boards through clone, either into a fresh object or
 * into a matching existing one.
 */
#include "core/board/boardfactory.h"

#include "core/board/chessboard960.h"

namespace quorvel {

void standardiseVariant(ChessVariant& variant)
{
    if (variant != ChessVariant::standard && variant != ChessVariant::chess960) variant = ChessVariant::standard;
}

BoardCore* createBoard(ChessVariant variant)
{
    if (variant == ChessVariant::standard) return new ChessBoard();
    return new ChessBoard960();
}

BoardCore* createBoard(const BoardCore* board)
{
    if (!board) return nullptr;
    if (board->variant == ChessVariant::chess960) {
        // The variant field does not prove the object's class, so a board whose field and type
        // disagree gives null.
        if (!dynamic_cast<const ChessBoard960*>(board)) return nullptr;
        auto copy = new ChessBoard960();
        copy->clone(board);
        return copy;
    }
    if (board->variant == ChessVariant::standard) {
        if (!dynamic_cast<const ChessBoard*>(board)) return nullptr;
        auto copy = new ChessBoard();
        copy->clone(board);
        return copy;
    }
    return nullptr;
}

BoardCore* cloneBoardFrom(const BoardCore* source)
{
    if (!source) return nullptr;
    // Selecting by variant means one that is neither standard nor chess960 still gets a
    // ChessBoard960, where the pointer overload returns null.
    auto board = createBoard(source->variant);
    board->clone(source);
    return board;
}

BoardCore* cloneBoardFrom(BoardCore* target, const BoardCore* source)
{
    if (!source) return target;
    if (target && target->variant == source->variant) {
        target->clone(source);
        return target;
    }
    // The old target pointer is dead from here on; callers must continue with the returned one.
    delete target;
    return cloneBoardFrom(source);
}

}  // namespace quorvel
