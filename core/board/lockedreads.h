#pragma once
// Reads of a board that the game's thread may be changing while the window
// shows it. Each takes the board's lock itself, so window code holds no board
// lock of its own; a null board reads as one without moves.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/types.h"

namespace quorvel {

class BoardData;

int plyCount(const BoardData* board);

struct KeyAndPlies {
    uint64_t key = 0;
    int plies = 0;
    bool operator==(const KeyAndPlies& other) const { return key == other.key && plies == other.plies; }
};
// The position key and the ply count, read together.
KeyAndPlies keyAndPlies(const BoardData* board);

// The last record; an empty one when there is none.
Hist lastRecord(const BoardData* board);

std::vector<Hist> historyCopy(const BoardData* board);

// The piece on a square; empty outside the board.
Piece pieceAt(const BoardData* board, int square);
Side sideToMove(const BoardData* board);
std::string gameComment(const BoardData* board);
std::vector<Piece> piecesCopy(const BoardData* board);

// Runs `access` on the board under its lock: for the few edits window code
// makes to a board another thread reads (the position editor's fields, a
// loaded game's result) and reads of fields of one board kind. Nothing for
// a null board.
template <class Board, class Access>
void withBoardLocked(Board* board, Access access)
{
    if (!board) return;
    std::lock_guard<std::mutex> guard(board->dataMutex);
    access(*board);
}

}  // namespace quorvel
