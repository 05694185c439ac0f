/*
 * Checks the rating estimate that the Elo constructor computes from an EloTable and writes back
 * into that same table. makeTable turns a list of games into player counts and pair entries, an
 * Elo object is built on the table, and the tests then read ratings and error bars from its
 * players. The cases cover reference values, symmetry, an early stop through a flag, pairs stored
 * from one side, and players without opponents.
 */
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/stats/elo.h"

using namespace quorvel;

namespace {

// The names are plain pointers, so the strings behind them must outlive the list of games.
struct GameResult {
    const char* white;
    const char* black;
    double whiteScore;   // 1, 0.5 or 0
};

// Fills the table the way the tournament statistics add finished games.
EloTable makeTable(const std::vector<std::string>& names, const std::vector<GameResult>& games)
{
    EloTable t;
    for (const auto& n : names) {
        EloPlayer p;
        p.name = n;
        t.players.push_back(p);
    }
    for (const auto& g : games) {
        for (auto& p : t.players) {
            if (p.name == g.white || p.name == g.black) ++p.gameCount;
        }
        // Each game is entered twice, once from each player's view. If A beats B with White, "A-B"
        // gains a whiteWinsAsWhite and "B-A" a whiteWinsAsBlack.
        MatchDetail& asWhite = t.matchDetailMap[std::string(g.white) + "-" + g.black];
        MatchDetail& asBlack = t.matchDetailMap[std::string(g.black) + "-" + g.white];
        if (g.whiteScore == 1) {
            ++asWhite.whiteWinsAsWhite;
            ++asBlack.whiteWinsAsBlack;
        } else if (g.whiteScore == 0) {
            ++asWhite.blackWinsAsWhite;
            ++asBlack.blackWinsAsBlack;
        } else {
            ++asWhite.drawsAsWhite;
            ++asBlack.drawsAsBlack;
        }
        ++asWhite.gameCount;
        ++asBlack.gameCount;
    }
    return t;
}

// scaled is velo times eloScale: for A in the first case, 68.954858 * 0.925497 gives 63.817.
struct Expected {
    const char* name;
    double velo, scaled, minus, plus;   // minus/plus scaled, as the report shows them
};

// Reference values from an independent direct maximisation of the model's
// likelihood (A = 32.8, D = 97.3, prior 2) and its exact distribution.
struct EloCase {
    const char* title;
    std::vector<std::string> names;
    std::vector<GameResult> games;
    std::vector<Expected> expected;
};

// Other tests pick cases by index, 0 for the 75 percent match and 2 for the three players, so new
// cases belong at the end.
const std::vector<EloCase> eloCases = {
    // A scores 6/8 (75%): the draw model and the prior's two virtual draws
    // pull the gap to about 128 points, not the plain logistic 190.8.
    {"75 percent",
     {"A", "B"},
     {{"A", "B", 1}, {"A", "B", 1}, {"A", "B", 1}, {"A", "B", 0.5},
      {"B", "A", 0}, {"B", "A", 0}, {"B", "A", 0.5}, {"B", "A", 1}},
     {{"A", 68.954858, 63.817486, 87.652540, 101.520336},
      {"B", -68.954858, -63.817486, 101.520336, 87.652540}}},
    {"each wins with white",
     {"A", "B"},
     {{"A", "B", 1}, {"B", "A", 1}},
     {{"A", 0, 0, 144.959743, 144.959743}, {"B", 0, 0, 144.959743, 144.959743}}},
    {"three players",
     {"A", "B", "C"},
     {{"A", "B", 1}, {"B", "A", 0.5}, {"A", "C", 1}, {"C", "A", 0}, {"B", "C", 0.5},
      {"C", "B", 1}, {"B", "C", 1}, {"A", "B", 0.5}, {"C", "A", 0.5}},
     {{"A", 76.379104, 70.688601, 121.513051, 137.020530},
      {"B", -23.352603, -21.612755, 129.848098, 125.098179},
      {"C", -53.026501, -49.075846, 138.972679, 127.084176}}},
};

// The reference points into the table and is valid until its player list changes. An unknown name
// throws, so a typing error fails the test instead of comparing the wrong player.
const EloPlayer& player(const EloTable& t, const std::string& name)
{
    for (const auto& p : t.players) {
        if (p.name == name) return p;
    }
    throw std::runtime_error("no player " + name);
}

}  // namespace

TEST(EloEstimate, MatchesReferenceRatingsAndErrorBars)
{
    for (const auto& c : eloCases) {
        SCOPED_TRACE(c.title);
        EloTable t = makeTable(c.names, c.games);
        Elo elo(&t, nullptr);
        // With D = 97.3 and x = 10^(-97.3/400), about 0.57115, the expected scale equals 4x / (1 +
        // x)^2, about 0.9255.
        EXPECT_NEAR(elo.eloScale, 0.9254965912453219, 1e-12);
        for (const auto& e : c.expected) {
            SCOPED_TRACE(e.name);
            const EloPlayer& p = player(t, e.name);
            EXPECT_NEAR(p.velo, e.velo, 0.02);
            EXPECT_NEAR(p.eloValue, e.scaled, 0.02);
            EXPECT_NEAR(p.eloMinusValue, e.minus, 0.05);
            EXPECT_NEAR(p.eloPlusValue, e.plus, 0.05);
            // Rounded to the nearest point, halves away from zero.
            EXPECT_EQ(p.elo, static_cast<int>(std::lround(p.eloValue)));
            EXPECT_EQ(p.eloPlus, static_cast<int>(std::lround(p.eloPlusValue)));
            EXPECT_EQ(p.eloMinus, static_cast<int>(std::lround(p.eloMinusValue)));
            EXPECT_EQ(p.eloOffset, 0);
        }
    }
}

TEST(EloEstimate, RoundsInsteadOfTruncating)
{
    EloTable t = makeTable(eloCases[0].names, eloCases[0].games);
    Elo elo(&t, nullptr);
    // Truncation would give 63 and -63.
    EXPECT_EQ(player(t, "A").elo, 64);    // 63.82
    EXPECT_EQ(player(t, "B").elo, -64);
}

TEST(EloEstimate, DecisiveGamesBothWaysAreMirrored)
{
    // A wins once with white and once with black.
    EloTable t = makeTable({"A", "B"}, {{"A", "B", 1}, {"B", "A", 0}});
    Elo elo(&t, nullptr);
    const EloPlayer& a = player(t, "A");
    const EloPlayer& b = player(t, "B");
    EXPECT_GT(a.velo, 0);
    EXPECT_NEAR(a.velo, -b.velo, 1e-6);
    // With two players, A's upward uncertainty is B's downward one, so the bars cross over.
    EXPECT_NEAR(a.eloPlusValue, b.eloMinusValue, 1e-6);
    EXPECT_GT(a.eloPlusValue, 0);
    EXPECT_GT(a.eloMinusValue, 0);
    EXPECT_GT(b.eloPlusValue, 0);
    // The prior's virtual draws: each player adds games * 2 / 4 / its games.
    EXPECT_DOUBLE_EQ(t.matchDetailMap["A-B"].virtualDrawsAsWhite, 1.0);
    // Two games give 2 * 2 / 4 / 2 = 0.5 from each player, 1.0 together. Both entries hold the
    // same virtual draws, seen from either side.
    EXPECT_DOUBLE_EQ(t.matchDetailMap["B-A"].virtualDrawsAsBlack, 1.0);
}

TEST(EloEstimate, ClearedFlagOnlyResetsThePrior)
{
    EloTable t = makeTable({"A", "B"}, {{"A", "B", 1}, {"B", "A", 0.5}});
    // Values left from an earlier run: they must be cleared even when the estimate itself is not
    // carried out.
    t.matchDetailMap["A-B"].virtualDrawsAsWhite = 7;
    t.matchDetailMap["B-A"].virtualDrawsAsBlack = 7;
    // The flag is false before the constructor starts, so no rating is written and the players
    // show -10000. Passing nullptr, as the other tests do, means that nothing can stop the run.
    const std::atomic<bool> keepRunning{false};
    Elo elo(&t, &keepRunning);
    EXPECT_EQ(t.matchDetailMap["A-B"].virtualDrawsAsWhite, 0);
    EXPECT_EQ(t.matchDetailMap["B-A"].virtualDrawsAsBlack, 0);
    for (const auto& p : t.players) {
        EXPECT_EQ(p.elo, -10000);
        EXPECT_EQ(p.eloValue, -10000.0);
        EXPECT_EQ(p.gramma, 0);
        EXPECT_EQ(p.velo, 0);
    }
}

TEST(EloEstimate, OneStoredViewOfAPairIsTurnedRound)
{
    const auto& c = eloCases[2];
    EloTable full = makeTable(c.names, c.games);
    EloTable half = full;
    // A-B and B-C now exist from one side only, while A and C keep both entries, so the estimate
    // has to handle the two forms in one table. Counting a pair twice or dropping it would shift
    // the ratings.
    half.matchDetailMap.erase("B-A");
    half.matchDetailMap.erase("C-B");
    Elo a(&full, nullptr);
    Elo b(&half, nullptr);
    for (size_t i = 0; i < full.players.size(); ++i) {
        SCOPED_TRACE(full.players[i].name);
        EXPECT_NEAR(half.players[i].velo, full.players[i].velo, 1e-9);
        EXPECT_NEAR(half.players[i].eloPlusValue, full.players[i].eloPlusValue, 1e-9);
        EXPECT_NEAR(half.players[i].eloMinusValue, full.players[i].eloMinusValue, 1e-9);
    }
}

TEST(EloEstimate, PlayerWithoutResultsStaysFinite)
{
    // "D" only had byes: a game count but no pair entry.
    EloTable t = makeTable({"A", "B"}, {{"A", "B", 1}, {"B", "A", 0}});
    EloPlayer d;
    d.name = "D";
    // The count is not zero although no pair backs it, so neither a division nor a logarithm may
    // turn this into infinity or NaN for anyone in the table.
    d.gameCount = 2;
    t.players.push_back(d);
    Elo elo(&t, nullptr);
    for (const auto& p : t.players) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(std::isfinite(p.eloValue));
        EXPECT_TRUE(std::isfinite(p.eloPlusValue));
        EXPECT_TRUE(std::isfinite(p.eloMinusValue));
    }
    EXPECT_GT(player(t, "A").velo, player(t, "B").velo);
}

TEST(EloEstimate, NullTableAndEmptyTableDoNothing)
{
    // A null table must be accepted by the constructor and left as null.
    Elo none(nullptr, nullptr);
    EXPECT_EQ(none.stats, nullptr);
    EloTable empty;
    Elo elo(&empty, nullptr);
    EXPECT_TRUE(empty.players.empty());
}

TEST(EloEstimate, NamesWithDashesPairAsPlainNames)
{
    // Keys are "white-black": a dash inside a name must not lose the pair,
    // and players who never met add nothing.
    const auto& c = eloCases[2];
    EloTable plain = makeTable(c.names, c.games);
    std::vector<GameResult> dashed = c.games;
    // A key such as "A-1-B" could be split as "A" and "1-B", so pairs cannot be recovered by
    // cutting at the first dash. The array is const and outlives dashed, which keeps the c_str()
    // pointers below valid.
    const std::vector<std::string> names = {"A-1", "B", "C-x-y"};
    for (auto& g : dashed) {
        // Looping over the addresses of both fields lets the names be replaced in place.
        for (const char** side : {&g.white, &g.black}) {
            if (std::string(*side) == "A") *side = names[0].c_str();
            else if (std::string(*side) == "C") *side = names[2].c_str();
        }
    }
    EloTable withDashes = makeTable(names, dashed);
    EloPlayer alone;
    alone.name = "Z";
    // Z joins both tables without a game, so the player lists stay aligned for the comparison by
    // index.
    plain.players.push_back(alone);
    withDashes.players.push_back(alone);
    Elo a(&plain, nullptr);
    Elo b(&withDashes, nullptr);
    for (size_t i = 0; i < plain.players.size(); ++i) {
        SCOPED_TRACE(plain.players[i].name);
        // The names must not influence the arithmetic, hence near-exact equality instead of a
        // tolerance.
        EXPECT_DOUBLE_EQ(withDashes.players[i].velo, plain.players[i].velo);
        EXPECT_DOUBLE_EQ(withDashes.players[i].eloPlusValue, plain.players[i].eloPlusValue);
        EXPECT_DOUBLE_EQ(withDashes.players[i].eloMinusValue, plain.players[i].eloMinusValue);
    }
    EXPECT_DOUBLE_EQ(withDashes.matchDetailMap["A-1-B"].virtualDrawsAsWhite,
                     plain.matchDetailMap["A-B"].virtualDrawsAsWhite);
}
