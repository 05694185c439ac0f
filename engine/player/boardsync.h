#pragma once
// Keeps a player's copy of a game board up to date without copying the whole
// history on every move.
#include "core/board/boardcore.h"

namespace quorvel {

// Makes target a copy of source, as cloneBoardFrom does. When target holds
// an earlier position of the same game, only the moves played since are made
// on it and only the records from its last one on are copied; otherwise (a
// take-back, another game, another variant) the whole board is copied.
// Takes both boards' locks; returns the board to use, which may be new.
BoardCore* catchUpBoard(BoardCore* target, const BoardCore* source);

}  // namespace quorvel
