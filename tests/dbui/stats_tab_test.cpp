// The Stats tab over real game databases: scores and crosstable against a
// tally of pgn-extract's reading of the same games, the result texts that
// count, names, the engine figures of move comments, Stop at each stage,
// and the player limit of the report.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <thread>

#include "dbui/stats/dbstatswidget.h"
#include "gamedb/dbcore.h"
#include "tourui/results/tourresultmodels.h"
#include "tourui/results/tourresultwidget.h"
#include "statsfixture.h"
#include "windowfixture.h"

namespace {

using wintest::winWaitFor;

// One game's PGN text between two players with the result tag and the
// ending both given; moves of game k of the window fixture.
std::string statsGamePgn(int k, const std::string& white, const std::string& black, const std::string& result)
{
    std::string out = "[Event \"Stats\"]\n[Site \"Here\"]\n[Date \"2021.02.03\"]\n[Round \"" + std::to_string(k) +
                      "\"]\n[White \"" + white + "\"]\n[Black \"" + black + "\"]\n[Result \"" + result + "\"]\n\n";
    const std::vector<std::string> moves = wintest::winGameMoves(k);
    for (size_t ply = 0; ply < moves.size(); ply++) {
        // A number goes before White's moves only: plies 0 and 1 are both move 1, and ply 2 opens
        // with "2. ".
        if (ply % 2 == 0) out += std::to_string(ply / 2 + 1) + ". ";
        out += moves[ply] + " ";
    }
    return out + result + "\n\n";
}

// The common form for the tab's player records, its crosstable entries and the counts made in the
// tests, so that whole maps compare with one EXPECT_EQ. The zero defaults matter: map's operator[]
// creates an entry on first use and the tests increment it straight away.
struct StatsTally {
    int games = 0, wins = 0, draws = 0, losses = 0;
    bool operator==(const StatsTally& o) const
    {
        return games == o.games && wins == o.wins && draws == o.draws && losses == o.losses;
    }
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as StatsTally. Without it a failed comparison would print raw bytes.
void PrintTo(const StatsTally& t, std::ostream* os)
{
    *os << "{games " << t.games << ", +" << t.wins << " =" << t.draws << " -" << t.losses << "}";
}

class StatsTab : public wintest::WinFixture {
protected:
    // A tab over the database file, as the window's clone would give it.
    std::unique_ptr<DbStatsWidget> tabOver(const std::string& file)
    {
        auto tab = std::make_unique<DbStatsWidget>();
        // Qt replaces a connection when its name is used again, so each tab gets a unique name and
        // several can exist in one process.
        tab->mDb = kelbo::DbCore::openDB(kelbo::DbCore::uniqueConnectionName("statstest"),
                                          QString::fromStdString(file), QString());
        tab->dbType = kelbo::DbType::kelbo;
        return tab;
    }

    static void setChecks(DbStatsWidget& tab, bool elo, bool tech)
    {
        // Widgets are looked up by object name and used without a null check, so renaming one in
        // the form means changing the name here too.
        tab.findChild<QCheckBox*>("eloCheckBox")->setChecked(elo);
        tab.findChild<QCheckBox*>("techCheckBox")->setChecked(tech);
    }

    static QString progressText(DbStatsWidget& tab) { return tab.findChild<QLabel*>("progressLabel")->text(); }

    static StatsTally tallyOf(const quorvel::TourPlayer& p) { return {p.gameCount, p.winCount, p.drawCount, p.lossCount}; }
    // The game count is the sum of the three results here, so for a crosstable entry it can't
    // disagree with them, unlike the player's gameCount above, which is a count of its own.
    static StatsTally tallyOf(const quorvel::ScoreDetail& d)
    {
        return {d.winCount + d.drawCount + d.lossCount, d.winCount, d.drawCount, d.lossCount};
    }
};

// The expected scores come from an independent program reading the same PGN, not from the tab's
// own code. The games are generated, built into a database and written to a file; the program's
// output is tallied into two maps, and the tab's maps must equal them.
TEST_F(StatsTab, FourPlayersScoreAsPgnExtractReadsTheirGames)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", peer);
    const std::vector<std::string> players = {"Anna Ærø", "Boris", "Chen Li", "Dora"};
    const std::vector<std::string> results = {"1-0", "0-1", "1/2-1/2", "1-0", "*", "0-1", "1/2-1/2", "1-0", "1-0"};
    std::string pgn;
    int k = 1;
    for (int round = 0; round < 3; round++)
        for (size_t w = 0; w < players.size(); w++)
            for (size_t b = 0; b < players.size(); b++) {
                // Rounds 0 and 1 pair everybody with both colours, 12 games each. Round 2 drops
                // the four pairings whose indexes add up to 3, such as 0 with 3, which leaves 8
                // games and unequal totals. That makes 32 games, with k ending at 33.
                if (w == b || (round == 2 && (w + b) % 3 == 0)) continue;
                // k starts at 1, so the first game takes the second result. The nine results
                // repeat out of step with the pairings, and games 4, 13, 22 and 31 are the
                // unfinished ones.
                pgn += statsGamePgn(k, players[w], players[b], results[static_cast<size_t>(k) % results.size()]);
                k++;
            }
    const std::string db = path("four.kelbo.db3"), source = path("four.pgn");
    ASSERT_TRUE(wintest::winBuildDbFromPgn(db, pgn));
    gamedbtest::writeFile(source, pgn);

    // The peer's reading of the same games: players and results only.
    const gamedbtest::RunResult read = gamedbtest::run(peer, {"-s", "-7", QString::fromStdString(source)});
    ASSERT_EQ(read.code, 0) << read.err.toStdString();
    std::map<std::string, StatsTally> expected;
    std::map<std::string, StatsTally> expectedCross;
    std::string white, black;
    int peerGames = 0;
    for (const QString& line : read.out.split('\n')) {
        // Returns the value of the named tag, or "\x01" when the line is something else; an empty
        // text would not do as that mark, since a tag may be empty. For [White "Boris"] the head
        // is cut off the front and the closing quote and bracket off the end, leaving Boris.
        auto tag = [&line](const char* name) {
            const QString head = QString("[%1 \"").arg(name);
            return line.startsWith(head) ? line.mid(head.size()).chopped(2).toStdString() : std::string("\x01");
        };
        // White and Black come before Result in the seven tag roster, so both names belong to the
        // current game by the time its Result line is reached.
        if (tag("White") != "\x01") white = tag("White");
        if (tag("Black") != "\x01") black = tag("Black");
        const std::string result = tag("Result");
        if (result == "\x01") continue;
        peerGames++;
        // An unfinished game counts towards the number of games read but gives neither player a
        // score, which is what the tab has to do as well.
        if (result == "*") continue;
        // Half points from White's side: 2, 1 or 0. Black gets 2 minus that, so "0-1" gives White
        // 0, a loss, and Black 2, a win.
        const int score = result == "1-0" ? 2 : result == "0-1" ? 0 : 1;
        for (int side = 0; side < 2; side++) {
            StatsTally& t = expected[side ? white : black];
            const int mine = side ? score : 2 - score;
            t.games++;
            (mine == 2 ? t.wins : mine == 1 ? t.draws : t.losses)++;
            // Keys are the player's own name, a hyphen, then the opponent's, so one game fills two
            // entries with mirrored results: "Boris-Dora" and "Dora-Boris".
            StatsTally& c = expectedCross[side ? white + "-" + black : black + "-" + white];
            c.games++;
            (mine == 2 ? c.wins : mine == 1 ? c.draws : c.losses)++;
        }
    }
    // Makes sure the other program read every generated game before its tally is used as the
    // expected value.
    ASSERT_EQ(peerGames, k - 1);

    auto tab = tabOver(db);
    setChecks(*tab, true, false);
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    ASSERT_EQ(tab->getState(), DbStatsWidget::shown);

    std::map<std::string, StatsTally> scores, cross;
    for (const auto& kv : tab->tourStats.playerMap) scores[kv.first] = tallyOf(kv.second);
    for (const auto& kv : tab->tourStats.crossTable) cross[kv.first] = tallyOf(kv.second);
    EXPECT_EQ(scores, expected);
    EXPECT_EQ(cross, expectedCross);
    EXPECT_EQ(tab->tourStats.playerNames.size(), players.size());
    // The test with a thousand players finds exactly -10000 where no Elo is calculated, so
    // anything greater means a rating was computed.
    for (const auto& kv : tab->tourStats.playerMap) EXPECT_GT(kv.second.elo, -10000) << kv.first;

    // Shown: the panel with every player in both tables, the controls hidden.
    TourResultWidget* panel = tab->getResultWidget();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(tab->findChild<QWidget*>("infoWidget")->isHidden());
    EXPECT_EQ(panel->resultModel->rowCount(), 4);
    EXPECT_EQ(panel->crossModel->rows.size(), 4u);

    // Until the next database: then idle again, the warning shown.
    emit tab->signalAfterLoadingDb(false);
    // The signal's argument decides: false leaves the report standing, true takes the tab back to
    // idle, hides the panel and brings the controls back.
    EXPECT_EQ(tab->getState(), DbStatsWidget::shown);
    emit tab->signalAfterLoadingDb(true);
    EXPECT_EQ(tab->getState(), DbStatsWidget::idle);
    EXPECT_FALSE(tab->findChild<QWidget*>("infoWidget")->isHidden());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(progressText(*tab).isEmpty());
    EXPECT_EQ(tab->findChild<QPushButton*>("startBtn")->text(), "Start");
    EXPECT_TRUE(tab->findChild<QLabel*>("warningLabel")->text().endsWith("If players are over 1000, it won't "
                                                                          "calculate Elo nor create crosstable"));
}

TEST_F(StatsTab, ResultTextsCountExactlyAndEmptyNamesGetNoRecord)
{
    struct Case {
        const char* text;
        quorvel::ResultType type;
    };
    const Case texts[] = {{"1-0", quorvel::ResultType::win},       {"0-1", quorvel::ResultType::loss},
                          {"1/2-1/2", quorvel::ResultType::draw},  {"0.5-0.5", quorvel::ResultType::draw},
                          {"1/2", quorvel::ResultType::draw},      {"0.5", quorvel::ResultType::draw},
                          {"*", quorvel::ResultType::noresult},    {"", quorvel::ResultType::noresult},
                          {"1-0 ", quorvel::ResultType::noresult}, {"draw", quorvel::ResultType::noresult},
                          {"½-½", quorvel::ResultType::noresult}};
    for (const Case& c : texts) EXPECT_EQ(DbStatsWidget::resultOf(QString::fromUtf8(c.text)), c.type) << c.text;

    // Eight games of P (White) against Q, then their results and one White
    // name changed in the file.
    std::string pgn;
    for (int k = 1; k <= 8; k++) pgn += statsGamePgn(k, "P", "Q", "1-0");
    // And P against himself: his crosstable entry keeps Black's side only.
    pgn += statsGamePgn(9, "P", "P", "1-0");
    const std::string db = path("results.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildDbFromPgn(db, pgn));
    // Game 6 needs the Players row with the empty name. If there were none, the subquery would
    // give NULL and the game would drop out of the games query, as the next test shows for a NULL
    // BlackID.
    ASSERT_TRUE(wintest::winExec(QString::fromStdString(db),
                                 {"UPDATE Games SET Result = '1/2' WHERE ID = 1", "UPDATE Games SET Result = '0.5' WHERE ID = 2",
                                  "UPDATE Games SET Result = '*' WHERE ID = 3", "UPDATE Games SET Result = '' WHERE ID = 4",
                                  "UPDATE Games SET Result = '0.5-0.5' WHERE ID = 5",
                                  "UPDATE Games SET Result = '0-1', WhiteID = (SELECT ID FROM Players WHERE Name = '') "
                                  "WHERE ID = 6",
                                  "UPDATE Games SET Result = NULL WHERE ID = 8"}));

    auto tab = tabOver(db);
    setChecks(*tab, false, true);
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    const quorvel::TourStats& s = tab->tourStats;
    ASSERT_EQ(s.playerMap.size(), 2u);
    EXPECT_EQ(s.playerNames, (std::set<std::string>{"P", "Q"}));
    // P draws games 1, 2 and 5 and wins game 7. Game 9 against himself adds both a win and a loss,
    // which makes 6 games. Games 3, 4 and 8 have no counting result, and game 6 no longer has P in
    // it.
    EXPECT_EQ(tallyOf(s.playerMap.at("P")), (StatsTally{6, 2, 3, 1}));
    // Q has the same three draws, loses game 7 and wins game 6 as Black, although the opponent
    // there has no name.
    EXPECT_EQ(tallyOf(s.playerMap.at("Q")), (StatsTally{5, 1, 3, 1}));
    // The game without a White name still reaches the crosstable.
    EXPECT_EQ(tallyOf(s.crossTable.at("P-Q")), (StatsTally{4, 1, 3, 0}));
    EXPECT_EQ(tallyOf(s.crossTable.at("Q-P")), (StatsTally{4, 0, 3, 1}));
    EXPECT_EQ(tallyOf(s.crossTable.at("-Q")), (StatsTally{1, 0, 0, 1}));
    EXPECT_EQ(tallyOf(s.crossTable.at("Q-")), (StatsTally{1, 1, 0, 0}));
    EXPECT_EQ(tallyOf(s.crossTable.at("P-P")), (StatsTally{1, 0, 0, 1}));
    EXPECT_EQ(s.crossTable.size(), 5u);
    // Games of the two tech records: the skipped ones add nothing, and the
    // game against himself is one game of P's figures.
    EXPECT_EQ(s.engineStatsMap.at("P").gameCount, 5);
    EXPECT_EQ(s.engineStatsMap.at("Q").gameCount, 5);
    EXPECT_EQ(s.engineStatsMap.count(""), 0u);
}

TEST_F(StatsTab, GamesOfTheStandardQueryCountAndUnfinishedPlayersGetNoRecord)
{
    // A game whose player, event or site has no row is not a game of the
    // database's games query; a player with unfinished games only is nobody.
    std::string pgn;
    for (int k = 1; k <= 5; k++) pgn += statsGamePgn(k, "P", "Q", "1-0");
    pgn += statsGamePgn(6, "R", "Q", "*");
    const std::string db = path("joined.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildDbFromPgn(db, pgn));
    // No table of this small database has a row 999, so games 1, 3 and 4 point at nothing, and
    // game 2 has no Black player at all.
    ASSERT_TRUE(wintest::winExec(QString::fromStdString(db),
                                 {"UPDATE Games SET WhiteID = 999 WHERE ID = 1", "UPDATE Games SET BlackID = NULL WHERE ID = 2",
                                  "UPDATE Games SET EventID = 999 WHERE ID = 3", "UPDATE Games SET SiteID = 999 WHERE ID = 4"}));

    auto tab = tabOver(db);
    setChecks(*tab, false, false);
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    const quorvel::TourStats& s = tab->tourStats;
    // Only games 5 and 6 survive the joins. Game 6 is processed but unfinished, so it adds nothing
    // to Q's record and R gets none, leaving P and Q with one game each.
    EXPECT_EQ(tab->processedGameCnt, 2);
    ASSERT_EQ(s.playerMap.size(), 2u);
    EXPECT_EQ(tallyOf(s.playerMap.at("P")), (StatsTally{1, 1, 0, 0}));
    EXPECT_EQ(tallyOf(s.playerMap.at("Q")), (StatsTally{1, 0, 0, 1}));
    EXPECT_EQ(tallyOf(s.crossTable.at("P-Q")), (StatsTally{1, 1, 0, 0}));
}

TEST_F(StatsTab, EngineFiguresOfMoveCommentsGoToTheSideThatMoved)
{
    std::string pgn;
    for (int k = 1; k <= 3; k++) pgn += statsGamePgn(k, "P", "Q", "1-0");
    const std::string db = path("tech.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildDbFromPgn(db, pgn));
    // Existing comments are deleted first so that the totals below come from the inserted rows
    // alone. The comment at ply -1 belongs to no move: its 99 nodes must not turn up in either
    // total.
    ASSERT_TRUE(wintest::winExec(
        QString::fromStdString(db),
        {"DELETE FROM Comments",
         // Game 1 from the start position: White moves at even plies.
         "INSERT INTO Comments (GameID, Ply, Comment) VALUES (1, 0, '+0.25/12 1.5s 1000'), "
         "(1, 1, '-0.10/10 0.5s'), (1, 2, 'just a note'), (1, -1, '+1.00/5 1s 99'), "
         "(1, 3, 'd=7, n=500, mt=2000'), (1, 4, '')",
         // Game 2 from a position with Black to move: ply 0 is Black's.
         "UPDATE Games SET FEN = '4k3/8/8/8/8/8/8/4K3 b - - 0 1' WHERE ID = 2",
         "INSERT INTO Comments (GameID, Ply, Comment) VALUES (2, 0, '+0.50/20 2s 300')",
         // Game 3 has no result: its figures do not count.
         "UPDATE Games SET Result = '*' WHERE ID = 3",
         "INSERT INTO Comments (GameID, Ply, Comment) VALUES (3, 0, '+0.50/20 2s 7777')"}));

    auto tab = tabOver(db);
    setChecks(*tab, true, true);
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    ASSERT_EQ(tab->getState(), DbStatsWidget::shown);
    const quorvel::EngineTechStats p = tab->tourStats.engineStatsMap.at("P");
    const quorvel::EngineTechStats q = tab->tourStats.engineStatsMap.at("Q");
    // P is White in games 1 and 2, but only ply 0 of game 1 carries figures for him; the note at
    // ply 2 and the empty comment at ply 4 count as no move.
    EXPECT_EQ(p.gameCount, 2);
    EXPECT_EQ(p.moveCount, 1);
    EXPECT_EQ(p.nodeTotal, 1000);
    EXPECT_EQ(p.depthTotal, 12);
    EXPECT_DOUBLE_EQ(p.timeTotal, 1.5);
    // 0 nodes with a score counts; 0 nodes without one does not.
    EXPECT_EQ(q.gameCount, 2);
    // Q's three moves are plies 1 and 3 of game 1 and ply 0 of game 2. Nodes are 0 + 500 + 300,
    // depths 10 + 7 + 20, and times 0.5 + 2 + 2 seconds, the mt=2000 being milliseconds.
    EXPECT_EQ(q.moveCount, 3);
    EXPECT_EQ(q.nodeTotal, 800);
    EXPECT_EQ(q.depthTotal, 37);
    EXPECT_DOUBLE_EQ(q.timeTotal, 4.5);

    // Without figures asked for, none are collected.
    emit tab->signalAfterLoadingDb(true);
    setChecks(*tab, true, false);
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    for (const auto& kv : tab->tourStats.engineStatsMap) {
        EXPECT_EQ(kv.second.gameCount, 0) << kv.first;
        EXPECT_EQ(kv.second.moveCount, 0) << kv.first;
        EXPECT_EQ(kv.second.nodeTotal, 0) << kv.first;
    }
    EXPECT_EQ(tab->tourStats.playerMap.size(), 2u);
}

namespace {

// SQLite's steps on every connection opened while it lives, in thousands.
class SqliteSteps {
public:
    // SQLite calls an automatic extension for connections opened after it is registered. One that
    // is already open, such as the tab's own mDb, is not watched, so this object must be made
    // before the run to be measured.
    SqliteSteps()
    {
        thousands = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
    }
    // Ends the watch for new connections only. Handlers already installed stay on theirs and may
    // still fire, which does no harm because the counter is static and outlives this object. The
    // pointer must be the one that was registered.
    ~SqliteSteps() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch)); }
    // Static because the handler is a plain C function pointer and so a lambda without captures;
    // atomic because SQLite calls it on whichever thread runs the query.
    static inline std::atomic<long long> thousands{0};

private:
    // Has the signature SQLite uses for extension entry points, hence the casts at registration. A
    // result other than SQLITE_OK would make opening the connection fail.
    static int watch(sqlite3* db, const char**, const void*)
    {
        sqlite3_progress_handler(
            db, 1000,
            [](void*) {
                ++thousands;
                // Any other value would make SQLite interrupt the running statement.
                return 0;
            },
            nullptr);
        return SQLITE_OK;
    }
};

}  // namespace

// The engine figures of a thousand games come from one read of the comment
// table: a query a game read the whole table for every game, so the steps
// (and the hours on a big database) grew with games times comments.
TEST_F(StatsTab, EngineFiguresReadTheCommentsOnce)
{
    std::string pgn;
    for (int k = 1; k <= 10; k++) pgn += statsGamePgn(k, "P", "Q", "1-0");
    const std::string db = path("manytech.kelbo.db3");
    // The ten games are repeated 100 times, giving 1000 games and, with three comments inserted
    // for each, 3000 comment rows. One pass reads a few thousand rows; a pass for each game would
    // read three million.
    ASSERT_TRUE(wintest::winBuildDbFromPgn(db, pgn, 100));
    ASSERT_TRUE(wintest::winExec(
        QString::fromStdString(db),
        {"DELETE FROM Comments",
         "INSERT INTO Comments (GameID, Ply, Comment) SELECT ID, 0, '+0.25/12 1.5s 1000' FROM Games",
         "INSERT INTO Comments (GameID, Ply, Comment) SELECT ID, 1, '-0.10/10 0.5s 20' FROM Games",
         "INSERT INTO Comments (GameID, Ply, Comment) SELECT ID, 2, 'a note' FROM Games"}));
    auto tab = tabOver(db);
    setChecks(*tab, true, true);
    long long steps = 0;
    {
        SqliteSteps counted;
        ASSERT_TRUE(statsfixture::runToEnd(*tab));
        // Copied inside the block, while the watch is still active. The block also means that a
        // failed assertion above unregisters the extension before the test returns.
        steps = SqliteSteps::thousands;
    }
    const quorvel::EngineTechStats p = tab->tourStats.engineStatsMap.at("P");
    const quorvel::EngineTechStats q = tab->tourStats.engineStatsMap.at("Q");
    // One comment with figures for each side in each game: 1000 times 1000 nodes for P and 1000
    // times 20 for Q. The notes at ply 2 must not raise P's move count.
    EXPECT_EQ(p.moveCount, 1000);
    EXPECT_EQ(p.nodeTotal, 1000000);
    EXPECT_EQ(q.moveCount, 1000);
    EXPECT_EQ(q.nodeTotal, 20000);
    // About a hundred steps a row read; a read a game takes thousands a game.
    EXPECT_LT(steps * 1000, 200 * (1000 + 3000)) << steps;
}

// Holds the task where it reports the given progress text until the tab has
// been told to stop.
class StatsHold {
public:
    StatsHold(DbStatsWidget& tab, std::string text) : text(std::move(text))
    {
        connection = QObject::connect(
            &tab, &DbStatsWidget::signalStatsProgress, &tab,
            [this](long long, const std::string& progress) {
                // rfind with position 0 tests whether the progress starts with the text, so
                // anything after it doesn't matter. Once reached is set, later reports pass
                // straight through and the task is held only once. The lambda needs this->text, as
                // the plain name is the constructor's parameter.
                if (progress.rfind(this->text, 0) != 0 || reached) return;
                reached = true;
                // Bounded: a test that never stops the tab fails, it does not hang.
                for (int i = 0; i < 60000 && !stopped; i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            Qt::DirectConnection);
    }
    // The lambda keeps a pointer to this object while the tab lives on into the next stage, so the
    // connection has to go with it.
    ~StatsHold() { QObject::disconnect(connection); }
    // These pass between two threads: the task sets reached and the test waits for it, then the
    // test sets stopped and the task goes on. The direct connection makes that work, since it runs
    // the slot on the emitting thread; a queued one would hold up the event loop instead.
    std::atomic<bool> reached{false}, stopped{false};

private:
    std::string text;
    QMetaObject::Connection connection;
};

TEST_F(StatsTab, StopEndsWithoutReportAndEmptiesTheProgressLine)
{
    std::string pgn;
    // The remainders give five P names and three Q names, so there are eight players and the
    // rating stage has something to compute.
    for (int k = 1; k <= 40; k++) pgn += statsGamePgn(k, "P" + std::to_string(k % 5), "Q" + std::to_string(k % 3), "1-0");
    const std::string db = path("stop.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildDbFromPgn(db, pgn));
    auto tab = tabOver(db);
    QPushButton* start = tab->findChild<QPushButton*>("startBtn");

    // Stopped while collecting, and while the report computes the ratings.
    for (const char* stage : {"Collecting data...", "Calculating Elo"}) {
        SCOPED_TRACE(stage);
        setChecks(*tab, true, false);
        // Connected before the click, otherwise the task could pass the stage before anything
        // holds it.
        StatsHold hold(*tab, stage);
        start->click();
        EXPECT_EQ(start->text(), "Stop");
        EXPECT_FALSE(tab->findChild<QCheckBox*>("eloCheckBox")->isEnabled());
        ASSERT_TRUE(winWaitFor([&hold]() { return hold.reached.load(); }));
        // The same button now acts as Stop. The task is released only after this click, so it is
        // sure to find the request when it goes on; released earlier, it could finish and show a
        // report.
        start->click();
        hold.stopped = true;
        EXPECT_EQ(start->text(), "Start");
        // The button reads Start again at once, while the task may still be running, so its real
        // end has to be waited for.
        ASSERT_TRUE(winWaitFor([&tab]() { return !tab->isComputing(); }));
        // Delivers what the task queued before it ended. A late progress text would otherwise
        // arrive after the checks below and go unnoticed.
        QCoreApplication::processEvents();
        EXPECT_EQ(tab->getState(), DbStatsWidget::idle);
        EXPECT_TRUE(progressText(*tab).isEmpty()) << progressText(*tab).toStdString();
        EXPECT_TRUE(tab->getResultWidget()->isHidden());
        EXPECT_TRUE(tab->findChild<QCheckBox*>("eloCheckBox")->isEnabled());
    }

    // Start again begins from empty statistics and ends with the report.
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    EXPECT_EQ(tab->getState(), DbStatsWidget::shown);
    // Each of the 40 games counts once for both of its players, which makes 80. Anything left over
    // from the two stopped runs would push the sum higher.
    int games = 0;
    for (const auto& kv : tab->tourStats.playerMap) games += kv.second.gameCount;
    EXPECT_EQ(games, 80);
    EXPECT_TRUE(tab->couldCloseDown());
}

TEST_F(StatsTab, AThousandPlayersGetNeitherEloNorCrosstable)
{
    std::string pgn;
    // Every game brings two new names, so 500 games make exactly 1000 players. The limit therefore
    // takes effect at 1000 itself.
    for (int k = 1; k <= 500; k++) pgn += statsGamePgn(k, "W" + std::to_string(k), "B" + std::to_string(k), "0-1");
    const std::string db = path("many.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildDbFromPgn(db, pgn));
    auto tab = tabOver(db);
    setChecks(*tab, true, false);
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    ASSERT_EQ(tab->getState(), DbStatsWidget::shown);
    ASSERT_EQ(tab->tourStats.playerMap.size(), 1000u);
    // ASSERT rather than EXPECT, so that a failure stops at the first player and does not print a
    // thousand messages.
    for (const auto& kv : tab->tourStats.playerMap) ASSERT_EQ(kv.second.elo, -10000) << kv.first;
    TourResultWidget* panel = tab->getResultWidget();
    // Only ratings and crosstable are dropped at the limit; the result table still lists everyone.
    EXPECT_EQ(panel->resultModel->rowCount(), 1000);
    EXPECT_TRUE(panel->crossModel->rows.empty());
}

TEST_F(StatsTab, AnUnreadableDatabaseSaysSoAndShowsNoPlayers)
{
    const std::string db = path("notgames.kelbo.db3");
    ASSERT_TRUE(wintest::winExec(QString::fromStdString(db), {"CREATE TABLE Info (Name TEXT, Value TEXT)"}));
    // Two ways to fail that must look the same to the user: an open database without the tables
    // needed, and a tab whose mDb was never given a connection.
    for (bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "no Games table" : "no connection");
        auto tab = opened ? tabOver(db) : std::make_unique<DbStatsWidget>();
        QSignalSpy messages(tab.get(), &DbStatsWidgetBase::signalMessage);
        ASSERT_TRUE(statsfixture::runToEnd(*tab));
        // The message may be delivered only after the run has ended, so it is waited for before
        // the spy is read.
        ASSERT_TRUE(winWaitFor([&messages]() { return messages.count() > 0; }));
        EXPECT_EQ(messages.first().at(0).toString(), "Error: can't read the database");
        EXPECT_EQ(messages.first().at(1).value<MsgType>(), MsgType::error);
        EXPECT_TRUE(tab->tourStats.playerMap.empty());
        EXPECT_EQ(tab->getResultWidget()->resultModel->rowCount(), 0);
    }
}

}  // namespace

namespace {

TEST_F(StatsTab, AnEncryptedDatabaseIsReadWithItsKey)
{
    std::string pgn;
    // Odd games are wins for P and even ones draws, hence three of each in the tally below.
    for (int k = 1; k <= 6; k++) pgn += statsGamePgn(k, "P", "Q", k % 2 ? "1-0" : "1/2-1/2");
    const std::string source = path("keyed.pgn"), db = path("keyed.kelbo.db3");
    gamedbtest::writeFile(source, pgn);
    gamedbtest::TestBuilder builder;
    // The key contains a single quote, which would end a string literal early if the key were put
    // into an SQL text unescaped.
    gamedbtest::build(builder, {QString::fromStdString(source)}, QString::fromStdString(db), "", 2, "s3cr'et");
    ASSERT_TRUE(builder.errors.isEmpty()) << builder.errors.join("; ").toStdString();

    // The tab is put together here because tabOver opens its file with an empty key.
    auto tab = std::make_unique<DbStatsWidget>();
    tab->mDb = kelbo::DbCore::openDB(kelbo::DbCore::uniqueConnectionName("statstest"), QString::fromStdString(db),
                                      "s3cr'et");
    ASSERT_TRUE(tab->mDb.isOpen());
    setChecks(*tab, false, false);
    ASSERT_TRUE(statsfixture::runToEnd(*tab));
    ASSERT_EQ(tab->getState(), DbStatsWidget::shown);
    ASSERT_EQ(tab->tourStats.playerMap.count("P"), 1u);
    EXPECT_EQ(tallyOf(tab->tourStats.playerMap.at("P")), (StatsTally{6, 3, 3, 0}));
}

}  // namespace
