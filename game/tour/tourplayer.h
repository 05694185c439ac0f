#pragma once
// One player of a tournament as the statistics and the pairing see him: his
// counts, his configured rating and the rating estimate with its error bars.
#include <cstdint>
#include <string>

#include "core/base/obj.h"

namespace quorvel {

class TourPlayer : public Obj {
public:
    TourPlayer() = default;
    explicit TourPlayer(std::string name_) : name(std::move(name_)) {}

    const char* className() const override { return "TourPlayer"; }
    bool isValid() const override
    {
        return !name.empty() && gameCount >= 0 && winCount >= 0 && drawCount >= 0 && lossCount >= 0
               && gameCount == winCount + drawCount + lossCount;
    }
    std::string toString() const override;

    // Half points as whole numbers.
    int score() const { return 2 * winCount + drawCount; }

    std::string name;
    std::string scoreText = "0";
    int32_t gameCount = 0;
    int32_t winCount = 0;
    int32_t drawCount = 0;
    int32_t lossCount = 0;
    int32_t faultLossCount = 0;     // losses by illegal move, timeout or crash
    int32_t configElo = 0;          // the rating of the engine's configuration
    int32_t byeCount = 0;
    int32_t whiteGameCount = 0;
    int32_t blackGameCount = 0;

    // Working values of the rating estimator.
    double gramma = 0;
    double nextgramma = 0;
    double velo = 0;
    double veloSaved = 0;
    double veloVariance = 0;
    double veloMinus = 0;
    double veloPlus = 0;

    int32_t elo = -10000;           // -10000: not computed
    int32_t eloPlus = 0;
    int32_t eloMinus = 0;
    int32_t eloOffset = 0;
    double eloValue = -10000.0;
    double eloPlusValue = 0;
    double eloMinusValue = 0;

    // Place of the player in the list of a round being paired.
    int32_t idx = 0;
};

}  // namespace quorvel
