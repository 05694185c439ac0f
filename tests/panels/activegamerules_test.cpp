// Sizes and highlight of the active-games grid.
#include <gtest/gtest.h>

#include "core/score/enginescore.h"
#include "panels/activegames/activegamerules.h"

namespace {

// Checks the pure sizing, highlight and limit rules of the active-games grid, with no widgets and
// no event loop. The size and highlight tests walk a table of inputs and expected results, and a
// failing row names itself in the message. Histories for the highlight rule are built from two
// small helpers, one for a move with an engine score and one for a move without.
struct SizeCase {
    int width, height, margin, spacing, count, columns;
    int side;
};

TEST(ActiveGameRules, PreviewSizes)
{
    const SizeCase cases[] = {
        // One game: the smaller of the inner width and the inner height less 80, minus 5.
        {400, 300, 0, 0, 1, 2, 215},
        {200, 600, 0, 0, 1, 2, 195},
        {400, 300, 5, 0, 0, 2, 205},
        // Five games in two columns, 400 wide: 200 each.
        {400, 300, 0, 0, 5, 2, 200},
        {400, 300, 0, 4, 5, 2, 200},
        // Fewer games than columns share the width among themselves.
        {600, 300, 0, 0, 2, 3, 300},
        // Below 180 the side becomes width / (inner width / 180).
        {300, 300, 0, 0, 5, 2, 300},
        {400, 300, 0, 0, 5, 3, 200},
        {100, 300, 0, 0, 5, 2, 100},
        {740, 300, 0, 0, 8, 8, 185},
    };
    for (const SizeCase& c : cases) {
        const QSize size = activegames::previewSize(c.width, c.height, c.margin, c.spacing, c.count, c.columns);
        // The side is that of a square cell; the preview is always 80 taller than wide. With side
        // 200 and spacing 4 it is 186 by 266.
        EXPECT_EQ(size, QSize(c.side - c.spacing - 10, c.side - c.spacing + 70))
            << c.width << "x" << c.height << " n=" << c.count << " cols=" << c.columns;
    }
}

// For a mate, score holds the signed distance and not a value in centipawns.
quorvel::Hist scoredMove(int score, bool mate = false)
{
    quorvel::Hist hist;
    quorvel::EngineScore line;
    line.depth = 10;
    line.score = score;
    line.mating = mate;
    hist.engineScores.push_back(line);
    return hist;
}

quorvel::Hist plainMove()
{
    return quorvel::Hist();
}

TEST(ActiveGameRules, HighScoresNeedTwoOfTheLastThreeScoredMoves)
{
    using History = std::vector<quorvel::Hist>;
    struct Case {
        const char* name;
        History history;
        bool framed;
    };
    const int threshold = 300;
    // Hits are compared by absolute value and the threshold itself counts. Fewer than three scored
    // moves never frame, even if both are hits.
    const Case cases[] = {
        {"+350 +120 -400", {scoredMove(350), scoredMove(120), scoredMove(-400)}, true},
        {"+350 +120 +80", {scoredMove(350), scoredMove(120), scoredMove(80)}, false},
        {"two moves", {scoredMove(900), scoredMove(900)}, false},
        {"exactly the threshold", {scoredMove(0), scoredMove(300), scoredMove(-300)}, true},
        {"mates count whatever their distance", {scoredMove(10), scoredMove(3, true), scoredMove(-2, true)}, true},
        {"unscored moves are skipped",
         {scoredMove(500), scoredMove(500), plainMove(), scoredMove(quorvel::EngineScore::NoScore), scoredMove(50)},
         true},
        {"only the last three scored count",
         {scoredMove(500), scoredMove(500), scoredMove(10), scoredMove(10), scoredMove(400)},
         false},
        {"no scores at all", {plainMove(), plainMove(), plainMove()}, false},
        {"one hit", {plainMove(), scoredMove(1000), plainMove()}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(activegames::highScores(c.history, threshold), c.framed) << c.name;
}

TEST(ActiveGameRules, TheLimit)
{
    EXPECT_EQ(activegames::gameLimit(true, 3), 3);
    // With the limit off, the maximum passed in is ignored.
    EXPECT_EQ(activegames::gameLimit(false, 3), 0x0FFFFFFF);
}

}  // namespace
