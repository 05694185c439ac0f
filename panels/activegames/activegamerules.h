#pragma once
// The sizing and highlight rules of the active-games grid, apart from the
// widgets so they can be checked on their own.
#include <QSize>

#include <vector>

#include "core/base/types.h"

namespace activegames {

// The minimum size of one preview in a scroll area of width x height with
// the grid's margin and spacing, `count` previews and `columns` per row.
QSize previewSize(int width, int height, int margin, int spacing, int count, int columns);

// True when at least two of the last three scored moves reach the
// threshold (centipawns) or are mates; a history under three plies never.
bool highScores(const std::vector<quorvel::Hist>& history, int threshold);

// The previews shown at most: the limit when it is on, else no limit.
constexpr int noLimit = 0x0FFFFFFF;
inline int gameLimit(bool limitMode, int limitGameMax)
{
    return limitMode ? limitGameMax : noLimit;
}

}  // namespace activegames
