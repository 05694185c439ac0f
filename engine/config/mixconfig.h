#pragma once
// Engine combinations: the rule that picks the played move and one member
// entry of a combination configuration.
#include <cstdint>
#include <string>

#include <json/value.h>

namespace quorvel {

enum class MixType : int {
    rangeByScores = 0,
    rangeByMoveOrder = 1,
    rangeByPieceTotal = 2,
    random = 3,
    sequence = 4,
    highestVote = 5,
    lowestVote = 6,
    highestScore = 7,
    lowestScore = 8,
    highestDepth = 9,
    mostNodes = 10
};

constexpr int mixTypeCount = 11;

// Labels the combination editor shows, indexed by MixType.
extern const char* const mixTypeLabels[mixTypeCount];

// A bound of a member that is not set.
constexpr int32_t mixRangeUnset = 0x0fffffff;

class MixConfig {
public:
    bool load(const Json::Value& obj, MixType mixType);
    Json::Value saveToJson(MixType mixType) const;
    bool isValid(MixType mixType) const;

    std::string name;
    int32_t scoreFrom = mixRangeUnset, scoreTo = mixRangeUnset;
    int32_t pieceTotalFrom = mixRangeUnset, pieceTotalTo = mixRangeUnset;
    int32_t moveNumberFrom = mixRangeUnset, moveNumberTo = mixRangeUnset;
};

}  // namespace quorvel
