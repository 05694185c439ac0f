#pragma once
// The position a recorded move was played in, on the coach's own board copy.

namespace quorvel {
class BoardCore;
}

namespace coachboard {

// Takes the last record of the board's history back, so that the board
// stands where that record's move was played. A game keeps its side lines
// between the main line's records, and a plain take-back of a side line's
// first move, or of a move that follows a side line, leaves the squares on
// another line: the board is then rebuilt as the one line up to the record.
// False when that line cannot be made again (the board is then unusable).
bool takeBackOnItsLine(quorvel::BoardCore& board);

}  // namespace coachboard
