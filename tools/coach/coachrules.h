#pragma once
// How the coach judges a move from two evaluations, both seen from the side
// that moved: the engine's best line in the position before the move, and
// the line after the move actually played. The analyser's verdict and the
// panel's summary share these, so they can never disagree.
#include <cstdint>

namespace quorvel {
class EngineScore;
}

namespace coachrules {

// The coach outcome of a ply, as stored in a history record.
enum Result : int32_t {
    notCoached = 0,
    computing = 1,
    noInfo = 2,         // the engine gave no line
    matched = 3,        // the engine's first move is the move played
    fine = 4,
    blunder = 5,
    error = 6,          // the search could not run
};

// A mate score from the mover's view that the mover delivers; "mate 0"
// after the move (the opponent is mated) counts as the mover mating.
bool moverMates(const quorvel::EngineScore& moverView);

// A loss of plain centipawns that makes a blunder: more than the threshold.
inline bool isBlunderLoss(int loss, int threshold)
{
    return loss > threshold;
}

// fine or blunder. best: the line before the move; played: the line after
// it, turned to the mover's view.
Result verdict(const quorvel::EngineScore& best, const quorvel::EngineScore& played, int threshold);

// The threshold setting as used: never below 1.
int threshold(int setting);

}  // namespace coachrules
