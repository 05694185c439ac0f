#pragma once
// Keeps a player's copy of a game board up to date without copying the whole
// history on every move.
#include "core/board/boardcore.h"

namespace quorvel {

// What the records made or refreshed by a catch-up take from the game's.
enum class RecordCopy {
    whole,      // every field, as cloneBoardFrom copies them
    // What playing on and taking back need (moves, their texts, keys,
    // counters, line stamps); comments and engine and coach scores stay
    // out: a player's board never reads them, and copying the scores of
    // every move costs allocations on each refresh.
    play,
};

// Makes target a copy of source, as cloneBoardFrom does. When target holds
// an earlier position of the same game, only the moves played since are made
// on it and only the records from its last one on are copied (as `copy`
// says); otherwise (a take-back, another game, another variant) the whole
// board is copied. Takes both boards' locks; returns the board to use, which
// may be new.
BoardCore* catchUpBoard(BoardCore* target, const BoardCore* source, RecordCopy copy = RecordCopy::whole);

}  // namespace quorvel
