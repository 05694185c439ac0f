/*
 * Works out preview sizes and the highlight decision from plain values, with no state between
 * calls.
 */
#include "panels/activegames/activegamerules.h"

#include <algorithm>
#include <cstdlib>

#include "core/score/enginescore.h"

namespace activegames {

QSize previewSize(int width, int height, int margin, int spacing, int count, int columns)
{
    int side = 0;
    if (count < 2) {
        side = std::min(width - 2 * margin, height - 2 * margin - 80) - 5;
    } else {
        side = (width - 2 * margin) / std::max(1, std::min(count, columns));
        // Too narrow a preview gives way to fewer columns: 800 wide, no margin, 8 of 8 columns
        // gives 100, so 800 / 180 = 4 fit and the side becomes 200.
        if (side < 180) side = width / std::max(1, (width - 2 * margin) / 180);
    }
    // 80 pixels taller than wide, for the clock and the buttons.
    return QSize(side - spacing - 10, side - spacing + 70);
}

bool highScores(const std::vector<quorvel::Hist>& history, int threshold)
{
    if (history.size() < 3) return false;
    int scored = 0;
    int hits = 0;
    for (auto it = history.rbegin(); it != history.rend() && scored < 3; ++it) {
        // Moves without a score are passed over and do not use up one of the three places.
        if (it->engineScores.empty()) continue;
        const quorvel::EngineScore& score = it->engineScores.front();
        if (score.score == quorvel::EngineScore::NoScore) continue;
        ++scored;
        if (score.mating || std::abs(score.score) >= threshold) ++hits;
    }
    return hits >= 2;
}

}  // namespace activegames
