/*
 * Formats a player's counts and the estimator's working values as one line of text; the name runs
 * straight into "#games".
 */
#include "game/tour/tourplayer.h"

#include <sstream>

namespace quorvel {

std::string TourPlayer::toString() const
{
    std::ostringstream out;
    out << name << "#games: " << gameCount << ", wdl: " << winCount << ", " << drawCount << ", " << lossCount
        << ", bayselo gramma: " << gramma << ", nextgramma: " << nextgramma << ", velo: " << velo;
    return out.str();
}

}  // namespace quorvel
