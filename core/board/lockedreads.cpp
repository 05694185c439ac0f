/*
 * Copies facts out of a board while holding its dataMutex, so the caller keeps a value that later
 * moves cannot change. Each function tests for null before locking, since the mutex lives inside
 * the board, and returns by value, so the copy is complete before the guard lets go. A std::mutex
 * must not be locked twice by one thread, so call none of these with that board's lock held.
 */
#include "core/board/lockedreads.h"

#include <mutex>

#include "core/board/boardcore.h"

namespace quorvel {

int plyCount(const BoardData* board)
{
    if (!board) return 0;
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return static_cast<int>(board->histList.size());
}

KeyAndPlies keyAndPlies(const BoardData* board)
{
    if (!board) return {};
    std::lock_guard<std::mutex> guard(board->dataMutex);
    // One lock covers both fields, so the pair describes one moment.
    return {board->hashKey, static_cast<int>(board->histList.size())};
}

Hist lastRecord(const BoardData* board)
{
    if (!board) return Hist();
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return board->histList.empty() ? Hist() : board->histList.back();
}

std::vector<Hist> historyCopy(const BoardData* board)
{
    if (!board) return {};
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return board->histList;
}

Piece pieceAt(const BoardData* board, int square)
{
    if (!board || square < 0) return Piece::emptyPiece;
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return static_cast<size_t>(square) < board->pieces.size() ? board->pieces[static_cast<size_t>(square)]
                                                              : Piece::emptyPiece;
}

Side sideToMove(const BoardData* board)
{
    if (!board) return Side::none;
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return board->side;
}

std::vector<Piece> piecesCopy(const BoardData* board)
{
    if (!board) return {};
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return board->pieces;
}

std::string gameComment(const BoardData* board)
{
    if (!board) return std::string();
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return board->gameComment;
}

}  // namespace quorvel
