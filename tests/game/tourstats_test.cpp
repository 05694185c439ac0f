// Tournament statistics: counting results by player and pair, and the text
// report with its result, cross and technical tables.
#include <atomic>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/helpers.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/stats/tourstats.h"
#include "gametesthelper.h"

using namespace quorvel;

namespace {

// The armageddon setting has an effect only when the mode is armageddon, so tests can combine the
// two freely to prove it is ignored otherwise.
TimeControllerRecord record(MultiType mode, ArmageddonResultType armageddon)
{
    TimeControllerRecord tc;
    tc.multimode = mode;
    tc.armageddonResultType = armageddon;
    return tc;
}

// Time control for tests where a draw must simply count as a draw for both players.
const TimeControllerRecord plainTc = record(MultiType::single, ArmageddonResultType::off);

// Expected wins, draws and losses, in the order used by the brace lists below.
struct Wdl {
    int w, d, l;
};

// Also checks that gameCount is the sum of the three results, which is the condition
// TourPlayer::isValid() tests. The text in what tells the cases of a table apart when a check
// fails.
void expectWdl(const TourPlayer& p, Wdl e, const std::string& what)
{
    EXPECT_EQ(p.winCount, e.w) << what << " " << p.name;
    EXPECT_EQ(p.drawCount, e.d) << what << " " << p.name;
    EXPECT_EQ(p.lossCount, e.l) << what << " " << p.name;
    EXPECT_EQ(p.gameCount, e.w + e.d + e.l) << what << " " << p.name;
}

// Separator line of the report. Its length follows the longest player name: w is 5 for "Alpha",
// which gives 67 dashes, and 0 when there are no players.
std::string rule(size_t w) { return std::string(w + 62, '-') + "\n"; }

// Fixed text that follows the separator of the Tech table. It starts with a newline, so a blank
// line appears under the dashes.
const char* techIntro =
    "\nTech (average nodes, depths, time/m per move, others per game), counted for computing moves only, "
    "ignored moves with zero nodes:\n";

// Puts one engine with a configured Elo into the program-wide configuration manager, for the test
// that looks ratings up by player name.
class TourStatsConfigs : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* e1 = new Config();
        e1->name = e1->fullName = "E1";
        e1->protocol = Protocol::uci;
        e1->command = "/bin/true";
        e1->detailsPending = false;
        e1->elo = 3100;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the test does not run
        // without its engine.
        ASSERT_TRUE(configMng.insert(e1, true));
    }
    // The manager outlives the test, so E1 must be taken out again or later tests would find it.
    void TearDown() override { configMng.remove("E1"); }
};

}  // namespace

// In an armageddon game a draw is a loss for the side that must win and a win for the other. With
// whitemustwin, White gets {0, 0, 1} and Black {1, 0, 0}.
TEST(TourStats, ArmageddonDrawGoesAgainstTheSideThatMustWin)
{
    struct Case {
        MultiType mode;
        ArmageddonResultType arm;
        ResultType result;
        Wdl white, black;
    };
    // The rows with mode multi or single keep the draw although a side is named, as does
    // armageddon mode with the setting off. The last two rows show that a decisive result is not
    // altered.
    const Case cases[] = {
        {MultiType::armageddon, ArmageddonResultType::whitemustwin, ResultType::draw, {0, 0, 1}, {1, 0, 0}},
        {MultiType::armageddon, ArmageddonResultType::blackmustwin, ResultType::draw, {1, 0, 0}, {0, 0, 1}},
        {MultiType::armageddon, ArmageddonResultType::off, ResultType::draw, {0, 1, 0}, {0, 1, 0}},
        {MultiType::multi, ArmageddonResultType::whitemustwin, ResultType::draw, {0, 1, 0}, {0, 1, 0}},
        {MultiType::single, ArmageddonResultType::blackmustwin, ResultType::draw, {0, 1, 0}, {0, 1, 0}},
        {MultiType::armageddon, ArmageddonResultType::whitemustwin, ResultType::win, {1, 0, 0}, {0, 0, 1}},
        {MultiType::armageddon, ArmageddonResultType::blackmustwin, ResultType::loss, {0, 0, 1}, {1, 0, 0}},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Fresh statistics for each case, since the counters add up over calls.
        TourStats stats;
        stats.updateTourStats("W", "B", Result(c.result), record(c.mode, c.arm), stats.playerMap,
                              stats.playerNames);
        const std::string what = "case " + std::to_string(i++);
        expectWdl(stats.playerMap.at("W"), c.white, what);
        expectWdl(stats.playerMap.at("B"), c.black, what);
    }
}

// Results are given from White's side, so a loss with B as White is a win for A. The list mixes
// normal endings, faults, a bye and an unplayed game to reach each counter.
TEST(TourStats, SmallTournamentCountsEveryField)
{
    TourStats stats;
    struct G {
        const char* white;
        const char* black;
        ResultType result;
        ReasonType reason;
    };
    const G games[] = {
        {"A", "B", ResultType::win, ReasonType::mate},
        {"B", "A", ResultType::loss, ReasonType::timeout},       // B loses on time
        {"A", "C", ResultType::draw, ReasonType::repetition},
        {"C", "A", ResultType::win, ReasonType::crash},           // A crashes
        {"B", "C", ResultType::loss, ReasonType::resign},
        {"C", "B", ResultType::win, ReasonType::illegalmove},     // B plays an illegal move
        {"A", "", ResultType::win, ReasonType::noreason},         // bye
        {"A", "D", ResultType::noresult, ReasonType::noreason},   // not played yet
    };
    for (const auto& g : games)
        stats.updateTourStats(g.white, g.black, Result(g.result, g.reason), plainTc, stats.playerMap,
                              stats.playerNames);

    // The two containers differ for a game without result: D's name is noted, but D gets no
    // record. The empty opponent of a bye enters neither.
    EXPECT_EQ(stats.playerNames, (std::set<std::string>{"A", "B", "C", "D"}));
    ASSERT_EQ(stats.playerMap.size(), 3u);
    EXPECT_EQ(stats.playerMap.count("D"), 0u);
    EXPECT_EQ(stats.playerMap.count(""), 0u);

    struct Expect {
        const char* name;
        Wdl wdl;
        int fault, bye, white, black;
    };
    // A has five games: the wins over B as White and as Black, the draw, the crash and the bye.
    // The bye counts as a win, a game and a White game. B loses four, but only the timeout and the
    // illegal move are fault losses; mate and resignation are not.
    const Expect expected[] = {
        {"A", {3, 1, 1}, 1, 1, 3, 2},
        {"B", {0, 0, 4}, 2, 0, 2, 2},
        {"C", {3, 1, 0}, 0, 0, 2, 2},
    };
    for (const auto& e : expected) {
        const TourPlayer& p = stats.playerMap.at(e.name);
        expectWdl(p, e.wdl, "table");
        EXPECT_EQ(p.faultLossCount, e.fault) << e.name;
        EXPECT_EQ(p.byeCount, e.bye) << e.name;
        EXPECT_EQ(p.whiteGameCount, e.white) << e.name;
        EXPECT_EQ(p.blackGameCount, e.black) << e.name;
        // Counting leaves the rating at -10000, the mark for not calculated, and the score text at
        // "0". Both are filled in when the report is made.
        EXPECT_EQ(p.elo, -10000) << e.name;
        EXPECT_EQ(p.scoreText, "0") << e.name;
    }

    stats.resetAllStats();
    EXPECT_TRUE(stats.playerMap.empty());
    EXPECT_TRUE(stats.playerNames.empty());
}

// Each game is stored twice, under "A-B" and "B-A", each time from the view of the first name.
// That is why the marks of one entry mirror those of the other.
TEST(TourStats, CrossTableAndMatchDetails)
{
    TourStats stats;
    TourStats::addCrossScoreTable("A", "B", ResultType::win, stats.crossTable, stats.matchDetailMap);
    TourStats::addCrossScoreTable("A", "B", ResultType::draw, stats.crossTable, stats.matchDetailMap);
    TourStats::addCrossScoreTable("A", "B", ResultType::noresult, stats.crossTable, stats.matchDetailMap);
    // B is White and loses, so this adds a "1" to the A-B entry and a "0" to B-A.
    TourStats::addCrossScoreTable("B", "A", ResultType::loss, stats.crossTable, stats.matchDetailMap);

    const ScoreDetail ab = stats.scoreBetweenPlayers("A", "B");
    EXPECT_EQ(ab.winCount, 2);
    EXPECT_EQ(ab.drawCount, 1);
    EXPECT_EQ(ab.lossCount, 0);
    // allResults keeps a "-" for the game without result, while finishedResults leaves it out. The
    // position of a mark follows the order in which games were added.
    EXPECT_EQ(ab.allResults, "1=-1");
    EXPECT_EQ(ab.finishedResults, "1=1");
    const ScoreDetail ba = stats.scoreBetweenPlayers("B", "A");
    EXPECT_EQ(ba.winCount, 0);
    EXPECT_EQ(ba.drawCount, 1);
    EXPECT_EQ(ba.lossCount, 2);
    EXPECT_EQ(ba.allResults, "0=-0");
    EXPECT_EQ(ba.finishedResults, "0=0");

    // In the field names the first colour is the winner and the second is the colour of the player
    // named first in the key. The game without result is not counted, which leaves 3 of 4.
    const MatchDetail& dab = stats.matchDetailMap.at("A-B");
    EXPECT_EQ(dab.whiteWinsAsWhite, 1);
    EXPECT_EQ(dab.drawsAsWhite, 1);
    EXPECT_EQ(dab.blackWinsAsBlack, 1);   // B white, black (A) won
    EXPECT_EQ(dab.gameCount, 3);
    // The same three games seen from B: A's win as White is now a White win while B had Black.
    const MatchDetail& dba = stats.matchDetailMap.at("B-A");
    EXPECT_EQ(dba.whiteWinsAsBlack, 1);
    EXPECT_EQ(dba.drawsAsBlack, 1);
    EXPECT_EQ(dba.blackWinsAsWhite, 1);
    EXPECT_EQ(dba.gameCount, 3);

    // An unplayed game touches only the all-results marks.
    TourStats::addCrossScoreTable("C", "D", ResultType::noresult, stats.crossTable, stats.matchDetailMap);
    EXPECT_EQ(stats.scoreBetweenPlayers("C", "D").allResults, "-");
    EXPECT_EQ(stats.scoreBetweenPlayers("D", "C").finishedResults, "");
    EXPECT_EQ(stats.matchDetailMap.count("C-D"), 0u);

    // Asking for a pair that never met gives an empty detail, and asking for unknown engine
    // statistics gives null, so callers of getStats must check the pointer.
    const ScoreDetail none = stats.scoreBetweenPlayers("A", "Z");
    EXPECT_EQ(none.winCount + none.drawCount + none.lossCount, 0);
    EXPECT_TRUE(none.allResults.empty());
    EXPECT_EQ(stats.getStats("A"), nullptr);
}

// With distinguishRemotes off, "rm:host1:E1" is counted as "E1". A name with nothing after the
// prefix stays whole, since cutting it would leave an empty player name.
TEST_F(TourStatsConfigs, RemoteNamesReducedOnlyWhenAsked)
{
    TourStats stats;
    stats.distinguishRemotes = false;
    stats.updateTourStats("rm:host1:E1", "rm:host2:", Result(ResultType::win), plainTc, stats.playerMap,
                          stats.playerNames);
    EXPECT_EQ(stats.playerMap.count("E1"), 1u);
    EXPECT_EQ(stats.playerMap.count("rm:host2:"), 1u);

    // These statistics keep the default setting, under which the full remote name is the key.
    TourStats kept;
    kept.updateTourStats("rm:host1:E1", "E2", Result(ResultType::win), plainTc, kept.playerMap,
                         kept.playerNames);
    EXPECT_EQ(kept.playerMap.count("rm:host1:E1"), 1u);

    // Fills configElo from the configuration manager by player name. A player without a
    // configuration gets 0.
    stats.setupAllElos();
    EXPECT_EQ(stats.playerMap.at("E1").configElo, 3100);
    EXPECT_EQ(stats.playerMap.at("rm:host2:").configElo, 0);
}

// The column number picks the sort key and the last argument means ascending. Column 9 leaves the
// order as it was.
TEST(TourStats, SortByColumn)
{
    std::vector<TourPlayer> players;
    for (const char* n : {"gamma", "alpha", "Beta"}) players.emplace_back(n);
    // The indexes refer to the order of insertion (gamma, alpha, Beta), so the counts must be set
    // before the first sort moves the records.
    players[0].winCount = 2;
    players[1].drawCount = 1;
    players[2].winCount = 1;

    // Captures the vector by reference, so each call shows the order at that moment.
    auto names = [&players]() {
        std::string s;
        for (const auto& p : players) s += p.name + " ";
        return s;
    };
    TourStats::sortTourPlayers(players, 9, true);
    EXPECT_EQ(names(), "gamma alpha Beta ");
    TourStats::sortTourPlayers(players, 0, true);
    // Names compare without letter case; by character codes "Beta" would come before "alpha".
    EXPECT_EQ(names(), "alpha Beta gamma ");
    TourStats::sortTourPlayers(players, 0, false);
    EXPECT_EQ(names(), "gamma Beta alpha ");
    // A win weighs 2 and a draw 1, which keeps the key a whole number: gamma 2 x 2 = 4, Beta 2,
    // alpha 1.
    TourStats::sortTourPlayers(players, 5, false);   // scores 4, 2, 1
    EXPECT_EQ(names(), "gamma Beta alpha ");
    TourStats::sortTourPlayers(players, 5, true);
    EXPECT_EQ(names(), "alpha Beta gamma ");
}

// Covers the overloads that take a Game. They read the names and the result from it and must end
// in the same counters as the calls with plain names.
TEST(TourStats, AddsAFinishedGame)
{
    gametest::Recorder rec;
    gametest::ScriptPlayer white("W", PlayerType::engine), black("B", PlayerType::engine);
    auto tc = gametest::timeControl(TimeControlMode::standard, 40, 60, 0);
    std::unique_ptr<Game> game(
        new Game(ChessVariant::standard, GameType::tournament, 0, 1, &white, &black, tc, 0, 0, GameConfig(),
                 rec.bundle()));
    // No move is played; the result is written straight to the board. A loss is White's, so W gets
    // the fault loss for the timeout.
    game->getBoard()->result = Result(ResultType::loss, ReasonType::timeout);

    TourStats stats;
    stats.updateTourStats(game.get(), tc);
    stats.addCrossScoreTable(game.get());
    // The players are local objects of this test, so they are taken off the game before it is
    // destroyed.
    game->deattachPlayer(Side::black);
    game->deattachPlayer(Side::white);

    expectWdl(stats.playerMap.at("W"), {0, 0, 1}, "game");
    expectWdl(stats.playerMap.at("B"), {1, 0, 0}, "game");
    EXPECT_EQ(stats.playerMap.at("W").faultLossCount, 1);
    EXPECT_EQ(stats.playerMap.at("W").whiteGameCount, 1);
    EXPECT_EQ(stats.scoreBetweenPlayers("B", "W").finishedResults, "1");
    EXPECT_EQ(stats.matchDetailMap.at("W-B").blackWinsAsWhite, 1);
}

// ---- the report ----

TEST(TourStatsReport, PointsWithHalvesAndTechTable)
{
    // Alpha wins, draws as Black and wins on B's timeout, hence 2 + 0.5 = 2.5 points against 0.5.
    // The player table and the cross table are fed separately, so each game has to be given to
    // both.
    TourStats stats;
    // Without the calculation the report keeps the Elo headings but leaves the cells of each row
    // empty.
    stats.calcElo = false;
    stats.updateTourStats("Alpha", "Bo", Result(ResultType::win), plainTc, stats.playerMap, stats.playerNames);
    stats.updateTourStats("Bo", "Alpha", Result(ResultType::draw), plainTc, stats.playerMap, stats.playerNames);
    stats.updateTourStats("Bo", "Alpha", Result(ResultType::loss, ReasonType::timeout), plainTc,
                          stats.playerMap, stats.playerNames);
    TourStats::addCrossScoreTable("Alpha", "Bo", ResultType::win, stats.crossTable, stats.matchDetailMap);
    TourStats::addCrossScoreTable("Bo", "Alpha", ResultType::draw, stats.crossTable, stats.matchDetailMap);
    TourStats::addCrossScoreTable("Bo", "Alpha", ResultType::loss, stats.crossTable, stats.matchDetailMap);
    // Figures chosen for easy division: 1500000 nodes / 3 moves = 500K per move, 1500000 / 3.0 s =
    // 500000 NPS and depth 30 / 3 = 10.0. Moves and time are per game: 3 / 2 = 1.5 each.
    EngineTechStats alpha;
    alpha.nodeTotal = 1500000;
    alpha.depthTotal = 30;
    alpha.moveCount = 3;
    alpha.gameCount = 2;
    alpha.timeTotal = 3.0;
    stats.engineStatsMap["Alpha"] = alpha;

    std::vector<std::string> messages;
    // The first argument reports progress and the second is a flag that can end the work early.
    // Both may be null.
    const std::string text = stats.createTournamentStats(
        [&messages](int64_t step, const std::string& msg) {
            // Steps count from 0 without gaps, so each step equals the number of messages received
            // before it.
            EXPECT_EQ(step, static_cast<int64_t>(messages.size()));
            messages.push_back(msg);
        },
        nullptr);

    // The exact text fixes the column widths too. The "#fails" column is there because Bo lost on
    // time; the expected texts without fault losses do not have it.
    const std::string expected =
        "Result:\n" + rule(5) +
        "  #  name   games    wins   draws  losses   score    elo    +    -\n"
        "  1. Alpha      3       2       1       0     2.5\n"
        "  2. Bo         3       0       1       2     0.5\n"
        "\nCross table:\n" + rule(5) +
        "  #  name      score   games         1         2\n"
        "  1. Alpha       2.5       3         x       2.5\n"
        "  2. Bo          0.5       3       0.5         x\n"
        "\nTech:\n" + rule(5) + techIntro +
        "  #  name     nodes/m         NPS  depth/m   time/m    moves     time   #fails\n"
        "  1. Alpha       500K      500000     10.0      1.0      1.5      1.5         \n"
        "  2. Bo            0K           0      0.0      0.0      0.0      0.0        1\n"
        "     all ---     488K      500000     10.0      1.0      1.5      1.5        1\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(messages, (std::vector<std::string>{"Calculating results...", "Sorting...", "Sorted",
                                                  "Create crosstable...", "Create Tech Table...",
                                                  "Create Engine Table...", "All done! Prepair for showing..."}));
    // The score text is also stored in the player records, not only printed.
    EXPECT_EQ(stats.playerMap.at("Alpha").scoreText, "2.5");
    EXPECT_EQ(stats.playerMap.at("Bo").scoreText, "0.5");
    ASSERT_NE(stats.getStats("Bo"), nullptr);   // created by the report

    // A second run gives the same text.
    EXPECT_EQ(stats.createTournamentStats(nullptr, nullptr), expected);
}

// The performant type prints a count together with its percentage of games. P2 has 5 + 2 / 2 = 6
// points from 10 games, so "6 60.0%", and is listed before P1.
TEST(TourStatsReport, CountsWithPercentagesAndAllMarks)
{
    TourStats stats;
    stats.calcElo = false;
    stats.wdlType = ScoreResultType::performant;
    stats.scoreType = ScoreResultType::performant;
    // Mode 2 fills the cells with allResults, including the "-" of unplayed games.
    stats.crosstableScore = 2;
    // Writes the record directly instead of counting games, so it must set gameCount to the sum
    // itself.
    auto add = [&stats](const char* name, int w, int d, int l) {
        TourPlayer p(name);
        p.winCount = w;
        p.drawCount = d;
        p.lossCount = l;
        p.gameCount = w + d + l;
        stats.playerMap[name] = p;
    };
    add("P1", 3, 2, 5);
    add("P2", 5, 2, 3);
    // A player without games must give 0.0% and not a division by zero.
    add("P3", 0, 0, 0);
    // The values are wins, draws, losses, all marks and finished marks. P2-P3 has an entry with
    // only an unplayed game and shows "-", whereas P1-P3 has no entry and its cell stays blank.
    stats.crossTable["P1-P2"] = ScoreDetail{3, 2, 5, "111==00000-", "111==00000"};
    stats.crossTable["P2-P1"] = ScoreDetail{5, 2, 3, "000==11111-", "000==11111"};
    stats.crossTable["P2-P3"] = ScoreDetail{0, 0, 0, "-", ""};
    stats.crossTable["P3-P2"] = ScoreDetail{0, 0, 0, "-", ""};

    const std::string text = stats.createTournamentStats(nullptr, nullptr);
    // Tail of a Tech row for a player without engine figures; the total row ends the same way.
    const std::string zeros = "       0K           0      0.0      0.0      0.0      0.0\n";
    const std::string expected =
        "Result:\n" + rule(2) +
        "  #  namegames            wins           draws          losses           score    elo    +    -\n"
        "  1. P2     10         5 50.0%         2 20.0%         3 30.0%         6 60.0%\n"
        "  2. P1     10         3 30.0%         2 20.0%         5 50.0%         4 40.0%\n"
        "  3. P3      0          0 0.0%          0 0.0%          0 0.0%          0 0.0%\n"
        "\nCross table:\n" + rule(2) +
        "  #  name           score   games           1           2           3\n"
        "  1. P2           6 60.0%      10           x 000==11111-           -\n"
        "  2. P1           4 40.0%      10 111==00000-           x            \n"
        "  3. P3            0 0.0%       0           -                       x\n"
        "\nTech:\n" + rule(2) + techIntro +
        "  #  name  nodes/m         NPS  depth/m   time/m    moves     time\n"
        "  1. P2  " + zeros +
        "  2. P1  " + zeros +
        "  3. P3  " + zeros +
        "     all ---" + zeros;
    EXPECT_EQ(text, expected);
}

// Looks only for fragments of the report, one set per combination of formats. Cross table mode 1
// prints the finished marks, mode 0 the points from the direct games.
TEST(TourStatsReport, CellForms)
{
    struct Case {
        ScoreResultType wdl, score;
        int crosstable;
        std::vector<std::string> wanted;
    };
    const Case cases[] = {
        {ScoreResultType::percent, ScoreResultType::percent, 1,
         {"games   wins%  draws% losses%  score%    elo", "  2. A     10    30.0    20.0    50.0    40.0\n",
          "  1. B      60.0      10         x     ==111\n", "  2. A      40.0      10     ==000         x\n"}},
        {ScoreResultType::point, ScoreResultType::point, 0,
         {"  2. A     10       3       2       5       4\n", "  2. A         4      10       1.0         x\n"}},
    };
    for (const auto& c : cases) {
        TourStats stats;
        stats.calcElo = false;
        stats.wdlType = c.wdl;
        stats.scoreType = c.score;
        stats.crosstableScore = c.crosstable;
        for (int i = 0; i < 10; i++) {
            // Three wins, two draws and five losses give A 3 + 1 = 4 points, or 40.0%. Only games
            // 3 to 7 reach the cross table, two draws and three losses, so A's cell shows "==000"
            // or 1.0 while the score column still shows 4.
            const ResultType r = i < 3 ? ResultType::win : i < 5 ? ResultType::draw : ResultType::loss;
            stats.updateTourStats("A", "B", Result(r), plainTc, stats.playerMap, stats.playerNames);
            // Only the first five enter the cross table, so the mark texts stay short.
            if (i >= 5 && i < 8)
                TourStats::addCrossScoreTable("A", "B", ResultType::loss, stats.crossTable, stats.matchDetailMap);
            else if (i >= 3 && i < 5)
                TourStats::addCrossScoreTable("A", "B", r, stats.crossTable, stats.matchDetailMap);
        }
        const std::string text = stats.createTournamentStats(nullptr, nullptr);
        for (const auto& w : c.wanted) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
    }
}

// The player row divides by 1000 and rounds, so 499 gives 0K and 500 gives 1K. The total truncates
// after dividing by 1024: 2047 is 2K in the row but 1K in the total.
TEST(TourStatsReport, NodesPerMoveRoundedTotalTruncated)
{
    struct Case {
        int64_t nodes;
        const char* row;
        const char* total;
    };
    const Case cases[] = {
        {499, "  1. E         0K", "     all ---       0K"},
        {500, "  1. E         1K", "     all ---       0K"},
        {2047, "  1. E         2K", "     all ---       1K"},
    };
    for (const auto& c : cases) {
        TourStats stats;
        stats.calcElo = false;
        // The player needs a record of its own, under the same name as the engine figures, to get
        // a row.
        stats.playerMap["E"] = TourPlayer("E");
        EngineTechStats s;
        s.nodeTotal = c.nodes;
        // With a single move, nodes per move equals the node total of the case.
        s.moveCount = 1;
        stats.engineStatsMap["E"] = s;
        const std::string text = stats.createTournamentStats(nullptr, nullptr);
        EXPECT_NE(text.find(c.row), std::string::npos) << c.nodes << "\n" << text;
        EXPECT_NE(text.find(c.total), std::string::npos) << c.nodes << "\n" << text;
    }
}

// The Elo calculation stays on here, so it must cope with an empty list as well. The headings and
// the total row are still printed, the latter with zeros.
TEST(TourStatsReport, NoPlayers)
{
    TourStats stats;
    const std::string expected =
        "Result:\n" + rule(0) +
        "  #  namegames    wins   draws  losses   score    elo    +    -\n"
        "\nCross table:\n" + rule(0) +
        "  #  name   score   games\n"
        "\nTech:\n" + rule(0) + techIntro +
        "  #  name  nodes/m         NPS  depth/m   time/m    moves     time\n"
        "     all ---       0K           0      0.0      0.0      0.0      0.0\n";
    EXPECT_EQ(stats.createTournamentStats(nullptr, nullptr), expected);
}

// The offset is chosen so that the named player ends at exactly eloOffset. One shift of 2800 minus
// B's calculated Elo applies to all players, which keeps their differences.
TEST(TourStatsReport, RatingsWithOffsetOfANamedPlayer)
{
    TourStats stats;
    stats.eloOffsetName = "B";
    stats.eloOffset = 2800;
    const ResultType results[] = {ResultType::win, ResultType::win, ResultType::draw, ResultType::loss,
                                  ResultType::win, ResultType::draw};
    // Even games are A against B and odd ones B against C. A and C never meet, but B links them,
    // so all three belong to one rated field.
    for (size_t i = 0; i < 6; i++) {
        const char* white = i % 2 ? "B" : "A";
        const char* black = i % 2 ? "C" : "B";
        stats.updateTourStats(white, black, Result(results[i]), plainTc, stats.playerMap, stats.playerNames);
        TourStats::addCrossScoreTable(white, black, results[i], stats.crossTable, stats.matchDetailMap);
    }
    std::vector<std::string> messages;
    const std::string text =
        stats.createTournamentStats([&messages](int64_t, const std::string& m) { messages.push_back(m); }, nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "Calculating Elo for players (take time if the list is large)...");

    const TourPlayer& b = stats.playerMap.at("B");
    // Makes sure a rating was really calculated; otherwise the offset check below would work with
    // the unset mark.
    ASSERT_GT(b.elo, -10000);
    for (const auto& kv : stats.playerMap) EXPECT_EQ(kv.second.eloOffset, 2800 - b.elo) << kv.first;
    // Rebuilds the end of B's row: the shifted Elo in 7 columns, then the plus and minus margins
    // in 5 each.
    char row[64];
    std::snprintf(row, sizeof(row), "%7d%5d%5d\n", 2800, b.eloPlus, b.eloMinus);
    EXPECT_NE(text.find(row), std::string::npos) << text;

    // Without the named player the offset applies to everybody as it is.
    stats.eloOffsetName = "nobody";
    // The same statistics are reported again, so the offset must be worked out anew and not added
    // to the earlier one.
    stats.createTournamentStats(nullptr, nullptr);
    for (const auto& kv : stats.playerMap) EXPECT_EQ(kv.second.eloOffset, 2800) << kv.first;
}

// Elo figures of players who never met, not even through others, do not
// compare: the report names the groups; one connected field gets no note.
TEST(TourStatsReport, GroupsThatNeverMetAreNamed)
{
    // A null note means that no note may appear. In the first case the games form a ring, in the
    // second two separate pairs. "Anna-Lena" contains the "-" that also joins the names in a cross
    // table key, so grouping must not split such a name.
    const struct {
        std::vector<std::pair<const char*, const char*>> games;
        const char* note;
    } cases[] = {
        {{{"A", "B"}, {"B", "C"}, {"C", "A"}}, nullptr},
        {{{"A", "B"}, {"B", "A"}, {"Anna-Lena", "Bo"}, {"Bo", "Anna-Lena"}},
         "Note: these groups of players never met, not even through others; Elo compares only within a group:\n"
         "  group 1: A, B\n  group 2: Anna-Lena, Bo\n"},
    };
    for (const auto& c : cases) {
        TourStats stats;
        for (const auto& g : c.games) {
            stats.updateTourStats(g.first, g.second, Result(ResultType::win), plainTc, stats.playerMap,
                                  stats.playerNames);
            TourStats::addCrossScoreTable(g.first, g.second, ResultType::win, stats.crossTable, stats.matchDetailMap);
        }
        // Elo is on by default, which is the condition for the note.
        const std::string text = stats.createTournamentStats(nullptr, nullptr);
        if (c.note) {
            EXPECT_NE(text.find(c.note), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("Note: "), std::string::npos) << text;
        }
        // Without Elo there is nothing to compare.
        stats.calcElo = false;
        EXPECT_EQ(stats.createTournamentStats(nullptr, nullptr).find("Note: "), std::string::npos);
    }
}

// For a field this large the report drops the Elo, cross table and Tech steps, and it also empties
// the three maps behind those tables.
TEST(TourStatsReport, ThousandPlayersGiveOnlyTheResultTable)
{
    TourStats stats;
    for (int i = 0; i < 1000; i++) {
        const std::string name = "p" + std::to_string(i);
        TourPlayer p(name);
        // Scores of 0, 1 and 2 in turn, with as many games as wins so that the records stay
        // consistent.
        p.gameCount = p.winCount = i % 3;
        stats.playerMap[name] = p;
    }
    // One entry in each map, so that the emptiness checked at the end comes from the report.
    stats.crossTable["p1-p2"] = ScoreDetail();
    stats.matchDetailMap["p1-p2"] = MatchDetail();
    stats.engineStatsMap["p1"] = EngineTechStats();

    std::vector<std::string> messages;
    const std::string text =
        stats.createTournamentStats([&messages](int64_t, const std::string& m) { messages.push_back(m); }, nullptr);
    // The Elo message is absent too, although calcElo was not switched off.
    EXPECT_EQ(messages, (std::vector<std::string>{"Calculating results...", "Sorting...", "Sorted",
                                                  "All done! Prepair for showing..."}));
    EXPECT_EQ(text.find("Cross table:"), std::string::npos);
    EXPECT_EQ(text.find("Tech:"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    EXPECT_TRUE(stats.crossTable.empty());
    EXPECT_TRUE(stats.matchDetailMap.empty());
    EXPECT_TRUE(stats.engineStatsMap.empty());
    EXPECT_EQ(stats.playerMap.at("p2").scoreText, "2");
}

// The flag means "keep going": false ends the work and the report is an empty string, not a
// partial text. A null pointer, as used elsewhere, means the work cannot be interrupted.
TEST(TourStatsReport, ClearedFlagStopsAtOnce)
{
    TourStats stats;
    stats.updateTourStats("A", "B", Result(ResultType::win), plainTc, stats.playerMap, stats.playerNames);
    const std::atomic<bool> stop{false};
    EXPECT_EQ(stats.createTournamentStats(nullptr, &stop), "");
}

// A record is valid when it has a name and its games equal wins plus draws plus losses. Code that
// changes one of the counters must therefore change gameCount with it.
TEST(TourPlayerRecord, ValidityAndText)
{
    quorvel::TourPlayer p("Alpha");
    EXPECT_TRUE(p.isValid());
    p.gameCount = 3;
    p.winCount = 1;
    p.drawCount = 1;
    EXPECT_FALSE(p.isValid());  // 3 games but only 2 results
    p.lossCount = 1;
    EXPECT_TRUE(p.isValid());
    // Only this rating value is set, so the text shows where it is printed and that the other two
    // stay 0.
    p.gramma = 1.5;
    EXPECT_EQ(p.toString(), "Alpha#games: 3, wdl: 1, 1, 1, bayselo gramma: 1.5, nextgramma: 0, velo: 0");
    EXPECT_FALSE(quorvel::TourPlayer("").isValid());
}
