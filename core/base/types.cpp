/*
 * Defines the shared move formats and the default score, built on first use, that empty
 * CoachScores return.
 */
#include "core/base/types.h"

namespace quorvel {

MoveFormat moveFormat{0, false, {'+', '-', '=', '*'}};
MoveFormat moveFormat_ucci{0, false, {'+', '-', '=', '*'}};
MoveFormat moveFormat_wiki{1, false, {'+', '-', '=', '*'}};

const EngineScore& CoachScores::none()
{
    static const EngineScore empty;
    return empty;
}

}  // namespace quorvel
