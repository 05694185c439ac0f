#pragma once
// Colour-split results of one ordered pair of players, keyed by the first
// name, "-" and the second name; the view is the first player's.
#include <cstdint>

namespace quorvel {

struct MatchDetail {
    int32_t whiteWinsAsWhite = 0;   // first player had white, white won
    int32_t drawsAsWhite = 0;
    int32_t blackWinsAsWhite = 0;
    int32_t whiteWinsAsBlack = 0;   // first player had black, white won
    int32_t drawsAsBlack = 0;
    int32_t blackWinsAsBlack = 0;
    int32_t gameCount = 0;          // results added for the pair (either key)

    // Working values of the rating estimator: the virtual draws of its
    // prior, with the first player white and with the second player white.
    double virtualDrawsAsWhite = 0;
    double virtualDrawsAsBlack = 0;
};

}  // namespace quorvel
