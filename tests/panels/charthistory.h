#pragma once
// Histories with engine scores for the chart tests: one record per entry,
// white first, white's scores from player 7 and black's from player 8.
#include <vector>

#include "core/base/types.h"

namespace qvgtest {

struct ScoreSpec {
    int score = 0;
    int depth = 10;
    int time = 100;
    long long nodes = 1000;
    long long nps = 0;
    int tbhits = -1;
    bool mate = false;
    int win = 0, draw = 0, loss = 0;
};

inline std::vector<quorvel::Hist> scoredHistory(const std::vector<ScoreSpec>& specs)
{
    std::vector<quorvel::Hist> out;
    for (size_t i = 0; i < specs.size(); ++i) {
        const auto& s = specs[i];
        quorvel::Hist h;
        const bool white = i % 2 == 0;
        h.move = quorvel::MoveFull(static_cast<int>(i % 64), static_cast<int>((i + 8) % 64), 0,
                                   quorvel::Piece(6, white ? quorvel::Side::white : quorvel::Side::black));
        quorvel::EngineScore e;
        e.score = s.score;
        e.depth = s.depth;
        e.time = s.time;
        e.nodes = s.nodes;
        e.nps = s.nps;
        e.tbhits = s.tbhits;
        e.mating = s.mate;
        e.win = s.win;
        e.draw = s.draw;
        e.loss = s.loss;
        e.id = white ? 7 : 8;
        h.engineScores.push_back(e);
        out.push_back(h);
    }
    return out;
}

}  // namespace qvgtest
