/*
 * Reads, writes and checks one member of an engine combination, whose single "range" pair in JSON
 * lands in one of three bound pairs. The object does not remember its MixType, so the caller
 * passes it to load, isValid and saveToJson and has to pass the same one, or the bounds are looked
 * for in a pair that was not filled. load skips a range it cannot read, and isValid then decides
 * whether the entry is usable.
 */
#include "engine/config/mixconfig.h"

#include "core/base/jsonfields.h"

namespace quorvel {

// The position is the enum number, so index 3 is MixType::random. A forgotten label still compiles
// and leaves a null pointer at the end.
const char* const mixTypeLabels[mixTypeCount] = {
    "Range by scores",
    "Range by move order",
    "Range by piece total",
    "Random",
    "Sequence",
    "The highest vote",
    "The lowest vote",
    "The highest score",
    "The lowest score",
    "The highest depth",
    "The most nodes"
};

bool MixConfig::load(const Json::Value& obj, MixType mixType)
{
    if (!obj.isObject() || !obj.isMember("name")) {
        return false;
    }
    // A name of another kind reads as none: the combination is then invalid.
    name = JsonFields::textOf(obj, "name");

    const Json::Value& range = obj["range"];
    // A range that fails this test is skipped and the bounds keep what they held, which is unset
    // in a fresh object.
    if (range.isArray() && range.size() >= 2
        && range[0].isNumeric() && range[0].isConvertibleTo(Json::intValue)
        && range[1].isNumeric() && range[1].isConvertibleTo(Json::intValue)) {
        const int32_t from = range[0].asInt(), to = range[1].asInt();
        switch (mixType) {
        case MixType::rangeByScores:
            scoreFrom = from; scoreTo = to;
            break;
        case MixType::rangeByMoveOrder:
            moveNumberFrom = from; moveNumberTo = to;
            break;
        case MixType::rangeByPieceTotal:
            pieceTotalFrom = from; pieceTotalTo = to;
            break;
        default:
            break;
        }
    }
    return true;
}

Json::Value MixConfig::saveToJson(MixType mixType) const
{
    Json::Value obj;
    obj["name"] = name;

    auto writeRange = [&obj](int32_t from, int32_t to) {
        Json::Value range(Json::arrayValue);
        range.append(from);
        range.append(to);
        obj["range"] = range;
    };
    switch (mixType) {
    case MixType::rangeByScores: writeRange(scoreFrom, scoreTo); break;
    case MixType::rangeByMoveOrder: writeRange(moveNumberFrom, moveNumberTo); break;
    case MixType::rangeByPieceTotal: writeRange(pieceTotalFrom, pieceTotalTo); break;
    default: break;
    }
    return obj;
}

bool MixConfig::isValid(MixType mixType) const
{
    if (name.empty()) {
        return false;
    }
    auto setAndNotNegative = [](int32_t from, int32_t to) {
        // The unset mark is itself positive, so the sign test alone would let it pass.
        return from != mixRangeUnset && to != mixRangeUnset && from >= 0 && to >= 0;
    };
    switch (mixType) {
    case MixType::rangeByScores:
        // Scores may be negative: -50 to 120 is accepted.
        return scoreFrom != mixRangeUnset && scoreTo != mixRangeUnset;
    case MixType::rangeByMoveOrder:
        return setAndNotNegative(moveNumberFrom, moveNumberTo);
    case MixType::rangeByPieceTotal:
        return setAndNotNegative(pieceTotalFrom, pieceTotalTo);
    default:
        return true;
    }
}

}  // namespace quorvel
