/*
 * Converts the tournament enums to their file texts and back. Each table is indexed by the numeric
 * value of its enum, so the order of the texts must follow the enumerators, and changing a text
 * changes what existing files mean.
 */
#include "game/tour/tourtypes.h"

namespace quorvel {

namespace {

const char* const tourTypeStrings[] = {"roundrobin", "knockout", "swiss", "gauntlet", "unknown"};
const char* const shuffleTypeStrings[] = {"none", "players", "games", "carousel"};
const char* const scoreResultTypeStrings[] = {"point", "percent", "performant"};

// N is deduced from the table, so the bounds follow its length: for the four shuffle texts, 7 is
// cut to 3, "carousel", and -1 becomes "none".
template <size_t N>
std::string clampedText(const char* const (&texts)[N], int value)
{
    if (value < 0) value = 0;
    if (value >= static_cast<int>(N)) value = static_cast<int>(N) - 1;
    return texts[value];
}

template <size_t N>
int indexOf(const char* const (&texts)[N], const std::string& text, int fallback)
{
    for (size_t i = 0; i < N; ++i) {
        if (text == texts[i]) return static_cast<int>(i);
    }
    // The caller picks the fallback: unknown for a tournament type, the entry at 0 for the other
    // two enums.
    return fallback;
}

}  // namespace

std::string tourType2String(TourType type)
{
    return clampedText(tourTypeStrings, static_cast<int>(type));
}

TourType string2TourType(const std::string& text)
{
    return static_cast<TourType>(indexOf(tourTypeStrings, text, static_cast<int>(TourType::unknown)));
}

std::string shuffleType2String(ShuffleType type)
{
    return clampedText(shuffleTypeStrings, static_cast<int>(type));
}

ShuffleType string2ShuffleType(const std::string& text)
{
    return static_cast<ShuffleType>(indexOf(shuffleTypeStrings, text, 0));
}

std::string scoreResultType2String(ScoreResultType type)
{
    return clampedText(scoreResultTypeStrings, static_cast<int>(type));
}

ScoreResultType string2ScoreResultType(const std::string& text)
{
    return static_cast<ScoreResultType>(indexOf(scoreResultTypeStrings, text, 0));
}

}  // namespace quorvel
