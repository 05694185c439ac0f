#include "tools/coach/coachrules.h"

#include <algorithm>

#include "core/score/enginescore.h"

namespace coachrules {

bool moverMates(const quorvel::EngineScore& moverView)
{
    return moverView.mating && moverView.score >= 0;
}

Result verdict(const quorvel::EngineScore& best, const quorvel::EngineScore& played, int limit)
{
    if (best.mating) {
        // A mate the mover had must stay a mate; against a mate the mover
        // cannot do worse than be mated, so any move is fine.
        if (best.score > 0) return moverMates(played) ? fine : blunder;
        return fine;
    }
    if (played.mating) return moverMates(played) ? fine : blunder;
    return isBlunderLoss(best.score - played.score, threshold(limit)) ? blunder : fine;
}

int threshold(int setting)
{
    return std::max(1, setting);
}

}  // namespace coachrules
