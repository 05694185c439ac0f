#pragma once
// The board factory: which board class serves which variant. Only standard
// chess has a board of its own; every other variant plays on the Chess960
// board. The games library's Game::createBoard/cloneBoardFrom forward here.
#include "core/base/enums.h"

namespace quorvel {

class BoardCore;

// Any variant other than standard and chess960 becomes standard.
void standardiseVariant(ChessVariant& variant);

// A new board the caller owns: ChessBoard for standard, ChessBoard960 for
// every other variant. Empty squares and history until newGame or setFen.
BoardCore* createBoard(ChessVariant variant);

// A new board holding a copy of board: ChessBoard960 for a chess960 board,
// ChessBoard for a standard one, null for any other variant (or null board).
BoardCore* createBoard(const BoardCore* board);

// A new board of the source's kind holding a copy of it (null for null).
BoardCore* cloneBoardFrom(const BoardCore* source);

// Copies into target when it exists and has the source's variant; otherwise
// deletes target and makes a new board. Returns the board holding the copy.
BoardCore* cloneBoardFrom(BoardCore* target, const BoardCore* source);

}  // namespace quorvel
